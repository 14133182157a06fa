#include "sync/reconciliation.h"

#include "calendar/editorrecord.h"
#include "store/messagecontent.h"
#include "store/profilefile.h"
#include "sync/orderkeys.h"

#include <QHash>

#include <algorithm>
#include <numeric>

namespace Reconciliation {

namespace {

QByteArray bytesOf(const AlertRecord& record) {
    return record.toBytes();
}

// One synced alert as the plan builds it.
struct Item {
    SyncedAlert alert;
    std::optional<SyncedAlert> before; // as the last sync left it
    int localPosition = -1;            // where it stands in the profile now; -1: it comes from the server
    bool keyFromServer = false;        // its key was set on the server this time: it is not moved from here
    bool send = false;
};

// Where each alert of the profile stands against the synced ones.
struct LocalMatch {
    QList<int> travelling;   // positions of the profile's alerts that travel
    QList<int> entryAt;      // for each position, the synced alert it stands for, or -1
    QList<int> positionOf;   // for each synced alert, its position in the profile now, or -1
    QList<bool> changedHere; // for each synced alert: changed here, at the same place
    int staysHere = 0;
};

LocalMatch matchProfile(const QList<AlertRecord>& profile, const SyncState& state) {
    LocalMatch match;
    match.entryAt.fill(-1, profile.size());
    match.positionOf.fill(-1, state.alerts.size());
    match.changedHere.fill(false, state.alerts.size());
    QHash<QByteArray, QList<int>> byRecord;
    for (int e = 0; e < state.alerts.size(); ++e)
        byRecord[bytesOf(state.alerts[e].record)].append(e);
    for (int p = 0; p < profile.size(); ++p) {
        if (!travels(profile[p])) {
            ++match.staysHere;
            continue;
        }
        match.travelling.append(p);
        QList<int>& equal = byRecord[bytesOf(profile[p])];
        if (!equal.isEmpty()) {
            const int e = equal.takeFirst();
            match.entryAt[p] = e;
            match.positionOf[e] = p;
        }
    }
    // An alert changed at the place where a synced one stood keeps its entry.
    QHash<int, int> unmatchedAt;
    for (int e = 0; e < state.alerts.size(); ++e)
        if (match.positionOf[e] < 0)
            unmatchedAt.insert(state.alerts[e].position, e);
    for (int p : match.travelling) {
        if (match.entryAt[p] >= 0)
            continue;
        const auto found = unmatchedAt.constFind(p);
        if (found == unmatchedAt.cend())
            continue;
        const int e = found.value();
        unmatchedAt.erase(found);
        match.entryAt[p] = e;
        match.positionOf[e] = p;
        match.changedHere[e] = true;
    }
    return match;
}

SyncedAlert fromServer(const RemoteVersion& version, const AlertRecord& record) {
    SyncedAlert alert;
    alert.uid = version.uid;
    alert.href = version.href;
    alert.etag = version.etag;
    alert.record = record;
    alert.order = version.order;
    alert.stamp = version.order ? QString() : version.stamp;
    alert.text = version.text;
    return alert;
}

// The server's version of an alert in step replaces ours: its entry's address, version and key follow.
void takeServerVersion(Item& item, const RemoteVersion& version, const AlertRecord& record) {
    const QString uid = item.alert.uid;
    item.alert = fromServer(version, record);
    if (item.alert.uid.isEmpty())
        item.alert.uid = uid;
    item.keyFromServer = true;
}

QString leftOutLine(const RemoteVersion& version, const QString& reason) {
    return QStringLiteral("%1 : %2").arg(version.label, reason);
}

} // namespace

bool travels(const AlertRecord& record) {
    return !MessageContent::decode(record.MessageField).isLaunch() && EditorRecord::check(record);
}

SyncPlan plan(const QList<AlertRecord>& profile, const SyncState& state, const RemoteView& remote,
              const Options& options) {
    SyncPlan plan;
    const LocalMatch match = matchProfile(profile, state);
    plan.result.staysHere = match.staysHere;

    QList<Item> items;
    QList<int> itemAtPosition(profile.size(), -1);
    auto keep = [&](Item item) {
        items.append(std::move(item));
        if (items.last().localPosition >= 0)
            itemAtPosition[items.last().localPosition] = int(items.size()) - 1;
    };

    // Each alert in step, as both sides have it now.
    for (int e = 0; e < state.alerts.size(); ++e) {
        const SyncedAlert& synced = state.alerts[e];
        const RemoteView::Known known = e < remote.known.size() ? remote.known[e] : RemoteView::Known{};
        const int position = match.positionOf[e];
        const bool deletedHere = position < 0;
        const bool changedHere = match.changedHere[e];
        Item item{synced, synced, position};
        if (!deletedHere)
            item.alert.record = profile[position];

        switch (known.kind) {
        case RemoteView::Known::Kind::Unchanged:
            if (deletedHere) {
                plan.removals.append(synced);
                continue;
            }
            item.send = changedHere;
            keep(item);
            break;
        case RemoteView::Known::Kind::Gone:
            if (deletedHere)
                continue;
            if (changedHere) {
                // A change beats a deletion: the alert goes back to the server, as a new entry.
                item.alert.href = QUrl();
                item.alert.etag.clear();
                item.send = true;
                keep(item);
            } else {
                ++plan.result.deletedHere;
            }
            break;
        case RemoteView::Known::Kind::Changed: {
            const RemoteVersion& version = *known.version;
            if (version.alert.refused()) {
                // The server's version can become no alert here: ours stays, and goes back over it when it
                // changes here.
                plan.result.leftOut.append(leftOutLine(version, version.alert.reason()));
                if (deletedHere) {
                    plan.leftOut.append({version.href, version.etag, version.label, version.alert.reason()});
                    continue;
                }
                item.alert.etag = version.etag;
                item.alert.text = version.text;
                item.send = changedHere;
                keep(item);
                break;
            }
            const AlertRecord& theirs = *version.alert;
            if (deletedHere) {
                // A change beats a deletion: the alert comes back.
                takeServerVersion(item, version, theirs);
                item.localPosition = -1;
                ++plan.result.received;
                keep(item);
                break;
            }
            if (changedHere && bytesOf(theirs) != bytesOf(profile[position])) {
                // Two different changes: the server's is applied, ours is set aside.
                plan.setAside.append(profile[position]);
                ++plan.result.conflicts;
            } else if (!changedHere && bytesOf(theirs) != bytesOf(synced.record)) {
                ++plan.result.received;
            }
            takeServerVersion(item, version, theirs);
            keep(item);
            break;
        }
        }
    }

    // The server's entries that this machine does not know; an alert of the profile that is the same
    // (sent before a crash, or made on both machines) is paired with it rather than sent again.
    QHash<QByteArray, QList<int>> newHere;
    for (int p : match.travelling)
        if (match.entryAt[p] < 0)
            newHere[bytesOf(profile[p])].append(p);
    QList<Item> received;
    for (const RemoteVersion& version : remote.added) {
        if (version.alert.refused()) {
            plan.leftOut.append({version.href, version.etag, version.label, version.alert.reason()});
            plan.result.leftOut.append(leftOutLine(version, version.alert.reason()));
            continue;
        }
        Item item{fromServer(version, *version.alert), std::nullopt};
        item.keyFromServer = true;
        QList<int>& same = newHere[bytesOf(*version.alert)];
        if (!same.isEmpty()) {
            item.localPosition = same.takeFirst();
            keep(item);
            continue;
        }
        received.append(item);
    }
    // The room a profile has: entries beyond it stay on the server.
    const int room = ProfileFile::MaxAlerts - int(items.size()) - match.staysHere -
                     int(std::count_if(match.travelling.cbegin(), match.travelling.cend(),
                                       [&](int p) { return match.entryAt[p] < 0 && itemAtPosition[p] < 0; }));
    for (int i = 0; i < received.size(); ++i) {
        if (i >= room) {
            const QString reason =
                QStringLiteral("au-delà des %1 ilvanes qu'un profil peut tenir").arg(ProfileFile::MaxAlerts);
            plan.result.leftOut.append(QStringLiteral("%1 : %2").arg(received[i].alert.uid, reason));
            continue;
        }
        ++plan.result.received;
        keep(received[i]);
    }
    // The profile's new alerts go to the server.
    for (int p : match.travelling) {
        if (match.entryAt[p] >= 0 || itemAtPosition[p] >= 0)
            continue;
        Item item;
        item.alert.uid = options.newUid();
        item.alert.record = profile[p];
        item.localPosition = p;
        item.send = true;
        keep(item);
    }

    // The order: keys follow the profile's order where it was made here, as few changing as can be; the
    // keys the server just gave stand; entries another program made (no key) come after, by their date.
    QList<int> placedHere;
    for (int p = 0; p < profile.size(); ++p) {
        const int i = itemAtPosition[p];
        if (i < 0 || items[i].keyFromServer)
            continue;
        // An entry another program made keeps having no key until it changes here.
        if (!items[i].alert.order && !items[i].send)
            continue;
        placedHere.append(i);
    }
    QList<std::optional<qint64>> keys;
    for (int i : placedHere)
        keys.append(items[i].send && !items[i].alert.order ? std::nullopt : items[i].alert.order);
    // The keys from the server are fixed points too: those placed here fit around them.
    const QList<qint64> fitted = OrderKeys::fit(keys);
    for (int k = 0; k < placedHere.size(); ++k) {
        Item& item = items[placedHere[k]];
        if (item.alert.order != fitted[k]) {
            item.alert.order = fitted[k];
            item.alert.stamp.clear();
            item.send = true;
        }
    }

    QList<int> sorted(items.size());
    std::iota(sorted.begin(), sorted.end(), 0);
    std::stable_sort(sorted.begin(), sorted.end(),
                     [&](int a, int b) { return items[a].alert.sortsBefore(items[b].alert); });

    // The alerts that stay here keep their place after the travelling alert they followed.
    QHash<int, QList<AlertRecord>> followers;
    QList<AlertRecord> first;
    int lastItem = -1;
    for (int p = 0; p < profile.size(); ++p) {
        if (itemAtPosition[p] >= 0) {
            lastItem = itemAtPosition[p];
            continue;
        }
        if (travels(profile[p]))
            continue; // a deleted one
        if (lastItem < 0)
            first.append(profile[p]);
        else
            followers[lastItem].append(profile[p]);
    }
    plan.profile = first;
    for (int i : sorted) {
        items[i].alert.position = int(plan.profile.size());
        plan.profile.append(items[i].alert.record);
        plan.profile.append(followers.value(i));
    }
    plan.profileChanges =
        plan.profile.size() != profile.size() ||
        !std::equal(plan.profile.cbegin(), plan.profile.cend(), profile.cbegin(),
                    [](const AlertRecord& a, const AlertRecord& b) { return bytesOf(a) == bytesOf(b); });
    for (int i : sorted) {
        if (items[i].send)
            plan.sends.append(int(plan.alerts.size()));
        plan.alerts.append(items[i].alert);
        plan.before.append(items[i].before);
    }

    // Many deletions at once are more often a mistake (a profile emptied, a calendar wiped) than a wish.
    const int travellingHere = int(match.travelling.size());
    const int deletedThere = int(plan.removals.size());
    plan.tooManyDeletions = !options.allowManyDeletions &&
                            ((plan.result.deletedHere > 5 && plan.result.deletedHere * 2 > travellingHere) ||
                             (deletedThere > 5 && deletedThere * 2 > remote.serverCount));
    return plan;
}

} // namespace Reconciliation
