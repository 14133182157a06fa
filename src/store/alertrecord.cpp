#include "store/alertrecord.h"

#include "store/blanks.h"
#include "store/windows1252.h"

#include <algorithm>

namespace {

// A field's text as it can be stored: characters that one byte cannot hold are already "?", so that the
// width in characters is the width in bytes.
QString storable(const QString& text, int width) {
    return Blanks::fit(Windows1252::decode(Windows1252::encode(text)), width);
}

} // namespace

AlertRecord AlertRecord::fromTexts(const QString& date, const QString& time, const QString& message) {
    AlertRecord record;
    record.setDate(date);
    record.setTime(time);
    record.setMessage(message);
    return record;
}

void AlertRecord::setDate(const QString& text) {
    DateField = storable(text, DateWidth);
}
void AlertRecord::setTime(const QString& text) {
    TimeField = storable(text, TimeWidth);
}
void AlertRecord::setMessage(const QString& text) {
    MessageField = storable(text, MessageWidth);
}

QByteArray AlertRecord::toBytes() const {
    QByteArray bytes =
        Windows1252::encode(DateField) + Windows1252::encode(TimeField) + Windows1252::encode(MessageField);
    bytes.resize(Size, ' ');
    return bytes;
}

QByteArray AlertRecord::bytesFromTexts(const QString& date, const QString& time, const QString& message) {
    // Encoding maps one character to one byte and decoding gives the same bytes back, so filling or
    // cutting the encoded bytes is filling or cutting the storable text.
    QByteArray bytes;
    bytes.reserve(Size);
    auto append = [&bytes](const QString& text, int width) {
        QByteArray field = Windows1252::encode(text);
        field.resize(width, ' ');
        bytes += field;
    };
    append(date, DateWidth);
    append(time, TimeWidth);
    append(message, MessageWidth);
    return bytes;
}

AlertRecord AlertRecord::fromBytes(const char* bytes, qsizetype available) {
    char buffer[Size] = {};
    std::copy_n(bytes, std::clamp<qsizetype>(available, 0, Size), buffer);
    const FieldBytes fields = fieldsOf(buffer);
    AlertRecord record;
    record.DateField = Windows1252::decode(fields.date);
    record.TimeField = Windows1252::decode(fields.time);
    record.MessageField = Windows1252::decode(fields.message);
    return record;
}
