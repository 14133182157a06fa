/*
 * Draws the program's pictures with QPainter into transparent pixmaps of the requested size. Each
 * public function passes a drawing lambda to paint, which turns on antialiasing and ends the
 * painter before returning the pixmap. Shapes used by several pictures (clock face, monitor, bell,
 * person, palette and arrow head) are drawn by helpers that scale everything from the rectangle
 * they are given. Positions are fractions of the size, and most pen widths have a floor set
 * through qMax so small pictures keep visible strokes. Some pictures are shared: clockTab returns
 * clock and skinTab returns palette.
 */
#include "look/pictures.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>
#include <QtMath>

namespace Pictures {

namespace {

// The dark colour of the clock's marks and hands and of the bubble's time text.
constexpr QColor Ink(40, 52, 74);

// A transparent picture of the given size, drawn smoothly by draw(painter).
template <typename Draw> QPixmap paint(QSize size, Draw draw) {
    QPixmap pixmap(size);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    draw(painter);
    // Painting is ended before the pixmap is returned.
    painter.end();
    return pixmap;
}

// Angles run clockwise from twelve o'clock, with x = c + r·sin(a) and y = c − r·cos(a) because y
// grows downward.
void drawClockFace(QPainter& p, const QRectF& r, int hour, int minute) {
    const qreal w = r.width();
    QRadialGradient rim(r.center(), w / 2);
    rim.setColorAt(0.0, QColor(255, 255, 255));
    rim.setColorAt(0.85, QColor(236, 240, 248));
    rim.setColorAt(1.0, QColor(190, 200, 220));
    p.setPen(QPen(QColor(52, 84, 140), qMax(1.0, w / 14)));
    p.setBrush(rim);
    // The ellipse is inset by w/28 so the rim's pen stays inside the rectangle.
    p.drawEllipse(r.adjusted(w / 28, w / 28, -w / 28, -w / 28));
    const QPointF c = r.center();
    p.setPen(QPen(Ink, qMax(1.0, w / 40)));
    for (int i = 0; i < 12; ++i) {
        const qreal a = i * M_PI / 6;
        // Marks run from inner to outer radius. The marks at 12, 3, 6 and 9 start at 0.31w instead
        // of 0.35w, so they are longer.
        const qreal outer = w * 0.40, inner = (i % 3 == 0) ? w * 0.31 : w * 0.35;
        p.drawLine(QPointF(c.x() + inner * qSin(a), c.y() - inner * qCos(a)),
                   QPointF(c.x() + outer * qSin(a), c.y() - outer * qCos(a)));
    }
    // The hour hand advances with the minutes. At 10:10 it sits at (10 + 10/60)·π/6 ≈ 5.32 rad,
    // just past the 10, and the minute hand at 10·π/30 = π/3, on the 2.
    const qreal ha = (hour % 12 + minute / 60.0) * M_PI / 6, ma = minute * M_PI / 30;
    p.setPen(QPen(Ink, qMax(1.5, w / 14), Qt::SolidLine, Qt::RoundCap));
    p.drawLine(c, QPointF(c.x() + w * 0.22 * qSin(ha), c.y() - w * 0.22 * qCos(ha)));
    p.setPen(QPen(Ink, qMax(1.0, w / 20), Qt::SolidLine, Qt::RoundCap));
    p.drawLine(c, QPointF(c.x() + w * 0.33 * qSin(ma), c.y() - w * 0.33 * qCos(ma)));
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(200, 40, 40));
    p.drawEllipse(c, w / 22, w / 22);
}

void drawMonitor(QPainter& p, const QRectF& r, const QColor& screenTop, const QColor& screenBottom) {
    const qreal w = r.width(), h = r.height();
    // The body takes the top 78% of the height; the neck fills the next 12% and the base sits at
    // 90%.
    const QRectF body(r.left(), r.top(), w, h * 0.78);
    p.setPen(QPen(QColor(70, 76, 90), qMax(1.0, w / 32)));
    p.setBrush(QColor(206, 210, 218));
    p.drawRoundedRect(body, w / 14, w / 14);
    QLinearGradient screen(body.topLeft(), body.bottomLeft());
    screen.setColorAt(0, screenTop);
    screen.setColorAt(1, screenBottom);
    p.setPen(Qt::NoPen);
    p.setBrush(screen);
    // The screen is inset by 8% of the width on every side, vertical sides included.
    p.drawRect(body.adjusted(w * 0.08, w * 0.08, -w * 0.08, -w * 0.08));
    p.setBrush(QColor(150, 156, 168));
    p.drawRect(QRectF(r.left() + w * 0.42, body.bottom(), w * 0.16, h * 0.12));
    p.setBrush(QColor(110, 116, 128));
    p.drawRoundedRect(QRectF(r.left() + w * 0.25, r.top() + h * 0.9, w * 0.5, h * 0.08), 2, 2);
}

void drawBellShape(QPainter& p, const QRectF& r) {
    const qreal w = r.width(), h = r.height();
    QPainterPath bell;
    // The outline starts at the top centre, curves down the left to the rim at 78% of the height,
    // crosses the rim, and curves back up the right. It is symmetric about the middle.
    bell.moveTo(r.left() + w * 0.5, r.top() + h * 0.1);
    bell.cubicTo(r.left() + w * 0.20, r.top() + h * 0.1, r.left() + w * 0.22, r.top() + h * 0.55,
                 r.left() + w * 0.08, r.top() + h * 0.78);
    bell.lineTo(r.left() + w * 0.92, r.top() + h * 0.78);
    bell.cubicTo(r.left() + w * 0.78, r.top() + h * 0.55, r.left() + w * 0.80, r.top() + h * 0.1,
                 r.left() + w * 0.5, r.top() + h * 0.1);
    QLinearGradient gold(r.topLeft(), r.topRight());
    gold.setColorAt(0, QColor(255, 226, 120));
    gold.setColorAt(0.45, QColor(246, 190, 40));
    gold.setColorAt(1, QColor(196, 132, 10));
    p.setPen(QPen(QColor(130, 84, 0), qMax(1.0, w / 30)));
    p.setBrush(gold);
    p.drawPath(bell);
    p.setBrush(QColor(150, 96, 0));
    // The clapper sits below the rim at 85%, and the knob sits at the top at 8%.
    p.drawEllipse(QPointF(r.left() + w * 0.5, r.top() + h * 0.85), w * 0.09, w * 0.09);
    p.drawEllipse(QPointF(r.left() + w * 0.5, r.top() + h * 0.08), w * 0.05, w * 0.05);
}

void drawPerson(QPainter& p, const QRectF& r, const QColor& colour) {
    const qreal w = r.width(), h = r.height();
    p.setPen(QPen(colour.darker(150), qMax(1.0, w / 24)));
    p.setBrush(colour);
    // The head fills the top 40%. The body is a closed curve rising from the bottom corners to 45%
    // of the height.
    p.drawEllipse(QRectF(r.left() + w * 0.3, r.top(), w * 0.4, h * 0.4));
    QPainterPath body;
    body.moveTo(r.left(), r.bottom());
    body.cubicTo(r.left(), r.top() + h * 0.45, r.right(), r.top() + h * 0.45, r.right(), r.bottom());
    body.closeSubpath();
    p.drawPath(body);
}

void drawPalette(QPainter& p, const QRectF& r) {
    const qreal w = r.width(), h = r.height();
    QPainterPath board;
    board.addEllipse(r.adjusted(0, h * 0.1, 0, -h * 0.1));
    QPainterPath hole;
    hole.addEllipse(QPointF(r.left() + w * 0.68, r.top() + h * 0.66), w * 0.09, w * 0.09);
    p.setPen(QPen(QColor(120, 80, 40), qMax(1.0, w / 28)));
    p.setBrush(QColor(222, 184, 135));
    // The thumb hole is subtracted from the board, so it stays transparent rather than being
    // painted over.
    p.drawPath(board.subtracted(hole));
    const QColor paints[] = {QColor(220, 40, 40), QColor(240, 200, 20), QColor(40, 160, 60),
                             QColor(40, 90, 210), QColor(150, 60, 190)};
    const QPointF spots[] = {{0.25, 0.42}, {0.42, 0.28}, {0.62, 0.30}, {0.78, 0.44}, {0.30, 0.66}};
    p.setPen(Qt::NoPen);
    for (int i = 0; i < 5; ++i) {
        p.setBrush(paints[i]);
        p.drawEllipse(QPointF(r.left() + w * spots[i].x(), r.top() + h * spots[i].y()), w * 0.08, w * 0.08);
    }
}

// The tip is at tip, and the two base corners lie size back along the direction angle, 0.5 rad to
// either side of it. The angle is the direction the arrow points, in screen coordinates.
void drawArrowHead(QPainter& p, const QPointF& tip, qreal angle, qreal size) {
    QPolygonF head;
    head << tip << QPointF(tip.x() - size * qCos(angle - 0.5), tip.y() - size * qSin(angle - 0.5))
         << QPointF(tip.x() - size * qCos(angle + 0.5), tip.y() - size * qSin(angle + 0.5));
    p.drawPolygon(head);
}

} // namespace

QPixmap options(int size) {
    return paint({size, size}, [&](QPainter& p) {
        const QPointF c(size / 2.0, size / 2.0);
        QPainterPath gear;
        const int teeth = 8;
        const qreal outer = size * 0.47, inner = size * 0.36;
        // Goes round the centre in 16 steps of π/8. Even steps lie on the outer radius and odd
        // steps on the inner. Each step is a short arc chord spanning ±π/(8·2.6), and the lineTo
        // between steps draws the slanted flank of a tooth.
        for (int i = 0; i < teeth * 2; ++i) {
            const qreal a0 = i * M_PI / teeth - M_PI / (teeth * 2.6),
                        a1 = i * M_PI / teeth + M_PI / (teeth * 2.6);
            const qreal radius = (i % 2 == 0) ? outer : inner;
            const QPointF p0(c.x() + radius * qCos(a0), c.y() + radius * qSin(a0));
            const QPointF p1(c.x() + radius * qCos(a1), c.y() + radius * qSin(a1));
            if (i == 0)
                gear.moveTo(p0);
            else
                gear.lineTo(p0);
            gear.lineTo(p1);
        }
        gear.closeSubpath();
        QPainterPath hole;
        hole.addEllipse(c, size * 0.15, size * 0.15);
        QLinearGradient steel(0, 0, size, size);
        steel.setColorAt(0, QColor(190, 204, 226));
        steel.setColorAt(1, QColor(74, 98, 140));
        p.setPen(QPen(QColor(40, 56, 90), qMax(1.0, size / 24.0)));
        p.setBrush(steel);
        // The centre hole is subtracted, so the gear has a transparent middle.
        p.drawPath(gear.subtracted(hole));
    });
}

QPixmap poste(int size) {
    return paint({size, size}, [&](QPainter& p) {
        drawMonitor(p, QRectF(size * 0.04, size * 0.08, size * 0.92, size * 0.86), QColor(120, 170, 230),
                    QColor(40, 90, 170));
        QPainterPath arc;
        arc.moveTo(size * 0.72, size * 0.50);
        // The white arc ends at (0.32, 0.40) of the size.
        arc.cubicTo(size * 0.72, size * 0.22, size * 0.36, size * 0.22, size * 0.32, size * 0.40);
        p.setPen(QPen(Qt::white, qMax(1.5, size / 11.0), Qt::SolidLine, Qt::RoundCap));
        p.setBrush(Qt::NoBrush);
        p.drawPath(arc);
        p.setPen(Qt::NoPen);
        p.setBrush(Qt::white);
        // The angle matches the direction from the arc's end (0.32, 0.40) to the tip (0.28, 0.50):
        // atan2(0.10, −0.04) ≈ 0.62π.
        drawArrowHead(p, QPointF(size * 0.28, size * 0.50), M_PI * 0.62, size * 0.2);
    });
}

QPixmap startTab(int size) {
    return paint({size, size}, [&](QPainter& p) {
        QRadialGradient green(QPointF(size * 0.4, size * 0.35), size * 0.6);
        green.setColorAt(0, QColor(130, 220, 120));
        green.setColorAt(1, QColor(30, 130, 50));
        p.setPen(QPen(QColor(20, 90, 30), qMax(1.0, size / 20.0)));
        p.setBrush(green);
        p.drawEllipse(QRectF(size * 0.05, size * 0.05, size * 0.9, size * 0.9));
        p.setPen(QPen(Qt::white, qMax(1.5, size / 10.0), Qt::SolidLine, Qt::RoundCap));
        p.setBrush(Qt::NoBrush);
        const QRectF ring(size * 0.27, size * 0.29, size * 0.46, size * 0.46);
        // Arc angles are in sixteenths of a degree. The arc starts at 120° and runs 300°
        // counter-clockwise to 60°, leaving a gap from 60° to 120° centred on the top, where the
        // vertical line goes.
        p.drawArc(ring, 120 * 16, 300 * 16);
        p.drawLine(QPointF(size * 0.5, size * 0.2), QPointF(size * 0.5, size * 0.48));
    });
}

QPixmap clockTab(int size) {
    return clock(size);
}

QPixmap clock(int size) {
    // The hands are set at 10:10.
    return paint({size, size}, [&](QPainter& p) { drawClockFace(p, QRectF(0, 0, size, size), 10, 10); });
}

QPixmap skinTab(int size) {
    return palette(size);
}

QPixmap palette(int size) {
    return paint({size, size}, [&](QPainter& p) {
        drawPalette(p, QRectF(size * 0.03, size * 0.03, size * 0.94, size * 0.94));
    });
}

QPixmap profilesTab(int size) {
    return paint({size, size}, [&](QPainter& p) {
        drawPerson(p, QRectF(size * 0.42, size * 0.12, size * 0.52, size * 0.78), QColor(110, 150, 220));
        drawPerson(p, QRectF(size * 0.06, size * 0.22, size * 0.56, size * 0.74), QColor(240, 160, 70));
    });
}

QPixmap person(int size) {
    return paint({size, size}, [&](QPainter& p) {
        drawPerson(p, QRectF(size * 0.15, size * 0.08, size * 0.7, size * 0.86), QColor(110, 150, 220));
    });
}

QPixmap startPage(int size) {
    return paint({size, size}, [&](QPainter& p) {
        drawMonitor(p, QRectF(size * 0.02, size * 0.06, size * 0.96, size * 0.88), QColor(140, 200, 250),
                    QColor(30, 100, 180));
        drawBellShape(p, QRectF(size * 0.30, size * 0.14, size * 0.40, size * 0.40));
        p.setPen(QPen(QColor(255, 255, 255, 200), qMax(1.0, size / 40.0), Qt::SolidLine, Qt::RoundCap));
        for (int i = 0; i < 2; ++i) {
            // Each pass widens the circle by 0.05 of the size around (0.5, 0.34), the bell's
            // centre area. It draws a short arc on each side of the bell, from 20° to 60° and from
            // 120° to 160°.
            const qreal d = size * (0.06 + i * 0.05);
            p.drawArc(QRectF(size * 0.5 - size * 0.22 - d, size * 0.34 - size * 0.22 - d,
                             (size * 0.22 + d) * 2, (size * 0.22 + d) * 2),
                      20 * 16, 40 * 16);
            p.drawArc(QRectF(size * 0.5 - size * 0.22 - d, size * 0.34 - size * 0.22 - d,
                             (size * 0.22 + d) * 2, (size * 0.22 + d) * 2),
                      120 * 16, 40 * 16);
        }
    });
}

QPixmap clockBubble(int width, int height) {
    return paint({width, height}, [&](QPainter& p) {
        const QRectF screen(1, 1, width - 2, height - 2);
        QLinearGradient desk(screen.topLeft(), screen.bottomLeft());
        desk.setColorAt(0, QColor(96, 150, 214));
        desk.setColorAt(1, QColor(40, 96, 170));
        p.setPen(QPen(QColor(60, 66, 80), 2));
        p.setBrush(desk);
        p.drawRoundedRect(screen, 6, 6);
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(30, 40, 60));
        // A dark bar fills the bottom 12% of the screen.
        p.drawRect(
            QRectF(screen.left() + 1, screen.bottom() - height * 0.12, screen.width() - 2, height * 0.12));
        const QRectF bubble(width * 0.38, height * 0.42, width * 0.56, height * 0.38);
        p.setPen(QPen(QColor(120, 110, 60), 1.5));
        p.setBrush(QColor(255, 250, 220));
        p.drawRoundedRect(bubble, 6, 6);
        const qreal face = bubble.height() * 0.7;
        // The clock sits at the bubble's left with its hands at 12:00, and the text fills the
        // space to its right.
        drawClockFace(p, QRectF(bubble.left() + 5, bubble.center().y() - face / 2, face, face), 12, 0);
        p.setPen(Ink);
        QFont font(QStringLiteral("Verdana"));
        // The font is at least 8 pixels, so small bubbles keep a readable time.
        font.setPixelSize(qMax(8, int(bubble.height() * 0.32)));
        font.setBold(true);
        p.setFont(font);
        p.drawText(bubble.adjusted(face + 8, 0, -4, 0), Qt::AlignCenter, QStringLiteral("12:00"));
    });
}

QPixmap skinner(int size) {
    return paint({size, size}, [&](QPainter& p) {
        drawPalette(p, QRectF(0, size * 0.2, size * 0.8, size * 0.8));
        // After translate and rotate, the brush is drawn about the point (0.55, 0.5) at −45°: the
        // handle extends along positive y from the origin, and the ferrule and tip lie along
        // negative y.
        p.translate(size * 0.55, size * 0.5);
        p.rotate(-45);
        p.setPen(QPen(QColor(90, 60, 20), 1));
        p.setBrush(QColor(170, 110, 50));
        p.drawRoundedRect(QRectF(-size * 0.05, -size * 0.05, size * 0.1, size * 0.45), 2, 2);
        p.setBrush(QColor(190, 190, 200));
        p.drawRect(QRectF(-size * 0.06, -size * 0.14, size * 0.12, size * 0.1));
        p.setBrush(QColor(200, 40, 60));
        QPainterPath tip;
        tip.moveTo(-size * 0.06, -size * 0.14);
        tip.quadTo(0, -size * 0.36, size * 0.06, -size * 0.14);
        tip.closeSubpath();
        p.drawPath(tip);
    });
}

QPixmap wizard(int size) {
    return paint({size, size}, [&](QPainter& p) {
        p.setPen(QPen(QColor(30, 30, 40), qMax(2.0, size / 9.0), Qt::SolidLine, Qt::RoundCap));
        p.drawLine(QPointF(size * 0.15, size * 0.85), QPointF(size * 0.62, size * 0.38));
        p.setPen(QPen(Qt::white, qMax(2.0, size / 9.0), Qt::SolidLine, Qt::FlatCap));
        // The flat-capped white segment covers the end of the round-capped dark line, giving the
        // wand a white tip.
        p.drawLine(QPointF(size * 0.56, size * 0.44), QPointF(size * 0.62, size * 0.38));
        auto star = [&](QPointF c, qreal r, QColor colour) {
            QPolygonF points;
            for (int i = 0; i < 10; ++i) {
                // Ten points alternate between radius r and 0.42r, starting at the top (−π/2) and
                // stepping π/5, which draws a five-pointed star.
                const qreal a = -M_PI / 2 + i * M_PI / 5, radius = (i % 2 == 0) ? r : r * 0.42;
                points << QPointF(c.x() + radius * qCos(a), c.y() + radius * qSin(a));
            }
            p.setPen(QPen(colour.darker(140), 1));
            p.setBrush(colour);
            p.drawPolygon(points);
        };
        star(QPointF(size * 0.72, size * 0.26), size * 0.2, QColor(250, 200, 30));
        star(QPointF(size * 0.32, size * 0.22), size * 0.1, QColor(120, 180, 250));
        star(QPointF(size * 0.86, size * 0.62), size * 0.09, QColor(240, 110, 160));
    });
}

QPixmap download(int size) {
    return paint({size, size}, [&](QPainter& p) {
        p.setPen(
            QPen(QColor(60, 70, 90), qMax(1.5, size / 14.0), Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        p.setBrush(Qt::NoBrush);
        QPolygonF tray;
        tray << QPointF(size * 0.1, size * 0.6) << QPointF(size * 0.1, size * 0.88)
             << QPointF(size * 0.9, size * 0.88) << QPointF(size * 0.9, size * 0.6);
        // The tray is an open polyline with no top edge, drawn under the arrow.
        p.drawPolyline(tray);
        QLinearGradient blue(0, 0, 0, size);
        blue.setColorAt(0, QColor(90, 170, 250));
        blue.setColorAt(1, QColor(20, 90, 190));
        p.setPen(QPen(QColor(10, 60, 140), qMax(1.0, size / 24.0)));
        p.setBrush(blue);
        QPolygonF arrow;
        arrow << QPointF(size * 0.38, size * 0.06) << QPointF(size * 0.62, size * 0.06)
              << QPointF(size * 0.62, size * 0.42) << QPointF(size * 0.78, size * 0.42)
              << QPointF(size * 0.5, size * 0.74) << QPointF(size * 0.22, size * 0.42)
              << QPointF(size * 0.38, size * 0.42);
        p.drawPolygon(arrow);
    });
}

QPixmap ok(int size) {
    return paint({size, size}, [&](QPainter& p) {
        p.setPen(
            QPen(QColor(30, 150, 60), qMax(2.0, size / 6.0), Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        QPolygonF tick;
        // The tick's three corners are joined with round joins and caps.
        tick << QPointF(size * 0.15, size * 0.55) << QPointF(size * 0.4, size * 0.8)
             << QPointF(size * 0.87, size * 0.22);
        p.drawPolyline(tick);
    });
}

QPixmap bell(int size) {
    return paint({size, size}, [&](QPainter& p) {
        drawBellShape(p, QRectF(size * 0.04, size * 0.04, size * 0.92, size * 0.92));
    });
}

QPixmap aboutBanner(int width, int height) {
    return paint({width, height}, [&](QPainter& p) {
        // Offsetting by half a pixel puts the 1-pixel border on pixel centres, so it stays sharp.
        const QRectF frame(0.5, 0.5, width - 1, height - 1);
        QLinearGradient sky(frame.topLeft(), frame.bottomRight());
        sky.setColorAt(0, QColor(246, 249, 255));
        sky.setColorAt(1, QColor(198, 216, 244));
        p.setPen(QPen(QColor(150, 170, 205), 1));
        p.setBrush(sky);
        p.drawRoundedRect(frame, 8, 8);

        const qreal bellSize = height * 0.52;
        drawBellShape(p, QRectF(width * 0.5 - bellSize / 2, height * 0.06, bellSize, bellSize));
        p.setPen(QPen(QColor(246, 190, 40), 2, Qt::SolidLine, Qt::RoundCap));
        for (int side : {-1, 1}) {
            for (int i = 0; i < 2; ++i) {
                // Two short rays on each side of the bell, the second 8 pixels further out and 3
                // pixels lower than the first.
                const qreal x = width * 0.5 + side * (bellSize * 0.58 + i * 8);
                p.drawLine(QPointF(x, height * 0.2 + i * 3), QPointF(x + side * 6, height * 0.14 + i * 3));
            }
        }

        QFont title(QStringLiteral("Trebuchet MS"));
        title.setPixelSize(int(height * 0.17));
        title.setBold(true);
        // Letter spacing grows with the height, as the font size does.
        title.setLetterSpacing(QFont::AbsoluteSpacing, height * 0.05);
        p.setFont(title);
        p.setPen(QColor(36, 64, 120));
        p.drawText(QRectF(0, height * 0.6, width, height * 0.2), Qt::AlignCenter, QStringLiteral("ILVANE"));
        QFont subtitle(QStringLiteral("Trebuchet MS"));
        subtitle.setPixelSize(int(height * 0.09));
        subtitle.setItalic(true);
        p.setFont(subtitle);
        p.setPen(QColor(90, 110, 150));
        p.drawText(QRectF(0, height * 0.8, width, height * 0.14), Qt::AlignCenter, QStringLiteral("Premium"));
    });
}

} // namespace Pictures
