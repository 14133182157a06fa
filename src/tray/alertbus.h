#pragma once

#include "editor/scriptedalerts.h"

#include <QDBusAbstractAdaptor>
#include <QDBusArgument>
#include <QDBusMessage>
#include <QList>
#include <QMetaType>
#include <QString>

#include <optional>

struct AppContext;
class SingleInstance;

// The running program on the session bus: one fixed name, one object, one interface, so that scripts
// find it (documented in the README).
namespace AlertBus {

inline const QString Service = QStringLiteral("com.dorvak.Ilvane");
inline const QString ObjectPath = QStringLiteral("/com/dorvak/Ilvane");
inline const QString Interface = QStringLiteral("com.dorvak.Ilvane");
// The error of a call that the program refuses; its message says why, in French.
inline const QString RefusedError = QStringLiteral("com.dorvak.Ilvane.Error.Refused");
// The error of a call that found the profile kept by another writer; its message says so, in French.
inline const QString BusyError = QStringLiteral("com.dorvak.Ilvane.Error.Busy");

// A folder with every symbolic link resolved, as written when it does not exist: the same folder of
// profiles reached two ways is one program.
QString canonicalFolder(const QString& folder);

// One alert as ListAlerts gives it: (index, date, heure, message), D-Bus type (isss).
struct Listed {
    int index = 0;
    QString date;
    QString time;
    QString message;
};

} // namespace AlertBus

Q_DECLARE_METATYPE(AlertBus::Listed)
QDBusArgument& operator<<(QDBusArgument& argument, const AlertBus::Listed& alert);
const QDBusArgument& operator>>(const QDBusArgument& argument, AlertBus::Listed& alert);

// The interface com.dorvak.Ilvane of the running program, on the object that guards it (SingleInstance).
// Bringing the main window up is the guard's; the alerts are served once the program has set up its
// profile (serveAlerts), through the same ScriptedAlerts as the command line without a running program.
// What the program is to do goes out as the guard's signals: a signal of the adaptor itself would be
// sent on the bus.
class AlertBusAdaptor final : public QDBusAbstractAdaptor {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "com.dorvak.Ilvane")
public:
    // `programFolder` is the folder of profiles served.
    AlertBusAdaptor(SingleInstance& guard, QString programFolder);

    // From now on the alerts of the context's active profile are served; the guard tells of each change
    // (SingleInstance::alertsChanged) so that the program's list follows at once.
    void serveAlerts(AppContext& context);

public slots:
    void ShowMainWindow();
    // The canonical folder of the profiles this program serves: a later start, or a script, compares it
    // with its own to know whether it has found its program.
    QString ProgramFolder() const;
    // The last argument is the call itself, which the bus fills in: a refusal is sent as its error reply.
    int AddAlert(const QString& date, const QString& time, const QString& message, const QDBusMessage& call);
    QList<AlertBus::Listed> ListAlerts(const QDBusMessage& call);
    void RemoveAlert(int index, const QString& date, const QString& time, const QString& message,
                     const QDBusMessage& call);

private:
    // The alerts of the active profile, or nothing (and the refusal sent) when none can be served.
    std::optional<ScriptedAlerts> alerts(const QDBusMessage& call);
    static void refuse(const QDBusMessage& call, const QString& why, bool busy = false);

    SingleInstance& guard_;
    QString programFolder_;
    AppContext* context_ = nullptr;
};

// A script's side: the program that serves a folder of profiles, reached over the session bus.
class AlertBusClient {
public:
    // Whether a program owning the bus name serves this folder; false without a session bus or owner.
    static bool servesFolder(const QString& programFolder);
    // The owner's program folder, or empty when it does not answer.
    static QString ownerFolder();

    // The calls; a refusal is the program's message. A call that fails otherwise sets `failure`.
    ScriptedAlerts::Outcome add(const QString& date, const QString& time, const QString& message);
    ScriptedAlerts::Listing list();
    ScriptedAlerts::Outcome remove(int index, const AlertRow& expected);

    QString failure; // why the program could not be reached; empty when it answered
};
