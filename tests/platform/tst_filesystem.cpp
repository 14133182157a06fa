#include "platform/fake/fakeplatform.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

#include "support/writesteps.h"

#include <sys/stat.h>
#include <sys/types.h>

using Step = LinuxFileSystem::WriteStep;

class TestFileSystem : public QObject {
    Q_OBJECT

    QTemporaryDir dir;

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
        QCOMPARE(files.writeAtomically(path, "old content"), std::nullopt);
        QCOMPARE(files.writeAtomically(path, "new"), std::nullopt);
        QCOMPARE(files.readAll(path).data, QByteArray("new"));
        QCOMPARE(folderEntries(), QStringList{QStringLiteral("a.dvk")});
    }

    void writeKeepsThePermissions() {
        LinuxFileSystem files;
        const QString path = dir.filePath(QStringLiteral("a.dvk"));
        files.writeAtomically(path, "x");
        ::chmod(QFile::encodeName(path).constData(), 0600);
        files.writeAtomically(path, "y");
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
        QCOMPARE(files.writeAtomically(real, "old"), std::nullopt);
        QVERIFY(QFile::link(QStringLiteral("ailleurs/a.dvk"), link));
        QCOMPARE(files.writeAtomically(link, "new"), std::nullopt);
        QVERIFY(QFileInfo(link).isSymLink());
        QCOMPARE(files.readAll(real).data, QByteArray("new"));
        QCOMPARE(QDir(dir.filePath(QStringLiteral("ailleurs")))
                     .entryList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot),
                 QStringList{QStringLiteral("a.dvk")});
    }

    void aFailureAtAnyStepLeavesTheOldFileWhole_data() { addWriteStepRows(); }
    void aFailureAtAnyStepLeavesTheOldFileWhole() {
        QFETCH(Step, step);
        FailingFileSystem files;
        const QString path = dir.filePath(QStringLiteral("a.dvk"));
        QCOMPARE(files.writeAtomically(path, "the old list"), std::nullopt);
        files.failAt = step;
        const FileError error = files.writeAtomically(path, "the new list");
        QCOMPARE(error, QStringLiteral("No space left on device"));
        QCOMPARE(files.readAll(path).data, QByteArray("the old list"));
        QCOMPARE(folderEntries(), QStringList{QStringLiteral("a.dvk")}); // no temporary file left behind
    }

    void readingReportsWhatIsWrong() {
        LinuxFileSystem files;
        QCOMPARE(files.readAll(dir.filePath(QStringLiteral("missing"))).error,
                 QStringLiteral("No such file or directory"));
        QCOMPARE(files.readAll(dir.path()).error, QStringLiteral("Is a directory"));
        QVERIFY(files.writeAtomically(dir.path(), "x").has_value());
    }

    // A pipe would block the reading until some program writes into it, and a device may never end.
    void onlyOrdinaryFilesAreRead_data() {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("error");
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
        QCOMPARE(files.readAll(path).error, error);
        QCOMPARE(files.readStart(path, 314).error, error);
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
        QCOMPARE(files.readAll(path).error, QStringLiteral("File too large"));
        const auto start = files.readStart(path, 314);
        QCOMPARE(start.error, std::nullopt);
        QCOMPARE(start.data.size(), 314);
        QVERIFY(start.data.startsWith("12       "));
    }

    void aFileOfTheLimitIsReadWhole() {
        const QString path = dir.filePath(QStringLiteral("a.dvk"));
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        QVERIFY(file.resize(FileSystem::MaxReadBytes));
        file.close();
        LinuxFileSystem files;
        const auto whole = files.readAll(path);
        QCOMPARE(whole.error, std::nullopt);
        QCOMPARE(whole.data.size(), FileSystem::MaxReadBytes);
        QVERIFY(file.resize(FileSystem::MaxReadBytes + 1));
        QCOMPARE(files.readAll(path).error, QStringLiteral("File too large"));
    }

    void createIfMissingLeavesAnExistingFileAlone() {
        LinuxFileSystem files;
        const QString path = dir.filePath(QStringLiteral("a.dvk"));
        QCOMPARE(files.createIfMissing(path), std::nullopt);
        QCOMPARE(files.readAll(path).data, QByteArray());
        files.writeAtomically(path, "0\r\n");
        QCOMPARE(files.createIfMissing(path), std::nullopt);
        QCOMPARE(files.readAll(path).data, QByteArray("0\r\n"));
    }
};

QTEST_GUILESS_MAIN(TestFileSystem)
#include "tst_filesystem.moc"
