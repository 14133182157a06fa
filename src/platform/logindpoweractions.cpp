/*
 * Sends logind's power and session requests as blocking method calls on the given bus and turns
 * each reply into a Done. PowerOff, Reboot and Suspend go straight to the Manager through
 * callManager. Log-off first asks the Manager for this process's session object and terminates it,
 * then falls back on TerminateSession with the environment's session id. A bus that is not
 * connected is reported as a temporary refusal before any call is built.
 */
#include "platform/logindpoweractions.h"

#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusReply>

#include <unistd.h>

namespace {
const QString service = QStringLiteral("org.freedesktop.login1");
const QString managerPath = QStringLiteral("/org/freedesktop/login1");
const QString managerInterface = QStringLiteral("org.freedesktop.login1.Manager");
const QString sessionInterface = QStringLiteral("org.freedesktop.login1.Session");

// An error reply becomes a Refusal with the default cause, Refused, whose reason is the error's
// message or, when that is empty, the error's name; any other reply counts as done.
Done outcomeOf(const QDBusMessage& reply) {
    if (reply.type() == QDBusMessage::ErrorMessage)
        return Refusal{reply.errorMessage().isEmpty() ? reply.errorName() : reply.errorMessage()};
    return {};
}

Refusal busUnreachable() {
    return {QStringLiteral("Le bus système D-Bus est injoignable."), Refusal::Cause::Temporary};
}
} // namespace

LogindPowerActions::LogindPowerActions(QDBusConnection bus) : bus_(std::move(bus)) {}

Done LogindPowerActions::callManager(const QString& method, const QVariantList& arguments) {
    if (!bus_.isConnected())
        return busUnreachable();
    QDBusMessage call = QDBusMessage::createMethodCall(service, managerPath, managerInterface, method);
    call.setArguments(arguments);
    return outcomeOf(bus_.call(call));
}

Done LogindPowerActions::powerOff() {
    return callManager(QStringLiteral("PowerOff"), {false});
}

Done LogindPowerActions::reboot() {
    return callManager(QStringLiteral("Reboot"), {false});
}

Done LogindPowerActions::suspend() {
    return callManager(QStringLiteral("Suspend"), {false});
}

Done LogindPowerActions::logOff() {
    if (!bus_.isConnected())
        return busUnreachable();
    // The session of this process; a program started outside any session falls back on $XDG_SESSION_ID.
    QDBusMessage find = QDBusMessage::createMethodCall(service, managerPath, managerInterface,
                                                       QStringLiteral("GetSessionByPID"));
    find.setArguments({quint32(::getpid())});
    const QDBusReply<QDBusObjectPath> session = bus_.call(find);
    // A valid reply carries the session's object path, and Terminate is sent to that object on the
    // Session interface.
    if (session.isValid()) {
        const QDBusMessage terminate = QDBusMessage::createMethodCall(
            service, session.value().path(), sessionInterface, QStringLiteral("Terminate"));
        return outcomeOf(bus_.call(terminate));
    }
    const QString sessionId = qEnvironmentVariable("XDG_SESSION_ID");
    // When GetSessionByPID failed and no XDG_SESSION_ID is set, the refusal carries the lookup's
    // own D-Bus error message.
    if (sessionId.isEmpty())
        return Refusal{session.error().message()};
    return callManager(QStringLiteral("TerminateSession"), {sessionId});
}
