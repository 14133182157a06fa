#include "support/caldavserver.h"
#include "windowdriving.h"

#include <QJsonObject>
#include <QTest>

namespace {

const QString ProfileName = QStringLiteral("partage.dvk");
// None comes due while the test runs.
const AlertRow Dentiste{QStringLiteral("15/02/40"), QStringLiteral("10:00"), QStringLiteral("Dentiste")};
const AlertRow Banque{QStringLiteral("15/01/40"), QStringLiteral("09:30"), QStringLiteral("Banque")};
const AlertRow Poste{QStringLiteral("16/01/40"), QStringLiteral("11:00"), QStringLiteral("Poste")};

QByteArray phoneEvent(const QByteArray& uid, const QByteArray& start, const QByteArray& summary) {
    return "BEGIN:VCALENDAR\r\nVERSION:2.0\r\nPRODID:-//Telephone//FR\r\nBEGIN:VEVENT\r\nUID:" + uid +
           "\r\nDTSTAMP:20261213T080000Z\r\nDTSTART:" + start + "\r\nSUMMARY:" + summary +
           "\r\nBEGIN:VALARM\r\nACTION:DISPLAY\r\nTRIGGER:PT0S\r\nDESCRIPTION:" + summary +
           "\r\nEND:VALARM\r\nEND:VEVENT\r\nEND:VCALENDAR\r\n";
}

QStringList summaries(const QUrl& calendar) {
    QStringList found;
    for (const QJsonValue& entry : CalDavServer::Phone::list(calendar, {}, {}))
        found << entry.toObject().value(QStringLiteral("summary")).toString();
    found.sort();
    return found;
}

} // namespace

// The running program kept in step with a calendar (Debian's xandikos on 127.0.0.1, python3-caldav as the
// phone): at its start, on "Synchroniser maintenant" in its window, soon after a change in its list, and
// at the five-minute poll.
class TestSyncWindow : public QObject {
    Q_OBJECT

    CalDavServer server{CalDavServer::Kind::Xandikos};

private slots:
    void initTestCase() {
        QString why;
        QVERIFY2(server.start(&why), qPrintable(why));
    }

    void theRunningProgramFollowsTheCalendar() {
        LayoutProbe at;
        const QUrl calendar = server.makeCalendar({}, {}, QStringLiteral("fenetre"));
        QVERIFY(calendar.isValid());
        IlvaneSandbox sandbox;
        const QString profile = sandbox.appFolder() + ProfileName;
        const auto fileHolds = [&](const QList<AlertRow>& rows) {
            return sandbox.readFile(profile).left((rows.size() + 1) * 314) == profileBytes(rows);
        };
        sandbox.writeSetting(IlvaneSettings::ProfilPath, ProfileName);
        sandbox.writeProfile(ProfileName, {Dentiste});
        std::unique_ptr<QProcess> link =
            sandbox.startAnother({QStringLiteral("--calendrier-distant"), calendar.toString()});
        QVERIFY(link->waitForFinished(60000));
        QVERIFY2(link->exitCode() == 0, link->readAll().constData());

        // At its start the program sends its alert.
        QVERIFY2(sandbox.start(), qPrintable(sandbox.output()));
        const QString main = sandbox.bringMainWindowUp(15000);
        QVERIFY2(!main.isEmpty(), qPrintable(sandbox.output()));
        QTRY_COMPARE_WITH_TIMEOUT(summaries(calendar), QStringList{QStringLiteral("Dentiste")}, 20000);

        // The phone adds one; "Synchroniser maintenant" in the profile's sync window brings it.
        QVERIFY(CalDavServer::Phone::run(calendar, {}, {}, {QStringLiteral("add")},
                                         phoneEvent("banque@telephone", "20400115T093000", "Banque"))
                    .ok);
        click(main, QPoint(47, 20));   // Options
        click(main, QPoint(434, 100)); // Profils
        click(main, QPoint(668, 410)); // Synchronisation…
        const QString window = sandbox.waitForWindow(QStringLiteral("^Synchronisation du profil"), 10000);
        QVERIFY2(!window.isEmpty(),
                 qPrintable(IlvaneSandbox::screenshot(QStringLiteral("sync-window-missing"))));
        IlvaneSandbox::xdotool({QStringLiteral("windowfocus"), QStringLiteral("--sync"), window});
        key(QStringLiteral("alt+s"));
        QTRY_VERIFY2_WITH_TIMEOUT(
            fileHolds({Dentiste, Banque}),
            qPrintable(IlvaneSandbox::screenshot(QStringLiteral("sync-window-now")) + sandbox.output()),
            20000);
        QTest::qWait(500);
        IlvaneSandbox::screenshot(QStringLiteral("sync-window"));
        key(QStringLiteral("alt+f"));
        QVERIFY(sandbox.waitForNoWindow(QStringLiteral("^Synchronisation du profil"), 5000));

        // The list shows it: its second row is the phone's appointment, and deleting that row sends the
        // deletion a few seconds later.
        click(main, QPoint(703, 494)); // Ok: back to the editor and its list
        click(main, at.row(1));
        click(main, at.inMain("cmdIlvaneKILL"));
        const QString confirmation = waitForTitle(sandbox, QStringLiteral("Confirmation"));
        QVERIFY(!confirmation.isEmpty());
        QTest::qWait(300);
        click(confirmation, at.inConfirmation(Banque, "Command1"));
        QTRY_VERIFY_WITH_TIMEOUT(fileHolds({Dentiste}), 5000);
        QTRY_COMPARE_WITH_TIMEOUT(summaries(calendar), QStringList{QStringLiteral("Dentiste")}, 30000);

        // Without anyone asking, the five-minute poll brings the phone's next one.
        QVERIFY(CalDavServer::Phone::run(calendar, {}, {}, {QStringLiteral("add")},
                                         phoneEvent("poste@telephone", "20400116T110000", "Poste"))
                    .ok);
        QTRY_VERIFY_WITH_TIMEOUT(fileHolds({Dentiste, Poste}), 330000);
        QVERIFY(sandbox.isRunning());
    }
};

QTEST_MAIN(TestSyncWindow)
#include "tst_syncwindow.moc"
