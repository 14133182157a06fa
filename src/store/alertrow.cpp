#include "store/alertrow.h"

#include "store/blanks.h"
#include "store/windows1252.h"

namespace {

// A field's bytes decoded, blanks at both ends left out first.
QString trimmedField(const char* bytes, int width) {
    const QByteArrayView field = Blanks::trim(QByteArrayView(bytes, width));
    return Windows1252::decode(field.data(), field.size());
}

const char* timeOf(const char* record) {
    return record + AlertRecord::DateWidth;
}

const char* messageOf(const char* record) {
    return record + AlertRecord::DateWidth + AlertRecord::TimeWidth;
}

} // namespace

AlertRow AlertRow::onReload(const char* record) {
    return {Windows1252::decode(record, AlertRecord::DateWidth),
            Windows1252::decode(timeOf(record), AlertRecord::TimeWidth),
            trimmedField(messageOf(record), AlertRecord::MessageWidth)};
}

AlertRow AlertRow::atStartup(const AlertRecord& record) {
    return {Blanks::trim(record.DateField), record.TimeField, Blanks::trim(record.MessageField)};
}

AlertRow AlertRow::onReload(const AlertRecord& record) {
    return {record.DateField, record.TimeField, Blanks::trim(record.MessageField)};
}

namespace {

// A text as its record field keeps it, blanks at both ends left out.
QStringView stored(const QString& text, int width) {
    QStringView view = QStringView(text).left(width);
    while (!view.isEmpty() && view.front() == QLatin1Char(' '))
        view = view.mid(1);
    while (!view.isEmpty() && view.back() == QLatin1Char(' '))
        view.chop(1);
    return view;
}

} // namespace

bool AlertRow::sameAlertAs(const AlertRow& other) const {
    return stored(message, AlertRecord::MessageWidth) == stored(other.message, AlertRecord::MessageWidth) &&
           stored(time, AlertRecord::TimeWidth) == stored(other.time, AlertRecord::TimeWidth) &&
           stored(date, AlertRecord::DateWidth) == stored(other.date, AlertRecord::DateWidth);
}

QString AlertRow::tooltip() const {
    return Blanks::trim(date) + QStringLiteral(" | ") + Blanks::trim(time) + QStringLiteral(" | ") +
           Blanks::trim(message);
}
