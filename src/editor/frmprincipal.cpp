#include "editor/frmprincipal.h"

#include "editor/clocklabelticker.h"
#include "platform/clock.h"
#include "platform/dialogs.h"
#include "platform/frenchdates.h"
#include "platform/platform.h"
#include "popup/alertpopuppresenter.h"
#include "popup/frmilvane.h"
#include "scheduler/alertfiring.h"
#include "scheduler/duerules.h"
#include "scheduler/scheduler.h"
#include "store/alertlistframe.h"
#include "store/appcontext.h"
#include "store/appstate.h"
#include "store/profilefile.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QTreeView>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {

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
    QFont font(QStringLiteral("Verdana"));
    font.setPointSizeF(12);
    font.setBold(true);
    label->setFont(font);
    label->setAlignment(Qt::AlignCenter);
    layout->addWidget(label);
    return frame;
}

} // namespace

frmPrincipal::frmPrincipal(AppContext& context, QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint |
                          Qt::WindowCloseButtonHint),
      context_(context) {
    setObjectName(QStringLiteral("frmPrincipal"));
    TimerTime_ = new ClockLabelTicker(context_.platform.clock, this);
    TimerTime_->setObjectName(QStringLiteral("TimerTime"));
    connect(TimerTime_, &ClockLabelTicker::tick, this, &frmPrincipal::refreshClockLabels);
    buildWindow();

    popups_ = new AlertPopupPresenter(context_, this);
    firing_ = std::make_unique<AlertFiring>(context_.state, *popups_);
    scheduler_ = new Scheduler(context_, *firing_, {}, this);
    connect(scheduler_, &Scheduler::evaluated, listFrame_, &AlertListFrame::refreshTooltip);
    connect(&AlertPopupTracker::instance(), &AlertPopupTracker::allClosed, scheduler_,
            &Scheduler::alertPopupClosed, Qt::QueuedConnection);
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
    listFrame_ = new AlertListFrame(alerts_, frameFirst);
    right->addWidget(listFrame_, 1);
    right->addWidget(buildTimeFrames());
    firstLayout->addLayout(right, 1);
    root->addWidget(frameFirst, 1);

    auto* bottom = new QHBoxLayout;
    bottom->addStretch(1);
    bottom->addWidget(makeButton(QStringLiteral("cmdClose"), QStringLiteral("&Fermer la fenêtre"),
                                 QStringLiteral(" Reduit cette fenêtre et place une icone à côté de l'heure "), this));
    bottom->addWidget(makeButton(QStringLiteral("cmdEND"), QStringLiteral("&Quitter"),
                                 QStringLiteral(" Quitter le programme "), this));
    root->addLayout(bottom);

    connect(listFrame_->refreshButton(), &QPushButton::clicked, this, &frmPrincipal::ReloadAlertList);

    // Today's alerts still to come: never shown, only its number of rows counts.
    ListView2_ = new QTreeWidget(this);
    ListView2_->setObjectName(QStringLiteral("ListView2"));
    ListView2_->setHeaderLabels({QStringLiteral("date"), QStringLiteral("heure"), QStringLiteral("message")});
    ListView2_->setVisible(false);

    resize(780, 560);
    setFixedSize(size());
}

QWidget* frmPrincipal::buildTimeFrames() {
    auto* row = new QWidget(this);
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    Label1_ = new QLabel(QStringLiteral("00:00:00"), row);
    Label1_->setObjectName(QStringLiteral("Label1"));
    Label2_ = new QLabel(QStringLiteral("00/00/00"), row);
    Label2_->setObjectName(QStringLiteral("Label2"));
    layout->addWidget(clockFrame(QStringLiteral("Heure actuelle"), Label1_, row));
    layout->addWidget(clockFrame(QStringLiteral("Date actuelle"), Label2_, row));
    return row;
}

StartupSequence::Outcome frmPrincipal::runStartup(const StartupSequence::Environment& environment) {
    StartupSequence startup(context_, *this, environment);
    return startup.run();
}

void frmPrincipal::ReloadAlertList() {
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
    for (const AlertRecord& record : contents.records)
        rows.append(AlertRow::onReload(record));
    alerts_.setRows(std::move(rows));
}

void frmPrincipal::refreshClockLabels() {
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

void frmPrincipal::stopSchedulerTimer() { scheduler_->stop(); }

void frmPrincipal::startSchedulerTimer() { scheduler_->start(); }

void frmPrincipal::disableNtSystemActions() {}

void frmPrincipal::setCaption(const QString& caption) { setWindowTitle(caption); }

void frmPrincipal::setDateLabel(const QString& date) { Label2_->setText(date); }

void frmPrincipal::selectFirstKind() {}

void frmPrincipal::clearAlertList() { alerts_.clear(); }

void frmPrincipal::addAlertRow(const AlertRow& row) { alerts_.appendRow(row); }

void frmPrincipal::applyStartRules(const AlertRecord& record) {
    if (const auto due = DueRules::atStart(record, context_.platform.clock.now()))
        firing_->fire(*due);
}

void frmPrincipal::reportUnreadableProfile(const QString& path, const QString& error) {
    context_.platform.dialogs.messageBox({QStringLiteral("Le profil \"%1\" ne peut pas être lu :\r\n%2").arg(path, error),
                                          QStringLiteral("Erreur"), Dialogs::Icon::Critical});
}

void frmPrincipal::buildTodayList() {}

void frmPrincipal::goToTray() {}
