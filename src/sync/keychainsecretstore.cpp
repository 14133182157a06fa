#include "sync/keychainsecretstore.h"

#include <qt6keychain/keychain.h>

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusMetaType>
#include <QDBusObjectPath>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QMap>
#include <QTimer>

namespace {

const QString SecretService = QStringLiteral("org.freedesktop.secrets");
const QString SecretServicePath = QStringLiteral("/org/freedesktop/secrets");
const QString SecretServiceInterface = QStringLiteral("org.freedesktop.Secret.Service");

// A service that neither answers nor fails within this time is taken for absent. Starting GNOME Keyring
// on demand takes a fraction of it.
constexpr int kServiceTimeoutMs = 10 * 1000;

using Attributes = QMap<QString, QString>;

bool onSessionBus() {
    return QDBusConnection::sessionBus().isConnected();
}

} // namespace

const QString KeychainSecretStore::kService = QStringLiteral("com.dorvak.Ilvane");

KeychainSecretStore::KeychainSecretStore(QObject* parent) : QObject(parent) {
    qDBusRegisterMetaType<Attributes>();
}

void KeychainSecretStore::read(const QString& account, ReadCallback done) {
    if (!onSessionBus())
        return later([done] { done(missing(Operation::Read)); });
    start(new QKeychain::ReadPasswordJob(kService), account, [this, account, done](QKeychain::Job* job) {
        switch (job->error()) {
        case QKeychain::NoError:
            return done(Password(static_cast<QKeychain::ReadPasswordJob*>(job)->textData()));
        case QKeychain::EntryNotFound:
            // Also what libsecret says when the entry is locked and the user did not unlock it.
            return askLocked(account, [done](bool isLocked) {
                isLocked ? done(locked(Operation::Read)) : done(Password());
            });
        default:
            return refuse(Operation::Read, *job, [done](const Refusal& refusal) { done(refusal); });
        }
    });
}

void KeychainSecretStore::write(const QString& account, const QString& password, DoneCallback done) {
    if (password.isEmpty())
        return later([done] { done(emptyPassword()); });
    if (!onSessionBus())
        return later([done] { done(missing(Operation::Write)); });
    auto* job = new QKeychain::WritePasswordJob(kService);
    job->setTextData(password);
    start(job, account, [this, done](QKeychain::Job* ended) {
        if (ended->error() == QKeychain::NoError)
            return done(Done());
        refuse(Operation::Write, *ended, [done](const Refusal& refusal) { done(refusal); });
    });
}

void KeychainSecretStore::remove(const QString& account, DoneCallback done) {
    if (!onSessionBus())
        return later([done] { done(missing(Operation::Remove)); });
    start(new QKeychain::DeletePasswordJob(kService), account, [this, account, done](QKeychain::Job* job) {
        if (job->error() == QKeychain::NoError || job->error() == QKeychain::EntryNotFound) {
            // libsecret deletes what it finds unlocked, and says done when the entry stayed behind the lock.
            return askLocked(account, [done](bool isLocked) {
                isLocked ? done(locked(Operation::Remove)) : done(Done());
            });
        }
        refuse(Operation::Remove, *job, [done](const Refusal& refusal) { done(refusal); });
    });
}

void KeychainSecretStore::available(DoneCallback done) {
    askService([done](bool answers) { answers ? done(Done()) : done(missing(Operation::Write)); });
}

void KeychainSecretStore::start(QKeychain::Job* job, const QString& account,
                                std::function<void(QKeychain::Job*)> finished) {
    // No parent: libsecret holds on to the job until it answers, so it must outlive this store.
    job->setAutoDelete(true);
    job->setInsecureFallback(false);
    job->setKey(account);
    connect(job, &QKeychain::Job::finished, this, std::move(finished));
    job->start(); // answers from the event loop, never inside start()
}

void KeychainSecretStore::refuse(Operation operation, const QKeychain::Job& job, Answer answer) {
    switch (job.error()) {
    case QKeychain::NoBackendAvailable:
        return answer(missing(operation));
    case QKeychain::AccessDenied: // libsecret: the collection is locked; KWallet: the wallet stayed shut
    case QKeychain::AccessDeniedByUser:
        return answer(locked(operation));
    default:
        // QtKeychain tells the cause only in English words (no such name on the bus, no answer in time):
        // whether the service answers at all says it in French.
        askService([operation, answer, detail = job.errorString()](bool answers) {
            answer(answers ? failed(operation, detail) : missing(operation));
        });
    }
}

void KeychainSecretStore::askService(std::function<void(bool)> answered) {
    // Without a session bus Qt's call would never answer.
    if (!onSessionBus())
        return later([answered] { answered(false); });
    QDBusMessage get = QDBusMessage::createMethodCall(SecretService, SecretServicePath,
                                                      QStringLiteral("org.freedesktop.DBus.Properties"),
                                                      QStringLiteral("Get"));
    get << SecretServiceInterface << QStringLiteral("Collections");
    auto* watcher =
        new QDBusPendingCallWatcher(QDBusConnection::sessionBus().asyncCall(get, kServiceTimeoutMs), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this, [watcher, answered] {
        watcher->deleteLater();
        answered(!watcher->isError());
    });
}

void KeychainSecretStore::askLocked(const QString& account, std::function<void(bool)> answered) {
    QDBusMessage search = QDBusMessage::createMethodCall(
        SecretService, SecretServicePath, SecretServiceInterface, QStringLiteral("SearchItems"));
    const Attributes attributes{{QStringLiteral("user"), account}, {QStringLiteral("server"), kService}};
    search << QVariant::fromValue(attributes);
    auto* watcher =
        new QDBusPendingCallWatcher(QDBusConnection::sessionBus().asyncCall(search, kServiceTimeoutMs), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this, [watcher, answered] {
        watcher->deleteLater();
        const QDBusPendingReply<QList<QDBusObjectPath>, QList<QDBusObjectPath>> found = *watcher;
        answered(!found.isError() && !found.argumentAt<1>().isEmpty());
    });
}

void KeychainSecretStore::later(std::function<void()> call) {
    QTimer::singleShot(0, this, std::move(call));
}
