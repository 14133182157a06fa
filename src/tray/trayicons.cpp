/*
 * Draws the program's icons with QPainter at the exact size asked for, instead of scaling a
 * bitmap. Each public function wraps one drawing function in a DrawnIcon engine. The engine
 * centres a square, whose side is the smaller side of the target rectangle, and passes the painter
 * and that side to the drawing. All geometry is given as fractions of the side s. snap() rounds
 * the edges that must stay crisp, and std::max floors keep pens and small shapes visible at 16
 * pixels. The inactive picture reuses the active disc and bell in greys and adds a stroke.
 */
#include "tray/trayicons.h"

#include <QIconEngine>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

#include <cmath>
#include <functional>

namespace {

using Drawing = std::function<void(QPainter&, double size)>;

// An icon that draws itself at whatever size is asked for.
class DrawnIcon final : public QIconEngine {
public:
    explicit DrawnIcon(Drawing draw) : draw_(std::move(draw)) {}

    void paint(QPainter* painter, const QRect& rect, QIcon::Mode mode, QIcon::State) override {
        const int side = std::min(rect.width(), rect.height());
        // A zero or negative side draws nothing, so the drawings never receive a zero size.
        if (side <= 0)
            return;
        // save() and restore() hand the caller's painter back unchanged, since the drawings change
        // the pen, the brush and the opacity.
        painter->save();
        painter->setRenderHint(QPainter::Antialiasing);
        // Centres the square: for a 32x24 rect the side is 24, and the origin moves by (32-24)/2 =
        // 4 across and 0 down.
        painter->translate(rect.x() + (rect.width() - side) / 2, rect.y() + (rect.height() - side) / 2);
        // The disabled look comes from opacity alone, so no drawing needs greyed colours of its
        // own.
        if (mode == QIcon::Disabled)
            painter->setOpacity(0.45);
        draw_(*painter, side);
        painter->restore();
    }

    QPixmap pixmap(const QSize& size, QIcon::Mode mode, QIcon::State state) override {
        QPixmap result(size);
        // Starting from transparent keeps the corners outside the round disc see-through.
        result.fill(Qt::transparent);
        QPainter painter(&result);
        paint(&painter, QRect(QPoint(0, 0), size), mode, state);
        return result;
    }

    QIconEngine* clone() const override { return new DrawnIcon(draw_); }

    QList<QSize> availableSizes(QIcon::Mode, QIcon::State) override {
        // These sizes are only advertised; paint() and pixmap() draw at any size.
        return {{16, 16}, {22, 22}, {24, 24}, {32, 32}, {48, 48}, {64, 64}};
    }

    QString key() const override { return QStringLiteral("ilvane-drawn"); }

private:
    Drawing draw_;
};

// Pixel edges land on whole pixels, so that the rim of the bell stays a sharp line at small sizes.
double snap(double value) {
    return std::round(value);
}

void drawDisc(QPainter& p, double s, const QColor& light, const QColor& dark) {
    QLinearGradient fill(0, 0, 0, s);
    fill.setColorAt(0, light);
    fill.setColorAt(1, dark);
    // The outline width is s/24 but never under 1: 1 pixel at 16, 2 pixels at 48.
    p.setPen(QPen(dark.darker(130), std::max(1.0, s / 24)));
    p.setBrush(fill);
    // The pen is centred on the ellipse's edge, so the inset of at least half a pixel keeps the
    // outline inside the icon.
    const double inset = std::max(0.5, s / 48);
    p.drawEllipse(QRectF(inset, inset, s - 2 * inset, s - 2 * inset));
}

void drawBell(QPainter& p, double s, const QColor& body) {
    const double cx = s / 2;
    // At 16 pixels: top = round(3.2) = 3, rimY = round(10.24) = 10, rimH = max(1, round(1.44)) =
    // 1.
    const double top = snap(0.20 * s);
    const double rimY = snap(0.64 * s);
    const double rimH = std::max(1.0, snap(0.09 * s));

    QPainterPath bell;
    // The outline starts at the left end of the rim, rises along the left flank and crosses the
    // dome arc from 180 to 0 degrees. It then falls to the right end, 0.58·s wide at the rim. The
    // rim bar drawn after it is wider, at 0.70·s.
    bell.moveTo(cx - 0.29 * s, rimY);
    bell.quadTo(cx - 0.22 * s, rimY - 0.08 * s, cx - 0.22 * s, top + 0.20 * s);
    bell.arcTo(QRectF(cx - 0.22 * s, top, 0.44 * s, 0.40 * s), 180, -180);
    bell.quadTo(cx + 0.22 * s, rimY - 0.08 * s, cx + 0.29 * s, rimY);
    bell.closeSubpath();

    p.setPen(Qt::NoPen);
    p.setBrush(body);
    p.drawPath(bell);
    p.drawRect(QRectF(snap(cx - 0.35 * s), rimY, snap(0.70 * s), rimH));
    const double knob = std::max(1.0, 0.07 * s);
    p.drawEllipse(QPointF(cx, top), knob, knob);
    const double clapper = std::max(1.2, 0.08 * s);
    // The clapper's centre sits 0.4 of its radius below the rim's lower edge, so most of it shows
    // under the bell.
    p.drawEllipse(QPointF(cx, rimY + rimH + clapper * 0.4), clapper, clapper);
}

void drawActive(QPainter& p, double s) {
    drawDisc(p, s, QColor(0xF7, 0xB5, 0x38), QColor(0xD9, 0x6F, 0x0B));
    drawBell(p, s, Qt::white);
}

void drawInactive(QPainter& p, double s) {
    const QColor grey(0x6E, 0x74, 0x7B);
    drawDisc(p, s, QColor(0x9C, 0xA2, 0xA9), grey);
    drawBell(p, s, QColor(0xEE, 0xEE, 0xEE));
    // The stroke: a gap in the disc's colour, then the red line, so that it reads at 16 pixels too.
    const QLineF stroke(0.24 * s, 0.24 * s, 0.76 * s, 0.76 * s);
    p.setPen(QPen(grey, std::max(2.5, 0.17 * s), Qt::SolidLine, Qt::RoundCap));
    p.drawLine(stroke);
    p.setPen(QPen(QColor(0xC6, 0x28, 0x28), std::max(1.5, 0.09 * s), Qt::SolidLine, Qt::RoundCap));
    p.drawLine(stroke);
}

void drawOpenWindow(QPainter& p, double s) {
    const double w = std::max(1.0, snap(s / 12));
    // Half the pen width is added to the origin and taken from the size. The stroke, centred on
    // the path, then ends on the snapped edges.
    const QRectF frame(snap(0.12 * s) + w / 2, snap(0.18 * s) + w / 2, snap(0.76 * s) - w,
                       snap(0.64 * s) - w);
    p.setPen(QPen(QColor(0x1F, 0x4E, 0x99), w));
    p.setBrush(Qt::white);
    p.drawRect(frame);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0x1F, 0x4E, 0x99));
    // The title bar covers the frame's top and is never less than 2 pixels high.
    p.drawRect(QRectF(frame.left(), frame.top(), frame.width(), std::max(2.0, snap(0.18 * s))));
}

void drawClose(QPainter& p, double s) {
    p.setPen(QPen(QColor(0x40, 0x40, 0x40), std::max(1.5, s / 8), Qt::SolidLine, Qt::RoundCap));
    p.drawLine(QPointF(0.25 * s, 0.25 * s), QPointF(0.75 * s, 0.75 * s));
    p.drawLine(QPointF(0.75 * s, 0.25 * s), QPointF(0.25 * s, 0.75 * s));
}

} // namespace

namespace IlvaneIcons {

QIcon active() {
    return QIcon(new DrawnIcon(drawActive));
}
QIcon themedActive() {
    // The theme is looked up on each call. The drawn bell is used when the theme has no icon by
    // that name.
    return QIcon::fromTheme(QStringLiteral("com.dorvak.Ilvane"), active());
}
QIcon inactive() {
    return QIcon(new DrawnIcon(drawInactive));
}
QIcon openWindow() {
    return QIcon(new DrawnIcon(drawOpenWindow));
}
QIcon close() {
    return QIcon(new DrawnIcon(drawClose));
}

} // namespace IlvaneIcons
