#pragma once

#include "store/alertrecord.h"

#include <QString>

// One row of the alert list: the date text (the row's own text), the time and the message.
struct AlertRow {
    QString date;
    QString time;
    QString message;

    // The row the start-up adds: date and message trimmed of blanks, time as stored.
    static AlertRow atStartup(const AlertRecord& record);
    // The row a refresh adds: date and time as stored (the date keeps its trailing blanks), message trimmed.
    static AlertRow onReload(const AlertRecord& record);
    // The same row, straight from a record's AlertRecord::Size bytes: the blanks of the 300-byte message
    // field are left out before decoding rather than after, which halves the reading of a large profile.
    static AlertRow onReload(const char* recordBytes);
    // The record the row becomes in the file.
    AlertRecord toRecord() const { return AlertRecord::fromTexts(date, time, message); }
    // "date | heure | message", each trimmed: the list's tooltip for this row.
    QString tooltip() const;

    // Whether both rows stand for the same stored alert: the same date, time and message once each is cut
    // to its field's width and trimmed, whichever way the rows were filled.
    bool sameAlertAs(const AlertRow& other) const;

    bool operator==(const AlertRow&) const = default;
};
