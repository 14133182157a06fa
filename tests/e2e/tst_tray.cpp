#include "harness.h"

#include "store/ilvanesettings.h"

#include <QProcess>
#include <QRect>
#include <QRegularExpression>
#include <QTest>
#include <QThread>

namespace {

// A window's place on the screen, from xdotool.
QRect geometry(const QString& windowId) {
    const QString shell =
        IlvaneSandbox::xdotool({QStringLiteral("getwindowgeometry"), QStringLiteral("--shell"), windowId});
    auto value = [&](const char* name) {
        const QRegularExpression pattern(QStringLiteral("^%1=(-?\\d+)$").arg(QLatin1String(name)),
                                         QRegularExpression::MultilineOption);
        return pattern.match(shell).captured(1).toInt();
    };
    return QRect(value("X"), value("Y"), value("WIDTH"), value("HEIGHT"));
}

QSize screenSize() {
    const QStringList size =
        IlvaneSandbox::xdotool({QStringLiteral("getdisplaygeometry")}).split(QLatin1Char(' '));
    return size.size() == 2 ? QSize(size.at(0).toInt(), size.at(1).toInt()) : QSize();
}

bool windowExists(const QString& windowId) {
    QProcess info;
    info.start(QStringLiteral("xwininfo"), {QStringLiteral("-id"), windowId});
    info.waitForFinished(5000);
    return info.exitCode() == 0;
}

void pause(int ms) {
    QThread::msleep(ms);
}

const QString MainTitle = QStringLiteral("Ilvane Premium");

} // namespace

// The tray icon of the real program, in the test session's tray (trayer), driven with the mouse.
class TestTray : public QObject {
    Q_OBJECT

    std::unique_ptr<IlvaneSandbox> sandbox;

    // Every visible window of the program, whatever its title (the icon's and the menu's are only in the
    // title property xdotool does not read).
    QStringList visibleWindows() const {
        if (!sandbox->isRunning())
            return {};
        return IlvaneSandbox::xdotool({QStringLiteral("search"), QStringLiteral("--onlyvisible"),
                                       QStringLiteral("--pid"),
                                       QString::number(sandbox->process().processId())})
            .split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    }

    // The icon's window once it sits in the tray at the bottom of the screen.
    QString waitForIconInTray() {
        const QSize screen = screenSize();
        for (int attempt = 0; attempt < 200; ++attempt) {
            for (const QString& id : visibleWindows()) {
                const QRect place = geometry(id);
                if (place.width() <= 64 && place.bottom() < screen.height() &&
                    place.top() >= screen.height() - 64)
                    return id;
            }
            pause(50);
        }
        return {};
    }
    QPoint centreOf(const QString& windowId) { return geometry(windowId).center(); }
    // Moves the pointer to the point and clicks there. The pointer first leaves it: xdotool waits for a
    // movement to end, and a pointer resting on the icon would raise its tooltip.
    void clickAt(QPoint at, const QStringList& click) {
        IlvaneSandbox::xdotool({QStringLiteral("mousemove"), QStringLiteral("--sync"), QStringLiteral("0"),
                                QStringLiteral("0")});
        IlvaneSandbox::xdotool(QStringList{QStringLiteral("mousemove"), QStringLiteral("--sync"),
                                           QString::number(at.x()), QString::number(at.y())} +
                               click);
    }
    // The menu pops up as a window of its own: the one window of the program that was not there before.
    QString openMenu(const QString& icon) {
        const QStringList before = visibleWindows();
        clickAt(centreOf(icon), {QStringLiteral("click"), QStringLiteral("3")});
        for (int attempt = 0; attempt < 100; ++attempt) {
            for (const QString& id : visibleWindows())
                if (!before.contains(id)) {
                    pause(300); // until it has taken the keyboard
                    return id;
                }
            pause(50);
        }
        return {};
    }
    // Chooses an entry of the open menu with the keyboard: the number of steps down from the top.
    void chooseInMenu(int stepsDown) {
        QStringList keys{QStringLiteral("key"), QStringLiteral("--delay"), QStringLiteral("60")};
        for (int i = 0; i < stepsDown; ++i)
            keys << QStringLiteral("Down");
        keys << QStringLiteral("Return");
        IlvaneSandbox::xdotool(keys);
    }

private slots:
    void init() {
        sandbox = std::make_unique<IlvaneSandbox>();
        QVERIFY(sandbox->isValid());
        // The clock entry starts unchecked, so that choosing it brings the clock up.
        sandbox->writeSetting(IlvaneSettings::DorClockPath, QStringLiteral("000"));
        QVERIFY2(sandbox->start(), qPrintable(sandbox->output()));
    }
    void cleanup() { sandbox.reset(); }

    void theIconOpensTheWindowAndTheMenu() {
        const QString icon = waitForIconInTray();
        QVERIFY2(!icon.isEmpty(), qPrintable(sandbox->output()));
        // After the start the main window is hidden behind the icon.
        QTRY_VERIFY_WITH_TIMEOUT(!sandbox->windows(MainTitle).isEmpty(), 10000);
        QVERIFY(sandbox->waitForNoWindow(MainTitle, 5000));

        // The right button opens the menu.
        const QString menu = openMenu(icon);
        QVERIFY(!menu.isEmpty());
        IlvaneSandbox::screenshot(QStringLiteral("tray-menu"));
        const QRect menuPlace = geometry(menu);
        QVERIFY2(menuPlace.height() > 100,
                 qPrintable(QStringLiteral("%1x%2").arg(menuPlace.width()).arg(menuPlace.height())));
        IlvaneSandbox::xdotool({QStringLiteral("key"), QStringLiteral("Escape")});
        QTRY_VERIFY_WITH_TIMEOUT(!visibleWindows().contains(menu), 5000);
        QVERIFY(sandbox->visibleWindows(MainTitle).isEmpty());

        // A double click shows the main window.
        pause(500);
        clickAt(centreOf(icon), {QStringLiteral("click"), QStringLiteral("--repeat"), QStringLiteral("2"),
                                 QStringLiteral("--delay"), QStringLiteral("80"), QStringLiteral("1")});
        QVERIFY(!sandbox->waitForWindow(MainTitle, 10000).isEmpty());
    }

    void theClockComesUpInTheCorner() {
        const QString icon = waitForIconInTray();
        QVERIFY2(!icon.isEmpty(), qPrintable(sandbox->output()));
        QVERIFY(!openMenu(icon).isEmpty());
        chooseInMenu(3); // "Activer DorClock"
        const QString clock = sandbox->waitForWindow(QStringLiteral("^DorClock$"), 10000);
        QVERIFY(!clock.isEmpty());
        // Up in the lower right corner, over the tray.
        const QSize screen = screenSize();
        QTRY_VERIFY_WITH_TIMEOUT(geometry(clock).bottom() < screen.height() &&
                                     geometry(clock).bottom() > screen.height() - 10,
                                 5000);
        const QRect place = geometry(clock);
        QCOMPARE(place.size(), QSize(187, 65));
        QCOMPARE(place.right(), screen.width() - 1 - 2);
        IlvaneSandbox::screenshot(QStringLiteral("tray-clock"));
        QCOMPARE(sandbox->readSetting(IlvaneSettings::DorClockPath), QStringLiteral("100"));
    }

    void aSecondStartBringsTheFirstOneUp() {
        QVERIFY(!waitForIconInTray().isEmpty());
        QTRY_VERIFY_WITH_TIMEOUT(!sandbox->windows(MainTitle).isEmpty(), 10000);
        QVERIFY(sandbox->waitForNoWindow(MainTitle, 5000));

        std::unique_ptr<QProcess> second = sandbox->startAnother();
        QVERIFY(second->waitForFinished(20000));
        QCOMPARE(second->exitStatus(), QProcess::NormalExit);
        QCOMPARE(second->exitCode(), 0);

        QVERIFY(!sandbox->waitForWindow(MainTitle, 10000).isEmpty());
        QVERIFY(sandbox->isRunning());
    }

    void quittingFromTheMenuEndsTheProgramAndRemovesTheIcon() {
        const QString icon = waitForIconInTray();
        QVERIFY2(!icon.isEmpty(), qPrintable(sandbox->output()));
        QVERIFY(!openMenu(icon).isEmpty());
        IlvaneSandbox::xdotool({QStringLiteral("key"), QStringLiteral("--delay"), QStringLiteral("60"),
                                QStringLiteral("Up"), QStringLiteral("Return")}); // the last entry, "Quitter"
        QVERIFY2(sandbox->waitForExit(15000), qPrintable(sandbox->output()));
        QCOMPARE(sandbox->process().exitStatus(), QProcess::NormalExit);
        QCOMPARE(sandbox->process().exitCode(), 0);
        QTRY_VERIFY_WITH_TIMEOUT(!windowExists(icon), 5000);
    }
};

QTEST_GUILESS_MAIN(TestTray)
#include "tst_tray.moc"
