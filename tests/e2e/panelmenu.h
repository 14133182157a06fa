#pragma once

// A panel's view of the program's tray icon over D-Bus (StatusNotifierItem and its com.canonical.dbusmenu
// menu), as Plasma, waybar or GNOME's AppIndicator read it: its properties, its menu's entries, a click.

#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusVariant>
#include <QList>
#include <QString>
#include <QVariant>

// One entry of a com.canonical.dbusmenu layout: its label ("-" for a separator), its check mark (-1 when
// it has none) and whether it can be chosen.
struct MenuEntry {
    int id = 0;
    QString label;
    int toggleState = -1;
    bool enabled = true;
};

class PanelMenu {
public:
    static inline const QString ItemInterface = QStringLiteral("org.kde.StatusNotifierItem");
    static inline const QString ItemPath = QStringLiteral("/StatusNotifierItem");

    // The item registered under `item` on the bus at `address`.
    PanelMenu(const QString& address, const QString& item) : address_(address), item_(item) {}
    ~PanelMenu() { QDBusConnection::disconnectFromBus(ConnectionName); }
    PanelMenu(const PanelMenu&) = delete;
    PanelMenu& operator=(const PanelMenu&) = delete;

    QDBusConnection bus() const { return QDBusConnection::connectToBus(address_, ConnectionName); }
    QString item() const { return item_; }

    QVariant itemProperty(const QString& name) const {
        QDBusMessage get = QDBusMessage::createMethodCall(
            item_, ItemPath, QStringLiteral("org.freedesktop.DBus.Properties"), QStringLiteral("Get"));
        get << ItemInterface << name;
        const QDBusMessage reply = bus().call(get, QDBus::Block, 10000);
        return reply.arguments().isEmpty() ? QVariant()
                                           : reply.arguments().first().value<QDBusVariant>().variant();
    }

    QString menuPath() const { return itemProperty(QStringLiteral("Menu")).value<QDBusObjectPath>().path(); }

    // The menu's visible entries, in order; empty when the item has no menu yet.
    QList<MenuEntry> entries() const {
        const QString path = menuPath();
        if (path.isEmpty())
            return {};
        QDBusMessage getLayout = QDBusMessage::createMethodCall(
            item_, path, QStringLiteral("com.canonical.dbusmenu"), QStringLiteral("GetLayout"));
        getLayout << 0 << -1 << QStringList();
        const QDBusMessage reply = bus().call(getLayout, QDBus::Block, 10000);
        QList<MenuEntry> entries;
        if (reply.type() == QDBusMessage::ReplyMessage && reply.arguments().size() == 2)
            readChildren(reply.arguments().at(1).value<QDBusArgument>(), entries);
        return entries;
    }

    // Chooses the entry as the panel does when the user clicks it; true when the program took the click.
    bool click(int entryId) const {
        QDBusMessage clicked = QDBusMessage::createMethodCall(
            item_, menuPath(), QStringLiteral("com.canonical.dbusmenu"), QStringLiteral("Event"));
        clicked << entryId << QStringLiteral("clicked") << QVariant::fromValue(QDBusVariant(0)) << 0u;
        return bus().call(clicked, QDBus::Block, 10000).type() == QDBusMessage::ReplyMessage;
    }

private:
    static inline const QString ConnectionName = QStringLiteral("panel-test");

    // Reads a layout node (id, properties, children) and appends its children's entries.
    static void readChildren(const QDBusArgument& node, QList<MenuEntry>& entries) {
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
            entry.label =
                childProperties.value(QStringLiteral("type")).toString() == QLatin1String("separator")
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

    QString address_;
    QString item_;
};
