#include "tray/frmdorclock.h"

#include "look/controllook.h"

#include "platform/clock.h"
#include "platform/frenchdates.h"
#include "platform/platform.h"
#include "platform/windowplacement.h"
#include "scheduler/waketimer.h"
#include "store/appcontext.h"
#include "store/appstate.h"
#include "tray/trayicons.h"

#include <QFontMetrics>
#include <QGuiApplication>
#include <QLabel>
#include <QPainter>
#include <QScreen>
#include <QToolButton>

#include <algorithm>

namespace {

int px(int twips) {
    return qRound(twips / double(frmDorClock::TwipsPerPixel));
}

} // namespace

frmDorClock::frmDorClock(AppContext& context, std::unique_ptr<WakeTimer> Timer1, QWidget* parent)
    : QWidget(parent, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint |
                          Qt::WindowDoesNotAcceptFocus | Qt::X11BypassWindowManagerHint),
      context_(context), tickTimer_(std::move(Timer1)) {
    // No window manager places it (an override-redirect window on X11), so that it holds its corner: a
    // manager puts a window where it chooses (sway, through XWayland, in the middle of the screen), and
    // some keep it from sliding past the screen's edge. Unmanaged, it is never given the keyboard either.
    setObjectName(QStringLiteral("frmDorClock"));
    // Never shown (the window has no frame), but it names the window in the desktop's window lists.
    setWindowTitle(QStringLiteral("DorClock"));
    // Coming up every hour, the clock must not take the keyboard away from what the user is doing.
    setAttribute(Qt::WA_ShowWithoutActivating);
    // Only movement over the window's own surface holds it up: the labels, the picture and the buttons
    // track no movement, and Qt drops what they do not track.
    setMouseTracking(true);
    if (!tickTimer_)
        tickTimer_ = std::make_unique<PreciseWakeTimer>();
    tickTimer_->setObjectName(QStringLiteral("Timer1"));
    connect(tickTimer_.get(), &WakeTimer::timeout, this, &frmDorClock::tick);
    buildWindow();
}

frmDorClock::~frmDorClock() = default;

void frmDorClock::buildWindow() {
    setFixedSize(px(WidthTwips), px(HeightTwips));
    ControlLook::setColour(this, QPalette::Window, Qt::white);
    // The date stands on the tooltip's ground: in the tooltip's text colour, also under a dark desktop.
    ControlLook::setTextColour(this, palette().color(QPalette::ToolTipText));

    dayLabel_ = new QLabel(this);
    dayLabel_->setObjectName(QStringLiteral("lblDay"));
    dayLabel_->setFont(ControlLook::font(QStringLiteral("Trebuchet MS"), 8.25));
    dayLabel_->setAlignment(Qt::AlignCenter);
    // Inside the frame, which the label would otherwise overlap.
    dayLabel_->move(FrameWidth + px(50), FrameWidth);

    timeLabel_ = new QLabel(this);
    timeLabel_->setObjectName(QStringLiteral("lblTime"));
    timeLabel_->setFont(ControlLook::font(QStringLiteral("Trebuchet MS"), 18, true));
    ControlLook::setColour(timeLabel_, QPalette::WindowText, palette().color(QPalette::Highlight));
    timeLabel_->move(px(938), px(330));

    clockPicture_ = new QLabel(this);
    clockPicture_->setObjectName(QStringLiteral("Image1"));
    clockPicture_->setPixmap(IlvaneIcons::active().pixmap(16, 16));
    clockPicture_->setGeometry(px(75), px(675), 16, 16);

    auto button = [this](const QString& name, const QIcon& icon, const QString& tip, int leftTwips) {
        auto* b = new QToolButton(this);
        b->setObjectName(name);
        b->setIcon(icon);
        b->setIconSize(QSize(12, 12));
        b->setToolTip(tip);
        b->setAutoRaise(true);
        b->setFocusPolicy(Qt::NoFocus);
        b->setGeometry(px(leftTwips), px(30), 16, 14);
        return b;
    };
    openButton_ =
        button(QStringLiteral("CmdOpen"), IlvaneIcons::openWindow(), QStringLiteral("Ouvrir Ilvane"), 2280);
    closeButton_ = button(QStringLiteral("cmdClose"), IlvaneIcons::close(), QStringLiteral("Fermer"), 2550);
    connect(openButton_, &QToolButton::clicked, this, &frmDorClock::openMainWindow);
    connect(closeButton_, &QToolButton::clicked, this, &frmDorClock::closeClock);
}

QRect frmDorClock::placeArea() {
    const QScreen* screen = QGuiApplication::primaryScreen();
    return screen ? WindowPlacement::freeArea(*screen) : QRect(0, 0, 1024, 768);
}

void frmDorClock::load() {
    AppState& state = context_.state;
    const QDateTime now = context_.platform.clock.now();
    state.ClockLastActivity = now;
    ClockArrived = false;
    showDate(FrenchDates::longDateCapitalised(now.date()));
    refreshTime();
    state.ClockRising = true;
    // A clock unloaded from outside while it fell leaves the fall behind it: the new one rises all the same.
    state.ClockFalling = false;

    screen_ = placeArea();
    topTwips_ = (screen_.height() - 2) * TwipsPerPixel;
    move(screen_.x() + screen_.width() - width() - 2, screen_.y() + px(topTwips_));
    show();
    scheduleNextTick();
}

void frmDorClock::showDate(const QString& text) {
    // Where the desktop lacks the narrow Trebuchet MS, a wider face takes its place: the date then gets a
    // smaller size rather than running under the buttons.
    const int room = openButton_->x() - dayLabel_->x() - 2;
    QFont font = ControlLook::font(QStringLiteral("Trebuchet MS"), 8.25);
    while (font.pointSizeF() > 6 && QFontMetrics(font).horizontalAdvance(text) > room)
        font.setPointSizeF(font.pointSizeF() - 0.25);
    dayLabel_->setFont(font);
    dayLabel_->setText(text);
    dayLabel_->adjustSize();
}

void frmDorClock::moveToTop(int twips) {
    topTwips_ = twips;
    move(x(), screen_.y() + px(topTwips_));
}

void frmDorClock::refreshTime() {
    timeLabel_->setText(FrenchDates::timeHoursMinutes(context_.platform.clock.now().time()));
    timeLabel_->adjustSize();
}

bool frmDorClock::isMoving() const {
    const AppState& state = context_.state;
    if (state.ClockFalling)
        return true;
    return state.ClockRising && topTwips_ > screenHeightTwips() - HeightTwips;
}

void frmDorClock::tick() {
    if (unloaded_)
        return;
    AppState& state = context_.state;
    refreshTime();
    const QDateTime now = context_.platform.clock.now();
    const qint64 idleMs = state.ClockLastActivity.isValid() ? state.ClockLastActivity.msecsTo(now) : 0;

    // Rise until the bottom edge reaches the bottom of the screen.
    if (!state.ClockFalling && state.ClockRising && topTwips_ > screenHeightTwips() - HeightTwips)
        moveToTop(topTwips_ - StepTwips);
    else
        ClockArrived = true;

    // Fall until the window lies wholly below the screen, then unload.
    if (state.ClockFalling && topTwips_ < screenHeightTwips() + BelowScreenTwips) {
        moveToTop(topTwips_ + StepTwips);
        if (topTwips_ >= screenHeightTwips() + BelowScreenTwips) {
            state.ClockFalling = false;
            unload();
            return;
        }
    }

    // Five seconds without the mouse moving over it: leave.
    if (ClockArrived && idleMs >= IdleMs) {
        state.ClockFalling = true;
        state.ClockRising = false;
        ClockArrived = false;
    }
    scheduleNextTick();
}

void frmDorClock::scheduleNextTick() {
    if (unloaded_)
        return;
    if (isMoving()) {
        tickTimer_->startIn(StepMs);
        return;
    }
    // Waiting: wake when the five idle seconds are over, or when the minute on show changes.
    const QDateTime now = context_.platform.clock.now();
    const QDateTime idleEnd = context_.state.ClockLastActivity.addMSecs(IdleMs);
    const QTime time = now.time();
    const qint64 toNextMinute = 60000 - (time.second() * 1000 + time.msec());
    const qint64 wait = std::min(now.msecsTo(idleEnd), toNextMinute);
    tickTimer_->startIn(std::clamp<qint64>(wait, 1, 60000));
}

void frmDorClock::mouseMoveEvent(QMouseEvent* event) {
    context_.state.ClockLastActivity = context_.platform.clock.now();
    if (!isMoving())
        scheduleNextTick();
    QWidget::mouseMoveEvent(event);
}

void frmDorClock::closeClock() {
    context_.state.ClockFalling = true;
    context_.state.ClockRising = false;
    scheduleNextTick();
}

void frmDorClock::openMainWindow() {
    emit openMainWindowRequested();
    unload();
}

void frmDorClock::unload() {
    if (unloaded_)
        return;
    unloaded_ = true;
    tickTimer_->stop();
    hide();
    emit unloaded();
    deleteLater();
}

void frmDorClock::paintEvent(QPaintEvent*) {
    // Shape1: the whole window in the tooltip colour, framed in the highlight colour.
    QPainter painter(this);
    const int border = FrameWidth;
    painter.fillRect(rect(), Qt::white);
    painter.fillRect(rect(), palette().color(QPalette::ToolTipBase));
    QPen pen(palette().color(QPalette::Highlight), border);
    pen.setJoinStyle(Qt::MiterJoin);
    painter.setPen(pen);
    painter.setBrush(Qt::NoBrush);
    painter.drawRect(QRectF(rect()).adjusted(border / 2.0, border / 2.0, -border / 2.0, -border / 2.0));
}
