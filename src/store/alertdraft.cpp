/*
 * Checks an alert editor's state and turns it into the date, time and message texts of a new list
 * row. check refuses with a French message naming the first missing input; newRow picks the stored
 * texts from which of the date and time boxes are still empty, with the weekly choice and today's
 * date filling the gaps.
 */
#include "store/alertdraft.h"

#include "platform/frenchdates.h"
#include "store/blanks.h"
#include "store/messagecontent.h"

namespace AlertDraft {

QString recordMessage(const EditorState& state) {
    // A message is stored as typed, untrimmed; only a launch path is trimmed.
    if (state.action == ContentAction::Message)
        return state.message;
    const QString& prefix = state.chooserMode == QStringLiteral("Exe") ? MessageContent::ProgramPrefix
                                                                       : MessageContent::MediaPrefix;
    return prefix + Blanks::trim(state.path);
}

// Empty means exactly the mask's empty text, so any partly typed box counts as filled.
Done check(const EditorState& state) {
    const QString noDate = QStringLiteral("Veillez saisir votre date.");
    const QString noTime = QStringLiteral("Veillez saisir votre heure.");
    const bool dateEmpty = state.dateText == MaskedBoxes::EmptyDate;
    const bool timeEmpty = state.timeText == MaskedBoxes::EmptyTime;
    switch (state.kind) {
    // Each kind checks only the boxes it uses: a date only, a date then a time, a time only, or
    // nothing for an alert at every start.
    case ScheduleKind::OnDate:
        if (dateEmpty)
            return Refusal{noDate};
        break;
    case ScheduleKind::OnDateAndTime:
        if (dateEmpty)
            return Refusal{noDate};
        if (timeEmpty)
            return Refusal{noTime};
        break;
    case ScheduleKind::TodayAt:
    case ScheduleKind::EveryWeekday:
        if (timeEmpty)
            return Refusal{noTime};
        break;
    case ScheduleKind::AtEveryStart:
        break;
    }
    // A path is never required, and a message of blanks is not empty.
    if (state.action == ContentAction::Message && state.message.isEmpty())
        return Refusal{QStringLiteral("Veillez saisir votre message.")};
    return {};
}

// The case is chosen from the box texts, not from the kind, except for the weekly choice.
AlertRow newRow(const EditorState& state, const QDate& today) {
    const QString message = recordMessage(state);
    const QString everyStart = QStringLiteral("Tous");
    const QString atStart = QStringLiteral("Start");
    const bool dateEmpty = state.dateText == MaskedBoxes::EmptyDate;
    const bool timeEmpty = state.timeText == MaskedBoxes::EmptyTime;
    const bool weekly = state.kind == ScheduleKind::EveryWeekday;

    // No date and no time: the "Tous"/"Start" row of an alert at every start.
    if (dateEmpty && timeEmpty && !weekly)
        return {everyStart, atStart, message};
    // A date without a time: shown at the start on that date.
    if (!dateEmpty && timeEmpty)
        return {state.dateText, atStart, message};
    if (!dateEmpty && !timeEmpty)
        return {state.dateText, state.timeText, message};
    // A time without a date: dated today, in the short date form.
    if (dateEmpty && !timeEmpty && !weekly)
        return {FrenchDates::shortDate(today), state.timeText, message};
    // "Tous les": every day at 00:00 is the same alert as "at every start".
    if (state.weekdayWord == QStringLiteral("jours") && state.timeText == QStringLiteral("00:00"))
        return {everyStart, atStart, message};
    // Weekly: the weekday word takes the date field's place, next to the typed time.
    return {state.weekdayWord, state.timeText, message};
}

} // namespace AlertDraft
