/*
 * Tests ScriptedAlerts, the add, list and remove calls a script makes on a profile, against a real
 * profile file in a temporary folder. Each test first writes the profile with ProfileWrites, then
 * calls ScriptedAlerts, then reads the result back either as parsed records through ProfileFile or
 * as raw bytes. Added alerts are checked field by field against what the editor itself would
 * store. Refused calls are checked by the start of their refusal text and by the file's bytes
 * staying identical. Removal takes the row the script listed, so a file changed by another program
 * in between is refused.
 */
#include "editor/scriptedalerts.h"
#include "platform/filesystem.h"
#include "store/blanks.h"
#include "store/profilefile.h"
#include "support/profilewrites.h"

#include <QDir>
#include <QTemporaryDir>
#include <QTest>

namespace {

// A fixed day handed to every add call, so each data row is checked against the same day on every
// run.
const QDate Today(2026, 12, 13);

// Brace-initialises an AlertRow in the order date, time, message; the data tables use it both for
// input rows and for the expected stored fields.
AlertRow row(const QString& date, const QString& time, const QString& message) {
    return {date, time, message};
}

} // namespace

// Registers AlertRow with Qt's meta-type system; without it QTest::addColumn<AlertRow> and
// QFETCH(AlertRow, …) do not compile.
Q_DECLARE_METATYPE(AlertRow)

// What scripts do to a profile: the editor's records and refusals, on the file as it is on disk now.
class TestScriptedAlerts : public QObject {
    Q_OBJECT

    QTemporaryDir dir;
    // Mutable so that the const helpers bytesOnDisk and records can read through the file system
    // object.
    mutable LinuxFileSystem files;

    // The only profile path in these tests; every helper and every ScriptedAlerts built here works
    // on this one file.
    QString path() const { return dir.filePath(QStringLiteral("essai.dvk")); }
    // Builds a new ScriptedAlerts over the same file system and path on each call; a test that
    // lists and then removes uses two separate objects.
    ScriptedAlerts alerts() { return ScriptedAlerts(files, path()); }
    // Raw file bytes; refusal tests compare these before and after, which also catches a rewrite
    // that parses back to the same records.
    QByteArray bytesOnDisk() const { return files.readAll(path()).data; }
    // Sets up the profile through ProfileWrites; a nullopt result means the write reported no
    // error.
    void writeRows(const QList<AlertRow>& rows) {
        QCOMPARE(ProfileWrites::rows(ProfileFile(files, path()), rows), std::nullopt);
    }
    // All records as ProfileFile parses them now, the alerts in file order, used to check what add
    // and remove left behind.
    QList<AlertRecord> records() const { return ProfileFile(files, path()).read().records; }

private slots:
    // Qt Test runs init before every test function; emptying and recreating the folder makes each
    // test start without a profile, which aMissingProfileIsCreatedByTheFirstAlert depends on.
    void init() {
        QDir(dir.path()).removeRecursively();
        QDir().mkpath(dir.path());
    }

    // The stored column differs from the input only where add normalises: the day-word at
    // midnight, line breaks and blank messages.
    void addStoresWhatTheEditorStores_data() {
        QTest::addColumn<QString>("date");
        QTest::addColumn<QString>("time");
        QTest::addColumn<QString>("message");
        QTest::addColumn<AlertRow>("stored"); // the record's three fields, trimmed

        QTest::newRow("date and time") << "25/12/26"
                                       << "08:30"
                                       << "Noël" << row("25/12/26", "08:30", "Noël");
        QTest::newRow("date at start") << "25/12/26"
                                       << "Start"
                                       << "Noël" << row("25/12/26", "Start", "Noël");
        QTest::newRow("every start") << "Tous"
                                     << "Start"
                                     << "Bonjour" << row("Tous", "Start", "Bonjour");
        QTest::newRow("every monday") << "lundis"
                                      << "09:00"
                                      << "Réunion" << row("lundis", "09:00", "Réunion");
        // Contrast with the next row: a weekday at 00:00 keeps its date and time as given.
        QTest::newRow("mondays at start") << "lundis"
                                          << "00:00"
                                          << "x" << row("lundis", "00:00", "x");
        // Only "jours" at 00:00 is turned into the every-start form "Tous" / "Start".
        QTest::newRow("every day at 00:00 is every start") << "jours"
                                                           << "00:00"
                                                           << "x" << row("Tous", "Start", "x");
        QTest::newRow("every day") << "jours"
                                   << "12:00"
                                   << "Midi" << row("jours", "12:00", "Midi");
        QTest::newRow("a filling word") << "dimanches"
                                        << "10:00"
                                        << "x" << row("dimanches", "10:00", "x");
        // Accepted because year 28 has a 29 February; the refusal table refuses the same day in
        // year 27.
        QTest::newRow("29 February of a leap year") << "29/02/28"
                                                    << "Start"
                                                    << "x" << row("29/02/28", "Start", "x");
        QTest::newRow("a launch") << "Tous"
                                  << "Start"
                                  << "Lancer:/usr/bin/xterm" << row("Tous", "Start", "Lancer:/usr/bin/xterm");
        // A word followed by a colon and nothing more is stored as given, not refused.
        QTest::newRow("a launch with no path, as the editor allows")
            << "Tous"
            << "Start"
            << "Jouer:" << row("Tous", "Start", "Jouer:");
        // Both a lone "\n" and "\r\n" come out as "\r\n"; the "\r\n" already present is not
        // doubled.
        QTest::newRow("line breaks become the editor's")
            << "Tous"
            << "Start"
            << "un\ndeux\r\ntrois" << row("Tous", "Start", "un\r\ndeux\r\ntrois");
        // A message of blanks only passes the empty-message check, and the stored message is
        // trimmed to nothing.
        QTest::newRow("blanks only, as the editor allows") << "Tous"
                                                           << "Start"
                                                           << "   " << row("Tous", "Start", "");
    }
    void addStoresWhatTheEditorStores() {
        QFETCH(QString, date);
        QFETCH(QString, time);
        QFETCH(QString, message);
        QFETCH(AlertRow, stored);
        // One alert is already in the profile, so the added one takes index 2 and sits at now[1].
        writeRows({row("Tous", "Start", "Déjà là")});

        const ScriptedAlerts::Outcome outcome = alerts().add(date, time, message, Today);
        QVERIFY2(outcome.done(), qPrintable(outcome.refusal));
        // Indexes count from 1: the existing alert is 1, the new one 2.
        QCOMPARE(outcome.index, 2);
        const QList<AlertRecord> now = records();
        QCOMPARE(now.size(), 2);
        // The expected record is built with the same fromTexts the editor's path uses, so padding
        // and encoding are compared as stored bytes.
        QCOMPARE(now[1], AlertRecord::fromTexts(stored.date, stored.time, stored.message));
    }

    // Only the start of the refusal is compared, so any detail add appends after it does not
    // matter here.
    void refusalsLeaveTheFileUntouched_data() {
        QTest::addColumn<QString>("date");
        QTest::addColumn<QString>("time");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("refusal"); // the start of the refusal

        const QString noDate = QStringLiteral("Veillez saisir votre date.");
        const QString noTime = QStringLiteral("Veillez saisir votre heure.");
        const QString noMessage = QStringLiteral("Veillez saisir votre message.");
        QTest::newRow("no date") << ""
                                 << "08:00"
                                 << "x" << noDate;
        QTest::newRow("no date at start") << ""
                                          << "Start"
                                          << "x" << noDate;
        // With both date and time empty the date's refusal comes back, so the date is checked
        // before the time.
        QTest::newRow("no date nor time: the date first") << ""
                                                          << ""
                                                          << "x" << noDate;
        QTest::newRow("a date without time") << "25/12/26"
                                             << ""
                                             << "x" << noTime;
        QTest::newRow("a weekday without time") << "mardis"
                                                << ""
                                                << "x" << noTime;
        QTest::newRow("no message") << "Tous"
                                    << "Start"
                                    << "" << noMessage;
        QTest::newRow("no message after a date") << "25/12/26"
                                                 << "08:00"
                                                 << "" << noMessage;
        // Only the two-digit day/month/year form with slashes, or a known word, counts as a date.
        QTest::newRow("a malformed date") << "25-12-26"
                                          << "08:00"
                                          << "x" << QStringLiteral("La date « 25-12-26 » n'est pas reconnue");
        QTest::newRow("a four-digit year")
            << "25/12/2026"
            << "08:00"
            << "x" << QStringLiteral("La date « 25/12/2026 » n'est pas reconnue");
        // The singular "lundi" is refused, while "lundis" is accepted in the add table.
        QTest::newRow("an unknown word") << "lundi"
                                         << "08:00"
                                         << "x" << QStringLiteral("La date « lundi » n'est pas reconnue");
        // Well-formed but impossible dates get their own refusal, "n'existe pas", not the one for
        // unrecognised forms.
        QTest::newRow("a date that does not exist")
            << "31/02/26"
            << "08:00"
            << "x" << QStringLiteral("La date « 31/02/26 » n'existe pas.");
        QTest::newRow("29 February of another year")
            << "29/02/27"
            << "Start"
            << "x" << QStringLiteral("La date « 29/02/27 » n'existe pas.");
        QTest::newRow("an hour past 23") << "25/12/26"
                                         << "25:00"
                                         << "x" << QStringLiteral("L'heure « 25:00 » n'est pas reconnue");
        // Hours need two digits: "8:00" is refused while "08:00" is stored.
        QTest::newRow("a time without its zero")
            << "lundis"
            << "8:00"
            << "x" << QStringLiteral("L'heure « 8:00 » n'est pas reconnue");
        // "Tous" takes only "Start", and a weekday needs an hh:mm time; the combination is checked
        // after each field has parsed.
        QTest::newRow("every start at a time")
            << "Tous"
            << "08:00"
            << "x" << QStringLiteral("« Tous » est l'ilvane de chaque démarrage");
        QTest::newRow("a weekday at start") << "jeudis"
                                            << "Start"
                                            << "x" << QStringLiteral("« jeudis » veut une heure hh:mm");
        // 301 characters, one past the 300-character limit the refusal names.
        QTest::newRow("a message longer than the editor's box")
            << "Tous"
            << "Start" << QString(301, QLatin1Char('a'))
            << QStringLiteral("Le message ne peut pas dépasser 300 caractères.");
        // Characters the profile's encoding cannot hold are refused, and the refusal lists them,
        // here the single emoji.
        QTest::newRow("characters the profile cannot hold")
            << "Tous"
            << "Start" << QStringLiteral("Fête 🎉")
            << QStringLiteral("Le profil ne peut pas conserver ces caractères : 🎉");
    }
    void refusalsLeaveTheFileUntouched() {
        QFETCH(QString, date);
        QFETCH(QString, time);
        QFETCH(QString, message);
        QFETCH(QString, refusal);
        writeRows({row("Tous", "Start", "Déjà là")});
        // Snapshot taken after the setup write, so the final comparison proves the refused add
        // wrote nothing at all.
        const QByteArray before = bytesOnDisk();

        const ScriptedAlerts::Outcome outcome = alerts().add(date, time, message, Today);
        QVERIFY(!outcome.done());
        QVERIFY2(outcome.refusal.startsWith(refusal), qPrintable(outcome.refusal));
        QCOMPARE(bytesOnDisk(), before);
    }

    // The alerts a script does not touch keep their bytes, blanks before a message included, and the
    // records left beyond the count stay.
    void otherAlertsKeepTheirBytes() {
        // Three alerts are written first, then two over them: the header then counts two while the
        // third record's bytes remain past the count.
        writeRows(
            {row("Tous", "Start", "un"), row("lundis", "09:00", "  deux"), row("jours", "10:00", "trois")});
        writeRows({row("Tous", "Start", "un"), row("lundis", "09:00", "  deux")});
        const QByteArray before = bytesOnDisk();
        // Header plus three records: the stale third record is still in the file.
        QCOMPARE(before.size(), 4 * AlertRecord::Size);

        // The add must succeed for the byte comparisons below to mean anything.
        QVERIFY(
            alerts().add(QStringLiteral("Tous"), QStringLiteral("Start"), QStringLiteral("x"), Today).done());
        const QByteArray after = bytesOnDisk();
        // The new alert reuses the slot beyond the count, so the file does not grow.
        QCOMPARE(after.size(), 4 * AlertRecord::Size);
        // Bytes from offset Size over two records cover alerts 1 and 2, the leading blanks of "
        // deux" included; they must match exactly.
        QCOMPARE(after.mid(AlertRecord::Size, 2 * AlertRecord::Size),
                 before.mid(AlertRecord::Size, 2 * AlertRecord::Size));
        // The last record, once the stale third one, now holds the added alert.
        QCOMPARE(records().last(), AlertRecord::fromTexts(QStringLiteral("Tous"), QStringLiteral("Start"),
                                                          QStringLiteral("x")));
    }

    void aMissingProfileIsCreatedByTheFirstAlert() {
        // Listing a missing profile gives no alerts and does not create the file, as the next
        // check proves.
        QCOMPARE(alerts().list().alerts.size(), 0);
        QVERIFY(!QFile::exists(path()));
        const ScriptedAlerts::Outcome outcome =
            alerts().add(QStringLiteral("Tous"), QStringLiteral("Start"), QStringLiteral("x"), Today);
        // The first alert gets index 1, and the new file is the header plus one record, 2 × Size
        // bytes.
        QCOMPARE(outcome.index, 1);
        QCOMPARE(bytesOnDisk().size(), 2 * AlertRecord::Size);
    }

    void listGivesTheRowsTrimmedInFileOrder() {
        // The blanks around "deux" stay on disk; only the listing trims them.
        writeRows({row("lundis", "09:00", "  deux  "), row("25/12/26", "Start", "Noël")});
        const ScriptedAlerts::Listing listing = alerts().list();
        QVERIFY(listing.refusal.isEmpty());
        QCOMPARE(listing.alerts.size(), 2);
        QCOMPARE(listing.alerts[0].index, 1);
        QCOMPARE(listing.alerts[0].row, row("lundis", "09:00", "deux"));
        QCOMPARE(listing.alerts[1].index, 2);
        QCOMPARE(listing.alerts[1].row, row("25/12/26", "Start", "Noël"));
    }

    // Between the listing and the removal another program changed the file: the alert now at that place
    // is not the one the script meant, and stays.
    void removeRefusesAnAlertThatChanged() {
        writeRows({row("Tous", "Start", "un"), row("lundis", "09:00", "deux")});
        // alerts[1] is the alert at index 2, since listing indexes start at 1.
        const AlertRow listed = alerts().list().alerts[1].row;
        // Stands for another program's write between the script's listing and its removal: index 2
        // now holds a different alert.
        writeRows({row("Tous", "Start", "un"), row("mardis", "09:00", "autre")});
        const QByteArray before = bytesOnDisk();

        // remove gets both the place and the row the script expects there, and compares the two
        // before writing.
        const ScriptedAlerts::Outcome outcome = alerts().remove(2, listed);
        QVERIFY(!outcome.done());
        // The refusal names the index and the expected row as "date | time | message".
        QVERIFY2(
            outcome.refusal.startsWith(QStringLiteral("L'ilvane n° 2 n'est plus « lundis | 09:00 | deux »")),
            qPrintable(outcome.refusal));
        QCOMPARE(bytesOnDisk(), before);
    }

    void removeTakesTheExpectedAlert() {
        writeRows(
            {row("Tous", "Start", "un"), row("lundis", "09:00", "deux"), row("jours", "10:00", "trois")});
        const AlertRow listed = alerts().list().alerts[1].row;
        // Removing index 2 of three leaves two records, and the third alert moves up into the
        // second place.
        QVERIFY(alerts().remove(2, listed).done());
        const QList<AlertRecord> now = records();
        QCOMPARE(now.size(), 2);
        QCOMPARE(Blanks::trim(now[1].MessageField), QStringLiteral("trois"));
    }

    void removeRefusesAPlaceWithoutAlert_data() {
        QTest::addColumn<int>("index");
        // Valid places run from 1 to the count, here 2: 0 lies below them and 3 one past them.
        QTest::newRow("0") << 0;
        QTest::newRow("past the count") << 3;
    }
    void removeRefusesAPlaceWithoutAlert() {
        QFETCH(int, index);
        writeRows({row("Tous", "Start", "un"), row("lundis", "09:00", "deux")});
        const QByteArray before = bytesOnDisk();
        // An empty expected row is enough, since the missing place is refused before any row
        // comparison, as the exact refusal text shows.
        const ScriptedAlerts::Outcome outcome = alerts().remove(index, {});
        QVERIFY(!outcome.done());
        QCOMPARE(outcome.refusal,
                 QStringLiteral("Il n'y a pas d'ilvane n° %1 dans le profil (il en compte 2).").arg(index));
        QCOMPARE(bytesOnDisk(), before);
    }

    // A header counting more alerts than the format holds: a rewrite would lose them, so nothing is written.
    void aProfileCountingTooManyIsLeftAlone() {
        // A header holding the count "40000" padded with blanks to one record's size, with no
        // alert records after it.
        QByteArray bytes = QByteArrayLiteral("40000");
        bytes.resize(AlertRecord::Size, ' ');
        // Written straight through the file system, since ProfileWrites would not produce such a
        // count.
        QCOMPARE(files.writeAtomically(path(), bytes), std::nullopt);
        const ScriptedAlerts::Outcome outcome =
            alerts().add(QStringLiteral("Tous"), QStringLiteral("Start"), QStringLiteral("x"), Today);
        // The refusal is the same text ProfileFile gives for this path, and the bytes are left
        // exactly as written.
        QCOMPARE(outcome.refusal, ProfileFile::tooManyAlertsText(path()));
        QCOMPARE(bytesOnDisk(), bytes);
    }
};

// A test without widgets runs under QCoreApplication.
QTEST_GUILESS_MAIN(TestScriptedAlerts)
#include "tst_scriptedalerts.moc"
