#include "windowdriving.h"

#include <QFile>

namespace {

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
                                             sandbox->output() +
                                             QString::fromLatin1(sandbox->readFile(profile).simplified())),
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
