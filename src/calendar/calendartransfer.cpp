#include "calendar/calendartransfer.h"

#include "calendar/calendarexport.h"
#include "store/profilefile.h"

namespace CalendarTransfer {

Refusable<ExportReport> exportProfile(FileSystem& files, const QString& profilePath,
                                      const QString& calendarPath, const QDateTime& now) {
    ExportReport report;
    QList<AlertRecord> records;
    report.noProfile = !files.exists(profilePath);
    if (!report.noProfile) {
        const ProfileContents contents = ProfileFile(files, profilePath).read();
        if (contents.error)
            return ProfileFile::unreadable(profilePath, *contents.error);
        if (contents.header.tooMany)
            return Refusal{ProfileFile::tooManyAlertsText(profilePath)};
        records = contents.records;
    }
    const CalendarExport::Calendar calendar = CalendarExport::write(records, now);
    if (const FileError error = files.writeAtomically(calendarPath, calendar.text))
        return Refusal{QStringLiteral("écriture de « %1 » impossible : %2").arg(calendarPath, *error),
                       Refusal::Cause::File};
    report.exported = calendar.written;
    report.leftOut = calendar.leftOut;
    return report;
}

Refusable<CalendarImport::Plan> planImport(FileSystem& files, const QString& calendarPath) {
    const FileSystem::ReadResult calendar = files.readAll(calendarPath);
    if (calendar.error)
        return Refusal{QStringLiteral("lecture de « %1 » impossible : %2").arg(calendarPath, *calendar.error),
                       Refusal::Cause::File};
    return CalendarImport::plan(calendar.data);
}

} // namespace CalendarTransfer
