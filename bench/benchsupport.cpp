/*
 * Builds the alert lists and profile bytes that the benchmarks and measuring tools feed to the
 * program. sampleRows cycles through six date forms, so every sixth row is a Tous row at Start and
 * every fifth carries a Lancer: message. quietRows reworks that list around a given moment, and
 * datedRows spreads dated alerts over the coming year. sampleProfileBytes encodes sampleRows
 * behind a header record made from the count.
 */
#include "benchsupport.h"

#include "platform/frenchdates.h"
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
        // Rows other than Tous get their hh:mm from i: i = 25 gives 01:25.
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

QList<AlertRow> quietRows(int count, const QDateTime& now, int quietMinutes) {
    QList<AlertRow> rows = sampleRows(count);
    // The minute of the day one minute before now: 08:00 gives 479, and midnight gives -1.
    const int first = now.time().hour() * 60 + now.time().minute() - 1;
    const int minutesPerDay = 24 * 60;
    for (int i = 0; i < rows.size(); ++i) {
        AlertRow& row = rows[i];
        if (row.time == QStringLiteral("Start")) {
            row.date = QStringLiteral("jours");
            row.time = QStringLiteral("%1:%2")
                           .arg(i % 24, 2, 10, QLatin1Char('0'))
                           .arg(i % 60, 2, 10, QLatin1Char('0'));
        }
        const QTime time = QTime::fromString(row.time, QStringLiteral("hh:mm"));
        const int minute = time.hour() * 60 + time.minute();
        // Minutes forward from first, wrapping past midnight: with first at 479, 08:05 gives 6 and
        // 07:50 gives 1431.
        const int sinceFirst = (minute - first + minutesPerDay) % minutesPerDay;
        // sinceFirst counts from a minute before now, so the +1 reaches quietMinutes after now.
        // Such alerts move 720 minutes, so 08:05 becomes 20:05.
        if (sinceFirst <= quietMinutes + 1) {
            // Half a day away.
            const int moved = (minute + minutesPerDay / 2) % minutesPerDay;
            row.time = QStringLiteral("%1:%2")
                           .arg(moved / 60, 2, 10, QLatin1Char('0'))
                           .arg(moved % 60, 2, 10, QLatin1Char('0'));
        }
    }
    return rows;
}

QList<AlertRow> datedRows(int count, const QDate& today) {
    QList<AlertRow> rows;
    rows.reserve(count);
    for (int i = 0; i < count; ++i)
        rows.append({FrenchDates::shortDate(today.addDays(1 + i % 365)),
                     QStringLiteral("%1:%2")
                         .arg(7 + i % 14, 2, 10, QLatin1Char('0'))
                         .arg(i % 60, 2, 10, QLatin1Char('0')),
                     QStringLiteral("Rendez-vous numéro %1 : penser à l'échéance").arg(i)});
    return rows;
}

QByteArray sampleProfileBytes(int count) {
    QByteArray bytes = ProfileFile::headerRecord(count).toBytes();
    for (const AlertRow& row : sampleRows(count))
        bytes += row.toRecord().toBytes();
    return bytes;
}

} // namespace BenchSupport
