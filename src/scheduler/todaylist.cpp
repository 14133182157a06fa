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
    const ProfileBytes profile = ProfileFile(files, profilePath).readBytes();
    if (profile.error)
        return {};
    // Decoded one at a time: a large profile is never held as every record at once.
    const QDateTime now = clock.now();
    QList<AlertRecord> result;
    for (int alert = 0; alert < profile.count(); ++alert)
        if (AlertRecord record = profile.record(alert); TodayList::stillToCome(record, now))
            result.append(std::move(record));
    return result;
}
