/*
 * Builds list rows from stored alert records, either from a decoded AlertRecord or straight from
 * its raw bytes, and compares and describes them. Both onReload overloads give equal rows for the
 * same record, while atStartup also trims the date, so sameAlertAs compares through stored() to
 * match rows from either path.
 */
#include "store/alertrow.h"

#include "store/blanks.h"
#include "store/windows1252.h"

AlertRow AlertRow::onReload(const char* record) {
    const AlertRecord::FieldBytes fields = AlertRecord::fieldsOf(record);
    // Date and time are decoded with their padding, as the record overload keeps them; only the
    // message bytes are trimmed before decoding.
    return {Windows1252::decode(fields.date), Windows1252::decode(fields.time),
            Windows1252::decode(Blanks::trim(fields.message))};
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
    // Cut to the width before trimming, as storing would: a 310-character message compares by its
    // first 300.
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
