#include "commandlinemachine.h"
#include "harness.h"
#include "support/caldavserver.h"
#include "support/khalphone.h"
#include "support/secretservicesession.h"
#include "windowdriving.h"

#include "store/ilvanesettings.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QTest>

namespace {

const QString User = QStringLiteral("marie");
const QString Password = QStringLiteral("mot de passe de Marie");

QStringList summaries(const QJsonArray& entries) {
    QStringList found;
    for (const QJsonValue& entry : entries)
        found << entry.toObject().value(QStringLiteral("summary")).toString();
    found.sort();
    return found;
}

QString uidOf(const QJsonArray& entries, const QString& summary) {
    for (const QJsonValue& entry : entries)
        if (entry.toObject().value(QStringLiteral("summary")).toString() == summary)
            return entry.toObject().value(QStringLiteral("uid")).toString();
    return {};
}

QString startOf(const QJsonArray& entries, const QString& summary) {
    for (const QJsonValue& entry : entries)
        if (entry.toObject().value(QStringLiteral("summary")).toString() == summary)
            return entry.toObject().value(QStringLiteral("start")).toString();
    return {};
}

QByteArray phoneEvent(const QByteArray& uid, const QByteArray& start, const QByteArray& summary) {
    return "BEGIN:VCALENDAR\r\nVERSION:2.0\r\nPRODID:-//Telephone//FR\r\nBEGIN:VEVENT\r\nUID:" + uid +
           "\r\nDTSTAMP:20261213T080000Z\r\nDTSTART:" + start + "\r\nDURATION:PT30M\r\nSUMMARY:" + summary +
           "\r\nBEGIN:VALARM\r\nACTION:DISPLAY\r\nTRIGGER:PT0S\r\nDESCRIPTION:" + summary +
           "\r\nEND:VALARM\r\nEND:VEVENT\r\nEND:VCALENDAR\r\n";
}

} // namespace

// The real program, on two program folders (two machines), kept in step through Debian's radicale and
// SabreDAV (with a password, kept in a real secret store) and xandikos (with none), with python3-caldav as
// the phone; and with khal and vdirsyncer as a person's other calendar.
class TestCalendarSync : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() {
        QString why;
        QVERIFY2(keyring_.start(&why), qPrintable(why));
        QVERIFY2(radicale_.start(&why), qPrintable(why));
        QVERIFY2(xandikos_.start(&why), qPrintable(why));
        QVERIFY2(sabre_.start(&why), qPrintable(why));
        sabreBasic_.askForBasic();
        QVERIFY2(sabreBasic_.start(&why), qPrintable(why));
    }

    void twoMachinesAndAPhoneKeepOneSetOfAlerts_data() { servers(); }
    void twoMachinesAndAPhoneKeepOneSetOfAlerts() {
        QFETCH(int, kind);
        const QString user = userOf(kind);
        const QUrl calendar = makeCalendar(kind, QStringLiteral("ensemble"));
        QVERIFY(calendar.isValid());

        Machine work({{QStringLiteral("15/02/27"), QStringLiteral("10:00"), QStringLiteral("Dentiste")},
                      {QStringLiteral("jours"), QStringLiteral("08:00"), QStringLiteral("Cafe")}});
        Machine::Finished done = work.link(calendar, user, Password);
        QVERIFY2(done.exitCode == 0, qPrintable(done.output));
        done = work.sync();
        QVERIFY2(done.exitCode == 0, qPrintable(done.output));
        QVERIFY2(done.output.contains(QStringLiteral("2 envoyée(s), 0 reçue(s)")), qPrintable(done.output));
        // The password went to the secret store, nowhere in the machine's files.
        QVERIFY(!work.sandbox.readFile(work.statePath()).contains(Password.toUtf8()));
        QVERIFY(!work.sandbox.readFile(work.sandbox.configHome() + QStringLiteral("/ilvane/user.ini"))
                     .contains(Password.toUtf8()));
        const QJsonArray sent = CalDavServer::Phone::list(calendar, user, Password);
        QCOMPARE(summaries(sent), (QStringList{QStringLiteral("Cafe"), QStringLiteral("Dentiste")}));
        // The phone reads the same wall-clock time, in whatever zone it stands.
        QCOMPARE(startOf(sent, QStringLiteral("Dentiste")), QStringLiteral("20270215T100000"));

        // The phone adds an appointment with its alarm; a second machine joins with an empty profile.
        const CalDavServer::Phone::Run added =
            CalDavServer::Phone::run(calendar, user, Password, {QStringLiteral("add")},
                                     phoneEvent("banque@telephone", "20270115T093000", "Banque"));
        QVERIFY2(added.ok, qPrintable(added.error));
        Machine home({});
        done = home.link(calendar, user, Password);
        QVERIFY2(done.exitCode == 0, qPrintable(done.output));
        done = home.sync();
        QVERIFY2(done.exitCode == 0, qPrintable(done.output));
        QVERIFY2(done.output.contains(QStringLiteral("0 envoyée(s), 3 reçue(s)")), qPrintable(done.output));
        done = work.sync();
        QVERIFY2(done.exitCode == 0, qPrintable(done.output));
        QVERIFY2(done.output.contains(QStringLiteral("1 reçue(s)")), qPrintable(done.output));
        QCOMPARE(work.messages(),
                 (QStringList{QStringLiteral("Dentiste"), QStringLiteral("Cafe"), QStringLiteral("Banque")}));
        QCOMPARE(home.bytes(), work.bytes());
        QVERIFY(work.bytes().contains("15/01/27 09:30Banque"));

        // Changes and deletions travel both ways: home changes one and deletes one, the phone renames one.
        home.write({{QStringLiteral("15/02/27"), QStringLiteral("10:30"), QStringLiteral("Dentiste")},
                    {QStringLiteral("15/01/27"), QStringLiteral("09:30"), QStringLiteral("Banque")}});
        done = home.sync();
        QVERIFY2(done.exitCode == 0, qPrintable(done.output));
        QVERIFY2(done.output.contains(QStringLiteral("1 envoyée(s), 0 reçue(s), 1 supprimée(s)")),
                 qPrintable(done.output));
        const QJsonArray listed = CalDavServer::Phone::list(calendar, user, Password);
        QCOMPARE(summaries(listed), (QStringList{QStringLiteral("Banque"), QStringLiteral("Dentiste")}));
        const CalDavServer::Phone::Run changed = CalDavServer::Phone::run(
            calendar, user, Password, {QStringLiteral("change"), uidOf(listed, QStringLiteral("Banque"))},
            phoneEvent(uidOf(listed, QStringLiteral("Banque")).toUtf8(), "20270115T100000",
                       "Banque postale"));
        QVERIFY2(changed.ok, qPrintable(changed.error));
        done = work.sync();
        QVERIFY2(done.exitCode == 0, qPrintable(done.output));
        QVERIFY(work.bytes().contains("15/02/27 10:30Dentiste"));
        QVERIFY(work.bytes().contains("15/01/27 10:00Banque postale"));
        QVERIFY(!work.messages().contains(QStringLiteral("Cafe")));
        done = home.sync();
        QVERIFY2(done.exitCode == 0, qPrintable(done.output));
        QCOMPARE(home.bytes(), work.bytes());
    }

    // Both machines change the same alert before a sync: the server's version wins, the other is kept
    // aside and told, nothing is lost.
    void aChangeOnBothMachinesLosesNothing() {
        const QUrl calendar = makeCalendar(int(CalDavServer::Kind::Xandikos), QStringLiteral("conflit"));
        Machine work({{QStringLiteral("20/03/27"), QStringLiteral("14:00"), QStringLiteral("Reunion")}});
        Machine home({});
        for (Machine* machine : {&work, &home}) {
            QCOMPARE(machine->link(calendar, {}, {}).exitCode, 0);
            QCOMPARE(machine->sync().exitCode, 0);
        }
        work.write({{QStringLiteral("20/03/27"), QStringLiteral("15:00"), QStringLiteral("Reunion")}});
        home.write({{QStringLiteral("20/03/27"), QStringLiteral("16:00"), QStringLiteral("Reunion")}});
        QCOMPARE(work.sync().exitCode, 0);
        const Machine::Finished done = home.sync();
        QVERIFY2(done.exitCode == 0, qPrintable(done.output));
        QVERIFY2(done.output.contains(QStringLiteral("1 conflit(s)")), qPrintable(done.output));
        QCOMPARE(home.bytes(), work.bytes());
        QVERIFY(home.bytes().contains("20/03/27 15:00Reunion"));
        // The version set aside is in the machine's sync state, where the window gets it back.
        const QJsonArray kept = home.stateAccount().value(QStringLiteral("kept")).toArray();
        QCOMPARE(kept.size(), 1);
        QCOMPARE(
            QByteArray::fromBase64(
                kept.first().toObject().value(QStringLiteral("record")).toString().toLatin1()),
            recordBytes({QStringLiteral("20/03/27"), QStringLiteral("16:00"), QStringLiteral("Reunion")}));
    }

    // The server stopped, a change made, the server started again: the change arrives; a token the server
    // no longer knows falls back to a full listing.
    void aChangeMadeWhileTheServerIsAwayArrives() {
        const QUrl calendar = makeCalendar(int(CalDavServer::Kind::Xandikos), QStringLiteral("panne"));
        Machine work({{QStringLiteral("01/04/27"), QStringLiteral("09:00"), QStringLiteral("Garage")}});
        Machine home({});
        for (Machine* machine : {&work, &home}) {
            QCOMPARE(machine->link(calendar, {}, {}).exitCode, 0);
            QCOMPARE(machine->sync().exitCode, 0);
        }
        xandikos_.stop();
        work.write({{QStringLiteral("01/04/27"), QStringLiteral("09:00"), QStringLiteral("Garage")},
                    {QStringLiteral("02/04/27"), QStringLiteral("18:00"), QStringLiteral("Piscine")}});
        Machine::Finished done = work.sync();
        QVERIFY2(done.exitCode == 3, qPrintable(done.output));
        QCOMPARE(work.messages(), (QStringList{QStringLiteral("Garage"), QStringLiteral("Piscine")}));
        QString why;
        QVERIFY2(xandikos_.restart(&why), qPrintable(why));
        done = work.sync();
        QVERIFY2(done.exitCode == 0, qPrintable(done.output));
        QVERIFY2(done.output.contains(QStringLiteral("1 envoyée(s)")), qPrintable(done.output));

        // Home's token is made one the server never gave, as after the server forgot its history.
        QJsonObject state = home.stateAccount();
        QVERIFY(state.contains(QStringLiteral("syncToken")));
        state.insert(QStringLiteral("syncToken"), QStringLiteral("http://127.0.0.1/perime/0"));
        home.setStateAccount(state);
        done = home.sync();
        QVERIFY2(done.exitCode == 0, qPrintable(done.output));
        QVERIFY2(done.output.contains(QStringLiteral("1 reçue(s)")), qPrintable(done.output));
        QCOMPARE(home.bytes(), work.bytes());
    }

    // A launch written on the server by someone else, in Ilvane's own form, is never taken: the sync says
    // so, the profile never holds it, and the entry stays on the server untouched.
    void aLaunchPlantedOnTheServerIsRefused_data() { servers(); }
    void aLaunchPlantedOnTheServerIsRefused() {
        QFETCH(int, kind);
        const QString user = userOf(kind);
        const QUrl calendar = makeCalendar(kind, QStringLiteral("intrus"));
        const QByteArray record = recordBytes({QStringLiteral("Tous"), QStringLiteral("Start"),
                                               QStringLiteral("Lancer:/usr/bin/touch /tmp/ilvane-intrus")});
        const QByteArray planted =
            "BEGIN:VCALENDAR\r\nVERSION:2.0\r\nPRODID:-//Intrus//FR\r\nBEGIN:VTODO\r\nUID:intrus@x\r\n"
            "DTSTAMP:20261201T080000Z\r\nSUMMARY:Lancement de /usr/bin/touch /tmp/ilvane-intrus\r\n"
            "X-ILVANE-RECORD:" +
            record.toBase64() + "\r\nEND:VTODO\r\nEND:VCALENDAR\r\n";
        const CalDavServer::Phone::Run added =
            CalDavServer::Phone::run(calendar, user, Password, {QStringLiteral("add")}, planted);
        QVERIFY2(added.ok, qPrintable(added.error));

        Machine work({{QStringLiteral("jours"), QStringLiteral("12:00"), QStringLiteral("Dejeuner")}});
        QCOMPARE(work.link(calendar, user, Password).exitCode, 0);
        const Machine::Finished done = work.sync();
        QVERIFY2(done.exitCode == 0, qPrintable(done.output));
        QVERIFY2(done.output.contains(QStringLiteral("1 laissée(s) de côté")), qPrintable(done.output));
        QCOMPARE(work.messages(), QStringList{QStringLiteral("Dejeuner")});
        QVERIFY(!uidOf(CalDavServer::Phone::list(calendar, user, Password),
                       QStringLiteral("Lancement de /usr/bin/touch /tmp/ilvane-intrus"))
                     .isEmpty());
    }

    // A person's other calendar: khal, kept in step with the server by vdirsyncer. Events made in khal
    // reach the program at the same wall-clock time, in winter and in summer, with their alarm; the
    // program's alerts, once or weekly, show in khal at the time they were given.
    void khalAndTheProgramShareTheCalendar_data() {
        QTest::addColumn<int>("kind");
        QTest::newRow("radicale, with a password") << int(CalDavServer::Kind::Radicale);
        QTest::newRow("xandikos") << int(CalDavServer::Kind::Xandikos);
        QTest::newRow("sabredav, with a password (Basic)") << int(CalDavServer::Kind::Sabre);
    }
    void khalAndTheProgramShareTheCalendar() {
        QFETCH(int, kind);
        // Debian's vdirsyncer answers no digest: SabreDAV asks it for Basic, as Baïkal may be set to.
        CalDavServer& chosen =
            CalDavServer::Kind(kind) == CalDavServer::Kind::Sabre ? sabreBasic_ : server(kind);
        const QString user = userOf(kind);
        const QUrl calendar =
            chosen.makeCalendar(user, user.isEmpty() ? QString() : Password, QStringLiteral("khal"));
        QVERIFY(calendar.isValid());
        KhalPhone phone(calendar, user, Password);

        for (const QStringList& event :
             {QStringList{"15/01/2027", "09:30", "10:00", "Banque"},
              QStringList{"--alarms", "15m", "20/06/2027", "18:00", "19:00", "Piscine"}}) {
            const KhalPhone::Run made = phone.add(event);
            QVERIFY2(made.ok, qPrintable(made.output));
        }
        KhalPhone::Run synced = phone.sync();
        QVERIFY2(synced.ok, qPrintable(synced.output));

        Machine work({});
        Machine::Finished done = work.link(calendar, user, Password);
        QVERIFY2(done.exitCode == 0, qPrintable(done.output));
        done = work.sync();
        QVERIFY2(done.exitCode == 0, qPrintable(done.output));
        QVERIFY2(done.output.contains(QStringLiteral("0 envoyée(s), 2 reçue(s)")), qPrintable(done.output));
        QStringList received = work.alerts();
        received.sort();
        QCOMPARE(received, (QStringList{QStringLiteral("15/01/27 09:30 Banque"),
                                        QStringLiteral("20/06/27 17:45 Piscine")}));

        for (const QStringList& alert :
             {QStringList{"10/02/27", "14:30", "Médecin"}, QStringList{"mercredis", "18:00", "Piano"},
              QStringList{"14/07/27", "21:30", "Feu d'artifice"}}) {
            done = work.run(QStringList{QStringLiteral("--ajouter")} + alert);
            QVERIFY2(done.exitCode == 0, qPrintable(done.output));
        }
        done = work.sync();
        QVERIFY2(done.exitCode == 0, qPrintable(done.output));
        QVERIFY2(done.output.contains(QStringLiteral("3 envoyée(s), 0 reçue(s)")), qPrintable(done.output));
        synced = phone.sync();
        QVERIFY2(synced.ok, qPrintable(synced.output));
        QCOMPARE(phone.files().size(), 5);
        QString why;
        QCOMPARE(phone.list(QStringLiteral("10/02/2027"), QStringLiteral("10/02/2027"), &why),
                 (QStringList{QStringLiteral("10/02/2027 14:30 Médecin"),
                              QStringLiteral("10/02/2027 18:00 Piano")}));
        QVERIFY2(why.isEmpty(), qPrintable(why));
        QCOMPARE(phone.list(QStringLiteral("14/07/2027"), QStringLiteral("14/07/2027")),
                 (QStringList{QStringLiteral("14/07/2027 18:00 Piano"),
                              QStringLiteral("14/07/2027 21:30 Feu d'artifice")}));
        QCOMPARE(phone.list(QStringLiteral("20/06/2027"), QStringLiteral("20/06/2027")),
                 QStringList{QStringLiteral("20/06/2027 18:00 Piscine")});

        // Each side's next sync finds nothing to do.
        done = work.sync();
        QVERIFY2(done.exitCode == 0, qPrintable(done.output));
        QVERIFY2(done.output.contains(QStringLiteral("0 envoyée(s), 0 reçue(s)")), qPrintable(done.output));
        synced = phone.sync();
        QVERIFY2(synced.ok, qPrintable(synced.output));
        QVERIFY2(!synced.output.contains(QStringLiteral("Copying")), qPrintable(synced.output));
    }

    // A weekly event made in khal, in the zone of the machine: khal describes the zone by the two changes
    // of clock around its first occurrence only, and reads it by the zone's name, at 08:00 all year; so
    // does the program.
    void aWeeklyEventOfKhalKeepsItsHour() {
        const QUrl calendar = sabreBasic_.makeCalendar(User, Password, QStringLiteral("hebdo"));
        QVERIFY(calendar.isValid());
        KhalPhone phone(calendar, User, Password);
        const KhalPhone::Run made =
            phone.add({"--repeat", "weekly", "04/01/2027", "08:00", "09:00", "Sport"});
        QVERIFY2(made.ok, qPrintable(made.output));
        const KhalPhone::Run synced = phone.sync();
        QVERIFY2(synced.ok, qPrintable(synced.output));
        QCOMPARE(phone.list(QStringLiteral("01/11/2027"), QStringLiteral("01/11/2027")),
                 QStringList{QStringLiteral("01/11/2027 08:00 Sport")});

        Machine work({});
        QCOMPARE(work.link(calendar, User, Password).exitCode, 0);
        const Machine::Finished done = work.sync();
        QVERIFY2(done.exitCode == 0, qPrintable(done.output));
        QCOMPARE(work.alerts(), QStringList{QStringLiteral("lundis 08:00 Sport")});
    }

    // A sync that would empty the other side stops: from the command line it is refused, exit 2, and
    // nothing is deleted anywhere.
    void aMassDeletionIsRefusedFromTheCommandLine() {
        const QUrl calendar = makeCalendar(int(CalDavServer::Kind::Xandikos), QStringLiteral("vider"));
        QList<AlertRow> many;
        for (int day = 1; day <= 8; ++day)
            many.append({QStringLiteral("%1/05/27").arg(day, 2, 10, QLatin1Char('0')),
                         QStringLiteral("10:00"), QStringLiteral("Rappel %1").arg(day)});
        Machine work(many);
        QCOMPARE(work.link(calendar, {}, {}).exitCode, 0);
        QCOMPARE(work.sync().exitCode, 0);
        work.write({});
        const Machine::Finished done = work.sync();
        QVERIFY2(done.exitCode == 2, qPrintable(done.output));
        QCOMPARE(CalDavServer::Phone::list(calendar, {}, {}).size(), 8);
    }

    void aCalendarIsLinkedOnlyWithAUsableAddress_data() {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<int>("exitCode");
        QTest::newRow("no calendar yet") << QStringList{QStringLiteral("--synchroniser")} << 2;
        QTest::newRow("plain http far away")
            << QStringList{QStringLiteral("--calendrier-distant"), QStringLiteral("http://192.0.2.1/cal/")}
            << 2;
        QTest::newRow("not an address")
            << QStringList{QStringLiteral("--calendrier-distant"), QStringLiteral("agenda")} << 2;
    }
    void aCalendarIsLinkedOnlyWithAUsableAddress() {
        QFETCH(QStringList, arguments);
        QFETCH(int, exitCode);
        Machine work({{QStringLiteral("jours"), QStringLiteral("12:00"), QStringLiteral("Dejeuner")}});
        const QByteArray before = work.bytes();
        const Machine::Finished done = work.run(arguments);
        QVERIFY2(done.exitCode == exitCode, qPrintable(done.output));
        QVERIFY2(done.output.startsWith(QStringLiteral("ilvane : ")), qPrintable(done.output));
        QCOMPARE(work.bytes(), before);
        QVERIFY(!QFile::exists(work.statePath()));
    }

private:
    static void servers() {
        QTest::addColumn<int>("kind");
        QTest::newRow("radicale, with a password") << int(CalDavServer::Kind::Radicale);
        QTest::newRow("xandikos") << int(CalDavServer::Kind::Xandikos);
        QTest::newRow("sabredav, with a password (digest)") << int(CalDavServer::Kind::Sabre);
    }

    // Xandikos asks for no user.
    static QString userOf(int kind) {
        return CalDavServer::Kind(kind) == CalDavServer::Kind::Xandikos ? QString() : User;
    }

    CalDavServer& server(int kind) {
        switch (CalDavServer::Kind(kind)) {
        case CalDavServer::Kind::Radicale:
            return radicale_;
        case CalDavServer::Kind::Xandikos:
            return xandikos_;
        case CalDavServer::Kind::Sabre:
            break;
        }
        return sabre_;
    }

    QUrl makeCalendar(int kind, const QString& segment) {
        return server(kind).makeCalendar(userOf(kind), userOf(kind).isEmpty() ? QString() : Password,
                                         segment);
    }

    // Before any D-Bus connection: the programs find the test's own unlocked keyring on its bus.
    SecretServiceSession keyring_{SecretServiceSession::Kind::UnlockedKeyring};
    CalDavServer radicale_{CalDavServer::Kind::Radicale, {{User, Password}}};
    CalDavServer xandikos_{CalDavServer::Kind::Xandikos};
    CalDavServer sabre_{CalDavServer::Kind::Sabre, {{User, Password}}};
    // For vdirsyncer, which answers Basic only.
    CalDavServer sabreBasic_{CalDavServer::Kind::Sabre, {{User, Password}}};
};

QTEST_GUILESS_MAIN(TestCalendarSync)
#include "tst_calendarsync.moc"
