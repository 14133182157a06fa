/*
 * Keeps each record without its trailing blanks in one buffer. ends_ holds the end offset of each
 * record, so record n runs from the previous end to its own. bytes and holds put the stripped
 * blanks back, or compare against them, so a stored record reads back unchanged.
 */
#include "store/packedrecords.h"

#include <cstring>

namespace {

constexpr qsizetype Word = 8;
const PackedRecords::Bytes& blanks() {
    static const PackedRecords::Bytes all = [] {
        PackedRecords::Bytes bytes;
        bytes.fill(' ');
        return bytes;
    }();
    return all;
}

// The length of a record without its trailing blanks, found a word at a time: a profile is read in
// the scheduler's second, and its records are mostly blanks.
qsizetype withoutTrailingBlanks(const PackedRecords::Bytes& record) {
    qsizetype length = record.size();
    // Whole 8-byte blank words go first, then single blanks. A 314-byte record whose last
    // non-blank byte is the tenth drops 38 words (304 bytes) and stops at length 10.
    while (length >= Word && std::memcmp(record.data() + length - Word, blanks().data(), Word) == 0)
        length -= Word;
    while (length > 0 && record[size_t(length - 1)] == ' ')
        --length;
    return length;
}

} // namespace

void PackedRecords::append(const Bytes& record) {
    data_.append(record.data(), withoutTrailingBlanks(record));
    ends_.push_back(quint32(data_.size()));
}

void PackedRecords::truncate(int count) {
    if (count >= size())
        return;
    ends_.resize(size_t(qMax(count, 0)));
    // ends_ is cut first, so start(size()) is the end of the last record kept. With count 0,
    // start(0) is 0 and the buffer empties.
    data_.truncate(start(size()));
    data_.squeeze();
}

PackedRecords::Bytes PackedRecords::bytes(int n) const {
    Bytes record;
    record.fill(' ');
    std::memcpy(record.data(), data_.constData() + start(n), size_t(ends_[size_t(n)] - start(n)));
    return record;
}

AlertRecord PackedRecords::record(int n) const {
    const Bytes record = bytes(n);
    return AlertRecord::fromBytes(record.data(), AlertRecord::Size);
}

bool PackedRecords::holds(int n, const Bytes& record) const {
    const qsizetype length = ends_[size_t(n)] - start(n);
    return std::memcmp(record.data(), data_.constData() + start(n), size_t(length)) == 0 &&
           std::memcmp(record.data() + length, blanks().data(), size_t(record.size() - length)) == 0;
}
