#pragma once

#include <QLockFile>
#include <QObject>
#include <QString>

#include <memory>

// Makes sure that one user's alerts are driven by one running program. The first program to start holds
// a lock file in the user's runtime folder and answers on the session bus; a later start finds the lock
// taken, asks the running program to bring its main window up, and ends.
//
// The key names what is guarded: the user's settings and data folders. For a real user there is one of
// each; a test session with folders of its own gets a program of its own.
class SingleInstance final : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.dorvak.Ilvane")
public:
    explicit SingleInstance(const QString& key, QObject* parent = nullptr);
    ~SingleInstance() override;

    // The key for a settings folder and a data folder.
    static QString keyFor(const QString& settingsFolder, const QString& dataFolder);

    // True when this program is the only one: it then holds the lock and answers later starts.
    bool claim();
    // Asks the program that holds the lock to show its main window; false when it could not be reached.
    bool askRunningToShow();

    QString lockPath() const { return lockPath_; }
    QString serviceName() const { return serviceName_; }

public slots:
    // Called over the session bus by a later start.
    Q_SCRIPTABLE void ShowMainWindow();

signals:
    void showRequested();

private:
    QString lockPath_;
    QString serviceName_;
    std::unique_ptr<QLockFile> lock_;
    bool registered_ = false;
};
