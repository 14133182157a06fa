/*
 * Links the file system to the calendar code. An export reads the profile, if there is one, and
 * replaces the calendar file in one atomic write. A planned import only reads the calendar's bytes
 * and hands them to CalendarImport::plan.
 */
#include "calendar/calendartransfer.h"

#include "calendar/calendarexport.h"
#include "store/profilefile.h"

namespace CalendarTransfer {

// A missing profile is no error: the records stay empty and an empty calendar is still written. An
// unreadable profile, or one whose header says it holds too many alerts, is refused before
// anything is written, so the calendar file keeps its content.
Refusable<ExportReport> exportProfile(FileSystem& files, const QString& profilePath,
                                      const QString& calendarPath, const QDateTime& now) {
    ExportReport report;
    QList<AlertRecord> records;
    report.noProfile = !files.exists(profilePath);
    if (!report.noProfile) {
        const Refusable<ProfileContents> contents = ProfileFile(files, profilePath).read();
        if (contents.refused())
            return ProfileFile::unreadable(profilePath, contents.refusal());
        if (contents->header.tooMany)
            return Refusal{ProfileFile::tooManyAlertsText(profilePath)};
        records = contents->records;
    }
    const CalendarExport::Calendar calendar = CalendarExport::write(records, now);
    if (const Done written = files.writeAtomically(calendarPath, calendar.text); written.refused())
        return fileRefusal(
            QStringLiteral("écriture de « %1 » impossible : %2").arg(calendarPath, written.reason()));
    report.exported = calendar.written;
    report.leftOut = calendar.leftOut;
    return report;
}

// Only a failed read gets the file cause here; a refusal from plan() passes on as it came.
Refusable<CalendarImport::Plan> planImport(FileSystem& files, const QString& calendarPath) {
    const Refusable<QByteArray> calendar = files.readAll(calendarPath);
    if (calendar.refused())
        return fileRefusal(
            QStringLiteral("lecture de « %1 » impossible : %2").arg(calendarPath, calendar.reason()));
    return CalendarImport::plan(*calendar);
}

} // namespace CalendarTransfer
