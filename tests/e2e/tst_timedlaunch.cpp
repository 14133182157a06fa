#include "harness.h"

#include "store/ilvanesettings.h"

#include <QDateTime>
#include <QElapsedTimer>
#include <QFile>
#include <QTest>

namespace {
const QString PopupTitle = QStringLiteral("^\\{Dorvak\\} - I L V A");
}

// An alert that starts a program at its minute, in the real program behind its tray icon: the popup opens
// at the alert's second, counts down, and the program (a real executable) leaves its mark six seconds
// later; "OK" then closes the popup and the program runs on.
class TestTimedLaunch : public QObject {
    Q_OBJECT

private slots:
    void aProgramStartsAtItsMinute() {
        IlvaneSandbox sandbox;
        QVERIFY(sandbox.isValid());
        const QString mark = sandbox.path(QStringLiteral("marque"));
        const QString program = sandbox.path(QStringLiteral("laisse une marque"));
        {
            QFile script(program);
            QVERIFY(script.open(QIODevice::WriteOnly));
            script.write("#!/bin/sh\necho lance > \"" + QFile::encodeName(mark) + "\"\n");
            script.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        }
        const QString profile = QStringLiteral("essai.dvk");
        sandbox.writeSetting(IlvaneSettings::ProfilPath, profile);
        sandbox.writeProfile(profile, {});
        QVERIFY2(sandbox.start(), qPrintable(sandbox.output()));
        QVERIFY2(!sandbox.waitForTrayIcon(20000).isEmpty(), qPrintable(sandbox.output()));

        // The alert is saved by another program for the coming minute, at least five seconds ahead.
        const QDateTime now = QDateTime::currentDateTime();
        QDateTime due = QDateTime(now.date(), QTime(now.time().hour(), now.time().minute())).addSecs(60);
        if (now.msecsTo(due) < 5000)
            due = due.addSecs(60);
        sandbox.writeProfile(profile,
                             {{due.toString(QStringLiteral("dd/MM/yy")),
                               due.toString(QStringLiteral("HH:mm")), QStringLiteral("Lancer:") + program}});

        QVERIFY2(!sandbox.waitForWindow(PopupTitle, int(QDateTime::currentDateTime().msecsTo(due)) + 3000)
                      .isEmpty(),
                 "no popup at the alert's minute");
        QElapsedTimer opened;
        opened.start();
        QVERIFY2(QDateTime::currentDateTime() >= due, "the popup opened before its second");
        QVERIFY(!QFile::exists(mark));
        QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(mark), 12000);
        QVERIFY2(opened.elapsed() >= 5000, qPrintable(QString::number(opened.elapsed())));
        QTest::qWait(1000);
        IlvaneSandbox::screenshot(QStringLiteral("timed-launch-report"));
        QFile marked(mark);
        QVERIFY(marked.open(QIODevice::ReadOnly));
        QCOMPARE(marked.readAll(), QByteArray("lance\n"));

        const QString popup = sandbox.waitForWindow(PopupTitle, 1000);
        QVERIFY(!popup.isEmpty());
        IlvaneSandbox::xdotool({QStringLiteral("mousemove"), QStringLiteral("--window"), popup,
                                QStringLiteral("430"), QStringLiteral("174"), QStringLiteral("click"),
                                QStringLiteral("1")});
        QVERIFY(sandbox.waitForNoWindow(PopupTitle, 10000));
        QVERIFY(sandbox.isRunning());
    }
};

QTEST_GUILESS_MAIN(TestTimedLaunch)
#include "tst_timedlaunch.moc"
