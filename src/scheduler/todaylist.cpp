#include "scheduler/todaylist.h"

#include "platform/clock.h"
#include "platform/frenchdates.h"
#include "store/blanks.h"
#include "store/profilefile.h"

namespace TodayList {

bool stillToCome(const AlertRecord& record, const QDateTime& now) {
    const QString time = Blanks::trim(record.TimeField);
    // Times compare as texts: "14:31" comes after "14:30", as the schedule's own texts are written.
    return Blanks::trim(record.DateField) == FrenchDates::shortDate(now.date()) &&
           time != QStringLiteral("Start") && time > FrenchDates::timeHoursMinutes(now.time());
}

QList<AlertRecord> select(const QList<AlertRecord>& records, const QDateTime& now) {
    QList<AlertRecord> result;
    for (const AlertRecord& record : records)
        if (stillToCome(record, now))
            result.append(record);
    return result;
}

} // namespace TodayList

QList<AlertRecord> BuildTodayList(FileSystem& files, const QString& profilePath, const Clock& clock) {
    const ProfileContents contents = ProfileFile(files, profilePath).read();
    if (contents.error)
        return {};
    return TodayList::select(contents.records, clock.now());
}
