/*
 * Turns three loose texts into the editor's state and then into a saved row, so that alerts from
 * outside the editor pass the editor's checks. editorState sorts the date text into a schedule
 * kind and refuses malformed texts. savedRow then runs, in this order, the editor's check, the
 * length limit and the character check, before AlertDraft builds the row.
 */
#include "store/alerttexts.h"

#include "platform/frenchdates.h"
#include "platform/terminaltext.h"
#include "store/alertdraft.h"
#include "store/messagecontent.h"
#include "store/windows1252.h"

#include <QRegularExpression>

namespace AlertTexts {

namespace {

const QString AtStart = QStringLiteral("Start");
const QString EveryStart = QStringLiteral("Tous");
const QString EveryDay = QStringLiteral("jours");

bool isClockTime(const QString& text) {
    // Hours 00 to 23 only: "24:00" and "8:30" are refused.
    static const QRegularExpression pattern(QStringLiteral("^([01][0-9]|2[0-3]):[0-5][0-9]$"));
    return pattern.match(text).hasMatch();
}

bool looksLikeDate(const QString& text) {
    // Only the shape is checked here; whether the day exists is left to dateExists.
    static const QRegularExpression pattern(QStringLiteral("^[0-9]{2}/[0-9]{2}/[0-9]{2}$"));
    return pattern.match(text).hasMatch();
}

// Two-digit years are this century's: that is where 29/02 exists in the years divisible by four.
bool dateExists(const QString& text) {
    // "29/02/24" builds 2024-02-29, which is valid; "29/02/25" and "31/04/26" give invalid dates
    // and are refused.
    return QDate(2000 + text.mid(6, 2).toInt(), text.mid(3, 2).toInt(), text.left(2).toInt()).isValid();
}

bool isDayWord(const QString& text) {
    return text == EveryDay || FrenchDates::weekdayWords().contains(text);
}

Refusal malformedTime(const QString& time) {
    return {QStringLiteral("L'heure « %1 » n'est pas reconnue : écrivez-la hh:mm (08:30), ou « Start » "
                           "pour le démarrage.")
                .arg(TerminalText::shown(time))};
}

} // namespace

QString withEditorLineBreaks(const QString& message) {
    QString text;
    text.reserve(message.size());
    for (qsizetype i = 0; i < message.size(); ++i) {
        // A line feed gets a carriage return only when none comes before it: "a\nb" becomes
        // "a\r\nb", "a\r\nb" stays as it is, and a lone "\r" is left alone.
        if (message[i] == QLatin1Char('\n') && (i == 0 || message[i - 1] != QLatin1Char('\r')))
            text += QLatin1Char('\r');
        text += message[i];
    }
    return text;
}

Refusable<EditorState> editorState(const QString& date, const QString& time, const QString& message) {
    EditorState state;
    state.action = ContentAction::Message;
    state.message = message;
    const QString day = date.trimmed();
    const QString hour = time.trimmed();
    const bool atStart = hour == AtStart;
    // The time is checked before the date, so a bad time is reported even when the date is also
    // bad or empty.
    if (!hour.isEmpty() && !atStart && !isClockTime(hour))
        return malformedTime(hour);

    if (day.isEmpty()) {
        // No date: the editor's check asks for it, whatever the time.
        state.kind = ScheduleKind::OnDate;
        return state;
    }
    if (day == EveryStart) {
        if (!atStart)
            return Refusal{
                QStringLiteral("« Tous » est l'ilvane de chaque démarrage : son heure est « Start ».")};
        state.kind = ScheduleKind::AtEveryStart;
        return state;
    }
    if (isDayWord(day)) {
        if (atStart)
            return Refusal{QStringLiteral("« %1 » veut une heure hh:mm ; 00:00 signifie au démarrage.")
                               .arg(TerminalText::shown(day))};
        state.kind = ScheduleKind::EveryWeekday;
        state.weekdayWord = day;
        // An empty hour leaves timeText as the empty mask, as an untouched box would read.
        if (!hour.isEmpty())
            state.timeText = hour;
        return state;
    }
    if (!looksLikeDate(day))
        return Refusal{
            QStringLiteral("La date « %1 » n'est pas reconnue : écrivez-la JJ/MM/AA (25/12/26), ou « Tous », "
                           "« jours » ou un jour de la semaine (« lundis » à « dimanches »).")
                .arg(TerminalText::shown(day))};
    if (!dateExists(day))
        return Refusal{QStringLiteral("La date « %1 » n'existe pas.").arg(TerminalText::shown(day))};
    state.dateText = day;
    // A date with "Start" is a dated alert with no time; a clock time, or no time at all, makes it
    // a date-and-time alert.
    if (atStart) {
        state.kind = ScheduleKind::OnDate;
        return state;
    }
    state.kind = ScheduleKind::OnDateAndTime;
    if (!hour.isEmpty())
        state.timeText = hour;
    return state;
}

Refusable<AlertRow> savedRow(const QString& date, const QString& time, const QString& message,
                             const QDate& today) {
    const Refusable<EditorState> state = editorState(date, time, message);
    if (state.refused())
        return state.refusal();
    if (const Done checked = AlertDraft::check(*state); checked.refused())
        return checked.refusal();
    // The editor's box takes no more; a launch path may be longer and is cut in the file, as the editor's is.
    if (!MessageContent::decode(message).isLaunch() && message.size() > MaxMessageLength)
        return Refusal{
            QStringLiteral("Le message ne peut pas dépasser %1 caractères.").arg(MaxMessageLength)};
    if (const QStringList characters = Windows1252::unstorable(message); !characters.isEmpty())
        return Refusal{QStringLiteral("Le profil ne peut pas conserver ces caractères : %1\r\n"
                                      "L'ilvane n'a pas été enregistrée.")
                           .arg(characters.join(QLatin1Char(' ')))};
    // Reached only when every earlier check has passed.
    return AlertDraft::newRow(*state, today);
}

} // namespace AlertTexts
