/*
 * Decides whether a record is due by comparing its fields as texts: the date field with today's
 * date, weekday word or "jours", and the time field with the time being evaluated. When the record
 * is due, it fills the DueAlert that its popup needs. atStart serves the start-up and atSecond a
 * running program. dueMinute, dayMatches and DayTexts give atSecond's verdict in parts, so that an
 * index can skip records whose minute or day differs. The local helpers shown and launched build
 * every alert returned here; a launch always carries its command and the "Annuler" caption.
 */
#include "scheduler/duerules.h"

#include "platform/frenchdates.h"
#include "store/blanks.h"
#include "store/messagecontent.h"

namespace {

const QString Tous = QStringLiteral("Tous");
const QString Jours = QStringLiteral("jours");
const QString Start = QStringLiteral("Start");
const QString Midnight = QStringLiteral("00:00");

// The date field "holds" a text when, without its trailing blanks, it is that text.
bool holds(const AlertRecord& record, const QString& text) {
    // Only trailing blanks are dropped, so a leading blank keeps the field from naming any text.
    return Blanks::trimEnd(record.DateField) == text;
}

// The command a launch record puts into PendingLaunch.
QString launchCommand(const MessageContent& content) {
    // Only a media launch is wrapped in the player command; a program launch passes its text as it
    // stands.
    return content.kind == MessageContent::Kind::MediaLaunch ? DueRules::mediaPlayerCommand(content.text)
                                                             : content.text;
}

DueAlert shown(const AlertRecord& record) {
    DueAlert alert;
    alert.record = record;
    return alert;
}

DueAlert launched(const AlertRecord& record, const MessageContent& content) {
    DueAlert alert = shown(record);
    alert.pendingLaunch = launchCommand(content);
    alert.cancelCaption = true;
    return alert;
}

} // namespace

namespace DueRules {

std::optional<DueAlert> atStart(const AlertRecord& record, const QDateTime& now) {
    const QDate today = now.date();
    const MessageContent content = MessageContent::decode(record.MessageField);
    const bool atStartTime = record.TimeField == Start;
    // A weekday schedule fires at start only when its time is "00:00", and it then selects nothing
    // in the editor.
    const bool onWeekdayStart =
        holds(record, FrenchDates::weekdayWord(today)) && record.TimeField == Midnight;

    // For a message the first rule that matches wins: "Tous" at Start selects Option1 after the
    // popup, and today's date at Start selects Option2 before it.
    if (!content.isLaunch()) {
        if (holds(record, Tous) && atStartTime) {
            DueAlert alert = shown(record);
            alert.selectAfter = EditorChoice::Option1;
            return alert;
        }
        if (holds(record, FrenchDates::shortDate(today)) && atStartTime) {
            DueAlert alert = shown(record);
            alert.selectBefore = EditorChoice::Option2;
            return alert;
        }
        if (onWeekdayStart)
            return shown(record);
        return std::nullopt;
    }

    // For a launch, "Tous" at Start and a weekday at "00:00" both give the plain launch, with no
    // selection.
    if ((holds(record, Tous) && atStartTime) || onWeekdayStart)
        return launched(record, content);
    // A launch on a date at start fires like its message counterpart.
    if (holds(record, FrenchDates::shortDate(today)) && atStartTime) {
        DueAlert alert = launched(record, content);
        alert.selectBefore = EditorChoice::Option2;
        return alert;
    }
    return std::nullopt;
}

bool canBeDueAtStart(const AlertRecord& record) {
    return canBeDueAtStart(record.TimeField);
}

bool canBeDueAtStart(QStringView timeField) {
    return timeField == Start || timeField == Midnight;
}

std::optional<DueAlert> atSecond(const AlertRecord& record, const QDateTime& second) {
    // Only the time text can rule a record out cheaply; the day is compared as text afterwards.
    if (record.TimeField + QStringLiteral(":00") != FrenchDates::timeWithSeconds(second.time()))
        return std::nullopt;
    const QDate today = second.date();
    const bool onDate = holds(record, FrenchDates::shortDate(today));
    const bool onWeekday = holds(record, FrenchDates::weekdayWord(today));
    const bool everyDay = holds(record, Jours);
    const MessageContent content = MessageContent::decode(record.MessageField);

    // A message decides here. A program or media launch that is not on today's date falls through
    // to the weekday and every-day rules below.
    switch (content.kind) {
    case MessageContent::Kind::Message:
        if (onDate || onWeekday || everyDay) {
            DueAlert alert = shown(record);
            alert.hideCommand2 = true;
            return alert;
        }
        return std::nullopt;
    case MessageContent::Kind::ProgramLaunch:
        // Only a program launch on its date hides Command2 and selects optProg after the popup; a
        // media launch on its date does neither.
        if (onDate) {
            DueAlert alert = launched(record, content);
            alert.hideCommand2 = true;
            alert.selectAfter = EditorChoice::optProg;
            return alert;
        }
        break;
    case MessageContent::Kind::MediaLaunch:
        if (onDate)
            return launched(record, content);
        break;
    }
    // Unlike a message on its weekday, a launch on its weekday keeps Command2 shown.
    if (onWeekday)
        return launched(record, content);
    // A launch every day fires like its message counterpart.
    if (everyDay) {
        DueAlert alert = launched(record, content);
        alert.hideCommand2 = true;
        return alert;
    }
    return std::nullopt;
}

int dueMinute(const AlertRecord& record) {
    const QString& t = record.TimeField;
    // Example: "08:30" gives 8*60+30 = 510. A field that is not exactly five characters long, such
    // as "Start", gives -1 before any character is read.
    if (t.size() != 5)
        return -1;
    return dueMinuteOf([&t](int i) { return t[i].unicode(); });
}

bool dayMatches(const AlertRecord& record, const QDate& date) {
    return DayTexts(date).matches(Blanks::trimEnd(record.DateField));
}

DayTexts::DayTexts(const QDate& date)
    : date_(FrenchDates::shortDate(date)), weekday_(FrenchDates::weekdayWord(date)) {}

bool DayTexts::matches(const QString& dayField) const {
    return dayField == date_ || dayField == weekday_ || dayField == Jours;
}

bool clockDue(const QDateTime& second, const QString& clockMinute) {
    const QString minuteSecond = FrenchDates::minuteSecond(second.time());
    // The full hour always matches, whatever the clock minute. With "30", minute 00 and minute 30,
    // each at second 00, match; no other second of a minute does.
    return minuteSecond == QStringLiteral("00:00") || minuteSecond == clockMinute + QStringLiteral(":00");
}

QString mediaPlayerCommand(const QString& path) {
    QString quoted = path;
    // Example: the path a"b becomes a""b, and the command reads xdg-open "a""b".
    quoted.replace(QLatin1Char('"'), QStringLiteral("\"\""));
    return QStringLiteral("xdg-open \"") + quoted + QLatin1Char('"');
}

} // namespace DueRules
