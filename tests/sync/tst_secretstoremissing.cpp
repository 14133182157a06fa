#include "support/fakesecretstore.h"
#include "support/secretservicesession.h"
#include "support/secretstorecalls.h"
#include "sync/keychainsecretstore.h"

#include <QTest>

#include <memory>

// No secret store in the session: every operation is refused with the French reason, and nothing is
// written in a file instead. Run three times by CTest, since a process keeps the first session bus it
// finds and QtKeychain the first store it chose: ILVANE_SECRET_SESSION=nobus without a session bus, =bus
// on a bus where no Secret Service answers, =kwallet on that bus in a KDE session, where QtKeychain looks
// for KWallet and, had its plain-text fallback been on, would have written the password in a file.
namespace {
using Operation = SecretStore::Operation;
const QString kAccount = QStringLiteral("marie@https://cal.example.org/dav/");
const QString kPassword = QStringLiteral("jamais dans un fichier");
} // namespace

class TestSecretStoreMissing : public QObject {
    Q_OBJECT

    SecretServiceSession session{qgetenv("ILVANE_SECRET_SESSION") == "nobus"
                                     ? SecretServiceSession::Kind::NoBus
                                     : SecretServiceSession::Kind::BusWithoutService};
    std::unique_ptr<SecretStore> store;

    static void compareRefusal(const Done& answer, const Refusal& expected) {
        QCOMPARE(SecretStoreCalls::why(answer), expected.reason);
        QCOMPARE(answer.refusal().cause, expected.cause);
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
        if (qgetenv("ILVANE_SECRET_SESSION") == "kwallet") {
            qputenv("XDG_CURRENT_DESKTOP", "KDE");
            qputenv("KDE_SESSION_VERSION", "4");
        }
    }
    void init() {
        QFETCH_GLOBAL(bool, keychain);
        if (keychain) {
            store = std::make_unique<KeychainSecretStore>();
        } else {
            auto fake = std::make_unique<FakeSecretStore>();
            fake->answering = false;
            store = std::move(fake);
        }
    }
    void cleanup() {
        store.reset();
        // Nothing anywhere in HOME: no plain-text file took the place of the store.
        QCOMPARE(session.filesInHome(), QStringList());
    }

    void theStoreSaysAtOnceThatItIsMissing() {
        const Done available = SecretStoreCalls::available(*store);
        compareRefusal(available,
                       {"Aucun trousseau de mots de passe (Secret Service) ne répond dans cette "
                        "session : Ilvane ne peut pas garder le mot de passe. Démarrez le trousseau "
                        "du bureau (GNOME Keyring, KWallet) ou synchronisez sans nom d'utilisateur.",
                        Refusal::Cause::Temporary});
    }

    void writingIsRefusedWithTheSameReason() {
        const Done written = SecretStoreCalls::write(*store, kAccount, kPassword);
        compareRefusal(written, SecretStore::missing(Operation::Write));
        QCOMPARE(SecretStoreCalls::why(written), SecretStoreCalls::why(SecretStoreCalls::available(*store)));
    }

    void readingAndRemovingAreRefused() {
        const auto read = SecretStoreCalls::read(*store, kAccount);
        QCOMPARE(SecretStoreCalls::why(read), SecretStore::missing(Operation::Read).reason);
        QVERIFY(read.refusal().temporary());
        compareRefusal(SecretStoreCalls::remove(*store, kAccount), SecretStore::missing(Operation::Remove));
    }
};

QTEST_GUILESS_MAIN(TestSecretStoreMissing)
#include "tst_secretstoremissing.moc"
