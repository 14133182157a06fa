#include "calendar/calendartransfer.h"

#include "calendar/calendarexport.h"
#include "store/alertrow.h"
#include "store/profilefile.h"

namespace CalendarTransfer {

namespace {

// The profile's records, or why they cannot be used.
struct ProfileRecords {
    QList<AlertRecord> records;
    FileError error;
};

ProfileRecords readProfile(FileSystem& files, const QString& profilePath) {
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
    ExportOutcome outcome;
    outcome.noProfile = !files.exists(profilePath);
    const ProfileRecords profile = outcome.noProfile ? ProfileRecords{} : readProfile(files, profilePath);
    if (profile.error) {
        outcome.error = profile.error;
        return outcome;
    }
    const CalendarExport::Calendar calendar = CalendarExport::write(profile.records, now);
    if (const FileError error = files.writeAtomically(calendarPath, calendar.text)) {
        outcome.error = QStringLiteral("écriture de « %1 » impossible : %2").arg(calendarPath, *error);
        return outcome;
    }
    outcome.exported = calendar.written;
    outcome.leftOut = calendar.leftOut;
    return outcome;
}

ImportPlan planImport(FileSystem& files, const QString& calendarPath) {
    const FileSystem::ReadResult calendar = files.readAll(calendarPath);
    if (calendar.error)
        return {QStringLiteral("lecture de « %1 » impossible : %2").arg(calendarPath, *calendar.error), {}};
    return {std::nullopt, CalendarImport::plan(calendar.data)};
}

AppendOutcome appendToProfile(FileSystem& files, const QString& profilePath,
                              const QList<AlertRecord>& records) {
    const Refusable<ProfileLock> held = ProfileLock::take(files, profilePath);
    if (held.refused())
        return {held.reason(), {}};
    const ProfileRecords profile = readProfile(files, profilePath);
    if (profile.error)
        return {profile.error, {}};
    if (profile.records.size() + records.size() > ProfileFile::MaxAlerts)
        return {std::nullopt,
                QStringLiteral(
                    "le profil compte %1 ilvane(s) : il ne peut pas en recevoir %2 de plus, au-delà des "
                    "%3 qu'il peut tenir")
                    .arg(profile.records.size())
                    .arg(records.size())
                    .arg(ProfileFile::MaxAlerts)};
    QList<AlertRow> rows;
    rows.reserve(profile.records.size() + records.size());
    for (const QList<AlertRecord>* each : {&profile.records, &records})
        for (const AlertRecord& record : *each)
            rows.append({record.DateField, record.TimeField, record.MessageField});
    if (const FileError error = ProfileFile(files, profilePath).RewriteProfileFromList(*held, rows))
        return {QStringLiteral("écriture du profil « %1 » impossible : %2").arg(profilePath, *error), {}};
    return {};
}

} // namespace CalendarTransfer
