#include "harness.h"

#include "store/ilvanesettings.h"

#include <QFile>
#include <QFileInfo>
#include <QTest>

#include <sys/stat.h>

// A profile that no program writes, in the real program: a named pipe in its place. The start-up says the
// profile cannot be read instead of waiting for the pipe, the scheduler does not wait either, the program
// answers a second start, and the pipe is left as it is.
class TestHostileProfile : public QObject {
    Q_OBJECT

private slots:
    void aNamedPipeIsReportedAndTheProgramRunsOn() {
        IlvaneSandbox sandbox;
        QVERIFY(sandbox.isValid());
        const QString profile = QStringLiteral("tuyau.dvk");
        sandbox.writeSetting(IlvaneSettings::ProfilPath, profile);
        const QString path = sandbox.appFolder() + profile;
        QCOMPARE(::mkfifo(QFile::encodeName(path).constData(), 0600), 0);

        QVERIFY2(sandbox.start(), qPrintable(sandbox.output()));
        const QString box = sandbox.waitForWindow(QStringLiteral("^Erreur$"), 20000);
        QVERIFY2(!box.isEmpty(), qPrintable(sandbox.output()));
        QTest::qWait(300);
        IlvaneSandbox::screenshot(QStringLiteral("hostile-profile-message"));
        // Real key events, pressed and released, to the focused box.
        IlvaneSandbox::xdotool({QStringLiteral("windowfocus"), QStringLiteral("--sync"), box});
        IlvaneSandbox::xdotool({QStringLiteral("key"), QStringLiteral("Return")});
        QVERIFY(sandbox.waitForNoWindow(QStringLiteral("^Erreur$"), 10000));

        // The start-up ended and the scheduler runs: the program still answers.
        QVERIFY2(!sandbox.bringMainWindowUp(20000).isEmpty(), qPrintable(sandbox.output()));
        QVERIFY(sandbox.isRunning());
        QFileInfo left(path);
        QVERIFY(!left.isFile());
        QVERIFY(left.exists());
    }
};

QTEST_GUILESS_MAIN(TestHostileProfile)
#include "tst_hostileprofile.moc"
