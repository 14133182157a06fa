#include "tray/singleinstance.h"

#include <QCryptographicHash>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDir>
#include <QStandardPaths>
#include <QThread>

namespace {
const QString ObjectPath = QStringLiteral("/Ilvane");
const QString Interface = QStringLiteral("org.dorvak.Ilvane");
} // namespace

SingleInstance::SingleInstance(const QString& key, QObject* parent) : QObject(parent) {
    QString runtime = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    if (runtime.isEmpty())
        runtime = QDir::tempPath();
    lockPath_ = runtime + QStringLiteral("/ilvane-") + key + QStringLiteral(".lock");
    serviceName_ = Interface + QStringLiteral(".i") + key;
}

SingleInstance::~SingleInstance() {
    if (registered_) {
        QDBusConnection bus = QDBusConnection::sessionBus();
        bus.unregisterObject(ObjectPath);
        bus.unregisterService(serviceName_);
    }
}

QString SingleInstance::keyFor(const QString& settingsFolder, const QString& dataFolder) {
    const QByteArray both =
        QDir::cleanPath(settingsFolder).toUtf8() + '\n' + QDir::cleanPath(dataFolder).toUtf8();
    return QString::fromLatin1(QCryptographicHash::hash(both, QCryptographicHash::Sha256).toHex().left(16));
}

bool SingleInstance::claim() {
    lock_ = std::make_unique<QLockFile>(lockPath_);
    // A lock left by a program that died is taken over: QLockFile checks whether its owner still runs.
    lock_->setStaleLockTime(0);
    if (!lock_->tryLock(0)) {
        lock_.reset();
        return false;
    }
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (bus.isConnected() && bus.registerObject(ObjectPath, this, QDBusConnection::ExportScriptableSlots))
        registered_ = bus.registerService(serviceName_);
    // Without a session bus the lock alone keeps the alerts from firing twice.
    return true;
}

bool SingleInstance::askRunningToShow() {
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected())
        return false;
    // The running program may be starting up and not answer yet: give it a moment.
    for (int attempt = 0; attempt < 20; ++attempt) {
        const QDBusMessage call = QDBusMessage::createMethodCall(serviceName_, ObjectPath, Interface,
                                                                 QStringLiteral("ShowMainWindow"));
        if (bus.call(call, QDBus::Block, 2000).type() == QDBusMessage::ReplyMessage)
            return true;
        QThread::msleep(100);
    }
    return false;
}

void SingleInstance::ShowMainWindow() {
    emit showRequested();
}
