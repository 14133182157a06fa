/*
 * End-to-end tests that drive the program both over its session-bus interface and through
 * command-line runs in sandbox folders. Each test uses the harness to write a settings file and a
 * profile into a sandbox. It may start the program and wait until the program serves the bus, then
 * runs commands or bus calls and checks output, exit codes and the profile bytes. The helpers send
 * blocking method calls, compare folders by canonical path, collect a command's exit code and
 * merged output, and unpack ListAlerts replies. The tests cover identical results with and without
 * a running program, refusals and stale removals, concurrent writers and imports, and a second
 * program for another folder.
 */
#include "harness.h"

#include "store/ilvanesettings.h"
#include "store/profilefile.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusMetaType>
#include <QDBusPendingCall>
#include <QDBusReply>
#include <QDeadlineTimer>
#include <QFileInfo>
#include <QSet>
#include <QTest>
#include <QThread>

namespace {

// Bus coordinates the program must register under; a mismatch in any of the three makes every call
// return an error reply.
const QString Service = QStringLiteral("com.dorvak.Ilvane");
const QString ObjectPath = QStringLiteral("/com/dorvak/Ilvane");
const QString Interface = QStringLiteral("com.dorvak.Ilvane");
// Error name every refusal is expected to carry, so refusals can be told apart from bus failures
// such as a missing service.
const QString Refused = QStringLiteral("com.dorvak.Ilvane.Error.Refused");
const QString MainTitle = QStringLiteral("Ilvane Premium");

// Blocks until a reply arrives; an absent service or failing method yields an ErrorMessage instead
// of a reply, so callers test type() before reading arguments.
QDBusMessage call(const QString& method, const QList<QVariant>& arguments = {}) {
    QDBusMessage message = QDBusMessage::createMethodCall(Service, ObjectPath, Interface, method);
    message.setArguments(arguments);
    return QDBusConnection::sessionBus().call(message);
}

// canonicalFilePath resolves symlinks and relative parts, and gives an empty string for a path
// that does not exist; both sides of the folder comparison go through it so different spellings of
// one folder still match.
QString canonical(const QString& folder) {
    return QFileInfo(folder).canonicalFilePath();
}

// Waits until the sandbox's program owns the bus name and serves its alerts.
bool waitUntilServing(const IlvaneSandbox& sandbox, int timeoutMs) {
    // The do-while checks at least once even when the timeout has already passed, then polls every
    // 100 ms.
    QDeadlineTimer deadline(timeoutMs);
    do {
        const QDBusMessage folder = call(QStringLiteral("ProgramFolder"));
        // Matching ProgramFolder keeps a program from another sandbox from being taken for this
        // one; ListAlerts must also answer, so the profile is being served and not only the name
        // taken.
        if (folder.type() == QDBusMessage::ReplyMessage &&
            folder.arguments().value(0).toString() == canonical(sandbox.appFolder()) &&
            call(QStringLiteral("ListAlerts")).type() == QDBusMessage::ReplyMessage)
            return true;
        QThread::msleep(100);
    } while (!deadline.hasExpired());
    return false;
}

struct Finished {
    // Stays -1 when runCommand gives up on a timeout or crash, so any exitCode == 0 check on that
    // result fails.
    int exitCode = -1;
    QString output; // standard output and error together
};

Finished runCommand(const IlvaneSandbox& sandbox, const QStringList& arguments) {
    std::unique_ptr<QProcess> command = sandbox.startAnother(arguments);
    // Waits up to 60 s; a crash or timeout returns the default Finished, with empty output.
    if (!command->waitForFinished(60000) || command->exitStatus() != QProcess::NormalExit)
        return {};
    return {command->exitCode(), QString::fromUtf8(command->readAll())};
}

// One alert of ListAlerts.
struct Listed {
    int index = 0;
    QString date, time, message;
};

// Reads the a(isss) reply as an array of structures; the extraction order must match the index,
// date, time, message order the program sends.
QList<Listed> listed(const QDBusMessage& reply) {
    QList<Listed> alerts;
    const QDBusArgument argument = reply.arguments().value(0).value<QDBusArgument>();
    argument.beginArray();
    while (!argument.atEnd()) {
        Listed alert;
        argument.beginStructure();
        argument >> alert.index >> alert.date >> alert.time >> alert.message;
        argument.endStructure();
        alerts.append(alert);
    }
    argument.endArray();
    return alerts;
}

// A single existing alert, so the first addition is numbered 2; the non-ASCII message checks that
// text survives both paths unchanged.
const QList<AlertRow> FirstAlerts{
    {QStringLiteral("25/12/30"), QStringLiteral("08:00"), QStringLiteral("Déjà là")}};

} // namespace

// Scripts reach the running program through com.dorvak.Ilvane on the session bus, and the command line
// uses it when the program runs for its folder: the profile ends the same as when no program runs.
class TestScriptedAlerts : public QObject {
    Q_OBJECT

private slots:
    void theCommandLineGivesTheSameFileWithAndWithoutTheProgram() {
        IlvaneSandbox running;
        running.writeSetting(IlvaneSettings::ProfilPath, QStringLiteral("essai.dvk"));
        running.writeProfile(QStringLiteral("essai.dvk"), FirstAlerts);
        QVERIFY2(running.start(), qPrintable(running.output()));
        QVERIFY2(waitUntilServing(running, 30000), qPrintable(running.output()));
        // The program keeps the profile it started with: had a command changed the file directly, it
        // would have gone to this other one.
        running.writeSetting(IlvaneSettings::ProfilPath, QStringLiteral("autre.dvk"));

        // Another folder with no program of its own: its commands change its file, not the running one's.
        IlvaneSandbox alone;
        alone.writeSetting(IlvaneSettings::ProfilPath, QStringLiteral("essai.dvk"));
        alone.writeProfile(QStringLiteral("essai.dvk"), FirstAlerts);

        // Cases: a message with a newline, a daily launch at midnight, a sound path with a space,
        // a start-up alert, and removal of number 2.
        const QList<QStringList> commands{
            {"--ajouter", "25/12/26", "08:30", "Noël\nen famille"},
            {"--ajouter", "jours", "00:00", "--lancer", "/usr/bin/xterm"},
            {"--ajouter", "mercredis", "04:44", "--jouer", "/tmp/a b.ogg"},
            {"--ajouter", "01/01/27", "Start", "Bonne année"},
            {"--supprimer", "2"},
        };
        // Both paths run in the same order, so their numbering advances together and each pair of
        // outputs must match exactly.
        for (const QStringList& command : commands) {
            const Finished throughTheProgram = runCommand(running, command);
            QVERIFY2(throughTheProgram.exitCode == 0, qPrintable(throughTheProgram.output));
            const Finished direct = runCommand(alone, command);
            QVERIFY2(direct.exitCode == 0, qPrintable(direct.output));
            QVERIFY2(throughTheProgram.output == direct.output,
                     qPrintable(throughTheProgram.output + QStringLiteral(" / ") + direct.output));
        }
        // Typing "Tous" is refused with exit code 2 on both paths, even though the listing below
        // prints the daily midnight alert that way.
        const QStringList refusedCommand{"--ajouter", "Tous", "08:00", "x"};
        const Finished refusedByTheProgram = runCommand(running, refusedCommand);
        const Finished refusedDirectly = runCommand(alone, refusedCommand);
        QCOMPARE(refusedByTheProgram.exitCode, 2);
        QCOMPARE(refusedDirectly.exitCode, 2);
        QCOMPARE(refusedByTheProgram.output, refusedDirectly.output);
        QVERIFY2(
            refusedByTheProgram.output.contains(QStringLiteral("« Tous » est l'ilvane de chaque démarrage")),
            qPrintable(refusedByTheProgram.output));

        // Trace: five alerts after the additions (1 existing, 2 to 5 added); removing number 2
        // shifts the rest down, leaving four, and the daily midnight launch is printed as "Tous |
        // Start".
        const Finished list = runCommand(running, {"--liste"});
        QCOMPARE(list.output, QStringLiteral("1\t25/12/30 | 08:00 | Déjà là\n"
                                             "2\tTous | Start | Lancer:/usr/bin/xterm\n"
                                             "3\tmercredis | 04:44 | Jouer:/tmp/a b.ogg\n"
                                             "4\t01/01/27 | Start | Bonne année\n"));
        QVERIFY(running.isRunning());
        // The program rereads no settings: had a command written the file directly after the
        // setting changed, this other profile would exist.
        QVERIFY(!QFile::exists(running.appFolder() + QStringLiteral("autre.dvk")));
        const QByteArray written = running.readFile(running.appFolder() + QStringLiteral("essai.dvk"));
        // The header, four alerts, and the record the removal left beyond the count.
        QCOMPARE(written.size(), 6 * 314);
        // Byte equality with the direct run proves the bus path writes the same file as editing it
        // directly.
        QCOMPARE(written, alone.readFile(alone.appFolder() + QStringLiteral("essai.dvk")));
    }

    // Each refusal must carry the Refused name and the exact message the editor shows, and must
    // leave the file untouched.
    void theBusMethodsRefuseAsTheEditorDoes() {
        IlvaneSandbox sandbox;
        sandbox.writeSetting(IlvaneSettings::ProfilPath, QStringLiteral("essai.dvk"));
        sandbox.writeProfile(QStringLiteral("essai.dvk"), FirstAlerts);
        const QString profile = sandbox.appFolder() + QStringLiteral("essai.dvk");
        QVERIFY2(sandbox.start(), qPrintable(sandbox.output()));
        QVERIFY2(waitUntilServing(sandbox, 30000), qPrintable(sandbox.output()));
        const QByteArray before = sandbox.readFile(profile);

        const QList<std::pair<QList<QVariant>, QString>> refusals{
            {{"25/12/26", "", "x"}, QStringLiteral("Veillez saisir votre heure.")},
            {{"", "Start", "x"}, QStringLiteral("Veillez saisir votre date.")},
            {{"lundis", "09:00", ""}, QStringLiteral("Veillez saisir votre message.")},
            {{"25/12/26", "24:00", "x"},
             QStringLiteral(
                 "L'heure « 24:00 » n'est pas reconnue : écrivez-la hh:mm (08:30), ou « Start » pour "
                 "le démarrage.")},
        };
        for (const auto& [arguments, message] : refusals) {
            const QDBusMessage reply = call(QStringLiteral("AddAlert"), arguments);
            QCOMPARE(reply.type(), QDBusMessage::ErrorMessage);
            QCOMPARE(reply.errorName(), Refused);
            QCOMPARE(reply.errorMessage(), message);
        }
        QCOMPARE(sandbox.readFile(profile), before);

        const QDBusMessage added = call(QStringLiteral("AddAlert"), {"mardis", "07:15", "Piscine"});
        QCOMPARE(added.type(), QDBusMessage::ReplyMessage);
        // The reply holds the new alert's number, 2, after the one existing alert.
        QCOMPARE(added.arguments().value(0).toInt(), 2);

        const QDBusMessage list = call(QStringLiteral("ListAlerts"));
        QCOMPARE(list.type(), QDBusMessage::ReplyMessage);
        QCOMPARE(list.signature(), QStringLiteral("a(isss)"));
        const QList<Listed> alerts = listed(list);
        QCOMPARE(alerts.size(), 2);
        QCOMPARE(alerts[1].index, 2);
        QCOMPARE(alerts[1].date, QStringLiteral("mardis"));
        QCOMPARE(alerts[1].time, QStringLiteral("07:15"));
        QCOMPARE(alerts[1].message, QStringLiteral("Piscine"));

        // Another program changed the second alert since the list: the script's removal is refused.
        const QByteArray listedBytes = sandbox.readFile(profile);
        // Rewrites the profile behind the program's back, changing only the second alert's
        // message.
        sandbox.writeProfile(QStringLiteral("essai.dvk"), {FirstAlerts.first(),
                                                           {QStringLiteral("mardis"), QStringLiteral("07:15"),
                                                            QStringLiteral("Piscine annulée")}});
        const QByteArray changed = sandbox.readFile(profile);
        QVERIFY(changed != listedBytes);
        // RemoveAlert takes the number plus the date, time and message the caller last saw; a
        // mismatch with the current content is refused and the file stays as it is.
        const QDBusMessage stale = call(QStringLiteral("RemoveAlert"), {2, "mardis", "07:15", "Piscine"});
        QCOMPARE(stale.type(), QDBusMessage::ErrorMessage);
        QCOMPARE(stale.errorName(), Refused);
        QVERIFY2(stale.errorMessage().startsWith(QStringLiteral("L'ilvane n° 2 n'est plus « mardis | 07:15 | "
                                                                "Piscine »")),
                 qPrintable(stale.errorMessage()));
        QCOMPARE(sandbox.readFile(profile), changed);

        // Removal succeeds once the caller quotes the alert as it now reads.
        const QDBusMessage removed =
            call(QStringLiteral("RemoveAlert"), {2, "mardis", "07:15", "Piscine annulée"});
        QCOMPARE(removed.type(), QDBusMessage::ReplyMessage);
        QCOMPARE(listed(call(QStringLiteral("ListAlerts"))).size(), 1);

        QCOMPARE(call(QStringLiteral("ShowMainWindow")).type(), QDBusMessage::ReplyMessage);
        // The window is found by its title through the harness, within 20 s.
        QVERIFY(!sandbox.waitForWindow(MainTitle, 20000).isEmpty());
    }

    // Twenty scripts at the same moment, with the program running and without: every alert written once,
    // every number given once.
    void writersAtTheSameTimeLoseNothing_data() {
        // Runs once with the program serving the bus and once with commands writing the file
        // themselves.
        QTest::addColumn<bool>("programRuns");
        QTest::newRow("the program runs") << true;
        QTest::newRow("no program runs") << false;
    }
    void writersAtTheSameTimeLoseNothing() {
        QFETCH(bool, programRuns);
        IlvaneSandbox sandbox;
        sandbox.writeSetting(IlvaneSettings::ProfilPath, QStringLiteral("essai.dvk"));
        // An empty profile, so the twenty additions must take exactly the numbers 1 to 20.
        sandbox.writeProfile(QStringLiteral("essai.dvk"), {});
        if (programRuns) {
            QVERIFY2(sandbox.start(), qPrintable(sandbox.output()));
            QVERIFY2(waitUntilServing(sandbox, 30000), qPrintable(sandbox.output()));
        }
        std::vector<std::unique_ptr<QProcess>> commands;
        // All twenty processes start before any is awaited, so they overlap.
        for (int i = 1; i <= 20; ++i)
            commands.push_back(
                sandbox.startAnother({QStringLiteral("--ajouter"), QStringLiteral("jours"),
                                      QStringLiteral("09:00"), QStringLiteral("Alerte %1").arg(i)}));
        QSet<int> numbers;
        for (const auto& command : commands) {
            QVERIFY(command->waitForFinished(60000));
            const QString output = QString::fromUtf8(command->readAll());
            QVERIFY2(command->exitCode() == 0, qPrintable(output));
            // Each command prints the number it was given; non-numeric output parses as 0 and
            // makes the minimum check fail.
            numbers.insert(output.trimmed().toInt());
        }
        // Twenty distinct numbers whose minimum is 1 and maximum 20 means every number from 1 to
        // 20 was given exactly once.
        QCOMPARE(numbers.size(), 20);
        QCOMPARE(*std::min_element(numbers.cbegin(), numbers.cend()), 1);
        QCOMPARE(*std::max_element(numbers.cbegin(), numbers.cend()), 20);
        const ProfileContents written =
            ProfileFile::decode(sandbox.readFile(sandbox.appFolder() + QStringLiteral("essai.dvk")));
        QSet<QString> messages;
        for (const AlertRecord& record : written.records)
            messages.insert(record.MessageField.trimmed());
        QCOMPARE(written.records.size(), 20);
        QCOMPARE(messages.size(), 20);
        if (programRuns)
            QVERIFY(sandbox.isRunning());
    }

    // Calendars imported from the command line while scripts flood the running program with additions: the
    // imports go through the program too, and every alert of both ends in the profile once.
    void importsBesideAFloodOfAdditionsLoseNothing() {
        IlvaneSandbox sandbox;
        sandbox.writeSetting(IlvaneSettings::ProfilPath, QStringLiteral("essai.dvk"));
        sandbox.writeProfile(QStringLiteral("essai.dvk"), {});
        QVERIFY2(sandbox.start(), qPrintable(sandbox.output()));
        QVERIFY2(waitUntilServing(sandbox, 30000), qPrintable(sandbox.output()));

        // Expected total: 5 × 10 imported events + 300 additions = 350 alerts.
        constexpr int Imports = 5, EventsEach = 10, Additions = 300;
        QSet<QString> expected;
        std::vector<std::unique_ptr<QProcess>> imports;
        for (int i = 0; i < Imports; ++i) {
            QByteArray calendar = "BEGIN:VCALENDAR\r\nVERSION:2.0\r\nPRODID:-//Essai//FR\r\n";
            for (int j = 0; j < EventsEach; ++j) {
                const QString summary = QStringLiteral("Import %1-%2").arg(i).arg(j);
                expected.insert(summary);
                // Each event has its own UID and a start time of hour 8 + i and minute j; for i =
                // 2, j = 7 that is 10:07:00.
                calendar += QString::asprintf("BEGIN:VEVENT\r\nUID:import-%d-%d@essai\r\n"
                                              "DTSTAMP:20261201T080000Z\r\nDTSTART:20271201T%02d%02d00\r\n",
                                              i, j, 8 + i, j)
                                .toUtf8() +
                            "SUMMARY:" + summary.toUtf8() + "\r\nEND:VEVENT\r\n";
            }
            calendar += "END:VCALENDAR\r\n";
            const QString file = sandbox.path(QStringLiteral("import-%1.ics").arg(i));
            QFile written(file);
            // Checks that the whole calendar was written, not just that the file opened.
            QVERIFY(written.open(QIODevice::WriteOnly) && written.write(calendar) == calendar.size());
            written.close();
            // Imports start before the additions are sent, so the two overlap.
            imports.push_back(sandbox.startAnother({QStringLiteral("--importer"), file}));
        }
        QList<QDBusPendingCall> additions;
        for (int k = 0; k < Additions; ++k) {
            const QString message = QStringLiteral("Ajout %1").arg(k);
            expected.insert(message);
            QDBusMessage add =
                QDBusMessage::createMethodCall(Service, ObjectPath, Interface, QStringLiteral("AddAlert"));
            add.setArguments({QStringLiteral("jours"), QStringLiteral("09:00"), message});
            // All 300 calls are queued before any is awaited, each with a 120 s timeout so a long
            // queue is not reported as a failure.
            additions.append(QDBusConnection::sessionBus().asyncCall(add, 120000));
        }
        for (QDBusPendingCall& addition : additions) {
            addition.waitForFinished();
            QVERIFY2(!addition.isError(), qPrintable(addition.error().message()));
        }
        for (const auto& import : imports) {
            QVERIFY(import->waitForFinished(120000));
            const QString output = QString::fromUtf8(import->readAll());
            QVERIFY2(import->exitCode() == 0, qPrintable(output));
        }

        const ProfileContents written =
            ProfileFile::decode(sandbox.readFile(sandbox.appFolder() + QStringLiteral("essai.dvk")));
        QStringList messages;
        for (const AlertRecord& record : written.records)
            messages.append(record.MessageField.trimmed());
        // The count catches duplicates that set equality would hide, and set equality catches
        // losses or stray messages that a count alone would miss.
        QCOMPARE(messages.size(), Imports * EventsEach + Additions);
        QCOMPARE(QSet<QString>(messages.cbegin(), messages.cend()), expected);
        QVERIFY(sandbox.isRunning());
    }

    // The bus name belongs to one program; a program for another folder still starts, beside it.
    void aProgramForAnotherFolderRunsBeside() {
        // The first program owns the bus name.
        IlvaneSandbox first;
        QVERIFY2(first.start(), qPrintable(first.output()));
        QVERIFY2(waitUntilServing(first, 30000), qPrintable(first.output()));

        IlvaneSandbox second;
        QVERIFY2(second.start(), qPrintable(second.output()));
        // The second program has no bus name of its own, so its start is confirmed by its tray
        // icon instead.
        QVERIFY2(!second.waitForTrayIcon(30000).isEmpty(), qPrintable(second.output()));
        QVERIFY(second.isRunning());
        QVERIFY(first.isRunning());
        // The name still answers for the first folder: the second program neither took it over nor
        // stopped the first.
        QCOMPARE(call(QStringLiteral("ProgramFolder")).arguments().value(0).toString(),
                 canonical(first.appFolder()));
    }
};

// Creates a non-GUI application for the test process; windows and tray icons are checked only
// through the harness.
QTEST_GUILESS_MAIN(TestScriptedAlerts)
#include "tst_scriptedalerts.moc"
