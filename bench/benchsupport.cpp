#include "benchsupport.h"

#include "store/profilefile.h"

namespace BenchSupport {

QList<AlertRow> sampleRows(int count) {
    static const QStringList dates{QStringLiteral("Tous"),     QStringLiteral("25/12/04"),
                                   QStringLiteral("lundis"),   QStringLiteral("jours"),
                                   QStringLiteral("13/03/05"), QStringLiteral("vendredis")};
    QList<AlertRow> rows;
    rows.reserve(count);
    for (int i = 0; i < count; ++i) {
        const QString& date = dates[i % dates.size()];
        const QString time = date == QStringLiteral("Tous") ? QStringLiteral("Start")
                                                            : QStringLiteral("%1:%2")
                                                                  .arg(i % 24, 2, 10, QLatin1Char('0'))
                                                                  .arg(i % 60, 2, 10, QLatin1Char('0'));
        const QString message = i % 5 == 0 ? QStringLiteral("Lancer:/usr/bin/programme-%1").arg(i)
                                           : QStringLiteral("Rappel numéro %1 : penser à l'échéance").arg(i);
        rows.append({date, time, message});
    }
    return rows;
}

QByteArray sampleProfileBytes(int count) {
    QByteArray bytes = ProfileFile::headerRecord(count).toBytes();
    for (const AlertRow& row : sampleRows(count))
        bytes += row.toRecord().toBytes();
    return bytes;
}

} // namespace BenchSupport
