#include "scheduler/todaylist.h"

#include "platform/clock.h"
#include "platform/frenchdates.h"
#include "store/blanks.h"
#include "store/profilefile.h"
#include "store/windows1252.h"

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
    const Refusable<ProfileBytes> read = ProfileFile(files, profilePath).readBytes();
    if (read.refused())
        return {};
    const ProfileBytes& profile = *read;
    // Only the records dated today are decoded, one at a time: the start-up builds this list before the
    // program goes to the tray, and a large profile holds few of them. Trimmed of blanks, a date field
    // names today exactly when its bytes are today's date, whose characters are one byte each.
    const QDateTime now = clock.now();
    const QByteArray today = Windows1252::encode(FrenchDates::shortDate(now.date()));
    QList<AlertRecord> result;
    for (int alert = 0; alert < profile.count(); ++alert) {
        const auto bytes = profile.recordBytes(alert);
        QByteArrayView date(bytes.data(), AlertRecord::DateWidth);
        while (date.startsWith(' '))
            date = date.sliced(1);
        while (date.endsWith(' '))
            date.chop(1);
        if (date != QByteArrayView(today))
            continue;
        if (AlertRecord record = profile.record(alert); TodayList::stillToCome(record, now))
            result.append(std::move(record));
    }
    return result;
}
