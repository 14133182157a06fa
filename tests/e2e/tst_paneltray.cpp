#include "harness.h"

#include "support/fakestatusnotifierwatcher.h"

#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusVariant>
#include <QTest>

namespace {

const QString ItemInterface = QStringLiteral("org.kde.StatusNotifierItem");
const QString ItemPath = QStringLiteral("/StatusNotifierItem");
const QString MainTitle = QStringLiteral("Ilvane Premium");

// One entry of a com.canonical.dbusmenu layout: its label ("-" for a separator), its check mark (-1 when
// it has none) and whether it can be chosen.
struct MenuEntry {
    int id = 0;
    QString label;
    int toggleState = -1;
    bool enabled = true;
};

// Reads a layout node (id, properties, children) and appends its children's entries.
void readChildren(const QDBusArgument& node, QList<MenuEntry>& entries) {
    node.beginStructure();
    int id = 0;
    QVariantMap properties;
    node >> id >> properties;
    node.beginArray();
    while (!node.atEnd()) {
        QDBusVariant child;
        node >> child;
        const QDBusArgument childNode = child.variant().value<QDBusArgument>();
        childNode.beginStructure();
        int childId = 0;
        QVariantMap childProperties;
        childNode >> childId >> childProperties;
        childNode.beginArray();
        while (!childNode.atEnd()) {
            QDBusVariant ignored;
            childNode >> ignored;
        }
        childNode.endArray();
        childNode.endStructure();
        MenuEntry entry;
        entry.id = childId;
        entry.label = childProperties.value(QStringLiteral("type")).toString() == QLatin1String("separator")
                          ? QStringLiteral("-")
                          : childProperties.value(QStringLiteral("label")).toString();
        entry.toggleState = childProperties.value(QStringLiteral("toggle-state"), -1).toInt();
        entry.enabled = childProperties.value(QStringLiteral("enabled"), true).toBool();
        if (childProperties.value(QStringLiteral("visible"), true).toBool())
            entries << entry;
    }
    node.endArray();
    node.endStructure();
}

} // namespace

// The real program on a desktop whose panel speaks D-Bus (StatusNotifierItem: Plasma, GNOME with
// AppIndicator, waybar): a stand-in watcher on a session bus of the test's own.
class TestPanelTray : public QObject {
    Q_OBJECT

    std::unique_ptr<FakeStatusNotifierWatcher> watcher;
    std::unique_ptr<IlvaneSandbox> sandbox;
    QString item;

    QDBusConnection bus() const {
        return QDBusConnection::connectToBus(watcher->address(), QStringLiteral("panel-test"));
    }

    QVariant itemProperty(const QString& name) const {
        QDBusMessage get = QDBusMessage::createMethodCall(
            item, ItemPath, QStringLiteral("org.freedesktop.DBus.Properties"), QStringLiteral("Get"));
        get << ItemInterface << name;
        const QDBusMessage reply = bus().call(get, QDBus::Block, 10000);
        return reply.arguments().isEmpty() ? QVariant()
                                           : reply.arguments().first().value<QDBusVariant>().variant();
    }

    QList<MenuEntry> menuEntries() const {
        const QString menuPath = itemProperty(QStringLiteral("Menu")).value<QDBusObjectPath>().path();
        if (menuPath.isEmpty())
            return {};
        QDBusMessage getLayout = QDBusMessage::createMethodCall(
            item, menuPath, QStringLiteral("com.canonical.dbusmenu"), QStringLiteral("GetLayout"));
        getLayout << 0 << -1 << QStringList();
        const QDBusMessage reply = bus().call(getLayout, QDBus::Block, 10000);
        QList<MenuEntry> entries;
        if (reply.type() == QDBusMessage::ReplyMessage && reply.arguments().size() == 2)
            readChildren(reply.arguments().at(1).value<QDBusArgument>(), entries);
        return entries;
    }

private slots:
    void init() {
        watcher = std::make_unique<FakeStatusNotifierWatcher>();
        QVERIFY2(watcher->start(), qPrintable(watcher->failure()));
        sandbox = std::make_unique<IlvaneSandbox>();
        QVERIFY(sandbox->isValid());
        sandbox->environment().insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), watcher->address());
        sandbox->environment().insert("QT_LOGGING_RULES",
                                      "qt.qpa.tray*=true;qt.qpa.menu*=true;qt.dbus*=true");
        QVERIFY2(sandbox->start(), qPrintable(sandbox->output()));
        QTRY_VERIFY2_WITH_TIMEOUT(!watcher->items().isEmpty(), qPrintable(sandbox->output()), 20000);
        item = watcher->items().first();
    }
    void cleanup() {
        sandbox.reset();
        QDBusConnection::disconnectFromBus(QStringLiteral("panel-test"));
        watcher.reset();
    }

    void theIconRegistersWithItsToolTip() {
        QCOMPARE(itemProperty(QStringLiteral("Status")).toString(), QStringLiteral("Active"));
        const QString toolTipTitle = [&] {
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
        QVERIFY(sandbox->waitForNoWindow(MainTitle, 5000));

        QList<MenuEntry> entries;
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
        QDBusMessage clicked = QDBusMessage::createMethodCall(
            item, itemProperty(QStringLiteral("Menu")).value<QDBusObjectPath>().path(),
            QStringLiteral("com.canonical.dbusmenu"), QStringLiteral("Event"));
        clicked << entries.at(1).id << QStringLiteral("clicked") << QVariant::fromValue(QDBusVariant(0))
                << 0u;
        QCOMPARE(bus().call(clicked, QDBus::Block, 10000).type(), QDBusMessage::ReplyMessage);
        QTRY_VERIFY_WITH_TIMEOUT((entries = menuEntries()).size() == 6 && entries.at(1).toggleState == 0,
                                 10000);
        QCOMPARE(entries.at(2).toggleState, 0);
        QVERIFY(!entries.at(2).enabled);
    }

    void thePanelsClickOpensTheMainWindow() {
        QTRY_VERIFY_WITH_TIMEOUT(!sandbox->windows(MainTitle).isEmpty(), 10000);
        QVERIFY(sandbox->waitForNoWindow(MainTitle, 5000));

        QDBusMessage activate =
            QDBusMessage::createMethodCall(item, ItemPath, ItemInterface, QStringLiteral("Activate"));
        activate << 10 << 10;
        const QDBusMessage reply = bus().call(activate, QDBus::Block, 10000);
        QCOMPARE(reply.type(), QDBusMessage::ReplyMessage);
        QVERIFY2(!sandbox->waitForWindow(MainTitle, 10000).isEmpty(), qPrintable(sandbox->output()));
        IlvaneSandbox::screenshot(QStringLiteral("panel-tray-opened"));
    }
};

QTEST_GUILESS_MAIN(TestPanelTray)
#include "tst_paneltray.moc"
