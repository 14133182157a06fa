#include "calendar/calendarexport.h"
#include "calendar/calendarimport.h"
#include "calendar/calendartransfer.h"
#include "platform/filesystem.h"
#include "store/alertrow.h"
#include "store/blanks.h"
#include "store/profilefile.h"
#include "store/windows1252.h"
#include "support/profilewrites.h"

#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

namespace {

// Every kind of record the editor stores, and records that only damaged or hand-made files hold.
QList<AlertRow> everyKind() {
    return {
        {"Tous", "Start", "Bonjour à chaque démarrage"},
        {"25/12/26", "Start", "Joyeux Noël"},
        {"15/12/26", "14:30", "Dentiste\r\nNe pas oublier la carte"},
        {"lundis", "08:30", "Réunion d'équipe"},
        {"vendredis", "00:00", "Jouer:/home/marie/Musique/réveil.mp3"},
        {"jours", "12:00", "Déjeuner"},
        {"16/12/26", "07:00", "Lancer:/usr/bin/firefox"},
        {"Tous", "Start", "Lancer:{:ShutDown:}"},
        {"dimanches", "22:00", "Lancer:{:Sleep:}"},
        {"", "10:00", "Tous les, sans jour"},
        {"31/02/04", "25:00", "Jamais"},
        {"jours", "12:00", "Déjeuner"},
        {"  lundis", "08:30", "  blancs devant   "},
        {"17/12/26", "09:00", QString(300, QChar(0x20AC))},
    };
}

QByteArray bytesOf(const QList<AlertRow>& rows) {
    QByteArray bytes = ProfileFile::headerRecord(int(rows.size())).toBytes();
    for (const AlertRow& row : rows)
        bytes += row.toRecord().toBytes();
    return bytes;
}

} // namespace

class CalendarExportTest : public QObject {
    Q_OBJECT

    QTemporaryDir dir;
    LinuxFileSystem files;

    QString path(const QString& name) const { return dir.path() + QLatin1Char('/') + name; }
    static QDateTime now() { return QDateTime(QDate(2026, 12, 10), QTime(9, 0)); } // a Thursday

private slots:
    // Export, then import into an empty profile: the same file, byte for byte, whatever the records hold.
    void roundTripKeepsEveryByte() {
        QByteArray original = bytesOf(everyKind());
        // Bytes no editor writes: zero bytes, a lone line feed, bytes Windows-1252 leaves unassigned.
        QByteArray odd = AlertRecord::fromTexts("01/01/27", "08:00", "x").toBytes();
        odd[20] = '\0';
        odd[21] = '\n';
        odd[22] = char(0x81);
        odd[23] = char(0x9D);
        odd[300] = '\0';
        original += odd;
        original.replace(0, 9, QByteArray("15       "));
        QVERIFY(!files.writeAtomically(path("Marie.dvk"), original));

        const CalendarTransfer::ExportOutcome exported =
            CalendarTransfer::exportProfile(files, path("Marie.dvk"), path("marie.ics"), now());
        QVERIFY(!exported.error);
        QCOMPARE(exported.exported, 15);

        const CalendarTransfer::ImportOutcome imported =
            CalendarTransfer::importIntoProfile(files, path("Vide.dvk"), path("marie.ics"));
        QVERIFY2(imported.written(), qPrintable(imported.refusals.join('\n') + imported.error.value_or("")));
        QCOMPARE(imported.added.size(), 15);
        QCOMPARE(files.readAll(path("Vide.dvk")).data, original);
    }

    // What calendar programs see: each alert in the form they know, at floating local times.
    void calendarProgramsSeeTheirOwnForms() {
        QList<AlertRecord> records;
        for (const AlertRow& row : everyKind())
            records << row.toRecord();
        const QString text = QString::fromUtf8(CalendarExport::write(records, now()));
        const QString unfolded = QString(text).remove(QStringLiteral("\r\n "));
        const QStringList components =
            unfolded.split(QRegularExpression(QStringLiteral("BEGIN:V(?=EVENT|TODO)"))).mid(1);
        QCOMPARE(components.size(), everyKind().size());
        auto has = [&](int i, const QString& line) {
            return components[i].split(QStringLiteral("\r\n")).contains(line);
        };
        QVERIFY(components[0].startsWith(QStringLiteral("TODO")));
        QVERIFY(has(1, "DTSTART;VALUE=DATE:20261225"));
        QVERIFY(has(2, "DTSTART:20261215T143000"));
        QVERIFY(has(2, "SUMMARY:Dentiste\\nNe pas oublier la carte"));
        QVERIFY(components[2].contains(QStringLiteral("ACTION:DISPLAY")));
        QVERIFY(has(3, "DTSTART:20261214T083000")); // the first Monday from the Thursday of the export
        QVERIFY(has(3, "RRULE:FREQ=WEEKLY;BYDAY=MO"));
        QVERIFY(has(4, "RRULE:FREQ=WEEKLY;BYDAY=FR"));
        QVERIFY(has(4, "SUMMARY:Lecture de /home/marie/Musique/réveil.mp3"));
        QVERIFY(!components[4].contains(QStringLiteral("VALARM")));
        QVERIFY(has(5, "DTSTART:20261210T120000"));
        QVERIFY(has(5, "RRULE:FREQ=DAILY"));
        QVERIFY(has(6, "SUMMARY:Lancement de /usr/bin/firefox"));
        QVERIFY(has(7, "SUMMARY:Arrêt de l'ordinateur"));
        QVERIFY(components[9].startsWith(QStringLiteral("TODO")));
        QVERIFY(components[10].startsWith(QStringLiteral("TODO")));
        // Two equal records keep two names.
        const QRegularExpression uid(QStringLiteral("\r\nUID:([^\r]*)\r\n"));
        QVERIFY(uid.match(components[5]).captured(1) != uid.match(components[11]).captured(1));
        QVERIFY(!text.contains(QStringLiteral("TZID")));
    }

    // Without Ilvane's own property, as a calendar program that drops it would give the file back, the
    // alerts a calendar can hold come back by the calendar's own rules.
    void theCalendarFormsReadBackWithoutTheExactRecord() {
        QList<AlertRecord> records;
        const QList<AlertRow> rows = everyKind();
        for (int i : {1, 2, 3, 5})
            records << rows[i].toRecord();
        QString text =
            QString::fromUtf8(CalendarExport::write(records, now())).remove(QStringLiteral("\r\n "));
        text.remove(QRegularExpression(QStringLiteral("X-ILVANE-RECORD:[^\r]*\r\n")));
        const CalendarImport::Result result = CalendarImport::read(text.toUtf8());
        QCOMPARE(result.refusals, QStringList());
        QCOMPARE(result.records.size(), 4);
        for (int i = 0; i < 4; ++i)
            QCOMPARE(result.records[i], records[i]);
    }

    // Anything the calendar holds that an alert cannot: nothing at all is written.
    void allOrNothing() {
        const QList<AlertRow> rows{{"lundis", "08:30", "Réunion"}};
        QVERIFY(!ProfileWrites::rows(ProfileFile(files, path("Paul.dvk")), rows));
        const QByteArray before = files.readAll(path("Paul.dvk")).data;
        const CalendarTransfer::ImportOutcome outcome = CalendarTransfer::importIntoProfile(
            files, path("Paul.dvk"), QStringLiteral(ILVANE_TEST_DATA "/calendar/emoji.ics"));
        QCOMPARE(outcome.refusals.size(), 1);
        QVERIFY(outcome.added.isEmpty());
        QCOMPARE(files.readAll(path("Paul.dvk")).data, before);
        QVERIFY(!files.exists(path("Absent.dvk")) &&
                !CalendarTransfer::importIntoProfile(files, path("Absent.dvk"),
                                                     QStringLiteral(ILVANE_TEST_DATA "/calendar/monthly.ics"))
                     .written());
        QVERIFY(!files.exists(path("Absent.dvk")));
    }

    // Imported alerts come after the profile's own.
    void importAppends() {
        const QList<AlertRow> rows{{"lundis", "08:30", "Réunion"}};
        QVERIFY(!ProfileWrites::rows(ProfileFile(files, path("Luc.dvk")), rows));
        const CalendarTransfer::ImportOutcome outcome = CalendarTransfer::importIntoProfile(
            files, path("Luc.dvk"), QStringLiteral(ILVANE_TEST_DATA "/calendar/phone-export.ics"));
        QVERIFY(outcome.written());
        QCOMPARE(
            files.readAll(path("Luc.dvk")).data,
            bytesOf({rows[0], {"10/07/26", "08:30", "Train pour Lyon"}, {"jours", "07:15", "Médicaments"}}));
    }
};

QTEST_GUILESS_MAIN(CalendarExportTest)
#include "tst_calendarexport.moc"
