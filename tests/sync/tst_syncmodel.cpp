/*
 * Runs the sync model test. ModelServer hides which server is used: InMemory for the faulty runs
 * and OnARealServer for the live ones. Model drives three SyncMachines and the phone by seeded
 * random steps. It routes every sync through a CuttingDavTransport wrapped around the server's
 * wire, and it records each id made or deleted plus a log of every step. TestSyncModel::check runs
 * the order the checks depend on: faults on, the random steps, faults off, two uncut rounds of
 * syncs, then comparisons of machines and server, and a last sync per machine that must send only
 * PROPFIND.
 */
#include "support/caldavserver.h"
#include "support/cuttingdavtransport.h"
#include "support/davoutcome.h"
#include "support/memorycaldavserver.h"
#include "support/syncmachine.h"
#include "sync/caldavcollection.h"
#include "sync/calendarentries.h"
#include "sync/networkdavtransport.h"

#include <QRandomGenerator>
#include <QRegularExpression>
#include <QSet>
#include <QTest>

#include <memory>

// A model of the sync, seeded and repeatable: three machines and a phone add, change, delete and reorder
// alerts, with syncs between them in random order, against a server in memory that answers 412 and 503,
// leaves entries out of its answers and sends its changes in small pages, and whose syncs are cut between
// any two requests. After the faults stop and everyone syncs twice: every machine holds the same alerts in
// the same order as the server, nothing is doubled, nothing is lost but what someone deleted, and a further
// sync has nothing to do. A failing run prints its seed. A shorter run does the same against Radicale,
// Xandikos and SabreDAV on 127.0.0.1, with cuts as its only faults.
namespace {

// The server the model runs against: its calendar, the wire the machines sync through, and the phone's
// hands on it.
class ModelServer {
public:
    virtual ~ModelServer() = default;
    virtual QUrl calendar() const = 0;
    virtual DavTransport& wire() = 0;
    virtual void add(const QString& name, const QByteArray& text) = 0;
    virtual void change(const QString& name, const QByteArray& text) = 0;
    virtual void remove(const QString& name) = 0;
    virtual QMap<QString, QByteArray> entries() = 0; // by name
    // Does nothing by default, so only a server that overrides it gets faults; OnARealServer does
    // not, which leaves cuts as its only faults.
    virtual void faults(bool) {}
};

class InMemory final : public ModelServer {
public:
    // The seed goes to the server too, so its random faults replay with the model's choices.
    explicit InMemory(quint32 seed) : server_(QUrl(QStringLiteral("https://dav.example.org/cal/")), seed) {}
    // This must be the same address the server was built with, since machines link to it and names
    // are resolved against it.
    QUrl calendar() const override { return QUrl(QStringLiteral("https://dav.example.org/cal/")); }
    DavTransport& wire() override { return server_; }
    void add(const QString& name, const QByteArray& text) override { server_.add(name, text); }
    void change(const QString& name, const QByteArray& text) override {
        server_.change(calendar().resolved(QUrl(name)), text);
    }
    void remove(const QString& name) override { server_.remove(calendar().resolved(QUrl(name))); }
    // Keeps only each entry's text, under the same key the server uses.
    QMap<QString, QByteArray> entries() override {
        QMap<QString, QByteArray> texts;
        for (auto it = server_.entries().cbegin(); it != server_.entries().cend(); ++it)
            texts.insert(it.key(), it->text);
        return texts;
    }
    // When on, the server answers 412 with probability 0.1 and 503 with probability 0.05, leaves
    // out an entry with probability 0.1, and sends pages of 3. When off, every one of these is set
    // back to 0.
    void faults(bool on) override {
        server_.faults.spurious412 = on ? 0.1 : 0;
        server_.faults.unavailable = on ? 0.05 : 0;
        server_.faults.leftOut = on ? 0.1 : 0;
        server_.faults.pageSize = on ? 3 : 0;
    }

private:
    MemoryCalDavServer server_;
};

// Radicale, Xandikos or SabreDAV, started for the run; the phone writes with plain HTTP requests.
class OnARealServer final : public ModelServer {
public:
    explicit OnARealServer(CalDavServer::Kind kind)
        : server_(kind, {{QStringLiteral("marie"), QStringLiteral("secret")}}) {}
    // Starts the server, makes the calendar "modele" for marie, and builds the authenticated
    // transport on it. Returns false with why filled in when the server will not start, and false
    // when no calendar address came back.
    bool start(QString* why) {
        if (!server_.start(why))
            return false;
        calendar_ =
            server_.makeCalendar(QStringLiteral("marie"), QStringLiteral("secret"), QStringLiteral("modele"));
        transport_ = std::make_unique<NetworkDavTransport>(NetworkDavTransport::Credentials{
            QStringLiteral("marie"), QStringLiteral("secret"), calendar_, {}});
        return !calendar_.isEmpty();
    }
    QUrl calendar() const override { return calendar_; }
    DavTransport& wire() override { return *transport_; }
    void add(const QString& name, const QByteArray& text) override { put(name, text); }
    void change(const QString& name, const QByteArray& text) override { put(name, text); }
    // The delete carries the entry's current etag, which etagOf may fetch by listing the whole
    // calendar first.
    void remove(const QString& name) override {
        DavOutcome<DavNothing> removed;
        CalDavCollection collection(*transport_, clock_, calendar_);
        collection.remove(calendar_.resolved(QUrl(name)), etagOf(name), removed.callback());
        QVERIFY(removed.arrived());
    }
    // Lists the members, then fetches all their bodies in one request. Returns an empty map if
    // either step has not arrived or was refused; otherwise it also refreshes the etag cache,
    // keyed by file name.
    QMap<QString, QByteArray> entries() override {
        CalDavCollection collection(*transport_, clock_, calendar_);
        DavOutcome<DavListing> listing;
        collection.listMembers(listing.callback());
        QMap<QString, QByteArray> texts;
        if (!listing.arrived() || !listing.result->ok())
            return texts;
        QList<QUrl> hrefs;
        for (const DavMember& member : listing.value().members)
            hrefs << member.href;
        DavOutcome<DavBodies> bodies;
        collection.fetchBodies(hrefs, bodies.callback());
        if (!bodies.arrived() || !bodies.result->ok())
            return texts;
        // Cleared only after the bodies came, so a failed listing leaves the previous etags in
        // place.
        etags_.clear();
        for (const DavBody& body : bodies.value().found) {
            texts.insert(body.href.fileName(), body.calendar);
            etags_.insert(body.href.fileName(), body.etag);
        }
        return texts;
    }

private:
    // On a miss, refreshes the cache through entries(). Returns an empty string when the name is
    // still not on the server, which put takes as "create".
    QString etagOf(const QString& name) {
        if (!etags_.contains(name))
            (void)entries();
        return etags_.value(name);
    }
    // Creates when no etag is known and updates against the known one otherwise.
    void put(const QString& name, const QByteArray& text) {
        CalDavCollection collection(*transport_, clock_, calendar_);
        const QString etag = etagOf(name);
        DavOutcome<DavWritten> written;
        if (etag.isEmpty())
            collection.create(calendar_.resolved(QUrl(name)), text, written.callback());
        else
            collection.update(calendar_.resolved(QUrl(name)), etag, text, written.callback());
        QVERIFY(written.arrived());
        // The write gave the entry a new etag, so the cached one is dropped and the next etagOf
        // fetches it again.
        etags_.remove(name);
    }

    CalDavServer server_;
    QUrl calendar_;
    std::unique_ptr<NetworkDavTransport> transport_;
    // Only serves the CalDavCollections built for the phone's requests.
    FakeClock clock_;
    // Etags by file name, filled by entries() and emptied entry by entry after each write.
    QHash<QString, QString> etags_;
};

// Every alert's message is "<who><n>.<version>": who made it and which alert it is, and its version.
QString idOf(const QString& message) {
    return message.section(QLatin1Char('.'), 0, 0);
}

// Builds a daily event in the phone's style. The minute sets the start, e.g. 7 gives
// DTSTART:20261214T090700. The end stays at 10:00.
QByteArray phoneEvent(const QString& uid, const QString& summary, int minute) {
    const QString start =
        QStringLiteral("20261214T09%1").arg(minute, 2, 10, QLatin1Char('0')) + QStringLiteral("00");
    return QStringLiteral(
               "BEGIN:VCALENDAR\r\nVERSION:2.0\r\nPRODID:-//Phone//FR\r\nBEGIN:VEVENT\r\nUID:%1\r\n"
               "DTSTAMP:20261201T080000Z\r\nCREATED:20261201T080000Z\r\nDTSTART:%2\r\n"
               "DTEND:20261214T100000\r\nRRULE:FREQ=DAILY\r\nSUMMARY:%3\r\n"
               "CATEGORIES:Travail\r\nEND:VEVENT\r\nEND:VCALENDAR\r\n")
        .arg(uid, start, summary)
        .toUtf8();
}

// Owns the three machines and the cutting wire. It keeps made_ and deleted_ so check can tell a
// lost alert from one someone deleted, and log so a failure can be replayed by reading.
class Model {
public:
    // wire_ is built from server.wire(), so every sync of every machine passes through the one
    // cutting transport.
    Model(quint32 seed, ModelServer& server) : random_(seed), server_(server), wire_(server.wire()) {
        for (int m = 0; m < 3; ++m) {
            machines_.push_back(std::make_unique<SyncMachine>());
            SyncMachine& machine = *machines_.back();
            machine.name = QStringLiteral("m%1").arg(m);
            machine.write(QList<AlertRow>{});
            machine.linkTo(server.calendar().toString());
        }
        // A launch stays on its machine, in its place.
        machines_[0]->write(QList<AlertRow>{{"Tous", "Start", "Lancer:/usr/bin/xterm"}});
    }

    SyncMachine& machine(int m) { return *machines_[m]; }
    ModelServer& server() { return server_; }
    const QSet<QString>& deleted() const { return deleted_; }
    const QSet<QString>& made() const { return made_; }
    QString log;

    void faults(bool on) {
        server_.faults(on);
        faultsOn_ = on;
    }

    // actor 3, one time in four, is the phone. For a machine, what 0–3 syncs, 4–5 adds, 6 deletes,
    // 7–8 change and 9 moves. Any edit falls back to adding when the machine has no travelling
    // alert.
    void step() {
        const int actor = int(random_.bounded(4));
        if (actor == 3)
            return phoneStep();
        SyncMachine& machine = *machines_[actor];
        const int what = int(random_.bounded(10));
        if (what < 4)
            return sync(actor);
        QList<AlertRecord> records = machine.records();
        QList<int> travelling;
        for (int i = 0; i < records.size(); ++i)
            if (!records[i].MessageField.startsWith(QStringLiteral("Lancer:")))
                travelling << i;
        if (what < 6 || travelling.isEmpty()) {
            // e.g. on m1 with counter_ at 4 this gives "m1n5", first written as "m1n5.1". counter_
            // is shared by ids and versions, so no two are equal.
            const QString id = QStringLiteral("%1n%2").arg(machine.name).arg(++counter_);
            made_.insert(id);
            // bounded(size + 1) allows every slot, the end included.
            records.insert(int(random_.bounded(int(records.size()) + 1)), alert(id + QStringLiteral(".1")));
            log += QStringLiteral("%1 adds %2; ").arg(machine.name, id);
        } else {
            const int at = travelling[int(random_.bounded(int(travelling.size())))];
            const QString message = records[at].MessageField.trimmed();
            if (what == 6) {
                deleted_.insert(idOf(message));
                records.removeAt(at);
                log += QStringLiteral("%1 deletes %2; ").arg(machine.name, message);
            } else if (what < 9) {
                // Keeps the id and takes a fresh version, e.g. "m0n3.1" with counter_ at 8 becomes
                // "m0n3.9". The alert's time is kept.
                const QString changed = QStringLiteral("%1.%2").arg(idOf(message)).arg(++counter_);
                records[at] = alert(changed, records[at].TimeField.trimmed());
                log += QStringLiteral("%1 changes %2 to %3; ").arg(machine.name, message, changed);
            } else {
                const AlertRecord moved = records.takeAt(at);
                records.insert(int(random_.bounded(int(records.size()) + 1)), moved);
                log += QStringLiteral("%1 moves %2; ").arg(machine.name, message);
            }
        }
        machine.write(records);
    }

    // With faults on and mayBeCut, one sync in five is cut after 1 to 12 requests. run is told
    // through the lambda whether the wire was cut, and mend restores the wire before the next
    // sync. An empty outcome means cut and is logged as "(cut)".
    void sync(int m, bool mayBeCut = true) {
        SyncMachine& machine = *machines_[m];
        const bool cut = mayBeCut && faultsOn_ && random_.bounded(5) == 0;
        if (cut)
            wire_.cutAfter(1 + int(random_.bounded(12)), random_.bounded(2) == 0);
        // The true argument and the cut test are passed on each call, so a cut wire makes run end
        // with no outcome.
        const auto outcome = machine.run(wire_, true, [&] { return wire_.cut(); });
        wire_.mend();
        // Each alert is shown as uid/first six hex digits of its digest/etag, plus the pending
        // digest when a change waits to be sent.
        if (qEnvironmentVariableIsSet("ILVANE_MODEL_STATES")) {
            QStringList known;
            for (const SyncedAlert& a : machine.state().alerts)
                known << QStringLiteral("%1/%2/%3%4")
                             .arg(a.uid, QString::fromLatin1(a.digest.toHex().left(6)), a.etag,
                                  a.pending ? QStringLiteral("/pending ") +
                                                  QString::fromLatin1(a.pending->digest.toHex().left(6))
                                            : QString());
            log += QStringLiteral("{state %1 token %2} ").arg(known.join(' '), machine.state().syncToken);
        }
        log += QStringLiteral("%1 syncs%2; ")
                   .arg(machine.name, !outcome             ? QStringLiteral(" (cut)")
                                      : outcome->refused() ? QStringLiteral(" (refused)")
                                                           : QString());
        if (qEnvironmentVariableIsSet("ILVANE_MODEL_DEBUG") && outcome && *outcome)
            log += QStringLiteral("[%1 sent, %2 received, %3+%4 deleted, %5 conflicts: %6] ")
                       .arg((*outcome)->sent)
                       .arg((*outcome)->received)
                       .arg((*outcome)->deletedHere)
                       .arg((*outcome)->deletedThere)
                       .arg((*outcome)->conflicts)
                       .arg(machine.messages().join(','));
        // Kept so check can look at the outcome of its own final syncs.
        lastOutcome = outcome;
    }
    std::optional<Refusable<SyncResult>> lastOutcome;

private:
    // Without a time, picks one from 07:00 to 18:59: bounded(12) gives 0–11, plus 7.
    AlertRecord alert(const QString& message, const QString& time = {}) {
        const QString at = time.isEmpty() ? QStringLiteral("%1:%2")
                                                .arg(7 + random_.bounded(12), 2, 10, QLatin1Char('0'))
                                                .arg(random_.bounded(60), 2, 10, QLatin1Char('0'))
                                          : time;
        return AlertRecord::fromTexts(QStringLiteral("jours"), at, message);
    }

    // Reads the server afresh at every step. what 0, or an empty calendar, adds; 1 deletes; 2
    // renames. An entry that reads as no alert makes the step do nothing.
    void phoneStep() {
        const QMap<QString, QByteArray> entries = server_.entries();
        const int what = int(random_.bounded(3));
        if (what == 0 || entries.isEmpty()) {
            const QString id = QStringLiteral("p%1").arg(++counter_);
            made_.insert(id);
            server_.add(id + QStringLiteral(".ics"),
                        phoneEvent(id + QStringLiteral("@phone"), id + QStringLiteral(".1"),
                                   int(random_.bounded(60))));
            log += QStringLiteral("phone adds %1; ").arg(id);
            return;
        }
        // QMap keys come sorted, so the same seed picks the same entry.
        const QString name = entries.keys().at(int(random_.bounded(int(entries.size()))));
        const RemoteVersion version =
            CalendarEntries::versionOf({server_.calendar().resolved(QUrl(name)), {}, entries[name]});
        if (!version.alert)
            return;
        const QString message = version.alert->MessageField.trimmed();
        if (what == 1) {
            deleted_.insert(idOf(message));
            server_.remove(name);
            log += QStringLiteral("phone deletes %1; ").arg(message);
            return;
        }
        // The phone renames it, as any calendar program rewrites an event's summary.
        const QString changed = QStringLiteral("%1.%2").arg(idOf(message)).arg(++counter_);
        // Rewrites the SUMMARY line up to its CRLF, e.g. "SUMMARY:p5.1" becomes "SUMMARY:p5.9",
        // and leaves the rest of the text as the phone had it.
        QByteArray text = entries[name];
        const qsizetype at = text.indexOf("SUMMARY:");
        const qsizetype end = text.indexOf("\r\n", at);
        text.replace(at, end - at, "SUMMARY:" + changed.toUtf8());
        server_.change(name, text);
        log += QStringLiteral("phone changes %1 to %2; ").arg(message, changed);
    }

    // Every choice in the model comes from this generator, so one seed replays a whole run.
    QRandomGenerator random_;
    ModelServer& server_;
    CuttingDavTransport wire_;
    std::vector<std::unique_ptr<SyncMachine>> machines_;
    QSet<QString> deleted_;
    QSet<QString> made_;
    int counter_ = 0;
    // Gates the cuts in sync, apart from the server's own faults.
    bool faultsOn_ = false;
};

// Trimmed messages of the non-launch rows, in the machine's order, since check compares the order
// too.
QStringList travellingMessages(const SyncMachine& machine) {
    QStringList messages;
    for (const AlertRecord& record : machine.records())
        if (!record.MessageField.startsWith(QStringLiteral("Lancer:")))
            messages << record.MessageField.trimmed();
    return messages;
}

// Entries come in name order, not alert order, so check sorts both sides before comparing. An
// unreadable entry shows up as "(illisible: reason)" and fails the comparison.
QStringList serverMessages(ModelServer& server) {
    QStringList messages;
    for (const QByteArray& text : server.entries()) {
        const RemoteVersion version = CalendarEntries::versionOf({server.calendar(), {}, text});
        messages << (version.alert ? version.alert->MessageField.trimmed()
                                   : QStringLiteral("(illisible: %1)").arg(version.alert.reason()));
    }
    return messages;
}

} // namespace

class TestSyncModel : public QObject {
    Q_OBJECT

    void check(ModelServer& server, quint32 seed, int steps) {
        Model model(seed, server);
        // Faults are on unless ILVANE_MODEL_FAULTS is "0".
        model.faults(qEnvironmentVariable("ILVANE_MODEL_FAULTS") != QLatin1String("0"));
        for (int i = 0; i < steps; ++i)
            model.step();
        // Two rounds of uncut syncs are needed: a change sent by m2 in round one reaches m0 and m1
        // only in round two.
        model.faults(false);
        for (int round = 0; round < 2; ++round)
            for (int m = 0; m < 3; ++m)
                model.sync(m, false);
        const QString context = QStringLiteral("seed %1: %2").arg(seed).arg(model.log);

        if (qEnvironmentVariableIsSet("ILVANE_MODEL_DEBUG")) {
            for (int m = 0; m < 3; ++m) {
                qDebug() << "machine" << m << travellingMessages(model.machine(m));
                for (const SyncedAlert& a : model.machine(m).state().alerts)
                    qDebug() << "  " << a.uid << (a.order ? *a.order : -1) << a.stamp << a.etag << a.position;
            }
            const QMap<QString, QByteArray> entries = model.server().entries();
            for (auto it = entries.cbegin(); it != entries.cend(); ++it) {
                const RemoteVersion v =
                    CalendarEntries::versionOf({model.server().calendar().resolved(QUrl(it.key())), {}, *it});
                qDebug() << "server" << it.key() << (v.order ? *v.order : -1) << v.stamp
                         << (v.alert ? v.alert->MessageField.trimmed() : QString());
            }
            qDebug().noquote() << model.log;
        }
        // The checks: all machines hold the same order; the server holds the same set; no id
        // appears twice; each made id is present or was deleted; the launch stays on machine 0.
        const QStringList first = travellingMessages(model.machine(0));
        for (int m = 1; m < 3; ++m)
            QVERIFY2(travellingMessages(model.machine(m)) == first,
                     qPrintable(QStringLiteral("machine 0: %1\nmachine %2: %3\n%4")
                                    .arg(first.join(','))
                                    .arg(m)
                                    .arg(travellingMessages(model.machine(m)).join(','), context)));
        QStringList there = serverMessages(model.server());
        there.sort();
        QStringList here = first;
        here.sort();
        QVERIFY2(there == here, qPrintable(QStringLiteral("server: %1\nmachines: %2\n%3")
                                               .arg(there.join(','), here.join(','), context)));
        QSet<QString> ids;
        for (const QString& message : first) {
            QVERIFY2(!ids.contains(idOf(message)),
                     qPrintable(context + QStringLiteral("\ndoubled: ") + message));
            ids.insert(idOf(message));
        }
        for (const QString& id : model.made())
            QVERIFY2(ids.contains(id) || model.deleted().contains(id),
                     qPrintable(context + QStringLiteral("\nlost: ") + id));
        QVERIFY2(model.machine(0).messages().contains(QStringLiteral("Lancer:/usr/bin/xterm")),
                 qPrintable(context));
        // And then nothing to do: one question each.
        for (int m = 0; m < 3; ++m) {
            // Must be refused neither by a cut nor by the server, and must ask only PROPFIND, so
            // after the two rounds nothing is left to send or fetch.
            model.sync(m, false);
            QVERIFY2(
                model.lastOutcome && *model.lastOutcome,
                qPrintable(context + QStringLiteral("\nlast sync: ") +
                           (model.lastOutcome && model.lastOutcome->refused() ? model.lastOutcome->reason()
                                                                              : QString())));
            QVERIFY2(model.machine(m).lastMethods == QStringList{"PROPFIND"},
                     qPrintable(context + QStringLiteral("\nfurther sync of %1: ").arg(m) +
                                model.machine(m).lastMethods.join(',')));
        }
    }

private slots:
    void everyoneEndsWithTheSameAlerts_data() {
        QTest::addColumn<quint32>("seed");
        // ILVANE_MODEL_SEED replays one run with that seed; otherwise seeds 1 to 24 run.
        const quint32 first = qEnvironmentVariableIsSet("ILVANE_MODEL_SEED")
                                  ? quint32(qEnvironmentVariableIntValue("ILVANE_MODEL_SEED"))
                                  : 1;
        const int runs = qEnvironmentVariableIsSet("ILVANE_MODEL_SEED") ? 1 : 24;
        for (int i = 0; i < runs; ++i)
            QTest::addRow("seed %u", first + quint32(i)) << first + quint32(i);
    }
    void everyoneEndsWithTheSameAlerts() {
        QFETCH(quint32, seed);
        InMemory server(seed);
        // 80 random steps against the faulty server in memory.
        check(server, seed, 80);
    }

    // The same, shorter, against real servers; cuts are their only faults.
    void onRealServersToo_data() {
        QTest::addColumn<int>("kind");
        QTest::addColumn<quint32>("seed");
        for (const auto kind :
             {CalDavServer::Kind::Radicale, CalDavServer::Kind::Xandikos, CalDavServer::Kind::Sabre})
            for (quint32 seed : {1u, 2u})
                QTest::addRow("%s, seed %u", qPrintable(CalDavServer::name(kind)), seed) << int(kind) << seed;
    }
    // 30 steps each; a server that fails to start fails the row with its reason.
    void onRealServersToo() {
        QFETCH(int, kind);
        QFETCH(quint32, seed);
        OnARealServer server{CalDavServer::Kind(kind)};
        QString why;
        QVERIFY2(server.start(&why), qPrintable(why));
        check(server, seed, 30);
    }
};

// Runs the test without a GUI application.
QTEST_GUILESS_MAIN(TestSyncModel)
#include "tst_syncmodel.moc"
