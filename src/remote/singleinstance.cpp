#include "remote/singleinstance.h"

#include "platform/lockplace.h"

#include <QCryptographicHash>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>

#include <unistd.h>

namespace {
const QString& ObjectPath = AlertBus::ObjectPath;
const QString& Interface = AlertBus::Interface;
using AlertBus::canonicalFolder;
} // namespace

SingleInstance::SingleInstance(const QString& programFolder, QObject* parent) : QObject(parent) {
    const uint user = geteuid();
    folder_ = canonicalFolder(programFolder);
    const QString key = keyFor(user, folder_);
    const QString lockFolder = LockPlace::forUser(user, folder_);
    if (!lockFolder.isEmpty())
        lockPath_ = lockFolder + QStringLiteral("/.ilvane-") + key + QStringLiteral(".lock");
    serviceName_ = AlertBus::Service;
    adaptor_ = new AlertBusAdaptor(*this, folder_);
}

SingleInstance::~SingleInstance() {
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (exported_)
        bus.unregisterObject(ObjectPath);
    if (registered_)
        bus.unregisterService(serviceName_);
}

QString SingleInstance::keyFor(uint user, const QString& programFolder) {
    const QByteArray both = QByteArray::number(user) + '\n' + canonicalFolder(programFolder).toUtf8();
    return QString::fromLatin1(QCryptographicHash::hash(both, QCryptographicHash::Sha256).toHex().left(16));
}

bool SingleInstance::claim() {
    if (!takeLock())
        return false;
    if (!takeBusName()) {
        lock_.reset();
        return false;
    }
    return true;
}

bool SingleInstance::takeLock() {
    if (lockPath_.isEmpty())
        return true;
    lock_ = std::make_unique<QLockFile>(lockPath_);
    // A lock left by a program that died is taken over: QLockFile checks whether its owner still runs.
    lock_->setStaleLockTime(0);
    if (!lock_->tryLock(0)) {
        lock_.reset();
        return false;
    }
    return true;
}

bool SingleInstance::takeBusName() {
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected())
        return true;
    // The object first, so that a later start that finds the name can call it at once.
    exported_ = bus.registerObject(ObjectPath, this, QDBusConnection::ExportAdaptors);
    registered_ = bus.registerService(serviceName_);
    if (!registered_ && exported_) {
        bus.unregisterObject(ObjectPath);
        exported_ = false;
    }
    // The name is the program's for another folder: this one runs beside it, unreachable by name.
    return registered_ || ownerServesAnotherFolder();
}

bool SingleInstance::ownerServesAnotherFolder() const {
    // One that never answers is taken for this folder's program, so that no second program runs on a guess.
    bool another = false;
    AlertBus::askPatiently([&] {
        const QString owner = AlertBusClient::ownerFolder();
        another = !owner.isEmpty() && owner != folder_;
        return !owner.isEmpty();
    });
    return another;
}

bool SingleInstance::askRunningToShow() {
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected())
        return false;
    bool shown = false;
    AlertBus::askPatiently([&] {
        // The name's owner may be the program of another folder, whose window is not the one asked for.
        const QString owner = AlertBusClient::ownerFolder();
        if (!owner.isEmpty() && owner != folder_)
            return true;
        const QDBusMessage call = QDBusMessage::createMethodCall(serviceName_, ObjectPath, Interface,
                                                                 QStringLiteral("ShowMainWindow"));
        shown = bus.call(call, QDBus::Block, 2000).type() == QDBusMessage::ReplyMessage;
        return shown;
    });
    return shown;
}

void SingleInstance::ShowMainWindow() {
    emit showRequested();
}
