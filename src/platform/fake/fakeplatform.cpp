/*
 * Implements the recording and answering parts of the test doubles. Settings are kept by
 * case-folded path, with refused prefixes. The desktop logs each command line it is asked to
 * start. The dialogs take prepared answers from queues. The file system fails one chosen
 * atomic-write step once a set number of writes have passed it.
 */
#include "platform/fake/fakeplatform.h"

std::optional<QString> FakeSettingsStore::read(const QString& path) const {
    const auto it = values_.constFind(path.toCaseFolded());
    return it == values_.cend() ? std::nullopt : std::optional<QString>(*it);
}

// A plain prefix test on the folded path: refuseWritesUnder("Machine/") refuses "machine/Run" and
// also "MACHINE/x".
bool FakeSettingsStore::refused(const QString& path) const {
    const QString folded = path.toCaseFolded();
    for (const QString& prefix : refused_)
        if (folded.startsWith(prefix))
            return true;
    return false;
}

bool FakeSettingsStore::write(const QString& path, const QString& value) {
    writes.append(path + QLatin1Char('=') + value);
    if (refused(path))
        return false;
    values_.insert(path.toCaseFolded(), value);
    return true;
}

bool FakeSettingsStore::remove(const QString& path) {
    if (refused(path))
        return false;
    // False also when the path held nothing, so a test cannot tell a refusal from a missing value
    // by the result alone.
    return values_.remove(path.toCaseFolded()) > 0;
}

Done FakeDesktop::runCommandLine(const QString& commandLine, WindowMode mode) {
    commands.append(commandLine);
    modes.append(mode);
    if (runner)
        return runner(commandLine);
    return {};
}

Dialogs::Answer FakeDialogs::messageBox(const Message& message) {
    messages.append(message);
    if (onMessage)
        onMessage(message);
    // An Ok box answers Ok; any other box answers its default, so a Yes/No box with default No
    // answers No.
    if (answers.empty())
        return message.buttons == Buttons::Ok ? Answer::Ok : message.defaultAnswer;
    const Answer answer = answers.front();
    answers.pop_front();
    return answer;
}

std::optional<QString> FakeDialogs::inputBox(const QString& prompt, const QString& title, const QString&) {
    prompts.append(title + QLatin1Char('|') + prompt);
    if (inputs.empty())
        return std::nullopt;
    // A queued empty answer stands for a cancelled box; either way the entry is used up.
    const bool cancelled = !inputs.front().has_value();
    const QString text = cancelled ? QString() : *inputs.front();
    inputs.pop_front();
    return cancelled ? std::nullopt : std::optional<QString>(text);
}

namespace {
// Both file dialogs share this one queue, so open and save answers are taken in the order the
// dialogs appear.
std::optional<QString> nextAnswer(std::deque<std::optional<QString>>& answers) {
    if (answers.empty())
        return std::nullopt;
    const std::optional<QString> answer = answers.front();
    answers.pop_front();
    return answer;
}
} // namespace

std::optional<QString> FakeDialogs::openFileName(const QString& title, const QString& folder,
                                                 const QString& filter) {
    fileQuestions.append(QStringList{QStringLiteral("open"), title, folder, filter}.join(QLatin1Char('|')));
    return nextAnswer(fileNames);
}

std::optional<QString> FakeDialogs::saveFileName(const QString& title, const QString& suggestedPath,
                                                 const QString& filter, const QString&) {
    fileQuestions.append(
        QStringList{QStringLiteral("save"), title, suggestedPath, filter}.join(QLatin1Char('|')));
    return nextAnswer(fileNames);
}

// With failAt = Write and remainingSuccesses = 1, the first write passes its Write step and the
// count drops to 0; the second fails there with errorNumber.
int FailingFileSystem::injectedFailure(WriteStep step) const {
    if (!failAt || *failAt != step)
        return 0;
    if (remainingSuccesses > 0) {
        // The cast is needed because the hook is const in the base class, yet the count must drop.
        if (step == *failAt)
            --const_cast<FailingFileSystem*>(this)->remainingSuccesses;
        return 0;
    }
    return errorNumber;
}
