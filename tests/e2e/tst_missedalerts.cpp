#include "harness.h"

#include "store/ilvanesettings.h"

#include <QDateTime>
#include <QTest>

// The real program started after a gap lists what fell due in it, in its own window, and starts nothing.
class TestMissedAlertsE2e : public QObject {
    Q_OBJECT

private slots:
    void aStartAfterAGapListsWhatFellDue() {
        IlvaneSandbox sandbox;
        QVERIFY(sandbox.isValid());
        // The previous run ended two hours ago; an alert of every day and a program fell due an hour ago.
        const QDateTime now = QDateTime::currentDateTime();
        const QString hourAgo = now.addSecs(-3600).toString(QStringLiteral("HH:mm"));
        sandbox.writeProfile(QStringLiteral("Marie.dvk"),
                             {{QStringLiteral("jours"), hourAgo, QStringLiteral("Réunion manquée")},
                              {QStringLiteral("jours"), hourAgo, QStringLiteral("Lancer:/bin/false")}});
        sandbox.writeSetting(IlvaneSettings::ProfilPath, QStringLiteral("Marie.dvk"));
        sandbox.writeSetting(IlvaneSettings::DerniereSecondePath,
                             now.addSecs(-7200).toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")));
        QVERIFY(sandbox.start());

        const QString window = sandbox.waitForWindow(QStringLiteral("^Ilvanes manquées$"), 20000);
        QVERIFY2(!window.isEmpty(), qPrintable(sandbox.output()));
        IlvaneSandbox::screenshot(QStringLiteral("missed-alerts"));
        // Only listed: no alert popup opens for them.
        QVERIFY(sandbox.visibleWindows(QStringLiteral("I L V A")).isEmpty());

        // Its end keeps the second it evaluated last, so that the next start begins from there.
        sandbox.stop();
        const auto kept = sandbox.readSetting(IlvaneSettings::DerniereSecondePath);
        QVERIFY(kept);
        const QDateTime keptSecond = QDateTime::fromString(*kept, QStringLiteral("yyyy-MM-dd HH:mm:ss"));
        QVERIFY2(keptSecond >= now.addSecs(-2), qPrintable(*kept));
    }
};

QTEST_GUILESS_MAIN(TestMissedAlertsE2e)
#include "tst_missedalerts.moc"
