#include "harness.h"

#include "store/ilvanesettings.h"

#include <QDeadlineTimer>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTest>

#include <functional>
#include <optional>

#include <signal.h>
#include <unistd.h>

namespace {

// One object of the program as a screen reader sees it (atspi_probe.py's line).
struct SeenObject {
    int depth = 0;
    QString role;
    QString name;
    QString text;
    QStringList states;

    bool is(const QString& wantedRole, const QString& wantedName) const {
        return role == wantedRole && name == wantedName;
    }
    bool has(const QString& state) const { return states.contains(state); }
};

QString unescape(const QString& field) {
    QString out;
    for (qsizetype i = 0; i < field.size(); ++i) {
        if (field[i] != QLatin1Char('\\') || i + 1 == field.size()) {
            out += field[i];
            continue;
        }
        const QChar next = field[++i];
        out += next == QLatin1Char('n')   ? QChar(QLatin1Char('\n'))
               : next == QLatin1Char('p') ? QChar(QLatin1Char('|'))
                                          : next;
    }
    return out;
}

// The accessibility bus of the test session, started for this test and stopped with it.
class AccessibilityBus {
public:
    AccessibilityBus() {
        // In a process group of its own, with the bus and the registry it starts: all of them end together.
        launcher_.setChildProcessModifier([] { setsid(); });
        launcher_.setStandardOutputFile(QProcess::nullDevice());
        launcher_.setStandardErrorFile(QProcess::nullDevice());
        launcher_.start(QStringLiteral("/usr/libexec/at-spi-bus-launcher"),
                        {QStringLiteral("--launch-immediately")});
        launcher_.waitForStarted(5000);
    }
    ~AccessibilityBus() {
        if (launcher_.state() == QProcess::NotRunning)
            return;
        const auto group = static_cast<pid_t>(launcher_.processId());
        ::kill(-group, SIGTERM);
        if (!launcher_.waitForFinished(3000))
            ::kill(-group, SIGKILL);
        launcher_.waitForFinished(3000);
    }
    bool isRunning() const { return launcher_.state() == QProcess::Running; }

private:
    QProcess launcher_;
};

// What the screen reader sees of the program: its accessible tree, read afresh at each call.
class ScreenReader {
public:
    explicit ScreenReader(qint64 pid) : pid_(pid) {}

    QList<SeenObject> tree() const {
        QProcess probe;
        probe.start(QStringLiteral("/usr/bin/python3"),
                    {QStringLiteral(ILVANE_ATSPI_PROBE), QString::number(pid_)});
        probe.waitForFinished(20000);
        QList<SeenObject> seen;
        const QString out = QString::fromUtf8(probe.readAllStandardOutput());
        for (const QString& line : out.split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
            SeenObject object;
            while (object.depth * 2 < line.size() && line.mid(object.depth * 2, 2) == QStringLiteral("  "))
                ++object.depth;
            const QStringList fields = line.mid(object.depth * 2).split(QLatin1Char('|'));
            if (fields.size() != 4)
                continue;
            object.role = unescape(fields[0]);
            object.name = unescape(fields[1]);
            object.text = unescape(fields[2]);
            object.states = fields[3].split(QLatin1Char(','), Qt::SkipEmptyParts);
            seen.append(object);
        }
        lastError_ = QString::fromUtf8(probe.readAllStandardError());
        return seen;
    }

    // The first object on screen with this role and name.
    std::optional<SeenObject> find(const QString& role, const QString& name) const {
        for (const SeenObject& object : tree())
            if (object.is(role, name) && object.has(QStringLiteral("showing")))
                return object;
        return std::nullopt;
    }

    // The object with the keyboard focus: the deepest one where a list and its row both say so, but not
    // the inner pane of a text box, which says so with its box.
    std::optional<SeenObject> focused() const {
        std::optional<SeenObject> found;
        for (const SeenObject& object : tree())
            if (object.has(QStringLiteral("focused")) && object.role != QStringLiteral("filler"))
                found = object;
        return found;
    }

    // The names of the cells of the list named so, in the order read.
    QStringList cells(const QString& listName) const {
        const QList<SeenObject> seen = tree();
        QStringList names;
        for (qsizetype i = 0; i < seen.size(); ++i) {
            if (!seen[i].is(QStringLiteral("tree"), listName))
                continue;
            for (qsizetype j = i + 1; j < seen.size() && seen[j].depth > seen[i].depth; ++j)
                if (seen[j].role.contains(QStringLiteral("cell")))
                    names << seen[j].name;
        }
        return names;
    }

    // Acts on the first object on screen with this role and name as assistive software does (atspi_probe.py's
    // requests: "set", "insert", "delete", "do", "focus"); true when the program accepted the request.
    bool request(const QString& role, const QString& name, const QStringList& request) const {
        QProcess probe;
        probe.start(QStringLiteral("/usr/bin/python3"),
                    QStringList{QStringLiteral(ILVANE_ATSPI_PROBE), QString::number(pid_), role, name} +
                        request);
        probe.waitForFinished(20000);
        lastError_ = QString::fromUtf8(probe.readAllStandardError());
        return probe.exitStatus() == QProcess::NormalExit && probe.exitCode() == 0;
    }

    QString lastError() const { return lastError_; }

private:
    qint64 pid_;
    mutable QString lastError_;
};

void key(const QString& name) {
    IlvaneSandbox::xdotool({QStringLiteral("key"), name});
    QTest::qWait(150);
}

void type(const QString& text) {
    IlvaneSandbox::xdotool({QStringLiteral("type"), QStringLiteral("--delay"), QStringLiteral("30"), text});
    QTest::qWait(150);
}

// The window's own keyboard focus, as a window manager gives it to the window in front.
void focusWindow(const QString& window) {
    IlvaneSandbox::xdotool({QStringLiteral("windowfocus"), QStringLiteral("--sync"), window});
    QTest::qWait(200);
}

// Presses `keyName` (Tab) until the screen reader announces the wanted control; false after `presses`.
bool moveTo(const ScreenReader& reader, const std::function<bool(const SeenObject&)>& wanted,
            const QString& keyName = QStringLiteral("Tab"), int presses = 40) {
    for (int i = 0; i <= presses; ++i) {
        if (const auto now = reader.focused(); now && wanted(*now))
            return true;
        if (i < presses)
            key(keyName);
    }
    return false;
}

std::function<bool(const SeenObject&)> control(const QString& role, const QString& name) {
    return [=](const SeenObject& object) {
        return object.is(role, name);
    };
}

QByteArray field(const QString& text, int width) {
    QByteArray bytes = text.toLatin1().left(width);
    return bytes + QByteArray(width - bytes.size(), ' ');
}

QByteArray profileBytes(const QList<AlertRow>& rows) {
    const auto record = [](const AlertRow& row) {
        return field(row.date, 9) + field(row.time, 5) + field(row.message, 300);
    };
    QByteArray bytes = record({QString::number(rows.size()), {}, {}});
    for (const AlertRow& row : rows)
        bytes += record(row);
    return bytes;
}

QString waitForTitle(const IlvaneSandbox& sandbox, const QString& title, int timeoutMs = 5000) {
    QDeadlineTimer deadline(timeoutMs);
    do {
        for (const QString& id : sandbox.visibleWindows(QRegularExpression::escape(title)))
            if (sandbox.windowTitle(id) == title)
                return id;
        QTest::qWait(50);
    } while (!deadline.hasExpired());
    return {};
}

} // namespace

// A step whose checks failed ends the test: the steps after it would only act on a wrong screen.
#define STEP(statement)                                                                                      \
    do {                                                                                                     \
        statement;                                                                                           \
        if (QTest::currentTestFailed())                                                                      \
            return;                                                                                          \
    } while (false)

// The real program as a blind user meets it: keys only, and what the accessibility bus tells a screen
// reader. An alert composed and saved twice, the list sorted, an alert opened and deleted.
class TestScreenReader : public QObject {
    Q_OBJECT

private slots:
    void composeSortOpenDeleteWithTheKeyboard() {
        AccessibilityBus bus;
        QVERIFY2(bus.isRunning(), "the accessibility bus (at-spi2-core) did not start");
        IlvaneSandbox sandbox;
        QVERIFY(sandbox.isValid());
        sandbox.writeSetting(IlvaneSettings::ProfilPath, QStringLiteral("clavier.dvk"));
        const QString profile = sandbox.appFolder() + QStringLiteral("clavier.dvk");
        sandbox.environment().insert(QStringLiteral("QT_LINUX_ACCESSIBILITY_ALWAYS_ON"), QStringLiteral("1"));
        QVERIFY2(sandbox.start(), qPrintable(sandbox.output()));
        const QString main = sandbox.bringMainWindowUp(15000);
        QVERIFY2(!main.isEmpty(), qPrintable(sandbox.output()));
        focusWindow(main);
        const ScreenReader reader(sandbox.process().processId());

        // 1. What is announced: the window, and the controls by their names.
        QList<SeenObject> seen;
        QTRY_VERIFY2_WITH_TIMEOUT(!(seen = reader.tree()).isEmpty(), qPrintable(reader.lastError()), 10000);
        const auto shown = [&](const QString& role, const QString& name) {
            for (const SeenObject& object : seen)
                if (object.is(role, name))
                    return true;
            return false;
        };
        QVERIFY(std::any_of(seen.begin(), seen.end(), [](const SeenObject& object) {
            return object.role == QStringLiteral("frame") &&
                   object.name.contains(QStringLiteral("Ilvane Premium"));
        }));
        QVERIFY(shown(QStringLiteral("combo box"), QStringLiteral("Jour")));
        QVERIFY(shown(QStringLiteral("text"), QStringLiteral("Message de l'ilvane")));
        QVERIFY(shown(QStringLiteral("tree"), QStringLiteral("Messages enregistrés")));
        QVERIFY(shown(QStringLiteral("push button"), QStringLiteral("Date")));
        QVERIFY(shown(QStringLiteral("push button"), QStringLiteral("Message")));

        // 2. Two alerts composed and saved.
        QList<AlertRow> rows;
        const auto compose = [&](const QString& message) {
            QVERIFY(moveTo(reader, control(QStringLiteral("text"), QStringLiteral("Message de l'ilvane"))));
            type(message);
            QTRY_COMPARE_WITH_TIMEOUT(
                reader.find(QStringLiteral("text"), QStringLiteral("Message de l'ilvane"))->text, message,
                5000);
            QVERIFY(moveTo(reader, [](const SeenObject& object) {
                return object.role == QStringLiteral("push button") &&
                       object.name.startsWith(QStringLiteral("Enregist"));
            }));
            key(QStringLiteral("space"));
            rows.append({QStringLiteral("Tous"), QStringLiteral("Start"), message});
            // The records past the count may stay in the file: they are not read.
            QTRY_COMPARE_WITH_TIMEOUT(sandbox.readFile(profile).left((rows.size() + 1) * 314),
                                      profileBytes(rows), 5000);
        };
        STEP(compose(QStringLiteral("Zoulou")));
        STEP(compose(QStringLiteral("Alpha")));
        QTRY_COMPARE_WITH_TIMEOUT(reader.cells(QStringLiteral("Messages enregistrés"))
                                      .filter(QRegularExpression(QStringLiteral("^(Alpha|Zoulou)$"))),
                                  (QStringList{QStringLiteral("Zoulou"), QStringLiteral("Alpha")}), 5000);

        // 3. Sorted by message from its title.
        STEP(QVERIFY(moveTo(reader, control(QStringLiteral("push button"), QStringLiteral("Message")))));
        key(QStringLiteral("space"));
        QTRY_COMPARE_WITH_TIMEOUT(reader.cells(QStringLiteral("Messages enregistrés"))
                                      .filter(QRegularExpression(QStringLiteral("^(Alpha|Zoulou)$"))),
                                  (QStringList{QStringLiteral("Alpha"), QStringLiteral("Zoulou")}), 5000);

        // 4. The second row chosen with the arrows and opened with Enter.
        key(QStringLiteral("Tab")); // from the title to the list
        key(QStringLiteral("Down"));
        key(QStringLiteral("Down"));
        key(QStringLiteral("Up"));
        key(QStringLiteral("Down"));
        key(QStringLiteral("Return"));
        QTRY_VERIFY_WITH_TIMEOUT(
            reader.find(QStringLiteral("push button"), QStringLiteral("Modifier")).has_value(), 5000);
        QCOMPARE(reader.find(QStringLiteral("text"), QStringLiteral("Message de l'ilvane"))->text,
                 QStringLiteral("Zoulou"));

        // 5. Deleted after the confirmation, which reads the alert's values by their names.
        STEP(QVERIFY(moveTo(reader, control(QStringLiteral("push button"), QStringLiteral("Supprimer")))));
        key(QStringLiteral("space"));
        const QString confirmation = waitForTitle(sandbox, QStringLiteral("Confirmation"));
        STEP(QVERIFY(!confirmation.isEmpty()));
        focusWindow(confirmation);
        QTRY_VERIFY_WITH_TIMEOUT(reader.find(QStringLiteral("text"), QStringLiteral("Date")).has_value() &&
                                     reader.find(QStringLiteral("text"), QStringLiteral("Date"))->text ==
                                         QStringLiteral("Tous"),
                                 5000);
        QCOMPARE(reader.find(QStringLiteral("text"), QStringLiteral("Heure"))->text, QStringLiteral("Start"));
        QCOMPARE(reader.find(QStringLiteral("text"), QStringLiteral("Message"))->text,
                 QStringLiteral("Zoulou"));
        STEP(QVERIFY(moveTo(reader, control(QStringLiteral("push button"), QStringLiteral("Oui")),
                            QStringLiteral("shift+Tab"), 10)));
        key(QStringLiteral("space"));
        rows.removeFirst();
        // The records past the count may stay in the file: they are not read.
        QTRY_COMPARE_WITH_TIMEOUT(sandbox.readFile(profile).left((rows.size() + 1) * 314), profileBytes(rows),
                                  5000);

        // 6. A date begun in its masked box reads as shown, placeholders included.
        focusWindow(main);
        STEP(QVERIFY(moveTo(
            reader, control(QStringLiteral("radio button"), QStringLiteral("A tous les démarrages")))));
        // The arrows follow the kinds' places: down from the first kind is the third, which Space selects
        // (if the arrow did not already).
        STEP(QVERIFY(moveTo(
            reader,
            control(QStringLiteral("radio button"), QStringLiteral("A une date et une heure précises")),
            QStringLiteral("Down"), 3)));
        key(QStringLiteral("space"));
        QTRY_VERIFY_WITH_TIMEOUT(
            reader.find(QStringLiteral("radio button"), QStringLiteral("A une date et une heure précises"))
                ->has(QStringLiteral("checked")),
            5000);
        STEP(QVERIFY(moveTo(reader, control(QStringLiteral("text"), QStringLiteral("Date")))));
        key(QStringLiteral("Home"));
        type(QStringLiteral("2"));
        QTRY_COMPARE_WITH_TIMEOUT(reader.find(QStringLiteral("text"), QStringLiteral("Date"))->text,
                                  QStringLiteral("2_/__/__"), 5000);
    }

    // Voice control and automated checks fill the masked boxes through the accessibility bus as typing
    // would; the alert they compose is saved as the user's own.
    void fillTheDateAndTimeThroughTheBus() {
        AccessibilityBus bus;
        QVERIFY2(bus.isRunning(), "the accessibility bus (at-spi2-core) did not start");
        IlvaneSandbox sandbox;
        QVERIFY(sandbox.isValid());
        sandbox.writeSetting(IlvaneSettings::ProfilPath, QStringLiteral("voix.dvk"));
        const QString profile = sandbox.appFolder() + QStringLiteral("voix.dvk");
        sandbox.environment().insert(QStringLiteral("QT_LINUX_ACCESSIBILITY_ALWAYS_ON"), QStringLiteral("1"));
        QVERIFY2(sandbox.start(), qPrintable(sandbox.output()));
        const QString main = sandbox.bringMainWindowUp(15000);
        QVERIFY2(!main.isEmpty(), qPrintable(sandbox.output()));
        focusWindow(main);
        const ScreenReader reader(sandbox.process().processId());
        QTRY_VERIFY2_WITH_TIMEOUT(!reader.tree().isEmpty(), qPrintable(reader.lastError()), 10000);
        const auto shownText = [&](const QString& name) {
            const std::optional<SeenObject> box = reader.find(QStringLiteral("text"), name);
            return box ? box->text : QStringLiteral("<not on screen>");
        };
        const auto write = [&](const QString& name, const QStringList& request) {
            QVERIFY2(reader.request(QStringLiteral("text"), name, request), qPrintable(reader.lastError()));
        };

        // The kind that shows both boxes, by the option's own action.
        const QString kind = QStringLiteral("A une date et une heure précises");
        QVERIFY2(reader.request(QStringLiteral("radio button"), kind,
                                {QStringLiteral("do"), QStringLiteral("Toggle")}),
                 qPrintable(reader.lastError()));
        QTRY_COMPARE_WITH_TIMEOUT(shownText(QStringLiteral("Heure")), QStringLiteral("__:__"), 5000);
        QCOMPARE(shownText(QStringLiteral("Date")), QStringLiteral("__/__/__"));

        // The time as a voice command sets it; the date written, partly deleted and completed.
        STEP(write(QStringLiteral("Heure"), {QStringLiteral("set"), QStringLiteral("14:30")}));
        QCOMPARE(shownText(QStringLiteral("Heure")), QStringLiteral("14:30"));
        STEP(write(QStringLiteral("Date"), {QStringLiteral("set"), QStringLiteral("25/12/99")}));
        QCOMPARE(shownText(QStringLiteral("Date")), QStringLiteral("25/12/99"));
        STEP(write(QStringLiteral("Date"),
                   {QStringLiteral("delete"), QStringLiteral("6"), QStringLiteral("8")}));
        QCOMPARE(shownText(QStringLiteral("Date")), QStringLiteral("25/12/__"));
        STEP(write(QStringLiteral("Date"),
                   {QStringLiteral("insert"), QStringLiteral("6"), QStringLiteral("27")}));
        QCOMPARE(shownText(QStringLiteral("Date")), QStringLiteral("25/12/27"));

        // The message typed, the screen looked at, the save pressed.
        QVERIFY2(reader.request(QStringLiteral("text"), QStringLiteral("Message de l'ilvane"),
                                {QStringLiteral("focus")}),
                 qPrintable(reader.lastError()));
        type(QStringLiteral("Reveillon"));
        QTRY_COMPARE_WITH_TIMEOUT(shownText(QStringLiteral("Message de l'ilvane")),
                                  QStringLiteral("Reveillon"), 5000);
        IlvaneSandbox::screenshot(QStringLiteral("editor-filled-through-the-bus"));
        QVERIFY2(reader.request(QStringLiteral("push button"), QStringLiteral("Enregister"),
                                {QStringLiteral("do"), QStringLiteral("Press")}),
                 qPrintable(reader.lastError()));
        QTRY_COMPARE_WITH_TIMEOUT(sandbox.readFile(profile),
                                  profileBytes({{QStringLiteral("25/12/27"), QStringLiteral("14:30"),
                                                 QStringLiteral("Reveillon")}}),
                                  5000);
        QTRY_COMPARE_WITH_TIMEOUT(shownText(QStringLiteral("Date")), QStringLiteral("__/__/__"), 5000);
        QCOMPARE(shownText(QStringLiteral("Heure")), QStringLiteral("__:__"));
    }
};

QTEST_MAIN(TestScreenReader)
#include "tst_screenreader.moc"
