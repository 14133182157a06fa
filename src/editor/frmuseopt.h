#pragma once

#include <QDateTime>
#include <QDialog>

class Clock;
class QLabel;
class QTimer;
class QToolButton;

// A small borderless notice that closes itself about five seconds after it opened, or by its close
// picture. Its design text says that an option is not available on this system; a caller may give it
// another text, font size and place of the text, and another interval of its timer, before showing it.
class FrmUseOpt final : public QDialog {
    Q_OBJECT
public:
    static inline const QString DesignText =
        QStringLiteral("Cette option n'est utilisable que sous Windows 9x et Me");
    // The notice closes at the first tick that finds this much time elapsed since it opened.
    static constexpr qint64 LifetimeMs = 5000;

    explicit FrmUseOpt(const Clock& clock, QWidget* parent = nullptr);

    QLabel* label() const { return noticeLabel_; }
    void setLabelText(const QString& text);
    void setLabelFontSize(qreal pointSize);
    // The top of the text in pixels from the window's top edge; the text keeps its height.
    void setLabelTop(int top);
    // How often Timer1 looks at the clock, in ms. The design value of 1 ms means "as often as useful".
    void setTimerInterval(int ms);
    int timerInterval() const { return interval_; }

protected:
    void showEvent(QShowEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void checkElapsed();

    const Clock& clock_;
    QDateTime loadedAt_;
    int interval_ = 1;
    QLabel* noticeLabel_;
    QLabel* bellPicture_;
    QToolButton* closeButton_;
    QTimer* closeTimer_;
};
