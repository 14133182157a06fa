/*
 * Checks IlvaneSettings against a FakeSettingsStore that logs each write as "path=value" and
 * answers reads. Table-driven tests pair a setter, held as a std::function, with the single full
 * path and text it must write, then read the value back through the lowercased path. Other tests
 * cover the ordered writes that register the skin file type, reads that follow later changes to
 * the store, and the static readers that turn stored Dem and DorClock text into flags and a
 * minute.
 */
#include "store/ilvanesettings.h"
#include "platform/fake/fakeplatform.h"

#include <QTest>

#include <functional>

using Write = std::function<void(IlvaneSettings&)>;
// Registers the std::function alias with Qt's meta-type system; without it addColumn<Write> and
// QFETCH could not carry the lambdas through the test data table.
Q_DECLARE_METATYPE(Write)

class TestIlvaneSettings : public QObject {
    Q_OBJECT
private slots:
    // Each row pairs a setter call with the one full path and stored text it must produce; hive
    // and key differ from value to value, so each row pins down one path.
    void eachValueLivesAtItsPath_data() {
        QTest::addColumn<Write>("write");
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("value");
        QTest::newRow("Profil") << Write([](IlvaneSettings& s) { s.setProfil(QStringLiteral("Marie.dvk")); })
                                << QStringLiteral("HKEY_CURRENT_USER\\SOFTWARE\\Dorvak\\Ilvane\\Profil")
                                << QStringLiteral("Marie.dvk");
        QTest::newRow("skin") << Write([](IlvaneSettings& s) { s.setSkin(QStringLiteral("bleu.drs")); })
                              << QStringLiteral("HKEY_CURRENT_USER\\SOFTWARE\\Dorvak\\Ilvane\\skin")
                              << QStringLiteral("bleu.drs");
        // Dem is stored as text: true as "1", false as "0".
        QTest::newRow("Dem on") << Write([](IlvaneSettings& s) { s.setDem(true); })
                                << QStringLiteral("HKEY_CURRENT_USER\\SOFTWARE\\Dorvak\\Ilvane\\Dem")
                                << QStringLiteral("1");
        QTest::newRow("Dem off") << Write([](IlvaneSettings& s) { s.setDem(false); })
                                 << QStringLiteral("HKEY_CURRENT_USER\\SOFTWARE\\Dorvak\\Ilvane\\Dem")
                                 << QStringLiteral("0");
        // The DorClock text joins a flag digit and the minute: off with minute "30" gives "030",
        // which dorClockIsOn and dorClockMinute below read back as off and "30".
        QTest::newRow("DorClock") << Write([](IlvaneSettings& s) {
            s.setDorClock(false, QStringLiteral("30"));
        }) << QStringLiteral("HKEY_CURRENT_USER\\SOFTWARE\\Dorvak\\Ilvane\\DorClock")
                                  << QStringLiteral("030");
        // The start-with-session entry lives under the user's Run key with the value name Ilvane,
        // not under the program's own key.
        QTest::newRow("Run") << Write([](IlvaneSettings& s) {
            s.setRunEntry(QStringLiteral("/usr/bin/ilvane"));
        }) << QStringLiteral("HKEY_CURRENT_USER\\SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Run\\Ilvane")
                             << QStringLiteral("/usr/bin/ilvane");
        // Adresse, unlike the user values above, is written under HKEY_LOCAL_MACHINE.
        QTest::newRow("Adresse") << Write([](IlvaneSettings& s) {
            s.setAdresse(QStringLiteral("/opt/ilvane"));
        }) << QStringLiteral("HKEY_LOCAL_MACHINE\\SOFTWARE\\Dorvak\\Ilvane\\Adresse")
                                 << QStringLiteral("/opt/ilvane");
        // The path ends in a backslash with no value name, so the version is the key's default
        // value.
        QTest::newRow("version") << Write([](IlvaneSettings& s) { s.setVersion(QStringLiteral("5.2.1")); })
                                 << QStringLiteral("HKEY_LOCAL_MACHINE\\SOFTWARE\\Dorvak\\Ilvane\\")
                                 << QStringLiteral("5.2.1");
    }
    void eachValueLivesAtItsPath() {
        QFETCH(Write, write);
        QFETCH(QString, path);
        QFETCH(QString, value);
        FakeSettingsStore store;
        IlvaneSettings settings(store);
        write(settings);
        // Exactly one write is allowed, so a setter that also touched another path would fail
        // here.
        QCOMPARE(store.writes, QStringList{path + QLatin1Char('=') + value});
        // The program writes "profil" and reads "Profil": names never depend on case.
        QCOMPARE(store.read(path.toLower()), value);
    }

    // The three writes must come in this order: the type's description, its DefaultIcon taking the
    // given icon text unchanged, then the .drs extension mapped to the type name.
    void theSkinFileTypeIsRegisteredInOrder() {
        FakeSettingsStore store;
        IlvaneSettings(store).registerSkinFileType(QStringLiteral("/usr/bin/ilvane,1"));
        QCOMPARE(store.writes,
                 (QStringList{
                     QStringLiteral("HKEY_CLASSES_ROOT\\drsfile\\=Skin pour Ilvane Premium"),
                     QStringLiteral("HKEY_CLASSES_ROOT\\drsfile\\DefaultIcon\\=/usr/bin/ilvane,1"),
                     QStringLiteral("HKEY_CLASSES_ROOT\\.drs\\=drsfile"),
                 }));
    }

    // The value is written in capitals, yet skin() finds it; an absent value reads as
    // std::nullopt, not an empty string, and after removeSkin() returns true the read gives no
    // value again.
    void readingFollowsTheStore() {
        FakeSettingsStore store;
        IlvaneSettings settings(store);
        QCOMPARE(settings.skin(), std::nullopt);
        store.write(QStringLiteral("HKEY_CURRENT_USER\\SOFTWARE\\Dorvak\\Ilvane\\SKIN"),
                    QStringLiteral("vert.drs"));
        QCOMPARE(settings.skin(), QStringLiteral("vert.drs"));
        QVERIFY(settings.removeSkin());
        QCOMPARE(settings.skin(), std::nullopt);
    }

    // Absent reads as on with no minute. Otherwise the first character after trimming decides on
    // ("1") or off, and the next two characters give the minute only when they are digits from 00
    // to 59; anything after them is ignored, so "0450" gives 45.
    void dorClockReadsAsOnOrOff_data() {
        QTest::addColumn<std::optional<QString>>("stored");
        QTest::addColumn<bool>("on");
        QTest::addColumn<std::optional<QString>>("minute");
        QTest::newRow("absent") << std::optional<QString>() << true << std::optional<QString>();
        QTest::newRow("100") << std::optional<QString>(QStringLiteral("100")) << true
                             << std::optional<QString>(QStringLiteral("00"));
        QTest::newRow("130") << std::optional<QString>(QStringLiteral("130")) << true
                             << std::optional<QString>(QStringLiteral("30"));
        QTest::newRow("030") << std::optional<QString>(QStringLiteral("030")) << false
                             << std::optional<QString>(QStringLiteral("30"));
        QTest::newRow("blanks around") << std::optional<QString>(QStringLiteral("  130 ")) << true
                                       << std::optional<QString>(QStringLiteral("30"));
        QTest::newRow("junk") << std::optional<QString>(QStringLiteral("x")) << false
                              << std::optional<QString>();
        QTest::newRow("on without minute")
            << std::optional<QString>(QStringLiteral("1")) << true << std::optional<QString>();
        QTest::newRow("letters for minute")
            << std::optional<QString>(QStringLiteral("1ab")) << true << std::optional<QString>();
        QTest::newRow("minute 60") << std::optional<QString>(QStringLiteral("160")) << true
                                   << std::optional<QString>();
        QTest::newRow("minute 45, more after") << std::optional<QString>(QStringLiteral("0450")) << false
                                               << std::optional<QString>(QStringLiteral("45"));
    }
    // Both readers are static and take the raw optional text, so no store is needed.
    void dorClockReadsAsOnOrOff() {
        QFETCH(std::optional<QString>, stored);
        QFETCH(bool, on);
        QFETCH(std::optional<QString>, minute);
        QCOMPARE(IlvaneSettings::dorClockIsOn(stored), on);
        QCOMPARE(IlvaneSettings::dorClockMinute(stored), minute);
    }

    // Absent reads as on but an empty stored text as off; blanks are trimmed, and -1, 1 or the
    // word True count as on, while 0 and other words count as off.
    void demReadsAsOnOrOff_data() {
        QTest::addColumn<std::optional<QString>>("stored");
        QTest::addColumn<bool>("on");
        QTest::newRow("absent") << std::optional<QString>() << true;
        QTest::newRow("1") << std::optional<QString>(QStringLiteral("1")) << true;
        QTest::newRow("0") << std::optional<QString>(QStringLiteral("0")) << false;
        QTest::newRow("-1") << std::optional<QString>(QStringLiteral(" -1 ")) << true;
        QTest::newRow("True") << std::optional<QString>(QStringLiteral("True")) << true;
        QTest::newRow("empty") << std::optional<QString>(QString()) << false;
        QTest::newRow("junk") << std::optional<QString>(QStringLiteral("oui")) << false;
    }
    void demReadsAsOnOrOff() {
        QFETCH(std::optional<QString>, stored);
        QFETCH(bool, on);
        QCOMPARE(IlvaneSettings::demIsOn(stored), on);
    }
};

QTEST_GUILESS_MAIN(TestIlvaneSettings)
#include "tst_ilvanesettings.moc"
