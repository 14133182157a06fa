/*
 * Drives Reconciliation::plan with hand-built inputs and checks the plan it returns: the profile
 * afterwards, the server actions, the counts in its result, the alerts set aside, left out or left
 * unsettled, and the guard against many deletions. Each case builds three inputs: a SyncState as
 * the last sync left it, a local list of AlertRecord, and a RemoteView. The RemoteView reports on
 * each known alert, matched by index in state.alerts, and lists the entries added on the server.
 * Helpers in the anonymous namespace build records, synced entries and server versions with fixed
 * addresses and etags, and turn plans into short strings for comparison. The last case checks
 * OrderKeys::fit on its own.
 */
#include "store/profilefile.h"
#include "sync/orderkeys.h"
#include "sync/reconciliation.h"

#include <QTest>

// Lets these types travel as QTest data columns, which QFETCH then reads back.
Q_DECLARE_METATYPE(std::optional<qint64>)
Q_DECLARE_METATYPE(QList<AlertRecord>)

namespace {

// Builds a record from its three text fields through AlertRecord::fromTexts; every fixture below
// goes through it.
AlertRecord alert(const QString& date, const QString& time, const QString& message) {
    return AlertRecord::fromTexts(date, time, message);
}

// Meeting, MeetingHere and MeetingThere share their message and differ only in time, so messagesOf
// tells them apart as 09:00, 09:30 and 10:00.
const AlertRecord Coffee = alert(QStringLiteral("jours"), QStringLiteral("08:00"), QStringLiteral("Café"));
const AlertRecord Meeting =
    alert(QStringLiteral("jours"), QStringLiteral("09:00"), QStringLiteral("Réunion"));
const AlertRecord MeetingHere =
    alert(QStringLiteral("jours"), QStringLiteral("09:30"), QStringLiteral("Réunion"));
const AlertRecord MeetingThere =
    alert(QStringLiteral("jours"), QStringLiteral("10:00"), QStringLiteral("Réunion"));
// Launch, with a program as its message, is the alert launchesStayHere expects never to be sent.
const AlertRecord Launch =
    alert(QStringLiteral("Tous"), QStringLiteral("Start"), QStringLiteral("Lancer:/usr/bin/xterm"));

// Makes the state entry of an alert as a past sync would have left it. The uid and href both come
// from name, and the etag is always "1". The digest is taken from record, so a local copy equal to
// record reads as unchanged. order and position are the sort key and profile index given.
SyncedAlert synced(const AlertRecord& record, const QString& name, qint64 order, int position) {
    SyncedAlert alert;
    alert.uid = name + QStringLiteral("@ilvane");
    alert.href = QUrl(QStringLiteral("https://dav.example.org/cal/") + name + QStringLiteral(".ics"));
    alert.etag = QStringLiteral("\"1\"");
    alert.digest = digestOf(record);
    alert.order = order;
    alert.position = position;
    return alert;
}

// Makes what the server reports for an entry: the same href, uid and order key, with etag "2" so
// the report reads as a newer version. becomes is the record or refusal it now reads as. The label
// is fixed, so every left-out message in these cases starts with it.
RemoteVersion version(const SyncedAlert& of, const Refusable<AlertRecord>& becomes) {
    RemoteVersion version;
    version.href = of.href;
    version.etag = QStringLiteral("\"2\"");
    version.uid = of.uid;
    version.order = of.order;
    version.label = QStringLiteral("Événement « Réunion »");
    version.alert = becomes;
    return version;
}

// Reduces records to "message time" strings, trimmed, so a comparison shows which Meeting variant
// ended in the profile; MeetingHere gives "Réunion 09:30".
QStringList messagesOf(const QList<AlertRecord>& records) {
    QStringList messages;
    for (const AlertRecord& record : records)
        messages << record.MessageField.trimmed() + QLatin1Char(' ') + record.TimeField.trimmed();
    return messages;
}

// New uids count up from one for each call of options(), hrefs are built from the uid under the
// calendar address, and the last field leaves many deletions to be asked about.
Reconciliation::Options options() {
    // Held in a shared_ptr so every copy of the generator lambda advances the same counter, giving
    // nouvelle-1@ilvane, then nouvelle-2@ilvane.
    auto next = std::make_shared<int>(0);
    return {[next] { return QStringLiteral("nouvelle-%1@ilvane").arg(++*next); },
            [](const QString& uid) {
                return QUrl(QStringLiteral("https://dav.example.org/cal/") + uid + ".ics");
            },
            false};
}

// What the plan does, in words: the sends and deletions on the server. A removal is named by the alert
// of the state it stands for.
QStringList serverActions(const SyncPlan& plan, const SyncState& state = {}) {
    QStringList actions;
    for (const ServerAction& action : plan.actions) {
        if (action.kind == ServerAction::Kind::Remove) {
            // A removal is named by the part of its uid before '@', so the entry synced as
            // reunion@ilvane reads "remove reunion".
            QString uid = action.removal.uid;
            actions << QStringLiteral("remove ") + uid.section(QLatin1Char('@'), 0, 0);
            continue;
        }
        // Creates and updates are named by the trimmed message of the planned alert they point at;
        // action.alert is an index into plan.alerts.
        actions << (action.kind == ServerAction::Kind::Create ? QStringLiteral("create ")
                                                              : QStringLiteral("update ")) +
                       plan.alerts[action.alert].record.MessageField.trimmed();
    }
    Q_UNUSED(state);
    return actions;
}

} // namespace

// The decisions of a sync, from the profile, the state the last sync left and what the server holds.
class TestReconciliation : public QObject {
    Q_OBJECT

    // Two alerts in step; the second is the one each case changes.
    SyncState stateOfTwo() const {
        SyncState state;
        state.address = QStringLiteral("https://dav.example.org/cal/");
        // Keys one and two steps apart leave room between them, which arrivalsTakeTheirPlaceByKey
        // fills with a key of one and a half steps; 0 and 1 are the profile indices.
        state.alerts = {synced(Coffee, QStringLiteral("cafe"), OrderKeys::Step, 0),
                        synced(Meeting, QStringLiteral("reunion"), 2 * OrderKeys::Step, 1)};
        return state;
    }

private slots:
    // The three-way decision: what this machine did to the alert since the last sync, what the server did
    // to it, and what follows.
    void eachSideChangesOneAlert_data() {
        QTest::addColumn<QString>("here");        // same, changed, deleted
        QTest::addColumn<QString>("there");       // same, changed, same change, gone, unreadable
        QTest::addColumn<QStringList>("profile"); // afterwards: "message time"
        QTest::addColumn<QStringList>("actions"); // on the server
        // Counts the result must report: alerts taken from the server, alerts dropped from the
        // profile because the server lost them, and conflicts.
        QTest::addColumn<int>("received");
        QTest::addColumn<int>("deletedHere");
        QTest::addColumn<int>("conflicts");

        const QString coffee = QStringLiteral("Café 08:00");
        // clang-format off
        QTest::newRow("nothing on either side") << "same" << "same" << QStringList{coffee, "Réunion 09:00"} << QStringList{} << 0 << 0 << 0;
        QTest::newRow("changed there") << "same" << "changed" << QStringList{coffee, "Réunion 10:00"} << QStringList{} << 1 << 0 << 0;
        QTest::newRow("deleted there") << "same" << "gone" << QStringList{coffee} << QStringList{} << 0 << 1 << 0;
        // An unreadable version is a refusal rather than an alert: the local alert stays, and the
        // refusal's reason appears in result.leftOut.
        QTest::newRow("changed there into no alert: ours stays") << "same" << "unreadable" << QStringList{coffee, "Réunion 09:00"} << QStringList{} << 0 << 0 << 0;
        QTest::newRow("changed here") << "changed" << "same" << QStringList{coffee, "Réunion 09:30"} << QStringList{"update Réunion"} << 0 << 0 << 0;
        QTest::newRow("the same change on both sides") << "changed" << "same change" << QStringList{coffee, "Réunion 09:30"} << QStringList{} << 0 << 0 << 0;
        // Both sides changed: the profile takes MeetingThere, and MeetingHere is expected in
        // setAside.
        QTest::newRow("two changes: the server's wins") << "changed" << "changed" << QStringList{coffee, "Réunion 10:00"} << QStringList{} << 0 << 0 << 1;
        // The server no longer has the entry, so the local change goes out as a create rather than
        // an update.
        QTest::newRow("changed here, deleted there: the change wins") << "changed" << "gone" << QStringList{coffee, "Réunion 09:30"} << QStringList{"create Réunion"} << 0 << 0 << 0;
        QTest::newRow("deleted here") << "deleted" << "same" << QStringList{coffee} << QStringList{"remove reunion"} << 0 << 0 << 0;
        QTest::newRow("deleted here, changed there: the change wins") << "deleted" << "changed" << QStringList{coffee, "Réunion 10:00"} << QStringList{} << 1 << 0 << 0;
        QTest::newRow("deleted on both sides") << "deleted" << "gone" << QStringList{coffee} << QStringList{} << 0 << 0 << 0;
        QTest::newRow("only moved in the order there") << "same" << "reordered" << QStringList{coffee, "Réunion 09:00"} << QStringList{} << 0 << 0 << 0;
        QTest::newRow("deleted here, only moved there: the deletion stands") << "deleted" << "reordered" << QStringList{coffee} << QStringList{"remove reunion"} << 0 << 0 << 0;
        QTest::newRow("cancelled there") << "same" << "cancelled" << QStringList{coffee} << QStringList{} << 0 << 1 << 0;
        // Cancelled counts as gone there, so as in the row above the local change is sent again as
        // a create.
        QTest::newRow("changed here, cancelled there: the change wins, anew") << "changed" << "cancelled" << QStringList{coffee, "Réunion 09:30"} << QStringList{"create Réunion"} << 0 << 0 << 0;
        QTest::newRow("deleted here, cancelled there") << "deleted" << "cancelled" << QStringList{coffee} << QStringList{} << 0 << 0 << 0;
        // unknown means the server's state of the entry could not be learnt. A local change is
        // still sent as an update, while a local deletion is held in unsettled.
        QTest::newRow("unknown there: nothing concluded") << "same" << "unknown" << QStringList{coffee, "Réunion 09:00"} << QStringList{} << 0 << 0 << 0;
        QTest::newRow("changed here, unknown there: sent on its version") << "changed" << "unknown" << QStringList{coffee, "Réunion 09:30"} << QStringList{"update Réunion"} << 0 << 0 << 0;
        QTest::newRow("deleted here, unknown there: left for later") << "deleted" << "unknown" << QStringList{coffee} << QStringList{} << 0 << 0 << 0;
        // clang-format on
    }
    void eachSideChangesOneAlert() {
        QFETCH(QString, here);
        QFETCH(QString, there);
        QFETCH(QStringList, profile);
        QFETCH(QStringList, actions);
        QFETCH(int, received);
        QFETCH(int, deletedHere);
        QFETCH(int, conflicts);

        const SyncState state = stateOfTwo();
        // Coffee is always in the profile; here decides whether the second alert is Meeting, the
        // changed MeetingHere, or absent.
        QList<AlertRecord> local{Coffee};
        if (here == QStringLiteral("same"))
            local << Meeting;
        else if (here == QStringLiteral("changed"))
            local << MeetingHere;

        RemoteView remote;
        // Both entries are still on the server; a default Known report is what the row "same"
        // relies on to mean untouched.
        remote.serverCount = 2;
        remote.known = {RemoteView::Known{}, RemoteView::Known{}};
        // Only the second entry's report varies with the row.
        RemoteView::Known& known = remote.known[1];
        if (there == QStringLiteral("gone")) {
            known.kind = RemoteView::Known::Kind::Gone;
        } else if (there == QStringLiteral("unknown")) {
            known.kind = RemoteView::Known::Kind::Unknown;
        } else if (there == QStringLiteral("reordered")) {
            // reordered reports the same record under a new key of three steps, with the new etag;
            // no profile change is expected from it.
            known.kind = RemoteView::Known::Kind::Changed;
            known.version = std::make_shared<RemoteVersion>(version(state.alerts[1], Meeting));
            known.version->order = 3 * OrderKeys::Step;
        } else if (there == QStringLiteral("cancelled")) {
            known.kind = RemoteView::Known::Kind::Changed;
            known.version = std::make_shared<RemoteVersion>(
                version(state.alerts[1], Refusal{QStringLiteral("événement annulé")}));
            // withdrawn marks the entry as cancelled while it still exists on the server; the plan
            // is expected to treat it as a deletion and list it in leftOut.
            known.version->withdrawn = true;
        } else if (there != QStringLiteral("same")) {
            known.kind = RemoteView::Known::Kind::Changed;
            // "same change" makes the server hold exactly MeetingHere, which must not count as a
            // conflict; the only row left, unreadable, gets a refusal.
            const Refusable<AlertRecord> becomes =
                there == QStringLiteral("changed") ? Refusable<AlertRecord>(MeetingThere)
                : there == QStringLiteral("same change")
                    ? Refusable<AlertRecord>(MeetingHere)
                    : Refusable<AlertRecord>(Refusal{QStringLiteral("répétition mensuelle")});
            known.version = std::make_shared<RemoteVersion>(version(state.alerts[1], becomes));
        }

        const SyncPlan plan = Reconciliation::plan(local, state, remote, options());
        QCOMPARE(messagesOf(plan.profile), profile);
        QCOMPARE(serverActions(plan), actions);
        QCOMPARE(plan.result.received, received);
        QCOMPARE(plan.result.deletedHere, deletedHere);
        QCOMPARE(plan.result.conflicts, conflicts);
        // A conflict's local version is kept where the user can get it back.
        QCOMPARE(plan.setAside.size(), conflicts);
        if (conflicts)
            QCOMPARE(plan.setAside.first(), MeetingHere);
        // No row here removes enough alerts to trip the deletion guard.
        QVERIFY(!plan.tooManyDeletions);
        if (there == QStringLiteral("unreadable"))
            QCOMPARE(plan.result.leftOut, QStringList{"Événement « Réunion » : répétition mensuelle"});
        // A cancelled entry stays on the server, left out; its alert goes as on a deletion.
        if (there == QStringLiteral("cancelled")) {
            QCOMPARE(plan.leftOut.size(), 1);
            QCOMPARE(plan.result.leftOut, QStringList{"Événement « Réunion » : événement annulé"});
        }
        // What could not be learnt and was deleted here is kept, for the next sync to settle.
        QCOMPARE(plan.unsettled.size(),
                 int(here == QStringLiteral("deleted") && there == QStringLiteral("unknown")));
        // A removal goes with the server's version of the entry.
        for (const ServerAction& action : plan.actions)
            if (action.kind == ServerAction::Kind::Remove)
                QCOMPARE(action.removal.etag, there == QStringLiteral("reordered") ? QStringLiteral("\"2\"")
                                                                                   : QStringLiteral("\"1\""));
        // The synced alerts afterwards stand in the profile's order, at their places.
        for (const PlannedAlert& alert : plan.alerts)
            QCOMPARE(plan.profile.value(alert.afterwards.position), alert.record);
    }

    // New alerts on each side travel; the same new alert on both sides (or sent before a crash cut the sync
    // short) is paired rather than doubled.
    void newAlertsTravelAndEqualOnesArePaired() {
        // Coffee and Meeting stay untouched on both sides. The server adds theirs and both, while
        // the profile adds both and ours, so only ours may be created and only theirs received.
        SyncState state = stateOfTwo();
        const AlertRecord ours =
            alert(QStringLiteral("lundis"), QStringLiteral("07:00"), QStringLiteral("Piscine"));
        const AlertRecord theirs =
            alert(QStringLiteral("25/12/26"), QStringLiteral("Start"), QStringLiteral("Noël"));
        const AlertRecord both =
            alert(QStringLiteral("mardis"), QStringLiteral("12:00"), QStringLiteral("Déjeuner"));
        RemoteView remote;
        remote.known = {RemoteView::Known{}, RemoteView::Known{}};
        for (const auto& [record, name, order] :
             {std::tuple{theirs, QStringLiteral("noel"), 3 * OrderKeys::Step},
              std::tuple{both, QStringLiteral("dejeuner"), 4 * OrderKeys::Step}}) {
            // version copies only href, uid and order from this entry, so its position does not
            // matter here.
            SyncedAlert on = synced(record, name, order, 0);
            remote.added.append(version(on, record));
        }
        // Four entries on the server: the two known and the two added.
        remote.serverCount = 4;
        const SyncPlan plan = Reconciliation::plan({Coffee, Meeting, both, ours}, state, remote, options());
        QCOMPARE(serverActions(plan), QStringList{"create Piscine"});
        QCOMPARE(plan.result.received, 1);
        // Five alerts: Coffee, Meeting, ours, theirs, and both taken once.
        QCOMPARE(messagesOf(plan.profile).size(), 5);
        QVERIFY(messagesOf(plan.profile).contains(QStringLiteral("Noël Start")));
        QCOMPARE(messagesOf(plan.profile).count(QStringLiteral("Déjeuner 12:00")), 1);
        QCOMPARE(plan.alerts.size(), 5);
    }

    // An alert changed here keeps its entry, though alerts were added or deleted around it: it is told by
    // its place, or by the time or message it kept; then the server's change of it is a conflict, never a
    // second alert.
    void anAlertChangedAmongNewOnesKeepsItsEntry_data() {
        QTest::addColumn<QList<AlertRecord>>("local");
        QTest::addColumn<int>("conflicts");
        const AlertRecord renamed =
            alert(QStringLiteral("jours"), QStringLiteral("09:00"), QStringLiteral("Réunion d'équipe"));
        const AlertRecord added =
            alert(QStringLiteral("jours"), QStringLiteral("11:00"), QStringLiteral("Courrier"));
        const AlertRecord other =
            alert(QStringLiteral("jours"), QStringLiteral("12:00"), QStringLiteral("Déjeuner"));
        // In each row Meeting is gone from the profile and one changed alert takes its place.
        // renamed keeps the time 09:00 and MeetingHere keeps the message. The server's change to
        // MeetingThere must pair with it and make one conflict.
        QTest::newRow("in its place") << QList<AlertRecord>{Coffee, renamed} << 1;
        QTest::newRow("new ones before it") << QList<AlertRecord>{Coffee, added, other, renamed} << 1;
        QTest::newRow("new ones after it") << QList<AlertRecord>{Coffee, renamed, added, other} << 1;
        QTest::newRow("moved in time only") << QList<AlertRecord>{Coffee, added, MeetingHere, other} << 1;
    }
    void anAlertChangedAmongNewOnesKeepsItsEntry() {
        QFETCH(QList<AlertRecord>, local);
        QFETCH(int, conflicts);
        const SyncState state = stateOfTwo();
        RemoteView remote;
        remote.serverCount = 2;
        remote.known = {RemoteView::Known{}, RemoteView::Known{}};
        remote.known[1].kind = RemoteView::Known::Kind::Changed;
        remote.known[1].version = std::make_shared<RemoteVersion>(version(state.alerts[1], MeetingThere));
        const SyncPlan plan = Reconciliation::plan(local, state, remote, options());
        QCOMPARE(plan.result.conflicts, conflicts);
        // The server's version wins the conflict and appears once, never beside a second copy.
        QCOMPARE(messagesOf(plan.profile).count(QStringLiteral("Réunion 10:00")), 1);
        // The server's version replaces the changed alert, so the profile keeps its size.
        QCOMPARE(plan.profile.size(), local.size());
        // Only the alerts new here may be sent, as creates; the conflicted entry gets no update or
        // removal.
        for (const ServerAction& action : plan.actions)
            QVERIFY(action.kind == ServerAction::Kind::Create);
    }

    // Programs, media files and system actions never travel: they stay, in their place, and are counted.
    void launchesStayHere() {
        // An empty state and an empty RemoteView, so every alert here is new.
        SyncState state;
        state.address = QStringLiteral("https://dav.example.org/cal/");
        const SyncPlan plan = Reconciliation::plan({Coffee, Launch, Meeting}, state, RemoteView{}, options());
        // Café and Réunion are created, while Launch is only counted in staysHere.
        QCOMPARE(serverActions(plan), (QStringList{"create Café", "create Réunion"}));
        QCOMPARE(plan.result.staysHere, 1);
        // The profile comes back as it was, in the same order, and profileChanges is false since
        // nothing arrived.
        QCOMPARE(plan.profile, (QList<AlertRecord>{Coffee, Launch, Meeting}));
        QVERIFY(!plan.profileChanges);
    }

    // A profile that can hold one alert more takes the first arrival; the others stay on the server, told.
    void arrivalsBeyondTheProfileLimitStayOnTheServer() {
        SyncState state;
        state.address = QStringLiteral("https://dav.example.org/cal/");
        // Fills the profile to one short of ProfileFile::MaxAlerts with alerts that never travel,
        // so no creates appear.
        const QList<AlertRecord> full(ProfileFile::MaxAlerts - 1, Launch);
        RemoteView remote;
        // Three arrivals, all with key 0; only the first can fit.
        for (const QString& name : {QStringLiteral("un"), QStringLiteral("deux"), QStringLiteral("trois")})
            remote.added.append(
                version(synced(alert(QStringLiteral("jours"), QStringLiteral("08:00"), name), name, 0, 0),
                        alert(QStringLiteral("jours"), QStringLiteral("08:00"), name)));
        remote.serverCount = 3;
        const SyncPlan plan = Reconciliation::plan(full, state, remote, options());
        QCOMPARE(plan.profile.size(), ProfileFile::MaxAlerts);
        QCOMPARE(plan.result.received, 1);
        QCOMPARE(plan.result.leftOut.size(), 2);
        // The left-out text must contain this number, and it is printed if the check fails.
        QVERIFY2(plan.result.leftOut.first().contains(QStringLiteral("32767")),
                 qPrintable(plan.result.leftOut.first()));
        // Launch alerts stay here and the arrivals come from the server, so there is nothing to
        // send.
        QVERIFY(plan.actions.isEmpty());
    }

    // Alerts that arrive take their place by their keys: two machines end with the same order.
    void arrivalsTakeTheirPlaceByKey() {
        SyncState state = stateOfTwo();
        const AlertRecord between =
            alert(QStringLiteral("jours"), QStringLiteral("08:30"), QStringLiteral("Courrier"));
        RemoteView remote;
        remote.known = {RemoteView::Known{}, RemoteView::Known{}};
        // A key of one and a half steps falls between Coffee's one step and Meeting's two, so the
        // arrival lands between them in the profile.
        remote.added.append(
            version(synced(between, QStringLiteral("courrier"), OrderKeys::Step * 3 / 2, 0), between));
        const SyncPlan plan = Reconciliation::plan({Coffee, Meeting}, state, remote, options());
        QCOMPARE(plan.profile, (QList<AlertRecord>{Coffee, between, Meeting}));
        QVERIFY(plan.profileChanges);
        QVERIFY(plan.actions.isEmpty());
    }

    // The plan's alerts stand in the order of their keys, each at its place in the profile, and each send
    // names its own: arrivals that came out of order, and an alert new here that goes first.
    void thePlanListsItsAlertsInTheOrderOfTheirKeys() {
        SyncState state;
        state.address = QStringLiteral("https://dav.example.org/cal/");
        RemoteView remote;
        // The arrivals come with their keys out of order. The plan must still place un, deux and
        // trois by key after Coffee, which is new here and goes first.
        for (const auto& [name, key] :
             {std::pair{QStringLiteral("deux"), 2}, std::pair{QStringLiteral("trois"), 3},
              std::pair{QStringLiteral("un"), 1}}) {
            const AlertRecord record = alert(QStringLiteral("jours"), QStringLiteral("08:00"), name);
            remote.added.append(version(synced(record, name, key * OrderKeys::Step, 0), record));
        }
        remote.serverCount = 3;
        const SyncPlan plan = Reconciliation::plan({Coffee}, state, remote, options());
        QCOMPARE(messagesOf(plan.profile),
                 (QStringList{"Café 08:00", "un 08:00", "deux 08:00", "trois 08:00"}));
        QCOMPARE(plan.alerts.size(), 4);
        // Each planned alert sits at its own index in the profile, and its key sorts strictly
        // before the next one's.
        for (int k = 0; k < plan.alerts.size(); ++k) {
            QCOMPARE(plan.alerts[k].afterwards.position, k);
            QCOMPARE(plan.alerts[k].record, plan.profile[k]);
            if (k > 0)
                QVERIFY(plan.alerts[k - 1].afterwards.sortsBefore(plan.alerts[k].afterwards));
        }
        QCOMPARE(serverActions(plan), QStringList{"create Café"});
    }

    // The profile put in another order here: the keys follow, as few as can be.
    void aNewOrderHereIsSent() {
        SyncState state = stateOfTwo();
        // A third synced alert, MeetingThere at three steps, is moved before Meeting in the local
        // profile.
        state.alerts.append(synced(MeetingThere, QStringLiteral("autre"), 3 * OrderKeys::Step, 2));
        RemoteView remote;
        // Three default reports: the server left all three entries as they were.
        remote.known = QList<RemoteView::Known>(3);
        const SyncPlan plan = Reconciliation::plan({Coffee, MeetingThere, Meeting}, state, remote, options());
        QCOMPARE(plan.profile, (QList<AlertRecord>{Coffee, MeetingThere, Meeting}));
        // Putting one alert elsewhere takes one new key, so a single update is sent.
        QCOMPARE(plan.actions.size(), 1);
    }

    // A sync that would delete most alerts stops and asks, on either side.
    void manyDeletionsAreAskedFirst_data() {
        QTest::addColumn<bool>("here");
        QTest::newRow("the profile emptied") << true;
        QTest::newRow("the calendar emptied") << false;
    }
    void manyDeletionsAreAskedFirst() {
        QFETCH(bool, here);
        SyncState state;
        state.address = QStringLiteral("https://dav.example.org/cal/");
        QList<AlertRecord> profile;
        RemoteView remote;
        // Eight alerts are synced, in the profile and on the server. here empties the profile;
        // otherwise the server reports each alert as gone and counts none.
        for (int i = 0; i < 8; ++i) {
            const AlertRecord record =
                alert(QStringLiteral("jours"), QStringLiteral("08:%1").arg(i, 2, 10, QLatin1Char('0')),
                      QStringLiteral("Alerte %1").arg(i));
            state.alerts.append(synced(record, QStringLiteral("a%1").arg(i), (i + 1) * OrderKeys::Step, i));
            profile.append(record);
            RemoteView::Known known;
            if (!here)
                known.kind = RemoteView::Known::Kind::Gone;
            remote.known.append(known);
        }
        remote.serverCount = here ? 8 : 0;
        const SyncPlan plan =
            Reconciliation::plan(here ? QList<AlertRecord>{} : profile, state, remote, options());
        // With the default options, the plan flags the mass deletion instead of carrying it out.
        QVERIFY(plan.tooManyDeletions);
        Reconciliation::Options allowed = options();
        allowed.allowManyDeletions = true;
        // With allowManyDeletions set, the same inputs no longer raise the flag.
        QVERIFY(!Reconciliation::plan(here ? QList<AlertRecord>{} : profile, state, remote, allowed)
                     .tooManyDeletions);
    }

    void keysFitTheOrder_data() {
        QTest::addColumn<QList<std::optional<qint64>>>("keys");
        QTest::addColumn<int>("changed"); // how many keys change
        // nullopt is a key not yet given; the second column is the fewest changes fit may make.
        QTest::newRow("in order") << QList<std::optional<qint64>>{10, 20, 30} << 0;
        QTest::newRow("a new one at the end") << QList<std::optional<qint64>>{10, 20, std::nullopt} << 1;
        QTest::newRow("a new one between") << QList<std::optional<qint64>>{10, std::nullopt, 20} << 1;
        // 20 falls below 30, so one of the two must take a new key to restore the order.
        QTest::newRow("one moved") << QList<std::optional<qint64>>{10, 30, 20, 40} << 1;
        // No integer lies strictly between 10 and 11, so both given keys are renumbered along with
        // the new one.
        QTest::newRow("no room between") << QList<std::optional<qint64>>{10, std::nullopt, 11} << 3;
        QTest::newRow("all new") << QList<std::optional<qint64>>{std::nullopt, std::nullopt} << 2;
    }
    void keysFitTheOrder() {
        QFETCH(QList<std::optional<qint64>>, keys);
        QFETCH(int, changed);
        const QList<qint64> fitted = OrderKeys::fit(keys);
        QCOMPARE(fitted.size(), keys.size());
        int changes = 0;
        for (int i = 0; i < keys.size(); ++i) {
            // Keys after fitting must strictly increase.
            if (i > 0)
                QVERIFY(fitted[i - 1] < fitted[i]);
            // A missing key always counts as a change; a given key counts only if fit gave it
            // another value.
            changes += !keys[i] || *keys[i] != fitted[i];
        }
        QCOMPARE(changes, changed);
    }
};

// Runs the test class with a core application object, since these cases need no GUI.
QTEST_GUILESS_MAIN(TestReconciliation)
#include "tst_reconciliation.moc"
