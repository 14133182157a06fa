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

    Image1_ = new QLabel(this);
    Image1_->setObjectName(QStringLiteral("Image1"));
    Image1_->setGeometry(8, 7, 32, 32);
    Image1_->setPixmap(Pictures::bell(32));

    Label1_ = new QLabel(DesignText, this);
    Label1_->setObjectName(QStringLiteral("Label1"));
    Label1_->setGeometry(8, 40, 305, 73);
    Label1_->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    Label1_->setWordWrap(true);
    Label1_->setFont(ControlLook::font(QStringLiteral("Trebuchet MS"), 14.25));

    cmdClose_ = new QToolButton(this);
    cmdClose_->setObjectName(QStringLiteral("cmdClose"));
    cmdClose_->setGeometry(296, 8, 16, 14);
    cmdClose_->setAutoRaise(true);
    cmdClose_->setIcon(style()->standardIcon(QStyle::SP_TitleBarCloseButton));
    cmdClose_->setIconSize(QSize(12, 12));
    cmdClose_->setToolTip(QStringLiteral("Fermer"));
    connect(cmdClose_, &QToolButton::clicked, this, &FrmUseOpt::reject);

    Timer1_ = new QTimer(this);
    Timer1_->setObjectName(QStringLiteral("Timer1"));
    connect(Timer1_, &QTimer::timeout, this, &FrmUseOpt::checkElapsed);
    setTimerInterval(1);
}

void FrmUseOpt::setLabelText(const QString& text) {
    QString shown = text;
    shown.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    Label1_->setText(shown);
}

void FrmUseOpt::setLabelFontSize(qreal pointSize) {
    QFont font = Label1_->font();
    font.setPointSizeF(pointSize);
    Label1_->setFont(font);
}

void FrmUseOpt::setLabelTop(int top) {
    Label1_->move(Label1_->x(), top);
}

void FrmUseOpt::setTimerInterval(int ms) {
    interval_ = ms;
    Timer1_->setInterval(std::max(ms, ShortestPollMs));
}

void FrmUseOpt::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    loadedAt_ = clock_.now();
    Timer1_->start();
}

void FrmUseOpt::checkElapsed() {
    if (loadedAt_.msecsTo(clock_.now()) >= LifetimeMs) {
        Timer1_->stop();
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
    const int half = BorderWidth / 2;
    painter.drawRect(rect().adjusted(half, half, -half - 1, -half - 1));
}
