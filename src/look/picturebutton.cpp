/*
 * A push button that paints itself. It draws the style's bevel with no text or icon, then its
 * pixmap centred above its caption, then the focus frame. When disabled, the pixmap is greyed
 * through the style. sizeHint fits the wider of the picture and the caption, plus fixed margins.
 */
#include "look/picturebutton.h"

#include <QStyleOptionButton>
#include <QStylePainter>

PictureButton::PictureButton(const QString& text, const QPixmap& picture, QWidget* parent)
    : QPushButton(text, parent), picture_(picture) {}

QSize PictureButton::sizeHint() const {
    const QFontMetrics metrics(font());
    const QSize textSize = metrics.size(Qt::TextShowMnemonic, text());
    // Worked example: a 32×32 picture with a 50×15 caption gives a width of 50+16 = 66 and a
    // height of 32+15+4+12 = 63.
    const int width = qMax(picture_.width(), textSize.width()) + 16;
    const int height = picture_.height() + (text().isEmpty() ? 0 : textSize.height() + 4) + 12;
    return {width, height};
}

void PictureButton::paintEvent(QPaintEvent*) {
    QStylePainter painter(this);
    QStyleOptionButton option;
    initStyleOption(&option);
    // Clearing the text and icon makes the bevel draw no caption or icon of its own under the
    // picture.
    option.text.clear();
    option.icon = QIcon();
    painter.drawControl(QStyle::CE_PushButtonBevel, option);

    const QRect area = rect().adjusted(4, 4, -4, -4);
    const QFontMetrics metrics(font());
    const int textHeight = text().isEmpty() ? 0 : metrics.height() + 2;
    // The picture and caption are centred together as one block, inside the rectangle inset by 4
    // on each side.
    const int top = area.top() + (area.height() - picture_.height() - textHeight) / 2;
    const QPoint pictureAt(area.left() + (area.width() - picture_.width()) / 2, top);
    if (isEnabled())
        painter.drawPixmap(pictureAt, picture_);
    else
        painter.drawPixmap(pictureAt, style()->generatedIconPixmap(QIcon::Disabled, picture_, &option));
    if (!text().isEmpty()) {
        const QRect textRect(area.left(), top + picture_.height() + 2, area.width(), metrics.height());
        painter.drawItemText(textRect, Qt::AlignHCenter | Qt::AlignTop | Qt::TextShowMnemonic, palette(),
                             isEnabled(), text(), QPalette::ButtonText);
    }
    if (hasFocus()) {
        QStyleOptionFocusRect focus;
        focus.initFrom(this);
        // The focus frame takes the rectangle the style gives for this button's option.
        focus.rect = style()->subElementRect(QStyle::SE_PushButtonFocusRect, &option, this);
        painter.drawPrimitive(QStyle::PE_FrameFocusRect, focus);
    }
}
