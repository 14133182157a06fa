/*
 * Strips and pads only the space character, both on text and on raw field bytes.
 */
#include "store/blanks.h"

#include <cstring>

namespace Blanks {

QString trim(const QString& text) {
    qsizetype begin = 0;
    qsizetype end = text.size();
    while (begin < end && text[begin] == QLatin1Char(' '))
        ++begin;
    while (end > begin && text[end - 1] == QLatin1Char(' '))
        --end;
    // With nothing to strip, the argument comes back as it is rather than through mid.
    return begin == 0 && end == text.size() ? text : text.mid(begin, end - begin);
}

QByteArrayView trim(QByteArrayView bytes) {
    while (!bytes.isEmpty() && bytes.front() == ' ')
        bytes = bytes.sliced(1);
    // A message field is mostly blanks at its end (300 bytes for a few words): eight bytes at a time.
    const auto endsInEightBlanks = [](QByteArrayView view) {
        quint64 last = 0;
        if (view.size() < qsizetype(sizeof last))
            return false;
        // memcpy reads the last eight bytes whatever their alignment; since all eight compared
        // bytes are 0x20, byte order does not matter.
        std::memcpy(&last, view.data() + view.size() - sizeof last, sizeof last);
        return last == 0x2020202020202020ULL;
    };
    while (endsInEightBlanks(bytes))
        bytes.chop(8);
    // A view shorter than eight bytes, or a tail that mixes blanks with text, is finished one byte
    // at a time.
    while (!bytes.isEmpty() && bytes.back() == ' ')
        bytes.chop(1);
    return bytes;
}

QString trimEnd(const QString& text) {
    qsizetype end = text.size();
    while (end > 0 && text[end - 1] == QLatin1Char(' '))
        --end;
    return text.left(end);
}

QString fit(const QString& text, int width) {
    // "ab" in width 5 becomes "ab   "; "abcdefg" becomes "abcde".
    return text.size() >= width ? text.left(width) : text + QString(width - text.size(), QLatin1Char(' '));
}

} // namespace Blanks
