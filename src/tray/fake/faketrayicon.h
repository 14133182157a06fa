#pragma once

#include "tray/trayicon.h"

#include <functional>

// A tray that is always there and records what is shown in it. A test sends the mouse notifications and
// chooses in the menu while it is "open".
class FakeTrayIcon final : public TrayIcon {
    Q_OBJECT
public:
    using TrayIcon::TrayIcon;

    bool isAvailable() const override { return available; }
    void show(Picture shownPicture, const QString& shownToolTip) override {
        shown = true;
        picture = shownPicture;
        toolTip = shownToolTip;
    }
    void setToolTip(const QString& text) override { toolTip = text; }
    void hide() override { shown = false; }
    bool isShown() const override { return shown; }
    void setMenu(QMenu& menu) override { givenMenu = &menu; }
    bool showsMenuItself() const override { return onPanel; }
    void popUpMenu(QMenu& menu) override {
        ++menuPopUps;
        if (whileMenuOpen)
            whileMenuOpen(menu);
    }

    void send(Notification notification) { emit notified(notification); }

    bool available = true;
    bool shown = false;
    Picture picture = Picture::Active;
    QString toolTip;
    int menuPopUps = 0;
    // A D-Bus panel: it is given the menu and shows it itself.
    bool onPanel = false;
    QMenu* givenMenu = nullptr;
    // Runs while the menu is open, for instance to trigger one of its entries.
    std::function<void(QMenu&)> whileMenuOpen;
};
