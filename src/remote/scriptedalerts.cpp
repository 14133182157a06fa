/*
 * Makes a script's changes to the alerts directly in a profile file. add and addRecords first turn
 * their input into rows, refusing before the file is touched, and pass them to append. append and
 * remove take the profile lock, read through readForChange and rebuild the whole list from the
 * stored fields. They then rewrite the file with the lock they hold. list reads without the lock
 * and trims each field. Each refusal returns before any rewrite, and a failed rewrite is reported
 * as a file failure.
 */
#include "remote/scriptedalerts.h"

#include "calendar/editorrecord.h"
#include "platform/clock.h"
#include "platform/terminaltext.h"
#include "store/alerttexts.h"
#include "store/blanks.h"
#include "store/profilefile.h"
#include "store/profilelock.h"

namespace {

// The rows to write back: the alerts read, each field as stored, so that their bytes stay as they were.
QList<AlertRow> storedRows(const ProfileContents& contents, qsizetype more = 0) {
    QList<AlertRow> rows;
    // `more` reserves room for the rows append adds after these.
    rows.reserve(contents.records.size() + more);
    for (const AlertRecord& record : contents.records)
        rows.append({record.DateField, record.TimeField, record.MessageField});
    return rows;
}

// The profile as a change finds it: its alerts, or why it must not be changed.
Refusable<ProfileContents> readForChange(const ProfileFile& profile) {
    Refusable<ProfileContents> contents = profile.readIfPresent();
    if (contents.refused())
        return ProfileFile::unreadable(profile.path(), contents.refusal());
    // A profile whose header says it holds too many alerts cannot be changed, though list still
    // reads it.
    if (contents->header.tooMany)
        return Refusal{ProfileFile::tooManyAlertsText(profile.path())};
    return contents;
}

// A rewrite refused, whatever its cause, is told as a failure of the file.
Refusal writeFailure(const Refusal& rewrite) {
    // The rewrite's own reason follows a generic first line, separated by a carriage return and
    // line feed.
    return fileRefusal(QStringLiteral("Une erreur est survenue :\r\n") + rewrite.reason);
}

} // namespace

ScriptedAlerts::ScriptedAlerts(FileSystem& files, QString profilePath, const Clock& clock)
    : files_(files), path_(std::move(profilePath)), clock_(clock) {}

Refusable<int> ScriptedAlerts::add(const QString& date, const QString& time, const QString& message) {
    // The message's line breaks are converted before savedRow checks the row, and the clock's
    // current date is passed to it.
    const Refusable<AlertRow> row =
        AlertTexts::savedRow(date, time, AlertTexts::withEditorLineBreaks(message), clock_.now().date());
    if (row.refused())
        return row.refusal();
    return append({*row});
}

Refusable<int> ScriptedAlerts::addRecords(const QList<AlertRecord>& records) {
    QList<AlertRow> rows;
    rows.reserve(records.size());
    for (const AlertRecord& record : records) {
        // The first record that fails the check stops the whole import before the lock is taken,
        // and the message shows that record's texts.
        if (const Done editors = EditorRecord::check(record); editors.refused())
            return Refusal{
                QStringLiteral("« %1 » n'est pas une ilvane que l'éditeur d'Ilvane aurait pu écrire "
                               ": %2. Rien n'a été ajouté.")
                    .arg(TerminalText::shown(AlertRow::onReload(record).tooltip()), editors.reason())};
        // Checked records keep their fields exactly as given, with no trimming or conversion.
        rows.append({record.DateField, record.TimeField, record.MessageField});
    }
    return append(rows);
}

Refusable<int> ScriptedAlerts::append(const QList<AlertRow>& added) {
    // The lock held here is kept to the end of the function and handed to the rewrite, so the read
    // and the write are made under the same lock.
    const Refusable<ProfileLock> held = ProfileLock::take(files_, path_);
    if (held.refused())
        return held.refusal();
    const ProfileFile profile(files_, path_);
    const Refusable<ProfileContents> contents = readForChange(profile);
    if (contents.refused())
        return contents.refusal();
    QList<AlertRow> rows = storedRows(*contents, added.size());
    // The limit counts the alerts already there plus all those added: with 3 alerts and 2 added, 5
    // is checked against MaxAlerts, and one alert too many refuses the whole batch.
    if (rows.size() + added.size() > ProfileFile::MaxAlerts)
        return Refusal{
            added.size() == 1
                ? QStringLiteral("Ce profil contient déjà %1 ilvanes, le plus grand nombre qu'il puisse "
                                 "contenir : cette ilvane n'a pas été enregistrée.")
                      .arg(ProfileFile::MaxAlerts)
                : QStringLiteral("Le profil compte %1 ilvane(s) : il ne peut pas en recevoir %2 de plus, "
                                 "au-delà des %3 qu'il peut tenir. Rien n'a été ajouté.")
                      .arg(rows.size())
                      .arg(added.size())
                      .arg(ProfileFile::MaxAlerts)};
    // Places count from 1, so with 3 alerts already stored the first one added is number 4.
    const int first = int(rows.size()) + 1;
    rows.append(added);
    if (const Done rewritten = profile.RewriteProfileFromList(*held, rows); rewritten.refused())
        return writeFailure(rewritten.refusal());
    return first;
}

Refusable<QList<AlertCarrier::Listed>> ScriptedAlerts::list() {
    // Listing takes no lock and does not refuse a profile marked as holding too many alerts.
    const Refusable<ProfileContents> contents = ProfileFile(files_, path_).readIfPresent();
    if (contents.refused())
        return ProfileFile::unreadable(path_, contents.refusal());
    QList<Listed> alerts;
    alerts.reserve(contents->records.size());
    int index = 0;
    for (const AlertRecord& record : contents->records)
        alerts.append({++index, AlertRow{Blanks::trim(record.DateField), Blanks::trim(record.TimeField),
                                         Blanks::trim(record.MessageField)}});
    return alerts;
}

Done ScriptedAlerts::remove(int index, const AlertRow& expected) {
    const Refusable<ProfileLock> held = ProfileLock::take(files_, path_);
    if (held.refused())
        return held.refusal();
    const ProfileFile profile(files_, path_);
    const Refusable<ProfileContents> contents = readForChange(profile);
    if (contents.refused())
        return contents.refusal();
    QList<AlertRow> rows = storedRows(*contents);
    // Valid places run from 1 to the count, so 0, a negative number or one past the last alert is
    // refused.
    if (index < 1 || index > rows.size())
        return Refusal{QStringLiteral("Il n'y a pas d'ilvane n° %1 dans le profil (il en compte %2).")
                           .arg(index)
                           .arg(rows.size())};
    // Comparing with the expected texts guards against a change made by another writer since the
    // listing was taken.
    if (!rows[index - 1].sameAlertAs(expected))
        return Refusal{
            QStringLiteral("L'ilvane n° %1 n'est plus « %2 » : un autre programme a changé le profil "
                           "entre-temps. Rien n'a été supprimé.")
                .arg(index)
                .arg(TerminalText::shown(expected.tooltip()))};
    // Later alerts move down one place after the removal.
    rows.removeAt(index - 1);
    if (const Done rewritten = profile.RewriteProfileFromList(*held, rows); rewritten.refused())
        return writeFailure(rewritten.refusal());
    return {};
}
