#pragma once

#include "store/alertrecord.h"

#include <QByteArray>

#include <array>
#include <vector>

// Records as a profile file holds them, each without its trailing blanks, one after the other in one
// buffer. An alert is mostly blanks (its message field alone is 300 bytes), so a large profile held this
// way takes a fraction of its file's size; each record reads back exactly as it was stored.
class PackedRecords {
public:
    using Bytes = std::array<char, AlertRecord::Size>;

    int size() const { return int(ends_.size()); }
    void append(const Bytes& record);
    // Keeps the first `count` records.
    void truncate(int count);

    // The bytes of record `n`, blanks put back.
    Bytes bytes(int n) const;
    AlertRecord record(int n) const;
    // Whether record `n` is these bytes.
    bool holds(int n, const Bytes& record) const;

private:
    qsizetype start(int n) const { return n == 0 ? 0 : qsizetype(ends_[size_t(n - 1)]); }

    QByteArray data_;
    std::vector<quint32> ends_; // where each record ends in data_
};
