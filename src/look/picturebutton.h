#pragma once

#include <QPixmap>
#include <QPushButton>

// A graphical button: its picture above its caption. It is a push button in every other way (default
// button, shortcut, checkable with exclusive siblings for the options' page tabs).
class PictureButton final : public QPushButton {
    Q_OBJECT
public:
    PictureButton(const QString& text, const QPixmap& picture, QWidget* parent = nullptr);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QPixmap picture_;
};
