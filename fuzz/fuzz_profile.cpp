// The profile file: the header's count and the records, from any bytes; then what the start-up, the
// scheduler and the alert popup make of each record.
#include "popup/popupload.h"
#include "scheduler/duerules.h"
#include "scheduler/scheduleindex.h"
#include "store/alertrow.h"
#include "store/blanks.h"
#include "store/messagecontent.h"
#include "store/profilefile.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>

namespace {

const QDateTime Saturday(QDate(2004, 12, 25), QTime(8, 5));

// The days on which a record is worth trying: a fixed Saturday and the date its date field names.
QList<QDate> daysFor(const AlertRecord& record) {
    QList<QDate> days{Saturday.date()};
    const QDate named = QDate::fromString(Blanks::trim(record.DateField), QStringLiteral("dd/MM/yy"));
    if (named.isValid())
        days.append(named.addYears(100));
    return days;
}

// The scheduler only looks at the minutes its index gives: a record that the rules find due at a second
// must be due at its indexed minute on a matching day, and the other way round.
void checkTheIndexAgreesWithTheRules(const AlertRecord& record) {
    const int minute = DueRules::dueMinute(record);
    if (minute < -1 || minute >= 24 * 60)
        __builtin_trap();
    const ScheduleIndex index({record});
    for (const QDate& day : daysFor(record)) {
        const QTime time = minute >= 0 ? QTime(minute / 60, minute % 60) : QTime(8, 30);
        const QDateTime second(day, time);
        if (!second.isValid() || second.time() != time)
            continue; // a minute that a change of summer time skips
        const bool due = DueRules::atSecond(record, second).has_value();
        if (due != (minute >= 0 && DueRules::dayMatches(record, day)))
            __builtin_trap();
        if (due != !index.dueAt(second).isEmpty())
            __builtin_trap();
        const auto next = index.nextDueSecond(QDateTime(day, QTime(0, 0)));
        if (due && minute > 0 && next != second)
            __builtin_trap();
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    const ProfileContents contents = ProfileFile::decode(bytes);
    if (contents.header.count < 0 || contents.header.count > ProfileFile::MaxAlerts)
        __builtin_trap();
    if (contents.records.size() != (contents.header.headerEmpty ? 0 : contents.header.count))
        __builtin_trap();
    // A count beyond the bytes present adds records of zero bytes, all alike: one of them is checked
    // like the others, the rest only for being the same.
    const qsizetype present =
        std::min<qsizetype>(contents.records.size(), bytes.size() / AlertRecord::Size + 1);
    const AlertRecord zero = AlertRecord::fromBytes(nullptr, 0);
    for (qsizetype i = present; i < contents.records.size(); ++i)
        if (!(contents.records.at(i) == zero))
            __builtin_trap();
    // The rules are tried on the first records only, which keeps every input quick.
    constexpr qsizetype RecordsRuled = 64;
    for (qsizetype i = 0; i < present; ++i) {
        const AlertRecord& record = contents.records.at(i);
        // Every record reads back to the very bytes it came from.
        const AlertRecord again = AlertRecord::fromBytes(record.toBytes().constData(), AlertRecord::Size);
        if (!(again == record))
            __builtin_trap();
        (void)MessageContent::decode(record.MessageField);
        (void)AlertRow::atStartup(record).tooltip();
        if (AlertRow::onReload(record).toRecord().toBytes().size() != AlertRecord::Size)
            __builtin_trap();

        if (i >= RecordsRuled)
            continue;
        checkTheIndexAgreesWithTheRules(record);

        // The popup opens for whatever the start rules find due.
        const auto due = DueRules::atStart(record, Saturday);
        const PopupLoad load = PopupLoad::compute(
            record, due ? due->pendingLaunch.value_or(QString()) : QString(), false, Saturday);
        if (load.message.isEmpty() && load.mode != PopupLoad::Mode::Message)
            __builtin_trap();
    }
    return 0;
}
