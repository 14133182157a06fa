/*
 * Exports alert profiles to iCalendar text and checks the result from three sides: a full round
 * trip back into an empty profile must give the same file byte for byte; records the editor could
 * not have written are left out and named while the others are exported; and the exported
 * components carry the standard forms calendar programs read. CalendarTransfer works on profile
 * files through LinuxFileSystem inside a temporary directory. CalendarExport::write and
 * CalendarImport::plan work on records and text directly. The export date is fixed at a Thursday
 * so that weekly alerts get known first dates.
 */
#include "calendar/calendarexport.h"
#include "calendar/calendarimport.h"
#include "calendar/calendartransfer.h"
#include "platform/fake/fakeplatform.h"
#include "platform/filesystem.h"
#include "remote/scriptedalerts.h"
#include "store/alertrow.h"
#include "store/blanks.h"
#include "store/profilefile.h"
#include "support/profilewrites.h"
#include "support/refusals.h"

#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

namespace {

// Every kind of record the editor stores, with texts that a calendar's escaping could change.
QList<AlertRow> everyKind() {
    // Later tests index into this list: 5 and 9 are equal daily records, 11 holds 300 euro signs,
    // 12 falls in the hour the clock skips in spring, 13 is a weekly start-of-day alert.
    // Reordering rows breaks those indexes.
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
        {"jours", "12:00", "Déjeuner"},
        {"lundis", "08:30", "  blancs devant, virgule; point-virgule\\ et\ttabulation   "},
        {"17/12/26", "09:00", QString(300, QChar(0x20AC))},
        {"29/03/26", "02:30", "Dans l'heure sautée au printemps"},
        {"mardis", "00:00", "\r\nLigne vide devant\r\n"},
        {"01/01/27", "Start", "Lancer:/opt/" + QString(300, QLatin1Char('x'))},
    };
}

// Converts rows to records in order, so an index into everyKind() is the same index here.
QList<AlertRecord> recordsOf(const QList<AlertRow>& rows) {
    QList<AlertRecord> records;
    for (const AlertRow& row : rows)
        records << row.toRecord();
    return records;
}

// Overwrites one byte of the serialized record at the given offset and parses the result back.
// This builds records that fromTexts could not produce.
AlertRecord withByte(const AlertRecord& record, int at, char byte) {
    QByteArray raw = record.toBytes();
    raw[at] = byte;
    return AlertRecord::fromBytes(raw.constData(), raw.size());
}

} // namespace

class CalendarExportTest : public QObject {
    Q_OBJECT

    QTemporaryDir dir;
    // Every test reads and writes real files here, under the temporary directory, which the
    // QTemporaryDir removes when the test object is destroyed.
    LinuxFileSystem files;

    QString path(const QString& name) const { return dir.path() + QLatin1Char('/') + name; }
    // Export runs at 09:00, so a daily 12:00 alert still has its first occurrence on the same day.
    static QDateTime now() { return QDateTime(QDate(2026, 12, 10), QTime(9, 0)); } // a Thursday

private slots:
    // Export, then import into an empty profile: the same file, byte for byte, whatever the day of the
    // export (the first occurrence of a weekly alert is the next such day from it).
    void roundTripKeepsEveryByte_data() {
        QTest::addColumn<QDateTime>("exported");
        // The export day decides the first occurrence written, so each row moves it; the round
        // trip must still give identical bytes.
        QTest::newRow("a Thursday") << now();
        QTest::newRow("a Monday, before the alerts of the day")
            << QDateTime(QDate(2026, 12, 14), QTime(0, 1));
        // 28 March 2027 is the last Sunday of March, the day the local clock moves forward.
        QTest::newRow("a Sunday at midnight") << QDateTime(QDate(2027, 3, 28), QTime(23, 59));
        QTest::newRow("the last day a date can hold") << QDateTime(QDate(2099, 12, 31), QTime(12, 0));
    }
    void roundTripKeepsEveryByte() {
        QFETCH(QDateTime, exported);
        // The data tag goes into the file name, so each row writes its own profile and no row
        // reads another's.
        const QString profile = QStringLiteral("Marie-%1.dvk").arg(QTest::currentDataTag());
        QVERIFY(ProfileWrites::rows(ProfileFile(files, path(profile)), everyKind()));

        const Refusable<CalendarTransfer::ExportReport> written =
            CalendarTransfer::exportProfile(files, path(profile), path("marie.ics"), exported);
        QVERIFY(written);
        QCOMPARE(written->leftOut, QStringList());
        // Every one of the 15 rows must be exported; none may be left out.
        QCOMPARE(written->exported, int(everyKind().size()));

        const Refusable<CalendarImport::Plan> planned =
            CalendarTransfer::planImport(files, path("marie.ics"));
        QVERIFY(planned);
        QCOMPARE(planned->leftOut(), QStringList());
        const QString empty = QStringLiteral("Vide-%1.dvk").arg(QTest::currentDataTag());
        const FakeClock clock;
        // Importing into a profile that does not exist yet makes a fresh file. Comparing its bytes
        // with the source file checks order, padding and every field together.
        QVERIFY(ScriptedAlerts(files, path(empty), clock).addRecords(planned->records()));
        QCOMPARE(files.readAll(path(empty)).value(), files.readAll(path(profile)).value());
    }

    // A record the editor could not have written would be refused on its way back: it is left out and
    // named, and the rest is exported.
    void recordsNoEditorWritesAreLeftOut_data() {
        QTest::addColumn<AlertRecord>("record");
        QTest::addColumn<QString>("leftOut");
        const AlertRecord hello = AlertRecord::fromTexts("Tous", "Start", "Bonjour");
        // The refused record sits second among three, hence "n° 2" in each reason. The reason also
        // quotes the record's fields separated by " | ".
        QTest::newRow("a date that does not exist")
            << AlertRecord::fromTexts("31/02/04", "Start", "Jamais")
            << "Ilvane n° 2 « 31/02/04 | Start | Jamais » : La date « 31/02/04 » n'existe pas.";
        QTest::newRow("a time no clock shows") << AlertRecord::fromTexts("jours", "25:00", "Jamais")
                                               << "Ilvane n° 2 « jours | 25:00 | Jamais » : L'heure « 25:00 "
                                                  "» n'est pas reconnue : écrivez-la hh:mm "
                                                  "(08:30), ou « Start » pour le démarrage.";
        QTest::newRow("no day")
            << AlertRecord::fromTexts("", "10:00", "Tous les, sans jour")
            << "Ilvane n° 2 «  | 10:00 | Tous les, sans jour » : Veillez saisir votre date.";
        QTest::newRow("every day at midnight") << AlertRecord::fromTexts("jours", "00:00", "Minuit")
                                               << "Ilvane n° 2 « jours | 00:00 | Minuit » : l'éditeur "
                                                  "d'Ilvane l'aurait enregistrée « Tous | Start », "
                                                  "pas « jours | 00:00 »";
        QTest::newRow("an escape sequence") << AlertRecord::fromTexts("Tous", "Start", "Bonjour\x1b[2J")
                                            << "Ilvane n° 2 « Tous | Start | Bonjour\\e[2J » : le texte "
                                               "contient le caractère de contrôle « \\e », "
                                               "que l'éditeur d'Ilvane n'écrit pas";
        // Both offsets are positions in the serialized record, not in the message text.
        QTest::newRow("a zero byte") << withByte(hello, 16, '\0') << "caractère de contrôle « \\x00 »";
        QTest::newRow("a byte Windows-1252 leaves unassigned")
            << withByte(hello, 16, char(0x81)) << "caractère de contrôle « \\x81 »";
        QTest::newRow("blanks around a path")
            << AlertRecord::fromTexts("Tous", "Start", "Lancer: /usr/bin/firefox")
            << "le chemin «  /usr/bin/firefox » n'est pas écrit comme l'éditeur d'Ilvane l'écrit";
    }
    void recordsNoEditorWritesAreLeftOut() {
        QFETCH(AlertRecord, record);
        QFETCH(QString, leftOut);
        const AlertRecord fine = AlertRecord::fromTexts("lundis", "08:30", "Réunion");
        // fine, record, fine: two are written and exactly one reason is kept, for the middle one.
        const CalendarExport::Calendar calendar = CalendarExport::write({fine, record, fine}, now());
        QCOMPARE(calendar.written, 2);
        QCOMPARE(calendar.leftOut.size(), 1);
        QVERIFY2(calendar.leftOut[0].contains(leftOut), qPrintable(calendar.leftOut[0]));
        // The written text must read back as exactly the two good records, so a left-out record
        // leaves nothing behind in the calendar.
        QCOMPARE(CalendarImport::plan(calendar.text)->records(), (QList<AlertRecord>{fine, fine}));
    }

    // What calendar programs see: each alert in the form they know, at floating local times.
    void calendarProgramsSeeTheirOwnForms() {
        const QString text = QString::fromUtf8(CalendarExport::write(recordsOf(everyKind()), now()).text);
        // Removing CR LF followed by a space undoes iCalendar line folding, so long lines can be
        // matched whole.
        const QString unfolded = QString(text).remove(QStringLiteral("\r\n "));
        const QStringList components =
            unfolded.split(QRegularExpression(QStringLiteral("BEGIN:V(?=EVENT|TODO)"))).mid(1);
        QCOMPARE(components.size(), everyKind().size());
        auto has = [&](int i, const QString& line) {
            return components[i].split(QStringLiteral("\r\n")).contains(line);
        };
        // The every-start record has no date, so it becomes a to-do rather than an event.
        QVERIFY(components[0].startsWith(QStringLiteral("TODO")));
        QVERIFY(has(1, "DTSTART;VALUE=DATE:20261225"));
        // A dated alert with a time becomes a local time with no zone; the expected value is 15
        // Dec 2026 14:30.
        QVERIFY(has(2, "DTSTART:20261215T143000"));
        QVERIFY(has(2, "SUMMARY:Dentiste\\nNe pas oublier la carte"));
        QVERIFY(components[2].contains(QStringLiteral("ACTION:DISPLAY")));
        QVERIFY(has(3, "DTSTART:20261214T083000")); // the first Monday from the Thursday of the export
        QVERIFY(has(3, "RRULE:FREQ=WEEKLY;BYDAY=MO"));
        // "00:00" on a weekday is the program's start that day: a day, not a midnight with an alarm.
        QVERIFY(has(4, "DTSTART;VALUE=DATE:20261211"));
        QVERIFY(has(4, "RRULE:FREQ=WEEKLY;BYDAY=FR"));
        QVERIFY(has(4, "SUMMARY:Lecture de /home/marie/Musique/réveil.mp3"));
        QVERIFY(!components[4].contains(QStringLiteral("VALARM")));
        // The weekly "mardis" 00:00 row starts on Tuesday 15 Dec 2026, the first Tuesday after the
        // Thursday of export, as a whole day with no alarm.
        QVERIFY(has(13, "DTSTART;VALUE=DATE:20261215"));
        QVERIFY(!components[13].contains(QStringLiteral("VALARM")));
        // The daily row at 12:00 starts the same Thursday, because the export at 09:00 comes
        // before noon.
        QVERIFY(has(5, "DTSTART:20261210T120000"));
        QVERIFY(has(5, "RRULE:FREQ=DAILY"));
        QVERIFY(has(6, "SUMMARY:Lancement de /usr/bin/firefox"));
        QVERIFY(!components[6].contains(QStringLiteral("VALARM")));
        QVERIFY(has(7, "SUMMARY:Arrêt de l'ordinateur"));
        // Two equal records keep two names.
        const QRegularExpression uid(QStringLiteral("\r\nUID:([^\r]*)\r\n"));
        // Components 5 and 9 come from equal records, yet their UIDs must differ.
        QVERIFY(uid.match(components[5]).captured(1) != uid.match(components[9]).captured(1));
        // No TZID anywhere: all times are floating local times.
        QVERIFY(!text.contains(QStringLiteral("TZID")));
    }

    // Without Ilvane's own property, as a calendar program that drops it would give the file back, the
    // alerts a calendar can hold come back by the calendar's own rules.
    void theCalendarFormsReadBackWithoutTheExactRecord() {
        QList<AlertRecord> records;
        const QList<AlertRow> rows = everyKind();
        // Only records whose standard form can say the same alert: a dated start, a dated time,
        // weekly, daily, the skipped hour and a weekly start of day.
        for (int i : {1, 2, 3, 5, 12, 13})
            records << rows[i].toRecord();
        QString text =
            QString::fromUtf8(CalendarExport::write(records, now()).text).remove(QStringLiteral("\r\n "));
        // Dropping the carried record forces the import to rebuild each record from DTSTART and
        // RRULE alone.
        text.remove(QRegularExpression(QStringLiteral("X-ILVANE-RECORD:[^\r]*\r\n")));
        const CalendarImport::Plan plan = CalendarImport::plan(text.toUtf8()).value();
        QCOMPARE(plan.leftOut(), QStringList());
        QCOMPARE(plan.records().size(), records.size());
        for (int i = 0; i < records.size(); ++i) {
            // Only date and time are compared: the message may be worded differently once rebuilt
            // from the summary.
            QCOMPARE(plan.records()[i].DateField, records[i].DateField);
            QCOMPARE(plan.records()[i].TimeField, records[i].TimeField);
        }
    }

    // A user who never started Ilvane exports an empty calendar.
    void aProfileNotYetMadeExportsAnEmptyCalendar() {
        const Refusable<CalendarTransfer::ExportReport> outcome =
            CalendarTransfer::exportProfile(files, path("Absent.dvk"), path("absent.ics"), now());
        QVERIFY(outcome);
        // A missing profile is not a refusal: the report says so through noProfile, and an empty
        // calendar is still written.
        QVERIFY(outcome->noProfile);
        QCOMPARE(outcome->exported, 0);
        const Refusable<CalendarImport::Plan> plan =
            CalendarImport::plan(files.readAll(path("absent.ics")).value());
        QVERIFY2(plan, qPrintable(reasonOf(plan)));
        QVERIFY(plan->entries.isEmpty());
        // Exporting must not create the profile it reads from.
        QVERIFY(!files.exists(path("Absent.dvk")));
    }
};

QTEST_GUILESS_MAIN(CalendarExportTest)
#include "tst_calendarexport.moc"
