#pragma once

#include <QLabel>

// A picture that answers a click of the left mouse button.
class ClickablePicture final : public QLabel {
    Q_OBJECT
public:
    using QLabel::QLabel;

signals:
    void clicked();

protected:
    void mouseReleaseEvent(QMouseEvent* event) override;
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
