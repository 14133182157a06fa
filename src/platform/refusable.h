#pragma once

#include <QString>

#include <optional>
#include <utility>
#include <variant>

// The French reason why the program refused to do something: what the user reads, in a message box, on
// standard error or as a D-Bus error's message.
struct Refusal {
    // Why it was refused: the command line ends with a code of its own for each.
    enum class Cause {
        // What was asked cannot be done (a malformed date, an alert that has gone, a profile too large).
        Refused,
        // Nothing was wrong with what was asked: something it needs is out of reach for now (the running
        // program not answering, a calendar server away or busy, the secret store locked), and asking again
        // later may do.
        Temporary,
        // Nothing was wrong with what was asked: another writer holds the profile (or its sync) this very
        // moment, and asking again in a moment may do.
        Busy,
        // A file could not be read or written; the reason is the system's.
        File,
        // Another program refused or answered what cannot be understood (a calendar server: the password,
        // the rights, an unreadable answer); asking again gives the same until something changes there.
        Remote,
        // The user has a word to say before it is done (a sync that would delete many alerts): asked again
        // with the user's yes, it is.
        Confirmation,
    };

    QString reason;
    Cause cause = Cause::Refused;

    // Whether asking again later may do.
    bool temporary() const { return cause == Cause::Temporary || cause == Cause::Busy; }
};

// What an operation that can be refused gives back: its value, or the reason it was refused. Every
// operation of the program's own that can be refused with a reason answers this way; a caller that does
// not look at the answer is told so by the compiler.
template <class T> class [[nodiscard]] Refusable {
public:
    Refusable(T value) : state_(std::move(value)) {}
    Refusable(Refusal refusal) : state_(std::move(refusal)) {}

    bool refused() const { return std::holds_alternative<Refusal>(state_); }
    explicit operator bool() const { return !refused(); }

    const T& value() const& { return std::get<T>(state_); }
    T& value() & { return std::get<T>(state_); }
    T&& value() && { return std::get<T>(std::move(state_)); }
    const T& operator*() const& { return value(); }
    T& operator*() & { return value(); }
    const T* operator->() const { return &value(); }
    T* operator->() { return &value(); }

    const QString& reason() const { return refusal().reason; }
    const Refusal& refusal() const { return std::get<Refusal>(state_); }

private:
    std::variant<T, Refusal> state_;
};

// An operation that gives nothing back: done, or refused with a reason.
template <> class [[nodiscard]] Refusable<void> {
public:
    Refusable() = default;
    Refusable(Refusal refusal) : refusal_(std::move(refusal)) {}

    bool refused() const { return refusal_.has_value(); }
    explicit operator bool() const { return !refused(); }
    const QString& reason() const { return refusal_->reason; }
    const Refusal& refusal() const { return *refusal_; }

private:
    std::optional<Refusal> refusal_;
};

using Done = Refusable<void>;
