/*
 * Tests the tray icon and its menu on the real main window, with the platform, settings, dialogs,
 * clock and tray replaced by fakes. A fresh fixture is built before each test function and reset
 * after it. Tests launch the program or step through creation and start-up, then act through tray
 * entries named by text or object name, icon notifications, or widgets. They check the window, the
 * icon's picture and tooltip, stored settings and emitted signals. A second class drives the tray
 * window alone with a timer fired by hand, and a custom main runs both classes.
 */
#include "about/frmabout.h"
#include "editor/alerteditor.h"
#include "mainwindow/frmprincipal.h"
#include "options/frameoptions.h"
#include "platform/fake/fakeplatform.h"
#include "scheduler/alertfiring.h"
#include "store/appcontext.h"
#include "store/appstate.h"
#include "store/ilvanesettings.h"
#include "support/mainwindowtest.h"
#include "support/manualwaketimer.h"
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
// The window title expected while active on the day the fake clock is set to in init; deactivation
// appends " |  INACTIF " to it.
const QString Caption =
    QStringLiteral("Dorvak   -     Ilvane Premium.      |  Samedi 25 Décembre 2004  |  Marie.dvk");
}

// The tray icon and its menu, on the real main window with the desktop's tray replaced by a fake.
class TestTrayMenu : public QObject {
    Q_OBJECT

    std::unique_ptr<MainWindowTest> t;

    // The label as the window shows it once opened: its controls are built when first asked for.
    QLabel* lblInactif() const {
        t->window->buildControls();
        return t->window->findChild<QLabel*>(QStringLiteral("lblInactif"));
    }

    // "Ouvrir", the older tray's double click, or a panel's left click (StatusNotifierItem).
    enum class Opening { Ouvrir, DoubleClick, PanelClick };
    // Ouvrir goes through the menu entry, while the two clicks reach the window only as
    // notifications sent by the fake icon.
    void openBy(Opening way) {
        switch (way) {
        case Opening::Ouvrir:
            t->chooseInTray(QStringLiteral("Ouvrir"));
            return;
        case Opening::DoubleClick:
            t->icon->send(TrayIcon::Notification::DoubleClick);
            return;
        case Opening::PanelClick:
            t->icon->send(TrayIcon::Notification::Activate);
            return;
        }
    }

private slots:
    // A new fixture per test keeps one test's window, settings and state out of the next. The fake
    // tray is installed before any launch, and the clock is set to 08:00 on the day Caption
    // carries.
    void init() {
        t = std::make_unique<MainWindowTest>();
        t->useFakeTray();
        t->fake.clock.set(QDateTime(QDate(2004, 12, 25), QTime(8, 0)));
    }
    // Destroying the fixture here closes the window and drops the fakes before the next test's
    // init.
    void cleanup() { t.reset(); }

    // After a plain launch the window stays hidden and only the icon shows, carrying the active
    // picture and the day's date.
    void afterTheStartTheProgramLivesInTheTray() {
        t->launch();
        QVERIFY(t->icon->shown);
        QCOMPARE(t->icon->picture, TrayIcon::Picture::Active);
        QCOMPARE(t->icon->toolTip, QStringLiteral("Ilvane | Sam. 25 Déc."));
        QVERIFY(!t->window->isVisible());
        QCOMPARE(t->window->windowTitle(), Caption);

        // Separators are recorded as "-" so that the comparison checks both the entries' texts and
        // their positions.
        const QList<QAction*> actions = t->window->trayWindow().menu().actions();
        QStringList texts;
        for (const QAction* action : actions)
            texts << (action->isSeparator() ? QStringLiteral("-") : action->text());
        QCOMPARE(texts, (QStringList{"Ouvrir", "Activer Ilvane", "Activer DorClock", "-", "A propos...",
                                     "Quitter"}));
        // Ouvrir as default action is the entry a menu marks as the one a double click would pick.
        QCOMPARE(t->window->trayWindow().menu().defaultAction(), t->trayEntry(QStringLiteral("Ouvrir")));
        QVERIFY(t->trayEntry(QStringLiteral("mnuActivIlvane"))->isChecked());
        QVERIFY(lblInactif()->isHidden());
    }

    // The tray is marked unavailable before launch, so start-up cannot hide the window behind an
    // icon.
    void withoutATrayTheWindowStaysReachable() {
        t->icon->available = false;
        t->launch();
        QVERIFY(t->window->isVisible());
        QVERIFY(!t->window->isMinimized());
        // "Fermer la fenêtre" puts it out of the way, where it can be found again.
        QTest::mouseClick(t->window->findChild<QPushButton*>(QStringLiteral("cmdClose")), Qt::LeftButton);
        QVERIFY(t->window->isMinimized());
    }

    void theClockEntryFollowsTheStoredChoiceAtLoad_data() {
        QTest::addColumn<std::optional<QString>>("stored");
        QTest::addColumn<bool>("checked");
        // With nothing stored the entry is checked, while a stored empty string, a leading "0" or
        // a non-number leaves it unchecked; surrounding blanks are ignored.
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
        // An empty optional writes nothing at all, which differs from the "empty" row that writes
        // an empty string.
        if (stored)
            t->fake.settings.write(IlvaneSettings::DorClockPath, *stored);
        t->launch();
        QCOMPARE(t->trayEntry(QStringLiteral("mnuDorClock"))->isChecked(), checked);
    }

    void deactivatingAndActivatingAgain() {
        t->launch();
        // The spy shows that deactivation and reactivation never emit clockToggled, since only the
        // entry's check mark changes.
        QSignalSpy clockToggles(&t->window->trayWindow(), &frmSmall::clockToggled);
        QVERIFY(t->trayEntry(QStringLiteral("mnuDorClock"))->isChecked());

        // Choosing the checked mnuActivIlvane unchecks it, which deactivates. The clock entry is
        // then disabled and unchecked, and the icon, tooltip, title, label and editor all switch
        // to the inactive look.
        t->chooseInTray(QStringLiteral("mnuActivIlvane"));

        QVERIFY(!t->state.active);
        QVERIFY(!t->trayEntry(QStringLiteral("mnuActivIlvane"))->isChecked());
        QVERIFY(!t->trayEntry(QStringLiteral("mnuDorClock"))->isEnabled());
        QVERIFY(!t->trayEntry(QStringLiteral("mnuDorClock"))->isChecked());
        QVERIFY(t->icon->shown);
        QCOMPARE(t->icon->picture, TrayIcon::Picture::Inactive);
        QCOMPARE(t->icon->toolTip, QStringLiteral("Ilvane |  Inactif"));
        QCOMPARE(t->window->windowTitle(), Caption + QStringLiteral(" |  INACTIF "));
        QVERIFY(!lblInactif()->isHidden());
        QCOMPARE(lblInactif()->text(), QStringLiteral("I N A C T I F"));
        QVERIFY(t->window->alertEditor()->inactiveLook());

        // The next day, activation shows that day's date.
        t->fake.clock.set(QDateTime(QDate(2004, 12, 26), QTime(9, 0)));
        // Reactivating on a later day rebuilds the tooltip and title from the new date rather than
        // from the one shown at launch.
        t->chooseInTray(QStringLiteral("mnuActivIlvane"));

        QVERIFY(t->state.active);
        QVERIFY(t->trayEntry(QStringLiteral("mnuActivIlvane"))->isChecked());
        QVERIFY(t->trayEntry(QStringLiteral("mnuDorClock"))->isEnabled());
        // The clock entry stays unchecked, although nobody switched the clock off.
        QVERIFY(!t->trayEntry(QStringLiteral("mnuDorClock"))->isChecked());
        QCOMPARE(t->icon->picture, TrayIcon::Picture::Active);
        QCOMPARE(t->icon->toolTip, QStringLiteral("Ilvane | Dim. 26 Déc."));
        QCOMPARE(
            t->window->windowTitle(),
            QStringLiteral("Dorvak   -     Ilvane Premium.      |  Dimanche 26 Décembre 2004  |  Marie.dvk"));
        QVERIFY(lblInactif()->isHidden());
        QVERIFY(!t->window->alertEditor()->inactiveLook());
        // Deactivation unchecks the entry without switching the options' clock off.
        QCOMPARE(clockToggles.size(), 0);
        // An unset DorClockPath shows the choice was never written, even though the entry lost its
        // check mark.
        QVERIFY(!t->fake.settings.read(IlvaneSettings::DorClockPath));
    }

    // The window left behind the tray builds its controls only when it is opened. What was asked of them
    // meanwhile shows then, as it does in a window whose controls were there all along.
    void theWindowOpenedFromTheTrayShowsWhatWasAskedOfItMeanwhile_data() {
        QTest::addColumn<bool>("builtAtOnce");
        QTest::newRow("controls built before the start-up") << true;
        QTest::newRow("controls built when the window is opened") << false;
    }
    void theWindowOpenedFromTheTrayShowsWhatWasAskedOfItMeanwhile() {
        QFETCH(bool, builtAtOnce);
        // The NT family is what the later check on NTZone relies on, and "130" starts the clock
        // switched on at the half-hour frequency.
        t->fake.system.family = QStringLiteral("NT");
        t->fake.settings.write(IlvaneSettings::DorClockPath, QStringLiteral("130"));
        // Creation and start-up are split so that controls can be built, or not, in between.
        t->createWindow();
        if (builtAtOnce)
            t->window->buildControls();
        t->startUp();
        QVERIFY(t->window->wentToTray());

        // Both choices happen while the window is still hidden, so any widget they touch may not
        // exist yet.
        t->chooseInTray(QStringLiteral("mnuDorClock"));
        t->chooseInTray(QStringLiteral("mnuActivIlvane"));
        // A due launch selects the editor's date kind before its popup, and the launch after it.
        DueAlert due;
        due.record = AlertRecord::fromTexts(QStringLiteral("25/12/04"), QStringLiteral("08:00"),
                                            QStringLiteral("Lancer:/usr/bin/true"));
        due.selectBefore = EditorChoice::Option2;
        due.selectAfter = EditorChoice::optProg;
        t->window->alertFiring().fire(due);
        // Firing a due alert does not force the controls into existence when they were not built
        // first.
        QCOMPARE(t->window->controlsBuilt(), builtAtOnce);

        openBy(Opening::Ouvrir);
        QVERIFY(t->window->isVisible());
        // Opening the window builds its controls, and every check below reads state that was set
        // before they existed.
        QVERIFY(t->window->controlsBuilt());
        AlertEditor* editor = t->window->alertEditor();
        QCOMPARE(editor->kind(), ScheduleKind::OnDate);
        QCOMPARE(editor->action(), ContentAction::Launch);
        QVERIFY(editor->inactiveLook());
        QVERIFY(t->control<QLabel>(QStringLiteral("lblInactif"))->isVisible());
        QVERIFY(!t->control<QCheckBox>(QStringLiteral("chkSDown"))->isEnabled());
        QVERIFY(t->control<QWidget>(QStringLiteral("NTZone"))->isVisible());
        QCOMPARE(t->control<QLabel>(QStringLiteral("Label2"))->text(), QStringLiteral("25/12/04"));
        // The options' clock box shows the tray's choice and the stored frequency.
        auto* clockBox = t->control<QCheckBox>(QStringLiteral("chkDorClock"));
        QVERIFY(!clockBox->isChecked());
        QVERIFY(!t->control<QWidget>(QStringLiteral("frameF"))->isEnabled());
        QVERIFY(t->control<QAbstractButton>(QStringLiteral("optDemi"))->isChecked());

        // From now on the box and the tray's entry follow each other as before.
        t->chooseInTray(QStringLiteral("mnuActivIlvane"));
        clockBox->setChecked(true);
        QVERIFY(t->trayEntry(QStringLiteral("mnuDorClock"))->isChecked());
        t->chooseInTray(QStringLiteral("mnuDorClock"));
        QVERIFY(!clockBox->isChecked());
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
        // The stored value only sets the state at launch; the row's minute then overrides
        // ClockMinute in memory. The written value is "1" or "0" for on or off, followed by that
        // minute. For example, switching on with "30" in memory writes "130", whatever minute was
        // stored.
        t->fake.settings.write(IlvaneSettings::DorClockPath, stored);
        t->launch();
        t->state.ClockMinute = minute;
        t->window->clockPopup().show(); // a clock already up when the entry is clicked
        QSignalSpy toggles(&t->window->trayWindow(), &frmSmall::clockToggled);

        t->chooseInTray(QStringLiteral("mnuDorClock"));

        QCOMPARE(t->fake.settings.read(IlvaneSettings::DorClockPath), written);
        QCOMPARE(t->trayEntry(QStringLiteral("mnuDorClock"))->isChecked(), clockShown);
        // Exactly one toggle is emitted per choice, and its argument is the entry's new checked
        // state.
        QCOMPARE(toggles.size(), 1);
        QCOMPARE(toggles.first().first().toBool(), clockShown);
        // The popup's window exists only while the clock is on. Because it was shown beforehand,
        // switching off has to close it.
        QCOMPARE(t->window->clockPopup().window() != nullptr, clockShown);
    }

    void switchingTheClockOnShowsItAtOnce() {
        // A leading "0" keeps the clock off at launch, so no popup window exists until the entry
        // is chosen.
        t->fake.settings.write(IlvaneSettings::DorClockPath, QStringLiteral("000"));
        t->launch();
        QVERIFY(!t->window->clockPopup().window());
        t->chooseInTray(QStringLiteral("mnuDorClock"));
        QVERIFY(t->window->clockPopup().window());
        QVERIFY(t->window->clockPopup().window()->isVisible());
    }

    void theOptionsSetTheClockEntryWithoutStoringAnything() {
        t->launch();
        QSignalSpy toggles(&t->window->trayWindow(), &frmSmall::clockToggled);
        // setClockEntryChecked only moves the check mark: no signal, no write to settings and no
        // popup, in either direction.
        t->window->trayWindow().setClockEntryChecked(false);
        QVERIFY(!t->trayEntry(QStringLiteral("mnuDorClock"))->isChecked());
        t->window->trayWindow().setClockEntryChecked(true);
        QVERIFY(t->trayEntry(QStringLiteral("mnuDorClock"))->isChecked());
        QCOMPARE(toggles.size(), 0);
        QVERIFY(!t->fake.settings.read(IlvaneSettings::DorClockPath));
        QVERIFY(!t->window->clockPopup().window());
    }

    void openingTheMainWindow_data() {
        QTest::addColumn<Opening>("way");
        QTest::addColumn<bool>("onPanel");
        // Only the panel's left click runs with an icon on a panel; the other two ways use the
        // older tray.
        QTest::newRow("Ouvrir") << Opening::Ouvrir << false;
        QTest::newRow("double click") << Opening::DoubleClick << false;
        QTest::newRow("panel's left click") << Opening::PanelClick << true;
    }
    void openingTheMainWindow() {
        QFETCH(Opening, way);
        QFETCH(bool, onPanel);
        // onPanel has to be set before launch, because the icon is given the menu when it is
        // shown.
        t->icon->onPanel = onPanel;
        t->launch();
        QVERIFY(!t->window->isVisible());
        openBy(way);
        QVERIFY(t->window->isVisible());
        // While active, none of the ways shows a notice before opening.
        QVERIFY(t->fake.dialogs.messages.isEmpty());
    }

    // Without a window manager to place it, the window would open at the top left of the screen.
    void theMainWindowComesUpCentred() {
        t->launch();
        openBy(Opening::DoubleClick);
        const QRect area = t->window->screen()->availableGeometry();
        // Each offset is half the free space, clamped at zero for a window larger than the area.
        // For example, a 1920-wide area and an 800-wide frame give an x of area.x() + 560.
        QCOMPARE(t->window->frameGeometry().topLeft(),
                 QPoint(area.x() + std::max(0, (area.width() - t->window->frameGeometry().width()) / 2),
                        area.y() + std::max(0, (area.height() - t->window->frameGeometry().height()) / 2)));
        QVERIFY(t->window->frameGeometry().topLeft() != area.topLeft());

        // Where the user moves it, it stays when it comes up again.
        t->window->move(t->window->pos() + QPoint(5, 7));
        const QPoint moved = t->window->pos();
        t->window->hide();
        openBy(Opening::DoubleClick);
        QCOMPARE(t->window->pos(), moved);
    }

    // Reuses the same three ways and panel flags as openingTheMainWindow.
    void openingWhileInactiveSaysHowToResumeFirst_data() { openingTheMainWindow_data(); }
    void openingWhileInactiveSaysHowToResumeFirst() {
        QFETCH(Opening, way);
        QFETCH(bool, onPanel);
        t->icon->onPanel = onPanel;
        t->launch();
        t->chooseInTray(QStringLiteral("mnuActivIlvane"));
        bool windowShownDuringMessage = true;
        // The flag starts true, so the check further down also fails if the notice is never shown.
        t->fake.dialogs.onMessage = [&](const Dialogs::Message&) {
            windowShownDuringMessage = t->window->isVisible();
        };

        openBy(way);

        QCOMPARE(t->fake.dialogs.messages.size(), 1);
        const Dialogs::Message& message = t->fake.dialogs.messages.first();
        // The text uses "\r\n" line breaks and is compared exactly, breaks included.
        QCOMPARE(message.text,
                 QStringLiteral("Ilvane est inactif\r\n"
                                "Pour le réactiver, cliquez droit sur l'icone d'Ilvane à côté de l'heure,\r\n"
                                "Cochez en suite \"Activer Ilvane\""));
        QCOMPARE(message.icon, Dialogs::Icon::Information);
        QCOMPARE(message.title, QStringLiteral("Ilvane"));
        // The window was still hidden while the notice was up, and it opens only once the notice
        // has been dismissed.
        QVERIFY(!windowShownDuringMessage);
        QVERIFY(t->window->isVisible());
    }

    void onlyTheDoubleClickAndTheMenuAct() {
        t->launch();
        // Other is ignored: it neither opens the window nor pops up the menu.
        t->icon->send(TrayIcon::Notification::Other);
        QVERIFY(!t->window->isVisible());
        QCOMPARE(t->icon->menuPopUps, 0);
        t->icon->send(TrayIcon::Notification::ContextMenu);
        QCOMPARE(t->icon->menuPopUps, 1);
        QVERIFY(!t->window->isVisible());
    }

    // A D-Bus panel is given the menu itself, with its entries' states, and shows it without the tray window
    // popping up one of its own; the older tray is given nothing to show and gets the popped-up menu.
    void aPanelShowsTheMenuItself() {
        t->icon->onPanel = true;
        t->launch();
        // At launch on a panel, the icon is handed the tray window's own menu object, so the panel
        // shows the same entries and check states.
        QCOMPARE(t->icon->givenMenu, &t->window->trayWindow().menu());
        t->icon->send(TrayIcon::Notification::ContextMenu);
        // The panel's context-menu notification makes the tray window pop up nothing and leaves it
        // not busy.
        QCOMPARE(t->icon->menuPopUps, 0);
        QVERIFY(!t->window->isVisible());
        QVERIFY(!t->window->trayWindow().isBusy());

        // What the panel chooses acts as the popped-up menu's entries do.
        t->trayEntry(QStringLiteral("mnuActivIlvane"))->trigger();
        QVERIFY(!t->trayEntry(QStringLiteral("mnuActivIlvane"))->isChecked());
        QVERIFY(!t->trayEntry(QStringLiteral("mnuDorClock"))->isEnabled());
        QCOMPARE(t->icon->picture, TrayIcon::Picture::Inactive);
        QVERIFY(!lblInactif()->isHidden());
    }

    void notificationsWhileTheMenuIsOpenAreDropped() {
        t->launch();
        // This runs while the popped-up menu is open. Both notifications it sends are expected to
        // be dropped, which leaves menuPopUps at 1 and the window hidden.
        t->icon->whileMenuOpen = [this](QMenu&) {
            QVERIFY(t->window->trayWindow().isBusy());
            t->icon->send(TrayIcon::Notification::DoubleClick);
            t->icon->send(TrayIcon::Notification::ContextMenu);
        };
        t->icon->send(TrayIcon::Notification::ContextMenu);
        // Cleared so that the later double click runs without the callback.
        t->icon->whileMenuOpen = nullptr;
        QCOMPARE(t->icon->menuPopUps, 1);
        QVERIFY(!t->window->isVisible());
        QVERIFY(!t->window->trayWindow().isBusy());

        // Once the menu is closed, the icon answers again.
        t->icon->send(TrayIcon::Notification::DoubleClick);
        QVERIFY(t->window->isVisible());
    }

    void notificationsWhileTheInactiveNoticeIsShownAreDropped() {
        t->launch();
        t->chooseInTray(QStringLiteral("mnuActivIlvane"));
        // Each notice sends another double click. If that were not dropped, it would raise a
        // second notice, which in turn would send another.
        t->fake.dialogs.onMessage = [this](const Dialogs::Message&) {
            t->icon->send(TrayIcon::Notification::DoubleClick);
        };
        t->icon->send(TrayIcon::Notification::DoubleClick);
        QCOMPARE(t->fake.dialogs.messages.size(), 1);
    }

    void theClockEntryAndTheOptionsClockBoxFollowEachOther() {
        t->launch();
        frameOptions* options = t->window->optionsPanel();
        QVERIFY(options->dorClockChecked());
        QVERIFY(t->trayEntry(QStringLiteral("mnuDorClock"))->isChecked());

        t->chooseInTray(QStringLiteral("mnuDorClock"));
        QVERIFY(!options->dorClockChecked());
        // Switching off from the tray writes "000": the off digit followed by the default minute
        // held in memory.
        QCOMPARE(t->fake.settings.read(IlvaneSettings::DorClockPath), QStringLiteral("000"));

        // Ticking the box in the options checks the entry, but stores nothing and shows no clock.
        options->findChild<QCheckBox*>(QStringLiteral("chkDorClock"))->setChecked(true);
        QVERIFY(t->trayEntry(QStringLiteral("mnuDorClock"))->isChecked());
        QCOMPARE(t->fake.settings.read(IlvaneSettings::DorClockPath), QStringLiteral("000"));
        QVERIFY(!t->window->clockPopup().window());
    }

    void aboutFromTheTrayIsModeless() {
        t->launch();
        t->chooseInTray(QStringLiteral("menuAproposDe"));
        // chooseInTray does not return the dialog, so the visible frmAbout is found among the
        // top-level widgets.
        frmAbout* about = nullptr;
        for (QWidget* widget : QApplication::topLevelWidgets())
            if (auto* candidate = qobject_cast<frmAbout*>(widget); candidate && candidate->isVisible())
                about = candidate;
        QVERIFY(about);
        QVERIFY(!about->isModal());
        // A modeless about box must not keep the tray window busy, or later notifications would be
        // dropped.
        QVERIFY(!t->window->trayWindow().isBusy());
        // Closed so that it does not stay among the top-level widgets for later tests.
        about->close();
    }

    void theOptionsCanPutTheIconInTheTray() {
        // A stored profile whose file is missing keeps the window on screen without an icon.
        t->fake.settings.write(IlvaneSettings::ProfilPath, QStringLiteral("bureau.dvk"));
        t->launch();
        QVERIFY(!t->icon->shown);
        // leaveToTray shows the icon that the failed profile load left hidden.
        t->window->optionsRequests().leaveToTray();
        QVERIFY(t->icon->shown);
    }

    void theClocksOpenButtonShowsTheMainWindow() {
        t->launch();
        t->window->clockPopup().show();
        auto* open = t->window->clockPopup().window()->findChild<QWidget*>(QStringLiteral("CmdOpen"));
        QVERIFY(open);
        QTest::mouseClick(open, Qt::LeftButton);
        QVERIFY(t->window->isVisible());
        // Pressing CmdOpen both opens the window and removes the popup's window.
        QVERIFY(!t->window->clockPopup().window());
    }
};

// The tray window alone: its tooltip's date follows the day.
class TestTrayToolTip : public QObject {
    Q_OBJECT
private slots:
    void theDateFollowsTheDay() {
        FakePlatform fake;
        AppState state;
        // No main window here: the tray window is given the context, fake icon and timer directly.
        AppContext context{fake.platform, state};
        FakeTrayIcon icon;
        auto timer = std::make_unique<ManualWakeTimer>();
        ManualWakeTimer& dayTimer = *timer;
        // The timer's ownership passes to the tray window, and dayTimer keeps a reference so the
        // test can read and fire it.
        frmSmall tray(context, icon, std::move(timer));

        // Half a second before midnight, so the first wake-up has to be short.
        fake.clock.set(QDateTime(QDate(2004, 12, 31), QTime(23, 59, 59, 500)));
        tray.show();
        QCOMPARE(icon.toolTip, QStringLiteral("Ilvane | Ven. 31 Déc."));
        // It sleeps until just past midnight, and no longer.
        QVERIFY(dayTimer.armed);
        // 500 ms remain until midnight. More than 500 lands past it, and at most 1000 keeps the
        // wait short.
        QVERIFY2(dayTimer.requested > 500 && dayTimer.requested <= 1000,
                 qPrintable(QString::number(dayTimer.requested)));

        // The fake clock is advanced by exactly the requested delay before the timer is fired, as
        // it would be when due.
        fake.clock.advanceMs(dayTimer.requested);
        dayTimer.fire();
        QCOMPARE(icon.toolTip, QStringLiteral("Ilvane | Sam. 1 Janv."));
        // And then until the next midnight.
        QVERIFY(dayTimer.armed);
        // After midnight the next wake-up is roughly a day away, with 100 ms of slack over 24
        // hours.
        QVERIFY(dayTimer.requested > 23 * 3600 * 1000 && dayTimer.requested <= 24 * 3600 * 1000 + 100);

        // Inactive, the tooltip says so whatever the day.
        tray.setActive(false);
        // A later day, just past midnight, checks that the inactive tooltip ignores the date.
        fake.clock.set(QDateTime(QDate(2005, 1, 2), QTime(0, 0, 1)));
        dayTimer.fire();
        QCOMPARE(icon.toolTip, QStringLiteral("Ilvane |  Inactif"));

        // Unloaded, it no longer wakes up.
        tray.unload();
        QVERIFY(!icon.shown);
        // After unload, both the icon and the day timer are off.
        QVERIFY(!dayTimer.armed);
    }
};

// A custom main is needed because QTEST_MAIN runs a single test class, while this executable holds
// two.
int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    TestTrayMenu menu;
    TestTrayToolTip toolTip;
    // The bitwise OR runs both classes even if the first fails, and its result is nonzero when
    // either returns a nonzero count of failures.
    return QTest::qExec(&menu, argc, argv) | QTest::qExec(&toolTip, argc, argv);
}
#include "tst_traymenu.moc"
