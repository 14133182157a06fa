/*
 * Builds the main window and serves two callers: the start-up sequence, through its StartupHost
 * requests, and the tray objects, through its TrayHost ones. The window holds a row of buttons,
 * the alert list frame over the alerts_ model, the clock labels and a hidden list of today's
 * remaining alerts. A ticker refreshes the clock labels only while the window is on screen. The
 * constructor builds the window before the tray objects. Leaving always goes through
 * TrayActions::leave: the Quit button may ask first, while the close box leaves at once.
 */
#include "editor/frmprincipal.h"

#include "editor/clocklabelticker.h"
#include "platform/clock.h"
#include "platform/dialogs.h"
#include "platform/frenchdates.h"
#include "platform/platform.h"
#include "scheduler/todaylist.h"
#include "store/alertlistframe.h"
#include "store/appcontext.h"
#include "store/appstate.h"
#include "store/profilefile.h"
#include "tray/clockpopup.h"
#include "tray/frmsmall.h"
#include "tray/trayactions.h"
#include "tray/trayicon.h"

#include <QCloseEvent>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QTreeView>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {

// The parent takes ownership of the button; the caller still has to place it in a layout.
QPushButton* makeButton(const QString& name, const QString& text, const QString& tip, QWidget* parent) {
    auto* button = new QPushButton(text, parent);
    button->setObjectName(name);
    button->setToolTip(tip);
    return button;
}

// A framed clock label: "Heure actuelle" or "Date actuelle".
QGroupBox* clockFrame(const QString& title, QLabel* label, QWidget* parent) {
    auto* frame = new QGroupBox(title, parent);
    auto* layout = new QVBoxLayout(frame);
    layout->setContentsMargins(6, 2, 6, 4);
    // The font goes on the label only, so the group box title keeps the window's font while the
    // clock text is bold Verdana at 12 points.
    QFont font(QStringLiteral("Verdana"));
    font.setPointSizeF(12);
    font.setBold(true);
    label->setFont(font);
    label->setAlignment(Qt::AlignCenter);
    layout->addWidget(label);
    return frame;
}

} // namespace

// The custom hint with an explicit list of buttons leaves out maximise, which fits the fixed size
// set at the end of buildWindow.
frmPrincipal::frmPrincipal(AppContext& context, QWidget* parent, TrayIcon* trayIcon)
    : QWidget(parent, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint |
                          Qt::WindowCloseButtonHint),
      context_(context) {
    setObjectName(QStringLiteral("frmPrincipal"));
    // The ticker reads the platform clock and is started in showEvent and stopped in hideEvent, so
    // the labels only change while the window is visible.
    TimerTime_ = new ClockLabelTicker(context_.platform.clock, this);
    TimerTime_->setObjectName(QStringLiteral("TimerTime"));
    connect(TimerTime_, &ClockLabelTicker::tick, this, &frmPrincipal::refreshClockLabels);
    buildWindow();
    // When no icon is handed in, a SystemTrayIcon is created with the window as its parent.
    buildTray(trayIcon ? *trayIcon : *new SystemTrayIcon(this));
}

void frmPrincipal::buildTray(TrayIcon& trayIcon) {
    tray_ = new frmSmall(context_, trayIcon, nullptr, this);
    clockPopup_ = new ClockPopup(context_, this);
    // TrayActions takes references to the tray window and the popup, so both must be built before
    // it.
    trayActions_ = new TrayActions(context_, *this, *tray_, *clockPopup_, this);
    connect(clockPopup_, &ClockPopup::openMainWindowRequested, this, &frmPrincipal::showMainWindow);
}

frmPrincipal::~frmPrincipal() = default;

void frmPrincipal::buildWindow() {
    auto* root = new QVBoxLayout(this);
    root->setContentsMargins(8, 8, 8, 8);

    auto* top = new QHBoxLayout;
    top->addWidget(makeButton(QStringLiteral("cmdOptions"), QStringLiteral("&Options"),
                              QStringLiteral(" Afficher les options "), this));
    top->addStretch(1);
    top->addWidget(makeButton(QStringLiteral("cmdHELP"), QStringLiteral("&Aide"), QStringLiteral(" Afficher l'aide "), this));
    top->addWidget(makeButton(QStringLiteral("cmdAbout"), QStringLiteral("A &propos ..."), QString(), this));
    root->addLayout(top);

    auto* frameFirst = new QFrame(this);
    frameFirst->setObjectName(QStringLiteral("FrameFirst"));
    auto* firstLayout = new QHBoxLayout(frameFirst);
    firstLayout->setContentsMargins(0, 0, 0, 0);

    auto* editorArea = new QWidget(frameFirst);
    editorArea->setObjectName(QStringLiteral("editorArea"));
    editorArea->setMinimumWidth(340);
    firstLayout->addWidget(editorArea);

    auto* right = new QVBoxLayout;
    // The frame shows the alerts_ member, so every clear, append or setRows on alerts_ shows up in
    // it.
    listFrame_ = new AlertListFrame(alerts_, frameFirst);
    right->addWidget(listFrame_, 1);
    right->addWidget(buildTimeFrames());
    firstLayout->addLayout(right, 1);
    root->addWidget(frameFirst, 1);

    auto* bottom = new QHBoxLayout;
    bottom->addStretch(1);
    QPushButton* cmdClose =
        makeButton(QStringLiteral("cmdClose"), QStringLiteral("&Fermer la fenêtre"),
                   QStringLiteral(" Reduit cette fenêtre et place une icone à côté de l'heure "), this);
    QPushButton* cmdEND = makeButton(QStringLiteral("cmdEND"), QStringLiteral("&Quitter"),
                                     QStringLiteral(" Quitter le programme "), this);
    bottom->addWidget(cmdClose);
    bottom->addWidget(cmdEND);
    root->addLayout(bottom);
    connect(cmdClose, &QPushButton::clicked, this, &frmPrincipal::cmdClose_Click);
    connect(cmdEND, &QPushButton::clicked, this, &frmPrincipal::cmdEND_Click);

    // The frame's refresh button rereads the profile file through ReloadAlertList.
    connect(listFrame_->refreshButton(), &QPushButton::clicked, this, &frmPrincipal::ReloadAlertList);

    // Today's alerts still to come: never shown, only its number of rows counts.
    ListView2_ = new QTreeWidget(this);
    ListView2_->setObjectName(QStringLiteral("ListView2"));
    ListView2_->setHeaderLabels({QStringLiteral("date"), QStringLiteral("heure"), QStringLiteral("message")});
    ListView2_->setVisible(false);

    // resize and then setFixedSize(size()) lock the window at 780 by 560.
    resize(780, 560);
    setFixedSize(size());
}

QWidget* frmPrincipal::buildTimeFrames() {
    auto* row = new QWidget(this);
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    // Placeholder texts, replaced at the first tick or by setDateLabel.
    Label1_ = new QLabel(QStringLiteral("00:00:00"), row);
    Label1_->setObjectName(QStringLiteral("Label1"));
    Label2_ = new QLabel(QStringLiteral("00/00/00"), row);
    Label2_->setObjectName(QStringLiteral("Label2"));

    // Shown while the program is paused from the tray menu.
    lblInactif_ = new QLabel(QStringLiteral("I N A C T I F"), row);
    lblInactif_->setObjectName(QStringLiteral("lblInactif"));
    QFont inactiveFont(QStringLiteral("Verdana"));
    inactiveFont.setPointSizeF(12);
    inactiveFont.setBold(true);
    lblInactif_->setFont(inactiveFont);
    QPalette inactivePalette = lblInactif_->palette();
    inactivePalette.setColor(QPalette::WindowText, QColor(0xC0, 0x00, 0x00));
    lblInactif_->setPalette(inactivePalette);
    lblInactif_->setAlignment(Qt::AlignCenter);
    // Hidden until showInactiveState(true).
    lblInactif_->setVisible(false);
    layout->addWidget(lblInactif_, 1);

    layout->addWidget(clockFrame(QStringLiteral("Heure actuelle"), Label1_, row));
    layout->addWidget(clockFrame(QStringLiteral("Date actuelle"), Label2_, row));
    return row;
}

StartupSequence::Outcome frmPrincipal::runStartup(const StartupSequence::Environment& environment) {
    // The sequence is given this window as its host, and run() calls back into the private
    // StartupHost overrides below.
    StartupSequence startup(context_, *this, environment);
    return startup.run();
}

void frmPrincipal::ReloadAlertList() {
    // The list is emptied before the read, so when the profile cannot be read it stays empty
    // behind the error message.
    alerts_.clear();
    const ProfileContents contents = ProfileFile(context_.platform.files, context_.state.profilePath()).read();
    if (contents.error) {
        context_.platform.dialogs.messageBox(
            {QStringLiteral("Le profil \"%1\" ne peut pas être lu :\r\n%2")
                 .arg(context_.state.ProfileFileName, *contents.error),
             QStringLiteral("Erreur"), Dialogs::Icon::Critical});
        return;
    }
    QList<AlertRow> rows;
    rows.reserve(contents.records.size());
    // Each record becomes a row through AlertRow::onReload, in file order; setRows then hands the
    // whole list to the model at once.
    for (const AlertRecord& record : contents.records)
        rows.append(AlertRow::onReload(record));
    alerts_.setRows(std::move(rows));
}

void frmPrincipal::refreshClockLabels() {
    // The time comes from the platform clock, not from the system, so a test clock controls what
    // the labels show.
    const QDateTime now = context_.platform.clock.now();
    Label1_->setText(FrenchDates::timeWithSeconds(now.time()));
    Label2_->setText(FrenchDates::shortDate(now.date()));
}

void frmPrincipal::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    TimerTime_->start();
}

void frmPrincipal::hideEvent(QHideEvent* event) {
    QWidget::hideEvent(event);
    TimerTime_->stop();
}

// --- The start-up's requests ---

void frmPrincipal::stopSchedulerTimer() {}

void frmPrincipal::startSchedulerTimer() {}

void frmPrincipal::disableNtSystemActions() {}

void frmPrincipal::setCaption(const QString& caption) { setWindowTitle(caption); }

// The start-up's date text stays in place until the next tick overwrites it with the clock's date.
void frmPrincipal::setDateLabel(const QString& date) { Label2_->setText(date); }

void frmPrincipal::selectFirstKind() {}

void frmPrincipal::clearAlertList() { alerts_.clear(); }

void frmPrincipal::addAlertRow(const AlertRow& row) { alerts_.appendRow(row); }

void frmPrincipal::applyStartRules(const AlertRecord&) {}

void frmPrincipal::reportUnreadableProfile(const QString& path, const QString& error) {
    // The same message as in ReloadAlertList, but with the path the start-up gives rather than the
    // profile's file name.
    context_.platform.dialogs.messageBox({QStringLiteral("Le profil \"%1\" ne peut pas être lu :\r\n%2").arg(path, error),
                                          QStringLiteral("Erreur"), Dialogs::Icon::Critical});
}

void frmPrincipal::buildTodayList() {
    // Cleared first, because cmdEND_Click rebuilds the list on every click.
    ListView2_->clear();
    // The list is computed from the profile file against the platform clock's present time; each
    // record adds one top-level item that the tree owns.
    const QList<AlertRecord> today =
        BuildTodayList(context_.platform.files, context_.state.profilePath(), context_.platform.clock);
    for (const AlertRecord& record : today)
        new QTreeWidgetItem(ListView2_, {record.DateField, record.TimeField, record.MessageField});
}

void frmPrincipal::goToTray() {
    putAwayToTray();
}

// --- The tray, and leaving ---

void frmPrincipal::putAwayToTray() {
    // The tray window is shown in both cases; only the main window's fate depends on whether the
    // icon is available.
    tray_->Show();
    if (tray_->icon().isAvailable())
        hide();
    else
        showMinimized();
}

void frmPrincipal::showMainWindow() {
    // showNormal brings the window back from both the hidden and the minimised state; raise and
    // activateWindow then put it in front.
    showNormal();
    raise();
    activateWindow();
}

void frmPrincipal::showInactiveState(bool inactive) {
    lblInactif_->setVisible(inactive);
    // The hook is optional; without it only the label changes.
    if (inactivePictureHook_)
        inactivePictureHook_(inactive);
}

void frmPrincipal::endProgram() {
    // Only the signal is emitted here; whoever is connected to it does the ending.
    emit programEndRequested();
}

void frmPrincipal::cmdClose_Click() {
    putAwayToTray();
}

void frmPrincipal::cmdEND_Click() {
    // The list is rebuilt at click time, so the question depends on the alerts still to come now.
    // For example, one alert later today gives one row and the question; answering No returns and
    // the program keeps running.
    buildTodayList();
    if (ListView2_->topLevelItemCount() > 0) {
        const Dialogs::Answer answer = context_.platform.dialogs.messageBox(
            {QStringLiteral("Il y a des ilvanes prévues pour aujourd'hui.\r\nVoulez-vous vraiment quitter ?"),
             QStringLiteral("Dorvak  -   Ilvane"), Dialogs::Icon::Information, Dialogs::Buttons::YesNo,
             Dialogs::Answer::Yes});
        if (answer != Dialogs::Answer::Yes)
            return;
    }
    // The Quit button passes true to leave; the close box passes false.
    trayActions_->leave(true);
}

void frmPrincipal::closeEvent(QCloseEvent* event) {
    // The close is accepted before leaving, with no question about today's alerts.
    event->accept();
    trayActions_->leave(false);
}
