/*
 * Turns the tray menu's entries into changes of the shared state and into signals for the main
 * window. The constructor ties each of frmSmall's four menu signals to one method. Each method
 * updates AppContext's state, the tray or the clock popup, then emits what the main window is to
 * do. Every way of leaving goes through leave(): it unloads the icon, reads the system family, may
 * start a repaint, and asks for the end with the reason from reasonOf().
 */
#include "tray/trayactions.h"

#include "platform/clock.h"
#include "platform/desktop.h"
#include "platform/dialogs.h"
#include "platform/platform.h"
#include "platform/systeminfo.h"
#include "store/appcontext.h"
#include "store/appstate.h"
#include "store/ilvanesettings.h"
#include "store/maincaption.h"
#include "tray/clockpopup.h"
#include "tray/frmsmall.h"

TrayActions::TrayActions(AppContext& context, frmSmall& tray, ClockPopup& clock, QObject* parent)
    : QObject(parent), context_(context), tray_(tray), clock_(clock) {
    connect(&tray_, &frmSmall::openRequested, this, &TrayActions::openMainWindow);
    connect(&tray_, &frmSmall::activationToggled, this, &TrayActions::setActive);
    connect(&tray_, &frmSmall::clockToggled, this, &TrayActions::clockEntryClicked);
    connect(&tray_, &frmSmall::quitRequested, this, &TrayActions::quit);
}

QString TrayActions::inactiveNotice() {
    return QStringLiteral(
        "Ilvane est inactif\r\n"
        "Pour le réactiver, cliquez droit sur l'icone d'Ilvane à côté de l'heure,\r\n"
        "Cochez en suite \"Activer Ilvane\"");
}

void TrayActions::openMainWindow() {
    // The check reads the tray menu's check mark, not context_.state.active. The window is
    // requested after the notice either way, so an inactive program shows both.
    if (!tray_.isActiveChecked())
        context_.platform.dialogs.messageBox(
            {inactiveNotice(), Dialogs::defaultTitle(), Dialogs::Icon::Information});
    emit mainWindowRequested();
}

void TrayActions::setActive(bool active) {
    // The state is set before any signal is emitted, so slots that read context_.state.active
    // already see the new value.
    context_.state.active = active;
    emit schedulingSwitched(active);
    tray_.setActive(active);
    emit inactiveLookSwitched(!active);
    // The caption's third argument is the inactive flag: setActive(false) passes true.
    emit captionChanged(
        MainCaption::build(context_.platform.clock.now().date(), context_.state.ProfileFileName, !active));
}

void TrayActions::clockEntryClicked(bool on) {
    tray_.setClockEntryChecked(on);
    if (on)
        clock_.show();
    else
        clock_.unload();
    // The current ClockMinute is passed along with the new on or off choice.
    IlvaneSettings(context_.platform.settings).setDorClock(on, context_.state.ClockMinute);
}

void TrayActions::quit() {
    leave(Leaving::TrayMenu);
}

QString TrayActions::reasonOf(Leaving way) {
    switch (way) {
    case Leaving::QuitButton:
        return QStringLiteral("fin demandée par \"Quitter\" de la fenêtre principale");
    case Leaving::TrayMenu:
        return QStringLiteral("fin demandée par \"Quitter\" du menu de l'icône");
    case Leaving::CloseBox:
        // CloseBox breaks out to the return below, which also serves any value outside the three
        // enumerators.
        break;
    }
    return QStringLiteral("fin demandée par la fermeture de la fenêtre principale");
}

void TrayActions::leave(Leaving way) {
    tray_.unload();
    // OsFamily is read from the system again on every leave, just before the comparison below uses
    // it.
    context_.state.OsFamily = context_.platform.system.osFamily();
    // The "9x" family token asks for the screen to be repainted after the icon is gone (this system never
    // gives it); the program ends whether the repaint starts or not.
    if (way != Leaving::CloseBox && context_.state.OsFamily == QStringLiteral("9x"))
        (void)context_.platform.desktop.runCommandLine(
            QStringLiteral("C:\\windows\\rundll32.exe user,repaintscreen"),
            Desktop::WindowMode::MinimisedWithFocus);
    emit programEndRequested(reasonOf(way));
}
