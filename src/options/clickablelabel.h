#pragma once

#include <QLabel>

// A label that acts on a click, like a link: blue, underlined, a hand while the pointer is over it.
class ClickableLabel final : public QLabel {
    Q_OBJECT
public:
    explicit ClickableLabel(QWidget* parent = nullptr);

signals:
    void clicked();

protected:
    void mouseReleaseEvent(QMouseEvent* event) override;
};
