#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

// Windows-1252, the one-byte character set of the profile files: "é" is the single byte 0xE9.
namespace Windows1252 {

QString decode(const char* bytes, qsizetype size);
inline QString decode(const QByteArray& bytes) {
    return decode(bytes.constData(), bytes.size());
}
// A character the set cannot hold becomes "?".
QByteArray encode(const QString& text);
// The characters of a text that the set cannot hold, each once, in the order they first come.
QStringList unstorable(const QString& text);

} // namespace Windows1252
