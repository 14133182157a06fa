#pragma once

#include "store/alertrow.h"

#include <QString>

// What the deletion's confirmation window shows of a row: the date, the time and the message, the latter
// under "Programme :" or "Média :" without its prefix for a launch.
struct DeletionPreview {
    QString messageLabel = QStringLiteral("Message :");
    QString date;
    QString time;
    QString message;

    static DeletionPreview forRow(const AlertRow& row);
};
