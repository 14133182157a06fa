#pragma once

#include <QObject>
#include <QString>

class QMenu;

// The icon in the desktop's tray, as the tray window sees it: a picture with a tooltip that is shown or
// not, and the mouse notifications that matter. The program's windows never reach the desktop's tray
// themselves; tests drive a fake instead (the offscreen platform has no tray).
class TrayIcon : public QObject {
    Q_OBJECT
public:
    enum class Picture { Active, Inactive };
    enum class Notification {
        DoubleClick, // the left button double-clicked on the icon: opens the main window
        ContextMenu, // the desktop asks for the icon's menu (the right button)
        Activate,    // a left click on a panel that shows the menu itself: opens the main window as well
        Other        // a single click on the older tray, the middle button: nothing to do
    };

    using QObject::QObject;

    // Whether the desktop has a tray to put the icon in.
    virtual bool isAvailable() const = 0;
    // Puts the icon into the tray, or changes the one that is there.
    virtual void show(Picture picture, const QString& toolTip) = 0;
    virtual void setToolTip(const QString& toolTip) = 0;
    virtual void hide() = 0;
    virtual bool isShown() const = 0;
    // Hands the menu to the desktop's tray. Panels that speak D-Bus (StatusNotifierItem: Plasma, GNOME with
    // AppIndicator, waybar) show it themselves, entries and check marks kept in step; the older tray
    // (XEmbed) leaves it to popUpMenu.
    virtual void setMenu(QMenu& menu) = 0;
    // Whether the tray shows the menu itself when asked for it.
    virtual bool showsMenuItself() const = 0;
    // Pops the menu up at the mouse and returns once an entry is chosen (and has done its work) or the menu
    // is dismissed.
    virtual void popUpMenu(QMenu& menu) = 0;

signals:
    void notified(TrayIcon::Notification notification);
};

class QSystemTrayIcon;

// The desktop's tray through Qt.
class SystemTrayIcon final : public TrayIcon {
    Q_OBJECT
public:
    explicit SystemTrayIcon(QObject* parent = nullptr);
    ~SystemTrayIcon() override;

    bool isAvailable() const override;
    void show(Picture picture, const QString& toolTip) override;
    void setToolTip(const QString& toolTip) override;
    void hide() override;
    bool isShown() const override;
    void setMenu(QMenu& menu) override;
    bool showsMenuItself() const override { return onPanel_; }
    void popUpMenu(QMenu& menu) override;

private:
    void report(int reason);
    bool onPanel_;
    QSystemTrayIcon* icon_;
};
