/*
 * Runs the real program in an IlvaneSandbox on profiles of start-up or timed alerts, and checks
 * what follows on screen and beyond: the popup's title and its closing by a click, its opening
 * within a second of its due time, a file started after a countdown, a suspend report when no
 * logind answers, and a shut-down that ends the program after a fake logind's PowerOff. Each test
 * writes the active-profile setting and the profile before start(), then finds the popup by its
 * title pattern through the sandbox's X window queries.
 */
#include "harness.h"

#include "store/ilvanesettings.h"
#include "support/fakelogin1.h"

#include <QDateTime>
#include <QElapsedTimer>
#include <QTest>

namespace {

// Braces are escaped because they are regular-expression syntax; the pattern matches only the
// start of the full title compared in the first test.
const QString PopupTitle = QStringLiteral("^\\{Dorvak\\} - I L V A");
const QString Profile = QStringLiteral("essai.dvk");

// A sandbox whose active profile holds these alerts.
void prepare(IlvaneSandbox& sandbox, const QList<AlertRow>& rows) {
    // When called again while the program runs, this rewrites the same active profile in place, as
    // another program adding an alert would.
    sandbox.writeSetting(IlvaneSettings::ProfilPath, Profile);
    sandbox.writeProfile(Profile, rows);
}

} // namespace

// Alerts firing in the real program on the test session's display.
class TestAlertPopup : public QObject {
    Q_OBJECT

private slots:
    void aStartAlertShowsItsPopupAtStart() {
        IlvaneSandbox sandbox;
        prepare(sandbox,
                {{QStringLiteral("Tous"), QStringLiteral("Start"),
                  QStringLiteral("Bonjour ! N'oubliez pas la réunion de 10 heures avec l'équipe.")}});
        QVERIFY2(sandbox.start(), qPrintable(sandbox.output()));
        const QString popup = sandbox.waitForWindow(PopupTitle, 20000);
        QVERIFY2(!popup.isEmpty(), qPrintable(sandbox.output()));
        QCOMPARE(sandbox.windowTitle(popup), QStringLiteral("{Dorvak} - I L V A  N E    Premium"));
        QTest::qWait(500);
        IlvaneSandbox::screenshot(QStringLiteral("popup-message"));

        // "Ok" closes it and the program runs on. (A click, not a key: a key sent to a window that closes on
        // its press is never released by xdotool, and stays down for every later test.)
        IlvaneSandbox::xdotool({QStringLiteral("mousemove"), QStringLiteral("--window"), popup,
                                QStringLiteral("430"), QStringLiteral("174"), QStringLiteral("click"),
                                QStringLiteral("1")});
        // The popup must be gone and the program still running: closing an alert does not end the
        // program.
        QVERIFY(sandbox.waitForNoWindow(PopupTitle, 10000));
        QVERIFY(sandbox.isRunning());
    }

    // Another program adds an alert for the coming minute: it opens within a second of its due second.
    void anAlertForTheComingMinuteOpensOnTime() {
        IlvaneSandbox sandbox;
        prepare(sandbox, {});
        QVERIFY2(sandbox.start(), qPrintable(sandbox.output()));
        // The program starts hidden behind its tray icon, so windows() is used here, not
        // visibleWindows().
        QTRY_VERIFY_WITH_TIMEOUT(!sandbox.windows(QStringLiteral("Ilvane Premium")).isEmpty(), 20000);

        // The due time is the next whole minute, or the one after when fewer than 5 s remain,
        // leaving time for the profile to be written and read; e.g. at 10:41:57.3 the next minute
        // is 2.7 s away, so due becomes 10:43:00.
        QDateTime now = QDateTime::currentDateTime();
        QDateTime due(now.date(), QTime(now.time().hour(), now.time().minute()));
        due = due.addSecs(60);
        if (now.msecsTo(due) < 5000)
            due = due.addSecs(60);
        prepare(sandbox, {{due.toString(QStringLiteral("dd/MM/yy")), due.toString(QStringLiteral("HH:mm")),
                           QStringLiteral("Alerte de la minute")}});

        // Nothing before its second.
        while (QDateTime::currentDateTime().msecsTo(due) > 300) {
            // Polled every 200 ms until 300 ms before the due second, so an early popup fails the
            // test.
            QVERIFY2(sandbox.visibleWindows(PopupTitle).isEmpty(), "the popup opened before its second");
            QTest::qWait(200);
        }
        QDateTime seen;
        const QDateTime giveUp = due.addSecs(5);
        while (QDateTime::currentDateTime() < giveUp) {
            if (!sandbox.visibleWindows(PopupTitle).isEmpty()) {
                seen = QDateTime::currentDateTime();
                break;
            }
            // Polling every 10 ms keeps the measured latency close to the moment the window
            // appeared.
            QTest::qWait(10);
        }
        QVERIFY2(seen.isValid(), "no popup within 5 s of its second");
        // Milliseconds from the start of the due second to the first sighting; it must fall within
        // 0 to 1000.
        const qint64 latency = due.msecsTo(seen);
        qInfo("The popup was on screen %lld ms after the beginning of its second.", latency);
        QVERIFY2(latency >= 0 && latency <= 1000, qPrintable(QString::number(latency)));
    }

    void aFileCountdownStartsTheFile() {
        IlvaneSandbox sandbox;
        const QString mark = sandbox.path(QStringLiteral("marque"));
        const QString program = sandbox.path(QStringLiteral("laisse-une-marque"));
        QFile script(program);
        QVERIFY(script.open(QIODevice::WriteOnly));
        script.write("#!/bin/sh\ntouch \"" + QFile::encodeName(mark) + "\"\n");
        script.close();
        // Owner execute permission lets the program run the script.
        script.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        prepare(sandbox,
                {{QStringLiteral("Tous"), QStringLiteral("Start"), QStringLiteral("Lancer:") + program}});
        QVERIFY2(sandbox.start(), qPrintable(sandbox.output()));
        QVERIFY(!sandbox.waitForWindow(PopupTitle, 20000).isEmpty());
        // Timed from when the popup was seen, so the 5000 ms check below proves the file started
        // only after a countdown of at least that long.
        QElapsedTimer opened;
        opened.start();
        QTest::qWait(2000);
        IlvaneSandbox::screenshot(QStringLiteral("popup-file-countdown"));
        // Two seconds into the countdown, the mark file must not exist yet.
        QVERIFY(!QFile::exists(mark));
        QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(mark), 10000);
        QVERIFY2(opened.elapsed() >= 5000, qPrintable(QString::number(opened.elapsed())));
        QTest::qWait(1000);
        IlvaneSandbox::screenshot(QStringLiteral("popup-file-launched"));
    }

    void aSuspendCountdownReportsItsTime() {
        IlvaneSandbox sandbox; // its system bus leads nowhere: the suspend is refused after the report
        prepare(sandbox,
                {{QStringLiteral("Tous"), QStringLiteral("Start"), QStringLiteral("Lancer:{:Sleep:}")}});
        QVERIFY2(sandbox.start(), qPrintable(sandbox.output()));
        QVERIFY(!sandbox.waitForWindow(PopupTitle, 20000).isEmpty());
        QTest::qWait(2000);
        IlvaneSandbox::screenshot(QStringLiteral("popup-system-countdown"));
        // Together with the 2000 ms above, 7.5 s after the popup: the countdown is over and the
        // refused suspend should be reported in the popup, which stays open.
        QTest::qWait(5500);
        IlvaneSandbox::screenshot(QStringLiteral("popup-suspend-report"));
        QVERIFY(sandbox.isRunning());
        QVERIFY(!sandbox.visibleWindows(PopupTitle).isEmpty());
    }

    // A shut-down alert of the start-up ends the program once logind accepted the request.
    void aShutDownAlertEndsTheProgram() {
        // The fake logind runs first so that its address can go into the program's environment
        // before start().
        FakeLogin1 login1;
        QVERIFY2(login1.start(), qPrintable(login1.failure()));
        IlvaneSandbox sandbox;
        sandbox.environment().insert(QStringLiteral("DBUS_SYSTEM_BUS_ADDRESS"), login1.address());
        prepare(sandbox,
                {{QStringLiteral("Tous"), QStringLiteral("Start"), QStringLiteral("Lancer:{:ShutDown:}")},
                 {QStringLiteral("Tous"), QStringLiteral("Start"), QStringLiteral("Jamais montré")}});
        QVERIFY2(sandbox.start(), qPrintable(sandbox.output()));
        QVERIFY(!sandbox.waitForWindow(PopupTitle, 20000).isEmpty());
        // The second start-up alert is never shown because the program ends after the shut-down
        // request.
        QVERIFY2(sandbox.waitForExit(15000), "the program did not end after the shut-down request");
        QCOMPARE(sandbox.process().exitStatus(), QProcess::NormalExit);
        QCOMPARE(sandbox.process().exitCode(), 0);
        // Exactly one call, a PowerOff asked with no interactive prompt, must have reached the
        // fake logind.
        QCOMPARE(login1.takeCalls(), QStringList{QStringLiteral("PowerOff quiet")});
    }
};

QTEST_GUILESS_MAIN(TestAlertPopup)
#include "tst_alertpopup.moc"
