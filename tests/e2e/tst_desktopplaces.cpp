#include "harness.h"

#include "store/ilvanesettings.h"

#include <QProcess>
#include <QTest>
#include <QThread>

namespace {

const QString MainTitle = QStringLiteral("Ilvane Premium");
// The test session's screen, with a 40-pixel panel along its bottom as a desktop announces it: the work
// area on the root window, which window managers keep beside the panels.
const QRect WorkArea(0, 0, 1280, 760);

void setWorkArea(const QRect& area) {
    QProcess::execute(
        QStringLiteral("xprop"),
        {QStringLiteral("-root"), QStringLiteral("-f"), QStringLiteral("_NET_WORKAREA"),
         QStringLiteral("32c"), QStringLiteral("-set"), QStringLiteral("_NET_WORKAREA"),
         QStringLiteral("%1, %2, %3, %4").arg(area.x()).arg(area.y()).arg(area.width()).arg(area.height())});
}

void removeWorkArea() {
    QProcess::execute(QStringLiteral("xprop"),
                      {QStringLiteral("-root"), QStringLiteral("-remove"), QStringLiteral("_NET_WORKAREA")});
}

} // namespace

// Where the real program puts its windows on a desktop with a bottom panel and no window manager to place
// them: the main window in the middle of the free area, the clock rising above the panel.
class TestDesktopPlaces : public QObject {
    Q_OBJECT

    std::unique_ptr<IlvaneSandbox> sandbox;

private slots:
    void init() {
        QCOMPARE(IlvaneSandbox::xdotool({QStringLiteral("getdisplaygeometry")}), QStringLiteral("1280 800"));
        setWorkArea(WorkArea);
        sandbox = std::make_unique<IlvaneSandbox>();
        QVERIFY(sandbox->isValid());
        sandbox->writeSetting(IlvaneSettings::DorClockPath, QStringLiteral("000"));
        QVERIFY2(sandbox->start(), qPrintable(sandbox->output()));
    }
    void cleanup() {
        sandbox.reset();
        removeWorkArea();
    }

    void theMainWindowComesUpInTheMiddle() {
        const QString window = sandbox->bringMainWindowUp(20000);
        QVERIFY2(!window.isEmpty(), qPrintable(sandbox->output()));
        const QRect place = IlvaneSandbox::geometry(window);
        QVERIFY(place.width() < WorkArea.width() && place.height() < WorkArea.height());
        QVERIFY2(qAbs(place.center().x() - WorkArea.center().x()) <= 1 &&
                     qAbs(place.center().y() - WorkArea.center().y()) <= 1,
                 qPrintable(QStringLiteral("%1,%2 %3x%4")
                                .arg(place.x())
                                .arg(place.y())
                                .arg(place.width())
                                .arg(place.height())));
    }

    void theClockRisesAboveThePanel() {
        const QString icon = sandbox->waitForTrayIcon(20000);
        QVERIFY2(!icon.isEmpty(), qPrintable(sandbox->output()));
        // "Activer DorClock" from the icon's menu brings the clock up at once. A menu that was not yet
        // holding the keyboard when the keys came is opened again.
        const QPoint at = IlvaneSandbox::geometry(icon).center();
        QString clock;
        for (int attempt = 0; attempt < 3 && clock.isEmpty(); ++attempt) {
            IlvaneSandbox::xdotool({QStringLiteral("key"), QStringLiteral("Escape")});
            IlvaneSandbox::xdotool({QStringLiteral("mousemove"), QStringLiteral("--sync"),
                                    QString::number(at.x()), QString::number(at.y()), QStringLiteral("click"),
                                    QStringLiteral("3")});
            QThread::msleep(800 + 700 * attempt);
            IlvaneSandbox::xdotool({QStringLiteral("key"), QStringLiteral("--delay"), QStringLiteral("60"),
                                    QStringLiteral("Down"), QStringLiteral("Down"), QStringLiteral("Down"),
                                    QStringLiteral("Return")});
            clock = sandbox->waitForWindow(QStringLiteral("^DorClock$"), 5000);
        }
        QVERIFY2(!clock.isEmpty(), qPrintable(sandbox->output()));

        // It stops with its bottom edge on the panel's top edge, its right edge 2 pixels in.
        QTRY_VERIFY_WITH_TIMEOUT(IlvaneSandbox::geometry(clock).bottom() <= WorkArea.bottom() &&
                                     IlvaneSandbox::geometry(clock).bottom() > WorkArea.bottom() - 10,
                                 5000);
        QThread::msleep(300);
        const QRect place = IlvaneSandbox::geometry(clock);
        QVERIFY2(place.bottom() <= WorkArea.bottom() && place.bottom() > WorkArea.bottom() - 10,
                 qPrintable(QString::number(place.bottom())));
        QCOMPARE(place.right(), WorkArea.right() - 2);
        IlvaneSandbox::screenshot(QStringLiteral("clock-above-panel"));
    }
};

QTEST_GUILESS_MAIN(TestDesktopPlaces)
#include "tst_desktopplaces.moc"
