#pragma once

#include "sync/secretstore.h"

#include <QTest>

#include <functional>
#include <memory>
#include <optional>

// One call to a SecretStore, waited for: its answer, or a refusal that says it did not come exactly once,
// later, from the event loop (it came inside the call, never within the wait, or twice).
namespace SecretStoreCalls {

template <class Answer> Answer waitFor(const std::function<void(std::function<void(const Answer&)>)>& ask) {
    struct State {
        std::optional<Answer> answer;
        int calls = 0;
    };
    // Shared with the callback, which may still come after the wait gave up.
    const auto state = std::make_shared<State>();
    ask([state](const Answer& answer) {
        state->answer = answer;
        ++state->calls;
    });
    const bool insideTheCall = state->calls != 0;
    (void)QTest::qWaitFor([&] { return state->calls > 0; }, 60000);
    QTest::qWait(1); // a second answer would come now
    if (insideTheCall || state->calls != 1)
        return Refusal{QStringLiteral("not one answer from the event loop: %1 answers, %2 inside the call")
                           .arg(state->calls)
                           .arg(insideTheCall ? QStringLiteral("one") : QStringLiteral("none"))};
    return *state->answer;
}

inline Refusable<SecretStore::Password> read(SecretStore& store, const QString& account) {
    return waitFor<Refusable<SecretStore::Password>>([&](auto done) { store.read(account, done); });
}
inline Done write(SecretStore& store, const QString& account, const QString& password) {
    return waitFor<Done>([&](auto done) { store.write(account, password, done); });
}
inline Done remove(SecretStore& store, const QString& account) {
    return waitFor<Done>([&](auto done) { store.remove(account, done); });
}
inline Done available(SecretStore& store) {
    return waitFor<Done>([&](auto done) { store.available(done); });
}

// The reason of a refusal, for a failing check's message; empty when the answer is no refusal.
template <class Answer> QString why(const Answer& answer) {
    return answer.refused() ? answer.reason() : QString();
}

} // namespace SecretStoreCalls
