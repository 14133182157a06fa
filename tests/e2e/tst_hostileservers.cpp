#include "commandlinemachine.h"
#include "harness.h"
#include "support/caldavserver.h"
#include "support/secretservicesession.h"

#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

namespace {

const QString User = QStringLiteral("marie");
const QString Password = QStringLiteral("mot de passe de Marie");

// tests/support/hostile_caldav.py, started as a proxy in front of a real server or as a listener that only
// keeps what reaches it; stopped with this object.
class HostileServer {
public:
    // A proxy on 127.0.0.1 in front of `upstream`.
    static std::unique_ptr<HostileServer> proxy(const QUrl& upstream) {
        auto server = std::unique_ptr<HostileServer>(new HostileServer);
        server->setMode(QStringLiteral("pass"));
        if (!server->start(
                {QStringLiteral("proxy"), upstream.toString(), server->modeFile(), server->logFile()}))
            return {};
        return server;
    }
    // A listener on 127.0.0.2, that challenges for a password or not.
    static std::unique_ptr<HostileServer> elsewhere(bool challenge) {
        auto server = std::unique_ptr<HostileServer>(new HostileServer);
        if (!server->start({QStringLiteral("catch"), server->logFile(), QStringLiteral("127.0.0.2"),
                            challenge ? QStringLiteral("yes") : QStringLiteral("no")}))
            return {};
        return server;
    }
    ~HostileServer() {
        process_.kill();
        process_.waitForFinished(5000);
    }

    QUrl url(const QString& path) const {
        return QUrl(QStringLiteral("http://%1:%2%3").arg(host_).arg(port_).arg(path));
    }
    void setMode(const QString& mode) {
        QFile file(modeFile());
        if (file.open(QIODevice::WriteOnly | QIODevice::Truncate))
            file.write(mode.toUtf8() + '\n');
    }
    // The requests that reached it, in order.
    QList<QJsonObject> requests() const {
        QFile file(logFile());
        QList<QJsonObject> found;
        if (!file.open(QIODevice::ReadOnly))
            return found;
        for (const QByteArray& line : file.readAll().split('\n'))
            if (!line.isEmpty())
                found << QJsonDocument::fromJson(line).object();
        return found;
    }
    int count(const QString& method) const {
        int found = 0;
        for (const QJsonObject& request : requests())
            found += request.value(QStringLiteral("method")).toString() == method;
        return found;
    }
    void forget() { QFile::remove(logFile()); }

private:
    HostileServer() = default;
    QString modeFile() const { return folder_.filePath(QStringLiteral("mode")); }
    QString logFile() const { return folder_.filePath(QStringLiteral("requests.jsonl")); }

    bool start(const QStringList& arguments) {
        host_ = arguments.first() == QLatin1String("catch") ? QStringLiteral("127.0.0.2")
                                                            : QStringLiteral("127.0.0.1");
        process_.start(QStringLiteral("/usr/bin/python3"),
                       QStringList{QStringLiteral(ILVANE_TEST_SUPPORT "/hostile_caldav.py")} + arguments);
        if (!process_.waitForStarted(10000))
            return false;
        QElapsedTimer waited;
        waited.start();
        while (!process_.canReadLine() && waited.elapsed() < 20000)
            process_.waitForReadyRead(200);
        port_ = process_.readLine().trimmed().toInt();
        return port_ > 0;
    }

    QTemporaryDir folder_;
    QProcess process_;
    QString host_;
    int port_ = 0;
};

// The largest resident size that the program's sync helper (a child of `command`) reached, in kB, read
// while it runs.
class HelperMemory {
public:
    void look(qint64 parent) {
        QDirIterator processes(QStringLiteral("/proc"), QDir::Dirs | QDir::NoDotAndDotDot);
        while (processes.hasNext()) {
            const QString folder = processes.next();
            QFile status(folder + QStringLiteral("/status"));
            if (!status.open(QIODevice::ReadOnly))
                continue;
            const QByteArray text = status.readAll();
            if (!text.startsWith("Name:\tilvane-calendar") ||
                !text.contains("\nPPid:\t" + QByteArray::number(parent) + '\n'))
                continue;
            for (const QByteArray& line : text.split('\n'))
                if (line.startsWith("VmHWM:"))
                    peakKb = qMax(peakKb, line.mid(6).trimmed().split(' ').first().toLongLong());
        }
    }
    qint64 peakKb = 0;
};

// A sync from the command line, the helper's memory watched meanwhile.
Machine::Finished watchedSync(Machine& machine, HelperMemory& memory) {
    std::unique_ptr<QProcess> command = machine.sandbox.startAnother({QStringLiteral("--synchroniser")});
    command->closeWriteChannel();
    QElapsedTimer waited;
    waited.start();
    while (!command->waitForFinished(20)) {
        memory.look(command->processId());
        if (waited.elapsed() > 120000)
            return {-1, QStringLiteral("the sync did not end")};
    }
    return {command->exitStatus() == QProcess::NormalExit ? command->exitCode() : -1,
            QString::fromUtf8(command->readAll())};
}

QString stateCalendar(const Machine& machine) {
    return machine.stateAccount().value(QStringLiteral("calendar")).toString();
}

QList<AlertRow> appointments(int count) {
    QList<AlertRow> rows;
    for (int day = 1; day <= count; ++day)
        rows.append({QStringLiteral("%1/06/27").arg(day, 2, 10, QLatin1Char('0')), QStringLiteral("09:00"),
                     QStringLiteral("Rendez-vous %1").arg(day)});
    return rows;
}

} // namespace

// The real program against a calendar server that misbehaves: a proxy in front of Debian's radicale
// (tests/support/hostile_caldav.py) redirects elsewhere, sends without end, says every answer is cut short,
// refuses every write, or lists only part of the calendar. Whatever it does, the user's password and alerts
// go nowhere else, the sync ends, says what did not go through, and deletes nothing on the strength of an
// answer that is not whole.
class TestHostileServers : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() {
        QString why;
        QVERIFY2(keyring_.start(&why), qPrintable(why));
        QVERIFY2(radicale_.start(&why), qPrintable(why));
    }

    void aRedirectElsewhereGetsNothing_data() {
        QTest::addColumn<int>("code");
        QTest::addColumn<bool>("challenge");
        for (int code : {301, 302, 307, 308})
            for (bool challenge : {false, true})
                QTest::addRow("%d, %s", code, challenge ? "challenged there" : "no challenge there")
                    << code << challenge;
    }
    void aRedirectElsewhereGetsNothing() {
        QFETCH(int, code);
        QFETCH(bool, challenge);
        const QString name = QStringLiteral("redirection-%1-%2").arg(code).arg(challenge);
        const std::unique_ptr<HostileServer> elsewhere = HostileServer::elsewhere(challenge);
        QVERIFY(elsewhere);
        const QUrl calendar = calendarBehindTheProxy(name);
        QVERIFY(calendar.isValid());

        // Linked while the server behaves, and in step.
        Machine work(appointments(2));
        Machine::Finished done = work.link(calendar, User, Password);
        QVERIFY2(done.exitCode == 0, qPrintable(done.output));
        done = work.sync();
        QVERIFY2(done.exitCode == 0, qPrintable(done.output));
        const QString linked = stateCalendar(work);
        QCOMPARE(linked, calendar.toString());

        // The server now sends everyone to another address, over plain http.
        proxy_->setMode(QStringLiteral("redirect %1 %2").arg(code).arg(elsewhere->url({}).toString()));
        work.write(appointments(3));
        done = work.sync();
        QVERIFY2(done.exitCode == 3, qPrintable(done.output));
        QVERIFY2(done.output.startsWith(QStringLiteral("ilvane : ")), qPrintable(done.output));
        QCOMPARE(stateCalendar(work), linked);
        // A new link to it is refused too.
        Machine home({});
        done = home.link(calendar, User, Password);
        QVERIFY2(done.exitCode != 0, qPrintable(done.output));
        QVERIFY(!QFile::exists(home.statePath()));
        proxy_->setMode(QStringLiteral("pass"));

        QCOMPARE(elsewhere->requests().size(), 0);
        // The calendar still holds the two alerts it took, and the third arrives once it behaves.
        done = work.sync();
        QVERIFY2(done.exitCode == 0, qPrintable(done.output));
        QCOMPARE(CalDavServer::Phone::list(direct(name), User, Password).size(), 3);
    }

    // An answer that never ends is cut at its limit as it arrives: the sync ends, says so, and its process
    // never holds much more than the limit.
    void anAnswerWithoutEndIsCutAsItArrives() {
        const QUrl calendar = calendarBehindTheProxy(QStringLiteral("sans-fin"));
        Machine work(appointments(4));
        QCOMPARE(work.link(calendar, User, Password).exitCode, 0);
        HelperMemory usual;
        Machine::Finished done = watchedSync(work, usual);
        QVERIFY2(done.exitCode == 0, qPrintable(done.output));

        // Something changed there: the sync asks what.
        QVERIFY(addElsewhere(QStringLiteral("sans-fin")));
        proxy_->setMode(QStringLiteral("endless"));
        HelperMemory flooded;
        done = watchedSync(work, flooded);
        proxy_->setMode(QStringLiteral("pass"));
        QVERIFY2(done.exitCode == 3, qPrintable(done.output));
        QVERIFY2(done.output.contains(QStringLiteral("ilvane : ")), qPrintable(done.output));
        qInfo("peak of the sync's process: %lld kB for a usual sync, %lld kB against an endless answer",
              usual.peakKb, flooded.peakKb);
        QVERIFY(usual.peakKb > 0);
        // The answer's limit is 32 MB; the process may hold it once more while reading it, not more. Built
        // with AddressSanitizer, what it holds costs an eighth more, the sanitizer's shadow of it.
        qint64 boundKb = usual.peakKb + 2 * 32 * 1024 + 16 * 1024;
#ifdef __SANITIZE_ADDRESS__
        boundKb += 2 * 32 * 1024 / 8;
#endif
        QVERIFY2(flooded.peakKb < boundKb,
                 qPrintable(QStringLiteral("%1 kB, bound %2 kB").arg(flooded.peakKb).arg(boundKb)));
        QCOMPARE(work.alerts().size(), 4);
    }

    // Every page of changes says more are to come, each with a new token: the sync asks for a bounded
    // number of them, from the command line and in the running program alike.
    void pagesWithoutEndAreBounded() {
        const QUrl calendar = calendarBehindTheProxy(QStringLiteral("pages"));
        Machine work(appointments(3));
        QCOMPARE(work.link(calendar, User, Password).exitCode, 0);
        QCOMPARE(work.sync().exitCode, 0);

        QVERIFY(addElsewhere(QStringLiteral("pages")));
        proxy_->setMode(QStringLiteral("truncated"));
        proxy_->forget();
        const Machine::Finished done = work.sync();
        const int reports = proxy_->count(QStringLiteral("REPORT"));
        qInfo("%d reports, exit code %d: %s", reports, done.exitCode, qPrintable(done.output.trimmed()));
        QVERIFY2(done.exitCode == 0 || done.exitCode == 3, qPrintable(done.output));
        QVERIFY2(reports > 1 && reports <= 105, qPrintable(QString::number(reports)));
        QVERIFY(work.alerts().size() >= 3);

        // The running program: one sync's worth of pages, then it waits.
        QVERIFY(addElsewhere(QStringLiteral("pages")));
        proxy_->forget();
        work.sandbox.environment().insert(QStringLiteral("DISPLAY"), display_);
        QVERIFY(work.sandbox.start());
        QTest::qWait(20000);
        const int running = proxy_->count(QStringLiteral("REPORT"));
        work.sandbox.stop();
        proxy_->setMode(QStringLiteral("pass"));
        qInfo("%d reports in 20 s from the running program", running);
        QVERIFY2(running > 1 && running <= 2 * 105, qPrintable(QString::number(running)));
        QVERIFY(work.alerts().size() >= 3);
    }

    // A listing cut short names only some of the calendar's entries: nothing is deleted on its word.
    void aListingCutShortDeletesNothing() {
        const QUrl calendar = calendarBehindTheProxy(QStringLiteral("liste"));
        Machine work(appointments(5));
        QCOMPARE(work.link(calendar, User, Password).exitCode, 0);
        QCOMPARE(work.sync().exitCode, 0);
        const QStringList before = work.messages();

        QVERIFY(addElsewhere(QStringLiteral("liste")));
        proxy_->setMode(QStringLiteral("cut-listing"));
        const Machine::Finished done = work.sync();
        proxy_->setMode(QStringLiteral("pass"));
        QVERIFY2(done.exitCode == 0 || done.exitCode == 3, qPrintable(done.output));
        QVERIFY2(!done.output.contains(QStringLiteral("supprimée(s)")) ||
                     done.output.contains(QStringLiteral(" 0 supprimée(s)")),
                 qPrintable(done.output));
        qInfo("exit code %d: %s", done.exitCode, qPrintable(done.output.trimmed()));
        QCOMPARE(work.messages().mid(0, before.size()), before);
        QCOMPARE(CalDavServer::Phone::list(direct(QStringLiteral("liste")), User, Password).size(), 6);
        // With the server whole again, the other client's entry comes, and nothing goes.
        const Machine::Finished again = work.sync();
        QVERIFY2(again.exitCode == 0, qPrintable(again.output));
        QCOMPARE(work.messages(), before + QStringList{QStringLiteral("Ailleurs")});
    }

    // Every write refused (412): the sync says how many did not go through and ends with 3; the next one,
    // with the server behaving again, sends them.
    void refusedWritesAreNeverCalledSynced() {
        const QUrl calendar = calendarBehindTheProxy(QStringLiteral("refus"));
        Machine work(appointments(1));
        QCOMPARE(work.link(calendar, User, Password).exitCode, 0);
        QCOMPARE(work.sync().exitCode, 0);

        proxy_->setMode(QStringLiteral("refuse-writes"));
        work.write(appointments(5));
        Machine::Finished done = work.sync();
        proxy_->setMode(QStringLiteral("pass"));
        QVERIFY2(done.exitCode == 3, qPrintable(done.output));
        QVERIFY2(!done.output.contains(QStringLiteral("Synchronisé")), qPrintable(done.output));
        QVERIFY2(done.output.contains(QLatin1Char('4')), qPrintable(done.output));
        QCOMPARE(CalDavServer::Phone::list(direct(QStringLiteral("refus")), User, Password).size(), 1);

        done = work.sync();
        QVERIFY2(done.exitCode == 0, qPrintable(done.output));
        QCOMPARE(CalDavServer::Phone::list(direct(QStringLiteral("refus")), User, Password).size(), 5);
        QCOMPARE(work.alerts().size(), 5);
    }

    // Another client stored an entry whose summary holds a raw control character, which the server serves
    // inside its XML: that entry is left out and named, the others go through.
    void anUnreadableEntryStopsNoOther() {
        const QUrl calendar = calendarBehindTheProxy(QStringLiteral("illisible"));
        const QUrl server = direct(QStringLiteral("illisible"));
        const QByteArray odd =
            "BEGIN:VCALENDAR\r\nVERSION:2.0\r\nPRODID:-//Autre//FR\r\nBEGIN:VEVENT\r\n"
            "UID:odd@autre\r\nDTSTAMP:20261213T080000Z\r\nDTSTART:20270110T090000\r\n"
            "DURATION:PT30M\r\nSUMMARY:Appel \x1b[31m urgent\r\nEND:VEVENT\r\nEND:VCALENDAR\r\n";
        QCOMPARE(put(server.resolved(QUrl(QStringLiteral("odd.ics"))), odd), QByteArray("201"));
        const QByteArray plain = "BEGIN:VCALENDAR\r\nVERSION:2.0\r\nPRODID:-//Autre//FR\r\nBEGIN:VEVENT\r\n"
                                 "UID:plain@autre\r\nDTSTAMP:20261213T080000Z\r\nDTSTART:20270111T100000\r\n"
                                 "DURATION:PT30M\r\nSUMMARY:Dentiste\r\nEND:VEVENT\r\nEND:VCALENDAR\r\n";
        QCOMPARE(put(server.resolved(QUrl(QStringLiteral("plain.ics"))), plain), QByteArray("201"));

        Machine work(appointments(1));
        QCOMPARE(work.link(calendar, User, Password).exitCode, 0);
        Machine::Finished done = work.sync();
        QVERIFY2(done.exitCode == 0, qPrintable(done.output));
        QVERIFY2(done.output.contains(QStringLiteral("Appel")), qPrintable(done.output));
        QVERIFY2(!done.output.contains(QChar(0x1b)), qPrintable(done.output));
        // Both ways: the other entry came, and the alert of this machine reached the server.
        QVERIFY2(done.output.contains(QStringLiteral("1 envoyée(s), 1 reçue(s)")), qPrintable(done.output));
        QVERIFY(work.messages().contains(QStringLiteral("Dentiste")));
        QCOMPARE(work.alerts().size(), 2);
        done = work.sync();
        QVERIFY2(done.exitCode == 0, qPrintable(done.output));
    }

private:
    // A new calendar on radicale, and its address through the proxy.
    QUrl calendarBehindTheProxy(const QString& name) {
        if (!proxy_) {
            proxy_ = HostileServer::proxy(radicale_.base());
            if (!proxy_)
                return {};
        }
        proxy_->setMode(QStringLiteral("pass"));
        const QUrl made = radicale_.makeCalendar(User, Password, name);
        if (!made.isValid())
            return {};
        return proxy_->url(made.path());
    }
    QUrl direct(const QString& name) const {
        return radicale_.home(User).resolved(QUrl(name + QLatin1Char('/')));
    }
    // Another client adds an entry to the calendar, straight on the server.
    bool addElsewhere(const QString& name) {
        ++added_;
        const QByteArray uid = "ailleurs-" + QByteArray::number(added_);
        const QByteArray entry =
            "BEGIN:VCALENDAR\r\nVERSION:2.0\r\nPRODID:-//Autre//FR\r\nBEGIN:VEVENT\r\nUID:" + uid +
            "\r\nDTSTAMP:20261213T080000Z\r\nDTSTART:20270301T080000\r\n"
            "DURATION:PT30M\r\nSUMMARY:Ailleurs\r\nEND:VEVENT\r\nEND:VCALENDAR\r\n";
        return put(direct(name).resolved(QUrl(QString::fromLatin1(uid) + QStringLiteral(".ics"))), entry) ==
               "201";
    }
    static QByteArray put(const QUrl& url, const QByteArray& body) {
        QProcess python;
        python.start(QStringLiteral("/usr/bin/python3"),
                     {QStringLiteral(ILVANE_TEST_SUPPORT "/hostile_caldav.py"), QStringLiteral("put"),
                      url.toString(), User, Password});
        python.write(body);
        python.closeWriteChannel();
        python.waitForFinished(30000);
        return python.readAllStandardOutput().trimmed();
    }

    // The session's display, for the running program: the keyring's session takes it from the environment.
    const QString display_ = qEnvironmentVariable("DISPLAY");
    // Before any D-Bus connection: the programs find the test's own unlocked keyring on its bus.
    SecretServiceSession keyring_{SecretServiceSession::Kind::UnlockedKeyring};
    CalDavServer radicale_{CalDavServer::Kind::Radicale, {{User, Password}}};
    std::unique_ptr<HostileServer> proxy_;
    int added_ = 0;
};

QTEST_GUILESS_MAIN(TestHostileServers)
#include "tst_hostileservers.moc"
