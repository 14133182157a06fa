/*
 * Tests the snooze controls that AlertPopupPresenter adds to an alert popup: a button and a delay
 * list placed without disturbing the designed controls, absent for launches and system actions,
 * and a small note on an alert that comes back snoozed. Each test builds a PopupFixture, a
 * presenter over its context and an AlertFiring over its state and the presenter, then fires
 * alerts through fire, which inspects the popup while it is shown. The tests expect snooze
 * controls only after offerSnooze has connected snoozeRequested. Each request is kept in snoozed
 * with its delay in minutes, and trayShown counts tray window requests.
 */
#include "popupfixture.h"

#include "popup/alertpopuppresenter.h"
#include "popup/popupsnooze.h"
#include "scheduler/alertfiring.h"
#include "scheduler/duerules.h"

#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QTimer>

namespace {

// Where each designed control of a popup is, and whether it shows.
QMap<QString, QPair<QRect, bool>> designedPlaces(const frmIlvane& popup) {
    // Only direct children with a name count, and the three snooze controls are left out. The map
    // of a popup with the snooze therefore equals the one without it exactly when nothing designed
    // moved, resized or changed visibility.
    QMap<QString, QPair<QRect, bool>> places;
    for (const QWidget* child : popup.findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
        const QString name = child->objectName();
        if (!name.isEmpty() && name != QStringLiteral("cmdRappel") && name != QStringLiteral("cboRappel") &&
            name != QStringLiteral("lblRappelDiffere"))
            places.insert(name, {child->geometry(), child->isVisible()});
    }
    return places;
}

} // namespace

class TestPopupSnooze : public QObject {
    Q_OBJECT

    std::unique_ptr<PopupFixture> f;
    std::unique_ptr<AlertPopupPresenter> presenter;
    std::unique_ptr<AlertFiring> firing;
    QList<QPair<AlertRecord, int>> snoozed;
    int trayShown = 0;

    // Fires the alert through the popup; `look` runs while the popup is on screen, then its first button
    // closes it unless `look` closed it already.
    void fire(const DueAlert& alert, const std::function<void(frmIlvane&)>& look) {
        // The tests read what look recorded right after firing->fire returns, so that call runs
        // until the popup is gone. That is why look can be captured by reference and the
        // connection dropped straight after.
        auto connection =
            connect(presenter.get(), &AlertPopupPresenter::popupShown, this, [&look](frmIlvane* popup) {
                // A zero timer defers look until the event loop turns with the popup on screen,
                // instead of running it inside the popupShown emission.
                QTimer::singleShot(0, popup, [popup, &look] {
                    look(*popup);
                    // The first button closes the popup only when look left it open, so the firing
                    // can finish.
                    if (popup->isVisible())
                        popup->clickClose();
                });
            });
        firing->fire(alert);
        disconnect(connection);
    }
    // atStart gives a Tous/Start alert due at the clock's current time; otherwise a daily 08:30
    // alert due on 25 December 2004 at 08:30. Both carry the message Café, so they differ only in
    // how they fall due, which the data rows use to hide or show Command2.
    DueAlert dueMessage(bool atStart) {
        const AlertRecord record =
            AlertRecord::fromTexts(QStringLiteral("jours"), QStringLiteral("08:30"), QStringLiteral("Café"));
        return atStart ? *DueRules::atStart(AlertRecord::fromTexts(QStringLiteral("Tous"),
                                                                   QStringLiteral("Start"),
                                                                   QStringLiteral("Café")),
                                            f->fake.clock.now())
                       : *DueRules::atSecond(record, QDateTime(QDate(2004, 12, 25), QTime(8, 30)));
    }
    void offerSnooze() {
        connect(presenter.get(), &AlertPopupPresenter::snoozeRequested, this,
                [this](const AlertRecord& record, int minutes) {
                    snoozed.append({record, minutes});
                });
    }

private slots:
    void init() {
        f = std::make_unique<PopupFixture>();
        presenter = std::make_unique<AlertPopupPresenter>(*f->context);
        connect(presenter.get(), &AlertPopupPresenter::trayWindowRequested, this, [this] { ++trayShown; });
        // cleanup destroys these in reverse order of construction: the firing before the presenter
        // it was given, and the fixture last.
        firing = std::make_unique<AlertFiring>(f->state, *presenter);
        snoozed.clear();
        trayShown = 0;
    }
    void cleanup() {
        firing.reset();
        presenter.reset();
        f.reset();
    }

    // The snooze takes the free space between the two buttons: every designed control keeps its place,
    // its size and its visibility, and nothing designed is covered.
    void aMessageOffersTheSnoozeBesideItsButtons_data() {
        QTest::addColumn<bool>("atStart");
        QTest::newRow("while running, Command2 hidden") << false;
        QTest::newRow("at start, Command2 shown") << true;
    }

    void aMessageOffersTheSnoozeBesideItsButtons() {
        QFETCH(bool, atStart);
        QMap<QString, QPair<QRect, bool>> without;
        fire(dueMessage(atStart), [&](frmIlvane& popup) {
            without = designedPlaces(popup);
            QVERIFY(!popup.findChild<QPushButton*>(QStringLiteral("cmdRappel")));
        });
        // Confirms the first look really ran and recorded Command1 before anything is compared
        // against that map.
        QVERIFY(without.contains(QStringLiteral("Command1")));

        offerSnooze();
        fire(dueMessage(atStart), [&](frmIlvane& popup) {
            // With the snooze now offered, every designed control must keep its place, size and
            // visibility.
            QCOMPARE(designedPlaces(popup), without);
            const auto button = popup.findChild<QPushButton*>(QStringLiteral("cmdRappel"));
            const auto delays = popup.findChild<QComboBox*>(QStringLiteral("cboRappel"));
            QVERIFY(button && delays);
            QVERIFY(button->isVisible() && delays->isVisible());
            QCOMPARE(button->text(), QStringLiteral("Rappeler dans"));
            QStringList choices;
            for (int i = 0; i < delays->count(); ++i)
                choices << delays->itemText(i);
            QCOMPARE(choices, (QStringList{QStringLiteral("5 minutes"), QStringLiteral("10 minutes"),
                                           QStringLiteral("15 minutes"), QStringLiteral("30 minutes"),
                                           QStringLiteral("60 minutes")}));
            // Each added control must lie inside the popup and overlap none of the listed
            // controls, measured against their places in the popup without the snooze.
            for (const QWidget* added : {static_cast<QWidget*>(button), static_cast<QWidget*>(delays)}) {
                QVERIFY(popup.rect().contains(added->geometry()));
                for (const char* designed : {"Command1", "Command2", "lblType", "lblTypeTitre", "lblMESSAGE",
                                             "ShapeMessage", "Line1", "Line2"}) {
                    const QString name = QLatin1String(designed);
                    QVERIFY2(!added->geometry().intersects(without.value(name).first),
                             qPrintable(added->objectName() + QStringLiteral(" covers ") + name));
                }
            }
            // Screenshots are saved only when ILVANE_SCREENSHOTS names a folder.
            if (!qEnvironmentVariableIsEmpty("ILVANE_SCREENSHOTS"))
                popup.grab().save(
                    qEnvironmentVariable("ILVANE_SCREENSHOTS") +
                    (atStart ? QStringLiteral("/snooze-start.png") : QStringLiteral("/snooze.png")));
        });
    }

    void theSnoozeButtonAsksForTheChosenDelayAndCloses() {
        offerSnooze();
        bool closed = false;
        fire(dueMessage(false), [&](frmIlvane& popup) {
            // Index 3 is the fourth choice, 30 minutes, which the recorded delay must then equal.
            popup.findChild<QComboBox*>(QStringLiteral("cboRappel"))->setCurrentIndex(3);
            popup.findChild<QPushButton*>(QStringLiteral("cmdRappel"))->click();
            closed = !popup.isVisible();
        });
        QVERIFY(closed);
        QCOMPARE(snoozed.size(), 1);
        QCOMPARE(snoozed.first().first.MessageField.trimmed(), QStringLiteral("Café"));
        QCOMPARE(snoozed.first().first.TimeField, QStringLiteral("08:30"));
        QCOMPARE(snoozed.first().second, 30);
        QCOMPARE(trayShown, 1); // closed as its "Ok" closes it
    }

    void launchesAndSystemActionsHaveNoSnooze_data() {
        QTest::addColumn<QString>("message");
        QTest::newRow("program") << QStringLiteral("Lancer:/usr/bin/jeu");
        QTest::newRow("media") << QStringLiteral("Jouer:/home/m/reveil.mp3");
        QTest::newRow("shut down") << QStringLiteral("Lancer:{:ShutDown:}");
        QTest::newRow("sleep") << QStringLiteral("Lancer:{:Sleep:}");
    }

    void launchesAndSystemActionsHaveNoSnooze() {
        QFETCH(QString, message);
        offerSnooze();
        const auto due = DueRules::atSecond(
            AlertRecord::fromTexts(QStringLiteral("25/12/04"), QStringLiteral("08:30"), message),
            QDateTime(QDate(2004, 12, 25), QTime(8, 30)));
        // A due launch or system action is marked pendingLaunch, and its popup must offer no
        // snooze.
        QVERIFY(due && due->pendingLaunch);
        bool looked = false;
        fire(*due, [&](frmIlvane& popup) {
            looked = true;
            QVERIFY(!popup.findChild<QPushButton*>(QStringLiteral("cmdRappel")));
            QVERIFY(!popup.findChild<QComboBox*>(QStringLiteral("cboRappel")));
            // Cancelling ensures nothing is started and no power call is made, as the checks after
            // the firing confirm.
            popup.findChild<QPushButton*>(QStringLiteral("Command1"))->click(); // "Annuler"
        });
        QVERIFY(looked);
        QVERIFY(f->fake.desktop.commands.isEmpty());
        QVERIFY(f->power.calls.isEmpty());
    }

    // The snoozed alert comes back in the same popup with the same skin, noted "Rappel différé" in a small
    // label of its own; the caption and the designed controls stay as they are.
    void aSnoozedAlertComesBackNotedAsDelayed() {
        offerSnooze();
        QMap<QString, QPair<QRect, bool>> first;
        fire(dueMessage(false), [&](frmIlvane& popup) {
            first = designedPlaces(popup);
            QVERIFY(!popup.findChild<QLabel*>(QStringLiteral("lblRappelDiffere")));
        });
        DueAlert again = dueMessage(false);
        // Marking the same due alert as snoozed is the only change that makes the second popup
        // carry the note.
        again.snoozed = true;
        fire(again, [&](frmIlvane& popup) {
            QCOMPARE(designedPlaces(popup), first);
            QCOMPARE(popup.windowTitle(), QStringLiteral("{Dorvak} - I L V A  N E    Premium"));
            QCOMPARE(popup.messageText(), QStringLiteral("Café"));
            const auto note = popup.findChild<QLabel*>(QStringLiteral("lblRappelDiffere"));
            QVERIFY(note && note->isVisible());
            QCOMPARE(note->text(), QStringLiteral("Rappel différé"));
            for (const char* designed :
                 {"Image1", "Label3", "ShapeMessage", "lblMESSAGE", "Line1", "lblTypeTitre"})
                QVERIFY2(!note->geometry().intersects(first.value(QLatin1String(designed)).first), designed);
            // The note takes the text colour of Label3, so it follows the popup's skin.
            QCOMPARE(
                note->palette().color(QPalette::WindowText),
                popup.findChild<QLabel*>(QStringLiteral("Label3"))->palette().color(QPalette::WindowText));
            QVERIFY(popup.findChild<QPushButton*>(QStringLiteral("cmdRappel"))); // it may be put off again
            if (!qEnvironmentVariableIsEmpty("ILVANE_SCREENSHOTS"))
                popup.grab().save(qEnvironmentVariable("ILVANE_SCREENSHOTS") +
                                  QStringLiteral("/snoozed.png"));
        });
        // Each firing beeps once, snoozed or not: two popups, two beeps.
        QCOMPARE(f->fake.desktop.beeps, 2);
    }
};

QTEST_MAIN(TestPopupSnooze)
#include "tst_popupsnooze.moc"
