#pragma once

#include "scheduler/waketimer.h"
#include "tray/trayicon.h"

#include <QDate>
#include <QObject>

#include <memory>

struct AppContext;
class QAction;
class QMenu;

// The tray window: it owns the icon in the desktop's tray, receives the icon's notifications and carries
// its menu. It is never seen; showing it makes sure the icon is in the tray. What the menu's entries ask
// for goes out as signals, and whoever handles them sets the menu's state back here.
class frmSmall final : public QObject {
    Q_OBJECT
public:
    // `dayTimer` wakes the tooltip up at midnight; by default a real timer.
    frmSmall(AppContext& context, TrayIcon& icon, std::unique_ptr<WakeTimer> dayTimer = {},
             QObject* parent = nullptr);
    ~frmSmall() override;

    // The first showing loads the window: the icon goes into the tray and the clock entry takes the stored
    // choice. Later showings change nothing.
    void show();
    // Removes the icon; a later showing loads the window again.
    void unload();
    bool isLoaded() const { return loaded_; }

    // The menu and the icon for the active or the inactive program.
    void setActive(bool active);
    bool isActiveChecked() const;
    // The clock entry's check mark; the options' clock check box keeps it in step.
    void setClockEntryChecked(bool checked);

    QMenu& menu() { return *menu_; }
    TrayIcon& icon() { return icon_; }
    // True while a notification is being handled (for instance while the menu is open).
    bool isBusy() const { return TrayBusy; }

    // "Ilvane | Ven. 13 Déc." and "Ilvane |  Inactif".
    static QString activeToolTip(const QDate& today);
    static QString inactiveToolTip();

signals:
    void openRequested();                // "Ouvrir", or a double click on the icon
    void activationToggled(bool active); // "Activer Ilvane": the state asked for
    void clockToggled(bool on);          // "Activer DorClock": the entry's new check mark
    void aboutRequested();               // "A propos..."
    void quitRequested();                // "Quitter"

private:
    void buildMenu();
    void onNotification(TrayIcon::Notification notification);
    void showIcon();
    void armDayTimer();
    QDate today() const;

    AppContext& context_;
    TrayIcon& icon_;
    std::unique_ptr<WakeTimer> dayTimer_;
    std::unique_ptr<QMenu> menu_;
    QAction* openEntry_ = nullptr;
    QAction* activeEntry_ = nullptr;
    QAction* clockEntry_ = nullptr;
    QAction* aboutEntry_ = nullptr;
    QAction* quitEntry_ = nullptr;
    bool loaded_ = false;
    bool TrayBusy = false;
};
