/*
 * Converts between Windows-1252 bytes and UTF-16 text, and straight from the bytes to UTF-8.
 * Decoding looks each byte up on its own: only 0x80 to 0x9F go through the table, and every other
 * byte is its own code point. Encoding reverses this with a search of the same table. appendUtf8
 * sizes its output with utf8Length before writing into it, so the two must agree byte for byte.
 */
#include "store/windows1252.h"

#include <array>

namespace Windows1252 {

namespace {
// 0x80 to 0x9F; the five unassigned bytes map to the C1 control of the same number, as Windows does.
constexpr std::array<char16_t, 32> high = {0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
                                           0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,
                                           0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
                                           0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

char16_t decodeOne(unsigned char b) {
    return b >= 0x80 && b < 0xA0 ? high[b - 0x80] : char16_t(b);
}

// Every character of the set lies in the basic plane: one, two or three UTF-8 bytes.
int utf8LengthOf(char16_t c) {
    // For example "A" takes one byte and "é" (0xE9) two; only table characters above 0x7FF take
    // three.
    return c < 0x80 ? 1 : c < 0x800 ? 2 : 3;
}

char encodeOne(char16_t c) {
    // Bytes 0xA0 to 0xFF stand for themselves, so only the 32 table entries need a search; a
    // character from 0x80 to 0x9F that the table lacks falls through to "?".
    if (c < 0x80 || (c >= 0xA0 && c <= 0xFF))
        return static_cast<char>(c);
    for (std::size_t i = 0; i < high.size(); ++i)
        if (high[i] == c)
            return static_cast<char>(0x80 + i);
    return '?';
}
} // namespace

QString decode(const char* bytes, qsizetype size) {
    // Each byte gives exactly one UTF-16 unit, so the string is sized once and filled in place.
    QString text(size, Qt::Uninitialized);
    decodeInto(bytes, size, reinterpret_cast<char16_t*>(text.data()));
    return text;
}

void decodeInto(const char* bytes, qsizetype size, char16_t* out) {
    for (qsizetype i = 0; i < size; ++i)
        out[i] = decodeOne(static_cast<unsigned char>(bytes[i]));
}

qsizetype utf8Length(QByteArrayView bytes) {
    qsizetype length = 0;
    for (const char b : bytes)
        length += utf8LengthOf(decodeOne(static_cast<unsigned char>(b)));
    return length;
}

void appendUtf8(QByteArray& out, QByteArrayView bytes) {
    const qsizetype start = out.size();
    // One resize to the exact final length; the loop then writes through a raw pointer without
    // further checks.
    out.resize(start + utf8Length(bytes));
    char* at = out.data() + start;
    for (const char b : bytes) {
        const char16_t c = decodeOne(static_cast<unsigned char>(b));
        // The usual UTF-8 forms: for example 0xE9 gives 0xC3 then 0xA9.
        if (c < 0x80) {
            *at++ = char(c);
        } else if (c < 0x800) {
            *at++ = char(0xC0 | (c >> 6));
            *at++ = char(0x80 | (c & 0x3F));
        } else {
            *at++ = char(0xE0 | (c >> 12));
            *at++ = char(0x80 | ((c >> 6) & 0x3F));
            *at++ = char(0x80 | (c & 0x3F));
        }
    }
}

QByteArray encode(const QString& text) {
    // Written in place: a profile of 32767 records encodes ten million characters.
    QByteArray bytes(text.size(), Qt::Uninitialized);
    char* out = bytes.data();
    const QChar* in = text.constData();
    const qsizetype size = text.size();
    qsizetype written = 0;
    for (qsizetype i = 0; i < size; ++i) {
        const char16_t c = in[i].unicode();
        if (c < 0x80) {
            out[written++] = static_cast<char>(c);
        } else if (QChar::isHighSurrogate(c) && i + 1 < size && in[i + 1].isLowSurrogate()) {
            out[written++] = '?'; // one character outside the basic plane, two UTF-16 units
            ++i;
        } else {
            // A lone surrogate stands for no character and becomes "?".
            out[written++] = QChar::isSurrogate(c) ? '?' : encodeOne(c);
        }
    }
    bytes.truncate(written);
    return bytes;
}

QStringList unstorable(const QString& text) {
    QStringList characters;
    const qsizetype size = text.size();
    for (qsizetype i = 0; i < size; ++i) {
        const char16_t c = text[i].unicode();
        QString character(text[i]);
        bool storable = false;
        if (QChar::isHighSurrogate(c) && i + 1 < size && text[i + 1].isLowSurrogate())
            character += text[++i];
        else if (!QChar::isSurrogate(c))
            storable = c == u'?' || encodeOne(c) != '?';
        if (!storable && !characters.contains(character))
            characters.append(character);
    }
    return characters;
}

} // namespace Windows1252
