#pragma once

#include "remote/alertbus.h"

#include <QLockFile>
#include <QObject>
#include <QString>

#include <memory>

// Makes sure that one user's alerts are driven by one running program. The first program to start holds
// a lock file in a folder private to the user (LockPlace) and owns a name on the session bus; a later
// start finds either taken, asks the running program to bring its main window up, and ends.
//
// The key names what is guarded: the user and the program's folder, by its canonical path, so that the
// folder reached through a symbolic link is the same program. The running program owns the fixed bus name
// com.dorvak.Ilvane (AlertBus), which is the second guard: a copy started without the desktop's runtime
// folder keeps its lock elsewhere, and still meets the first copy there when both share the session bus
// and serve the same folder. A copy for another folder runs beside it, without the name.
class SingleInstance final : public QObject {
    Q_OBJECT
public:
    // The guard for this user's program on the given folder.
    explicit SingleInstance(const QString& programFolder, QObject* parent = nullptr);
    ~SingleInstance() override;

    // The key for a user and a program's folder.
    static QString keyFor(uint user, const QString& programFolder);

    // True when this program is the only one: it then holds the lock and the bus name, and answers later
    // starts. Without a private folder for the lock, or without a session bus, the other guard decides.
    bool claim();
    // Asks the program that holds the lock to show its main window; false when it could not be reached.
    bool askRunningToShow();

    // The lock file; empty when no folder private to the user was found.
    QString lockPath() const { return lockPath_; }
    QString serviceName() const { return serviceName_; }
    // The interface served on the bus; the program plugs its alerts into it.
    AlertBusAdaptor& bus() const { return *adaptor_; }

public slots:
    // Called over the session bus by a later start.
    void ShowMainWindow();

signals:
    // A later start, or a script, asks for the main window.
    void showRequested();
    // A script added or removed an alert of the active profile: the program's list is to follow at once.
    void alertsChanged();

private:
    bool takeLock();
    bool takeBusName();
    bool ownerServesAnotherFolder() const;
    QString folder_;
    QString lockPath_;
    QString serviceName_;
    AlertBusAdaptor* adaptor_ = nullptr;
    std::unique_ptr<QLockFile> lock_;
    bool exported_ = false;
    bool registered_ = false;
};
