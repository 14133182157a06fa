#include "harness.h"

#include "store/ilvanesettings.h"
#include "support/fakelogin1.h"

#include <QApplication>
#include <QClipboard>
#include <QDeadlineTimer>
#include <QTest>

namespace {

const QString PopupTitle = QStringLiteral("^\\{Dorvak\\} - I L V A");
const QString Profile = QStringLiteral("essai.dvk");

// A sandbox whose active profile holds these alerts and whose system bus is the fake logind's.
void prepare(IlvaneSandbox& sandbox, const QString& systemBus, const QList<AlertRow>& rows) {
    sandbox.environment().insert(QStringLiteral("DBUS_SYSTEM_BUS_ADDRESS"), systemBus);
    sandbox.environment().remove(QStringLiteral("XDG_SESSION_ID"));
    sandbox.writeSetting(IlvaneSettings::ProfilPath, Profile);
    sandbox.writeProfile(Profile, rows);
}

void click(const QString& window, int x, int y) {
    IlvaneSandbox::xdotool({QStringLiteral("mousemove"), QStringLiteral("--window"), window,
                            QString::number(x), QString::number(y), QStringLiteral("click"),
                            QStringLiteral("1")});
}

// The popup's message as a user copies it: a click into the text, Ctrl+A, Ctrl+C; then read from the
// display's clipboard. Its line breaks come as line feeds.
QString copiedMessage(const QString& popup) {
    const QString nothing = QStringLiteral("(rien de copié)");
    QClipboard* clipboard = QGuiApplication::clipboard();
    clipboard->setText(nothing);
    QTest::qWait(100);
    click(popup, 255, 88); // the middle of lblMESSAGE
    QTest::qWait(200);
    IlvaneSandbox::xdotool({QStringLiteral("key"), QStringLiteral("ctrl+a"), QStringLiteral("ctrl+c")});
    QDeadlineTimer deadline(5000);
    QString text = nothing;
    while (text == nothing && !deadline.hasExpired()) {
        QTest::qWait(100);
        text = clipboard->text();
    }
    return text;
}

// Waits for an alert popup other than `previous`; its id, or empty on timeout.
QString waitForAnotherPopup(const IlvaneSandbox& sandbox, const QString& previous, int timeoutMs) {
    QDeadlineTimer deadline(timeoutMs);
    do {
        for (const QString& id : sandbox.visibleWindows(PopupTitle))
            if (id != previous)
                return id;
        QTest::qWait(50);
    } while (!deadline.hasExpired());
    return {};
}

} // namespace

// The system actions of the real program against a fake logind on a bus of the test's own.
class TestPowerActions : public QObject {
    Q_OBJECT

private slots:
    // A message that holds a token is only a message: it is shown whole and logind hears nothing, however
    // long it stays on screen.
    void aMessageHoldingATokenIsOnlyShown() {
        FakeLogin1 login1;
        QVERIFY2(login1.start(), qPrintable(login1.failure()));
        IlvaneSandbox sandbox;
        prepare(sandbox, login1.address(),
                {{QStringLiteral("Tous"), QStringLiteral("Start"), QStringLiteral("Rappel:{:ShutDown:}")}});
        QVERIFY2(sandbox.start(), qPrintable(sandbox.output()));
        const QString popup = sandbox.waitForWindow(PopupTitle, 20000);
        QVERIFY2(!popup.isEmpty(), qPrintable(sandbox.output()));
        QCOMPARE(copiedMessage(popup), QStringLiteral("Rappel:{:ShutDown:}"));

        // Well past the six seconds a countdown would have taken.
        QTest::qWait(8000);
        IlvaneSandbox::screenshot(QStringLiteral("popup-message-holding-a-token"));
        QVERIFY(sandbox.isRunning());
        QCOMPARE(sandbox.visibleWindows(PopupTitle), QStringList{popup});
        QCOMPARE(copiedMessage(popup), QStringLiteral("Rappel:{:ShutDown:}"));
        QCOMPARE(login1.takeCalls(), QStringList());

        click(popup, 430, 174); // "Ok"
        QVERIFY(sandbox.waitForNoWindow(PopupTitle, 10000));
        QVERIFY(sandbox.isRunning());
        QCOMPARE(login1.takeCalls(), QStringList());
    }

    // logind refuses the shut-down: the popup says so with logind's reason, the program stays, and the
    // start alert after it still comes.
    void aRefusedShutDownIsReportedAndTheAlertsGoOn() {
        FakeLogin1 login1;
        QVERIFY2(login1.start(), qPrintable(login1.failure()));
        login1.refuseWith(FakeLogin1::Refusal{QStringLiteral("org.freedesktop.DBus.Error.AccessDenied"),
                                              QStringLiteral("Access denied")});
        IlvaneSandbox sandbox;
        prepare(sandbox, login1.address(),
                {{QStringLiteral("Tous"), QStringLiteral("Start"), QStringLiteral("Lancer:{:ShutDown:}")},
                 {QStringLiteral("Tous"), QStringLiteral("Start"), QStringLiteral("Après le refus")}});
        QVERIFY2(sandbox.start(), qPrintable(sandbox.output()));
        const QString popup = sandbox.waitForWindow(PopupTitle, 20000);
        QVERIFY2(!popup.isEmpty(), qPrintable(sandbox.output()));
        QStringList calls;
        QTRY_VERIFY_WITH_TIMEOUT((calls += login1.takeCalls(), !calls.isEmpty()), 15000);
        QCOMPARE(calls, QStringList{QStringLiteral("PowerOff quiet")});

        QTest::qWait(1000);
        QVERIFY2(sandbox.isRunning(), qPrintable(sandbox.output()));
        IlvaneSandbox::screenshot(QStringLiteral("popup-shut-down-refused"));
        QCOMPARE(copiedMessage(popup),
                 QStringLiteral("Le système a refusé l'arrêt de l'ordinateur :\nAccess denied"));

        click(popup, 430, 174); // "Ok"
        const QString next = waitForAnotherPopup(sandbox, popup, 10000);
        QVERIFY2(!next.isEmpty(), "the next start alert did not come");
        QCOMPARE(copiedMessage(next), QStringLiteral("Après le refus"));
        click(next, 430, 174);
        QVERIFY(sandbox.waitForNoWindow(PopupTitle, 10000));
        QVERIFY(sandbox.isRunning());
    }

    // No logind answers on the system bus: the log-off is reported as refused with the bus's reason.
    void aLogOffWithoutLogindIsReported() {
        FakeLogin1 bare;
        QVERIFY2(bare.start(false), qPrintable(bare.failure()));
        IlvaneSandbox sandbox;
        prepare(sandbox, bare.address(),
                {{QStringLiteral("Tous"), QStringLiteral("Start"), QStringLiteral("Lancer:{:Disconnect:}")}});
        QVERIFY2(sandbox.start(), qPrintable(sandbox.output()));
        const QString popup = sandbox.waitForWindow(PopupTitle, 20000);
        QVERIFY2(!popup.isEmpty(), qPrintable(sandbox.output()));

        const QString refused = QStringLiteral("Le système a refusé la déconnexion de l'utilisateur :\n");
        QString shown;
        QDeadlineTimer deadline(15000);
        while (!shown.startsWith(refused) && !deadline.hasExpired() && sandbox.isRunning()) {
            QTest::qWait(1000);
            shown = copiedMessage(popup);
        }
        IlvaneSandbox::screenshot(QStringLiteral("popup-log-off-without-logind"));
        QVERIFY2(shown.startsWith(refused), qPrintable(shown));
        QVERIFY2(shown.contains(QStringLiteral("org.freedesktop.login1")), qPrintable(shown));
        QVERIFY(sandbox.isRunning());
        QVERIFY(!sandbox.visibleWindows(PopupTitle).isEmpty());
    }
};

QTEST_MAIN(TestPowerActions)
#include "tst_poweractions.moc"
