#pragma once

#include <QColor>
#include <QPushButton>
#include <QWidget>

#include <optional>

// A filled shape with an optional border drawn inside it: a plain or rounded rectangle.
class ShapeWidget final : public QWidget {
    Q_OBJECT
public:
    ShapeWidget(const QString& name, bool rounded, QWidget* parent);

    void setFill(const QColor& colour);
    void setBorder(const std::optional<QColor>& colour); // nothing: borderless
    QColor fill() const { return fill_; }
    std::optional<QColor> border() const { return border_; }

protected:
    void paintEvent(QPaintEvent*) override;

private:
    bool rounded_;
    QColor fill_;
    std::optional<QColor> border_;
};

// A horizontal line one pixel thick.
class LineWidget final : public QWidget {
    Q_OBJECT
public:
    LineWidget(const QString& name, const QColor& colour, QWidget* parent);
    QColor colour() const { return colour_; }

protected:
    void paintEvent(QPaintEvent*) override;

private:
    QColor colour_;
};

// A push button with a flat face of one colour, raised edges, and a caption that wraps over several lines
// when it is too long for one.
class FlatButton final : public QPushButton {
    Q_OBJECT
public:
    FlatButton(const QString& name, const QString& text, const QColor& face, QWidget* parent);
    QColor face() const { return face_; }

protected:
    void paintEvent(QPaintEvent*) override;

private:
    QColor face_;
};
