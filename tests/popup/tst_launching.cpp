/*
 * Drives the alert popup's countdown through a real LinuxDesktop, so programs and media are
 * actually started and their effects are checked on disk. initTestCase writes an xdg-open script
 * into a temporary folder and puts that folder first on PATH, so a media launch leaves its
 * arguments in xdg-open.args. Each test builds a PopupFixture over the shared desktop, opens a
 * popup for a start-time alert and ticks its countdown by hand. Nine ticks leave the program
 * unstarted, the tenth launches it, and one more shows the report.
 */
#include "popupfixture.h"

#include "platform/linuxdesktop.h"
#include "scheduler/duerules.h"

#include <QFile>
#include <QPlainTextEdit>
#include <QTest>

#include <cerrno>
#include <cstring>

namespace {

// Parent folders are made first because the test paths hold subfolders that don't exist yet. The
// shebang lets the file run once it is executable for its owner. A failing QVERIFY returns only
// from this helper and marks the test failed.
void writeScript(const QString& path, const QByteArray& body) {
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write("#!/bin/sh\n" + body);
    file.close();
    QVERIFY(file.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
}

// Gives an empty string when the file can't be opened, so QTRY_COMPARE can keep polling a file
// that the launched process has not written yet.
QString readAll(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

} // namespace

// The popup's countdowns with the desktop's real launching: programs and media really start.
class TestLaunching : public QObject {
    Q_OBJECT

    QTemporaryDir bin;
    LinuxDesktop desktop;

    // Each call is one tick of the popup's file countdown, with no timer involved, so the test
    // decides exactly when the launch happens.
    void runCountdown(frmIlvane& popup, int steps) {
        for (int step = 0; step < steps; ++step)
            popup.fileCountdownStep();
    }

private slots:
    void initTestCase() {
        // A stand-in for the desktop's opener, first on the path: it notes the arguments it was given.
        writeScript(bin.filePath(QStringLiteral("xdg-open")),
                    "for a in \"$@\"; do printf '%s\\n' \"$a\"; done > \"" + QFile::encodeName(bin.path()) +
                        "/xdg-open.args\"\n");
        // Prepending puts the script ahead of any system xdg-open for every process started
        // afterwards.
        qputenv("PATH", QFile::encodeName(bin.path()) + ':' + qgetenv("PATH"));
    }

    void startsAProgramAfterTheCountdown() {
        PopupFixture f(&desktop);
        const QString program = f.dir.filePath(QStringLiteral("mes programmes/laisse une marque"));
        const QString mark = f.dir.filePath(QStringLiteral("marque"));
        writeScript(program, "echo lancé > \"" + QFile::encodeName(mark) + "\"\n");

        const auto popup =
            f.open(QStringLiteral("Tous"), QStringLiteral("Start"), "Lancer:" + program, program);
        // After nine ticks the mark must still be absent, which shows the launch waits for the
        // tenth.
        runCountdown(*popup, 9);
        QVERIFY(!QFile::exists(mark));
        runCountdown(*popup, 1);
        // The program runs as a separate process, so its mark is polled for up to ten seconds
        // instead of being read once.
        QTRY_COMPARE_WITH_TIMEOUT(readAll(mark), QStringLiteral("lancé\n"), 10000);
        // One further tick is needed before the popup shows its success report.
        runCountdown(*popup, 1);
        QCOMPARE(popup->messageText(), "\r\nIlvane a lancé le fichier \r\n" + program);
        QVERIFY(!popup->messageIsFailure());
    }

    // The report names the whole path of the missing program, blanks and all, in its text and in the
    // system's reason.
    void reportsAProgramThatIsMissing_data() {
        QTest::addColumn<QString>("relative");
        QTest::newRow("path without blanks") << QStringLiteral("supprimé/jeu");
        QTest::newRow("path with blanks") << QStringLiteral("mes programmes/supprimé/mon jeu");
    }

    void reportsAProgramThatIsMissing() {
        QFETCH(QString, relative);
        PopupFixture f(&desktop);
        const QString program = f.dir.filePath(relative);
        const auto popup =
            f.open(QStringLiteral("Tous"), QStringLiteral("Start"), "Lancer:" + program, program);
        // The program file is never written, so the tenth tick cannot start it. The expected
        // reason is the C library's ENOENT text in the local encoding, then " : " and the path.
        runCountdown(*popup, 10);
        QVERIFY(popup->messageIsFailure());
        const QString prefix = "Erreur lors du lancement du fichier :\r\n" + program + "\r\n";
        QVERIFY2(popup->messageText().startsWith(prefix), qPrintable(popup->messageText()));
        const QString reason = popup->messageText().mid(prefix.size());
        QCOMPARE(reason, QString::fromLocal8Bit(std::strerror(ENOENT)) + " : " + program);
        // A failed launch also leaves no pending launch in the state.
        QCOMPARE(f.state.PendingLaunch, QString());
    }

    void playsAMediaFileWithTheDesktopsPlayer() {
        PopupFixture f(&desktop);
        const QString media = f.dir.filePath(QStringLiteral("Ma musique/le \"best of\".mp3"));
        // Removed first, so the poll below succeeds only on arguments written by this launch. The
        // quotes and blank in the media name check that the path reaches xdg-open as a single
        // argument, which the script writes on one line.
        QFile::remove(bin.filePath(QStringLiteral("xdg-open.args")));
        const auto popup = f.open(QStringLiteral("Tous"), QStringLiteral("Start"), "Jouer:" + media,
                                  DueRules::mediaPlayerCommand(media));
        runCountdown(*popup, 10);
        QTRY_COMPARE_WITH_TIMEOUT(readAll(bin.filePath(QStringLiteral("xdg-open.args"))), media + "\n",
                                  10000);
        runCountdown(*popup, 1);
        QCOMPARE(popup->messageText(), "\r\nIlvane a lancé le fichier \r\n" + media);
    }
};

QTEST_MAIN(TestLaunching)
#include "tst_launching.moc"
