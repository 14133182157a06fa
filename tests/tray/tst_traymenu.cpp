#include "about/frmabout.h"
#include "editor/alerteditor.h"
#include "mainwindow/frmprincipal.h"
#include "options/frameoptions.h"
#include "platform/fake/fakeplatform.h"
#include "store/appcontext.h"
#include "store/appstate.h"
#include "store/ilvanesettings.h"
#include "support/manualwaketimer.h"
#include "support/traywindowtest.h"
#include "tray/clockpopup.h"
#include "tray/fake/faketrayicon.h"
#include "tray/frmdorclock.h"
#include "tray/frmsmall.h"

#include <QAction>
#include <QCheckBox>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QScreen>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

namespace {
const QString Caption =
    QStringLiteral("Dorvak   -     Ilvane Premium.      |  Samedi 25 Décembre 2004  |  Marie.dvk");
}

// The tray icon and its menu, on the real main window with the desktop's tray replaced by a fake.
class TestTrayMenu : public TrayWindowTest {
    Q_OBJECT

    QLabel* lblInactif() const { return window->findChild<QLabel*>(QStringLiteral("lblInactif")); }

    // Opens the menu with the right button and clicks the entry while it is open. A panel shows the menu
    // itself: there the entry is chosen from the panel's.
    void chooseInTray(const QString& name) {
        if (icon->onPanel) {
            entry(name)->trigger();
            return;
        }
        icon->whileMenuOpen = [this, name](QMenu&) {
            entry(name)->trigger();
        };
        icon->send(TrayIcon::Notification::ContextMenu);
        icon->whileMenuOpen = nullptr;
    }

    // "Ouvrir", the older tray's double click, or a panel's left click (StatusNotifierItem).
    enum class Opening { Ouvrir, DoubleClick, PanelClick };
    void openBy(Opening way) {
        switch (way) {
        case Opening::Ouvrir:
            chooseInTray(QStringLiteral("Ouvrir"));
            return;
        case Opening::DoubleClick:
            icon->send(TrayIcon::Notification::DoubleClick);
            return;
        case Opening::PanelClick:
            icon->send(TrayIcon::Notification::Activate);
            return;
        }
    }

private slots:
    void init() { resetAt(QDateTime(QDate(2004, 12, 25), QTime(8, 0))); }
    void cleanup() { tearDown(); }

    void afterTheStartTheProgramLivesInTheTray() {
        start();
        QVERIFY(icon->shown);
        QCOMPARE(icon->picture, TrayIcon::Picture::Active);
        QCOMPARE(icon->toolTip, QStringLiteral("Ilvane | Sam. 25 Déc."));
        QVERIFY(!window->isVisible());
        QCOMPARE(window->windowTitle(), Caption);

        const QList<QAction*> actions = window->trayWindow().menu().actions();
        QStringList texts;
        for (const QAction* action : actions)
            texts << (action->isSeparator() ? QStringLiteral("-") : action->text());
        QCOMPARE(texts, (QStringList{"Ouvrir", "Activer Ilvane", "Activer DorClock", "-", "A propos...",
                                     "Quitter"}));
        QCOMPARE(window->trayWindow().menu().defaultAction(), entry(QStringLiteral("Ouvrir")));
        QVERIFY(entry(QStringLiteral("mnuActivIlvane"))->isChecked());
        QVERIFY(lblInactif()->isHidden());
    }

    void withoutATrayTheWindowStaysReachable() {
        icon->available = false;
        start();
        QVERIFY(window->isVisible());
        QVERIFY(!window->isMinimized());
        // "Fermer la fenêtre" puts it out of the way, where it can be found again.
        QTest::mouseClick(window->findChild<QPushButton*>(QStringLiteral("cmdClose")), Qt::LeftButton);
        QVERIFY(window->isMinimized());
    }

    void theClockEntryFollowsTheStoredChoiceAtLoad_data() {
        QTest::addColumn<std::optional<QString>>("stored");
        QTest::addColumn<bool>("checked");
        QTest::newRow("absent") << std::optional<QString>() << true;
        QTest::newRow("on every hour") << std::optional<QString>(QStringLiteral("100")) << true;
        QTest::newRow("on every half hour, with blanks")
            << std::optional<QString>(QStringLiteral(" 130 ")) << true;
        QTest::newRow("off") << std::optional<QString>(QStringLiteral("030")) << false;
        QTest::newRow("empty") << std::optional<QString>(QString()) << false;
        QTest::newRow("not a number") << std::optional<QString>(QStringLiteral("oui")) << false;
    }
    void theClockEntryFollowsTheStoredChoiceAtLoad() {
        QFETCH(std::optional<QString>, stored);
        QFETCH(bool, checked);
        if (stored)
            fake->settings.write(IlvaneSettings::DorClockPath, *stored);
        start();
        QCOMPARE(entry(QStringLiteral("mnuDorClock"))->isChecked(), checked);
    }

    void deactivatingAndActivatingAgain() {
        start();
        QSignalSpy clockToggles(&window->trayWindow(), &frmSmall::clockToggled);
        QVERIFY(entry(QStringLiteral("mnuDorClock"))->isChecked());

        chooseInTray(QStringLiteral("mnuActivIlvane"));

        QVERIFY(!state->active);
        QVERIFY(!entry(QStringLiteral("mnuActivIlvane"))->isChecked());
        QVERIFY(!entry(QStringLiteral("mnuDorClock"))->isEnabled());
        QVERIFY(!entry(QStringLiteral("mnuDorClock"))->isChecked());
        QVERIFY(icon->shown);
        QCOMPARE(icon->picture, TrayIcon::Picture::Inactive);
        QCOMPARE(icon->toolTip, QStringLiteral("Ilvane |  Inactif"));
        QCOMPARE(window->windowTitle(), Caption + QStringLiteral(" |  INACTIF "));
        QVERIFY(!lblInactif()->isHidden());
        QCOMPARE(lblInactif()->text(), QStringLiteral("I N A C T I F"));
        QVERIFY(window->alertEditor()->inactiveLook());

        // The next day, activation shows that day's date.
        fake->clock.set(QDateTime(QDate(2004, 12, 26), QTime(9, 0)));
        chooseInTray(QStringLiteral("mnuActivIlvane"));

        QVERIFY(state->active);
        QVERIFY(entry(QStringLiteral("mnuActivIlvane"))->isChecked());
        QVERIFY(entry(QStringLiteral("mnuDorClock"))->isEnabled());
        // The clock entry stays unchecked, although nobody switched the clock off.
        QVERIFY(!entry(QStringLiteral("mnuDorClock"))->isChecked());
        QCOMPARE(icon->picture, TrayIcon::Picture::Active);
        QCOMPARE(icon->toolTip, QStringLiteral("Ilvane | Dim. 26 Déc."));
        QCOMPARE(
            window->windowTitle(),
            QStringLiteral("Dorvak   -     Ilvane Premium.      |  Dimanche 26 Décembre 2004  |  Marie.dvk"));
        QVERIFY(lblInactif()->isHidden());
        QVERIFY(!window->alertEditor()->inactiveLook());
        // Deactivation unchecks the entry without switching the options' clock off.
        QCOMPARE(clockToggles.size(), 0);
        QVERIFY(!fake->settings.read(IlvaneSettings::DorClockPath));
    }

    void theClockEntryStoresTheChoiceWithTheMinuteInMemory_data() {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QString>("minute");
        QTest::addColumn<QString>("written");
        QTest::addColumn<bool>("clockShown");
        // The stored minute is not what counts: the options panel reads it into memory when opened.
        QTest::newRow("switched on, options never opened") << "030"
                                                           << "00"
                                                           << "100" << true;
        QTest::newRow("switched on, every half hour") << "000"
                                                      << "30"
                                                      << "130" << true;
        QTest::newRow("switched off") << "100"
                                      << "00"
                                      << "000" << false;
        QTest::newRow("switched off, every half hour") << "130"
                                                       << "30"
                                                       << "030" << false;
    }
    void theClockEntryStoresTheChoiceWithTheMinuteInMemory() {
        QFETCH(QString, stored);
        QFETCH(QString, minute);
        QFETCH(QString, written);
        QFETCH(bool, clockShown);
        fake->settings.write(IlvaneSettings::DorClockPath, stored);
        start();
        state->ClockMinute = minute;
        window->clockPopup().show(); // a clock already up when the entry is clicked
        QSignalSpy toggles(&window->trayWindow(), &frmSmall::clockToggled);

        chooseInTray(QStringLiteral("mnuDorClock"));

        QCOMPARE(fake->settings.read(IlvaneSettings::DorClockPath), written);
        QCOMPARE(entry(QStringLiteral("mnuDorClock"))->isChecked(), clockShown);
        QCOMPARE(toggles.size(), 1);
        QCOMPARE(toggles.first().first().toBool(), clockShown);
        QCOMPARE(window->clockPopup().window() != nullptr, clockShown);
    }

    void switchingTheClockOnShowsItAtOnce() {
        fake->settings.write(IlvaneSettings::DorClockPath, QStringLiteral("000"));
        start();
        QVERIFY(!window->clockPopup().window());
        chooseInTray(QStringLiteral("mnuDorClock"));
        QVERIFY(window->clockPopup().window());
        QVERIFY(window->clockPopup().window()->isVisible());
    }

    void theOptionsSetTheClockEntryWithoutStoringAnything() {
        start();
        QSignalSpy toggles(&window->trayWindow(), &frmSmall::clockToggled);
        window->trayWindow().setClockEntryChecked(false);
        QVERIFY(!entry(QStringLiteral("mnuDorClock"))->isChecked());
        window->trayWindow().setClockEntryChecked(true);
        QVERIFY(entry(QStringLiteral("mnuDorClock"))->isChecked());
        QCOMPARE(toggles.size(), 0);
        QVERIFY(!fake->settings.read(IlvaneSettings::DorClockPath));
        QVERIFY(!window->clockPopup().window());
    }

    void openingTheMainWindow_data() {
        QTest::addColumn<Opening>("way");
        QTest::addColumn<bool>("onPanel");
        QTest::newRow("Ouvrir") << Opening::Ouvrir << false;
        QTest::newRow("double click") << Opening::DoubleClick << false;
        QTest::newRow("panel's left click") << Opening::PanelClick << true;
    }
    void openingTheMainWindow() {
        QFETCH(Opening, way);
        QFETCH(bool, onPanel);
        icon->onPanel = onPanel;
        start();
        QVERIFY(!window->isVisible());
        openBy(way);
        QVERIFY(window->isVisible());
        QVERIFY(fake->dialogs.messages.isEmpty());
    }

    // Without a window manager to place it, the window would open at the top left of the screen.
    void theMainWindowComesUpCentred() {
        start();
        openBy(Opening::DoubleClick);
        const QRect area = window->screen()->availableGeometry();
        QCOMPARE(window->frameGeometry().topLeft(),
                 QPoint(area.x() + std::max(0, (area.width() - window->frameGeometry().width()) / 2),
                        area.y() + std::max(0, (area.height() - window->frameGeometry().height()) / 2)));
        QVERIFY(window->frameGeometry().topLeft() != area.topLeft());

        // Where the user moves it, it stays when it comes up again.
        window->move(window->pos() + QPoint(5, 7));
        const QPoint moved = window->pos();
        window->hide();
        openBy(Opening::DoubleClick);
        QCOMPARE(window->pos(), moved);
    }

    void openingWhileInactiveSaysHowToResumeFirst_data() { openingTheMainWindow_data(); }
    void openingWhileInactiveSaysHowToResumeFirst() {
        QFETCH(Opening, way);
        QFETCH(bool, onPanel);
        icon->onPanel = onPanel;
        start();
        chooseInTray(QStringLiteral("mnuActivIlvane"));
        bool windowShownDuringMessage = true;
        fake->dialogs.onMessage = [&](const Dialogs::Message&) {
            windowShownDuringMessage = window->isVisible();
        };

        openBy(way);

        QCOMPARE(fake->dialogs.messages.size(), 1);
        const Dialogs::Message& message = fake->dialogs.messages.first();
        QCOMPARE(message.text,
                 QStringLiteral(
                     "Ilvane est inactif\r\n"
                     "Pour le réactiver, cliquez droit sur l'icone d'Ilvane à côté de l'heure Windows,\r\n"
                     "Cochez en suite \"Activer Ilvane\""));
        QCOMPARE(message.icon, Dialogs::Icon::Information);
        QCOMPARE(message.title, QStringLiteral("Ilvane"));
        QVERIFY(!windowShownDuringMessage);
        QVERIFY(window->isVisible());
    }

    void onlyTheDoubleClickAndTheMenuAct() {
        start();
        icon->send(TrayIcon::Notification::Other);
        QVERIFY(!window->isVisible());
        QCOMPARE(icon->menuPopUps, 0);
        icon->send(TrayIcon::Notification::ContextMenu);
        QCOMPARE(icon->menuPopUps, 1);
        QVERIFY(!window->isVisible());
    }

    // A D-Bus panel is given the menu itself, with its entries' states, and shows it without the tray window
    // popping up one of its own; the older tray is given nothing to show and gets the popped-up menu.
    void aPanelShowsTheMenuItself() {
        icon->onPanel = true;
        start();
        QCOMPARE(icon->givenMenu, &window->trayWindow().menu());
        icon->send(TrayIcon::Notification::ContextMenu);
        QCOMPARE(icon->menuPopUps, 0);
        QVERIFY(!window->isVisible());
        QVERIFY(!window->trayWindow().isBusy());

        // What the panel chooses acts as the popped-up menu's entries do.
        entry(QStringLiteral("mnuActivIlvane"))->trigger();
        QVERIFY(!entry(QStringLiteral("mnuActivIlvane"))->isChecked());
        QVERIFY(!entry(QStringLiteral("mnuDorClock"))->isEnabled());
        QCOMPARE(icon->picture, TrayIcon::Picture::Inactive);
        QVERIFY(!lblInactif()->isHidden());
    }

    void notificationsWhileTheMenuIsOpenAreDropped() {
        start();
        icon->whileMenuOpen = [this](QMenu&) {
            QVERIFY(window->trayWindow().isBusy());
            icon->send(TrayIcon::Notification::DoubleClick);
            icon->send(TrayIcon::Notification::ContextMenu);
        };
        icon->send(TrayIcon::Notification::ContextMenu);
        icon->whileMenuOpen = nullptr;
        QCOMPARE(icon->menuPopUps, 1);
        QVERIFY(!window->isVisible());
        QVERIFY(!window->trayWindow().isBusy());

        // Once the menu is closed, the icon answers again.
        icon->send(TrayIcon::Notification::DoubleClick);
        QVERIFY(window->isVisible());
    }

    void notificationsWhileTheInactiveNoticeIsShownAreDropped() {
        start();
        chooseInTray(QStringLiteral("mnuActivIlvane"));
        fake->dialogs.onMessage = [this](const Dialogs::Message&) {
            icon->send(TrayIcon::Notification::DoubleClick);
        };
        icon->send(TrayIcon::Notification::DoubleClick);
        QCOMPARE(fake->dialogs.messages.size(), 1);
    }

    void theClockEntryAndTheOptionsClockBoxFollowEachOther() {
        start();
        frameOptions* options = window->optionsPanel();
        QVERIFY(options->dorClockChecked());
        QVERIFY(entry(QStringLiteral("mnuDorClock"))->isChecked());

        chooseInTray(QStringLiteral("mnuDorClock"));
        QVERIFY(!options->dorClockChecked());
        QCOMPARE(fake->settings.read(IlvaneSettings::DorClockPath), QStringLiteral("000"));

        // Ticking the box in the options checks the entry, but stores nothing and shows no clock.
        options->findChild<QCheckBox*>(QStringLiteral("chkDorClock"))->setChecked(true);
        QVERIFY(entry(QStringLiteral("mnuDorClock"))->isChecked());
        QCOMPARE(fake->settings.read(IlvaneSettings::DorClockPath), QStringLiteral("000"));
        QVERIFY(!window->clockPopup().window());
    }

    void aboutFromTheTrayIsModeless() {
        start();
        chooseInTray(QStringLiteral("menuAproposDe"));
        frmAbout* about = nullptr;
        for (QWidget* widget : QApplication::topLevelWidgets())
            if (auto* candidate = qobject_cast<frmAbout*>(widget); candidate && candidate->isVisible())
                about = candidate;
        QVERIFY(about);
        QVERIFY(!about->isModal());
        QVERIFY(!window->trayWindow().isBusy());
        about->close();
    }

    void theOptionsCanPutTheIconInTheTray() {
        // A stored profile whose file is missing keeps the window on screen without an icon.
        fake->settings.write(IlvaneSettings::ProfilPath, QStringLiteral("bureau.dvk"));
        start();
        QVERIFY(!icon->shown);
        window->optionsRequests().leaveToTray();
        QVERIFY(icon->shown);
    }

    void theClocksOpenButtonShowsTheMainWindow() {
        start();
        window->clockPopup().show();
        auto* open = window->clockPopup().window()->findChild<QWidget*>(QStringLiteral("CmdOpen"));
        QVERIFY(open);
        QTest::mouseClick(open, Qt::LeftButton);
        QVERIFY(window->isVisible());
        QVERIFY(!window->clockPopup().window());
    }
};

// The tray window alone: its tooltip's date follows the day.
class TestTrayToolTip : public QObject {
    Q_OBJECT
private slots:
    void theDateFollowsTheDay() {
        FakePlatform fake;
        AppState state;
        AppContext context{fake.platform, state};
        FakeTrayIcon icon;
        auto timer = std::make_unique<ManualWakeTimer>();
        ManualWakeTimer& dayTimer = *timer;
        frmSmall tray(context, icon, std::move(timer));

        fake.clock.set(QDateTime(QDate(2004, 12, 31), QTime(23, 59, 59, 500)));
        tray.Show();
        QCOMPARE(icon.toolTip, QStringLiteral("Ilvane | Ven. 31 Déc."));
        // It sleeps until just past midnight, and no longer.
        QVERIFY(dayTimer.armed);
        QVERIFY2(dayTimer.requested > 500 && dayTimer.requested <= 1000,
                 qPrintable(QString::number(dayTimer.requested)));

        fake.clock.advanceMs(dayTimer.requested);
        dayTimer.fire();
        QCOMPARE(icon.toolTip, QStringLiteral("Ilvane | Sam. 1 Janv."));
        // And then until the next midnight.
        QVERIFY(dayTimer.armed);
        QVERIFY(dayTimer.requested > 23 * 3600 * 1000 && dayTimer.requested <= 24 * 3600 * 1000 + 100);

        // Inactive, the tooltip says so whatever the day.
        tray.setActive(false);
        fake.clock.set(QDateTime(QDate(2005, 1, 2), QTime(0, 0, 1)));
        dayTimer.fire();
        QCOMPARE(icon.toolTip, QStringLiteral("Ilvane |  Inactif"));

        // Unloaded, it no longer wakes up.
        tray.Unload();
        QVERIFY(!icon.shown);
        QVERIFY(!dayTimer.armed);
    }
};

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    TestTrayMenu menu;
    TestTrayToolTip toolTip;
    return QTest::qExec(&menu, argc, argv) | QTest::qExec(&toolTip, argc, argv);
}
#include "tst_traymenu.moc"
