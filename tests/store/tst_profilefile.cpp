/*
 * Tests ProfileFile, the alert profile format: a 314-byte header whose first 9 bytes hold the
 * alert count as text, then one 314-byte record per alert, split into a 9-byte date, a 5-byte time
 * and a 300-byte message. Reads and writes go through a FailingFileSystem on a temporary folder
 * that init empties before each test, so every case starts without a profile. Writes made through
 * the ProfileWrites helpers are checked byte for byte on disk, including rewrites made to fail at
 * each write step.
 */
#include "platform/fake/fakeplatform.h"
#include "store/profilefile.h"
#include "support/profilewrites.h"
#include "support/refusals.h"

#include <QDir>
#include <QTemporaryDir>
#include <QTest>

#include "support/writesteps.h"

using Step = LinuxFileSystem::WriteStep;

namespace {

// The header is one record long: the count text, then blanks up to 314 bytes.
QByteArray header(const QByteArray& dateField) {
    QByteArray bytes = dateField;
    bytes.resize(314, ' ');
    return bytes;
}

// leftJustified pads but does not cut, so the record is 9 + 5 + 300 = 314 bytes only when each
// field fits its width.
QByteArray record(const char* date, const char* time, const QByteArray& message) {
    QByteArray bytes = QByteArray(date).leftJustified(9, ' ') + QByteArray(time).leftJustified(5, ' ') +
                       message.leftJustified(300, ' ');
    return bytes;
}

AlertRow row(const char* date, const char* time, const char* message) {
    return {QString::fromUtf8(date), QString::fromUtf8(time), QString::fromUtf8(message)};
}

} // namespace

class TestProfileFile : public QObject {
    Q_OBJECT

    QTemporaryDir dir;
    FailingFileSystem files;

    QString path() const { return dir.filePath(QStringLiteral("ilvanes.dvk")); }
    // A new ProfileFile for each call, so each read starts from what is on disk.
    ProfileFile profile() { return ProfileFile(files, path()); }
    void writeBytes(const QByteArray& bytes) { QVERIFY(files.writeAtomically(path(), bytes)); }
    QByteArray bytesOnDisk() const { return files.readAll(path()).value(); }

private slots:
    void init() {
        QDir(dir.path()).removeRecursively();
        QDir().mkpath(dir.path());
        files.failAt.reset();
    }

    // Counts are read as numbers: blanks are skipped anywhere, reading stops at the first other
    // character, fractions round half to even and an exponent counts. Above 32767 the count is 0
    // and tooMany is set; a negative value reads 0 without tooMany; a field of zero bytes marks
    // the header empty.
    void headerCount_data() {
        QTest::addColumn<QByteArray>("dateField");
        QTest::addColumn<bool>("empty");
        QTest::addColumn<int>("count");
        QTest::addColumn<bool>("tooMany"); // more alerts announced than the format holds
        QTest::newRow("zero byte") << QByteArray(9, '\0') << true << 0 << false;
        QTest::newRow("new profile line") << QByteArray("0\r\n\0\0\0\0\0\0", 9) << false << 0 << false;
        QTest::newRow("twelve") << QByteArray("12       ") << false << 12 << false;
        QTest::newRow("all blanks") << QByteArray(9, ' ') << false << 0 << false;
        QTest::newRow("leading blanks") << QByteArray("   7     ") << false << 7 << false;
        QTest::newRow("blanks inside") << QByteArray("1 2      ") << false << 12 << false;
        QTest::newRow("carriage return ends it") << QByteArray("3\r\n5     ") << false << 3 << false;
        QTest::newRow("letters") << QByteArray("abc      ") << false << 0 << false;
        QTest::newRow("number then letters") << QByteArray("4x       ") << false << 4 << false;
        QTest::newRow("fraction rounds to even") << QByteArray("2.5      ") << false << 2 << false;
        QTest::newRow("fraction rounds up") << QByteArray("2.7      ") << false << 3 << false;
        QTest::newRow("exponent") << QByteArray("1E3      ") << false << 1000 << false;
        QTest::newRow("largest") << QByteArray("32767    ") << false << 32767 << false;
        QTest::newRow("too large") << QByteArray("32768    ") << false << 0 << true;
        QTest::newRow("huge") << QByteArray("999999999") << false << 0 << true;
        QTest::newRow("huge exponent") << QByteArray("9e999    ") << false << 0 << true;
        QTest::newRow("negative") << QByteArray("-5       ") << false << 0 << false;
    }
    void headerCount() {
        QFETCH(QByteArray, dateField);
        QFETCH(bool, empty);
        QFETCH(int, count);
        QFETCH(bool, tooMany);
        const AlertRecord header = AlertRecord::fromBytes(dateField.constData(), dateField.size());
        const AlertCount result = ProfileFile::ReadAlertCount(header.DateField);
        QCOMPARE(result.headerEmpty, empty);
        QCOMPARE(result.count, count);
        QCOMPARE(result.tooMany, tooMany);
    }

    void theThreeFileStates() {
        // New: the line "0".
        QVERIFY(ProfileWrites::empty(profile()));
        QCOMPARE(bytesOnDisk(), QByteArray("0\r\n"));
        ProfileContents contents = profile().read().value();
        QVERIFY(!contents.header.headerEmpty);
        QCOMPARE(contents.header.count, 0);
        QVERIFY(contents.records.isEmpty());

        // Empty: 0 bytes.
        writeBytes({});
        contents = profile().read().value();
        QVERIFY(contents.header.headerEmpty);
        QVERIFY(contents.records.isEmpty());

        // Written: a header and records.
        writeBytes(header("2") + record("Tous", "Start", "Bonjour") +
                   record("lundis", "08:30", "R\xE9union"));
        contents = profile().read().value();
        QCOMPARE(contents.header.count, 2);
        QCOMPARE(contents.records.size(), 2);
        // Fields keep their blank padding; only the test trims the message.
        QCOMPARE(contents.records[1].DateField, QStringLiteral("lundis   "));
        // The stored byte 0xE9 reads back as "é", so record text is decoded as Latin-1.
        QCOMPARE(contents.records[1].MessageField.trimmed(), QStringLiteral("Réunion"));
    }

    void aMissingFileIsCreatedEmptyByAReader() {
        const Refusable<ProfileContents> contents = profile().read();
        QVERIFY(contents);
        QVERIFY(contents->header.headerEmpty);
        QVERIFY(files.exists(path()));
        QCOMPARE(bytesOnDisk(), QByteArray());
    }

    void aFolderInPlaceOfTheFileIsAnError() {
        QDir().mkpath(path());
        QVERIFY(profile().read().refused());
        QVERIFY(ProfileWrites::rows(profile(), {row("Tous", "Start", "x")}).refused());
    }

    // The header announces 3 records but only one and five bytes follow: the cut record is
    // completed with zero characters and the missing one is all zeros, so the count, not the file
    // length, sets records.size().
    void countLargerThanTheRecordsReadsZeroBytes() {
        writeBytes(header("3") + record("Tous", "Start", "Un") + QByteArray("jours"));
        const ProfileContents contents = profile().read().value();
        QCOMPARE(contents.records.size(), 3);
        QCOMPARE(contents.records[1].DateField, QStringLiteral("jours") + QString(4, QChar(0)));
        QCOMPARE(contents.records[2].DateField, QString(9, QChar(0)));
    }

    void savingOneAlertIntoANewProfile() {
        QVERIFY(ProfileWrites::empty(profile()));
        QVERIFY(ProfileWrites::rows(profile(), {row("Tous", "Start", "Bonjour")}));
        QCOMPARE(bytesOnDisk(), header("1") + record("Tous", "Start", "Bonjour"));
        // 628 = 314 for the header + 314 for one record.
        QCOMPARE(bytesOnDisk().size(), 628);
    }

    void aShorterListKeepsTheOldTail() {
        // Three alerts, then one deleted: the header counts 2, the old third record stays after them.
        const QByteArray before = header("3") + record("Tous", "Start", "Un") +
                                  record("jours", "12:00", "Deux") + record("25/12/04", "14:30", "Trois") +
                                  QByteArray("tail");
        writeBytes(before);
        QVERIFY(
            ProfileWrites::rows(profile(), {row("Tous", "Start", "Un"), row("25/12/04", "14:30", "Trois")}));
        // The two new records overwrite the first two; the old third record, here identical to the
        // new second, and the "tail" bytes stay, yet a read returns only the 2 counted records.
        QCOMPARE(bytesOnDisk(), header("2") + record("Tous", "Start", "Un") +
                                    record("25/12/04", "14:30", "Trois") +
                                    record("25/12/04", "14:30", "Trois") + QByteArray("tail"));
        const ProfileContents contents = profile().read().value();
        QCOMPARE(contents.records.size(), 2);
    }

    // addWriteStepRows supplies the step column read below.
    void aFailureAtAnyStepOfARewriteLeavesTheOldFile_data() { addWriteStepRows(); }
    void aFailureAtAnyStepOfARewriteLeavesTheOldFile() {
        QFETCH(Step, step);
        const QByteArray before = header("1") + record("Tous", "Start", "Un");
        writeBytes(before);
        // The chosen step fails with a full-disk error, whose text comes back as the refusal
        // reason.
        files.failAt = step;
        const Done rewritten =
            ProfileWrites::rows(profile(), {row("jours", "09:00", "Deux"), row("Tous", "Start", "Un")});
        QCOMPARE(reasonOf(rewritten), QStringLiteral("No space left on device"));
        QCOMPARE(bytesOnDisk(), before);
        // One file only, hidden ones counted: no temporary copy is left beside the profile.
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden).size(), 1);
    }

    void moreThanTheLargestCountIsNeverWritten() {
        QVERIFY(ProfileWrites::empty(profile()));
        // One row more than MaxAlerts is refused with a reason naming 32767 and the file keeps the
        // new-profile line; dropping one row makes the same list fit exactly.
        const QList<AlertRow> rows(ProfileFile::MaxAlerts + 1, row("Tous", "Start", "x"));
        const Done rewritten = ProfileWrites::rows(profile(), rows);
        QVERIFY(rewritten.refused());
        QVERIFY(rewritten.reason().contains(QStringLiteral("32767")));
        QCOMPARE(bytesOnDisk(), QByteArray("0\r\n"));

        QVERIFY(ProfileWrites::rows(profile(), rows.mid(1)));
        QCOMPARE(profile().read()->records.size(), ProfileFile::MaxAlerts);
    }

    void rowsBecomeRecordsAsTheFieldsAllow() {
        // A message longer than 300 characters, to be cut to 300 bytes.
        const QString longPath = QStringLiteral("Lancer:/") + QString(300, QLatin1Char('p'));
        QVERIFY(
            ProfileWrites::rows(profile(), {{QStringLiteral("Tous"), QStringLiteral("Start"), longPath},
                                            {QString(), QStringLiteral("08:00"), QStringLiteral("  é")}}));
        const QByteArray bytes = bytesOnDisk();
        QCOMPARE(bytes.size(), 3 * 314);
        // The first record starts at 314 and its message at offset 14, after the date and time;
        // only the first 300 characters of the long message are stored.
        QCOMPARE(bytes.mid(314 + 14, 300), longPath.left(300).toLatin1());
        // The third record starts at 628: an empty date becomes 9 blanks, and the message keeps
        // its leading blanks, with é stored as the single byte 0xE9.
        QCOMPARE(bytes.mid(628, 17), QByteArray("         08:00  \xE9"));
    }
};

QTEST_GUILESS_MAIN(TestProfileFile)
#include "tst_profilefile.moc"
