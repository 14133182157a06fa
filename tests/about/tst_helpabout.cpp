/*
 * Checks the help and about windows through OptionsFixture, which starts the main window on a fake
 * platform. The fixture records the desktop commands, the opened addresses, the dialogs and the
 * tray visits. The first test reads HelpText::text() on its own. The others open frmHelp with the
 * main window's cmdHELP button through openHelp() and click its buttons. The modal frmAbout is
 * reached with a zero-delay timer, because its own event loop holds the click until the window
 * closes.
 */
#include "options/optionsfixture.h"

#include "about/frmabout.h"
#include "about/frmhelp.h"
#include "about/helptext.h"
#include "about/makersite.h"

#include <QApplication>
#include <QLabel>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QPointer>
#include <QTimer>

#include <cerrno>

class HelpAboutTest : public QObject {
    Q_OBJECT

private:
    // Returns null when no frmHelp child exists after the click. The wait for exposure only runs
    // on a window that was found.
    static frmHelp* openHelp(OptionsFixture& f) {
        f.click(QStringLiteral("cmdHELP"));
        auto* help = f.window->findChild<frmHelp*>();
        if (help)
            (void)QTest::qWaitForWindowExposed(help);
        return help;
    }

private slots:
    void theHelpTextHasEverySectionInOrder() {
        const QString text = HelpText::text();
        QVERIFY(text.startsWith(
            QStringLiteral(">> Ilvane vous permet d'enregistrer de ilvanes qui s'allumeront au\r\n"
                           "moment prévu sur une plage de temps illimitée.\r\n")));
        // at only moves forward, each search starting at the last match. The three steps, the rule
        // of 60 underscores and the headings must therefore appear in this order.
        qsizetype at = 0;
        for (const char* step : {"\r\n1. ", "\r\n2. ", "\r\n3. "}) {
            at = text.indexOf(QString::fromUtf8(step), at);
            // The test needs at > 0, not >= 0. Each marker begins with a line break, and the text
            // opens with ">>", so a marker can never sit at position 0.
            QVERIFY2(at > 0, step);
        }
        at =
            text.indexOf(QStringLiteral("\r\n") + QString(60, QLatin1Char('_')) + QStringLiteral("\r\n"), at);
        QVERIFY(at > 0);
        const QStringList headings = {"A.Modifier une ilvane.", "B.Supprimer une ilvane.",
                                      "C.Réactivation du garde-fou.", "D.DorClock.",
                                      "E. Activation/Désactivation d'Ilvane"};
        for (int i = 0; i < headings.size(); ++i) {
            // The first heading follows the underscore rule directly; each later one follows a
            // line of twelve dashes. Five headings give the four separators counted below.
            const QString before = i == 0 ? QStringLiteral("\r\n") : QStringLiteral("\r\n------------\r\n");
            const qsizetype heading = text.indexOf(before + headings[i] + QStringLiteral("\r\n\r\n\t"), at);
            QVERIFY2(heading > at, qPrintable(headings[i]));
            // Moving one past the match keeps the next search from finding the same heading again.
            at = heading + 1;
        }
        QCOMPARE(text.count(QStringLiteral("\r\n------------\r\n")), 4);
        QVERIFY(text.contains(QStringLiteral("\"vendredi 13 décembre 2002\"")));
        QVERIFY(text.contains(QStringLiteral("\"Activer Ilvane\"")));
    }

    void withoutTheAssistantItsButtonIsDisabled() {
        OptionsFixture f;
        f.start();
        frmHelp* help = openHelp(f);
        QVERIFY(help);
        QVERIFY(help->isVisible());
        QVERIFY(!help->isModal());
        QCOMPARE(help->windowTitle(), QStringLiteral("Dorvak     -     Aide"));
        QVERIFY(!help->findChild<QWidget*>(QStringLiteral("cmdHelp"))->isEnabled());
        QCOMPARE(help->findChild<QLabel*>(QStringLiteral("Label1"))->text(),
                 QStringLiteral("Téléchargez l'assistant sur ") + MakerSite::Address);
        // The editor holds plain line feeds and ordinary spaces. The expected text has \r\n turned
        // into \n and non-breaking spaces into spaces before the comparison.
        QCOMPARE(help->findChild<QPlainTextEdit*>(QStringLiteral("Text1"))->toPlainText(),
                 HelpText::text()
                     .replace(QStringLiteral("\r\n"), QStringLiteral("\n"))
                     .replace(QChar::Nbsp, u' '));

        // A second click brings the same window forward.
        f.click(QStringLiteral("cmdHELP"));
        // Still one frmHelp: the second click reuses the open window.
        QCOMPARE(f.window->findChildren<frmHelp*>().size(), 1);
    }

    void theAssistantStartsAndTheMainWindowGoes() {
        OptionsFixture f;
        // Unlike the test above, the assistant's file exists here. That enables cmdHelp and leaves
        // Label1 empty.
        f.writeFile(QStringLiteral("Ilvane_Wizard.exe"), "assistant");
        f.start();
        QPointer<frmHelp> help = openHelp(f);
        auto* wizard = help->findChild<QAbstractButton*>(QStringLiteral("cmdHelp"));
        QVERIFY(wizard->isEnabled());
        QCOMPARE(help->findChild<QLabel*>(QStringLiteral("Label1"))->text(), QString());
        QTest::mouseClick(wizard, Qt::LeftButton);

        // The fake desktop received exactly one command: the assistant's full path in double
        // quotes, followed by /a.
        QCOMPARE(f.fake.desktop.commands,
                 QStringList{QLatin1Char('"') + f.file(QStringLiteral("Ilvane_Wizard.exe")) +
                             QStringLiteral("\" /a")});
        QCOMPARE(f.fake.desktop.modes.first(), Desktop::WindowMode::NormalWithFocus);
        // QTRY_VERIFY keeps the event loop running until the QPointer turns null, that is, until
        // the help window has been deleted.
        QTRY_VERIFY(!help); // closed and discarded
        // The window goes behind the tray icon; the test platform has no tray, so it is minimised instead.
        QVERIFY(!f.window->isVisible() || f.window->isMinimized());
        QCOMPARE(f.trayShownAndHidden, 1);
    }

    void anAssistantThatCannotStartIsReported() {
        OptionsFixture f;
        f.writeFile(QStringLiteral("Ilvane_Wizard.exe"), "assistant");
        // Every command run on the fake desktop fails with ENOEXEC. The reported text can
        // therefore be built from systemErrorText below.
        f.fake.desktop.runner = [](const QString&) {
            return Done(fileRefusal(systemErrorText(ENOEXEC)));
        };
        f.start();
        frmHelp* help = openHelp(f);
        QTest::mouseClick(help->findChild<QAbstractButton*>(QStringLiteral("cmdHelp")), Qt::LeftButton);

        QCOMPARE(f.fake.dialogs.messages.size(), 1);
        QCOMPARE(f.fake.dialogs.messages[0].text,
                 QStringLiteral("Impossible de lancer l'assistant :\r\n") + systemErrorText(ENOEXEC));
        QVERIFY(help->isVisible());
        QVERIFY(f.window->isVisible());
        // A start that fails makes no tray visit and leaves both windows on screen.
        QCOMPARE(f.trayShownAndHidden, 0);
    }

    void updateOpensTheNewVersion() {
        OptionsFixture f;
        f.start();
        frmHelp* help = openHelp(f);
        QTest::mouseClick(help->findChild<QAbstractButton*>(QStringLiteral("cmdUpDate")), Qt::LeftButton);
        QCOMPARE(f.fake.desktop.opened,
                 QStringList{MakerSite::Address + QStringLiteral("/progr/ilvane.zip")});
    }

    void clickingTheTextLeavesTheFocusOnOkAndEnterCloses() {
        OptionsFixture f;
        f.start();
        QPointer<frmHelp> help = openHelp(f);
        help->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(help));
        auto* ok = help->findChild<QWidget*>(QStringLiteral("Command1"));
        auto* update = help->findChild<QWidget*>(QStringLiteral("cmdUpDate"));
        auto* text = help->findChild<QPlainTextEdit*>(QStringLiteral("Text1"));
        update->setFocus();
        // The focus starts on cmdUpDate. A click at (40, 40) in the text's viewport must move it
        // to the OK button.
        QTest::mouseClick(text->viewport(), Qt::LeftButton, {}, QPoint(40, 40));
        QVERIFY(ok->hasFocus());
        update->setFocus();
        // The pointer passing over the text is enough.
        QMouseEvent move(QEvent::MouseMove, QPointF(60, 60), text->viewport()->mapToGlobal(QPointF(60, 60)),
                         Qt::NoButton, Qt::NoButton, Qt::NoModifier);
        // sendEvent delivers the move at once, with no real pointer, so the check right after it
        // sees the effect.
        QApplication::sendEvent(text->viewport(), &move);
        QVERIFY(ok->hasFocus());

        // Return on the focused OK button closes the help window; QTRY_VERIFY waits until it is
        // deleted.
        QTest::keyClick(ok, Qt::Key_Return);
        QTRY_VERIFY(!help);
    }

    void aboutShowsTheVersionModally() {
        OptionsFixture f;
        f.start();
        QString version, title, link;
        bool modal = false;
        // The zero-delay timer fires inside the about window's event loop, which the click below
        // starts. A failing QVERIFY in here only leaves the lambda. modal then stays false, and
        // the check after the click reports the failure.
        QTimer::singleShot(0, this, [&] {
            auto* about = qobject_cast<frmAbout*>(QApplication::activeModalWidget());
            QVERIFY(about);
            modal = true;
            title = about->windowTitle();
            version = about->findChild<QLabel*>(QStringLiteral("lblVersion"))->text();
            auto* site = about->findChild<QAbstractButton*>(QStringLiteral("Command1"));
            link = site->text();
            // The site button is clicked before OK, so the opened address is recorded before the
            // window closes.
            QTest::mouseClick(site, Qt::LeftButton);
            QTest::mouseClick(about->findChild<QAbstractButton*>(QStringLiteral("cmdOK")), Qt::LeftButton);
        });
        f.click(QStringLiteral("cmdAbout"));

        QVERIFY(modal);
        QCOMPARE(title, QStringLiteral("À propos de   I L V A N E"));
        QCOMPARE(version, QStringLiteral(ILVANE_VERSION_TEXT));
        // Both the build's version macro and the literal are compared, so the two must agree.
        QCOMPARE(version, QStringLiteral("5.2.1"));
        QCOMPARE(link, MakerSite::Address);
        QCOMPARE(f.fake.desktop.opened, QStringList{MakerSite::Address});
        // No modal window remains once OK has closed the about window.
        QVERIFY(!QApplication::activeModalWidget());
    }
};

QTEST_MAIN(HelpAboutTest)
#include "tst_helpabout.moc"
