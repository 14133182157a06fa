/*
 * Shows a frameless, modal notice in the tooltip colours, with a bell picture, wrapped text, a
 * close button and a highlight-coloured frame. showEvent records the time of opening and starts a
 * timer. Each timeout, checkElapsed compares the clock with that time and rejects the dialog once
 * LifetimeMs has passed. The close button rejects it earlier. Callers adjust the text, its font
 * size and top, or the poll interval, before showing it.
 */
#include "editor/frmuseopt.h"

#include "look/controllook.h"

#include "look/pictures.h"
#include "platform/clock.h"

#include <QLabel>
#include <QPainter>
#include <QStyle>
#include <QTimer>
#include <QToolButton>

#include <algorithm>

namespace {
// Looking at the clock more often than this brings nothing: the notice closes within 50 ms of its time.
constexpr int ShortestPollMs = 50;
// Pen width of the frame drawn in paintEvent.
constexpr int BorderWidth = 5;
} // namespace

FrmUseOpt::FrmUseOpt(const Clock& clock, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::FramelessWindowHint), clock_(clock) {
    setObjectName(QStringLiteral("FrmUseOpt"));
    setModal(true);
    setFixedSize(321, 121);
    setAutoFillBackground(true);
    ControlLook::setColour(this, QPalette::Window, palette().color(QPalette::ToolTipBase));
    ControlLook::setColour(this, QPalette::WindowText, palette().color(QPalette::ToolTipText));

    bellPicture_ = new QLabel(this);
    bellPicture_->setObjectName(QStringLiteral("Image1"));
    bellPicture_->setGeometry(8, 7, 32, 32);
    bellPicture_->setPixmap(Pictures::bell(32));

    noticeLabel_ = new QLabel(DesignText, this);
    noticeLabel_->setObjectName(QStringLiteral("Label1"));
    noticeLabel_->setGeometry(8, 40, 305, 73);
    noticeLabel_->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    noticeLabel_->setWordWrap(true);
    noticeLabel_->setFont(ControlLook::font(QStringLiteral("Trebuchet MS"), 14.25));

    closeButton_ = new QToolButton(this);
    closeButton_->setObjectName(QStringLiteral("cmdClose"));
    closeButton_->setGeometry(296, 8, 16, 14);
    closeButton_->setAutoRaise(true);
    closeButton_->setIcon(style()->standardIcon(QStyle::SP_TitleBarCloseButton));
    closeButton_->setIconSize(QSize(12, 12));
    closeButton_->setToolTip(QStringLiteral("Fermer"));
    connect(closeButton_, &QToolButton::clicked, this, &FrmUseOpt::reject);

    closeTimer_ = new QTimer(this);
    closeTimer_->setObjectName(QStringLiteral("Timer1"));
    connect(closeTimer_, &QTimer::timeout, this, &FrmUseOpt::checkElapsed);
    // The design value: interval_ becomes 1, while the timer itself ticks every 50 ms.
    setTimerInterval(1);
}

void FrmUseOpt::setLabelText(const QString& text) {
    QString shown = text;
    // Text written with \r\n line ends is shown with plain \n breaks.
    shown.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    noticeLabel_->setText(shown);
}

void FrmUseOpt::setLabelFontSize(qreal pointSize) {
    QFont font = noticeLabel_->font();
    font.setPointSizeF(pointSize);
    noticeLabel_->setFont(font);
}

void FrmUseOpt::setLabelTop(int top) {
    // Only the top moves: the left edge and the size stay as they are.
    noticeLabel_->move(noticeLabel_->x(), top);
}

void FrmUseOpt::setTimerInterval(int ms) {
    interval_ = ms;
    // The value given is kept for timerInterval(), but the timer never runs faster than
    // ShortestPollMs. For example, 1 polls every 50 ms and 200 every 200 ms.
    closeTimer_->setInterval(std::max(ms, ShortestPollMs));
}

void FrmUseOpt::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // The lifetime counts from the moment the dialog is shown, not from construction; showing it
    // again restarts it.
    loadedAt_ = clock_.now();
    closeTimer_->start();
}

void FrmUseOpt::checkElapsed() {
    // With a 50 ms poll, the notice closes between 5000 and about 5050 ms after opening. The timer
    // is stopped before reject so that no later tick rejects it again.
    if (loadedAt_.msecsTo(clock_.now()) >= LifetimeMs) {
        closeTimer_->stop();
        reject();
    }
}

void FrmUseOpt::paintEvent(QPaintEvent* event) {
    QDialog::paintEvent(event);
    // The frame around the whole window, in the highlight colour.
    QPainter painter(this);
    QPen pen(palette().color(QPalette::Highlight));
    pen.setWidth(BorderWidth);
    pen.setJoinStyle(Qt::MiterJoin);
    painter.setPen(pen);
    // The pen is centred on the path, so insetting by half its width (2) on the left and top, and
    // by 3 on the right and bottom, keeps the 5-pixel stroke within the window's edges.
    const int half = BorderWidth / 2;
    painter.drawRect(rect().adjusted(half, half, -half - 1, -half - 1));
}
