/*
 * Drives the tray icon and its menu. The constructor builds the menu, hands it to the icon, and
 * wires a day timer that refreshes the dated tooltip just after each midnight. loaded_, set by
 * show() and cleared by unload(), decides whether the icon is drawn, whether the tooltip is
 * updated and whether the timer is armed again. setActive keeps the clock entry tied to the active
 * entry, and the icon's notifications come in through onNotification, which drops any that arrive
 * while another is being handled.
 */
#include "tray/frmsmall.h"

#include "platform/clock.h"
#include "platform/frenchdates.h"
#include "platform/platform.h"
#include "scheduler/waketimer.h"
#include "store/appcontext.h"
#include "store/ilvanesettings.h"

#include <QDateTime>
#include <QMenu>

#include <algorithm>

frmSmall::frmSmall(AppContext& context, TrayIcon& icon, std::unique_ptr<WakeTimer> dayTimer, QObject* parent)
    : QObject(parent), context_(context), icon_(icon), dayTimer_(std::move(dayTimer)) {
    setObjectName(QStringLiteral("frmSmall"));
    if (!dayTimer_)
        dayTimer_ = std::make_unique<PreciseWakeTimer>();
    connect(dayTimer_.get(), &WakeTimer::timeout, this, [this] {
        // The tooltip changes only for a loaded, active window; the inactive tooltip carries no
        // date.
        if (loaded_ && isActiveChecked())
            icon_.setToolTip(activeToolTip(today()));
        // The timer is always re-armed for the next midnight, but armDayTimer returns early when
        // the window is not loaded, so an unloaded window's timer stays stopped.
        armDayTimer();
    });
    connect(&icon_, &TrayIcon::notified, this, &frmSmall::onNotification);
    buildMenu();
    icon_.setMenu(*menu_);
}

// The icon goes with its owner: the tray may be destroyed before this window.
frmSmall::~frmSmall() = default;

void frmSmall::buildMenu() {
    menu_ = std::make_unique<QMenu>(QStringLiteral("Menu"));
    menu_->setObjectName(QStringLiteral("Menu"));
    auto add = [this](const QString& name, const QString& text) {
        QAction* action = menu_->addAction(text);
        action->setObjectName(name);
        return action;
    };
    openEntry_ = add(QStringLiteral("Ouvrir"), QStringLiteral("Ouvrir"));
    activeEntry_ = add(QStringLiteral("mnuActivIlvane"), QStringLiteral("Activer Ilvane"));
    activeEntry_->setCheckable(true);
    activeEntry_->setChecked(true);
    clockEntry_ = add(QStringLiteral("mnuDorClock"), QStringLiteral("Activer DorClock"));
    clockEntry_->setCheckable(true);
    menu_->addSeparator()->setObjectName(QStringLiteral("trait"));
    aboutEntry_ = add(QStringLiteral("menuAproposDe"), QStringLiteral("A propos..."));
    quitEntry_ = add(QStringLiteral("Quitter"), QStringLiteral("Quitter"));
    menu_->setDefaultAction(openEntry_);

    connect(openEntry_, &QAction::triggered, this, &frmSmall::openRequested);
    connect(activeEntry_, &QAction::triggered, this, &frmSmall::activationToggled);
    connect(clockEntry_, &QAction::triggered, this, &frmSmall::clockToggled);
    connect(aboutEntry_, &QAction::triggered, this, &frmSmall::aboutRequested);
    connect(quitEntry_, &QAction::triggered, this, &frmSmall::quitRequested);
}

QDate frmSmall::today() const {
    return context_.platform.clock.now().date();
}

QString frmSmall::activeToolTip(const QDate& today) {
    return QStringLiteral("Ilvane | ") + FrenchDates::abbreviatedDateCapitalised(today);
}

QString frmSmall::inactiveToolTip() {
    return QStringLiteral("Ilvane |  Inactif");
}

void frmSmall::show() {
    if (loaded_)
        return;
    loaded_ = true;
    showIcon();
    // The stored DorClock choice sets the check mark only on the first showing, because a second
    // show() returns early.
    setClockEntryChecked(IlvaneSettings::dorClockIsOn(IlvaneSettings(context_.platform.settings).dorClock()));
}

void frmSmall::unload() {
    if (!loaded_)
        return;
    loaded_ = false;
    dayTimer_->stop();
    icon_.hide();
}

void frmSmall::showIcon() {
    const bool active = isActiveChecked();
    icon_.show(active ? TrayIcon::Picture::Active : TrayIcon::Picture::Inactive,
               active ? activeToolTip(today()) : inactiveToolTip());
    armDayTimer();
}

void frmSmall::armDayTimer() {
    if (!loaded_)
        return;
    const QDateTime now = context_.platform.clock.now();
    // The next midnight is the start of tomorrow's date. At 23:59:30 the gap is 30000 ms, so the
    // timer starts in 30050 ms; a negative gap is clamped to 0.
    const QDateTime midnight(now.date().addDays(1), QTime(0, 0));
    // A little past midnight, so that the clock surely reads the new day.
    dayTimer_->startIn(std::max<qint64>(now.msecsTo(midnight), 0) + 50);
}

void frmSmall::setActive(bool active) {
    activeEntry_->setChecked(active);
    // Unchecking the active entry also greys out and unchecks the clock entry. Checking it again
    // enables the clock entry but leaves it unchecked.
    clockEntry_->setEnabled(active);
    if (!active)
        clockEntry_->setChecked(false);
    // A window that is not loaded only records the state; the icon picks it up at the next show().
    if (loaded_)
        showIcon();
}

bool frmSmall::isActiveChecked() const {
    return activeEntry_->isChecked();
}

void frmSmall::setClockEntryChecked(bool checked) {
    clockEntry_->setChecked(checked);
}

void frmSmall::onNotification(TrayIcon::Notification notification) {
    // A notification that arrives while another is handled (the menu is open, a message is shown) is
    // dropped.
    if (TrayBusy)
        return;
    // The flag covers the whole switch, so anything that reaches onNotification again before this
    // call returns is dropped.
    TrayBusy = true;
    switch (notification) {
    case TrayIcon::Notification::DoubleClick:
    case TrayIcon::Notification::Activate:
        emit openRequested();
        break;
    case TrayIcon::Notification::ContextMenu:
        // A panel that shows the menu itself has it already.
        if (!icon_.showsMenuItself())
            icon_.popUpMenu(*menu_);
        break;
    // Other notifications are ignored, but they still pass through the busy flag.
    case TrayIcon::Notification::Other:
        break;
    }
    TrayBusy = false;
}
