#include "store/alertrow.h"

#include "store/blanks.h"

AlertRow AlertRow::atStartup(const AlertRecord& record) {
    return {Blanks::trim(record.DateField), record.TimeField, Blanks::trim(record.MessageField)};
}

AlertRow AlertRow::onReload(const AlertRecord& record) {
    return {record.DateField, record.TimeField, Blanks::trim(record.MessageField)};
}

QString AlertRow::tooltip() const {
    return Blanks::trim(date) + QStringLiteral(" | ") + Blanks::trim(time) + QStringLiteral(" | ") +
           Blanks::trim(message);
}
