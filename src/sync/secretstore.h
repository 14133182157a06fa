#pragma once

#include "platform/refusable.h"

#include <QString>

#include <functional>
#include <optional>

// Where the password of a calendar account is kept: the desktop's secret store, never a settings file.
// An account is the text the sync builds to name it ("marie@https://cal.example.org/dav/").
//
// Every operation answers exactly once through its callback, later, from the event loop: never inside
// the call, and never after the store is destroyed (destroying it is how a caller gives up waiting; what
// was asked may still be carried out).
// A refusal carries a French reason; its cause is Temporary when the store is locked or does not answer
// (asking again later may do), Refused otherwise.
class SecretStore {
public:
    // The password read for an account; nullopt when none is stored, which is no refusal.
    using Password = std::optional<QString>;
    using ReadCallback = std::function<void(const Refusable<Password>&)>;
    using DoneCallback = std::function<void(const Done&)>;

    // What the reasons speak of: the operation that could not be done.
    enum class Operation { Read, Write, Remove };

    virtual ~SecretStore() = default;

    virtual void read(const QString& account, ReadCallback done) = 0;
    // Keeps `password` for `account`, in place of any password kept before. An empty password is
    // refused: there is nothing to keep.
    virtual void write(const QString& account, const QString& password, DoneCallback done) = 0;
    // Forgets the account's password; done as well when none was kept.
    virtual void remove(const QString& account, DoneCallback done) = 0;
    // Done when a secret store answers in this session; otherwise refused (Temporary) with the reason to
    // show before anything is asked of the user, as the command line and the window do when a user name
    // is given.
    virtual void available(DoneCallback done) = 0;

    // The reasons every store gives, in French.
    // No secret store answers in this session.
    static Refusal missing(Operation operation);
    // The store answers, but is locked (the user did not unlock it when asked).
    static Refusal locked(Operation operation);
    // The store refused for another reason; `detail` is its own words, kept in parentheses when given.
    static Refusal failed(Operation operation, const QString& detail);
    static Refusal emptyPassword();
};
