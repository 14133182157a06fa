#pragma once

#include "scheduler/waketimer.h"

#include <QRect>
#include <QWidget>

#include <memory>

struct AppContext;
class QLabel;
class QToolButton;

// DorClock: a small borderless window with the date and the time that slides up out of the bottom of the
// screen at its lower right corner (above the desktop's bottom panel), above every other window, stays while
// the mouse moves over it, and slides back down five idle seconds later (at once with its close button), then
// unloads itself.
//
// Its movement is kept in the program-wide flags ClockRising, ClockFalling and ClockLastActivity. It moves
// in steps of 100 twips (about 7 pixels) some sixty times a second, and only while it moves: while it
// waits, it sleeps until the wait may end or the minute changes.
class frmDorClock final : public QWidget {
    Q_OBJECT
public:
    static constexpr int TwipsPerPixel = 15;
    static constexpr int WidthTwips = 2805;      // 187 pixels
    static constexpr int HeightTwips = 975;      // 65 pixels
    static constexpr int StepTwips = 100;        // one step of the slide
    static constexpr int BelowScreenTwips = 170; // where the fall ends, under the screen's bottom edge
    static constexpr int IdleMs = 5000;
    static constexpr int StepMs = 16;    // about 60 steps a second
    static constexpr int FrameWidth = 3; // pixels

    // `Timer1` paces the ticks; by default a real timer.
    explicit frmDorClock(AppContext& context, std::unique_ptr<WakeTimer> Timer1 = {},
                         QWidget* parent = nullptr);
    ~frmDorClock() override;

    // Loads the window at the bottom of the screen, its top 2 pixels showing, and starts the rise.
    void load();
    // One step: the time label, the rise, the fall, the end of the wait. Runs when Timer1 fires.
    void tick();
    // Unloads the window at once (it deletes itself).
    void unload();

    // The window's top, in twips from the top of the screen.
    int topTwips() const { return topTwips_; }
    // Where the clock rises and falls: the screen's free area, so that it comes up above a bottom panel
    // rather than behind it.
    static QRect placeArea();

signals:
    void openMainWindowRequested();
    void unloaded();

protected:
    void mouseMoveEvent(QMouseEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void buildWindow();
    void showDate(const QString& text);
    void moveToTop(int twips);
    void refreshTime();
    void scheduleNextTick();
    bool isMoving() const;
    int screenHeightTwips() const { return screen_.height() * TwipsPerPixel; }
    void closeClock();
    void openMainWindow();

    AppContext& context_;
    std::unique_ptr<WakeTimer> tickTimer_;
    QRect screen_;
    int topTwips_ = 0;
    bool ClockArrived = false;
    bool unloaded_ = false;
    QLabel* dayLabel_ = nullptr;
    QLabel* timeLabel_ = nullptr;
    QLabel* clockPicture_ = nullptr;
    QToolButton* openButton_ = nullptr;
    QToolButton* closeButton_ = nullptr;
};
