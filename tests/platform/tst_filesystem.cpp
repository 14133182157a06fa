/*
 * Exercises LinuxFileSystem against a real temporary folder: atomic replacement of a file, removal
 * of temporary copies left by interrupted writes, refusal of files that are not ordinary or are
 * too large, byte-exact reading, and the writers' lock taken on a folder. FailingFileSystem
 * injects a failure at a chosen write step. Helpers from the support folder hold a folder's lock
 * from outside and give the expected refusal texts. Every test function starts from an emptied
 * folder, since init runs before each one.
 */
#include "platform/fake/fakeplatform.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include "support/folderlockholder.h"
#include "support/refusals.h"
#include "support/writesteps.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <unistd.h>

using Step = LinuxFileSystem::WriteStep;

class TestFileSystem : public QObject {
    Q_OBJECT

    QTemporaryDir dir;

    // Lists the names of the files directly in the folder, hidden ones included. Folders are left
    // out, so a leftover temporary file shows up here and a folder made by a test does not.
    QStringList folderEntries() const {
        return QDir(dir.path()).entryList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot);
    }

private slots:
    void init() {
        QDir(dir.path()).removeRecursively();
        QDir().mkpath(dir.path());
    }

    void writeReplacesTheContent() {
        LinuxFileSystem files;
        const QString path = dir.filePath(QStringLiteral("a.dvk"));
        QVERIFY(files.writeAtomically(path, "old content"));
        QVERIFY(files.writeAtomically(path, "new"));
        QCOMPARE(files.readAll(path).value(), QByteArray("new"));
        // Only the target is left, so no temporary copy from either write remains beside it.
        QCOMPARE(folderEntries(), QStringList{QStringLiteral("a.dvk")});
    }

    void writeKeepsThePermissions() {
        LinuxFileSystem files;
        const QString path = dir.filePath(QStringLiteral("a.dvk"));
        QVERIFY(files.writeAtomically(path, "x"));
        ::chmod(QFile::encodeName(path).constData(), 0600);
        QVERIFY(files.writeAtomically(path, "y"));
        struct stat info {};
        ::stat(QFile::encodeName(path).constData(), &info);
        QCOMPARE(int(info.st_mode & 0777), 0600);
    }

    // A profile kept elsewhere (a synchronised folder) behind a link: the link stays, the file changes.
    void writingThroughALinkKeepsTheLink() {
        LinuxFileSystem files;
        QVERIFY(QDir().mkpath(dir.filePath(QStringLiteral("ailleurs"))));
        const QString real = dir.filePath(QStringLiteral("ailleurs/a.dvk"));
        const QString link = dir.filePath(QStringLiteral("a.dvk"));
        QVERIFY(files.writeAtomically(real, "old"));
        // The link's target is relative, so it is looked up from the link's own folder.
        QVERIFY(QFile::link(QStringLiteral("ailleurs/a.dvk"), link));
        QVERIFY(files.writeAtomically(link, "new"));
        QVERIFY(QFileInfo(link).isSymLink());
        QCOMPARE(files.readAll(real).value(), QByteArray("new"));
        // No temporary copy is left in the real file's folder either.
        QCOMPARE(QDir(dir.filePath(QStringLiteral("ailleurs")))
                     .entryList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot),
                 QStringList{QStringLiteral("a.dvk")});
    }

    // addWriteStepRows gives the rows of the step column fetched below, one write step per row.
    void aFailureAtAnyStepLeavesTheOldFileWhole_data() { addWriteStepRows(); }
    void aFailureAtAnyStepLeavesTheOldFileWhole() {
        QFETCH(Step, step);
        FailingFileSystem files;
        const QString path = dir.filePath(QStringLiteral("a.dvk"));
        QVERIFY(files.writeAtomically(path, "the old list"));
        // The first write was made before failAt was set, so only the second write fails.
        files.failAt = step;
        const Done written = files.writeAtomically(path, "the new list");
        // The failure comes back with the system's text for a full disk, and the old content and
        // the folder stay as they were.
        QCOMPARE(reasonOf(written), QStringLiteral("No space left on device"));
        QCOMPARE(files.readAll(path).value(), QByteArray("the old list"));
        QCOMPARE(folderEntries(), QStringList{QStringLiteral("a.dvk")}); // no temporary file left behind
    }

    // A temporary copy left by a killed write is removed at the next start; nothing else in the folder is,
    // however much its name looks like one. The folder holds the profile bureau.dvk and a notes.txt.
    void onlyLeftoverTemporariesAreRemoved_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("kind");
        QTest::addColumn<bool>("removed");
        const QString file = QStringLiteral("file");
        // A removable copy is a hidden regular file, named either with the own prefix followed by
        // exactly six letters or digits, or with a dot, the name of a profile present here, a dot
        // and a six-character mix like a1B2c3.
        QTest::newRow("own copy") << QStringLiteral(".ilvane-tmp-a1B2c3") << file << true;
        QTest::newRow("own copy, letters only") << QStringLiteral(".ilvane-tmp-abcdef") << file << true;
        QTest::newRow("earlier copy of a profile") << QStringLiteral(".bureau.dvk.a1B2c3") << file << true;

        // Each kept row breaks one part of that shape: the length, a character, the leading dot,
        // text after it, or the kind of entry.
        QTest::newRow("five random") << QStringLiteral(".ilvane-tmp-a1B2c") << file << false;
        QTest::newRow("seven random") << QStringLiteral(".ilvane-tmp-a1B2c3d") << file << false;
        QTest::newRow("not a letter") << QStringLiteral(".ilvane-tmp-a1B2c!") << file << false;
        QTest::newRow("not hidden") << QStringLiteral("ilvane-tmp-a1B2c3") << file << false;
        QTest::newRow("more after it") << QStringLiteral(".ilvane-tmp-a1B2c3.bak") << file << false;
        QTest::newRow("own name, a folder")
            << QStringLiteral(".ilvane-tmp-a1B2c3") << QStringLiteral("folder") << false;
        QTest::newRow("own name, a link")
            << QStringLiteral(".ilvane-tmp-a1B2c3") << QStringLiteral("link") << false;
        // After a profile's name, words such as backup or Backup and the all-lowercase a1b2c3 are
        // kept, as are copies named after a missing profile or a file that is not a profile.
        QTest::newRow("a word after a profile") << QStringLiteral(".bureau.dvk.backup") << file << false;
        QTest::newRow("a capitalised word") << QStringLiteral(".bureau.dvk.Backup") << file << false;
        QTest::newRow("no capital") << QStringLiteral(".bureau.dvk.a1b2c3") << file << false;
        QTest::newRow("no such profile") << QStringLiteral(".absent.dvk.a1B2c3") << file << false;
        QTest::newRow("not a data file") << QStringLiteral(".notes.txt.a1B2c3") << file << false;
        QTest::newRow("earlier name, not hidden") << QStringLiteral("bureau.dvk.a1B2c3") << file << false;
        QTest::newRow("earlier name, a folder")
            << QStringLiteral(".bureau.dvk.a1B2c3") << QStringLiteral("folder") << false;
    }
    void onlyLeftoverTemporariesAreRemoved() {
        QFETCH(QString, name);
        QFETCH(QString, kind);
        QFETCH(bool, removed);
        LinuxFileSystem files;
        // A profile and a non-profile file sit in the folder, so the earlier-copy rows have a real
        // name to match or to miss.
        QVERIFY(files.writeAtomically(dir.filePath(QStringLiteral("bureau.dvk")), "0\r\n"));
        QVERIFY(files.writeAtomically(dir.filePath(QStringLiteral("notes.txt")), "mes notes"));
        const QString path = dir.filePath(name);
        if (kind == QStringLiteral("folder"))
            QVERIFY(QDir().mkpath(path));
        else if (kind == QStringLiteral("link"))
            QVERIFY(QFile::link(QStringLiteral("notes.txt"), path));
        else
            QVERIFY(files.writeAtomically(path, "left behind"));
        const QStringList before = folderEntries();

        // Any name ending in .dvk counts as a profile, which leaves notes.txt as the non-profile.
        const auto isProfile = [](const QString& file) {
            return file.endsWith(QStringLiteral(".dvk"));
        };
        // The call returns the names it removed, so a kept entry must give an empty list.
        QCOMPARE(files.removeLeftoverTemporaries(dir.path(), isProfile),
                 removed ? QStringList{name} : QStringList{});
        QCOMPARE(QFileInfo::exists(path), !removed);
        QCOMPARE(QFileInfo::exists(dir.filePath(QStringLiteral("bureau.dvk"))), true);
        QCOMPARE(QFileInfo::exists(dir.filePath(QStringLiteral("notes.txt"))), true);
        // For a folder row, the list of files must be exactly what it was before the call.
        if (kind == QStringLiteral("folder"))
            QCOMPARE(folderEntries(), before);
    }

    // A second program that starts while the first is writing leaves the first one's copy alone.
    void aCopyHeldByAWriteInProgressStays() {
        const QString path = dir.filePath(QStringLiteral(".ilvane-tmp-Xy12ab"));
        // An open descriptor under an exclusive flock stands for a write still in progress. The
        // name has the own prefix and six characters, so it would otherwise be removed.
        const int fd = ::open(QFile::encodeName(path).constData(), O_WRONLY | O_CREAT | O_CLOEXEC, 0600);
        QVERIFY(fd >= 0);
        QCOMPARE(::flock(fd, LOCK_EX | LOCK_NB), 0);
        LinuxFileSystem files;
        const auto any = [](const QString&) {
            return true;
        };
        // The held lock alone keeps the copy in place.
        QCOMPARE(files.removeLeftoverTemporaries(dir.path(), any), QStringList());
        QVERIFY(QFileInfo::exists(path));
        ::close(fd); // the writer is gone
        // With the descriptor closed the lock is gone, and the same call removes the copy and
        // reports its name.
        QCOMPARE(files.removeLeftoverTemporaries(dir.path(), any), QStringList{QFileInfo(path).fileName()});
        QVERIFY(!QFileInfo::exists(path));
    }

    void readingReportsWhatIsWrong() {
        LinuxFileSystem files;
        QCOMPARE(reasonOf(files.readAll(dir.filePath(QStringLiteral("missing")))),
                 QStringLiteral("No such file or directory"));
        QCOMPARE(reasonOf(files.readAll(dir.path())), QStringLiteral("Is a directory"));
        // Writing to a folder's path is refused.
        QVERIFY(files.writeAtomically(dir.path(), "x").refused());
    }

    // A pipe would block the reading until some program writes into it, and a device may never end.
    void onlyOrdinaryFilesAreRead_data() {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("error");
        // The pipe and device rows expect one shared text for anything that is not an ordinary
        // file, while a folder keeps the system's own reason.
        QTest::newRow("named pipe") << QStringLiteral("pipe") << notAnOrdinaryFileText();
        QTest::newRow("endless device") << QStringLiteral("device") << notAnOrdinaryFileText();
        QTest::newRow("folder") << QStringLiteral("folder") << QStringLiteral("Is a directory");
    }
    void onlyOrdinaryFilesAreRead() {
        QFETCH(QString, kind);
        QFETCH(QString, error);
        const QString path = dir.filePath(QStringLiteral("a.dvk"));
        if (kind == QStringLiteral("pipe"))
            QCOMPARE(::mkfifo(QFile::encodeName(path).constData(), 0600), 0);
        else if (kind == QStringLiteral("device"))
            QVERIFY(QFile::link(QStringLiteral("/dev/zero"), path));
        else
            QVERIFY(QDir().mkpath(path));
        LinuxFileSystem files;
        QCOMPARE(reasonOf(files.readAll(path)), error);
        // Reading only the start is refused the same way, so even a short read never waits on a
        // pipe.
        QCOMPARE(reasonOf(files.readStart(path, 314)), error);
        QVERIFY(!files.isFile(path));
    }

    void aHugeFileIsRefusedWholeButItsStartIsRead() {
        const QString path = dir.filePath(QStringLiteral("a.dvk"));
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("12       ");
        // A sparse file takes no room, however large it says it is.
        if (!file.resize(qint64(1) << 40))
            QSKIP("this file system holds no file of a terabyte");
        file.close();
        LinuxFileSystem files;
        QCOMPARE(reasonOf(files.readAll(path)), QStringLiteral("File too large"));
        const Refusable<QByteArray> start = files.readStart(path, 314);
        // The start is still read: exactly 314 bytes, the nine written ones followed by zeros from
        // the sparse tail.
        QVERIFY(start);
        QCOMPARE(start->size(), 314);
        QVERIFY(start->startsWith("12       "));
    }

    // A file is read into the room its size asks for: every byte comes back, no more, whatever the size.
    void aFileIsReadByteForByte_data() {
        QTest::addColumn<int>("size");
        // Sizes at and around 65536 and around multiples of 314 fall on both sides of chunk
        // boundaries, and 0 checks the empty file.
        for (const int size : {0, 1, 314, 65535, 65536, 65537, 10 * 314 + 3, 3 * 65536 + 7})
            QTest::newRow(qPrintable(QString::number(size))) << size;
    }

    void aFileIsReadByteForByte() {
        QFETCH(int, size);
        QByteArray bytes(size, Qt::Uninitialized);
        for (int i = 0; i < size; ++i)
            bytes[i] = char(i * 7 + i / 251);
        const QString path = dir.filePath(QStringLiteral("a.dvk"));
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        QCOMPARE(file.write(bytes), qint64(size));
        file.close();
        LinuxFileSystem files;
        QCOMPARE(files.readAll(path).value(), bytes);
        // readStart gives at most the asked count, and asking for more than the file holds gives
        // the whole file without padding.
        QCOMPARE(files.readStart(path, 314).value(), bytes.left(314));
        QCOMPARE(files.readStart(path, qint64(size) + 1000).value(), bytes);
    }

    // A file that holds more than its size says (the kernel's files say none) is read to its end.
    void aFileHoldingMoreThanItsSizeSaysIsReadToItsEnd() {
        const QString path = QStringLiteral("/proc/self/status");
        // The kernel's status file reports size 0 yet holds text; the test is skipped where that
        // file is absent or reports a size.
        if (!QFileInfo(path).isFile() || QFileInfo(path).size() != 0)
            QSKIP("no /proc here");
        LinuxFileSystem files;
        const Refusable<QByteArray> status = files.readAll(path);
        QVERIFY(status);
        // Its first line and a later line must both be there, so the read went past the reported
        // zero size.
        QVERIFY(status->startsWith("Name:"));
        QVERIFY(status->contains("\nVmRSS:"));
    }

    void aFileOfTheLimitIsReadWhole() {
        const QString path = dir.filePath(QStringLiteral("a.dvk"));
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        // A file of exactly MaxReadBytes is still read whole, and one byte more is refused, so the
        // limit itself is allowed.
        QVERIFY(file.resize(FileSystem::MaxReadBytes));
        file.close();
        LinuxFileSystem files;
        const Refusable<QByteArray> whole = files.readAll(path);
        QVERIFY(whole);
        QCOMPARE(whole->size(), FileSystem::MaxReadBytes);
        // resize on the closed QFile acts on its file name.
        QVERIFY(file.resize(FileSystem::MaxReadBytes + 1));
        QCOMPARE(reasonOf(files.readAll(path)), QStringLiteral("File too large"));
    }

    // One writer at a time, whatever the program: another program's hold makes the writer wait, then give
    // up with its reason; once let go, the lock is taken; nothing is left in the folder.
    void theWritersLockWaitsForAnotherProgram() {
        LinuxFileSystem files;
        // A short wait keeps the expected refusal quick.
        files.writerLockWaitMs = 300;
        const QString path = dir.filePath(QStringLiteral("a.dvk"));
        FolderLockHolder holder(dir.path());
        QVERIFY(holder.held());
        const Refusable<WriterLock> refused = files.lockWriters(path);
        QVERIFY(refused.refused());
        QCOMPARE(refused.reason(), lockBusyText());
        // Busy is a temporary refusal, one worth trying again later.
        QVERIFY(refused.refusal().temporary());

        holder.release();
        const Refusable<WriterLock> taken = files.lockWriters(path);
        QVERIFY(taken && taken->held());
        // The folder's lock, not a file's: the profile need not exist, and nothing is made beside it.
        QVERIFY(folderEntries().isEmpty());
        // Held: another program waits for it in turn.
        QProcess other;
        // flock --nonblock on the folder exits with 1 when it can't take the lock at once, which
        // shows the writers' lock is held on the folder itself.
        other.start(QStringLiteral("flock"),
                    {QStringLiteral("--nonblock"), dir.path(), QStringLiteral("true")});
        QVERIFY(other.waitForFinished());
        QCOMPARE(other.exitCode(), 1);
    }

    // The program's own second request, which no wait could ever satisfy, is refused at once; a request
    // after the first hold ended is granted.
    void theProgramsOwnSecondRequestIsRefusedAtOnce() {
        LinuxFileSystem files;
        const QString path = dir.filePath(QStringLiteral("a.dvk"));
        {
            // While first is held, a second request from the same LinuxFileSystem for the same
            // folder, even for another file, is refused as temporary.
            const Refusable<WriterLock> first = files.lockWriters(path);
            QVERIFY(first);
            const Refusable<WriterLock> second = files.lockWriters(dir.filePath(QStringLiteral("b.dvk")));
            QVERIFY(second.refused());
            QVERIFY(second.refusal().temporary());
        }
        // Leaving the block ended first's hold, so a new request is granted.
        QVERIFY(files.lockWriters(path));
    }

    // A profile kept elsewhere behind a link is guarded where the file really is, with the other writers
    // of that folder; a folder that is not there is refused with the system's reason.
    void theLockIsTheFoldersWhereTheFileIs() {
        LinuxFileSystem files;
        files.writerLockWaitMs = 100;
        QVERIFY(QDir().mkpath(dir.filePath(QStringLiteral("ailleurs"))));
        const QString real = dir.filePath(QStringLiteral("ailleurs/a.dvk"));
        QVERIFY(files.writeAtomically(real, "0\r\n"));
        const QString link = dir.filePath(QStringLiteral("a.dvk"));
        // An absolute link in the outer folder points at the file in the inner folder.
        QVERIFY(QFile::link(real, link));
        {
            FolderLockHolder holder(dir.filePath(QStringLiteral("ailleurs")));
            QVERIFY(holder.held());
            // Only the inner folder is held, yet the request made through the link is refused, so
            // the lock follows the link.
            QVERIFY(files.lockWriters(link).refused());
        }

        const Refusable<WriterLock> missing =
            files.lockWriters(dir.filePath(QStringLiteral("nulle/part.dvk")));
        QVERIFY(missing.refused());
        // A missing folder is a lasting refusal, given with the system's text for a missing entry.
        QVERIFY(!missing.refusal().temporary());
        QCOMPARE(missing.reason(), systemErrorText(ENOENT));
    }

    void createIfMissingLeavesAnExistingFileAlone() {
        LinuxFileSystem files;
        const QString path = dir.filePath(QStringLiteral("a.dvk"));
        // The first call makes an empty file.
        QVERIFY(files.createIfMissing(path));
        QCOMPARE(files.readAll(path).value(), QByteArray());
        QVERIFY(files.writeAtomically(path, "0\r\n"));
        // On an existing file it succeeds and leaves the content as it was.
        QVERIFY(files.createIfMissing(path));
        QCOMPARE(files.readAll(path).value(), QByteArray("0\r\n"));
    }
};

QTEST_GUILESS_MAIN(TestFileSystem)
#include "tst_filesystem.moc"
