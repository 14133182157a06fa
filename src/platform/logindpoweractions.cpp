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

std::optional<QString> failureOf(const QDBusMessage& reply) {
    if (reply.type() == QDBusMessage::ErrorMessage)
        return reply.errorMessage().isEmpty() ? reply.errorName() : reply.errorMessage();
    return std::nullopt;
}
} // namespace

LogindPowerActions::LogindPowerActions(QDBusConnection bus) : bus_(std::move(bus)) {}

std::optional<QString> LogindPowerActions::callManager(const QString& method, const QVariantList& arguments) {
    if (!bus_.isConnected())
        return QStringLiteral("Le bus système D-Bus est injoignable.");
    QDBusMessage call = QDBusMessage::createMethodCall(service, managerPath, managerInterface, method);
    call.setArguments(arguments);
    return failureOf(bus_.call(call));
}

std::optional<QString> LogindPowerActions::powerOff() {
    return callManager(QStringLiteral("PowerOff"), {false});
}

std::optional<QString> LogindPowerActions::reboot() {
    return callManager(QStringLiteral("Reboot"), {false});
}

std::optional<QString> LogindPowerActions::suspend() {
    return callManager(QStringLiteral("Suspend"), {false});
}

std::optional<QString> LogindPowerActions::logOff() {
    if (!bus_.isConnected())
        return QStringLiteral("Le bus système D-Bus est injoignable.");
    // The session of this process; a program started outside any session falls back on $XDG_SESSION_ID.
    QDBusMessage find = QDBusMessage::createMethodCall(service, managerPath, managerInterface,
                                                       QStringLiteral("GetSessionByPID"));
    find.setArguments({quint32(::getpid())});
    const QDBusReply<QDBusObjectPath> session = bus_.call(find);
    if (session.isValid()) {
        const QDBusMessage terminate = QDBusMessage::createMethodCall(
            service, session.value().path(), sessionInterface, QStringLiteral("Terminate"));
        return failureOf(bus_.call(terminate));
    }
    const QString sessionId = qEnvironmentVariable("XDG_SESSION_ID");
    if (sessionId.isEmpty())
        return session.error().message();
    return callManager(QStringLiteral("TerminateSession"), {sessionId});
}
