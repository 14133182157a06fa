/*
 * Runs the real program against a StatusNotifierWatcher on a private session bus and checks what a
 * panel would read over D-Bus. init starts the watcher first and points the program's session bus
 * at the watcher's address. It then starts the program, waits for it to register an item, and
 * opens a PanelMenu on the first item registered. Every test reads properties and menu entries
 * through that PanelMenu. cleanup stops the program, then the panel, then the watcher.
 */
#include "harness.h"
#include "panelmenu.h"

#include "support/fakestatusnotifierwatcher.h"

#include <QDBusArgument>
#include <QTest>

namespace {

const QString MainTitle = QStringLiteral("Ilvane Premium");

} // namespace

// The real program on a desktop whose panel speaks D-Bus (StatusNotifierItem: Plasma, GNOME with
// AppIndicator, waybar): a stand-in watcher on a session bus of the test's own.
class TestPanelTray : public QObject {
    Q_OBJECT

    std::unique_ptr<FakeStatusNotifierWatcher> watcher;
    std::unique_ptr<IlvaneSandbox> sandbox;
    std::unique_ptr<PanelMenu> panel;

    QVariant itemProperty(const QString& name) const { return panel->itemProperty(name); }
    QList<MenuEntry> menuEntries() const { return panel->entries(); }

private slots:
    void init() {
        watcher = std::make_unique<FakeStatusNotifierWatcher>();
        QVERIFY2(watcher->start(), qPrintable(watcher->failure()));
        sandbox = std::make_unique<IlvaneSandbox>();
        QVERIFY(sandbox->isValid());
        // The program gets the watcher's bus as its session bus, so its tray item registers there
        // and nowhere else.
        sandbox->environment().insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), watcher->address());
        // These categories put tray, menu and D-Bus traces into sandbox->output(), which the
        // checks print when they fail.
        sandbox->environment().insert("QT_LOGGING_RULES",
                                      "qt.qpa.tray*=true;qt.qpa.menu*=true;qt.dbus*=true");
        QVERIFY2(sandbox->start(), qPrintable(sandbox->output()));
        // Registration can take a while after the start, and the next line calls first(), so at
        // least one item must exist by then.
        QTRY_VERIFY2_WITH_TIMEOUT(!watcher->items().isEmpty(), qPrintable(sandbox->output()), 20000);
        panel = std::make_unique<PanelMenu>(watcher->address(), watcher->items().first());
    }
    void cleanup() {
        sandbox.reset();
        panel.reset();
        watcher.reset();
    }

    void theIconRegistersWithItsToolTip() {
        QCOMPARE(itemProperty(QStringLiteral("Status")).toString(), QStringLiteral("Active"));
        const QString toolTipTitle = [&] {
            // ToolTip is a structure of icon name, an array of (width, height, bytes) pixmaps,
            // title and text; the loop reads each pixmap only to step past it to the title.
            const QDBusArgument toolTip = itemProperty(QStringLiteral("ToolTip")).value<QDBusArgument>();
            QString iconName, title, text;
            toolTip.beginStructure();
            toolTip >> iconName;
            toolTip.beginArray();
            while (!toolTip.atEnd()) {
                toolTip.beginStructure();
                int width = 0, height = 0;
                QByteArray bytes;
                toolTip >> width >> height >> bytes;
                toolTip.endStructure();
            }
            toolTip.endArray();
            toolTip >> title >> text;
            toolTip.endStructure();
            return title;
        }();
        QVERIFY2(toolTipTitle.startsWith(QStringLiteral("Ilvane | ")), qPrintable(toolTipTitle));
    }

    void thePanelListsTheMenu() {
        // After the start the main window goes behind the icon.
        QTRY_VERIFY_WITH_TIMEOUT(!sandbox->windows(MainTitle).isEmpty(), 10000);
        // The main window shows at the start and then hides, so both waits are needed to tell a
        // hidden window from one never shown.
        QVERIFY(sandbox->waitForNoWindow(MainTitle, 5000));

        QList<MenuEntry> entries;
        // The assignment inside the retry keeps the last menu read; the six entries include the
        // "-" separator.
        QTRY_VERIFY_WITH_TIMEOUT((entries = menuEntries()).size() == 6, 10000);
        QStringList labels;
        for (const MenuEntry& entry : entries)
            labels << entry.label;
        QCOMPARE(labels, (QStringList{"Ouvrir", "Activer Ilvane", "Activer DorClock", "-", "A propos...",
                                      "Quitter"}));
        QCOMPARE(entries.at(1).toggleState, 1); // active
        QCOMPARE(entries.at(2).toggleState, 1); // the clock is on when nothing is stored
        QVERIFY(entries.at(2).enabled);

        // Choosing "Activer Ilvane" on the panel pauses the program: the panel's menu follows.
        QVERIFY(panel->click(entries.at(1).id));
        // After the click the menu is read again until "Activer Ilvane" reads 0; the clock entry
        // is then unchecked and disabled with it.
        QTRY_VERIFY_WITH_TIMEOUT((entries = menuEntries()).size() == 6 && entries.at(1).toggleState == 0,
                                 10000);
        QCOMPARE(entries.at(2).toggleState, 0);
        QVERIFY(!entries.at(2).enabled);
    }

    void thePanelsClickOpensTheMainWindow() {
        QTRY_VERIFY_WITH_TIMEOUT(!sandbox->windows(MainTitle).isEmpty(), 10000);
        QVERIFY(sandbox->waitForNoWindow(MainTitle, 5000));

        QDBusMessage activate = QDBusMessage::createMethodCall(
            panel->item(), PanelMenu::ItemPath, PanelMenu::ItemInterface, QStringLiteral("Activate"));
        // Activate takes the click's x and y on screen.
        activate << 10 << 10;
        const QDBusMessage reply = panel->bus().call(activate, QDBus::Block, 10000);
        // An ErrorMessage reply, or none within 10 s, fails here before the window is awaited.
        QCOMPARE(reply.type(), QDBusMessage::ReplyMessage);
        QVERIFY2(!sandbox->waitForWindow(MainTitle, 10000).isEmpty(), qPrintable(sandbox->output()));
        IlvaneSandbox::screenshot(QStringLiteral("panel-tray-opened"));
    }
};

// The test itself needs no widgets, only D-Bus and the sandbox.
QTEST_GUILESS_MAIN(TestPanelTray)
#include "tst_paneltray.moc"
