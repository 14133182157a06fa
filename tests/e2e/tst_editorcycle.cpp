#include "windowdriving.h"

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
