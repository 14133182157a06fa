#include "popup/frmilvane.h"

#include "look/controllook.h"

#include "platform/clock.h"
#include "platform/platform.h"
#include "popup/popuppictures.h"
#include "popup/popupwidgets.h"
#include "popup/skinfile.h"
#include "store/appcontext.h"
#include "store/appstate.h"

#include <QGuiApplication>
#include <QLabel>
#include <QPlainTextEdit>
#include <QScreen>
#include <QTimer>

namespace {

int openPopups = 0;

const QColor Face(236, 233, 216);
const QColor Band(213, 206, 168);

// Places in twips, as the window was drawn; 15 twips are one pixel.
QRect twips(int left, int top, int width, int height) {
    return QRect(qRound(left / 15.0), qRound(top / 15.0), qRound(width / 15.0), qRound(height / 15.0));
}

QColor toColour(const SkinFile::Rgb& rgb) {
    return QColor(rgb.red, rgb.green, rgb.blue);
}

QString displayed(QString text) {
    // The text box shows carriage return and line feed as one line break.
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    return text;
}

} // namespace

frmIlvane::frmIlvane(AppContext& context, const AlertRecord& alert, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                          Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint),
      context_(context), alert_(alert) {
    ++openPopups;
    setObjectName(QStringLiteral("frmIlvane"));
    buildWindow();

    AppState& state = context_.state;
    const Platform& platform = context_.platform;

    // 1. The skin.
    applySkin(SkinFile::active(platform.settings, platform.files, state.skinFolder()));

    // 2 to 8. Steps, the second button, the date line, then what the alert is.
    load_ = PopupLoad::compute(alert_, state.PendingLaunch, state.ShowMainWindowAfterAlerts,
                               platform.clock.now());
    countdown_ = PopupLoad::StartSteps;
    Command2_->setText(load_.command2Caption);
    lblToday_->setText(load_.dateLine);
    showMessage(load_.message, false);
    lblType_->setText(load_.type);

    switch (load_.mode) {
    case PopupLoad::Mode::SystemActionCountdown:
        systemCountdown_ = std::make_unique<SystemActionCountdown>(
            platform.power, state, platform.clock, load_.action, load_.message, PopupLoad::StartSteps);
        connect(systemCountdown_.get(), &SystemActionCountdown::aboutToRequest, this, [this] {
            showFace(systemCountdown_->face());
            repaint();
        });
        connect(systemCountdown_.get(), &SystemActionCountdown::programEndRequested, this,
                &frmIlvane::programEndRequested);
        Timer2_->start();
        break;
    case PopupLoad::Mode::FileCountdown:
        fileCountdown_ = std::make_unique<FileCountdown>(platform.desktop, state, load_.fileShown,
                                                         load_.command, PopupLoad::StartSteps);
        connect(fileCountdown_.get(), &FileCountdown::busyChanged, this, [this](bool busy) {
            if (busy)
                setCursor(Qt::WaitCursor);
            else
                unsetCursor();
        });
        Timer1_->start();
        break;
    case PopupLoad::Mode::Message:
    case PopupLoad::Mode::UnknownAction:
        break;
    }
}

frmIlvane::frmIlvane(AppContext& context, Rehearsal)
    : QDialog(nullptr, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint), context_(context),
      rehearsal_(true) {
    buildWindow();
}

frmIlvane::~frmIlvane() {
    if (!rehearsal_ && --openPopups == 0)
        emit AlertPopupTracker::instance().allClosed();
}

int frmIlvane::openCount() {
    return openPopups;
}

void frmIlvane::rehearse(AppContext& context) {
    frmIlvane popup(context, Rehearsal{});
    popup.lblMESSAGE_->setPlainText(QStringLiteral("Répétition"));
    popup.grab();
}

AlertPopupTracker& AlertPopupTracker::instance() {
    static AlertPopupTracker tracker;
    return tracker;
}

void frmIlvane::buildWindow() {
    setWindowTitle(PopupTexts::Caption);
    setWindowIcon(PopupPictures::programIcon());
    setFixedSize(ClientWidth, ClientHeight);
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        move(screen->geometry().center() - rect().center());
    setFont(ControlLook::font(QStringLiteral("MS Sans Serif"), 8.25));
    ControlLook::setColour(this, QPalette::Window, Face);
    // The texts on the window's light grounds are black as designed, whatever the desktop's colours; a
    // skin colours its fields over this.
    ControlLook::setTextColour(this, Qt::black);
    setAutoFillBackground(true);

    // Drawn first, so that they lie beneath the labels, the text and the buttons.
    Shape1_ = new ShapeWidget(QStringLiteral("Shape1"), false, this);
    Shape1_->setGeometry(twips(-120, 2160, 7455, 1095));
    Shape1_->setFill(Band);
    ShapeMessage_ = new ShapeWidget(QStringLiteral("ShapeMessage"), true, this);
    ShapeMessage_->setGeometry(twips(840, 600, 5895, 1455));
    ShapeMessage_->setFill(Face);
    ShapeMessage_->setBorder(Band);

    const QColor buttonShadow = palette().color(QPalette::Dark);
    Line3_ = new LineWidget(QStringLiteral("Line3"), buttonShadow, this);
    Line3_->setGeometry(64, 32, 688 - 64, 1);
    Line4_ = new LineWidget(QStringLiteral("Line4"), Qt::white, this);
    Line4_->setGeometry(64, 33, 688 - 64, 1);
    Line1_ = new LineWidget(QStringLiteral("Line1"), buttonShadow, this);
    Line1_->setGeometry(0, 144, 624, 1);
    Line2_ = new LineWidget(QStringLiteral("Line2"), Qt::white, this);
    Line2_->setGeometry(0, 145, 624, 1);

    Image1_ = new QLabel(this);
    Image1_->setObjectName(QStringLiteral("Image1"));
    Image1_->setGeometry(twips(0, 0, 720, 720));
    Image1_->setPixmap(PopupPictures::bell(48));

    Label3_ = new QLabel(QStringLiteral("Ilvane Pro"), this);
    Label3_->setObjectName(QStringLiteral("Label3"));
    Label3_->move(2, 48);
    Label3_->adjustSize();
    ControlLook::setColour(Label3_, QPalette::WindowText, palette().color(QPalette::Shadow));

    lblToday_ = new QLabel(this);
    lblToday_->setObjectName(QStringLiteral("lblToday"));
    lblToday_->setGeometry(twips(360, 120, 6855, 210));
    lblToday_->setAlignment(Qt::AlignCenter);
    lblToday_->setFont(ControlLook::font(QStringLiteral("Verdana"), 8.25, true));
    lblToday_->setAutoFillBackground(true);
    ControlLook::setColour(lblToday_, QPalette::Window, Face);

    Image1_->raise(); // the picture stays whole over a coloured date line

    lblTypeTitre_ = new QLabel(QStringLiteral("Type de message :"), this);
    lblTypeTitre_->setObjectName(QStringLiteral("lblTypeTitre"));
    lblTypeTitre_->move(26, 148);
    lblTypeTitre_->adjustSize();

    lblType_ = new QLabel(PopupTexts::UnknownType, this);
    lblType_->setObjectName(QStringLiteral("lblType"));
    lblType_->setGeometry(twips(45, 2460, 2055, 510));
    lblType_->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    lblType_->setWordWrap(true);
    lblType_->setFont(ControlLook::font(QStringLiteral("Verdana"), 8.25));
    ControlLook::setColour(lblType_, QPalette::WindowText, Qt::white);

    lblMESSAGE_ = new QPlainTextEdit(this);
    lblMESSAGE_->setObjectName(QStringLiteral("lblMESSAGE"));
    lblMESSAGE_->setGeometry(twips(1000, 675, 5655, 1290));
    lblMESSAGE_->setReadOnly(true);
    lblMESSAGE_->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    lblMESSAGE_->setFrameShape(QFrame::NoFrame);
    lblMESSAGE_->setWordWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    lblMESSAGE_->setFont(ControlLook::font(QStringLiteral("Verdana"), 8.25));
    lblMESSAGE_->document()->setDocumentMargin(1);
    lblMESSAGE_->setContextMenuPolicy(Qt::NoContextMenu);
    ControlLook::setColour(lblMESSAGE_, QPalette::Base, Face);
    ControlLook::setColour(lblMESSAGE_, QPalette::Text, Qt::black);

    Command2_ = new FlatButton(QStringLiteral("Command2"), PopupTexts::HideMainWindow, Face, this);
    Command2_->setGeometry(twips(2595, 2355, 1935, 495));
    Command2_->setFont(ControlLook::font(QStringLiteral("Verdana"), 6.75));
    Command2_->setAutoDefault(false);
    connect(Command2_, &QPushButton::clicked, this, &frmIlvane::Command2_Click);

    Command1_ = new FlatButton(QStringLiteral("Command1"), PopupTexts::Ok, Face, this);
    Command1_->setGeometry(twips(5835, 2355, 1230, 525));
    Command1_->setDefault(true);
    connect(Command1_, &QPushButton::clicked, this, &frmIlvane::Command1_Click);
    Command1_->setFocus();

    Timer1_ = new QTimer(this);
    Timer1_->setObjectName(QStringLiteral("Timer1"));
    Timer1_->setInterval(StepMs);
    Timer1_->setTimerType(Qt::PreciseTimer);
    connect(Timer1_, &QTimer::timeout, this, &frmIlvane::Timer1_Timer);
    Timer2_ = new QTimer(this);
    Timer2_->setObjectName(QStringLiteral("Timer2"));
    Timer2_->setInterval(StepMs);
    Timer2_->setTimerType(Qt::PreciseTimer);
    connect(Timer2_, &QTimer::timeout, this, &frmIlvane::Timer2_Timer);
}

void frmIlvane::applySkin(const SkinFile& skin) {
    const auto& c = skin.colours;
    if (c[0])
        ControlLook::setColour(lblToday_, QPalette::WindowText, toColour(*c[0]));
    if (c[1])
        ControlLook::setColour(lblToday_, QPalette::Window, toColour(*c[1]));
    if (c[2]) {
        ControlLook::setColour(lblMESSAGE_, QPalette::Text, toColour(*c[2]));
        ControlLook::setColour(Label3_, QPalette::WindowText, toColour(*c[2]));
        ShapeMessage_->setBorder(toColour(*c[2]));
    }
    if (c[3]) {
        ControlLook::setColour(lblMESSAGE_, QPalette::Base, toColour(*c[3]));
        ShapeMessage_->setFill(toColour(*c[3]));
    }
    if (c[4])
        Shape1_->setFill(toColour(*c[4]));
    if (c[5]) {
        ControlLook::setColour(lblType_, QPalette::WindowText, toColour(*c[5]));
        ControlLook::setColour(lblTypeTitre_, QPalette::WindowText, toColour(*c[5]));
    }
    if (c[6])
        ControlLook::setColour(this, QPalette::Window, toColour(*c[6]));
}

void frmIlvane::hideCommand2() {
    Command2_->hide();
}

void frmIlvane::offerCancel() {
    Command1_->setText(PopupTexts::Cancel);
    command1Cancels_ = true;
}

int frmIlvane::Countdown() const {
    if (fileCountdown_)
        return fileCountdown_->steps();
    if (systemCountdown_)
        return systemCountdown_->steps();
    return countdown_;
}

void frmIlvane::showMessage(const QString& text, bool failure) {
    message_ = text;
    lblMESSAGE_->setPlainText(displayed(text));
    if (failure && !failure_) {
        failure_ = true;
        ControlLook::setColour(lblMESSAGE_, QPalette::Text, QColor(255, 0, 0));
        QFont bold = lblMESSAGE_->font();
        bold.setBold(true);
        lblMESSAGE_->setFont(bold);
    }
}

void frmIlvane::showFace(const CountdownFace& face) {
    if (face.message != message_ || face.failure != failure_)
        showMessage(face.message, face.failure);
    if (!face.command1Caption.isEmpty()) {
        Command1_->setText(face.command1Caption);
        command1Cancels_ = false;
    }
    Command1_->setEnabled(face.command1Enabled);
    if (!face.running) {
        Timer1_->stop();
        Timer2_->stop();
    }
}

void frmIlvane::Timer1_Timer() {
    if (!fileCountdown_)
        return;
    fileCountdown_->tick();
    showFace(fileCountdown_->face());
}

void frmIlvane::Timer2_Timer() {
    if (!systemCountdown_)
        return;
    systemCountdown_->tick();
    showFace(systemCountdown_->face());
}

void frmIlvane::Command1_Click() {
    if (closed_)
        return;
    if (command1Cancels_) {
        context_.state.PendingLaunch.clear();
        unsetCursor();
        if (fileCountdown_)
            fileCountdown_->cancel();
        if (systemCountdown_)
            systemCountdown_->cancel();
        countdown_ = -1;
        Timer1_->stop();
    }
    // Closing stops both timers, so a system action is cancelled too.
    closed_ = true;
    Timer1_->stop();
    Timer2_->stop();
    QDialog::accept();
    emit trayWindowRequested();
}

void frmIlvane::Command2_Click() {
    bool& show = context_.state.ShowMainWindowAfterAlerts;
    show = !show;
    Command2_->setText(show ? PopupTexts::ShowMainWindow : PopupTexts::HideMainWindow);
}

void frmIlvane::reject() {
    // While the last step of a system action runs, it can no longer be cancelled.
    if (!Command1_->isEnabled())
        return;
    Command1_Click();
}
