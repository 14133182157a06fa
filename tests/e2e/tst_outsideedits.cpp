#include "harness.h"

#include "editor/alerteditor.h"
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
// the same display, laid out but never shown.
class LayoutProbe {
public:
    LayoutProbe() {
        state.AppFolder = dir.path() + QLatin1Char('/');
        main = std::make_unique<frmPrincipal>(context);
        main->setAttribute(Qt::WA_DontShowOnScreen);
        main->alertEditor()->selectKind(ScheduleKind::AtEveryStart);
        main->alertList().setRows({{QStringLiteral("Tous"), QStringLiteral("Start"), QStringLiteral("x")}});
        main->show();
    }
    static QPoint centreOf(QWidget* root, const char* name) {
        auto* widget = root->findChild<QWidget*>(QString::fromLatin1(name));
        if (!widget)
            qFatal("no control %s", name);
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

QByteArray field(const QString& text, int width) {
    QByteArray bytes = text.toLatin1().left(width);
    return bytes + QByteArray(width - bytes.size(), ' ');
}

QByteArray recordBytes(const AlertRow& row) {
    return field(row.date, 9) + field(row.time, 5) + field(row.message, 300);
}

// The header and the records of a file holding these rows.
QByteArray profileBytes(const QList<AlertRow>& rows) {
    QByteArray bytes = recordBytes({QString::number(rows.size()), {}, {}});
    for (const AlertRow& row : rows)
        bytes += recordBytes(row);
    return bytes;
}

// Another program adds an alert as a script would: after the last record, with the header's count raised,
// written in place.
bool appendAsAnotherProgram(const QString& profile, const AlertRow& row, int countBefore) {
    QFile file(profile);
    if (!file.open(QIODevice::ReadWrite))
        return false;
    file.write(recordBytes({QString::number(countBefore + 1), {}, {}}));
    file.seek(qint64(countBefore + 1) * 314);
    file.write(recordBytes(row));
    return true;
}

// None comes due while the tests run, nor at the program's start.
const AlertRow un{QStringLiteral("01/01/40"), QStringLiteral("10:00"), QStringLiteral("un")};
const AlertRow deux{QStringLiteral("lundis"), QStringLiteral("08:00"), QStringLiteral("deux")};
const AlertRow fromScript{QStringLiteral("mardis"), QStringLiteral("09:00"), QStringLiteral("d'un script")};

} // namespace

// The profile written by another program while the real program runs: nothing it wrote is lost.
class TestOutsideEdits : public QObject {
    Q_OBJECT

    std::unique_ptr<IlvaneSandbox> sandbox;
    QString profile;
    QString main;

    bool startOn(const QList<AlertRow>& rows) {
        sandbox = std::make_unique<IlvaneSandbox>();
        sandbox->writeSetting(IlvaneSettings::ProfilPath, QStringLiteral("partage.dvk"));
        sandbox->writeProfile(QStringLiteral("partage.dvk"), rows);
        profile = sandbox->appFolder() + QStringLiteral("partage.dvk");
        if (!sandbox->start())
            return false;
        main = sandbox->bringMainWindowUp(15000);
        QTest::qWait(500);
        return !main.isEmpty();
    }
    bool fileHolds(const QList<AlertRow>& rows) const {
        return sandbox->readFile(profile).left((rows.size() + 1) * 314) == profileBytes(rows);
    }
    // Deletes a row of the list after its confirmation, as the user does.
    void deleteRow(LayoutProbe& at, int row, const AlertRow& shown, bool noMoreConfirmation) {
        click(main, at.row(row));
        click(main, at.inMain("cmdIlvaneKILL"));
        const QString confirmation = waitForTitle(*sandbox, QStringLiteral("Confirmation"));
        QVERIFY(!confirmation.isEmpty());
        QTest::qWait(300);
        if (noMoreConfirmation)
            click(confirmation, at.inConfirmation(shown, "Check1"));
        click(confirmation, at.inConfirmation(shown, "Command1"));
    }

private slots:
    void cleanup() { sandbox.reset(); }

    // The script writes while the user composes: the save keeps the script's alert, and the list shows it.
    void aSaveKeepsWhatAnotherProgramAdded() {
        LayoutProbe at;
        QVERIFY2(startOn({un}), qPrintable(sandbox->output()));
        QVERIFY(appendAsAnotherProgram(profile, fromScript, 1));

        click(main, at.inMain("Option1"));
        click(main, at.inMain("txtMessage"));
        type(QStringLiteral("trois"));
        click(main, at.inMain("cmdIlvaneSAVE"));
        const AlertRow trois{QStringLiteral("Tous"), QStringLiteral("Start"), QStringLiteral("trois")};
        // Saved as a start alert: it comes up at the next start, not in this one.
        QTRY_VERIFY2_WITH_TIMEOUT(fileHolds({un, fromScript, trois}),
                                  qPrintable(IlvaneSandbox::screenshot(QStringLiteral("outside-edit-saved")) +
                                             sandbox->output() + QString::fromLatin1(sandbox->readFile(profile).simplified())),
                                  5000);

        // The script's alert is the list's second row: deleting that row takes it out of the file.
        deleteRow(at, 1, fromScript, false);
        QTRY_VERIFY_WITH_TIMEOUT(fileHolds({un, trois}), 5000);
        QVERIFY(sandbox->isRunning());
    }

    // The script writes while the list is on screen: a deletion removes the row the user confirmed and
    // keeps the script's alert, counted in the header and listed. With the confirmation switched off, a
    // second press of "Supprimer" takes nothing the user did not choose.
    void aDeletionKeepsWhatAnotherProgramAdded() {
        LayoutProbe at;
        QVERIFY2(startOn({un, deux}), qPrintable(sandbox->output()));
        QVERIFY(appendAsAnotherProgram(profile, fromScript, 2));
        QTest::qWait(1000); // the list follows within a second

        deleteRow(at, 0, un, true);
        QTRY_VERIFY_WITH_TIMEOUT(fileHolds({deux, fromScript}), 5000);
        IlvaneSandbox::screenshot(QStringLiteral("outside-edit-deleted"));

        click(main, at.inMain("cmdIlvaneKILL"));
        QTest::qWait(500);
        QVERIFY(fileHolds({deux, fromScript}));

        // The script's alert is listed second: chosen there, it goes without a confirmation now.
        click(main, at.row(1));
        click(main, at.inMain("cmdIlvaneKILL"));
        QTRY_VERIFY_WITH_TIMEOUT(fileHolds({deux}), 5000);
        QVERIFY(sandbox->isRunning());
    }
};

QTEST_MAIN(TestOutsideEdits)
#include "tst_outsideedits.moc"
