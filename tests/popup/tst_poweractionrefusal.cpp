/*
 * Runs the popup's system actions (shut down, restart, log off, sleep) through LogindPowerActions
 * on real D-Bus connections answered by FakeLogin1. Two buses are started once for the whole run.
 * login1 serves a logind that accepts or refuses with a set error and records each call it gets,
 * while bare has no logind. A third case points at an address where no bus listens. runToTheEnd
 * opens the popup, steps its system action ten times and captures what it shows, so each test
 * compares the calls logind received, whether the program end was asked for, and the message and
 * Command1 state.
 */
#include "popupfixture.h"
#include "support/fakelogin1.h"

#include "platform/logindpoweractions.h"

#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

#include <unistd.h>

namespace {
// Lines of the popup's message are separated by CRLF, and the refusal heading is followed by it.
const QString CRLF = QStringLiteral("\r\n");
}

// The popup's system actions through the real logind requests, answered by a fake login1 on a bus that
// this test starts: a refusal reaches the user with logind's own reason, and the program stays.
class TestPowerActionRefusal : public QObject {
    Q_OBJECT

    FakeLogin1 login1; // a bus with logind on it
    FakeLogin1 bare;   // a bus where no logind answers

    // Runs the popup of this system action to its tenth step with power requests on the given bus.
    struct Outcome {
        QString message;
        bool failure = false;
        bool endRequested = false;
        bool command1Enabled = false;
        QString command1;
    };
    // Each run gets a fresh connection name, because connectToBus with a name already in use
    // returns that earlier connection, which may be on another bus.
    Outcome runToTheEnd(const QString& token, const QString& busAddress) {
        static int connections = 0;
        const QString name = QStringLiteral("ilvane-popup-%1").arg(++connections);
        Outcome outcome;
        {
            LogindPowerActions power(QDBusConnection::connectToBus(busAddress, name));
            PopupFixture f(nullptr, &power);
            const auto popup =
                f.open(QStringLiteral("Tous"), QStringLiteral("Start"), "Lancer:" + token, token);
            // Offering cancel lets the test check afterwards that a refusal leaves Command1
            // enabled and labelled Ok.
            popup->offerCancel();
            QSignalSpy end(popup.get(), &frmIlvane::programEndRequested);
            // Ten steps bring the countdown to zero and make the request; an accepted shut down
            // then reads "dans : 0 secondes".
            for (int step = 1; step <= 10; ++step)
                popup->systemActionStep();
            const auto command1 = popup->findChild<QPushButton*>(QStringLiteral("Command1"));
            outcome = {popup->messageText(), popup->messageIsFailure(), end.count() > 0,
                       command1->isEnabled(), command1->text()};
        }
        // Dropping the named connection keeps it from outliving this run.
        QDBusConnection::disconnectFromBus(name);
        return outcome;
    }

private slots:
    void initTestCase() {
        QVERIFY2(login1.start(), qPrintable(login1.failure()));
        QVERIFY2(bare.start(false), qPrintable(bare.failure()));
    }

    void init() {
        // With XDG_SESSION_ID cleared, the log-off rows expect the session to be looked up by this
        // process's PID.
        qunsetenv("XDG_SESSION_ID");
        // Each test starts with login1 accepting and its record of calls emptied.
        login1.refuseWith(std::nullopt);
        login1.takeCalls();
    }

    void anAcceptedShutDownEndsTheProgram() {
        const Outcome outcome = runToTheEnd(QStringLiteral("{:ShutDown:}"), login1.address());
        QCOMPARE(login1.takeCalls(), QStringList{QStringLiteral("PowerOff quiet")});
        QVERIFY(outcome.endRequested);
        QVERIFY(!outcome.failure);
        QCOMPARE(outcome.message, QStringLiteral("Arrêt de l'ordinateur") + CRLF + "dans : 0 secondes");
    }

    void aRefusalIsReportedWithItsReason_data() {
        QTest::addColumn<QString>("bus"); // "login1" refuses, "bare" has no logind, "none" is no bus at all
        QTest::addColumn<QString>("token");
        QTest::addColumn<QStringList>("received");
        QTest::addColumn<QString>("refused");
        QTest::addColumn<QString>("reason"); // a part of the reason that the popup must show

        // The expected session lookup names this process's PID.
        const QString pid = QString::number(::getpid());
        const QString shutDown = QStringLiteral("Le système a refusé l'arrêt de l'ordinateur :");
        const QString logOff = QStringLiteral("Le système a refusé la déconnexion de l'utilisateur :");
        const QString noLogind = QStringLiteral("org.freedesktop.login1");
        QTest::newRow("shut down, access denied")
            << "login1"
            << "{:ShutDown:}" << QStringList{QStringLiteral("PowerOff quiet")} << shutDown
            << "Access denied by the test";
        QTest::newRow("restart, access denied")
            << "login1"
            << "{:Restart:}" << QStringList{QStringLiteral("Reboot quiet")}
            << "Le système a refusé le redémarrage de l'ordinateur :"
            << "Access denied by the test";
        QTest::newRow("log off, access denied")
            << "login1"
            << "{:Disconnect:}"
            << QStringList{QStringLiteral("GetSessionByPID ") + pid,
                           QStringLiteral("Terminate ") + FakeLogin1::SessionPath}
            << logOff << "Access denied by the test";
        QTest::newRow("suspend, access denied") << "login1"
                                                << "{:Sleep:}" << QStringList{QStringLiteral("Suspend quiet")}
                                                << "Le système a refusé la mise en veille de l'ordinateur :"
                                                << "Access denied by the test";
        QTest::newRow("shut down, no logind") << "bare"
                                              << "{:ShutDown:}" << QStringList() << shutDown << noLogind;
        QTest::newRow("log off, no logind") << "bare"
                                            << "{:Disconnect:}" << QStringList() << logOff << noLogind;
        QTest::newRow("shut down, no system bus")
            << "none"
            << "{:ShutDown:}" << QStringList() << shutDown << "Le bus système D-Bus est injoignable.";
    }

    void aRefusalIsReportedWithItsReason() {
        QFETCH(QString, bus);
        QFETCH(QString, token);
        QFETCH(QStringList, received);
        QFETCH(QString, refused);
        QFETCH(QString, reason);
        login1.refuseWith(FakeLogin1::Refusal{QStringLiteral("org.freedesktop.DBus.Error.AccessDenied"),
                                              QStringLiteral("Access denied by the test")});
        // The "none" row points at a socket path that does not exist, so the popup has to report
        // that the system bus is unreachable.
        const QString address = bus == QLatin1String("login1") ? login1.address()
                                : bus == QLatin1String("bare")
                                    ? bare.address()
                                    : QStringLiteral("unix:path=/nonexistent/ilvane-no-bus");

        const Outcome outcome = runToTheEnd(token, address);
        // The bare and none rows expect login1 to receive no call, since their requests never
        // reach it.
        QCOMPARE(login1.takeCalls(), received);
        QVERIFY(!outcome.endRequested);
        QVERIFY(outcome.failure);
        QVERIFY2(outcome.message.startsWith(refused + CRLF), qPrintable(outcome.message));
        // Skips the refusal heading and its two-character CRLF before looking for the reason.
        QVERIFY2(outcome.message.mid(refused.size() + 2).contains(reason), qPrintable(outcome.message));
        QVERIFY(outcome.command1Enabled);
        QCOMPARE(outcome.command1, QStringLiteral("Ok"));
    }
};

QTEST_MAIN(TestPowerActionRefusal)
#include "tst_poweractionrefusal.moc"
