#include "platform/fake/fakeplatform.h"
#include "support/caldavserver.h"
#include "support/davoutcome.h"
#include "support/fakesecretstore.h"
#include "support/secretservicesession.h"
#include "support/secretstorecalls.h"
#include "sync/caldavcollection.h"
#include "sync/keychainsecretstore.h"
#include "sync/networkdavtransport.h"

#include <QTest>

#include <memory>

// The account's password in a real Secret Service: Debian's GNOME Keyring on a session bus of the test's
// own, its login keyring unlocked. Every behaviour is asked of KeychainSecretStore and of the fake that the
// sync's tests use, so that the fake answers as the real store does.
namespace {
using Password = SecretStore::Password;
using Operation = SecretStore::Operation;
} // namespace

class TestSecretStore : public QObject {
    Q_OBJECT

    SecretServiceSession session{SecretServiceSession::Kind::UnlockedKeyring};
    std::unique_ptr<SecretStore> store;
    FakeSecretStore* fake = nullptr;

    bool real() const {
        QFETCH_GLOBAL(bool, keychain);
        return keychain;
    }
    std::unique_ptr<SecretStore> makeStore() {
        if (real())
            return std::make_unique<KeychainSecretStore>();
        auto made = std::make_unique<FakeSecretStore>();
        fake = made.get();
        return made;
    }
    // An account of this test's own: the keyring is shared by every test of the run.
    static QString account(const QString& user = QStringLiteral("marie")) {
        return user + QStringLiteral("@https://cal.example.org/dav/#") +
               QLatin1String(QTest::currentTestFunction()) + QLatin1Char('/') +
               QLatin1String(QTest::currentDataTag());
    }

private slots:
    void initTestCase_data() {
        QTest::addColumn<bool>("keychain");
        QTest::newRow("keychain") << true;
        QTest::newRow("fake") << false;
    }

    void initTestCase() {
        QString why;
        QVERIFY2(session.start(&why), qPrintable(why));
    }
    void init() { store = makeStore(); }
    void cleanup() {
        store.reset();
        fake = nullptr;
    }

    void aWrittenPasswordIsReadBack_data() {
        QTest::addColumn<QString>("password");
        QTest::newRow("plain") << "motdepasse";
        QTest::newRow("accents, blanks, euro") << " mot de passe à €, « ç » ";
        QTest::newRow("beyond the BMP, quotes, backslash") << "🔑\"'\\;=&%1";
        QTest::newRow("long") << QString(2000, QLatin1Char('x'));
    }
    void aWrittenPasswordIsReadBack() {
        QFETCH(QString, password);
        const Done written = SecretStoreCalls::write(*store, account(), password);
        QVERIFY2(!written.refused(), qPrintable(SecretStoreCalls::why(written)));
        const auto read = SecretStoreCalls::read(*store, account());
        QVERIFY2(!read.refused(), qPrintable(SecretStoreCalls::why(read)));
        QCOMPARE(*read, Password(password));
    }

    void aNewPasswordTakesThePlaceOfTheOld() {
        QVERIFY(!SecretStoreCalls::write(*store, account(), "ancien").refused());
        QVERIFY(!SecretStoreCalls::write(*store, account(), "nouveau").refused());
        const auto read = SecretStoreCalls::read(*store, account());
        QVERIFY2(!read.refused(), qPrintable(SecretStoreCalls::why(read)));
        QCOMPARE(*read, Password("nouveau"));
    }

    void anAccountWithoutPasswordReadsNoneStored() {
        const auto read = SecretStoreCalls::read(*store, account());
        QVERIFY2(!read.refused(), qPrintable(SecretStoreCalls::why(read)));
        QCOMPARE(*read, Password());
    }

    void removingForgetsThePasswordAndMayBeRepeated() {
        QVERIFY(!SecretStoreCalls::write(*store, account(), "motdepasse").refused());
        for (int time = 0; time < 2; ++time) {
            const Done removed = SecretStoreCalls::remove(*store, account());
            QVERIFY2(!removed.refused(), qPrintable(SecretStoreCalls::why(removed)));
            const auto read = SecretStoreCalls::read(*store, account());
            QVERIFY2(!read.refused(), qPrintable(SecretStoreCalls::why(read)));
            QCOMPARE(*read, Password());
        }
    }

    // The same user on two servers, and two users on one: four passwords that never mix.
    void accountsAreKeptApart() {
        const QStringList accounts = {account("marie"), account("paul"),
                                      account("marie").replace("cal.example.org", "dav.example.net"),
                                      account("marie").replace("https:", "http:")};
        for (const QString& one : accounts)
            QVERIFY(!SecretStoreCalls::write(*store, one, "mdp de " + one).refused());
        QVERIFY(!SecretStoreCalls::remove(*store, accounts.first()).refused());
        QCOMPARE(*SecretStoreCalls::read(*store, accounts.first()), Password());
        for (const QString& other : accounts.mid(1))
            QCOMPARE(*SecretStoreCalls::read(*store, other), Password("mdp de " + other));
    }

    void anEmptyPasswordIsRefusedAndTheOldOneKept() {
        QVERIFY(!SecretStoreCalls::write(*store, account(), "motdepasse").refused());
        const Done written = SecretStoreCalls::write(*store, account(), "");
        QCOMPARE(SecretStoreCalls::why(written), SecretStore::emptyPassword().reason);
        QCOMPARE(written.refusal().cause, Refusal::Cause::Refused);
        QCOMPARE(*SecretStoreCalls::read(*store, account()), Password("motdepasse"));
    }

    void aStoreThatAnswersIsAvailable() {
        const Done available = SecretStoreCalls::available(*store);
        QVERIFY2(!available.refused(), qPrintable(SecretStoreCalls::why(available)));
    }

    // Destroying the store gives up every answer still on its way; a store made afterwards works (and
    // QtKeychain, which runs its operations one after another, has ended the earlier ones by its answer).
    void aDestroyedStoreAnswersNoMore() {
        QVERIFY(!SecretStoreCalls::write(*store, account(), "motdepasse").refused());
        int answers = 0;
        store->read(account(), [&](const Refusable<Password>&) { ++answers; });
        store->write(account(), "autre", [&](const Done&) { ++answers; });
        store->remove(account(), [&](const Done&) { ++answers; });
        store->available([&](const Done&) { ++answers; });
        store = makeStore();
        const auto read = SecretStoreCalls::read(*store, account());
        QVERIFY2(!read.refused(), qPrintable(SecretStoreCalls::why(read)));
        QCOMPARE(answers, 0);
        // Each operation asked before the store went was carried out all the same.
        QCOMPARE(*read, Password());
    }

    // The password is in the Secret Service, where any of its clients finds it under QtKeychain's
    // attributes, and nowhere in a file in clear.
    void thePasswordIsInTheSecretServiceAndInNoFile() {
        if (!real())
            QSKIP("the fake keeps its passwords in memory");
        const QString password = QStringLiteral("ne s'écrit dans aucun fichier");
        QVERIFY(!SecretStoreCalls::write(*store, account(), password).refused());
        QCOMPARE(SecretServiceSession::lookup({"user", account(), "server", KeychainSecretStore::kService}),
                 std::optional<QString>(password));
        QCOMPARE(session.filesInHomeHolding(password.toUtf8()), QStringList());
        const QStringList files = session.filesInHome();
        for (const QString& file : files)
            QVERIFY2(file.startsWith(".local/share/keyrings/"), qPrintable(files.join(", ")));
    }

    // The whole path of the password: kept in the keyring, read back and taken by a server that checks it
    // (Radicale with an htpasswd file).
    void aKeptPasswordOpensTheCalendar() {
        if (!real())
            QSKIP("the fake's password opens nothing");
        const QString user = QStringLiteral("hélène");
        const QString password = QStringLiteral("mot de passe à €");
        CalDavServer server(CalDavServer::Kind::Radicale, {{user, password}});
        QString why;
        QVERIFY2(server.start(&why), qPrintable(why));
        const QUrl calendar = server.makeCalendar(user, password, "alertes");
        QVERIFY(!calendar.isEmpty());

        const QString serverAccount = user + QLatin1Char('@') + server.base().toString();
        QVERIFY(!SecretStoreCalls::write(*store, serverAccount, password).refused());
        KeychainSecretStore later; // as the sync finds it at its next start
        const auto kept = SecretStoreCalls::read(later, serverAccount);
        QVERIFY2(!kept.refused() && kept->has_value(), qPrintable(SecretStoreCalls::why(kept)));

        FakeClock clock;
        NetworkDavTransport transport({user, **kept, calendar});
        CalDavCollection collection(transport, clock, calendar);
        DavOutcome<DavCollectionState> state;
        collection.fetchState(state.callback());
        QVERIFY(state.arrived());
        QVERIFY2(state.result->ok(), qPrintable(state.error().text));
    }

    // Left locked (the user did not unlock it when asked): a password behind the lock is no "none stored".
    // Last: the test's keyring stays locked.
    void aLockedKeyringRefusesWhatItHolds() {
        QVERIFY(!SecretStoreCalls::write(*store, account(), "motdepasse").refused());
        if (real())
            QVERIFY(session.lockKeyring());
        else
            fake->keyringLocked = true;

        const auto read = SecretStoreCalls::read(*store, account());
        QCOMPARE(SecretStoreCalls::why(read), SecretStore::locked(Operation::Read).reason);
        QVERIFY(read.refusal().temporary());

        const Done written = SecretStoreCalls::write(*store, account(), "nouveau");
        QCOMPARE(SecretStoreCalls::why(written), SecretStore::locked(Operation::Write).reason);
        QVERIFY(written.refusal().temporary());

        const Done removed = SecretStoreCalls::remove(*store, account());
        QCOMPARE(SecretStoreCalls::why(removed), SecretStore::locked(Operation::Remove).reason);
        QVERIFY(removed.refusal().temporary());

        // Nothing there behind the lock: none stored. And the store still answers.
        QCOMPARE(*SecretStoreCalls::read(*store, account("paul")), Password());
        QVERIFY(!SecretStoreCalls::available(*store).refused());
    }
};

QTEST_GUILESS_MAIN(TestSecretStore)
#include "tst_secretstore.moc"
