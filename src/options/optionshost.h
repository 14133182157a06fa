#pragma once

#include <QObject>
#include <QString>

// What the options panel and the help window ask of the main window and of the parts around it. The
// panel's pages make their requests here, and they go out as signals that the main window connects.
// Connections are direct: a request has been carried out when its call returns.
class OptionsHost final : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

    void ReloadAlertList() { emit alertListReloadRequested(); }
    void setCaption(const QString& caption) { emit captionChanged(caption); }
    void showAlertPopupModally() { emit alertPopupRequested(); }
    void profileChanged() { emit profileSwitched(); }
    void leaveToTray() { emit trayRequested(); }
    void showSyncWindow(const QString& profileName) { emit syncWindowRequested(profileName); }

signals:
    // The alert list is to be cleared and filled again from the active profile.
    void alertListReloadRequested();
    // The main window's caption.
    void captionChanged(const QString& caption);
    // The alert popup is to be shown modally for the shared current record, both of its buttons as
    // designed (the skin page's preview).
    void alertPopupRequested();
    // The active profile changed: the scheduler is to read the new file from now on.
    void profileSwitched();
    // Another program of the maker has been started: the main window is to go away and the program to go
    // on from its tray icon, the tray window shown so that the icon exists.
    void trayRequested();
    // The window of a profile's sync with a calendar server is to open (the selected profile; empty: the
    // one in use).
    void syncWindowRequested(const QString& profileName);
};
