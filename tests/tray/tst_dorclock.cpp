/*
 * Drives the sliding clock window one step at a time. The popup gets a timer factory that hands
 * out ManualWakeTimer objects and remembers the newest one, so each step advances the fake clock
 * by the delay the window asked for and then fires the timer by hand. Positions are checked in
 * twips, against helpers that derive the start, risen and arrived tops from the height of the
 * placement area. The window's phases are followed through the shared AppState fields ClockRising,
 * ClockFalling and ClockLastActivity. Cleanup destroys the popup and then delivers deferred
 * deletions, so no window from one test survives into the next.
 */
#include "platform/fake/fakeplatform.h"
#include "store/appcontext.h"
#include "store/appstate.h"
#include "support/manualwaketimer.h"
#include "tray/clockpopup.h"
#include "tray/frmdorclock.h"

#include <QLabel>
#include <QSignalSpy>
#include <QTest>
#include <QToolButton>
#include <QWindow>

// The sliding clock, paced by a timer that the test fires and a clock that the test advances.
class TestDorClock : public QObject {
    Q_OBJECT

    std::unique_ptr<FakePlatform> fake;
    std::unique_ptr<AppState> state;
    std::unique_ptr<AppContext> context;
    std::unique_ptr<ClockPopup> popup;
    // The factory overwrites this with every timer it makes, so it always points at the timer of
    // the latest clock.
    ManualWakeTimer* timer = nullptr; // the Timer1 of the clock last shown

    // The height of the placement area in twips, the unit that topTwips uses.
    int screenTwips() const { return frmDorClock::placeArea().height() * frmDorClock::TwipsPerPixel; }
    // A top at the screen height minus the window height puts the window's bottom edge on the
    // bottom of the screen.
    int risenTop() const { return screenTwips() - frmDorClock::HeightTwips; }
    // The window starts two pixels above the bottom edge, so it is almost entirely hidden.
    int startTop() const { return screenTwips() - 2 * frmDorClock::TwipsPerPixel; }
    // Where the rise stops: the first step at or above the bottom edge's arrival.
    int arrivedTop() const {
        // Rounds the climb up to whole steps of 100 twips. For example, a climb of 950 takes 10
        // steps and stops 1000 twips above the start, which is 50 past the risen top.
        const int climb = startTop() - risenTop();
        return startTop() - (climb + 99) / 100 * 100;
    }
    frmDorClock* clock() const { return popup->window(); }

    // One step of Timer1, after the delay the window asked for.
    void step() {
        // A disarmed timer means the window asked for no further wake, so firing it would test
        // nothing.
        QVERIFY(timer->armed);
        // The clock moves forward by exactly the requested delay before the fire, so the window's
        // time-based decisions see the time it expected.
        fake->clock.advanceMs(timer->requested);
        timer->fire();
    }
    void riseToTheTop() {
        // The loop ends at the risen top, or early if the clock unloads. The check after the loop
        // fails the test in the second case.
        while (clock() && clock()->topTwips() > risenTop())
            step();
        QVERIFY(clock());
    }
    // Moves the mouse over a point of the widget the way the window system reports it: to the window,
    // which hands it to the widget under the mouse.
    void moveMouseOver(QWidget* widget, QPoint at) {
        QWindow* window = widget->window()->windowHandle();
        QVERIFY(window);
        // QTest::mouseMove on a QWindow takes points relative to that window, so the point is
        // first mapped from the widget to its top-level window.
        const QPoint inWindow = widget->mapTo(widget->window(), at);
        QTest::mouseMove(window, inWindow);
    }
    QLabel* label(const QString& name) const { return clock()->findChild<QLabel*>(name); }

private slots:
    void init() {
        fake = std::make_unique<FakePlatform>();
        fake->clock.set(QDateTime(QDate(2002, 12, 13), QTime(9, 0, 0)));
        state = std::make_unique<AppState>();
        context = std::make_unique<AppContext>(AppContext{fake->platform, *state});
        popup = std::make_unique<ClockPopup>(*context);
        popup->setTimerFactory([this] {
            auto made = std::make_unique<ManualWakeTimer>();
            timer = made.get();
            return made;
        });
    }
    void cleanup() {
        popup.reset();
        // Delivers pending deleteLater calls now, so a window the popup scheduled for deletion is
        // really gone before the next test's init.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    void itComesUpAtTheBottomRightCorner() {
        popup->showAfresh();
        QVERIFY(clock());
        const QRect screen = frmDorClock::placeArea();
        QCOMPARE(clock()->size(), QSize(187, 65));
        // The left edge sits 2 pixels plus the 187-pixel width to the left of the area's right
        // edge, and the top sits 2 pixels above the bottom, which matches startTop.
        QCOMPARE(clock()->pos(), QPoint(screen.right() + 1 - 187 - 2, screen.bottom() + 1 - 2));
        QCOMPARE(clock()->topTwips(), startTop());
        const Qt::WindowFlags flags = clock()->windowFlags();
        QVERIFY(flags.testFlag(Qt::FramelessWindowHint));
        QVERIFY(flags.testFlag(Qt::WindowStaysOnTopHint));
        // No window manager places it: it holds the corner it is given.
        QVERIFY(flags.testFlag(Qt::X11BypassWindowManagerHint));
        QVERIFY(flags.testFlag(Qt::WindowDoesNotAcceptFocus));
        // The window type, masked out of the flags, must be exactly Qt::Tool and not merely share
        // its bits.
        QCOMPARE(flags & Qt::WindowType_Mask, Qt::Tool);
        QVERIFY(clock()->isVisible());

        QCOMPARE(label(QStringLiteral("lblDay"))->text(), QStringLiteral("Vendredi 13 Décembre 2002"));
        QCOMPARE(label(QStringLiteral("lblTime"))->text(), QStringLiteral("09:00"));
        QCOMPARE(clock()->findChild<QToolButton*>(QStringLiteral("CmdOpen"))->toolTip(),
                 QStringLiteral("Ouvrir Ilvane"));
        QCOMPARE(clock()->findChild<QToolButton*>(QStringLiteral("cmdClose"))->toolTip(),
                 QStringLiteral("Fermer"));
        QVERIFY(state->ClockRising);
        // Showing the clock stamps the last activity with the current fake time, and the idle wait
        // counts from that moment.
        QCOMPARE(state->ClockLastActivity, fake->clock.now());
    }

    void theDateFitsBesideTheButtons() {
        // The longest date of the French calendar.
        fake->clock.set(QDateTime(QDate(2028, 9, 27), QTime(9, 0)));
        popup->show();
        QLabel* day = label(QStringLiteral("lblDay"));
        QCOMPARE(day->text(), QStringLiteral("Mercredi 27 Septembre 2028"));
        // The day label's right edge must lie left of the open button's x, so even the longest
        // date does not run under the button.
        QVERIFY(day->geometry().right() < clock()->findChild<QToolButton*>(QStringLiteral("CmdOpen"))->x());
    }

    void itRisesInStepsAndOnlyAnimatesWhileMoving() {
        popup->showAfresh();
        int previous = clock()->topTwips();
        int steps = 0;
        while (clock()->topTwips() > risenTop()) {
            QCOMPARE(timer->requested, frmDorClock::StepMs);
            step();
            QCOMPARE(clock()->topTwips(), previous - frmDorClock::StepTwips);
            // The on-screen y is the area's top plus topTwips divided by 15 and rounded, so the
            // pixel position follows the twip top at every step.
            QCOMPARE(clock()->y(), frmDorClock::placeArea().y() + qRound(clock()->topTwips() / 15.0));
            previous = clock()->topTwips();
            ++steps;
        }
        // The number of steps equals the climb divided by 100, rounded up.
        QCOMPARE(steps, (startTop() - risenTop() + 99) / 100);
        QCOMPARE(clock()->topTwips(), arrivedTop());
        // Up and waiting, it sleeps until the five seconds are over instead of ticking.
        QCOMPARE(state->ClockLastActivity.msecsTo(fake->clock.now()) + timer->requested, frmDorClock::IdleMs);
        QVERIFY(!state->ClockFalling);
    }

    void itWaitsFiveIdleSecondsThenFallsAndUnloads() {
        popup->showAfresh();
        QSignalSpy unloaded(clock(), &frmDorClock::unloaded);
        riseToTheTop();
        const int top = clock()->topTwips();

        // At 4999 ms after the last activity, a wake must leave the clock where it is. Falling
        // begins only once the full idle time has passed.
        fake->clock.set(state->ClockLastActivity.addMSecs(4999));
        timer->fire();
        QCOMPARE(clock()->topTwips(), top);
        QVERIFY(!state->ClockFalling);

        step(); // five seconds since the load
        QVERIFY(state->ClockFalling);
        QVERIFY(!state->ClockRising);
        QCOMPARE(timer->requested, frmDorClock::StepMs);

        int steps = 0;
        while (clock()) {
            step();
            ++steps;
        }
        QCOMPARE(unloaded.size(), 1);
        // Down until its top lies 170 twips below the screen.
        QCOMPARE(steps, (screenTwips() + frmDorClock::BelowScreenTwips - top + 99) / 100);
        QVERIFY(!state->ClockFalling);
    }

    void movingTheMouseOverItRestartsTheWait() {
        popup->showAfresh();
        riseToTheTop();
        const QDateTime loaded = state->ClockLastActivity;

        fake->clock.set(loaded.addSecs(3));
        // The movement is reported at a point of the clock window itself, three seconds after the
        // load. It moves the last activity to that time.
        moveMouseOver(clock(), QPoint(100, 58));
        QCOMPARE(state->ClockLastActivity, loaded.addSecs(3));
        // The wait now ends five seconds after the movement.
        QCOMPARE(timer->requested, 5000);

        // At 7999 ms after the load, less than five seconds have passed since the movement. At 8
        // seconds the wait is over.
        fake->clock.set(loaded.addMSecs(7999));
        timer->fire();
        QVERIFY(!state->ClockFalling);
        fake->clock.set(loaded.addSecs(8));
        timer->fire();
        QVERIFY(state->ClockFalling);
    }

    void movementOverTheLabelsAndButtonsDoesNotHoldIt() {
        popup->showAfresh();
        riseToTheTop();
        const QDateTime loaded = state->ClockLastActivity;
        fake->clock.set(loaded.addSecs(3));
        // Movements delivered to the two labels, the image and the close button leave the last
        // activity at its load time, so the wait still ends five seconds after the load.
        for (const QString& name :
             {QStringLiteral("lblTime"), QStringLiteral("lblDay"), QStringLiteral("Image1")})
            moveMouseOver(label(name), QPoint(2, 2));
        moveMouseOver(clock()->findChild<QToolButton*>(QStringLiteral("cmdClose")), QPoint(2, 2));
        QCOMPARE(state->ClockLastActivity, loaded);

        fake->clock.set(loaded.addSecs(5));
        timer->fire();
        QVERIFY(state->ClockFalling);
    }

    void theCloseButtonStopsTheRiseAndSlidesItDown() {
        popup->showAfresh();
        // Two steps into the rise, the clock is still moving when the close button is clicked.
        step();
        step();
        const int top = clock()->topTwips();
        QTest::mouseClick(clock()->findChild<QToolButton*>(QStringLiteral("cmdClose")), Qt::LeftButton);
        QVERIFY(state->ClockFalling);
        QVERIFY(!state->ClockRising);
        step();
        // The very next step moves the clock down by StepTwips from where the rise stopped.
        QCOMPARE(clock()->topTwips(), top + frmDorClock::StepTwips);
        while (clock())
            step();
        QVERIFY(!state->ClockFalling);
    }

    void theOpenButtonUnloadsItAtOnce() {
        popup->showAfresh();
        riseToTheTop();
        QSignalSpy open(popup.get(), &ClockPopup::openMainWindowRequested);
        QTest::mouseClick(clock()->findChild<QToolButton*>(QStringLiteral("CmdOpen")), Qt::LeftButton);
        QCOMPARE(open.size(), 1);
        // The open button removes the window at once, with no fall.
        QVERIFY(!clock());
    }

    void theTimeFollowsTheMinuteWhileItStays() {
        fake->clock.set(QDateTime(QDate(2002, 12, 13), QTime(9, 59, 57)));
        popup->showAfresh();
        riseToTheTop();
        QCOMPARE(label(QStringLiteral("lblTime"))->text(), QStringLiteral("09:59"));
        // Waiting, it wakes at the change of minute, before the five seconds are over.
        const QDateTime minute(QDate(2002, 12, 13), QTime(10, 0));
        // The riseToTheTop steps have already advanced the clock. The requested delay now equals
        // the time left until 10:00, which is shorter than what remains of the idle wait.
        QCOMPARE(fake->clock.now().msecsTo(minute), timer->requested);
        step();
        QCOMPARE(label(QStringLiteral("lblTime"))->text(), QStringLiteral("10:00"));
        QVERIFY(!state->ClockFalling);
        // The date was set once, at the load.
        QCOMPARE(label(QStringLiteral("lblDay"))->text(), QStringLiteral("Vendredi 13 Décembre 2002"));
    }

    void showingAfreshStartsAgainFromTheBottom() {
        popup->showAfresh();
        riseToTheTop();
        // QPointer becomes null if the first window is deleted, so the check below accepts a first
        // window that is either deleted or hidden.
        QPointer<frmDorClock> first = clock();
        popup->showAfresh();
        QVERIFY(clock() != first.data());
        QVERIFY(first.isNull() || !first->isVisible());
        QCOMPARE(clock()->topTwips(), startTop());
        QVERIFY(state->ClockRising);
    }

    void aClockUnloadedWhileFallingDoesNotSpoilTheNext() {
        popup->showAfresh();
        riseToTheTop();
        QTest::mouseClick(clock()->findChild<QToolButton*>(QStringLiteral("cmdClose")), Qt::LeftButton);
        step();
        QVERIFY(state->ClockFalling);
        // The scheduler's hour comes while it falls.
        popup->showAfresh();
        // The new clock must reach arrivedTop with ClockFalling cleared, even though the old clock
        // was falling when it was replaced.
        riseToTheTop();
        QVERIFY(clock());
        QCOMPARE(clock()->topTwips(), arrivedTop());
        QVERIFY(!state->ClockFalling);
    }

    void theTrayShowsAClockAlreadyUpAsItIs() {
        // show, unlike showAfresh, keeps a clock that is already up at its current top instead of
        // starting a new one from the bottom.
        popup->show();
        step();
        frmDorClock* first = clock();
        const int top = first->topTwips();
        popup->show();
        QCOMPARE(clock(), first);
        QCOMPARE(clock()->topTwips(), top);
        // unload removes the window right away, without a fall.
        popup->unload();
        QVERIFY(!clock());
    }
};

QTEST_MAIN(TestDorClock)
#include "tst_dorclock.moc"
