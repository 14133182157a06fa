#pragma once

#include <QLabel>

// A picture that answers a click of the left mouse button. It is reached with Tab and answers Space and
// Enter as a click, and a screen reader sees a button.
class ClickablePicture final : public QLabel {
    Q_OBJECT
public:
    explicit ClickablePicture(QWidget* parent = nullptr);

signals:
    void clicked();

protected:
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
};

// A transparent zone laid over controls that are disabled, so that a click on them can still explain why.
class NoticeZone final : public QWidget {
    Q_OBJECT
public:
    using QWidget::QWidget;

signals:
    void clicked();

protected:
    void mousePressEvent(QMouseEvent* event) override;
};
