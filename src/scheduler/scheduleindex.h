#pragma once

#include "scheduler/duealert.h"
#include "store/alertrecord.h"
#include "store/packedrecords.h"
#include "store/profilefile.h"

#include <QDateTime>
#include <QList>

#include <optional>
#include <vector>

// The alerts of the active profile as the scheduler holds them between two readings of the file: the
// records that can be due while the program runs, in file order, indexed by the minute of the day at
// whose first second each can be due, so that evaluating a second and finding the next one to wake for
// never walk through the whole profile. Records that never fire on a running program (start alerts,
// fields that hold no time) are counted but not indexed. The seconds it is given and gives back are
// readings of the wall clock (see WallClockReadings), to which no change of summer time happens.
//
// The records stay bytes, without their trailing blanks (PackedRecords), a record decoded only when its
// minute and day come, so that a large profile costs a fraction of its file's size. A new reading of the
// file is indexed from the previous index: the records before the first changed one keep their place in
// it, and only the others (all of them after a save that changed the first row, only the new ones after
// an append) are looked at again.
class ScheduleIndex {
public:
    ScheduleIndex() = default;
    // The records as a profile file holds them.
    explicit ScheduleIndex(const QList<AlertRecord>& records);
    // A profile file's bytes.
    explicit ScheduleIndex(ProfileBytes profile);

    // The index of a new reading of the file, built on this one. Gives what ScheduleIndex(profile) gives.
    ScheduleIndex followedTo(ProfileBytes profile) const;

    // The number of records the profile held.
    qsizetype size() const { return size_; }

    // The alerts due at the second that begins at `second`, in file order.
    QList<DueAlert> dueAt(const QDateTime& second) const;

    // An alert with the second at which it fell due.
    struct Occurrence {
        QDateTime second;
        DueAlert alert;
    };

    // The alerts due at any second after `after` and up to `upTo`, each with its second, in file order:
    // those of a span of readings that the clock passes at once.
    QList<Occurrence> dueWithin(const QDateTime& after, const QDateTime& upTo) const;

    // The same alerts in the order of their seconds (file order within one second): what a span that
    // passed by unevaluated held.
    QList<Occurrence> occurrencesWithin(const QDateTime& after, const QDateTime& upTo) const;

    // The first second after `after` and on its day at which an alert can be due; nothing when no alert
    // is left that day.
    std::optional<QDateTime> nextDueSecond(const QDateTime& after) const;

private:
    struct Found {
        int place; // in the file
        Occurrence occurrence;
    };
    std::vector<Found> findWithin(const QDateTime& after, const QDateTime& upTo) const;

    struct Entry {
        int minute; // of the day, 0 to 1439
        int place;  // the alert's number in the file, from 0
    };
    // Takes in the profile's alerts from `first` on, after the entries kept for those before it.
    void indexFrom(const ProfileBytes& profile, int first, std::vector<Entry> kept);
    // Whether the date field of the alert, without its trailing blanks, names the day.
    bool dayMatches(int place, const QByteArray& date, const QByteArray& weekday) const;
    AlertRecord recordAt(int place) const { return records_.record(place); }

    qsizetype size_ = 0;
    PackedRecords records_;
    std::vector<Entry> byMinute_; // sorted by minute, then file order
};
