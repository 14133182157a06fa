/*
 * Checks that the clock popup sends its hour as a desktop notification instead of opening a
 * frmDorClock window. The popup is given a DesktopNotifications object that is connected to a fake
 * notification server on a private bus. Each test builds a fake platform with a set clock, an app
 * state and a context, then the popup, and keeps a raw pointer to the notifications object it
 * hands over. The server records every D-Bus call, so the tests read back each call's member and
 * arguments. Cleanup destroys the popup before it drops the named bus connection and stops the
 * server.
 */
#include "platform/desktopnotifications.h"
#include "platform/fake/fakeplatform.h"
#include "store/appcontext.h"
#include "store/appstate.h"
#include "support/fakenotifications.h"
#include "tray/clockpopup.h"
#include "tray/frmdorclock.h"

#include <QApplication>
#include <QTest>

// Where the program cannot place its windows (Wayland without X11), the clock's hour comes as a desktop
// notification rather than as a window in the middle of the screen.
class TestClockNotification : public QObject {
    Q_OBJECT

    std::unique_ptr<FakeNotifications> server;
    std::unique_ptr<FakePlatform> fake;
    std::unique_ptr<AppState> state;
    std::unique_ptr<AppContext> context;
    std::unique_ptr<ClockPopup> popup;
    DesktopNotifications* notifications = nullptr; // the popup's

    // Keeps the server's recorded calls whose D-Bus member matches, in the order they came, so
    // index 0 is the first such call.
    QList<FakeNotifications::Call> callsNamed(const QString& member) {
        QList<FakeNotifications::Call> found;
        for (const FakeNotifications::Call& call : server->calls())
            if (call.member == member)
                found << call;
        return found;
    }
    // Walks every top-level widget, so a clock window is caught even when the popup's own pointer
    // to it is null.
    bool anyClockWindow() const {
        for (QWidget* widget : QApplication::topLevelWidgets())
            if (qobject_cast<frmDorClock*>(widget))
                return true;
        return false;
    }

private slots:
    void init() {
        server = std::make_unique<FakeNotifications>();
        // A server that cannot start fails the test here with its own reason, before anything
        // tries to connect to it.
        QVERIFY2(server->start(), qPrintable(server->failure()));
        fake = std::make_unique<FakePlatform>();
        fake->clock.set(QDateTime(QDate(2002, 12, 13), QTime(10, 0, 0)));
        state = std::make_unique<AppState>();
        context = std::make_unique<AppContext>(AppContext{fake->platform, *state});
        popup = std::make_unique<ClockPopup>(*context);
        auto given = std::make_unique<DesktopNotifications>(
            QDBusConnection::connectToBus(server->address(), QStringLiteral("clock-test")));
        notifications = given.get();
        popup->setNotifications(std::move(given));
    }
    void cleanup() {
        // The popup owns the notifications object built on the "clock-test" connection, so it goes
        // before that connection is dropped and the server is stopped.
        popup.reset();
        QDBusConnection::disconnectFromBus(QStringLiteral("clock-test"));
        server.reset();
    }

    void theHourComesAsANotification() {
        popup->showAfresh();
        // QTRY_COMPARE keeps processing events until the Notify call has reached the server,
        // rather than reading the count once.
        QTRY_COMPARE(callsNamed(QStringLiteral("Notify")).size(), 1);
        const QVariantList notify = callsNamed(QStringLiteral("Notify")).first().arguments;
        // The eight arguments follow the desktop notification Notify signature: app name, id to
        // replace, icon, summary, body, actions, hints and timeout in milliseconds. Here the
        // timeout is the clock's idle time.
        QCOMPARE(notify.size(), 8);
        QCOMPARE(notify.at(0).toString(), QStringLiteral("Ilvane"));
        QCOMPARE(notify.at(1).toUInt(), 0u); // nothing to replace yet
        QCOMPARE(notify.at(2).toString(), QStringLiteral("com.dorvak.Ilvane"));
        QCOMPARE(notify.at(3).toString(), QStringLiteral("10:00"));
        QCOMPARE(notify.at(4).toString(), QStringLiteral("Vendredi 13 Décembre 2002"));
        QCOMPARE(notify.at(7).toInt(), frmDorClock::IdleMs);
        // A null window() together with no top-level frmDorClock shows that the hour went out only
        // as a notification.
        QVERIFY(!popup->window());
        QVERIFY(!anyClockWindow());
    }

    // The next hour replaces the notification of the last one; switching the clock off withdraws it.
    void theNextHourReplacesIt() {
        popup->showAfresh();
        // The fake server hands out 7 and then 8 as ids. The second Notify must therefore name 7
        // as the notification it replaces.
        QTRY_COMPARE(notifications->lastShown(), 7u);
        fake->clock.set(QDateTime(QDate(2002, 12, 13), QTime(10, 30, 0)));
        popup->showAfresh();
        QTRY_COMPARE(notifications->lastShown(), 8u);
        const QVariantList second = callsNamed(QStringLiteral("Notify")).at(1).arguments;
        QCOMPARE(second.at(1).toUInt(), 7u);
        QCOMPARE(second.at(3).toString(), QStringLiteral("10:30"));

        popup->unload();
        // Unloading brings the CloseNotification count to two, and the last of these names the
        // current id, 8.
        QTRY_COMPARE(callsNamed(QStringLiteral("CloseNotification")).size(), 2);
        QCOMPARE(callsNamed(QStringLiteral("CloseNotification")).last().arguments.value(0).toUInt(), 8u);
    }
};

QTEST_MAIN(TestClockNotification)
#include "tst_clocknotification.moc"
