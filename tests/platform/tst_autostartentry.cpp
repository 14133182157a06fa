/*
 * Checks that AutostartEntry::build writes a desktop entry whose Exec line holds the given program
 * path, escaped as the desktop entry rules ask, and that programPath reads that same path back out
 * of it. The escaping rows are reused to run the system's desktop-file-validate on each built
 * entry. A further table feeds programPath entries written by hand in other styles.
 */
#include "platform/autostartentry.h"

#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

// The start-at-log-in entry names the program so that the desktop starts exactly it, and the program
// finds its own path in it again, whatever characters the path holds.
class TestAutostartEntry : public QObject {
    Q_OBJECT
private slots:
    // Each row pairs a path with the exact Exec line expected. A blank, quote, dollar, backslash,
    // tab or line end makes the path quoted. Inside the quotes, a quote or dollar gets a
    // backslash, and then every backslash is doubled again for the string value, so the path a"b
    // appears in the file as a\\"b. A percent is doubled because a lone one starts a field code,
    // and accented letters pass unchanged.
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
        // The expected text must be one whole line of the entry, and the entry itself is printed
        // when it is not.
        QVERIFY2(QString::fromUtf8(entry).split(QLatin1Char('\n')).contains(exec), entry.constData());
        // Reading the built entry back must give the very same path, so the two escapings must
        // undo each other exactly.
        QCOMPARE(AutostartEntry::programPath(entry), std::optional<QString>(path));
    }

    // The desktop's own checker accepts the entry, whatever the path, and the entry shows the installed
    // icon.
    void theDesktopAcceptsTheEntry_data() {
        // Reuses every escaping row and adds a bare program name, the form with no folder at all.
        execLine_data();
        QTest::newRow("the installed program") << QStringLiteral("ilvane") << QStringLiteral("Exec=ilvane");
    }
    void theDesktopAcceptsTheEntry() {
        QFETCH(QString, path);
        const QString validator = QStandardPaths::findExecutable(QStringLiteral("desktop-file-validate"));
        if (validator.isEmpty())
            QSKIP("desktop-file-validate is missing (Debian package desktop-file-utils; make test installs "
                  "it)");
        const QByteArray entry = AutostartEntry::build(path);
        QVERIFY(QString::fromUtf8(entry)
                    .split(QLatin1Char('\n'))
                    .contains(QStringLiteral("Icon=com.dorvak.Ilvane")));

        // The entry goes into a throwaway folder, under a name ending in .desktop.
        QTemporaryDir dir;
        QFile file(dir.filePath(QStringLiteral("ilvane.desktop")));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(entry);
        file.close();
        QProcess check;
        // Merged channels make a warning count whether the checker prints it on standard output or
        // on standard error.
        check.setProcessChannelMode(QProcess::MergedChannels);
        check.start(validator, {file.fileName()});
        QVERIFY(check.waitForFinished(60000));
        const QByteArray said = check.readAll();
        QVERIFY2(check.exitStatus() == QProcess::NormalExit && check.exitCode() == 0, said.constData());
        QVERIFY2(said.isEmpty(), said.constData()); // not even a warning
    }

    void readsWhatOtherProgramsWrite_data() {
        QTest::addColumn<QByteArray>("entry");
        QTest::addColumn<std::optional<QString>>("path");
        // For entries written elsewhere, the string escape \s stands for a blank, and whatever
        // follows the program on the Exec line is dropped.
        QTest::newRow("escaped blank")
            << QByteArray("[Desktop Entry]\nExec=\"/opt/mon\\sdossier/ilvane\" --x\n")
            << std::optional<QString>(QStringLiteral("/opt/mon dossier/ilvane"));
        // Blanks around the equals sign are accepted, and the %u field code is an argument, not
        // part of the path.
        QTest::newRow("arguments") << QByteArray("[Desktop Entry]\nExec = /opt/ilvane/ilvane %u\n")
                                   << std::optional<QString>(QStringLiteral("/opt/ilvane/ilvane"));
        // An Exec key in any group other than [Desktop Entry] is ignored, so no path is found.
        QTest::newRow("other group only")
            << QByteArray("[Desktop Action x]\nExec=/bin/false\n") << std::optional<QString>();
        // A backslash with nothing after it stays a plain backslash in the path.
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
