/*
 * Turns an alert row into what the editor opens with: the texts of the date and time boxes, the
 * kind of schedule, a weekday word, the message text, and whether the content is a message or a
 * launch with its chooser mode. The schedule comes from the first matching rule on the trimmed
 * date and time. The content comes from MessageContent::decode.
 */
#include "editor/openingplan.h"

#include "editor/choosermode.h"
#include "platform/frenchdates.h"
#include "store/blanks.h"
#include "store/messagecontent.h"

namespace {

// "jours" or one of FrenchDates' weekday words.
bool isRepeatWord(const QString& word) {
    return word == QStringLiteral("jours") || FrenchDates::weekdayWords().contains(word);
}

} // namespace

OpeningPlan OpeningPlan::forRow(const AlertRow& row) {
    OpeningPlan plan;
    const QString tous = QStringLiteral("Tous");
    const QString start = QStringLiteral("Start");
    const QString date = Blanks::trim(row.date);
    const QString time = Blanks::trim(row.time);

    // The first rule that matches decides. A row filled by a refresh keeps the blanks after "Tous", so
    // only a row filled at start-up or by a save matches the third rule.
    const auto schedule = [&plan](const QString& dateBox, const QString& timeBox, ScheduleKind kind) {
        plan.dateBox = dateBox;
        plan.timeBox = timeBox;
        plan.kind = kind;
    };
    // For example, "Tous" with "Start" leaves both boxes empty and schedules at every start.
    if (date == tous && time == start) {
        schedule(MaskedBoxes::EmptyDate, MaskedBoxes::EmptyTime, ScheduleKind::AtEveryStart);
    } else if (time == start) {
        // For example, "12/05/04" with "Start" fills only the date box.
        schedule(date, MaskedBoxes::EmptyTime, ScheduleKind::OnDate);
    } else if (row.date == tous && row.time != start) {
        schedule(MaskedBoxes::EmptyDate, time, ScheduleKind::OnDateAndTime);
    } else if (isRepeatWord(date)) {
        // For example, "lundi" with "08:30" leaves the date box empty, fills the time box and
        // keeps "lundi" in weekdayWord.
        schedule(MaskedBoxes::EmptyDate, time, ScheduleKind::EveryWeekday);
        plan.weekdayWord = date;
    } else {
        schedule(date, time, ScheduleKind::OnDateAndTime);
    }

    const MessageContent content = MessageContent::decode(row.message);
    plan.text = content.text;
    switch (content.kind) {
    case MessageContent::Kind::ProgramLaunch:
        plan.action = ContentAction::Launch;
        plan.chooserMode = ChooserModes::Exe;
        break;
    case MessageContent::Kind::MediaLaunch:
        plan.action = ContentAction::Launch;
        plan.chooserMode = ChooserModes::Music;
        break;
    // A plain message sets only the action and leaves chooserMode as it was.
    case MessageContent::Kind::Message:
        plan.action = ContentAction::Message;
        break;
    }
    return plan;
}
