#pragma once

#include "sync/secretstore.h"

#include <QObject>
#include <QString>

#include <functional>

namespace QKeychain {
class Job;
}

// SecretStore in the desktop's secret store, through QtKeychain: the Secret Service (GNOME Keyring, or
// KWallet's service) through libsecret; on a Plasma session QtKeychain speaks to KWallet itself. Never a
// file: QtKeychain's plain-text fallback stays off, so that without a store every operation is refused.
//
// - The entry is QtKeychain's: attributes user = the account, server = kService (and type = plaintext),
//   labelled kService, in the store's default collection (GNOME Keyring's "login" keyring).
// - libsecret answers from GLib's main loop, which Qt's event loop runs on the main thread (Qt's GLib
//   event dispatcher): use this class on the main thread only.
// - QtKeychain runs one operation at a time for the whole program: an operation waits for those asked
//   before it.
// - A locked store: libsecret asks the desktop to unlock it (a dialog), and the answer waits for the user,
//   without a time limit. When the store stays locked, write is refused with SecretStore::locked, and so
//   are read and remove when the account's entry is there behind the lock (QtKeychain alone would answer
//   "none stored" and "done"): they ask the Secret Service itself whether it is.
class KeychainSecretStore final : public QObject, public SecretStore {
    Q_OBJECT
public:
    // The service under which the passwords are kept: the program's id.
    static const QString kService;

    explicit KeychainSecretStore(QObject* parent = nullptr);

    void read(const QString& account, ReadCallback done) override;
    void write(const QString& account, const QString& password, DoneCallback done) override;
    void remove(const QString& account, DoneCallback done) override;
    void available(DoneCallback done) override;

private:
    using Answer = std::function<void(const Refusal&)>;

    // Starts a job of QtKeychain's, answered in `finished` unless this store is gone by then; the job
    // deletes itself once it has ended, whether this store waits for it or not.
    void start(QKeychain::Job* job, const QString& account, std::function<void(QKeychain::Job*)> finished);
    // Why a job of QtKeychain's ended in error, in French.
    void refuse(Operation operation, const QKeychain::Job& job, Answer answer);
    // Whether the session's Secret Service answers a question of its own.
    void askService(std::function<void(bool answers)> answered);
    // After "none stored" or "removed": whether the account's entry is there after all, locked.
    void askLocked(const QString& account, std::function<void(bool locked)> answered);
    void later(std::function<void()> call);
};
