/*
 * Carries alert commands between a script and the running program over the session bus. On the
 * program's side, the adaptor answers ProgramFolder and ShowMainWindow at once. It refuses the
 * alert calls until serveAlerts has given it a context, and while no profile is chosen; each
 * refusal goes back as an error reply named Refused or Busy. On the script's side, the client
 * makes blocking calls to the fixed service and turns the replies back into ScriptedAlerts
 * outcomes and listings, telling the program's refusals apart from failures to reach it.
 */
#include "tray/alertbus.h"

#include "platform/clock.h"
#include "platform/platform.h"
#include "store/appcontext.h"
#include "store/appstate.h"
#include "tray/singleinstance.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusMetaType>
#include <QDBusReply>
#include <QDir>
#include <QFileInfo>
#include <QThread>

namespace AlertBus {

// canonicalFilePath gives an empty string for a folder that does not exist, so the absolute,
// cleaned path is used instead and a folder not yet made still compares equal to itself.
QString canonicalFolder(const QString& folder) {
    const QString canonical = QFileInfo(folder).canonicalFilePath();
    return canonical.isEmpty() ? QDir::cleanPath(QDir(folder).absolutePath()) : canonical;
}

} // namespace AlertBus

// The field order here must match operator>> below, index then date, time and message, which is
// the (isss) signature that scripts read.
QDBusArgument& operator<<(QDBusArgument& argument, const AlertBus::Listed& alert) {
    argument.beginStructure();
    argument << alert.index << alert.date << alert.time << alert.message;
    argument.endStructure();
    return argument;
}

const QDBusArgument& operator>>(const QDBusArgument& argument, AlertBus::Listed& alert) {
    argument.beginStructure();
    argument >> alert.index >> alert.date >> alert.time >> alert.message;
    argument.endStructure();
    return argument;
}

// --- The program's side ---

AlertBusAdaptor::AlertBusAdaptor(SingleInstance& guard, QString programFolder)
    : QDBusAbstractAdaptor(&guard), guard_(guard), programFolder_(std::move(programFolder)) {
    // Before the object is exported, so that its description names the type.
    qDBusRegisterMetaType<AlertBus::Listed>();
    // The list type needs its own registration because ListAlerts returns it.
    qDBusRegisterMetaType<QList<AlertBus::Listed>>();
}

void AlertBusAdaptor::serveAlerts(AppContext& context) {
    context_ = &context;
}

void AlertBusAdaptor::ShowMainWindow() {
    guard_.ShowMainWindow();
}

QString AlertBusAdaptor::ProgramFolder() const {
    return programFolder_;
}

// Any call that reaches the bus gets an error reply, which carries the French reason as its
// message.
void AlertBusAdaptor::refuse(const QDBusMessage& call, const QString& why, bool busy) {
    // Called from within the program, not over the bus: there is no one to answer.
    if (call.type() != QDBusMessage::MethodCallMessage)
        return;
    // A delayed reply keeps the bus from also sending the slot's return value as a normal reply,
    // so this error reply is the only answer the script gets.
    call.setDelayedReply(true);
    QDBusConnection::sessionBus().send(
        call.createErrorReply(busy ? AlertBus::BusyError : AlertBus::RefusedError, why));
}

std::optional<ScriptedAlerts> AlertBusAdaptor::alerts(const QDBusMessage& call) {
    // context_ stays null until serveAlerts, so calls that arrive while the program is still
    // starting are refused rather than dereferencing it.
    if (!context_) {
        refuse(call, QStringLiteral("Ilvane démarre encore : réessayez dans un instant."));
        return std::nullopt;
    }
    if (context_->state.ProfileFileName.isEmpty()) {
        refuse(call,
               QStringLiteral("Aucun profil n'est utilisé : choisissez-en un dans les options d'Ilvane."));
        return std::nullopt;
    }
    // A new ScriptedAlerts is built for each call from the current profile path, so a change of
    // the active profile is followed without telling the adaptor.
    return ScriptedAlerts(context_->platform.files, context_->state.profilePath());
}

int AlertBusAdaptor::AddAlert(const QString& date, const QString& time, const QString& message,
                              const QDBusMessage& call) {
    const auto served = alerts(call);
    if (!served)
        return 0;
    const ScriptedAlerts::Outcome outcome =
        served->add(date, time, message, context_->platform.clock.now().date());
    if (!outcome.done()) {
        refuse(call, outcome.refusal, outcome.busy);
        return 0;
    }
    // The signal is emitted on the guard, since a signal of the adaptor itself would go out on the
    // bus.
    emit guard_.alertsChanged();
    return outcome.index;
}

QList<AlertBus::Listed> AlertBusAdaptor::ListAlerts(const QDBusMessage& call) {
    const auto served = alerts(call);
    if (!served)
        return {};
    const ScriptedAlerts::Listing listing = served->list();
    if (!listing.refusal.isEmpty()) {
        refuse(call, listing.refusal);
        return {};
    }
    QList<AlertBus::Listed> alerts;
    alerts.reserve(listing.alerts.size());
    for (const ScriptedAlerts::Listed& listed : listing.alerts)
        alerts.append({listed.index, listed.row.date, listed.row.time, listed.row.message});
    return alerts;
}

void AlertBusAdaptor::RemoveAlert(int index, const QString& date, const QString& time, const QString& message,
                                  const QDBusMessage& call) {
    const auto served = alerts(call);
    if (!served)
        return;
    const ScriptedAlerts::Outcome outcome = served->remove(index, {date, time, message});
    if (!outcome.done()) {
        refuse(call, outcome.refusal, outcome.busy);
        return;
    }
    emit guard_.alertsChanged();
}

// --- A script's side ---

namespace {

// The call is synchronous: it waits until a reply comes or the bus gives an error reply instead.
QDBusMessage call(const QString& method, const QList<QVariant>& arguments = {}) {
    QDBusMessage message =
        QDBusMessage::createMethodCall(AlertBus::Service, AlertBus::ObjectPath, AlertBus::Interface, method);
    message.setArguments(arguments);
    return QDBusConnection::sessionBus().call(message);
}

// A refusal of the program, or a failure to reach it, from an error reply.
bool isRefusal(const QDBusMessage& reply) {
    // Any other error name, such as an unknown service or a timeout, counts as a failure to reach
    // the program.
    return reply.type() == QDBusMessage::ErrorMessage &&
           (reply.errorName() == AlertBus::RefusedError || reply.errorName() == AlertBus::BusyError);
}

bool isBusy(const QDBusMessage& reply) {
    return reply.type() == QDBusMessage::ErrorMessage && reply.errorName() == AlertBus::BusyError;
}

QString failureOf(const QDBusMessage& reply) {
    return QStringLiteral("Ilvane ne répond pas sur le bus de session : %1").arg(reply.errorMessage());
}

} // namespace

QString AlertBusClient::ownerFolder() {
    QDBusConnection bus = QDBusConnection::sessionBus();
    // The owner's registration is checked first, so that no call is sent to a name that nobody
    // owns.
    if (!bus.isConnected() || !bus.interface()->isServiceRegistered(AlertBus::Service).value())
        return {};
    const QDBusMessage reply = call(QStringLiteral("ProgramFolder"));
    // An error reply, or a reply without an argument, gives an empty folder, and the callers read
    // that as "no answer".
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty())
        return {};
    return reply.arguments().constFirst().toString();
}

bool AlertBusClient::servesFolder(const QString& programFolder) {
    QDBusConnection bus = QDBusConnection::sessionBus();
    // An owner that does not answer at once may be busy for a moment; it is given the time a later start
    // gives it, so that a command for its folder reaches it rather than only its file.
    for (int attempt = 0; attempt < 20; ++attempt) {
        if (!bus.isConnected() || !bus.interface()->isServiceRegistered(AlertBus::Service).value())
            return false;
        const QString owner = ownerFolder();
        // The owner answers with its canonical folder, so only this side's folder needs to be made
        // canonical before comparing.
        if (!owner.isEmpty())
            return owner == AlertBus::canonicalFolder(programFolder);
        QThread::msleep(100);
    }
    return false;
}

ScriptedAlerts::Outcome AlertBusClient::add(const QString& date, const QString& time,
                                            const QString& message) {
    const QDBusMessage reply = call(QStringLiteral("AddAlert"), {date, time, message});
    if (reply.type() == QDBusMessage::ReplyMessage && !reply.arguments().isEmpty())
        return {reply.arguments().constFirst().toInt(), {}};
    if (isRefusal(reply))
        return {0, reply.errorMessage(), isBusy(reply)};
    failure = failureOf(reply);
    return {0, failure};
}

ScriptedAlerts::Listing AlertBusClient::list() {
    const QDBusMessage reply = call(QStringLiteral("ListAlerts"));
    if (reply.type() == QDBusMessage::ReplyMessage && !reply.arguments().isEmpty()) {
        QList<AlertBus::Listed> alerts;
        // A list of structures arrives as a QDBusArgument and is unpacked through operator>> for
        // Listed.
        reply.arguments().constFirst().value<QDBusArgument>() >> alerts;
        ScriptedAlerts::Listing listing;
        for (const AlertBus::Listed& alert : alerts)
            listing.alerts.append({alert.index, {alert.date, alert.time, alert.message}});
        return listing;
    }
    if (isRefusal(reply))
        return {{}, reply.errorMessage()};
    failure = failureOf(reply);
    return {{}, failure};
}

ScriptedAlerts::Outcome AlertBusClient::remove(int index, const AlertRow& expected) {
    const QDBusMessage reply =
        call(QStringLiteral("RemoveAlert"), {index, expected.date, expected.time, expected.message});
    // RemoveAlert returns nothing, so any normal reply means the removal was done, and the index
    // asked for is echoed back.
    if (reply.type() == QDBusMessage::ReplyMessage)
        return {index, {}};
    if (isRefusal(reply))
        return {index, reply.errorMessage(), isBusy(reply)};
    // failure is set only on this path. A refusal is carried in the outcome alone.
    failure = failureOf(reply);
    return {index, failure};
}
