/*
 * Both ends of the program's session-bus interface. Shared helpers canonicalise folders, register
 * the argument types, retry a call for up to twenty tries and map each refusal cause to an error
 * name and back. The adaptor serves calls in the running program: each alert slot gets a fresh
 * ScriptedAlerts through alerts(), every refusal goes out through refuse as an error reply, and
 * each successful change emits the guard's alertsChanged. The client side sends the same calls
 * from a script and turns the replies back into numbers, listings or refusals, with any error name
 * outside the table read as a temporary refusal.
 */
#include "remote/alertbus.h"

#include "platform/platform.h"
#include "remote/scriptedalerts.h"
#include "remote/singleinstance.h"
#include "store/appcontext.h"
#include "store/appstate.h"
#include "sync/syncservice.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusMetaType>
#include <QDir>
#include <QFileInfo>
#include <QThread>

namespace AlertBus {

QString canonicalFolder(const QString& folder) {
    // canonicalFilePath is empty for a path that does not exist; the cleaned absolute path then
    // stands in, so both ways of writing a missing folder still compare equal.
    const QString canonical = QFileInfo(folder).canonicalFilePath();
    return canonical.isEmpty() ? QDir::cleanPath(QDir(folder).absolutePath()) : canonical;
}

void registerTypes() {
    // Registering more than once is harmless, which lets the adaptor and every client call do it
    // first.
    qDBusRegisterMetaType<Listed>();
    qDBusRegisterMetaType<QList<Listed>>();
    qDBusRegisterMetaType<QList<QByteArray>>();
}

bool askPatiently(const std::function<bool()>& answered) {
    // The first try is immediate and each later one waits 100 ms, so there are at most 19 pauses
    // of about 1.9 seconds, plus the time the calls themselves take. The calling thread is blocked
    // meanwhile.
    for (int attempt = 0; attempt < 20; ++attempt) {
        if (attempt > 0)
            QThread::msleep(100);
        if (answered())
            return true;
    }
    return false;
}

namespace {

// Each cause of a refusal and the error it is sent as, both ways.
// clang-format off
const std::pair<Refusal::Cause, const QString*> ErrorNames[] = {
    {Refusal::Cause::Refused, &RefusedError},
    {Refusal::Cause::Busy, &BusyError},
    {Refusal::Cause::Temporary, &TryLaterError},
    {Refusal::Cause::File, &FileError},
    {Refusal::Cause::Remote, &RemoteError},
    {Refusal::Cause::Confirmation, &ConfirmationNeededError},
};
// clang-format on

} // namespace

QString errorNameOf(Refusal::Cause cause) {
    // A cause missing from the table is sent as Refused.
    for (const auto& [named, name] : ErrorNames)
        if (named == cause)
            return *name;
    return RefusedError;
}

std::optional<Refusal::Cause> causeOf(const QString& errorName) {
    // Only the six names in the table match; any other error name, and the empty one, gives
    // nothing.
    for (const auto& [cause, name] : ErrorNames)
        if (*name == errorName)
            return cause;
    return std::nullopt;
}

} // namespace AlertBus

QDBusArgument& operator<<(QDBusArgument& argument, const AlertBus::Listed& alert) {
    argument.beginStructure();
    // The order of the four fields is the wire layout (isss) and must stay the same in both
    // operators.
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
    // Before the object is exported, so that its description names the types.
    AlertBus::registerTypes();
}

void AlertBusAdaptor::serveAlerts(AppContext& context) {
    // The pointer is kept, not owned, and the context must outlive the calls served through it.
    context_ = &context;
}

void AlertBusAdaptor::serveSync(SyncService& sync) {
    sync_ = &sync;
}

QString AlertBusAdaptor::Synchronize(const QDBusMessage& call) {
    if (!sync_) {
        refuse(call, {QStringLiteral("Ilvane démarre encore : réessayez dans un instant."),
                      Refusal::Cause::Temporary});
        return {};
    }
    // The answer comes when the sync has ended.
    call.setDelayedReply(true);
    // The call is captured by value so that the reply can still be built from it after this slot
    // has returned.
    sync_->syncNow([call](const Refusable<SyncResult>& result) {
        if (result.refused()) {
            refuse(call, result.refusal());
            return;
        }
        // The report's lines are joined with line feeds into the one string the method answers.
        QDBusConnection::sessionBus().send(call.createReply(result->report().join(QLatin1Char('\n'))));
    });
    // The return value is not sent, since the reply was made delayed.
    return {};
}

void AlertBusAdaptor::CalendarChanged() {
    // Before serveSync the notice is dropped without an error reply.
    if (sync_)
        sync_->settingsChanged();
}

void AlertBusAdaptor::ShowMainWindow() {
    guard_.ShowMainWindow();
}

QString AlertBusAdaptor::ProgramFolder() const {
    return programFolder_;
}

void AlertBusAdaptor::refuse(const QDBusMessage& call, const Refusal& refusal) {
    // Called from within the program, not over the bus: there is no one to answer.
    if (call.type() != QDBusMessage::MethodCallMessage)
        return;
    // A delayed reply stops the bus from also sending the slot's return value as a normal reply
    // after this error.
    call.setDelayedReply(true);
    QDBusConnection::sessionBus().send(
        call.createErrorReply(AlertBus::errorNameOf(refusal.cause), refusal.reason));
}

std::unique_ptr<ScriptedAlerts> AlertBusAdaptor::alerts(const QDBusMessage& call) {
    if (!context_) {
        refuse(call, {QStringLiteral("Ilvane démarre encore : réessayez dans un instant."),
                      Refusal::Cause::Temporary});
        return nullptr;
    }
    // Without a profile file name there is nothing to change; the refusal is sent with no cause
    // given.
    if (context_->state.ProfileFileName.isEmpty()) {
        refuse(call,
               {QStringLiteral("Aucun profil n'est utilisé : choisissez-en un dans les options d'Ilvane.")});
        return nullptr;
    }
    // A new ScriptedAlerts for each call reads the profile afresh, using the profile path as it is
    // at the time of the call.
    return std::make_unique<ScriptedAlerts>(context_->platform.files, context_->state.profilePath(),
                                            context_->platform.clock);
}

int AlertBusAdaptor::AddAlert(const QString& date, const QString& time, const QString& message,
                              const QDBusMessage& call) {
    const auto served = alerts(call);
    // The 0 is never seen by the caller, since the error reply has already been sent.
    if (!served)
        return 0;
    const Refusable<int> added = served->add(date, time, message);
    if (added.refused()) {
        refuse(call, added.refusal());
        return 0;
    }
    // The signal is emitted only after the change has been made.
    emit guard_.alertsChanged();
    return *added;
}

int AlertBusAdaptor::AddRecords(const QList<QByteArray>& records, const QDBusMessage& call) {
    const auto served = alerts(call);
    if (!served)
        return 0;
    QList<AlertRecord> decoded;
    decoded.reserve(records.size());
    for (const QByteArray& bytes : records) {
        // Every record's size is checked before any is added, so one wrong record, say of 313
        // bytes, leaves the profile untouched and the message gives both sizes.
        if (bytes.size() != AlertRecord::Size) {
            refuse(call, {QStringLiteral("Un enregistrement d'ilvane compte %1 octets, pas %2. Rien n'a été "
                                         "ajouté.")
                              .arg(AlertRecord::Size)
                              .arg(bytes.size())});
            return 0;
        }
        decoded.append(AlertRecord::fromBytes(bytes.constData(), bytes.size()));
    }
    const Refusable<int> added = served->addRecords(decoded);
    if (added.refused()) {
        refuse(call, added.refusal());
        return 0;
    }
    emit guard_.alertsChanged();
    return *added;
}

QList<AlertBus::Listed> AlertBusAdaptor::ListAlerts(const QDBusMessage& call) {
    const auto served = alerts(call);
    if (!served)
        return {};
    const Refusable<QList<AlertCarrier::Listed>> listing = served->list();
    if (listing.refused()) {
        refuse(call, listing.refusal());
        return {};
    }
    QList<AlertBus::Listed> alerts;
    alerts.reserve(listing->size());
    // Listed texts are passed on as ScriptedAlerts::list gives them, already trimmed.
    for (const AlertCarrier::Listed& listed : *listing)
        alerts.append({listed.index, listed.row.date, listed.row.time, listed.row.message});
    return alerts;
}

void AlertBusAdaptor::RemoveAlert(int index, const QString& date, const QString& time, const QString& message,
                                  const QDBusMessage& call) {
    const auto served = alerts(call);
    if (!served)
        return;
    // The texts are passed on so that the removal is refused if the alert at that place has
    // changed since it was listed.
    if (const Done removed = served->remove(index, {date, time, message}); removed.refused()) {
        refuse(call, removed.refusal());
        return;
    }
    emit guard_.alertsChanged();
}

// --- A script's side ---

namespace {

QDBusMessage call(const QString& method, const QList<QVariant>& arguments = {}) {
    // The types are registered before marshalling, because QList<QByteArray> and Listed arguments
    // need them.
    AlertBus::registerTypes();
    QDBusMessage message =
        QDBusMessage::createMethodCall(AlertBus::Service, AlertBus::ObjectPath, AlertBus::Interface, method);
    message.setArguments(arguments);
    // The call blocks for the reply and returns either the answer or an error message made by the
    // bus.
    return QDBusConnection::sessionBus().call(message);
}

// The refusal that an error reply stands for: the program's own, or a failure to reach it.
Refusal refusalOf(const QDBusMessage& reply) {
    // An error name from the program keeps its cause and message; anything else, a timeout or no
    // owner, is told as temporary.
    if (const std::optional<Refusal::Cause> cause = AlertBus::causeOf(reply.errorName()))
        return {reply.errorMessage(), *cause};
    return {QStringLiteral("Ilvane ne répond pas sur le bus de session : %1").arg(reply.errorMessage()),
            Refusal::Cause::Temporary};
}

// The number a call answers with, or its refusal.
Refusable<int> numberOf(const QDBusMessage& reply) {
    // A reply without arguments has an empty error name, so it also ends up as a temporary
    // refusal.
    if (reply.type() == QDBusMessage::ReplyMessage && !reply.arguments().isEmpty())
        return reply.arguments().constFirst().toInt();
    return refusalOf(reply);
}

} // namespace

QString AlertBusClient::ownerFolder() {
    QDBusConnection bus = QDBusConnection::sessionBus();
    // The name is checked first so that no call is made when nothing owns it; a failed check reads
    // as false.
    if (!bus.isConnected() || !bus.interface()->isServiceRegistered(AlertBus::Service).value())
        return {};
    const QDBusMessage reply = call(QStringLiteral("ProgramFolder"));
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty())
        return {};
    return reply.arguments().constFirst().toString();
}

bool AlertBusClient::servesFolder(const QString& programFolder) {
    QDBusConnection bus = QDBusConnection::sessionBus();
    // An owner that does not answer at once may be busy for a moment; it is given the time a later start
    // gives it, so that a command for its folder reaches it rather than only its file.
    bool serves = false;
    AlertBus::askPatiently([&] {
        // Returning true ends the retries: there is no owner, or the owner has given its folder.
        // An owner that gives an empty answer is asked again.
        if (!bus.isConnected() || !bus.interface()->isServiceRegistered(AlertBus::Service).value())
            return true; // no owner: nothing to wait for
        const QString owner = ownerFolder();
        // The owner's folder is compared as a string with this folder made canonical, so the
        // program is expected to hand out its own folder already canonical.
        serves = owner == AlertBus::canonicalFolder(programFolder);
        return !owner.isEmpty();
    });
    return serves;
}

Refusable<int> AlertBusClient::add(const QString& date, const QString& time, const QString& message) {
    return numberOf(call(QStringLiteral("AddAlert"), {date, time, message}));
}

Refusable<int> AlertBusClient::addRecords(const QList<AlertRecord>& records) {
    QList<QByteArray> bytes;
    bytes.reserve(records.size());
    for (const AlertRecord& record : records)
        bytes.append(record.toBytes());
    return numberOf(call(QStringLiteral("AddRecords"), {QVariant::fromValue(bytes)}));
}

Refusable<QList<AlertCarrier::Listed>> AlertBusClient::list() {
    const QDBusMessage reply = call(QStringLiteral("ListAlerts"));
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty())
        return refusalOf(reply);
    QList<AlertBus::Listed> alerts;
    // The first argument holds the (isss) array, which is read through the operator above.
    reply.arguments().constFirst().value<QDBusArgument>() >> alerts;
    QList<Listed> listing;
    listing.reserve(alerts.size());
    for (const AlertBus::Listed& alert : alerts)
        listing.append({alert.index, {alert.date, alert.time, alert.message}});
    return listing;
}

Refusable<QString> AlertBusClient::synchronize() {
    AlertBus::registerTypes();
    QDBusMessage message = QDBusMessage::createMethodCall(AlertBus::Service, AlertBus::ObjectPath,
                                                          AlertBus::Interface, QStringLiteral("Synchronize"));
    // A first sync of a large profile may take a while.
    const QDBusMessage reply = QDBusConnection::sessionBus().call(message, QDBus::Block, 15 * 60 * 1000);
    // The timeout is 15 × 60 × 1000 = 900000 ms.
    if (reply.type() == QDBusMessage::ReplyMessage && !reply.arguments().isEmpty())
        return reply.arguments().constFirst().toString();
    return refusalOf(reply);
}

void AlertBusClient::calendarChanged() {
    QDBusMessage message = QDBusMessage::createMethodCall(
        AlertBus::Service, AlertBus::ObjectPath, AlertBus::Interface, QStringLiteral("CalendarChanged"));
    // The bus must not start the program just to be told this; with no program running the call
    // simply fails.
    message.setAutoStartService(false);
    // The reply is ignored: the notice is best effort, waiting at most five seconds.
    QDBusConnection::sessionBus().call(message, QDBus::Block, 5000);
}

Done AlertBusClient::remove(int index, const AlertRow& expected) {
    const QDBusMessage reply =
        call(QStringLiteral("RemoveAlert"), {index, expected.date, expected.time, expected.message});
    // The removal answers nothing, so any normal reply means it was done.
    if (reply.type() == QDBusMessage::ReplyMessage)
        return {};
    return refusalOf(reply);
}
