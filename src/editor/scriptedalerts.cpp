/*
 * Turns the three texts a script gives (date, time and message) into an editor state, checks them
 * as the editor's save does, and then adds or removes a row of the profile file on disk. add and
 * remove follow the same order: take the profile lock, read the file as it is now, copy its
 * records field for field into rows, change the rows, then rewrite the whole list through the lock
 * still held. list reads without the lock and trims each field for showing. Every refusal comes
 * back as French text in the result, and nothing is written then.
 */
#include "editor/scriptedalerts.h"

#include "editor/alertdraft.h"
#include "platform/frenchdates.h"
#include "platform/terminaltext.h"
#include "store/blanks.h"
#include "store/messagecontent.h"
#include "store/profilefile.h"
#include "store/windows1252.h"

#include <QRegularExpression>

namespace {

// The time text of an alert at start; "Tous" as a date is accepted only with this time.
const QString AtStart = QStringLiteral("Start");
const QString EveryStart = QStringLiteral("Tous");
const QString EveryDay = QStringLiteral("jours");

// Both digits are required and the range is 00:00 to 23:59, so "8:30" and "24:00" are refused.
bool isClockTime(const QString& text) {
    static const QRegularExpression pattern(QStringLiteral("^([01][0-9]|2[0-3]):[0-5][0-9]$"));
    return pattern.match(text).hasMatch();
}

// Only the shape is checked here: "31/02/26" passes and is then refused by dateExists.
bool looksLikeDate(const QString& text) {
    static const QRegularExpression pattern(QStringLiteral("^[0-9]{2}/[0-9]{2}/[0-9]{2}$"));
    return pattern.match(text).hasMatch();
}

// Two-digit years are this century's: that is where 29/02 exists in the years divisible by four.
bool dateExists(const QString& text) {
    // Reads day, month and year by position, so the text must already have passed looksLikeDate.
    // For example, "29/02/24" gives QDate(2024, 2, 29), which is valid, and "29/02/25" gives an
    // invalid date.
    return QDate(2000 + text.mid(6, 2).toInt(), text.mid(3, 2).toInt(), text.left(2).toInt()).isValid();
}

// "jours", or any word FrenchDates lists as a weekday.
bool isDayWord(const QString& text) {
    return text == EveryDay || FrenchDates::weekdayWords().contains(text);
}

QString malformedTime(const QString& time) {
    return QStringLiteral("L'heure « %1 » n'est pas reconnue : écrivez-la hh:mm (08:30), ou « Start » "
                          "pour le démarrage.")
        .arg(TerminalText::shown(time));
}

// The rows to write back: the alerts read, each field as stored, so that their bytes stay as they were.
QList<AlertRow> storedRows(const ProfileContents& contents) {
    // One extra place is reserved for the row that add appends.
    QList<AlertRow> rows;
    rows.reserve(contents.records.size() + 1);
    for (const AlertRecord& record : contents.records)
        rows.append({record.DateField, record.TimeField, record.MessageField});
    return rows;
}

} // namespace

ScriptedAlerts::ScriptedAlerts(FileSystem& files, QString profilePath)
    : files_(files), path_(std::move(profilePath)) {}

// Puts a carriage return before each line feed that lacks one: "a\nb\r\nc" becomes "a\r\nb\r\nc".
// A lone carriage return is kept as it is. The test on i == 0 keeps the first character from
// reading before the start.
QString ScriptedAlerts::withEditorLineBreaks(const QString& message) {
    QString text;
    text.reserve(message.size());
    for (qsizetype i = 0; i < message.size(); ++i) {
        if (message[i] == QLatin1Char('\n') && (i == 0 || message[i - 1] != QLatin1Char('\r')))
            text += QLatin1Char('\r');
        text += message[i];
    }
    return text;
}

std::variant<EditorState, QString> ScriptedAlerts::editorState(const QString& date, const QString& time,
                                                               const QString& message) {
    EditorState state;
    state.action = ContentAction::Message;
    state.message = message;
    const QString day = date.trimmed();
    const QString hour = time.trimmed();
    const bool atStart = hour == AtStart;
    // The time is checked before the date. An empty time and "Start" pass this test; any other
    // text must be hh:mm.
    if (!hour.isEmpty() && !atStart && !isClockTime(hour))
        return malformedTime(hour);

    // An empty date gives OnDate with no dateText, so AlertDraft's checks produce the editor's own
    // refusal.
    if (day.isEmpty()) {
        // No date: the editor's check asks for it, whatever the time.
        state.kind = ScheduleKind::OnDate;
        return state;
    }
    if (day == EveryStart) {
        // An empty time is refused here too, because only "Start" sets atStart.
        if (!atStart)
            return QStringLiteral("« Tous » est l'ilvane de chaque démarrage : son heure est « Start ».");
        state.kind = ScheduleKind::AtEveryStart;
        return state;
    }
    if (isDayWord(day)) {
        // A weekday row with an empty time leaves timeText unset, so the editor's check reports
        // the missing time.
        if (atStart)
            return QStringLiteral("« %1 » veut une heure hh:mm ; 00:00 signifie au démarrage.")
                .arg(TerminalText::shown(day));
        state.kind = ScheduleKind::EveryWeekday;
        state.weekdayWord = day;
        if (!hour.isEmpty())
            state.timeText = hour;
        return state;
    }
    if (!looksLikeDate(day))
        return QStringLiteral(
                   "La date « %1 » n'est pas reconnue : écrivez-la JJ/MM/AA (25/12/26), ou « Tous », "
                   "« jours » ou un jour de la semaine (« lundis » à « dimanches »).")
            .arg(TerminalText::shown(day));
    // dateExists is only reached after looksLikeDate, so its fixed positions read digits.
    if (!dateExists(day))
        return QStringLiteral("La date « %1 » n'existe pas.").arg(TerminalText::shown(day));
    state.dateText = day;
    // A real date with "Start" is an OnDate alert with no time text. Any other accepted time makes
    // it OnDateAndTime.
    if (atStart) {
        state.kind = ScheduleKind::OnDate;
        return state;
    }
    state.kind = ScheduleKind::OnDateAndTime;
    if (!hour.isEmpty())
        state.timeText = hour;
    return state;
}

ScriptedAlerts::Outcome ScriptedAlerts::add(const QString& date, const QString& time, const QString& message,
                                            const QDate& today) const {
    // Line breaks are made CR+LF before any check, so the length limit counts each break as two
    // characters, as the editor's box does.
    const QString text = withEditorLineBreaks(message);
    const auto drafted = editorState(date, time, text);
    // A malformed text is refused before the editor's checks run, with place 0 because no row is
    // concerned.
    if (const QString* malformed = std::get_if<QString>(&drafted))
        return {0, *malformed};
    const EditorState& state = std::get<EditorState>(drafted);
    if (const auto failing = AlertDraft::firstFailingCheck(state))
        return {0, *failing};
    // The editor's box takes no more; a launch path may be longer and is cut in the file, as the editor's is.
    if (!MessageContent::decode(text).isLaunch() && text.size() > MaxMessageLength)
        return {0, QStringLiteral("Le message ne peut pas dépasser %1 caractères.").arg(MaxMessageLength)};
    // A script cannot be asked whether "?" will do: the alert is not written rather than changed.
    if (const QStringList characters = Windows1252::unstorable(text); !characters.isEmpty())
        return {0, QStringLiteral("Le profil ne peut pas conserver ces caractères : %1\r\n"
                                  "L'ilvane n'a pas été enregistrée.")
                       .arg(characters.join(QLatin1Char(' ')))};

    // The lock is taken before the read and held until the rewrite, so no other writer can change
    // the file between the two. A busy refusal is passed on as it is.
    const Refusable<ProfileLock> held = ProfileLock::take(files_, path_);
    if (held.refused())
        return {0, held.reason(), held.refusal().busy};
    const ProfileFile profile(files_, path_);
    const ProfileContents contents = profile.readIfPresent();
    if (contents.error)
        return {0,
                QStringLiteral("Le profil « %1 » ne peut pas être lu :\r\n%2").arg(path_, *contents.error)};
    // A profile whose header reports too many alerts is refused instead of being rewritten.
    if (contents.header.tooMany)
        return {0, ProfileFile::tooManyAlertsText(path_)};
    QList<AlertRow> rows = storedRows(contents);
    // The count is checked before the append: a profile already at MaxAlerts rows is refused.
    if (rows.size() >= ProfileFile::MaxAlerts)
        return {0, QStringLiteral("Ce profil contient déjà %1 ilvanes, le plus grand nombre qu'il puisse "
                                  "contenir : cette ilvane n'a pas été enregistrée.")
                       .arg(ProfileFile::MaxAlerts)};
    rows.append(AlertDraft::newRow(state, today));
    // The rewrite goes through the held lock, with the unchanged rows first and the new row last.
    if (const FileError error = profile.RewriteProfileFromList(*held, rows))
        return {0, QStringLiteral("Une erreur est survenue :\r\n") + *error};
    // The new row's place is the new count: a profile of 4 rows gives 5.
    return {int(rows.size()), {}};
}

ScriptedAlerts::Listing ScriptedAlerts::list() const {
    // list only reads, so it takes no lock.
    const ProfileContents contents = ProfileFile(files_, path_).readIfPresent();
    if (contents.error)
        return {{},
                QStringLiteral("Le profil « %1 » ne peut pas être lu :\r\n%2").arg(path_, *contents.error)};
    Listing listing;
    listing.alerts.reserve(contents.records.size());
    // Places count from 1, matching the index that remove expects.
    int index = 0;
    for (const AlertRecord& record : contents.records)
        listing.alerts.append(
            {++index, AlertRow{Blanks::trim(record.DateField), Blanks::trim(record.TimeField),
                               Blanks::trim(record.MessageField)}});
    return listing;
}

ScriptedAlerts::Outcome ScriptedAlerts::remove(int index, const AlertRow& expected) const {
    const Refusable<ProfileLock> held = ProfileLock::take(files_, path_);
    if (held.refused())
        return {index, held.reason(), held.refusal().busy};
    const ProfileFile profile(files_, path_);
    const ProfileContents contents = profile.readIfPresent();
    if (contents.error)
        return {index,
                QStringLiteral("Le profil « %1 » ne peut pas être lu :\r\n%2").arg(path_, *contents.error)};
    if (contents.header.tooMany)
        return {index, ProfileFile::tooManyAlertsText(path_)};
    QList<AlertRow> rows = storedRows(contents);
    // Valid places run from 1 to the row count. Place 0, negative places and places past the end
    // are refused along with the count.
    if (index < 1 || index > rows.size())
        return {index, QStringLiteral("Il n'y a pas d'ilvane n° %1 dans le profil (il en compte %2).")
                           .arg(index)
                           .arg(rows.size())};
    // The row is compared with what the caller saw, so that a place taken from an earlier list
    // does not delete a different alert after the file has changed.
    if (!rows[index - 1].sameAlertAs(expected))
        return {index,
                QStringLiteral("L'ilvane n° %1 n'est plus « %2 » : un autre programme a changé le profil "
                               "entre-temps. Rien n'a été supprimé.")
                    .arg(index)
                    .arg(TerminalText::shown(expected.tooltip()))};
    // The rows after the removed one move up by one place, so their numbers from an earlier list
    // are stale afterwards.
    rows.removeAt(index - 1);
    if (const FileError error = profile.RewriteProfileFromList(*held, rows))
        return {index, QStringLiteral("Une erreur est survenue :\r\n") + *error};
    return {index, {}};
}
