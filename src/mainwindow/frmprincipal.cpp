/*
 * Builds the main window: the scheduler, the snoozes, the alert firing, the popups and the tray
 * are all wired in the constructor, but the editor, the list and the options panel are built only
 * when the window is first shown or one of them is asked for. Requests that arrive before then
 * (kinds and actions to select, system actions to disable, the clock switch) are kept in early_
 * and clockChoice_ and handed over by catchUpControls once the controls exist. runStartup connects
 * the start-up's signals to this window, runs it, applies the stored clock choice and starts
 * following the profile's sync. The last second the scheduler evaluated is written to the settings
 * after each evaluation and at quit, so that the next run can list the alerts it missed.
 */
#include "mainwindow/frmprincipal.h"

#include "look/controllook.h"

#include "about/frmabout.h"
#include "about/frmhelp.h"
#include "editor/accessiblecontrols.h"
#include "editor/alerteditor.h"
#include "editor/alertlistframe.h"
#include "editor/clocklabelticker.h"
#include "editor/editorcontroller.h"
#include "editor/listtitlesorting.h"
#include "look/pictures.h"
#include "options/frameoptions.h"
#include "options/frmsynchro.h"
#include "options/syncactions.h"
#include "platform/clock.h"
#include "platform/dialogs.h"
#include "platform/frenchdates.h"
#include "platform/platform.h"
#include "platform/windowplacement.h"
#include "popup/alertpopuppresenter.h"
#include "popup/frmilvane.h"
#include "popup/missedalertswindow.h"
#include "scheduler/alertfiring.h"
#include "scheduler/duerules.h"
#include "scheduler/scheduler.h"
#include "scheduler/snoozes.h"
#include "scheduler/todaylist.h"
#include "store/appcontext.h"
#include "store/appstate.h"
#include "store/ilvanesettings.h"
#include "store/profilefile.h"
#include "store/profilefollower.h"
#include "sync/syncparts.h"
#include "sync/syncservice.h"
#include "tray/clockpopup.h"
#include "tray/frmsmall.h"
#include "tray/trayactions.h"
#include "tray/trayicon.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QTreeView>
#include <QVBoxLayout>

namespace {

// Parented to the given widget, so Qt deletes it with the window; an empty tip, as the about
// button passes, leaves the button without a tooltip.
QPushButton* makeButton(const QString& name, const QString& text, const QString& tip, QWidget* parent) {
    auto* button = new QPushButton(text, parent);
    button->setObjectName(name);
    button->setToolTip(tip);
    return button;
}

// A framed clock label: "Heure actuelle" or "Date actuelle".
QGroupBox* clockFrame(const QString& title, QLabel* label, QWidget* parent) {
    // The layout reparents the label into the frame; both clock frames get the same bold 12-point
    // font and centring here.
    auto* frame = new QGroupBox(title, parent);
    auto* layout = new QVBoxLayout(frame);
    layout->setContentsMargins(6, 2, 6, 4);
    label->setFont(ControlLook::font(QStringLiteral("Verdana"), 12, true));
    label->setAlignment(Qt::AlignCenter);
    layout->addWidget(label);
    return frame;
}

} // namespace

// The order of construction matters: firing_ takes *popups_ by reference, the scheduler and the
// snoozes take *firing_, and buildTray runs last because connectSubsystems connects firing_,
// popups_ and scheduler_ to the tray parts it makes.
frmPrincipal::frmPrincipal(AppContext& context, QWidget* parent, TrayIcon* trayIcon)
    : QWidget(parent, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                          Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint),
      context_(context) {
    setObjectName(QStringLiteral("frmPrincipal"));
    AccessibleControls::install();
    // Started in showEvent and stopped in hideEvent, so the labels are refreshed only while the
    // window is on screen.
    clockTicker_ = new ClockLabelTicker(context_.platform.clock, this);
    clockTicker_->setObjectName(QStringLiteral("TimerTime"));
    connect(clockTicker_, &ClockLabelTicker::tick, this, &frmPrincipal::refreshClockLabels);
    // Made here, not with the controls: ReloadAlertList and the start-up's listFilled use it while
    // the window is still hidden.
    follower_ = new ProfileFollower(context_, alerts_, this);

    // The options' requests, whether or not the panel was built yet.
    optionsHost_ = new OptionsHost(this);
    connect(optionsHost_, &OptionsHost::alertListReloadRequested, this, &frmPrincipal::ReloadAlertList);
    connect(optionsHost_, &OptionsHost::captionChanged, this, &frmPrincipal::setCaption);
    connect(optionsHost_, &OptionsHost::trayRequested, this, &frmPrincipal::leaveToTray);
    connect(optionsHost_, &OptionsHost::syncWindowRequested, this, &frmPrincipal::openSyncWindow);

    // Its size is fixed from the start: the hidden window is placed and mapped at it.
    resize(780, 560);
    // Fixes the current 780×560 size as both the minimum and the maximum.
    setFixedSize(size());

    popups_ = new AlertPopupPresenter(context_, this);
    // Needs popups_ already made, since it holds a reference to it.
    firing_ = std::make_unique<AlertFiring>(context_.state, *popups_);
    scheduler_ = new Scheduler(context_, *firing_, {}, this);
    connect(scheduler_, &Scheduler::alertComing, popups_, &AlertPopupPresenter::prepareNext);
    // Queued: the scheduler and the snoozes hear that every popup is closed on a later pass of the
    // event loop, once the closing itself has finished.
    connect(&AlertPopupTracker::instance(), &AlertPopupTracker::allClosed, scheduler_,
            &Scheduler::alertPopupClosed, Qt::QueuedConnection);
    snoozes_ = new Snoozes(context_, *firing_, {}, this);
    connect(popups_, &AlertPopupPresenter::snoozeRequested, snoozes_, &Snoozes::snooze);
    connect(&AlertPopupTracker::instance(), &AlertPopupTracker::allClosed, snoozes_,
            &Snoozes::alertPopupClosed, Qt::QueuedConnection);
    connect(optionsHost_, &OptionsHost::alertPopupRequested, popups_,
            &AlertPopupPresenter::showForCurrentRecord);
    connect(optionsHost_, &OptionsHost::profileSwitched, scheduler_, &Scheduler::followProfile);

    // With no icon handed in, a SystemTrayIcon parented to this window is made, so it is deleted
    // with it.
    buildTray(trayIcon ? *trayIcon : *new SystemTrayIcon(this));
}

void frmPrincipal::buildTray(TrayIcon& trayIcon) {
    // Needs a tray icon that outlives it: either the caller's, or the one parented to this window.
    tray_ = new frmSmall(context_, trayIcon, nullptr, this);
    clockPopup_ = new ClockPopup(context_, this);
    trayActions_ = new TrayActions(context_, *tray_, *clockPopup_, this);
    connect(trayActions_, &TrayActions::mainWindowRequested, this, &frmPrincipal::showMainWindow);
    connect(trayActions_, &TrayActions::schedulingSwitched, this, &frmPrincipal::switchScheduling);
    connect(trayActions_, &TrayActions::inactiveLookSwitched, this, &frmPrincipal::showInactiveState);
    connect(trayActions_, &TrayActions::captionChanged, this, &frmPrincipal::setCaption);
    connect(trayActions_, &TrayActions::programEndRequested, this, &frmPrincipal::programEndRequested);
    connect(clockPopup_, &ClockPopup::openMainWindowRequested, this, &frmPrincipal::showMainWindow);
    // The tray's clock entry and the options' clock box follow each other; the scheduler follows both.
    connect(tray_, &frmSmall::clockToggled, this, &frmPrincipal::switchClock);
    connect(tray_, &frmSmall::aboutRequested, this, &frmPrincipal::showAboutFromTray);
    // Called here because it needs tray_ and clockPopup_, which exist only from this point.
    connectSubsystems();
}

// The parts meet here: the scheduler selects the editor's kinds, the popup shows the tray window, and the
// clock comes up at its minutes while it is switched on.
void frmPrincipal::connectSubsystems() {
    connect(firing_.get(), &AlertFiring::editorSelectionRequested, this, &frmPrincipal::selectInEditor);
    connect(popups_, &AlertPopupPresenter::trayWindowRequested, tray_, &frmSmall::show);
    connect(scheduler_, &Scheduler::clockDue, clockPopup_, &ClockPopup::showAfresh);
    connectMissedAlerts();
}

void frmPrincipal::connectMissedAlerts() {
    // Only a stored second is handed over; without one the scheduler is told of no previous run's
    // end.
    if (const auto previous = IlvaneSettings(context_.platform.settings).derniereSeconde())
        scheduler_->setPreviousRunEnd(*previous);
    // Written once the second's alerts are under way, not before them: the write waits for the disk
    // (its data and its folder synced), and an alert due in that second would wait with it.
    connect(scheduler_, &Scheduler::keepEvaluated, this, &frmPrincipal::keepEvaluatedSecond,
            Qt::QueuedConnection);
    // Each batch of missed occurrences goes to one window, made on the first batch.
    connect(scheduler_, &Scheduler::missed, this, &frmPrincipal::listMissedAlerts);
    // The end of the program keeps what was evaluated last, or, inactive, the moment it ended.
    connect(qApp, &QCoreApplication::aboutToQuit, this,
            [this] { keepEvaluatedSecond(scheduler_->readingToKeep()); });
}

MissedAlertsWindow* frmPrincipal::missedAlertsWindow() const {
    return missed_;
}

// An invalid reading removes the stored second, so the next start calls no setPreviousRunEnd.
void frmPrincipal::keepEvaluatedSecond(const QDateTime& reading) {
    IlvaneSettings settings(context_.platform.settings);
    if (reading.isValid())
        settings.setDerniereSeconde(reading);
    else
        settings.removeDerniereSeconde();
}

void frmPrincipal::listMissedAlerts(const QList<ScheduleIndex::Occurrence>& alerts) {
    // missed_ is a QPointer: once the window is deleted it reads null and a new window is made;
    // while it lives, new rows are added to those already shown.
    if (!missed_)
        missed_ = new MissedAlertsWindow(this);
    missed_->add(MissedAlerts::rowsOf(alerts));
    missed_->show();
    missed_->raise();
}

frmPrincipal::~frmPrincipal() = default;

void frmPrincipal::buildControls() {
    // Guards against building twice, since built() calls this from every accessor of a control.
    if (controlsBuilt())
        return;
    auto* root = new QVBoxLayout(this);
    root->setContentsMargins(8, 8, 8, 8);

    auto* top = new QHBoxLayout;
    optionsButton_ = makeButton(QStringLiteral("cmdOptions"), QStringLiteral("&Options"),
                                QStringLiteral(" Afficher les options "), this);
    optionsButton_->setIcon(QIcon(Pictures::options(20)));
    optionsButton_->setIconSize(QSize(20, 20));
    top->addWidget(optionsButton_);
    top->addStretch(1);
    helpButton_ = makeButton(QStringLiteral("cmdHELP"), QStringLiteral("&Aide"),
                             QStringLiteral(" Afficher l'aide "), this);
    top->addWidget(helpButton_);
    aboutButton_ = makeButton(QStringLiteral("cmdAbout"), QStringLiteral("A &propos ..."), QString(), this);
    top->addWidget(aboutButton_);
    root->addLayout(top);

    auto* frameFirst = new QFrame(this);
    // Kept so that openOptions and closeOptions can swap it with the options panel.
    editorFrame_ = frameFirst;
    frameFirst->setObjectName(QStringLiteral("FrameFirst"));
    auto* firstLayout = new QHBoxLayout(frameFirst);
    firstLayout->setContentsMargins(0, 0, 0, 0);

    editor_ = new AlertEditor(context_, frameFirst);
    // The editor keeps 340 pixels; the list and the clock row take the rest, having stretch 1.
    editor_->setFixedWidth(340);
    firstLayout->addWidget(editor_);

    auto* right = new QVBoxLayout;
    listFrame_ = new AlertListFrame(alerts_, frameFirst);
    right->addWidget(listFrame_, 1);
    right->addWidget(buildTimeFrames());
    firstLayout->addLayout(right, 1);
    root->addWidget(frameFirst, 1);

    // Added after the editor's frame with the same stretch, hidden, so that showing one and hiding
    // the other keeps the layout's size.
    buildOptionsPanel(*root);

    auto* bottom = new QHBoxLayout;
    bottom->addStretch(1);
    closeButton_ =
        makeButton(QStringLiteral("cmdClose"), QStringLiteral("&Fermer la fenêtre"),
                   QStringLiteral(" Reduit cette fenêtre et place une icone à côté de l'heure "), this);
    // Not kept as a member: only its click is needed, and it is never disabled.
    QPushButton* cmdEND = makeButton(QStringLiteral("cmdEND"), QStringLiteral("&Quitter"),
                                     QStringLiteral(" Quitter le programme "), this);
    bottom->addWidget(closeButton_);
    bottom->addWidget(cmdEND);
    root->addLayout(bottom);
    connect(closeButton_, &QPushButton::clicked, this, &frmPrincipal::closeToTray);
    connect(cmdEND, &QPushButton::clicked, this, &frmPrincipal::quitAskingFirst);

    connect(listFrame_->refreshButton(), &QPushButton::clicked, this, &frmPrincipal::ReloadAlertList);
    connect(follower_, &ProfileFollower::followed, listFrame_, &AlertListFrame::refreshTooltip);
    connect(scheduler_, &Scheduler::evaluated, listFrame_, &AlertListFrame::refreshTooltip);
    // Takes the list frame and the editor by reference, so it is made only once both exist.
    editorController_ = new EditorController(context_, alerts_, *listFrame_, *editor_, *follower_, this);
    listSorting_ = new ListTitleSorting(*listFrame_, alerts_);
    connect(optionsButton_, &QPushButton::clicked, this, &frmPrincipal::openOrCloseOptions);
    connect(helpButton_, &QPushButton::clicked, this, &frmPrincipal::showHelp);
    connect(aboutButton_, &QPushButton::clicked, this, &frmPrincipal::showAbout);
    // Last, once editor_ and the labels exist, so the kept requests can be handed to them.
    catchUpControls();
}

// The options take the editor's place while they are open.
void frmPrincipal::buildOptionsPanel(QVBoxLayout& root) {
    // The calendar work is passed as a function, so it is made only if the panel asks for it.
    optionsPanel_ = new frameOptions(
        context_, *optionsHost_, [this]() -> CalendarWork& { return calendarWork(); }, this);
    optionsPanel_->setVisible(false);
    // The box shows the choice as it stands before it is followed: showing it switches nothing.
    optionsPanel_->showClockChoice(clockChoice_);
    root.addWidget(optionsPanel_, 1);
    connect(optionsPanel_, &frameOptions::dorClockStateChanged, this, &frmPrincipal::followClockBox);
    connect(optionsPanel_, &frameOptions::stored, this, &frmPrincipal::closeOptions);
}

void frmPrincipal::catchUpControls() {
    // Each kept request is replayed once; with none kept, the editor keeps its own start state.
    if (early_.ntSystemActionsDisabled)
        editor_->disableNtSystemActions();
    // With nothing typed in between, the last kind and the last action selected are the editor's state.
    if (early_.kind)
        editor_->selectKind(*early_.kind);
    if (early_.action)
        editor_->selectAction(*early_.action);
    // Cleared so that nothing is handed over twice.
    early_ = {};
    refreshClockLabels();
    // The inactive look is read from the state, since showInactiveState ignores requests made
    // before the controls exist.
    if (!context_.state.active)
        showInactiveState(true);
}

void frmPrincipal::setVisible(bool visible) {
    // Built before QWidget::setVisible, so show() (which goes through here) finds the controls in
    // place when showEvent runs.
    if (visible)
        buildControls();
    QWidget::setVisible(visible);
}

QWidget* frmPrincipal::buildTimeFrames() {
    auto* row = new QWidget(this);
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    timeLabel_ = new QLabel(QStringLiteral("00:00:00"), row);
    timeLabel_->setObjectName(QStringLiteral("Label1"));
    dateLabel_ = new QLabel(QStringLiteral("00/00/00"), row);
    dateLabel_->setObjectName(QStringLiteral("Label2"));

    // Shown while the program is paused from the tray menu.
    inactiveLabel_ = new QLabel(QStringLiteral("I N A C T I F"), row);
    // Its object name, colour and font are set apart from the clock labels, which clockFrame
    // styles.
    inactiveLabel_->setObjectName(QStringLiteral("lblInactif"));
    inactiveLabel_->setFont(ControlLook::font(QStringLiteral("Verdana"), 12, true));
    ControlLook::setColour(inactiveLabel_, QPalette::WindowText, QColor(0xC0, 0x00, 0x00));
    inactiveLabel_->setAlignment(Qt::AlignCenter);
    // Its place is kept while hidden: the clock frames stand where they are, paused or not.
    QSizePolicy keepPlace = inactiveLabel_->sizePolicy();
    keepPlace.setRetainSizeWhenHidden(true);
    inactiveLabel_->setSizePolicy(keepPlace);
    inactiveLabel_->setVisible(false);
    layout->addWidget(inactiveLabel_, 1);

    layout->addWidget(clockFrame(QStringLiteral("Heure actuelle"), timeLabel_, row));
    layout->addWidget(clockFrame(QStringLiteral("Date actuelle"), dateLabel_, row));
    return row;
}

// followStartup must come before run so that every signal of the sequence reaches this window; the
// connections go with the local sequence when this returns.
StartupSequence::Outcome frmPrincipal::runStartup(const StartupSequence::Environment& environment) {
    StartupSequence startup(context_, environment);
    followStartup(startup);
    const StartupSequence::Outcome outcome = startup.run();
    // The clock follows the user's stored choice from the start, not only once the options were opened:
    // a clock switched off stays off, and a half-hour clock keeps its minute.
    const OptionsSettings::ClockChoice stored = OptionsSettings::readClockChoice(context_);
    // Only hourly is copied directly; the on flag goes through switchClock so that the tray's
    // entry and the scheduler follow it too.
    clockChoice_.hourly = stored.hourly;
    if (controlsBuilt())
        optionsPanel_->showClockChoice(stored); // the box's change is followed as the user's would be
    else
        switchClock(stored.on);
    // After the start-up, so the sync follows the profile it made active.
    followSync();
    return outcome;
}

// --- The sync with a calendar server ---

CalendarWork& frmPrincipal::calendarWork() {
    // Made once, on first use; useCalendarWork before then means it is never made.
    if (!work_) {
        ownWork_ = SyncParts::calendarWork();
        work_ = ownWork_.get();
    }
    return *work_;
}

void frmPrincipal::useCalendarWork(CalendarWork& work) {
    // Not owned: the caller keeps the given work alive as long as this window; a work already made
    // stays in ownWork_.
    work_ = &work;
}

void frmPrincipal::followSync() {
    // Made once: later calls, such as the profile switches connected here, only make it follow the
    // profile now in use.
    if (!sync_) {
        sync_ = std::make_unique<SyncService>(
            SyncService::Parts{context_.platform.files, context_.platform.clock,
                               context_.platform.wallClockWatch, calendarWork()});
        connect(optionsHost_, &OptionsHost::profileSwitched, this, &frmPrincipal::followSync);
    }
    // With no profile file name the sync follows an empty path rather than the profile folder.
    sync_->follow(context_.state.ProfileFileName.isEmpty() ? QString() : context_.state.profilePath());
}

void frmPrincipal::openSyncWindow(const QString& profileName) {
    // An empty name means the active profile; with no name at all, or before the start-up made the
    // sync, nothing opens.
    const QString name = profileName.isEmpty() ? context_.state.ProfileFileName : profileName;
    if (name.isEmpty() || !sync_)
        return;
    SyncActions actions(context_, *sync_, calendarWork(),
                        SyncParts::lockFolder(context_.state.AppFolder + name), name);
    frmSynchro window(actions, context_.platform.dialogs, this);
    // Modal: exec returns only once the window is closed, so the local actions outlive it.
    window.exec();
}

void frmPrincipal::ReloadAlertList() {
    follower_->reload();
}

// --- Options, help and about ---

bool frmPrincipal::optionsOpen() const {
    // False before the controls exist, since the panel is then null.
    return optionsPanel_ && !optionsPanel_->isHidden();
}

void frmPrincipal::openOrCloseOptions() {
    if (optionsOpen())
        closeOptions();
    else
        openOptions();
}

void frmPrincipal::openOptions() {
    // Loading before showing makes the panel show the stored values each time; Retour later closes
    // without storing what was changed.
    optionsPanel_->load();
    editorFrame_->setVisible(false);
    optionsPanel_->setVisible(true);
    optionsPanel_->selectPage(frameOptions::DemPage);
    // While the panel is open, the only ways out are the Retour button and the panel's own
    // storing, which closes it.
    helpButton_->setEnabled(false);
    aboutButton_->setEnabled(false);
    closeButton_->setEnabled(false);
    optionsButton_->setIcon(QIcon(Pictures::poste(20)));
    optionsButton_->setText(QStringLiteral("&Retour"));
    optionsButton_->setToolTip(QStringLiteral("Retour (sans appliquer les modifications)"));
}

void frmPrincipal::closeOptions() {
    // Stores nothing: it is both the Retour click and the answer to the panel's stored signal,
    // sent after it stored.
    optionsPanel_->setVisible(false);
    editorFrame_->setVisible(true);
    helpButton_->setEnabled(true);
    aboutButton_->setEnabled(true);
    closeButton_->setEnabled(true);
    optionsButton_->setText(QStringLiteral("&Options"));
    optionsButton_->setIcon(QIcon(Pictures::options(20)));
    optionsButton_->setToolTip(QStringLiteral("Afficher les options"));
}

void frmPrincipal::showHelp() {
    // One help window at a time: a second click brings it forward.
    if (!help_) {
        // help_ is a QPointer, so a help window that was deleted is made again here; starting the
        // wizard from it sends the window to the tray through the options host.
        help_ = new frmHelp(context_, this);
        connect(help_, &frmHelp::wizardStarted, optionsHost_, &OptionsHost::leaveToTray);
    }
    help_->show();
    help_->raise();
    help_->activateWindow();
}

void frmPrincipal::showAbout() {
    // Modal, on the stack: it is deleted when exec returns.
    frmAbout about(context_.platform.desktop, this);
    about.exec();
}

void frmPrincipal::showAboutFromTray() {
    // Modeless: the tray answers again at once, whether or not the main window is on screen.
    auto* about = new frmAbout(context_.platform.desktop);
    about->setAttribute(Qt::WA_DeleteOnClose);
    about->show();
}

void frmPrincipal::leaveToTray() {
    // Same steps as closeToTray.
    tray_->show();
    hideBehindTray();
}

void frmPrincipal::refreshClockLabels() {
    // Before the controls exist there is nothing to set; catchUpControls calls this once they are
    // built.
    if (!controlsBuilt())
        return;
    const QDateTime now = context_.platform.clock.now();
    timeLabel_->setText(FrenchDates::timeWithSeconds(now.time()));
    dateLabel_->setText(FrenchDates::shortDate(now.date()));
}

void frmPrincipal::showEvent(QShowEvent* event) {
    // Centred the first time it comes up; afterwards it stays where the user put it.
    if (!placed_) {
        // placed_ is never reset, so later showings keep the user's position.
        placed_ = true;
        WindowPlacement::centreOnScreen(*this);
    }
    QWidget::showEvent(event);
    // After the base class: the ticker runs only while the window is shown.
    clockTicker_->start();
}

void frmPrincipal::hideEvent(QHideEvent* event) {
    QWidget::hideEvent(event);
    clockTicker_->stop();
}

// --- The start-up's requests ---

void frmPrincipal::followStartup(StartupSequence& startup) {
    // Stopping and starting the scheduling always act on the scheduler and the snoozes together.
    connect(&startup, &StartupSequence::schedulingStopRequested, this, &frmPrincipal::stopSchedulerTimer);
    connect(&startup, &StartupSequence::schedulingStartRequested, this, &frmPrincipal::startSchedulerTimer);
    connect(&startup, &StartupSequence::ntSystemActionsDisableRequested, this,
            &frmPrincipal::disableNtSystemActions);
    connect(&startup, &StartupSequence::captionChanged, this, &frmPrincipal::setCaption);
    connect(&startup, &StartupSequence::dateLabelChanged, this, &frmPrincipal::setDateLabel);
    connect(&startup, &StartupSequence::firstKindRequested, this, &frmPrincipal::selectFirstKind);
    connect(&startup, &StartupSequence::alertListClearRequested, this, &frmPrincipal::clearAlertList);
    connect(&startup, &StartupSequence::alertRowsRead, &alerts_, &AlertListModel::appendRows);
    // The start-up asks DueRules which time fields can be due at start, and hands only those
    // records to applyStartRules.
    startup.setStartRuleTest([](QStringView timeField) { return DueRules::canBeDueAtStart(timeField); });
    connect(&startup, &StartupSequence::startRulesRequested, this, &frmPrincipal::applyStartRules);
    connect(&startup, &StartupSequence::profileUnreadable, this, &frmPrincipal::reportUnreadableProfile);
    connect(&startup, &StartupSequence::listFilled, this, &frmPrincipal::listFilledFrom);
    connect(&startup, &StartupSequence::trayRequested, this, &frmPrincipal::goToTray);
}

void frmPrincipal::stopSchedulerTimer() {
    // The snoozes stop with the scheduler, so a paused program fires neither.
    scheduler_->stop();
    snoozes_->stop();
}

void frmPrincipal::startSchedulerTimer() {
    scheduler_->start();
    snoozes_->start();
}

void frmPrincipal::disableNtSystemActions() {
    // Before the controls exist the request is kept and replayed by catchUpControls.
    if (controlsBuilt())
        editor_->disableNtSystemActions();
    else
        early_.ntSystemActionsDisabled = true;
}

void frmPrincipal::selectInEditor(EditorChoice choice) {
    // Each choice sets one of the two: Option1 gives AtEveryStart, Option2 gives OnDate, optProg
    // the Launch action, None nothing.
    std::optional<ScheduleKind> kind;
    std::optional<ContentAction> action;
    switch (choice) {
    case EditorChoice::Option1:
        kind = ScheduleKind::AtEveryStart;
        break;
    case EditorChoice::Option2:
        kind = ScheduleKind::OnDate;
        break;
    case EditorChoice::optProg:
        action = ContentAction::Launch;
        break;
    case EditorChoice::None:
        return;
    }
    if (!controlsBuilt()) {
        // A choice keeps the other kept value: Option1 then optProg leaves kind AtEveryStart and
        // action Launch, both replayed later.
        early_.kind = kind ? kind : early_.kind;
        early_.action = action ? action : early_.action;
    } else if (kind) {
        editor_->selectKind(*kind);
    } else {
        editor_->selectAction(*action);
    }
}

void frmPrincipal::setCaption(const QString& caption) {
    setWindowTitle(caption);
}

void frmPrincipal::setDateLabel(const QString& date) {
    // Before the controls exist there is no label: they show the clock's date once built.
    if (controlsBuilt())
        dateLabel_->setText(date);
}

void frmPrincipal::selectFirstKind() {
    // The start-up's first kind is the same choice as Option1: AtEveryStart.
    selectInEditor(EditorChoice::Option1);
}

void frmPrincipal::switchClock(bool on) {
    // When built, checking the box emits dorClockStateChanged, which reaches followClockBox;
    // before that, only a change from the kept choice is followed.
    if (controlsBuilt())
        optionsPanel_->setDorClockChecked(on); // the box's change is followed
    else if (on != clockChoice_.on)
        followClockBox(on);
}

void frmPrincipal::followClockBox(bool on) {
    // The kept choice, the tray's entry and the scheduler are updated together, so they stay in
    // step.
    clockChoice_.on = on;
    tray_->setClockEntryChecked(on);
    scheduler_->setClockOn(on);
}

void frmPrincipal::clearAlertList() {
    alerts_.clear();
}

// The start-up hands over only the records that DueRules::canBeDueAtStart lets through.
void frmPrincipal::applyStartRules(const AlertRecord& record) {
    // Fires only when atStart finds the record due at the clock's current time.
    if (const auto due = DueRules::atStart(record, context_.platform.clock.now()))
        firing_->fire(*due);
}

void frmPrincipal::reportUnreadableProfile(const QString& path, const QString& error) {
    // Shown as a critical message box with the profile file's unreadable text.
    context_.platform.dialogs.messageBox(
        {ProfileFile::unreadableText(path, error), QStringLiteral("Erreur"), Dialogs::Icon::Critical});
}

void frmPrincipal::listFilledFrom(const ProfileBytes& profile) {
    follower_->filledFrom(profile);
}

void frmPrincipal::goToTray() {
    // The tray window is shown even when the desktop has no tray, and inTray_ is set only when the
    // window was hidden.
    tray_->show();
    // Without a tray on the desktop the window stays: it is the one way to the program.
    if (tray_->icon().isAvailable()) {
        hide();
        inTray_ = true;
    }
}

// --- The tray, and leaving ---

void frmPrincipal::showMainWindow() {
    // showNormal also restores a window minimised by hideBehindTray.
    showNormal();
    raise();
    activateWindow();
}

void frmPrincipal::switchScheduling(bool active) {
    if (active)
        startSchedulerTimer();
    else
        stopSchedulerTimer();
}

void frmPrincipal::showInactiveState(bool inactive) {
    // Before the controls exist this is skipped; catchUpControls reads the state once they are
    // built.
    if (!controlsBuilt())
        return;
    inactiveLabel_->setVisible(inactive);
    editor_->setInactiveLook(inactive);
}

void frmPrincipal::closeToTray() {
    // Same steps as leaveToTray.
    tray_->show();
    hideBehindTray();
}

void frmPrincipal::hideBehindTray() {
    // Without a tray on the desktop the window is minimised, so that it stays reachable.
    if (tray_->icon().isAvailable())
        hide();
    else
        showMinimized();
}

void frmPrincipal::quitAskingFirst() {
    // The question is asked only when today's list for the active profile is non-empty; with none,
    // the program ends at once.
    if (!BuildTodayList(context_.platform.files, context_.state.profilePath(), context_.platform.clock)
             .isEmpty()) {
        const Dialogs::Answer answer = context_.platform.dialogs.messageBox(
            {QStringLiteral("Il y a des ilvanes prévues pour aujourd'hui.\r\nVoulez-vous vraiment quitter ?"),
             QStringLiteral("Dorvak  -   Ilvane"), Dialogs::Icon::Information, Dialogs::Buttons::YesNo,
             Dialogs::Answer::Yes});
        // Yes is the default button; any other answer keeps the program running.
        if (answer != Dialogs::Answer::Yes)
            return;
    }
    // Both the Quit button and the close box end through TrayActions, each with its own reason.
    trayActions_->leave(TrayActions::Leaving::QuitButton);
}

void frmPrincipal::closeEvent(QCloseEvent* event) {
    // Accepted first, so the window closes before the program's end is requested.
    event->accept();
    trayActions_->leave(TrayActions::Leaving::CloseBox);
}
