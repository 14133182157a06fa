/*
 * Checks DisplayPlatform::choose against combinations of QT_QPA_PLATFORM, WAYLAND_DISPLAY, DISPLAY
 * and command-line arguments. It expects "xcb" only when both display variables are set and the
 * user named no platform, and an empty string in every other case. theChoiceReachesQt then calls
 * chooseBeforeApplication on the real environment and checks that the choice is written into
 * QT_QPA_PLATFORM, and that a value already set there is kept.
 */
#include "displayplatform.h"

#include <QTest>

// On a Wayland session with XWayland the program takes X11 by itself, so that its clock can be placed;
// what the user names wins, and with only one display server Qt chooses.
class TestDisplayPlatform : public QObject {
    Q_OBJECT
private slots:
    // The columns are, in order, the user's QT_QPA_PLATFORM, WAYLAND_DISPLAY, DISPLAY, the
    // arguments and the expected choice; an empty choice leaves the platform to Qt.
    void choose_data() {
        QTest::addColumn<QString>("qpaPlatform");
        QTest::addColumn<QString>("waylandDisplay");
        QTest::addColumn<QString>("display");
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QString>("chosen");
        QTest::newRow("Wayland with XWayland") << ""
                                               << "wayland-0"
                                               << ":0" << QStringList{} << "xcb";
        // Arguments that name no platform do not prevent the choice of xcb.
        QTest::newRow("other arguments") << ""
                                         << "wayland-0"
                                         << ":1" << QStringList{"--version-ignored"} << "xcb";
        QTest::newRow("X11 session") << ""
                                     << ""
                                     << ":0" << QStringList{} << "";
        QTest::newRow("Wayland only") << ""
                                      << "wayland-0"
                                      << "" << QStringList{} << "";
        QTest::newRow("no display") << ""
                                    << ""
                                    << "" << QStringList{} << "";
        QTest::newRow("user's variable") << "wayland"
                                         << "wayland-0"
                                         << ":0" << QStringList{} << "";
        // The user's choice counts in each spelling: -platform, --platform, and -platform= with
        // its value attached.
        QTest::newRow("user's -platform") << ""
                                          << "wayland-0"
                                          << ":0" << QStringList{"-platform", "wayland"} << "";
        QTest::newRow("user's --platform") << ""
                                           << "wayland-0"
                                           << ":0" << QStringList{"--platform", "wayland"} << "";
        QTest::newRow("user's -platform=") << ""
                                           << "wayland-0"
                                           << ":0" << QStringList{"-platform=wayland"} << "";
    }
    void choose() {
        QFETCH(QString, qpaPlatform);
        QFETCH(QString, waylandDisplay);
        QFETCH(QString, display);
        QFETCH(QStringList, arguments);
        QFETCH(QString, chosen);
        QCOMPARE(DisplayPlatform::choose(qpaPlatform, waylandDisplay, display, arguments), chosen);
    }

    // What the program asks Qt for goes through the variable Qt reads when the application is made.
    void theChoiceReachesQt() {
        // These calls change the test process's own environment, which chooseBeforeApplication
        // reads and writes.
        qputenv("WAYLAND_DISPLAY", "wayland-0");
        qputenv("DISPLAY", ":0");
        qunsetenv("QT_QPA_PLATFORM");
        // An argc of 1 with an argv ending in a null pointer matches what main receives when no
        // arguments are given.
        char name[] = "ilvane";
        char* argv[] = {name, nullptr};
        DisplayPlatform::chooseBeforeApplication(1, argv);
        QCOMPARE(qEnvironmentVariable("QT_QPA_PLATFORM"), QStringLiteral("xcb"));

        // Once the user has set the variable, a second call leaves it as it was.
        qputenv("QT_QPA_PLATFORM", "wayland");
        DisplayPlatform::chooseBeforeApplication(1, argv);
        QCOMPARE(qEnvironmentVariable("QT_QPA_PLATFORM"), QStringLiteral("wayland"));
    }
};

QTEST_GUILESS_MAIN(TestDisplayPlatform)
#include "tst_displayplatform.moc"
