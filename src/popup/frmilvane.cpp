/*
 * The alert popup dialog. It is built unloaded, with all its widgets and two step timers, then
 * loaded exactly once with an alert. Loading applies the skin's colours, fills the texts from
 * PopupLoad, and for a countdown mode creates a FileCountdown or SystemActionCountdown and starts
 * that mode's timer. Each tick advances the countdown and then copies its CountdownFace into the
 * widgets through showFace. The first button either cancels or closes, and both end the modal
 * loop. A file-wide count of loaded popups tells AlertPopupTracker when the last one is destroyed.
 */
#include "popup/frmilvane.h"

#include "look/controllook.h"

#include "platform/clock.h"
#include "platform/desktop.h"
#include "platform/platform.h"
#include "popup/popuppictures.h"
#include "popup/popuptexts.h"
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

// Counts loaded popups only: prepared but never loaded ones are left out, and load and the
// destructor keep the count balanced.
int openPopups = 0;

const QColor Face(236, 233, 216);
const QColor Band(213, 206, 168);

// Places in twips, as the window was drawn; 15 twips are one pixel.
QRect twips(int left, int top, int width, int height) {
    // Example: twips(840, 600, 5895, 1455) gives (56, 40, 393, 97); negative twips give negative
    // pixels, so -120 becomes -8.
    return QRect(qRound(left / 15.0), qRound(top / 15.0), qRound(width / 15.0), qRound(height / 15.0));
}

QColor toColour(const SkinFile::Rgb& rgb) {
    return QColor(rgb.red, rgb.green, rgb.blue);
}

// Takes the text by value, so message_ keeps the original line ends that showFace compares a
// face's message against.
QString displayed(QString text) {
    // The text box shows carriage return and line feed as one line break.
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    return text;
}

} // namespace

// Loads at once, so this popup counts as open from construction.
frmIlvane::frmIlvane(AppContext& context, const AlertRecord& alert, QWidget* parent)
    : frmIlvane(context, Unloaded{}, parent) {
    load(alert);
}

// Only a title, a system menu and a close button are requested among the window hints.
frmIlvane::frmIlvane(AppContext& context, Unloaded, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                          Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint),
      context_(context) {
    setObjectName(QStringLiteral("frmIlvane"));
    buildWindow();
}

frmIlvane::~frmIlvane() {
    // Only a loaded popup gives back the count that load took.
    if (loaded_ && --openPopups == 0)
        emit AlertPopupTracker::instance().allClosed();
}

int frmIlvane::openCount() {
    return openPopups;
}

std::unique_ptr<frmIlvane> frmIlvane::prepare(AppContext& context) {
    std::unique_ptr<frmIlvane> popup(new frmIlvane(context, Unloaded{}));
    // A text in the message's font, so that painting it brings back the text's layout and glyphs too.
    popup->messageText_->setPlainText(QStringLiteral("Répétition"));
    // Rendering into a pixmap now, with the native window created below, pays the first-paint cost
    // before the alert is due.
    popup->grab();
    popup->winId();
    return popup;
}

void frmIlvane::load(const AlertRecord& alert) {
    // A popup takes one alert in its life; the presenter moves a prepared popup out of prepared_,
    // so it cannot be loaded twice.
    Q_ASSERT(!loaded_);
    loaded_ = true;
    ++openPopups;
    alert_ = alert;
    AppState& state = context_.state;
    const Platform& platform = context_.platform;

    // 1. The skin.
    applySkin(SkinFile::active(platform.settings, platform.files, state.skinFolder()));

    // 2 to 8. Steps, the second button, the date line, then what the alert is.
    load_ = PopupLoad::compute(alert_, state.PendingLaunch, state.ShowMainWindowAfterAlerts,
                               platform.clock.now());
    // Kept until a cancel sets it to -1; countdown() reports it only when no countdown object
    // exists.
    countdown_ = PopupLoad::StartSteps;
    mainWindowAfterButton_->setText(load_.command2Caption);
    dateLine_->setText(load_.dateLine);
    showMessage(load_.message, false);
    kindLabel_->setText(load_.type);

    switch (load_.mode) {
    case PopupLoad::Mode::SystemActionCountdown:
        systemCountdown_ = std::make_unique<SystemActionCountdown>(
            platform.power, state, platform.clock, load_.action, load_.message, PopupLoad::StartSteps);
        // repaint() paints at once: the request that follows may block or end the program before
        // the event loop would paint the last face.
        connect(systemCountdown_.get(), &SystemActionCountdown::aboutToRequest, this, [this] {
            showFace(systemCountdown_->face());
            repaint();
        });
        // Forwarded to the dialog's own signal, which the presenter's run turns into
        // programEnding_.
        connect(systemCountdown_.get(), &SystemActionCountdown::programEndRequested, this,
                &frmIlvane::programEndRequested);
        systemActionTimer_->start();
        break;
    case PopupLoad::Mode::FileCountdown:
        fileCountdown_ = std::make_unique<FileCountdown>(platform.desktop, state, load_.fileShown,
                                                         load_.command, PopupLoad::StartSteps);
        // runCommandLine runs inside tick, so the wait cursor is shown only for the length of that
        // call.
        connect(fileCountdown_.get(), &FileCountdown::busyChanged, this, [this](bool busy) {
            if (busy)
                setCursor(Qt::WaitCursor);
            else
                unsetCursor();
        });
        fileCountdownTimer_->start();
        break;
    // No countdown and no timer: the text stays as loaded until the popup is closed.
    case PopupLoad::Mode::Message:
    case PopupLoad::Mode::UnknownAction:
        break;
    }
}

AlertPopupTracker& AlertPopupTracker::instance() {
    // Created on first use, and shared by every popup's destructor.
    static AlertPopupTracker tracker;
    return tracker;
}

void frmIlvane::buildWindow() {
    setWindowTitle(PopupTexts::Caption);
    setWindowIcon(PopupPictures::programIcon());
    setFixedSize(ClientWidth, ClientHeight);
    // Centred on the whole primary screen; without one the window stays where Qt puts it.
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        move(screen->geometry().center() - rect().center());
    setFont(ControlLook::font(QStringLiteral("MS Sans Serif"), 8.25));
    ControlLook::setColour(this, QPalette::Window, Face);
    // The texts on the window's light grounds are black as designed, whatever the desktop's colours; a
    // skin colours its fields over this.
    ControlLook::setTextColour(this, Qt::black);
    setAutoFillBackground(true);

    // Drawn first, so that they lie beneath the labels, the text and the buttons.
    kindBand_ = new ShapeWidget(QStringLiteral("Shape1"), false, this);
    kindBand_->setGeometry(twips(-120, 2160, 7455, 1095));
    kindBand_->setFill(Band);
    messageFrame_ = new ShapeWidget(QStringLiteral("ShapeMessage"), true, this);
    messageFrame_->setGeometry(twips(840, 600, 5895, 1455));
    messageFrame_->setFill(Face);
    messageFrame_->setBorder(Band);

    // Taken after the Face colour is set, so the dark palette colour follows this window's
    // palette.
    const QColor buttonShadow = palette().color(QPalette::Dark);
    headRuleShadow_ = new LineWidget(QStringLiteral("Line3"), buttonShadow, this);
    // These rules are placed in pixels, not twips: 624 pixels wide, from x=64 to x=688.
    headRuleShadow_->setGeometry(64, 32, 688 - 64, 1);
    headRuleLight_ = new LineWidget(QStringLiteral("Line4"), Qt::white, this);
    headRuleLight_->setGeometry(64, 33, 688 - 64, 1);
    kindRuleShadow_ = new LineWidget(QStringLiteral("Line1"), buttonShadow, this);
    kindRuleShadow_->setGeometry(0, 144, 624, 1);
    kindRuleLight_ = new LineWidget(QStringLiteral("Line2"), Qt::white, this);
    kindRuleLight_->setGeometry(0, 145, 624, 1);

    bellPicture_ = new QLabel(this);
    bellPicture_->setObjectName(QStringLiteral("Image1"));
    bellPicture_->setGeometry(twips(0, 0, 720, 720));
    bellPicture_->setPixmap(PopupPictures::bell(48));

    brandLabel_ = new QLabel(QStringLiteral("Ilvane Pro"), this);
    brandLabel_->setObjectName(QStringLiteral("Label3"));
    brandLabel_->move(2, 48);
    brandLabel_->adjustSize();
    ControlLook::setColour(brandLabel_, QPalette::WindowText, palette().color(QPalette::Shadow));

    dateLine_ = new QLabel(this);
    dateLine_->setObjectName(QStringLiteral("lblToday"));
    dateLine_->setGeometry(twips(360, 120, 6855, 210));
    dateLine_->setAlignment(Qt::AlignCenter);
    dateLine_->setFont(ControlLook::font(QStringLiteral("Verdana"), 8.25, true));
    dateLine_->setAutoFillBackground(true);
    ControlLook::setColour(dateLine_, QPalette::Window, Face);

    bellPicture_->raise(); // the picture stays whole over a coloured date line

    kindTitle_ = new QLabel(QStringLiteral("Type de message :"), this);
    kindTitle_->setObjectName(QStringLiteral("lblTypeTitre"));
    kindTitle_->move(26, 148);
    kindTitle_->adjustSize();

    kindLabel_ = new QLabel(PopupTexts::UnknownType, this);
    kindLabel_->setObjectName(QStringLiteral("lblType"));
    kindLabel_->setGeometry(twips(45, 2460, 2055, 510));
    kindLabel_->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    kindLabel_->setWordWrap(true);
    kindLabel_->setFont(ControlLook::font(QStringLiteral("Verdana"), 8.25));
    ControlLook::setColour(kindLabel_, QPalette::WindowText, Qt::white);

    messageText_ = new QPlainTextEdit(this);
    messageText_->setObjectName(QStringLiteral("lblMESSAGE"));
    messageText_->setGeometry(twips(1000, 675, 5655, 1290));
    messageText_->setReadOnly(true);
    // Read-only but still selectable by mouse and keyboard, so the alert's text can be copied.
    messageText_->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    messageText_->setFrameShape(QFrame::NoFrame);
    // A long word with no spaces breaks anywhere instead of running past the frame.
    messageText_->setWordWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    messageText_->setFont(ControlLook::font(QStringLiteral("Verdana"), 8.25));
    messageText_->document()->setDocumentMargin(1);
    messageText_->setContextMenuPolicy(Qt::NoContextMenu);
    ControlLook::setColour(messageText_, QPalette::Base, Face);
    ControlLook::setColour(messageText_, QPalette::Text, Qt::black);

    mainWindowAfterButton_ =
        new FlatButton(QStringLiteral("Command2"), PopupTexts::HideMainWindow, Face, this);
    mainWindowAfterButton_->setGeometry(twips(2595, 2355, 1935, 495));
    mainWindowAfterButton_->setFont(ControlLook::font(QStringLiteral("Verdana"), 6.75));
    // With autoDefault off, focusing this button does not make Enter press it; Enter stays with
    // the default close button.
    mainWindowAfterButton_->setAutoDefault(false);
    connect(mainWindowAfterButton_, &QPushButton::clicked, this, &frmIlvane::toggleMainWindowAfterAlerts);

    closeButton_ = new FlatButton(QStringLiteral("Command1"), PopupTexts::Ok, Face, this);
    closeButton_->setGeometry(twips(5835, 2355, 1230, 525));
    closeButton_->setDefault(true);
    connect(closeButton_, &QPushButton::clicked, this, &frmIlvane::clickClose);
    closeButton_->setFocus();

    fileCountdownTimer_ = new QTimer(this);
    fileCountdownTimer_->setObjectName(QStringLiteral("Timer1"));
    fileCountdownTimer_->setInterval(StepMs);
    // Precise timers keep each step close to StepMs.
    fileCountdownTimer_->setTimerType(Qt::PreciseTimer);
    connect(fileCountdownTimer_, &QTimer::timeout, this, &frmIlvane::fileCountdownStep);
    systemActionTimer_ = new QTimer(this);
    systemActionTimer_->setObjectName(QStringLiteral("Timer2"));
    systemActionTimer_->setInterval(StepMs);
    systemActionTimer_->setTimerType(Qt::PreciseTimer);
    connect(systemActionTimer_, &QTimer::timeout, this, &frmIlvane::systemActionStep);
}

void frmIlvane::applySkin(const SkinFile& skin) {
    // Each set skin colour replaces one that buildWindow gave: 0 and 1 the date line's text and
    // ground, 2 the message text, brand and frame border, 3 the message ground and frame fill, 4
    // the band, 5 the two kind labels, 6 the window. An unset entry keeps the built colour.
    const auto& c = skin.colours;
    if (c[0])
        ControlLook::setColour(dateLine_, QPalette::WindowText, toColour(*c[0]));
    if (c[1])
        ControlLook::setColour(dateLine_, QPalette::Window, toColour(*c[1]));
    if (c[2]) {
        ControlLook::setColour(messageText_, QPalette::Text, toColour(*c[2]));
        ControlLook::setColour(brandLabel_, QPalette::WindowText, toColour(*c[2]));
        messageFrame_->setBorder(toColour(*c[2]));
    }
    if (c[3]) {
        ControlLook::setColour(messageText_, QPalette::Base, toColour(*c[3]));
        messageFrame_->setFill(toColour(*c[3]));
    }
    if (c[4])
        kindBand_->setFill(toColour(*c[4]));
    if (c[5]) {
        ControlLook::setColour(kindLabel_, QPalette::WindowText, toColour(*c[5]));
        ControlLook::setColour(kindTitle_, QPalette::WindowText, toColour(*c[5]));
    }
    if (c[6])
        ControlLook::setColour(this, QPalette::Window, toColour(*c[6]));
}

void frmIlvane::hideCommand2() {
    mainWindowAfterButton_->hide();
}

void frmIlvane::offerCancel() {
    closeButton_->setText(PopupTexts::Cancel);
    command1Cancels_ = true;
}

int frmIlvane::countdown() const {
    if (fileCountdown_)
        return fileCountdown_->steps();
    if (systemCountdown_)
        return systemCountdown_->steps();
    return countdown_;
}

void frmIlvane::showMessage(const QString& text, bool failure) {
    message_ = text;
    messageText_->setPlainText(displayed(text));
    // The red bold look is applied once and never undone; a later non-failure message keeps it.
    if (failure && !failure_) {
        failure_ = true;
        ControlLook::setColour(messageText_, QPalette::Text, QColor(255, 0, 0));
        QFont bold = messageText_->font();
        bold.setBold(true);
        messageText_->setFont(bold);
    }
}

void frmIlvane::showFace(const CountdownFace& face) {
    // Rewriting the text only when it changes keeps setPlainText from resetting a selection on
    // ticks that change nothing.
    if (face.message != message_ || face.failure != failure_)
        showMessage(face.message, face.failure);
    // A non-empty caption means the countdown has ended, so the first button no longer cancels.
    if (!face.command1Caption.isEmpty()) {
        closeButton_->setText(face.command1Caption);
        command1Cancels_ = false;
    }
    closeButton_->setEnabled(face.command1Enabled);
    // Both timers stop, whichever countdown ended.
    if (!face.running) {
        fileCountdownTimer_->stop();
        systemActionTimer_->stop();
    }
}

void frmIlvane::fileCountdownStep() {
    // Timers are started only in load, after a countdown exists.
    if (!fileCountdown_)
        return;
    fileCountdown_->tick();
    showFace(fileCountdown_->face());
}

void frmIlvane::systemActionStep() {
    if (!systemCountdown_)
        return;
    systemCountdown_->tick();
    showFace(systemCountdown_->face());
}

void frmIlvane::clickClose() {
    // Guards a second call, as when reject follows a click already handled.
    if (closed_)
        return;
    if (command1Cancels_) {
        // Empties the pending launch before the countdowns cancel, so nothing is left to start.
        context_.state.PendingLaunch.clear();
        unsetCursor();
        if (fileCountdown_)
            fileCountdown_->cancel();
        if (systemCountdown_)
            systemCountdown_->cancel();
        // Makes countdown() report -1 for a popup with no countdown object.
        countdown_ = -1;
        fileCountdownTimer_->stop();
    }
    // Closing stops both timers, so a system action is cancelled too.
    closed_ = true;
    fileCountdownTimer_->stop();
    systemActionTimer_->stop();
    // Ends the modal loop in the presenter's run; the tray window is then requested through the
    // presenter.
    QDialog::accept();
    emit trayWindowRequested();
}

void frmIlvane::toggleMainWindowAfterAlerts() {
    bool& show = context_.state.ShowMainWindowAfterAlerts;
    // Toggles the shared state, and the caption names what the button will do next.
    show = !show;
    mainWindowAfterButton_->setText(show ? PopupTexts::ShowMainWindow : PopupTexts::HideMainWindow);
}

// Escape and the close box come here, and they act as the first button does, cancelling a
// countdown when it offers cancel.
void frmIlvane::reject() {
    // While the last step of a system action runs, it can no longer be cancelled.
    if (!closeButton_->isEnabled())
        return;
    clickClose();
}
