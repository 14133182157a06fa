#include "platform/autostartentry.h"

#include <QTest>

// The start-at-log-in entry names the program so that the desktop starts exactly it, and the program
// finds its own path in it again, whatever characters the path holds.
class TestAutostartEntry : public QObject {
    Q_OBJECT
private slots:
    void execLine_data() {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("exec");
        QTest::newRow("plain") << QStringLiteral("/opt/ilvane/ilvane")
                               << QStringLiteral("Exec=/opt/ilvane/ilvane");
        QTest::newRow("blank") << QStringLiteral("/home/marie/Mes programmes/ilvane")
                               << QStringLiteral("Exec=\"/home/marie/Mes programmes/ilvane\"");
        QTest::newRow("quote and dollar")
            << QStringLiteral("/opt/a\"b$c/ilvane") << QStringLiteral("Exec=\"/opt/a\\\\\"b\\\\$c/ilvane\"");
        QTest::newRow("backslash") << QStringLiteral("/opt/a\\b/ilvane")
                                   << QStringLiteral("Exec=\"/opt/a\\\\\\\\b/ilvane\"");
        QTest::newRow("percent") << QStringLiteral("/opt/100%/ilvane")
                                 << QStringLiteral("Exec=/opt/100%%/ilvane");
        QTest::newRow("tab") << QStringLiteral("/opt/a\tb/ilvane")
                             << QStringLiteral("Exec=\"/opt/a\\tb/ilvane\"");
        QTest::newRow("line end") << QStringLiteral("/opt/a\nb/ilvane")
                                  << QStringLiteral("Exec=\"/opt/a\\nb/ilvane\"");
        QTest::newRow("accents") << QStringLiteral("/home/zoé/Bureau/ilvane")
                                 << QStringLiteral("Exec=/home/zoé/Bureau/ilvane");
    }
    void execLine() {
        QFETCH(QString, path);
        QFETCH(QString, exec);
        const QByteArray entry = AutostartEntry::build(path);
        QVERIFY2(QString::fromUtf8(entry).split(QLatin1Char('\n')).contains(exec), entry.constData());
        QCOMPARE(AutostartEntry::programPath(entry), std::optional<QString>(path));
    }

    void readsWhatOtherProgramsWrite_data() {
        QTest::addColumn<QByteArray>("entry");
        QTest::addColumn<std::optional<QString>>("path");
        QTest::newRow("escaped blank")
            << QByteArray("[Desktop Entry]\nExec=\"/opt/mon\\sdossier/ilvane\" --x\n")
            << std::optional<QString>(QStringLiteral("/opt/mon dossier/ilvane"));
        QTest::newRow("arguments") << QByteArray("[Desktop Entry]\nExec = /opt/ilvane/ilvane %u\n")
                                   << std::optional<QString>(QStringLiteral("/opt/ilvane/ilvane"));
        QTest::newRow("other group only")
            << QByteArray("[Desktop Action x]\nExec=/bin/false\n") << std::optional<QString>();
        QTest::newRow("backslash at the end") << QByteArray("[Desktop Entry]\nExec=/opt/a\\\n")
                                              << std::optional<QString>(QStringLiteral("/opt/a\\"));
    }
    void readsWhatOtherProgramsWrite() {
        QFETCH(QByteArray, entry);
        QFETCH(std::optional<QString>, path);
        QCOMPARE(AutostartEntry::programPath(entry), path);
    }
};

QTEST_APPLESS_MAIN(TestAutostartEntry)
#include "tst_autostartentry.moc"
