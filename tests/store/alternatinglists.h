#pragma once

#include "store/alertrow.h"

#include <QList>

// Two lists of the same length and different content: a profile rewritten from one and then the other
// is always exactly one of them, byte for byte.
inline QList<AlertRow> alternatingList(int which) {
    QList<AlertRow> rows;
    for (int i = 0; i < 200; ++i)
        rows.append({which ? QStringLiteral("jours") : QStringLiteral("Tous"), QStringLiteral("12:00"),
                     QStringLiteral("Liste %1, ilvane %2").arg(which).arg(i)});
    return rows;
}
