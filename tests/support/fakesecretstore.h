#pragma once

#include "sync/secretstore.h"

#include <QMap>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QTimer>

#include <optional>

// A SecretStore for tests: the passwords in a map, answered as the desktop's store answers them: later,
// from the event loop, none after the fake is destroyed, with the same reasons. It can be told that no
// store answers in the session, that the store is locked, or to refuse every operation with a reason.
class FakeSecretStore final : public SecretStore {
public:
    QMap<QString, QString> passwords; // by account
    bool answering = true;            // false: no secret store in this session
    bool keyringLocked = false;       // locked, and the user did not unlock it when asked
    std::optional<Refusal> refusal;   // given to read, write and remove when set
    QStringList asked;                // "read <account>", "write <account>", "remove <account>", "available"

    void read(const QString& account, ReadCallback done) override {
        asked << QStringLiteral("read ") + account;
        Refusable<Password> answer = Password();
        if (const auto refused = refusalOf(Operation::Read))
            answer = *refused;
        else if (passwords.contains(account))
            answer = keyringLocked ? Refusable<Password>(locked(Operation::Read))
                                   : Refusable<Password>(Password(passwords.value(account)));
        later([done, answer] { done(answer); });
    }

    void write(const QString& account, const QString& password, DoneCallback done) override {
        asked << QStringLiteral("write ") + account;
        Done answer;
        if (password.isEmpty())
            answer = emptyPassword();
        else if (const auto refused = refusalOf(Operation::Write))
            answer = *refused;
        else if (keyringLocked)
            answer = locked(Operation::Write);
        else
            passwords.insert(account, password);
        later([done, answer] { done(answer); });
    }

    void remove(const QString& account, DoneCallback done) override {
        asked << QStringLiteral("remove ") + account;
        Done answer;
        if (const auto refused = refusalOf(Operation::Remove))
            answer = *refused;
        else if (keyringLocked && passwords.contains(account))
            answer = locked(Operation::Remove);
        else
            passwords.remove(account);
        later([done, answer] { done(answer); });
    }

    void available(DoneCallback done) override {
        asked << QStringLiteral("available");
        const Done answer = answering ? Done() : Done(missing(Operation::Write));
        later([done, answer] { done(answer); });
    }

private:
    std::optional<Refusal> refusalOf(Operation operation) const {
        if (!answering)
            return missing(operation);
        return refusal;
    }
    void later(std::function<void()> call) { QTimer::singleShot(0, &context_, std::move(call)); }

    QObject context_; // the answers still on their way go with it
};
