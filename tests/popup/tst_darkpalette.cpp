/*
 * Shows the program's windows under a dark desktop palette and checks that designed text colours
 * hold. initTestCase() sets the Fusion style and darkPalette() for the whole application before
 * any window is built, so each window starts from the dark colours unless its design sets its own.
 * Each test opens one window on the fixtures' fakes, waits until it is exposed, and saves a grab
 * for a person to look at. It then compares the text colour of chosen controls found by object
 * name. child() stops the run with the missing name instead of handing back null.
 */
#include "options/optionsfixture.h"
#include "popupfixture.h"

#include "about/frmabout.h"
#include "editor/frmcherche.h"
#include "editor/frmkill.h"
#include "popup/popupwidgets.h"
#include "tray/clockpopup.h"
#include "tray/frmdorclock.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStyleFactory>
#include <QTest>

namespace {

// A dark desktop: light texts on dark grounds, as Plasma's Breeze Dark or GNOME's dark style give them.
QPalette darkPalette() {
    // A default palette, so roles not set below keep their defaults.
    QPalette dark;
    const QColor ground(45, 45, 48), text(230, 230, 230);
    for (const auto role : {QPalette::Window, QPalette::Button, QPalette::AlternateBase})
        dark.setColor(role, ground);
    dark.setColor(QPalette::Base, QColor(30, 30, 32));
    // BrightText joins the light text roles, so no text role keeps a dark default.
    for (const auto role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText, QPalette::BrightText})
        dark.setColor(role, text);
    // Tooltips stay light, as many dark styles keep them.
    dark.setColor(QPalette::ToolTipBase, QColor(255, 255, 220));
    dark.setColor(QPalette::ToolTipText, Qt::black);
    dark.setColor(QPalette::Highlight, QColor(61, 174, 233));
    dark.setColor(QPalette::HighlightedText, Qt::white);
    dark.setColor(QPalette::Light, QColor(70, 70, 74));
    dark.setColor(QPalette::Midlight, QColor(60, 60, 64));
    dark.setColor(QPalette::Dark, QColor(20, 20, 22));
    dark.setColor(QPalette::Mid, QColor(35, 35, 38));
    dark.setColor(QPalette::Shadow, Qt::black);
    return dark;
}

// The folder comes from the ILVANE_SCREENSHOTS macro, and every file gets a "dark-" prefix, e.g.
// dark-popup-launch-countdown.png. QVERIFY in this void helper returns only from the helper, so a
// failed save marks the test failed while the caller goes on.
void save(QWidget& window, const QString& name) {
    const QString folder = QStringLiteral(ILVANE_SCREENSHOTS);
    QDir().mkpath(folder);
    QVERIFY(window.grab().save(folder + QStringLiteral("/dark-") + name + QStringLiteral(".png")));
}

// The colour the control draws its text in: its palette's entry for its foreground role,
// WindowText for a QLabel.
QColor textColourOf(const QWidget* control) {
    return control->palette().color(control->foregroundRole());
}

const QColor Black(0, 0, 0);

} // namespace

// The designed colours under a dark desktop palette: where the design colours a control's ground, its
// text keeps the design's colour too, never the desktop's light text on a light designed ground.
class TestDarkPalette : public QObject {
    Q_OBJECT

    template <typename T> static T* child(const QWidget& window, const char* name) {
        T* found = window.findChild<T*>(QLatin1String(name));
        // qFatal stops the whole run, so a renamed control is reported by name rather than as a
        // crash on null.
        if (!found)
            qFatal("no control %s", name);
        return found;
    }

private slots:
    void initTestCase() {
        // Fusion draws with the application palette, so the dark palette set next is what every
        // window uses, whatever style the machine would choose.
        QApplication::setStyle(QStyleFactory::create(QStringLiteral("Fusion")));
        QApplication::setPalette(darkPalette());
    }

    void thePopupInItsThreeModes_data() {
        QTest::addColumn<QString>("date");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("pending");
        // The date field picks the schedule. The message and the pending command pick the mode:
        // plain message, a file's countdown or a system action's countdown.
        QTest::newRow("message") << "jours"
                                 << "Rendez-vous chez le dentiste"
                                 << "";
        QTest::newRow("launch countdown") << "Tous"
                                          << "Lancer:/usr/bin/true"
                                          << "/usr/bin/true";
        QTest::newRow("system action") << "Tous"
                                       << "Lancer:{:ShutDown:}"
                                       << "{:ShutDown:}";
    }
    void thePopupInItsThreeModes() {
        QFETCH(QString, date);
        QFETCH(QString, message);
        QFETCH(QString, pending);
        PopupFixture f;
        const std::unique_ptr<frmIlvane> popup = f.open(date, QStringLiteral("12:00"), message, pending);
        popup->show();
        QVERIFY(QTest::qWaitForWindowExposed(popup.get()));
        // The data tag becomes part of the file name, with blanks turned into dashes, e.g.
        // popup-launch-countdown.
        save(*popup,
             QStringLiteral("popup-") + QString::fromLatin1(QTest::currentDataTag()).replace(' ', '-'));

        // On the designed ground of the window, the date line and the message box: the design's black.
        QCOMPARE(textColourOf(child<QLabel>(*popup, "lblToday")), Black);
        QCOMPARE(textColourOf(child<QLabel>(*popup, "lblTypeTitre")), Black);
        QCOMPARE(textColourOf(child<QPlainTextEdit>(*popup, "lblMESSAGE")), Black);
        // For push buttons the ButtonText entry is read directly, the colour their caption is
        // drawn in.
        QCOMPARE(child<QPushButton>(*popup, "Command1")->palette().color(QPalette::ButtonText), Black);
        QCOMPARE(child<QPushButton>(*popup, "Command2")->palette().color(QPalette::ButtonText), Black);
        // White on the band, as designed.
        QCOMPARE(textColourOf(child<QLabel>(*popup, "lblType")), QColor(Qt::white));
    }

    // The clock's date stands on the tooltip's ground, in the tooltip's text colour.
    void theClocksDate() {
        PopupFixture f;
        ClockPopup clock(*f.context);
        clock.show();
        // The clock is shown through its window(), which must exist before it can be waited on and
        // grabbed.
        QVERIFY(clock.window());
        QVERIFY(QTest::qWaitForWindowExposed(clock.window()));
        save(*clock.window(), QStringLiteral("clock"));
        // The day follows the desktop's tooltip text and the time its highlight, so both are
        // compared with darkPalette() rather than fixed colours.
        QCOMPARE(textColourOf(child<QLabel>(*clock.window(), "lblDay")),
                 darkPalette().color(QPalette::ToolTipText));
        QCOMPARE(textColourOf(child<QLabel>(*clock.window(), "lblTime")),
                 darkPalette().color(QPalette::Highlight));
    }

    void theMainWindowAndItsOptions() {
        OptionsFixture f;
        // Both grabs come from f.window: first as start() leaves it, then after openOptions().
        f.start();
        QVERIFY(QTest::qWaitForWindowExposed(f.window.get()));
        save(*f.window, QStringLiteral("main-window"));
        f.openOptions();
        save(*f.window, QStringLiteral("options-panel"));
        // The options' information label keeps its designed red on the dark desktop.
        QCOMPARE(textColourOf(child<QLabel>(*f.window, "lnlInfoParam")), QColor(255, 0, 0));
    }

    // The file chooser's volume list and the about window's white ground.
    void theChooserAndTheAboutWindow() {
        PopupFixture f;
        frmCherche chooser(*f.context);
        chooser.show();
        QVERIFY(QTest::qWaitForWindowExposed(&chooser));
        save(chooser, QStringLiteral("frmCherche"));
        // The volume list's text stays black even though the desktop's text is light.
        QCOMPARE(textColourOf(child<QComboBox>(chooser, "Drive1")), Black);

        // frmAbout takes only the desktop, not the whole context.
        frmAbout about(f.fake.desktop);
        about.show();
        QVERIFY(QTest::qWaitForWindowExposed(&about));
        save(about, QStringLiteral("frmAbout"));
        // The window's own WindowText is read, the colour its texts inherit.
        QCOMPARE(about.palette().color(QPalette::WindowText), Black);
    }

    void theDeleteWindow() {
        // frmKill needs only the shared values and one alert row, so no fixture is built.
        AppState state;
        frmKill kill(state, AlertRow{QStringLiteral("25/12/04 "), QStringLiteral("12:00"),
                                     QStringLiteral("Rendez-vous chez le dentiste")});
        kill.show();
        QVERIFY(QTest::qWaitForWindowExposed(&kill));
        save(kill, QStringLiteral("frmKill"));
        // Each control keeps its own designed colour: blue label, green date, olive message.
        QCOMPARE(textColourOf(child<QLabel>(kill, "Label1")), QColor(0, 0, 255));
        QCOMPARE(textColourOf(child<QLineEdit>(kill, "txtDate")), QColor(0, 128, 0));
        QCOMPARE(textColourOf(child<QPlainTextEdit>(kill, "txtMessage")), QColor(128, 128, 0));
    }
};

// QTEST_MAIN builds the QApplication that these widgets and the style need.
QTEST_MAIN(TestDarkPalette)
#include "tst_darkpalette.moc"
