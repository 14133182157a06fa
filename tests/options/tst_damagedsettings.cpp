#include "optionsfixture.h"

#include "platform/autostartentry.h"
#include "platform/inisettingsstore.h"
#include "scheduler/scheduler.h"
#include "store/ilvanesettings.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QLabel>
#include <QRadioButton>
#include <QRegularExpression>

namespace {

// A settings file as another program or a damaged disk may leave it: a section for the program's key,
// and lines that mean nothing around the values.
QByteArray userFile(const QByteArray& values) {
    return "garbage before any section\n"
           "[SOFTWARE\\Dorvak\\Ilvane]\n"
           "[unterminated section\n"
           "this line means nothing\n"
           "=a value without a name\n"
           "\x01\x02\xff\xfe\n" +
           values + "\n; a comment\n";
}

const QByteArray Folder = "<folder>"; // a folder in place of the file

// Every byte of a literal, zero bytes included.
template <size_t N> QByteArray bytes(const char (&text)[N]) {
    return QByteArray(text, N - 1);
}

QString expectedEntry() {
    return QCoreApplication::applicationDirPath() + QStringLiteral("/ilvane");
}

void put(const QString& path, const QByteArray& content) {
    QDir().mkpath(QFileInfo(path).absolutePath());
    if (content == Folder) {
        QVERIFY(QDir().mkpath(path));
        return;
    }
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(content);
}

} // namespace

// Settings files with junk lines, and each value in a form the program never writes: every value reads
// as its absent meaning or as what it plainly says, the program starts and runs on, the options show
// what will act, and OK stores sound values without losing the junk lines.
class TestDamagedSettings : public QObject {
    Q_OBJECT

private slots:
    void eachValueReadsSoundly_data() {
        QTest::addColumn<QByteArray>("user");      // the user's settings file; empty: none
        QTest::addColumn<QByteArray>("autostart"); // the autostart entry; empty: none
        QTest::addColumn<QString>("profile");      // the profile in use after the start
        QTest::addColumn<bool>("launch");          // ChkLaunch
        QTest::addColumn<bool>("clockOn");         // chkDorClock
        QTest::addColumn<bool>("hourly");          // optHeure
        QTest::addColumn<QString>("skinNow");      // lblSkinNow
        const QByteArray none;
        const QByteArray thisProgram = AutostartEntry::build(expectedEntry());
        const QString marie = QStringLiteral("Marie.dvk");
        const QString noSkin = QStringLiteral("Aucun Skin");

        QTest::newRow("sound values among junk lines")
            << userFile("Profil=bureau.dvk\nskin=bleu.drs\nDem=0\nDorClock=130") << thisProgram
            << QStringLiteral("bureau.dvk") << false << true << false << QStringLiteral("bleu.drs");
        QTest::newRow("values of blanks") << userFile("Profil=   \nskin=   \nDem=  \nDorClock=   ") << none
                                          << marie << false << false << true << noSkin;
        QTest::newRow("profile out of the program's folder")
            << userFile("Profil=../dehors.dvk") << none << marie << true << true << true << noSkin;
        QTest::newRow("profile in a folder below")
            << userFile("Profil=sous/bureau.dvk") << none << QStringLiteral("sous/bureau.dvk") << true << true
            << true << noSkin;
        QTest::newRow("words for numbers")
            << userFile("Dem=oui\nDorClock=vrai\nskin=../../dehors.drs") << none << marie << false << false
            << true << QStringLiteral("../../dehors.drs");
        QTest::newRow("clock on, no minute")
            << userFile("DorClock=1") << none << marie << true << true << true << noSkin;
        QTest::newRow("clock on, junk minute")
            << userFile("DorClock=1?x\nDem=1.0") << none << marie << true << true << true << noSkin;
        QTest::newRow("the same value twice: the last counts")
            << userFile("DorClock=030\ndorclock=130") << none << marie << true << true << false << noSkin;
        QTest::newRow("settings file of binary junk")
            << bytes("\x00\xff[\x01=\x02\n\x80\x81\n") << none << marie << true << true << true << noSkin;
        QTest::newRow("a folder for settings file")
            << Folder << Folder << marie << true << true << true << noSkin;
        QTest::newRow("autostart entry without Exec")
            << none << QByteArray("[Desktop Entry]\nType=Application\nName=Ilvane\n") << marie << true << true
            << true << noSkin;
        QTest::newRow("autostart entry of another program")
            << none << AutostartEntry::build(QStringLiteral("/opt/autre/ilvane")) << marie << false << true
            << true << noSkin;
        QTest::newRow("autostart entry with an empty Exec")
            << none << QByteArray("[Desktop Entry]\nExec=\n") << marie << false << true << true << noSkin;
        QTest::newRow("autostart entry of binary junk")
            << none << bytes("\x00\xff\xfe[Desktop Entry\x00]\nExec\x01=x\n") << marie << true << true << true
            << noSkin;
    }
    void eachValueReadsSoundly() {
        QFETCH(QByteArray, user);
        QFETCH(QByteArray, autostart);
        QFETCH(QString, profile);
        QTemporaryDir config;
        FailingFileSystem files;
        IniSettingsStore::Locations locations;
        locations.userFile = config.filePath(QStringLiteral("ilvane/user.ini"));
        locations.classesFile = config.filePath(QStringLiteral("ilvane/classes.ini"));
        locations.machineFile = config.filePath(QStringLiteral("machine/ilvane/machine.ini"));
        locations.autostartFile = config.filePath(QStringLiteral("autostart/ilvane.desktop"));
        if (!user.isEmpty())
            put(locations.userFile, user);
        if (!autostart.isEmpty())
            put(locations.autostartFile, autostart);
        IniSettingsStore store(files, locations);
        OptionsFixture f(&store);
        f.writeProfile(QStringLiteral("bureau.dvk"), {});
        QDir().mkpath(f.file(QStringLiteral("sous")));
        f.writeProfile(QStringLiteral("sous/bureau.dvk"), {});
        const QByteArray outside = "ne pas toucher";
        put(f.dir.filePath(QStringLiteral("../dehors.dvk")), outside);

        f.start();
        QCOMPARE(f.state.ProfileFileName, profile);
        QVERIFY(QFile::exists(f.file(profile)));
        QVERIFY(f.window->scheduler().isActive());
        QCOMPARE(files.readAll(f.dir.filePath(QStringLiteral("../dehors.dvk"))).value(), outside);
        QFile::remove(f.dir.filePath(QStringLiteral("../dehors.dvk")));

        f.openOptions();
        QTEST(f.control<QCheckBox>("ChkLaunch")->isChecked(), "launch");
        QTEST(f.control<QCheckBox>("chkDorClock")->isChecked(), "clockOn");
        QTEST(f.control<QRadioButton>("optHeure")->isChecked(), "hourly");
        QTEST(f.control<QLabel>("lblSkinNow")->text(), "skinNow");
        // The minute in memory is the one the choice shown stands for.
        QCOMPARE(f.state.ClockMinute == QStringLiteral("00"),
                 f.control<QRadioButton>("optHeure")->isChecked());

        // OK stores what the panel shows, in the program's own forms; the file's other lines stay.
        f.click(QStringLiteral("cmdOK"));
        if (QFileInfo(locations.userFile).isDir())
            return; // nothing can be stored, and nothing is said
        const QString dorClock = store.read(IlvaneSettings::DorClockPath).value_or(QString());
        QVERIFY2(QRegularExpression(QStringLiteral("^[01](00|30)$")).match(dorClock).hasMatch(),
                 qPrintable(dorClock));
        QVERIFY(store.read(IlvaneSettings::DemPath) == QStringLiteral("0") ||
                store.read(IlvaneSettings::DemPath) == QStringLiteral("1"));
        QCOMPARE(store.read(IlvaneSettings::ProfilPath), profile);
        if (user.startsWith("garbage"))
            QVERIFY(files.readAll(locations.userFile).value().contains("this line means nothing"));
    }
};

QTEST_MAIN(TestDamagedSettings)
#include "tst_damagedsettings.moc"
