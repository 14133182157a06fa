#include "calendar/calendartransfer.h"

#include "calendar/calendarexport.h"
#include "calendar/calendarimport.h"
#include "store/alertrow.h"
#include "store/profilefile.h"

namespace CalendarTransfer {

namespace {

// The profile's records, or why they cannot be used.
struct ProfileRecords {
    QList<AlertRecord> records;
    FileError error;
};

ProfileRecords readProfile(FileSystem& files, const QString& profilePath, bool mustExist) {
    if (mustExist && !files.exists(profilePath))
        return {{}, QStringLiteral("le profil « %1 » n'existe pas").arg(profilePath)};
    const ProfileContents contents = ProfileFile(files, profilePath).readIfPresent();
    if (contents.error)
        return {{},
                QStringLiteral("lecture du profil « %1 » impossible : %2").arg(profilePath, *contents.error)};
    if (contents.header.tooMany)
        return {{}, ProfileFile::tooManyAlertsText(profilePath)};
    return {contents.records, std::nullopt};
}

} // namespace

ExportOutcome exportProfile(FileSystem& files, const QString& profilePath, const QString& calendarPath,
                            const QDateTime& now) {
    const ProfileRecords profile = readProfile(files, profilePath, true);
    if (profile.error)
        return {profile.error};
    if (const FileError error =
            files.writeAtomically(calendarPath, CalendarExport::write(profile.records, now)))
        return {QStringLiteral("écriture de « %1 » impossible : %2").arg(calendarPath, *error)};
    return {std::nullopt, int(profile.records.size())};
}

ImportOutcome importIntoProfile(FileSystem& files, const QString& profilePath, const QString& calendarPath) {
    ImportOutcome outcome;
    const FileSystem::ReadResult calendar = files.readAll(calendarPath);
    if (calendar.error) {
        outcome.error =
            QStringLiteral("lecture de « %1 » impossible : %2").arg(calendarPath, *calendar.error);
        return outcome;
    }
    const CalendarImport::Result read = CalendarImport::read(calendar.data);
    outcome.leftOut = read.leftOut;
    if (!read.refusals.isEmpty()) {
        outcome.refusals = read.refusals;
        return outcome;
    }
    if (read.records.isEmpty())
        return outcome;

    const Refusable<ProfileLock> held = ProfileLock::take(files, profilePath);
    if (held.refused()) {
        outcome.error = held.reason();
        return outcome;
    }
    const ProfileRecords profile = readProfile(files, profilePath, false);
    if (profile.error) {
        outcome.error = profile.error;
        return outcome;
    }
    if (profile.records.size() + read.records.size() > ProfileFile::MaxAlerts) {
        outcome.error =
            QStringLiteral("le profil ne peut pas tenir plus de %1 ilvanes").arg(ProfileFile::MaxAlerts);
        return outcome;
    }
    QList<AlertRow> rows;
    rows.reserve(profile.records.size() + read.records.size());
    for (const QList<AlertRecord>* records : {&profile.records, &read.records})
        for (const AlertRecord& record : *records)
            rows.append({record.DateField, record.TimeField, record.MessageField});
    if (const FileError error = ProfileFile(files, profilePath).RewriteProfileFromList(*held, rows)) {
        outcome.error = QStringLiteral("écriture du profil « %1 » impossible : %2").arg(profilePath, *error);
        return outcome;
    }
    outcome.added = read.records;
    return outcome;
}

} // namespace CalendarTransfer
