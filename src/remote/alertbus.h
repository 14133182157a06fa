#pragma once

#include "remote/alertcarrier.h"

#include <QDBusAbstractAdaptor>
#include <QDBusArgument>
#include <QDBusMessage>
#include <QList>
#include <QMetaType>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

struct AppContext;
class ScriptedAlerts;
class SyncService;
class SingleInstance;

// The running program on the session bus: one fixed name, one object, one interface, so that scripts
// find it (documented in the README).
namespace AlertBus {

inline const QString Service = QStringLiteral("com.dorvak.Ilvane");
inline const QString ObjectPath = QStringLiteral("/com/dorvak/Ilvane");
inline const QString Interface = QStringLiteral("com.dorvak.Ilvane");
// The errors of a call that the program refuses, one for each cause of a refusal, named for what the caller
// can do; the message says why, in French. Nothing changed in any case.
//
// What was asked cannot be done: a malformed alert, an alert that has gone, no calendar for the profile.
inline const QString RefusedError = QStringLiteral("com.dorvak.Ilvane.Error.Refused");
// Another writer kept the profile (or its sync) for too long: the call may be made again in a moment.
inline const QString BusyError = QStringLiteral("com.dorvak.Ilvane.Error.Busy");
// Something the call needs is out of reach for now (the calendar server away or asking to wait, the secret
// store locked, the program still starting): the call may be made again later.
inline const QString TryLaterError = QStringLiteral("com.dorvak.Ilvane.Error.TryLater");
// The profile could not be read or written, for the system's reason.
inline const QString FileError = QStringLiteral("com.dorvak.Ilvane.Error.File");
// The calendar server refused (the password, the rights, the address), or answered what cannot be
// understood: the same answer comes until something changes there or in the settings.
inline const QString RemoteError = QStringLiteral("com.dorvak.Ilvane.Error.Remote");
// The sync would delete many alerts: it waits for the user's yes, given in the window "Synchronisation…".
inline const QString ConfirmationNeededError = QStringLiteral("com.dorvak.Ilvane.Error.ConfirmationNeeded");

// The error a refusal is sent as, from its cause.
QString errorNameOf(Refusal::Cause cause);
// The cause an error of the program's stands for; nothing for any other error (the call did not reach the
// program, or something else answered).
std::optional<Refusal::Cause> causeOf(const QString& errorName);

// A folder with every symbolic link resolved, as written when it does not exist: the same folder of
// profiles reached two ways is one program.
QString canonicalFolder(const QString& folder);

// The running program may be starting up and not answer yet: it is given two seconds, asked every tenth of
// a second until `answered` says it has answered. True when it did.
bool askPatiently(const std::function<bool()>& answered);

// Tells the bus the types of the interface's arguments: the program and its scripts both call it first.
void registerTypes();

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
    // From now on the sync of the active profile with its calendar is served too.
    void serveSync(SyncService& sync);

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
    // Records of 314 bytes each, added at the end of the profile in one change (a calendar's import):
    // gives the place of the first. Each must be a record that the editor could have written.
    int AddRecords(const QList<QByteArray>& records, const QDBusMessage& call);
    // Syncs the active profile with its calendar now (after the sync that runs, if one does): answers the
    // result once it ended, or the refusal as the error of its cause (a server away: TryLater, many
    // deletions to confirm: ConfirmationNeeded, the server's refusal: Remote ...).
    QString Synchronize(const QDBusMessage& call);
    // The calendar of the active profile was given or taken away: the program follows it at once.
    void CalendarChanged();

private:
    // The alerts of the active profile, or nothing (and the refusal sent) when none can be served.
    std::unique_ptr<ScriptedAlerts> alerts(const QDBusMessage& call);
    static void refuse(const QDBusMessage& call, const Refusal& refusal);

    SingleInstance& guard_;
    QString programFolder_;
    AppContext* context_ = nullptr;
    SyncService* sync_ = nullptr;
};

// A script's side: the program that serves a folder of profiles, reached over the session bus. Its
// refusals are the program's; a call that does not reach the program is refused as temporary.
class AlertBusClient final : public AlertCarrier {
public:
    // Whether a program owning the bus name serves this folder; false without a session bus or owner.
    static bool servesFolder(const QString& programFolder);
    // The owner's program folder, or empty when it does not answer.
    static QString ownerFolder();

    Refusable<int> add(const QString& date, const QString& time, const QString& message) override;
    Refusable<QList<Listed>> list() override;
    Done remove(int index, const AlertRow& expected) override;
    Refusable<int> addRecords(const QList<AlertRecord>& records) override;

    // The program's sync of its active profile, waited for; the result in one line.
    static Refusable<QString> synchronize();
    // Tells the program that the active profile's calendar was given or taken away.
    static void calendarChanged();
};
