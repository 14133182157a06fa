#include "harness.h"

#include "editor/alerteditor.h"
#include "editor/frmcherche.h"
#include "editor/frmkill.h"
#include "editor/frmprincipal.h"
#include "options/ilvanesettings.h"
#include "platform/fake/fakeplatform.h"
#include "store/alertlistframe.h"
#include "store/appcontext.h"
#include "store/appstate.h"

#include <QApplication>
#include <QDeadlineTimer>
#include <QFile>
#include <QRegularExpression>
#include <QTest>
#include <QTreeView>

namespace {

// Where the controls of the program's windows stand: the same windows, built here from the same code on
// the same display, are laid out but never shown.
class LayoutProbe {
public:
    LayoutProbe() {
        state.AppFolder = dir.path() + QLatin1Char('/');
        main = std::make_unique<frmPrincipal>(context);
        main->setAttribute(Qt::WA_DontShowOnScreen);
        main->alertEditor()->selectKind(ScheduleKind::AtEveryStart);
        main->alertList().setRows({{QStringLiteral("Tous"), QStringLiteral("Start"), QStringLiteral("x")}});
        main->show();
        chooser = std::make_unique<frmCherche>(context, nullptr);
        chooser->setAttribute(Qt::WA_DontShowOnScreen);
        chooser->show();
    }

    // The control's centre in its window, or the box of a check box (its text may not fill its width).
    // Hidden controls keep their places, so they are measured shown.
    static QPoint centreOf(QWidget* root, const char* name) {
        auto* widget = root->findChild<QWidget*>(QString::fromLatin1(name));
        if (!widget)
            qFatal("no control %s", name);
        for (QWidget* shown = widget; shown && shown != root; shown = shown->parentWidget())
            if (shown->isHidden())
                shown->show();
        settle();
        QPoint point = widget->rect().center();
        if (widget->inherits("QCheckBox"))
            point.setX(8);
        return widget->mapTo(root, point);
    }
    static void settle() {
        for (int i = 0; i < 3; ++i)
            QApplication::processEvents();
    }
    QPoint inMain(const char* name) const { return centreOf(main.get(), name); }
    QPoint inChooser(const char* name) const { return centreOf(chooser.get(), name); }
    // The centre of a row of the alert list.
    QPoint row(int index) const {
        settle();
        QTreeView* list = main->alertListFrame()->listView();
        QRect first = list->visualRect(main->alertList().index(0, 0));
        first.moveTop(first.top() + index * first.height());
        return list->viewport()->mapTo(main.get(), first.center());
    }
    QPoint inConfirmation(const AlertRow& row, const char* name) {
        frmKill window(state, row);
        window.setAttribute(Qt::WA_DontShowOnScreen);
        window.show();
        return centreOf(&window, name);
    }

private:
    QTemporaryDir dir;
    FakePlatform fake;
    AppState state;
    AppContext context{fake.platform, state};
    std::unique_ptr<frmPrincipal> main;
    std::unique_ptr<frmCherche> chooser;
};

void click(const QString& window, QPoint at) {
    IlvaneSandbox::xdotool({QStringLiteral("mousemove"), QStringLiteral("--window"), window,
                            QString::number(at.x()), QString::number(at.y()), QStringLiteral("click"),
                            QStringLiteral("1")});
    QTest::qWait(200);
}

void type(const QString& text) {
    IlvaneSandbox::xdotool({QStringLiteral("type"), QStringLiteral("--delay"), QStringLiteral("20"), text});
    QTest::qWait(100);
}

void key(const QString& name) {
    IlvaneSandbox::xdotool({QStringLiteral("key"), name});
    QTest::qWait(100);
}

// The program's visible window titled exactly so: a search by name may also answer with its other windows.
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

bool waitForNoTitle(const IlvaneSandbox& sandbox, const QString& title, int timeoutMs = 5000) {
    QDeadlineTimer deadline(timeoutMs);
    do {
        bool shown = false;
        for (const QString& id : sandbox.visibleWindows(QRegularExpression::escape(title)))
            shown = shown || sandbox.windowTitle(id) == title;
        if (!shown)
            return true;
        QTest::qWait(50);
    } while (!deadline.hasExpired());
    return false;
}

QByteArray field(const QString& text, int width) {
    QByteArray bytes = text.toLatin1().left(width);
    return bytes + QByteArray(width - bytes.size(), ' ');
}

QByteArray recordBytes(const AlertRow& row) {
    return field(row.date, 9) + field(row.time, 5) + field(row.message, 300);
}

// The records 1 to count + 1 of a file holding these rows.
QByteArray profileBytes(const QList<AlertRow>& rows) {
    QByteArray bytes = recordBytes({QString::number(rows.size()), {}, {}});
    for (const AlertRow& row : rows)
        bytes += recordBytes(row);
    return bytes;
}

} // namespace

// A step whose checks failed ends the test: the steps after it would only act on a wrong screen.
#define STEP(statement)                                                                                      \
    do {                                                                                                     \
        statement;                                                                                           \
        if (QTest::currentTestFailed())                                                                      \
            return;                                                                                          \
    } while (false)

// The editor's whole cycle through the real program: each kind composed and saved, a file chosen in the
// chooser, an alert opened and modified, the list sorted, an alert deleted after its confirmation.
class TestEditorCycle : public QObject {
    Q_OBJECT

private slots:
    void composeOpenModifySortDelete() {
        IlvaneSandbox sandbox;
        QVERIFY(sandbox.isValid());
        // A stored profile without its file: the program loads nothing and stays on screen.
        sandbox.writeSetting(IlvaneSettings::ProfilPath, QStringLiteral("cycle.dvk"));
        const QString profile = sandbox.appFolder() + QStringLiteral("cycle.dvk");
        const QString program = sandbox.path(QStringLiteral("rappel.sh"));
        {
            QFile script(program);
            QVERIFY(script.open(QIODevice::WriteOnly));
            script.write("#!/bin/sh\n");
            script.setPermissions(script.permissions() | QFile::ExeOwner);
        }

        LayoutProbe at;
        QVERIFY2(sandbox.start(), qPrintable(sandbox.output()));
        const QString main = sandbox.bringMainWindowUp(15000);
        QVERIFY2(!main.isEmpty(), qPrintable(sandbox.output()));
        QTest::qWait(500);
        IlvaneSandbox::screenshot(QStringLiteral("editor-every-start"));

        // Far from now, so that no alert of this test comes due while it runs.
        const QString time = QTime::currentTime().addSecs(12 * 3600).toString(QStringLiteral("HH:mm"));
        const QString timeKeys = QString(time).remove(QLatin1Char(':'));
        const QString today = QDate::currentDate().toString(QStringLiteral("dd/MM/yy"));
        const auto typeInto = [&](const char* box, const QString& keys) {
            click(main, at.inMain(box));
            key(QStringLiteral("Home"));
            type(keys);
        };
        const auto typeMessage = [&](const QString& text) {
            click(main, at.inMain("txtMessage"));
            type(text);
        };
        QList<AlertRow> rows;
        const auto save = [&](const AlertRow& expected) {
            click(main, at.inMain("cmdIlvaneSAVE"));
            rows.append(expected);
            QTRY_COMPARE_WITH_TIMEOUT(sandbox.readFile(profile).left((rows.size() + 1) * 314),
                                      profileBytes(rows), 5000);
        };

        // 1. Every kind.
        click(main, at.inMain("Option1"));
        typeMessage(QStringLiteral("Au demarrage"));
        STEP(save({QStringLiteral("Tous"), QStringLiteral("Start"), QStringLiteral("Au demarrage")}));

        click(main, at.inMain("Option2"));
        typeInto("MaskEdBoxDate", QStringLiteral("251299"));
        typeMessage(QStringLiteral("Noel 1999"));
        IlvaneSandbox::screenshot(QStringLiteral("editor-on-a-date"));
        STEP(save({QStringLiteral("25/12/99"), QStringLiteral("Start"), QStringLiteral("Noel 1999")}));

        click(main, at.inMain("Option3"));
        typeInto("MaskEdBoxDate", QStringLiteral("010140"));
        typeInto("MaskEdBox", timeKeys);
        typeMessage(QStringLiteral("Rendez-vous"));
        IlvaneSandbox::screenshot(QStringLiteral("editor-on-a-date-and-time"));
        STEP(save({QStringLiteral("01/01/40"), time, QStringLiteral("Rendez-vous")}));

        click(main, at.inMain("Option4"));
        typeInto("MaskEdBox", timeKeys);
        typeMessage(QStringLiteral("Aujourd'hui"));
        IlvaneSandbox::screenshot(QStringLiteral("editor-today"));
        STEP(save({today, time, QStringLiteral("Aujourd'hui")}));

        // 2. A weekday and a program chosen in the file chooser.
        click(main, at.inMain("cbJours"));
        type(QStringLiteral("mard"));
        key(QStringLiteral("Return"));
        typeInto("MaskEdBox", timeKeys);
        click(main, at.inMain("optProg"));
        click(main, at.inMain("cmdParcour"));
        const QString chooser = waitForTitle(sandbox, QStringLiteral("Selectionnez votre fichier"));
        QVERIFY(!chooser.isEmpty());
        QTest::qWait(300);
        IlvaneSandbox::screenshot(QStringLiteral("frmcherche"));
        click(chooser, at.inChooser("Text1"));
        type(program);
        click(chooser, at.inChooser("Command1"));
        QVERIFY(waitForNoTitle(sandbox, QStringLiteral("Selectionnez votre fichier")));
        IlvaneSandbox::screenshot(QStringLiteral("editor-every-tuesday-program"));
        STEP(save({QStringLiteral("mardis"), time, QStringLiteral("Lancer:") + program}));

        // 3. A system action.
        click(main, at.inMain("Option3"));
        typeInto("MaskEdBoxDate", QStringLiteral("010140"));
        typeInto("MaskEdBox", timeKeys);
        click(main, at.inMain("chkDeconect"));
        IlvaneSandbox::screenshot(QStringLiteral("editor-log-off"));
        STEP(save({QStringLiteral("01/01/40"), time, QStringLiteral("Lancer:{:Disconnect:}")}));

        // 4. Open the second alert, change its message: it moves to the end.
        click(main, at.row(1));
        click(main, at.inMain("cmdOpen"));
        IlvaneSandbox::screenshot(QStringLiteral("editor-opened"));
        click(main, at.inMain("optMessage"));
        click(main, at.inMain("txtMessage"));
        key(QStringLiteral("ctrl+a"));
        type(QStringLiteral("Noel modifie"));
        click(main, at.inMain("cmdIlvaneSAVE"));
        rows.removeAt(1);
        rows.append({QStringLiteral("25/12/99"), QStringLiteral("Start"), QStringLiteral("Noel modifie")});
        QTRY_COMPARE_WITH_TIMEOUT(sandbox.readFile(profile).left((rows.size() + 1) * 314), profileBytes(rows),
                                  5000);

        // 5. Sort by date, then delete the first row after its confirmation: the file follows the sorted
        // list. Keys: today's for today's alert and the Tuesday one under it, 400101 for the two 2040
        // alerts, 991225 for Christmas 1999, and the zero date's 991230 for the first row.
        click(main, at.inMain("lblTitreDate"));
        click(main, at.row(0));
        const AlertRow first = rows.at(2);
        click(main, at.inMain("cmdIlvaneKILL"));
        const QString confirmation = waitForTitle(sandbox, QStringLiteral("Confirmation"));
        QVERIFY(!confirmation.isEmpty());
        QTest::qWait(300);
        IlvaneSandbox::screenshot(QStringLiteral("frmkill"));
        click(confirmation, at.inConfirmation(first, "Command1"));
        QVERIFY(waitForNoTitle(sandbox, QStringLiteral("Confirmation")));
        const QList<AlertRow> sorted{rows.at(3), rows.at(1), rows.at(4), rows.at(5), rows.at(0)};
        QTRY_COMPARE_WITH_TIMEOUT(sandbox.readFile(profile).left(6 * 314), profileBytes(sorted), 5000);
        IlvaneSandbox::screenshot(QStringLiteral("editor-after-deletion"));
        QVERIFY(sandbox.isRunning());
    }
};

QTEST_MAIN(TestEditorCycle)
#include "tst_editorcycle.moc"
