/*
 * Runs LogindPowerActions against a fake login1 service. The test starts its own dbus-daemon,
 * serves a FakeManager and a FakeSession on it from a second thread, and gives the actions a
 * client connection to the same address. Each fake slot records its call, and whether it was
 * interactive, in a shared mutex-guarded CallLog, and the tests compare what logind would have
 * received. Two switches on the manager make it refuse power-off or not know the calling process.
 * init resets both switches, clears XDG_SESSION_ID and empties the log before each test.
 */
#include "platform/logindpoweractions.h"
#include "support/refusals.h"

#include <QDBusConnection>
#include <QDBusContext>
#include <QDBusObjectPath>
#include <QMutex>
#include <QProcess>
#include <QTest>
#include <QThread>

#include <unistd.h>

namespace {

// The session path the fake manager returns for this process, and also where FakeSession is
// registered.
const QString SessionPath = QStringLiteral("/org/freedesktop/login1/session/_37");

// What the fake service was asked, from its own thread.
struct CallLog {
    QMutex mutex;
    QStringList calls;
    void add(const QString& call) {
        QMutexLocker lock(&mutex);
        calls << call;
    }
    QStringList taken() {
        QMutexLocker lock(&mutex);
        // Returns the calls so far and leaves the log empty, so each test sees only its own calls;
        // init calls it just to clear them.
        return std::exchange(calls, {});
    }
};

// Turns the bool each request carries into a word for the log, so 'PowerOff quiet' means the
// request was sent with interactive false.
QString flag(bool interactive) {
    return interactive ? QStringLiteral("interactive") : QStringLiteral("quiet");
}

// Its slots are exported under the manager interface. QDBusContext lets a slot answer with a D-Bus
// error through sendErrorReply in place of its return value.
class FakeManager final : public QObject, protected QDBusContext {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.login1.Manager")
public:
    explicit FakeManager(CallLog& log) : log_(log) {}
    // Cleared to make GetSessionByPID fail, as it does for a process outside any session.
    bool knowsThisProcess = true;
    bool refusePowerOff = false;

public slots:
    void PowerOff(bool interactive) {
        log_.add(QStringLiteral("PowerOff ") + flag(interactive));
        // The call is logged before the refusal. The error's message is the text
        // aRefusalIsReported expects as the reason.
        if (refusePowerOff)
            sendErrorReply(QStringLiteral("org.freedesktop.DBus.Error.InteractiveAuthorizationRequired"),
                           QStringLiteral("Interactive authentication required."));
    }
    void Reboot(bool interactive) { log_.add(QStringLiteral("Reboot ") + flag(interactive)); }
    void Suspend(bool interactive) { log_.add(QStringLiteral("Suspend ") + flag(interactive)); }
    QDBusObjectPath GetSessionByPID(uint pid) {
        log_.add(QStringLiteral("GetSessionByPID ") + QString::number(pid));
        if (!knowsThisProcess) {
            sendErrorReply(QStringLiteral("org.freedesktop.login1.NoSessionForPID"),
                           QStringLiteral("PID does not belong to any known session"));
            // Once an error reply is sent, the caller receives the error, not this empty path.
            return {};
        }
        return QDBusObjectPath(SessionPath);
    }
    void TerminateSession(const QString& id) { log_.add(QStringLiteral("TerminateSession ") + id); }

private:
    CallLog& log_;
};

// Answers Terminate on the session object and logs the path of the object it was called on.
class FakeSession final : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.login1.Session")
public:
    explicit FakeSession(CallLog& log) : log_(log) {}

public slots:
    void Terminate() { log_.add(QStringLiteral("Terminate ") + SessionPath); }

private:
    CallLog& log_;
};

} // namespace

// The power requests as logind receives them, from a fake login1 service on a bus that this test starts:
// nothing here can reach the machine's real system bus.
class TestLogindPowerActions : public QObject {
    Q_OBJECT

    QProcess daemon;
    // The bus address printed by the daemon; both the service and the client connect to it.
    QString address;
    // Delivers calls to the fakes on a thread of their own, so they can answer while the test
    // thread waits for a reply.
    QThread serviceThread;
    CallLog log;
    FakeManager* manager = nullptr;
    FakeSession* session = nullptr;

    // connectToBus returns the already open connection when one of that name exists, so every call
    // here shares one client.
    LogindPowerActions actions() {
        return LogindPowerActions(
            QDBusConnection::connectToBus(address, QStringLiteral("ilvane-test-client")));
    }

private slots:
    void initTestCase() {
        // --print-address=1 writes the address on standard output, read below as the first line.
        // --nofork keeps the daemon as this child process, so terminate stops it.
        daemon.start(QStringLiteral("dbus-daemon"), {QStringLiteral("--session"), QStringLiteral("--nofork"),
                                                     QStringLiteral("--print-address=1")});
        QVERIFY2(daemon.waitForStarted(10000), "dbus-daemon is needed for this test");
        QTRY_VERIFY_WITH_TIMEOUT(daemon.canReadLine(), 10000);
        address = QString::fromUtf8(daemon.readLine()).trimmed();
        QVERIFY(!address.isEmpty());

        QDBusConnection service =
            QDBusConnection::connectToBus(address, QStringLiteral("ilvane-fake-login1"));
        QVERIFY(service.isConnected());
        manager = new FakeManager(log);
        session = new FakeSession(log);
        // The fakes are moved before the thread starts and before they are registered, so their
        // calls are delivered on serviceThread.
        manager->moveToThread(&serviceThread);
        session->moveToThread(&serviceThread);
        serviceThread.start();
        QVERIFY(service.registerObject(QStringLiteral("/org/freedesktop/login1"), manager,
                                       QDBusConnection::ExportAllSlots));
        QVERIFY(service.registerObject(SessionPath, session, QDBusConnection::ExportAllSlots));
        // The well-known name is taken last, once both objects are registered, so no request can
        // reach the name before its objects exist.
        QVERIFY(service.registerService(QStringLiteral("org.freedesktop.login1")));
    }

    void cleanupTestCase() {
        // Both connections are closed before the thread stops and the fakes are deleted, so no
        // call can be delivered to a deleted object.
        QDBusConnection::disconnectFromBus(QStringLiteral("ilvane-fake-login1"));
        QDBusConnection::disconnectFromBus(QStringLiteral("ilvane-test-client"));
        serviceThread.quit();
        serviceThread.wait();
        delete manager;
        delete session;
        daemon.terminate();
        daemon.waitForFinished(5000);
    }

    void init() {
        manager->knowsThisProcess = true;
        manager->refusePowerOff = false;
        qunsetenv("XDG_SESSION_ID");
        log.taken();
    }

    void requestsAreNeverInteractive_data() {
        QTest::addColumn<QString>("request");
        QTest::addColumn<QStringList>("received");
        // The log-off row expects this process's own PID, as the fake logs it.
        const QString pid = QString::number(::getpid());
        QTest::newRow("shut down") << "powerOff" << QStringList{QStringLiteral("PowerOff quiet")};
        QTest::newRow("restart") << "reboot" << QStringList{QStringLiteral("Reboot quiet")};
        QTest::newRow("suspend") << "suspend" << QStringList{QStringLiteral("Suspend quiet")};
        // Log-off is two calls: find the session of this PID, then call Terminate on that
        // session's own object.
        QTest::newRow("log off") << "logOff"
                                 << QStringList{QStringLiteral("GetSessionByPID ") + pid,
                                                QStringLiteral("Terminate ") + SessionPath};
    }

    void requestsAreNeverInteractive() {
        QFETCH(QString, request);
        QFETCH(QStringList, received);
        LogindPowerActions power = actions();
        // The row's name picks the request; any name other than the first three falls through to
        // logOff.
        const Done accepted = request == QLatin1String("powerOff")  ? power.powerOff()
                              : request == QLatin1String("reboot")  ? power.reboot()
                              : request == QLatin1String("suspend") ? power.suspend()
                                                                    : power.logOff();
        QVERIFY2(accepted, qPrintable(reasonOf(accepted)));
        // The calls are compared in order and with their flag, so any request sent as interactive
        // fails the row.
        QCOMPARE(log.taken(), received);
    }

    void logOffOutsideAKnownSessionUsesTheSessionId() {
        // With the PID unknown, log-off falls back to XDG_SESSION_ID and asks the manager to end
        // that session by its id.
        manager->knowsThisProcess = false;
        qputenv("XDG_SESSION_ID", "c7");
        QVERIFY(actions().logOff());
        QCOMPARE(log.taken(), (QStringList{QStringLiteral("GetSessionByPID ") + QString::number(::getpid()),
                                           QStringLiteral("TerminateSession c7")}));
    }

    void logOffWithoutAnySessionFails() {
        manager->knowsThisProcess = false;
        // init has cleared XDG_SESSION_ID, so there is nothing to fall back on, and the reason is
        // the text of the PID error.
        const Done accepted = actions().logOff();
        QVERIFY(accepted.refused());
        QVERIFY2(accepted.reason().contains(QStringLiteral("PID does not belong")),
                 qPrintable(accepted.reason()));
    }

    void aRefusalIsReported() {
        manager->refusePowerOff = true;
        // The reason is the message of the D-Bus error, not its error name.
        QCOMPARE(reasonOf(actions().powerOff()), QStringLiteral("Interactive authentication required."));
    }
};

QTEST_GUILESS_MAIN(TestLogindPowerActions)
#include "tst_logindpoweractions.moc"
