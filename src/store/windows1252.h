#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringList>

// Windows-1252, the one-byte character set of the profile files: "é" is the single byte 0xE9.
namespace Windows1252 {

QString decode(const char* bytes, qsizetype size);
// The same into `out`, which holds `size` characters.
void decodeInto(const char* bytes, qsizetype size, char16_t* out);
inline QString decode(QByteArrayView bytes) {
    return decode(bytes.data(), bytes.size());
}
// The same text as UTF-8, appended to `out` without a QString between: decode(bytes).toUtf8().
void appendUtf8(QByteArray& out, QByteArrayView bytes);
// How many bytes appendUtf8 appends for these.
qsizetype utf8Length(QByteArrayView bytes);
// A character the set cannot hold becomes "?".
QByteArray encode(const QString& text);
// The characters of a text that the set cannot hold, each once, in the order they first come.
QStringList unstorable(const QString& text);

} // namespace Windows1252
