/*
 * Runs each test once per row of initTestCase_data, against one of two Radicale servers started
 * for the whole case. One server keeps passwords plain and the other bcrypt-hashed, and each has a
 * calendar made for the accented user. server() and calendar() pick the server and calendar for
 * the current global row. stateError drives a NetworkDavTransport through
 * CalDavCollection::fetchState to turn a user and password into the resulting DavError.
 */
#include "platform/fake/fakeplatform.h"
#include "support/caldavserver.h"
#include "support/davoutcome.h"
#include "sync/caldavcollection.h"
#include "sync/caldavdiscovery.h"
#include "sync/davaddress.h"
#include "sync/networkdavtransport.h"

#include <QTest>

// The password path against Radicale with an htpasswd file: plain and bcrypt-hashed passwords, an
// accented one among them, since they travel as UTF-8.
namespace {
using Passwords = CalDavServer::Passwords;
// User name and password both hold non-ASCII characters; the password also has spaces and a euro
// sign.
const QString kUser = QStringLiteral("hélène");
const QString kPassword = QStringLiteral("mot de passe à €");
} // namespace

class TestCalDavPassword : public QObject {
    Q_OBJECT

    FakeClock clock;
    // Built and started in initTestCase and kept for every test row.
    std::unique_ptr<CalDavServer> plain;
    std::unique_ptr<CalDavServer> bcrypt;
    QUrl plainCalendar;
    QUrl bcryptCalendar;

    CalDavServer& server() {
        // Reads the global column set in initTestCase_data, so no test needs its own row for the
        // server.
        QFETCH_GLOBAL(int, passwords);
        return Passwords(passwords) == Passwords::Plain ? *plain : *bcrypt;
    }
    QUrl calendar() {
        QFETCH_GLOBAL(int, passwords);
        return Passwords(passwords) == Passwords::Plain ? plainCalendar : bcryptCalendar;
    }

    // Returns a DavError that tests false when fetchState succeeds; a callback that never arrives
    // becomes a BadAnswer, so callers' checks fail instead of reading an absent result.
    DavError stateError(const QString& user, const QString& password) {
        NetworkDavTransport transport({user, password, server().base()});
        CalDavCollection collection(transport, clock, calendar());
        DavOutcome<DavCollectionState> state;
        collection.fetchState(state.callback());
        if (!state.arrived())
            return DavError::of(DavError::Kind::BadAnswer, "no answer");
        return state.error();
    }

private slots:
    void initTestCase() {
        // paul is a second account, used to reach hélène's calendar with valid credentials of his
        // own.
        const QList<CalDavServer::User> users = {{kUser, kPassword}, {"paul", "autre"}};
        plain = std::make_unique<CalDavServer>(CalDavServer::Kind::Radicale, users, Passwords::Plain);
        bcrypt = std::make_unique<CalDavServer>(CalDavServer::Kind::Radicale, users, Passwords::Bcrypt);
        QString why;
        QVERIFY2(plain->start(&why), qPrintable(why));
        QVERIFY2(bcrypt->start(&why), qPrintable(why));
        plainCalendar = plain->makeCalendar(kUser, kPassword, "alertes");
        bcryptCalendar = bcrypt->makeCalendar(kUser, kPassword, "alertes");
        QVERIFY(!plainCalendar.isEmpty() && !bcryptCalendar.isEmpty());
    }

    void initTestCase_data() {
        QTest::addColumn<int>("passwords");
        QTest::newRow("plain") << int(Passwords::Plain);
        QTest::newRow("bcrypt") << int(Passwords::Bcrypt);
    }

    void theRightPasswordOpensTheCalendar() {
        const DavError error = stateError(kUser, kPassword);
        QVERIFY2(!error, qPrintable(error.text));

        NetworkDavTransport transport({kUser, kPassword, server().base()});
        CalDavDiscovery discovery(transport, clock);
        DavOutcome<QUrl> found;
        // Discovery from the bare server base must reach the same calendar, compared in
        // DavAddress::canonical form.
        discovery.find(server().base(), "alertes", found.callback());
        QVERIFY(found.arrived());
        QVERIFY2(found.result->ok(), qPrintable(found.error().text));
        QCOMPARE(found.value(), DavAddress::canonical(calendar()));
    }

    void aRefusedPasswordEndsTheRequestWithTheReason_data() {
        QTest::addColumn<QString>("user");
        QTest::addColumn<QString>("password");
        // clang-format off
        QTest::newRow("wrong password") << kUser << "mot de passe a €";
        QTest::newRow("unknown user") << "inconnu" << kPassword;
        // No credentials at all must also end in a 401 refusal.
        QTest::newRow("none") << "" << "";
        // clang-format on
    }
    void aRefusedPasswordEndsTheRequestWithTheReason() {
        QFETCH(QString, user);
        QFETCH(QString, password);
        const DavError error = stateError(user, password);
        QCOMPARE(error.kind, DavError::Kind::Refused);
        QCOMPARE(error.status, 401);
        QVERIFY2(error.text.startsWith("identifiant ou mot de passe refusé"), qPrintable(error.text));
        // A refused password is not worth retrying later.
        QVERIFY(!error.mayRetryLater());
    }

    void anotherUsersCalendarIsForbidden() {
        // Valid credentials for another account: the server answers 403, not 401.
        const DavError error = stateError("paul", "autre");
        QCOMPARE(error.kind, DavError::Kind::Refused);
        QCOMPARE(error.status, 403);
    }
};

QTEST_GUILESS_MAIN(TestCalDavPassword)
#include "tst_caldavpassword.moc"
