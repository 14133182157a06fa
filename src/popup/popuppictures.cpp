#include "popup/popuppictures.h"

#include <QCoreApplication>
#include <QHash>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>

namespace {

// Each picture is drawn once: an alert popup opens at its second without painting its bells again.
// The pixmaps go before the application does.
struct Drawn {
    QHash<int, QPixmap> bells;
    QIcon icon;
};
Drawn* drawn = nullptr;

Drawn& drawnPictures() {
    if (!drawn) {
        drawn = new Drawn;
        qAddPostRoutine([] {
            delete drawn;
            drawn = nullptr;
        });
    }
    return *drawn;
}

QPixmap drawBell(int size) {
    QPixmap picture(size, size);
    picture.fill(Qt::transparent);
    QPainter painter(&picture);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.scale(size / 48.0, size / 48.0);

    // The body: a dome flaring into a rim.
    QPainterPath body;
    body.moveTo(24, 6);
    body.cubicTo(34, 6, 36, 16, 36, 24);
    body.cubicTo(36, 30, 38, 33, 42, 36);
    body.lineTo(6, 36);
    body.cubicTo(10, 33, 12, 30, 12, 24);
    body.cubicTo(12, 16, 14, 6, 24, 6);
    QLinearGradient gold(8, 0, 40, 0);
    gold.setColorAt(0, QColor(255, 236, 140));
    gold.setColorAt(0.45, QColor(240, 190, 40));
    gold.setColorAt(1, QColor(176, 120, 10));
    painter.setPen(QPen(QColor(120, 80, 0), 1.5));
    painter.setBrush(gold);
    painter.drawPath(body);

    // The rim, the clapper and the ring on top.
    painter.setBrush(QColor(200, 150, 20));
    painter.drawRoundedRect(QRectF(5, 35, 38, 4), 2, 2);
    painter.setBrush(QColor(150, 100, 10));
    painter.drawEllipse(QPointF(24, 42), 3.5, 3.5);
    painter.setBrush(Qt::NoBrush);
    painter.drawEllipse(QPointF(24, 4.5), 2.5, 2.5);

    // A shine on the dome.
    painter.setPen(QPen(QColor(255, 255, 230, 200), 2, Qt::SolidLine, Qt::RoundCap));
    painter.drawArc(QRectF(16, 10, 10, 20), 110 * 16, 60 * 16);

    // Two sound waves.
    painter.setPen(QPen(QColor(200, 60, 30), 2, Qt::SolidLine, Qt::RoundCap));
    painter.drawArc(QRectF(1, 12, 10, 16), 120 * 16, 120 * 16);
    painter.drawArc(QRectF(37, 12, 10, 16), -60 * 16, 120 * 16);
    return picture;
}

} // namespace

namespace PopupPictures {

QPixmap bell(int size) {
    QHash<int, QPixmap>& bells = drawnPictures().bells;
    auto found = bells.constFind(size);
    if (found == bells.cend())
        found = bells.insert(size, drawBell(size));
    return *found;
}

QIcon programIcon() {
    QIcon& icon = drawnPictures().icon;
    if (icon.isNull()) {
        for (const int size : {16, 32, 48})
            icon.addPixmap(bell(size));
    }
    return icon;
}

} // namespace PopupPictures
