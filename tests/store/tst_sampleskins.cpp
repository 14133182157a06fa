#include "platform/fake/fakeplatform.h"
#include "store/sampleskins.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

namespace {

void put(const QString& path, const QByteArray& content) {
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(content);
}

// Every file under a folder with its content, "name=content", sorted; hidden ones too. A file in the
// folder's place: its content alone.
QStringList contents(const QString& folder) {
    QStringList found;
    if (QFileInfo(folder).isFile()) {
        QFile file(folder);
        return {QString::fromLatin1(file.open(QIODevice::ReadOnly) ? file.readAll() : "?")};
    }
    const QDir dir(folder);
    for (const QString& name : dir.entryList(QDir::Files | QDir::Hidden, QDir::Name)) {
        QFile file(dir.filePath(name));
        found << name + QLatin1Char('=') +
                     QString::fromLatin1(file.open(QIODevice::ReadOnly) ? file.readAll() : "?");
    }
    return found;
}

const QByteArray Nuit = "0,0,128\r\n255,255,255\r\n";
const QByteArray Sable = "200,180,120\r\n0,0,0\r\n";

} // namespace

// A new user's skin folder gets the sample skins that come with the program, whole, and a user's own skin
// folder is never touched.
class TestSampleSkins : public QObject {
    Q_OBJECT

    QTemporaryDir dir;
    FailingFileSystem files;

    QString samples() const { return dir.filePath(QStringLiteral("samples")); }
    QString appFolder() const { return dir.filePath(QStringLiteral("ilvane")); }
    QString skinFolder() const { return appFolder() + QStringLiteral("/skin"); }
    const QStringList sampleContents{QStringLiteral("Nuit.drs=") + QString::fromLatin1(Nuit),
                                     QStringLiteral("Sable.drs=") + QString::fromLatin1(Sable)};

private slots:
    void init() {
        QDir(dir.path()).removeRecursively();
        QDir().mkpath(appFolder());
        put(samples() + QStringLiteral("/Nuit.drs"), Nuit);
        put(samples() + QStringLiteral("/Sable.drs"), Sable);
        put(samples() + QStringLiteral("/LISEZMOI.txt"), "pas un skin");
        files.failAt.reset();
    }

    void aNewUserGetsTheSamples() {
        SampleSkins::seed(files, appFolder(), samples());
        QCOMPARE(contents(skinFolder()), sampleContents);
        // Nothing else is left in the program's folder.
        QCOMPARE(QDir(appFolder()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
                 QStringList{QStringLiteral("skin")});
    }

    void theUsersSkinFolderIsLeftAlone_data() {
        QTest::addColumn<QString>("made"); // what is at the skin folder's place before the start
        QTest::newRow("an empty folder") << QStringLiteral("empty");
        QTest::newRow("a skin of the same name") << QStringLiteral("same name");
        QTest::newRow("a file in the folder's place") << QStringLiteral("file");
    }
    void theUsersSkinFolderIsLeftAlone() {
        QFETCH(QString, made);
        if (made == QStringLiteral("empty"))
            QVERIFY(QDir().mkpath(skinFolder()));
        else if (made == QStringLiteral("same name"))
            put(skinFolder() + QStringLiteral("/Nuit.drs"), "1,2,3\r\n");
        else
            put(skinFolder(), "un fichier");
        const QStringList before = contents(skinFolder());
        const bool wasFile = QFileInfo(skinFolder()).isFile();

        SampleSkins::seed(files, appFolder(), samples());
        QCOMPARE(contents(skinFolder()), before);
        QCOMPARE(QFileInfo(skinFolder()).isFile(), wasFile);
    }

    // A copy that fails half-way (a full disk) leaves no skin folder at all, so that the next start copies
    // everything; a staging folder that a killed program left behind is started afresh.
    void aFailedCopyLeavesNoSkinFolder() {
        files.failAt = LinuxFileSystem::WriteStep::Write;
        files.remainingSuccesses = 1;
        SampleSkins::seed(files, appFolder(), samples());
        QVERIFY(!QFileInfo::exists(skinFolder()));
        QCOMPARE(QDir(appFolder()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
                 QStringList());

        files.failAt.reset();
        put(appFolder() + QStringLiteral("/.skin.new/Nuit.drs"), "à moitié");
        put(appFolder() + QStringLiteral("/.skin.new/Ancien.drs"), "0,0,0");
        SampleSkins::seed(files, appFolder(), samples());
        QCOMPARE(contents(skinFolder()), sampleContents);
        QVERIFY(!QFileInfo::exists(appFolder() + QStringLiteral("/.skin.new")));
    }

    void noSamplesNoSkinFolder_data() {
        QTest::addColumn<QString>("from");
        QTest::newRow("no folder of samples") << QString();
        QTest::newRow("a folder without skins") << QStringLiteral("empty");
        QTest::newRow("a missing folder") << QStringLiteral("missing");
    }
    void noSamplesNoSkinFolder() {
        QFETCH(QString, from);
        QDir().mkpath(dir.filePath(QStringLiteral("empty")));
        SampleSkins::seed(files, appFolder(), from.isEmpty() ? from : dir.filePath(from));
        QVERIFY(!QFileInfo::exists(skinFolder()));
    }

    // The installed program finds the samples beside its bin folder; the one in the build tree finds the
    // source's; a program elsewhere has none.
    void whereTheSamplesAre() {
        const QString prefix = dir.filePath(QStringLiteral("prefix"));
        QDir().mkpath(prefix + QStringLiteral("/bin"));
        QCOMPARE(SampleSkins::folderFor(prefix + QStringLiteral("/bin")), QString());
        QDir().mkpath(prefix + QStringLiteral("/share/ilvane/skins"));
        QCOMPARE(SampleSkins::folderFor(prefix + QStringLiteral("/bin")), QString()); // no skin in it
        put(prefix + QStringLiteral("/share/ilvane/skins/Nuit.drs"), Nuit);
        QCOMPARE(SampleSkins::folderFor(prefix + QStringLiteral("/bin")),
                 prefix + QStringLiteral("/share/ilvane/skins"));

        const QString sourceSkins =
            QDir::cleanPath(QStringLiteral(ILVANE_TEST_DATA "/../../resources/skins"));
        QCOMPARE(QDir(SampleSkins::folderFor(QCoreApplication::applicationDirPath())).canonicalPath(),
                 QDir(sourceSkins).canonicalPath());
        QCOMPARE(SampleSkins::folderFor(dir.path()), QString());
    }
};

QTEST_GUILESS_MAIN(TestSampleSkins)
#include "tst_sampleskins.moc"
