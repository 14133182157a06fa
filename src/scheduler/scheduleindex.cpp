#include "scheduler/scheduleindex.h"

#include "platform/frenchdates.h"
#include "scheduler/duerules.h"
#include "store/windows1252.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <utility>

namespace {

struct ByMinute {
    template <typename Entry> bool operator()(const Entry& entry, int minute) const {
        return entry.minute < minute;
    }
};

// DueRules::dueMinute of a time field's bytes: in Windows-1252 digits and ":" are the bytes of their
// characters, and every other byte is some other character.
int dueMinuteOfTimeBytes(const char* t) {
    return DueRules::dueMinuteOf([t](int i) { return static_cast<unsigned char>(t[i]); });
}

// The texts that name a day in a date field (see DueRules::DayTexts), as the file's bytes.
struct DayBytes {
    explicit DayBytes(const QDate& day)
        : date(Windows1252::encode(FrenchDates::shortDate(day))),
          weekday(Windows1252::encode(FrenchDates::weekdayWord(day))) {}
    QByteArray date;
    QByteArray weekday;
};

// A profile of the records, as the file that holds them.
ProfileBytes profileOf(const QList<AlertRecord>& records) {
    QByteArray bytes = ProfileFile::headerRecord(int(records.size())).toBytes();
    bytes.reserve((records.size() + 1) * AlertRecord::Size);
    for (const AlertRecord& record : records)
        bytes += record.toBytes();
    return ProfileBytes::of(std::move(bytes));
}

} // namespace

ScheduleIndex::ScheduleIndex(const QList<AlertRecord>& records) : ScheduleIndex(profileOf(records)) {}

ScheduleIndex::ScheduleIndex(ProfileBytes profile) {
    indexFrom(profile, 0, {});
}

ScheduleIndex ScheduleIndex::followedTo(ProfileBytes profile) const {
    // The alerts before the first one whose bytes differ are the same alerts: their entries stay.
    const int common = std::min(records_.size(), profile.count());
    int unchanged = 0;
    while (unchanged < common && records_.holds(unchanged, profile.recordBytes(unchanged)))
        ++unchanged;
    ScheduleIndex next;
    next.records_ = records_;
    next.records_.truncate(unchanged);
    std::vector<Entry> kept;
    kept.reserve(byMinute_.size());
    for (const Entry& entry : byMinute_)
        if (entry.place < unchanged)
            kept.push_back(entry);
    next.indexFrom(profile, unchanged, std::move(kept));
    return next;
}

void ScheduleIndex::indexFrom(const ProfileBytes& profile, int first, std::vector<Entry> kept) {
    size_ = profile.count();
    std::vector<Entry> added;
    for (int place = first; place < size_; ++place) {
        const PackedRecords::Bytes bytes = profile.recordBytes(place);
        records_.append(bytes);
        const int minute = dueMinuteOfTimeBytes(bytes.data() + AlertRecord::DateWidth);
        if (minute >= 0)
            added.push_back({minute, place});
    }
    std::stable_sort(added.begin(), added.end(),
                     [](const Entry& a, const Entry& b) { return a.minute < b.minute; });
    // Every kept alert comes before every added one in the file.
    byMinute_.clear();
    byMinute_.reserve(kept.size() + added.size());
    std::merge(kept.begin(), kept.end(), added.begin(), added.end(), std::back_inserter(byMinute_),
               [](const Entry& a, const Entry& b) {
                   return a.minute < b.minute || (a.minute == b.minute && a.place < b.place);
               });
}

bool ScheduleIndex::dayMatches(int place, const QByteArray& date, const QByteArray& weekday) const {
    const PackedRecords::Bytes record = records_.bytes(place);
    qsizetype length = AlertRecord::DateWidth;
    while (length > 0 && record[size_t(length - 1)] == ' ')
        --length;
    const auto names = [&](const QByteArray& text) {
        return text.size() == length && std::memcmp(record.data(), text.constData(), size_t(length)) == 0;
    };
    static const QByteArray everyDay = QByteArrayLiteral("jours");
    return names(date) || names(weekday) || names(everyDay);
}

QList<DueAlert> ScheduleIndex::dueAt(const QDateTime& second) const {
    QList<DueAlert> due;
    const QTime time = second.time();
    if (time.second() != 0)
        return due;
    const int minute = time.hour() * 60 + time.minute();
    const DayBytes day(second.date());
    auto it = std::lower_bound(byMinute_.begin(), byMinute_.end(), minute, ByMinute());
    // An alert whose day is another is never due that day (DueRules::dayMatches): it is not decoded.
    for (; it != byMinute_.end() && it->minute == minute; ++it)
        if (dayMatches(it->place, day.date, day.weekday))
            if (auto alert = DueRules::atSecond(recordAt(it->place), second))
                due.append(*alert);
    return due;
}

std::vector<ScheduleIndex::Found> ScheduleIndex::findWithin(const QDateTime& after,
                                                            const QDateTime& upTo) const {
    std::vector<Found> found; // in the order of their seconds
    for (QDate day = after.date(); day.isValid() && day <= upTo.date(); day = day.addDays(1)) {
        // A minute is in the span when its first second is.
        const int firstMinute =
            day == after.date() ? after.time().hour() * 60 + after.time().minute() + 1 : 0;
        const int lastMinute =
            day == upTo.date() ? upTo.time().hour() * 60 + upTo.time().minute() : 24 * 60 - 1;
        const DayBytes texts(day);
        auto it = std::lower_bound(byMinute_.begin(), byMinute_.end(), firstMinute, ByMinute());
        for (; it != byMinute_.end() && it->minute <= lastMinute; ++it) {
            if (!dayMatches(it->place, texts.date, texts.weekday))
                continue;
            const QDateTime second(day, QTime(it->minute / 60, it->minute % 60), after.timeSpec());
            if (auto alert = DueRules::atSecond(recordAt(it->place), second))
                found.push_back({it->place, {second, std::move(*alert)}});
        }
    }
    return found;
}

QList<ScheduleIndex::Occurrence> ScheduleIndex::dueWithin(const QDateTime& after,
                                                          const QDateTime& upTo) const {
    std::vector<Found> found = findWithin(after, upTo);
    std::stable_sort(found.begin(), found.end(),
                     [](const Found& a, const Found& b) { return a.place < b.place; });
    QList<Occurrence> due;
    due.reserve(qsizetype(found.size()));
    for (Found& f : found)
        due.append(std::move(f.occurrence));
    return due;
}

QList<ScheduleIndex::Occurrence> ScheduleIndex::occurrencesWithin(const QDateTime& after,
                                                                  const QDateTime& upTo) const {
    std::vector<Found> found = findWithin(after, upTo);
    // Within one minute the index keeps file order already; the days come in order.
    QList<Occurrence> occurrences;
    occurrences.reserve(qsizetype(found.size()));
    for (Found& f : found)
        occurrences.append(std::move(f.occurrence));
    return occurrences;
}

std::optional<QDateTime> ScheduleIndex::nextDueSecond(const QDateTime& after) const {
    const QDate day = after.date();
    const QTime time = after.time();
    const int firstMinute = time.hour() * 60 + time.minute() + 1;
    const DayBytes today(day);
    auto it = std::lower_bound(byMinute_.begin(), byMinute_.end(), firstMinute, ByMinute());
    for (; it != byMinute_.end(); ++it) {
        if (!dayMatches(it->place, today.date, today.weekday))
            continue;
        const QTime minute(it->minute / 60, it->minute % 60);
        const QDateTime candidate(day, minute, after.timeSpec());
        // Given a local time rather than a reading, a minute that summer time skips is no candidate.
        if (candidate.isValid() && candidate > after && candidate.time() == minute)
            return candidate;
    }
    return std::nullopt;
}
