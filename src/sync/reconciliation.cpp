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

// What the plan decided of one synced alert, beside the alert itself.
struct ItemSteps {
    int localPosition = -1;     // where it stands in the profile now; -1: it comes from the server
    bool keyFromServer = false; // its key was set on the server this time: it is not moved from here
    bool send = false;
    bool create = false;  // sent as a new entry
    bool unknown = false; // the server's version could not be learnt: it stays as the state has it
};

// One synced alert as the plan builds it. Once kept, the alert and its steps lie in two lists, so that the
// large one, of the alerts, becomes the plan's without a copy.
struct Item : ItemSteps {
    PlannedAlert planned;
};

QString leftOutLine(const RemoteVersion& version, const QString& reason) {
    return QStringLiteral("%1 : %2").arg(version.label, reason);
}

LeftOutEntry leftOutEntry(const RemoteVersion& version) {
    return {version.href, version.etag, version.label, version.alert.reason()};
}

SyncedAlert fromServer(const RemoteVersion& version, const AlertRecord& record) {
    SyncedAlert alert;
    alert.uid = version.uid;
    alert.href = version.href;
    alert.etag = version.etag;
    alert.digest = digestOf(record);
    alert.order = version.order;
    alert.stamp = version.stamp;
    alert.text = version.ownText ? QByteArray() : version.text;
    return alert;
}

// The plan, phase by phase: each alert in step against the server, the server's new entries, the
// profile's new alerts, the order, the profile afterwards and the requests, then the guard.
class Planner {
public:
    Planner(const QList<AlertRecord>& profile, const SyncState& state, const RemoteView& remote,
            const Options& options)
        : profile_(profile), state_(state), remote_(remote), options_(options) {
        itemAtPosition_.fill(-1, profile.size());
    }

    SyncPlan run() {
        matchProfile();
        // The most items there can be: every synced alert and every alert new here, and as many new entries
        // as the profile has room for.
        const qsizetype here = state_.alerts.size() + std::count(entryAt_.cbegin(), entryAt_.cend(), -1);
        const qsizetype most =
            here +
            std::min<qsizetype>(remote_.added.size(), std::max<qsizetype>(0, ProfileFile::MaxAlerts - here));
        steps_.reserve(most);
        planned_.reserve(most);
        settleKnownAlerts();
        takeServerEntries();
        sendNewAlerts();
        fitOrder();
        layOut();
        guardDeletions();
        return std::move(plan_);
    }

private:
    // --- Where each alert of the profile stands against the synced ones ---

    void matchProfile() {
        entryAt_.fill(-1, profile_.size());
        positionOf_.fill(-1, state_.alerts.size());
        changedHere_.fill(false, state_.alerts.size());
        // By the digest of the whole record: a record the state holds is told by that part alone, and
        // travels, as its same bytes did.
        QHash<QByteArray, QList<int>> byRecord;
        for (int e = 0; e < state_.alerts.size(); ++e)
            byRecord[wholeRecordPart(state_.alerts[e].localDigest())].append(e);
        for (int p = 0; p < profile_.size(); ++p) {
            const QByteArray bytes = profile_[p].toBytes();
            const auto equal = byRecord.find(wholeRecordDigest(bytes));
            if (equal != byRecord.end() && !equal->isEmpty()) {
                const int e = equal->takeFirst();
                digests_.append(state_.alerts[e].localDigest());
                travelling_.append(p);
                entryAt_[p] = e;
                positionOf_[e] = p;
                continue;
            }
            digests_.append(digestOf(bytes));
            if (!travels(profile_[p])) {
                ++plan_.result.staysHere;
                continue;
            }
            travelling_.append(p);
        }
        pairChangedInPlace();
    }

    // An alert changed here keeps its entry. Between two alerts that both sides still hold, a synced alert
    // lost here and an alert new here are the same alert, changed, when the new one alone keeps the lost
    // one's time or message. The others are deletions and creations: a wrong pairing would put a new alert
    // over another one's entry, and lose it to a change made there meanwhile, where a deletion and a
    // creation at worst keep both.
    void pairChangedInPlace() {
        QList<int> byPosition(state_.alerts.size());
        std::iota(byPosition.begin(), byPosition.end(), 0);
        std::stable_sort(byPosition.begin(), byPosition.end(),
                         [&](int a, int b) { return state_.alerts[a].position < state_.alerts[b].position; });
        QList<int> lostHere;   // synced alerts since the last one held on both sides
        int fromPosition = -1; // that one's place here
        auto pair = [&](int e, int p) {
            entryAt_[p] = e;
            positionOf_[e] = p;
            changedHere_[e] = true;
        };
        auto pairGap = [&](int toPosition) {
            QList<int> newHere;
            for (int p = fromPosition + 1; p < toPosition; ++p)
                if (entryAt_[p] < 0 && travels(profile_[p]))
                    newHere.append(p);
            auto alike = [&](int e, int p) {
                const RecordDigest& was = state_.alerts[e].localDigest();
                return sameWhen(was, digests_[p]) || sameWhat(was, digests_[p]);
            };
            for (int e : std::as_const(lostHere)) {
                QList<int> candidates;
                for (int p : std::as_const(newHere))
                    if (entryAt_[p] < 0 && alike(e, p))
                        candidates.append(p);
                if (candidates.size() != 1)
                    continue;
                // The new one must be alike to this lost one alone.
                const int p = candidates.first();
                const bool alone = std::none_of(lostHere.cbegin(), lostHere.cend(), [&](int other) {
                    return other != e && positionOf_[other] < 0 && alike(other, p);
                });
                if (alone)
                    pair(e, p);
            }
            lostHere.clear();
        };
        for (int e : std::as_const(byPosition)) {
            if (positionOf_[e] < 0) {
                lostHere.append(e);
                continue;
            }
            if (positionOf_[e] > fromPosition)
                pairGap(positionOf_[e]);
            else
                lostHere.clear(); // moved here: no gap to pair in
            fromPosition = std::max(fromPosition, positionOf_[e]);
        }
        pairGap(int(profile_.size()));
        pairMovedAndChanged();
    }

    // An alert moved and changed here: paired anywhere in the profile, when it alone keeps the time or the
    // message of a lost synced alert that no other new one keeps.
    void pairMovedAndChanged() {
        QList<int> lost;
        for (int e = 0; e < state_.alerts.size(); ++e)
            if (positionOf_[e] < 0)
                lost.append(e);
        QList<int> fresh;
        for (int p : std::as_const(travelling_))
            if (entryAt_[p] < 0)
                fresh.append(p);
        if (lost.isEmpty() || fresh.isEmpty())
            return;
        auto alike = [&](int e, int p) {
            const RecordDigest& was = state_.alerts[e].localDigest();
            return sameWhen(was, digests_[p]) || sameWhat(was, digests_[p]);
        };
        for (int e : std::as_const(lost)) {
            int only = -1;
            int count = 0;
            for (int p : std::as_const(fresh))
                if (entryAt_[p] < 0 && alike(e, p)) {
                    only = p;
                    ++count;
                }
            if (count != 1)
                continue;
            const int others = int(std::count_if(lost.cbegin(), lost.cend(), [&](int other) {
                return other != e && positionOf_[other] < 0 && alike(other, only);
            }));
            if (others == 0) {
                entryAt_[only] = e;
                positionOf_[e] = only;
                changedHere_[e] = true;
            }
        }
    }

    // --- Each alert in step, as both sides have it now ---

    void settleKnownAlerts() {
        const RemoteView::Known unchanged;
        for (int e = 0; e < state_.alerts.size(); ++e) {
            const SyncedAlert& synced = state_.alerts[e];
            const RemoteView::Known& known = e < remote_.known.size() ? remote_.known[e] : unchanged;
            const int position = positionOf_[e];
            Item item;
            item.planned.afterwards = synced;
            item.planned.before = std::make_shared<const SyncedAlert>(synced);
            item.planned.theirText = synced.text;
            item.localPosition = position;
            if (position >= 0)
                item.planned.record = profile_[position];
            const bool deletedHere = position < 0;
            const bool changedHere = changedHere_[e];

            switch (known.kind) {
            case RemoteView::Known::Kind::Unknown:
                if (deletedHere) {
                    plan_.unsettled.append(synced);
                    continue;
                }
                // A write still on its way stays alone there: nothing more is sent until the server says
                // whether it took it.
                item.unknown = true;
                sendIf(item, changedHere && !synced.pending);
                break;
            case RemoteView::Known::Kind::Unchanged:
                if (deletedHere) {
                    removeThere(synced);
                    continue;
                }
                sendIf(item, changedHere);
                break;
            case RemoteView::Known::Kind::Gone:
                if (deletedHere)
                    continue;
                if (!goneThere(item, changedHere))
                    continue;
                break;
            case RemoteView::Known::Kind::Changed: {
                const RemoteVersion& version = *known.version;
                if (version.withdrawn) {
                    plan_.leftOut.append(leftOutEntry(version));
                    plan_.result.leftOut.append(leftOutLine(version, version.alert.reason()));
                    if (deletedHere || !goneThere(item, changedHere, true))
                        continue;
                    break;
                }
                if (version.alert.refused()) {
                    // The server's version can become no alert here: ours stays, and goes back over it when
                    // it changes here.
                    plan_.result.leftOut.append(leftOutLine(version, version.alert.reason()));
                    if (deletedHere) {
                        plan_.leftOut.append(leftOutEntry(version));
                        continue;
                    }
                    item.planned.afterwards.etag = version.etag;
                    item.planned.afterwards.text.clear();
                    item.planned.theirText.clear();
                    sendIf(item, changedHere);
                    break;
                }
                if (!changedThere(item, synced, version, deletedHere, changedHere))
                    continue;
                break;
            }
            }
            keep(std::move(item));
        }
    }

    void sendIf(Item& item, bool changed) {
        item.send = changed;
        item.create = changed && item.planned.afterwards.etag.isEmpty();
    }

    void removeThere(const SyncedAlert& synced) {
        ServerAction action;
        action.kind = ServerAction::Kind::Remove;
        action.removal = synced;
        plan_.actions.append(action);
        ++removals_;
    }

    // The entry went from the server (or no longer stands for an alert): the alert goes here too, unless it
    // changed here, which beats the deletion: it goes back as a new entry, where the entry was (two machines
    // that both changed it then meet there, and the plan settles it as any two changes), or under a new name
    // beside one that stays there, cancelled. Whether the item stays.
    bool goneThere(Item& item, bool changedHere, bool entryStays = false) {
        if (!changedHere) {
            ++plan_.result.deletedHere;
            return false;
        }
        SyncedAlert fresh;
        fresh.uid = entryStays ? options_.newUid() : item.planned.afterwards.uid;
        fresh.href = entryStays ? options_.addressFor(fresh.uid) : item.planned.afterwards.href;
        fresh.position = item.planned.afterwards.position;
        item.planned.afterwards = fresh;
        // Where the entry was, the state keeps knowing it until the new one is there: another machine that
        // put its own version there first is then met as a change.
        if (entryStays)
            item.planned.before.reset();
        item.planned.theirText.clear();
        item.send = true;
        item.create = true;
        return true;
    }

    // Another version on the server. Whether the item stays.
    bool changedThere(Item& item, const SyncedAlert& synced, const RemoteVersion& version, bool deletedHere,
                      bool changedHere) {
        const AlertRecord& theirs = *version.alert;
        const RecordDigest theirDigest = digestOf(theirs);
        const bool sameRecord = theirDigest == synced.digest;
        if (deletedHere) {
            // A new version of the same alert (another order, a text rewritten by another program) is no
            // change of it: the deletion stands. A change beats a deletion: the alert comes back.
            if (sameRecord) {
                SyncedAlert current = synced;
                current.etag = version.etag;
                removeThere(current);
                return false;
            }
            item.localPosition = -1;
            ++plan_.result.received;
        } else if (sameRecord) {
            // The server holds what both sides agreed (another order, a text rewritten): its version is
            // taken, and a change here goes over it.
            takeServerVersion(item, version, theirs);
            if (changedHere) {
                item.planned.record = profile_[item.localPosition];
                item.send = true;
            }
            return true;
        } else if (changedHere && theirDigest != digests_[item.localPosition]) {
            // Two different changes: the server's is applied, ours is set aside.
            plan_.setAside.append(profile_[item.localPosition]);
            ++plan_.result.conflicts;
        } else if (!changedHere && !sameRecord) {
            ++plan_.result.received;
        }
        takeServerVersion(item, version, theirs);
        return true;
    }

    // The server's version replaces ours: its entry's address, version and key follow.
    static void takeServerVersion(Item& item, const RemoteVersion& version, const AlertRecord& record) {
        const QString uid = item.planned.afterwards.uid;
        const int position = item.planned.afterwards.position;
        item.planned.afterwards = fromServer(version, record);
        item.planned.afterwards.position = position;
        if (item.planned.afterwards.uid.isEmpty())
            item.planned.afterwards.uid = uid;
        item.planned.record = record;
        item.planned.theirText = item.planned.afterwards.text;
        item.keyFromServer = true;
        item.send = false;
        item.create = false;
    }

    // --- The server's entries that this machine does not know ---

    // An alert of the profile that is the same (sent before a crash, or made on both machines) is paired
    // with it rather than sent again; the others arrive, as many as the profile has room for.
    void takeServerEntries() {
        QHash<RecordDigest, QList<int>> newHere;
        for (int p : std::as_const(travelling_))
            if (entryAt_[p] < 0)
                newHere[digests_[p]].append(p);
        auto arrival = [](const RemoteVersion& version) {
            Item item;
            takeServerVersion(item, version, *version.alert);
            return item;
        };
        QList<const RemoteVersion*> arriving;
        for (const RemoteVersion& version : remote_.added) {
            if (version.alert.refused() || version.withdrawn) {
                plan_.leftOut.append(leftOutEntry(version));
                plan_.result.leftOut.append(leftOutLine(version, version.alert.reason()));
                continue;
            }
            QList<int>& same = newHere[digestOf(*version.alert)];
            if (!same.isEmpty()) {
                Item item = arrival(version);
                item.localPosition = same.takeFirst();
                keep(std::move(item));
                continue;
            }
            arriving.append(&version);
        }
        const int room = ProfileFile::MaxAlerts - int(planned_.size()) - plan_.result.staysHere -
                         int(std::count_if(travelling_.cbegin(), travelling_.cend(),
                                           [&](int p) { return entryAt_[p] < 0 && itemAtPosition_[p] < 0; }));
        for (int i = 0; i < arriving.size(); ++i) {
            if (i >= room) {
                const QString reason = QStringLiteral("au-delà des %1 ilvanes qu'un profil peut tenir")
                                           .arg(ProfileFile::MaxAlerts);
                plan_.result.leftOut.append(QStringLiteral("%1 : %2").arg(arriving[i]->uid, reason));
                continue;
            }
            ++plan_.result.received;
            keep(arrival(*arriving[i]));
        }
    }

    // --- The profile's new alerts go to the server ---

    void sendNewAlerts() {
        for (int p : std::as_const(travelling_)) {
            if (entryAt_[p] >= 0 || itemAtPosition_[p] >= 0)
                continue;
            Item item;
            item.planned.afterwards.uid = options_.newUid();
            item.planned.afterwards.href = options_.addressFor(item.planned.afterwards.uid);
            item.planned.record = profile_[p];
            item.localPosition = p;
            item.send = true;
            item.create = true;
            keep(std::move(item));
        }
    }

    // --- The order ---

    // Keys follow the places the user gave alerts here, as few changing as can be. An alert whose key the
    // server just gave, or that kept its place among the others since the last sync, keeps its key: the
    // order of the keys, not the profile's, then says where it stands. The alerts new here or moved here
    // take keys that put them after the alert they follow here. Entries another program made (no key) come
    // after, by their date, until one is moved or changed here.
    void fitOrder() {
        QList<int> placed; // items of the profile that have or need a key, in the profile's order
        for (int p = 0; p < profile_.size(); ++p) {
            const int i = itemAtPosition_[p];
            if (i < 0)
                continue;
            const SyncedAlert& alert = planned_[i].afterwards;
            if (!alert.order && (steps_[i].keyFromServer || !steps_[i].send))
                continue;
            placed.append(i);
        }
        const QList<bool> keeps = keepingTheirKeys(placed);
        // The alerts that keep their keys, in the order of their keys; each other one goes after the one
        // that precedes it here.
        QList<int> skeleton;
        QList<bool> keepsItsKey(planned_.size(), false);
        for (int k = 0; k < placed.size(); ++k)
            if (keeps[k]) {
                skeleton.append(placed[k]);
                keepsItsKey[placed[k]] = true;
            }
        std::stable_sort(skeleton.begin(), skeleton.end(), [&](int a, int b) {
            return planned_[a].afterwards.sortsBefore(planned_[b].afterwards);
        });
        // The moved ones that follow each kept one (-1: the start), in their order here.
        QHash<int, QList<int>> following;
        int after = -1;
        for (int k = 0; k < placed.size(); ++k) {
            if (keeps[k])
                after = placed[k];
            else
                following[after].append(placed[k]);
        }
        QList<int> sequence = following.value(-1);
        for (int i : std::as_const(skeleton)) {
            sequence.append(i);
            sequence.append(following.value(i));
        }
        QList<std::optional<qint64>> keys;
        QList<bool> fixed;
        for (int i : std::as_const(sequence)) {
            const bool keep = keepsItsKey[i];
            const SyncedAlert& alert = planned_[i].afterwards;
            keys.append(steps_[i].send && !alert.order && !keep ? std::nullopt : alert.order);
            fixed.append(keep);
        }
        const QList<qint64> fitted = OrderKeys::fit(keys, fixed);
        for (int k = 0; k < sequence.size(); ++k) {
            SyncedAlert& alert = planned_[sequence[k]].afterwards;
            if (fixed[k] || alert.order == fitted[k])
                continue;
            alert.order = fitted[k];
            alert.stamp.clear();
            steps_[sequence[k]].send = true;
        }
    }

    // For each placed item: whether it keeps its key. Keys the server just gave stay; of the others known
    // from the last sync, the longest run that kept its order then stays, and the rest were moved here.
    QList<bool> keepingTheirKeys(const QList<int>& placed) const {
        QList<bool> keeps(placed.size(), false);
        QList<int> candidates; // indexes into placed
        for (int k = 0; k < placed.size(); ++k) {
            const ItemSteps& steps = steps_[placed[k]];
            const PlannedAlert& planned = planned_[placed[k]];
            if (steps.keyFromServer || steps.unknown)
                keeps[k] = true;
            else if (planned.before && planned.afterwards.order)
                candidates.append(k);
        }
        // Patience sorting over their places at the last sync.
        QList<int> tails;
        QList<int> previous(placed.size(), -1);
        auto placeOf = [&](int k) {
            return planned_[placed[k]].before->position;
        };
        for (int k : std::as_const(candidates)) {
            const auto at = std::lower_bound(tails.begin(), tails.end(), placeOf(k),
                                             [&](int index, int value) { return placeOf(index) < value; });
            const qsizetype length = at - tails.begin();
            previous[k] = length > 0 ? tails[length - 1] : -1;
            if (at == tails.end())
                tails.append(k);
            else
                *at = k;
        }
        for (int k = tails.isEmpty() ? -1 : tails.last(); k >= 0; k = previous[k])
            keeps[k] = true;
        return keeps;
    }

    // --- The profile afterwards, and the requests ---

    // The synced alerts stand in the order of their keys; the alerts that stay here keep their place after
    // the travelling alert they followed.
    void layOut() {
        QList<int> sorted(planned_.size());
        std::iota(sorted.begin(), sorted.end(), 0);
        std::stable_sort(sorted.begin(), sorted.end(), [&](int a, int b) {
            return planned_[a].afterwards.sortsBefore(planned_[b].afterwards);
        });
        QHash<int, QList<AlertRecord>> followers;
        QList<AlertRecord> first;
        int lastItem = -1;
        for (int p = 0; p < profile_.size(); ++p) {
            if (itemAtPosition_[p] >= 0) {
                lastItem = itemAtPosition_[p];
                continue;
            }
            if (travels(profile_[p]))
                continue; // a deleted one
            if (lastItem < 0)
                first.append(profile_[p]);
            else
                followers[lastItem].append(profile_[p]);
        }
        plan_.profile = first;
        plan_.profile.reserve(profile_.size() + planned_.size());
        for (int k = 0; k < sorted.size(); ++k) {
            const int i = sorted[k];
            const ItemSteps& steps = steps_[i];
            PlannedAlert& planned = planned_[i];
            planned.afterwards.position = int(plan_.profile.size());
            // Both sides hold the record afterwards, but where the server's version is unknown and nothing
            // is sent: then the state keeps what it knew, a write on its way included.
            if (!steps.unknown || steps.send) {
                const bool asHere =
                    steps.localPosition >= 0 && planned.record == profile_[steps.localPosition];
                planned.afterwards.digest = asHere ? digests_[steps.localPosition] : digestOf(planned.record);
                planned.afterwards.pending.reset();
            }
            plan_.profile.append(planned.record);
            plan_.profile.append(followers.value(i));
            if (steps.send) {
                ServerAction action;
                action.kind = steps.create ? ServerAction::Kind::Create : ServerAction::Kind::Update;
                action.alert = k;
                plan_.actions.append(action);
            }
        }
        plan_.alerts = inOrder(std::move(planned_), sorted);
        plan_.profileChanges = plan_.profile.size() != profile_.size() ||
                               !std::equal(plan_.profile.cbegin(), plan_.profile.cend(), profile_.cbegin(),
                                           [](const AlertRecord& a, const AlertRecord& b) { return a == b; });
    }

    // Many deletions at once are more often a mistake (a profile emptied, a calendar wiped) than a wish.
    void guardDeletions() {
        const int travellingHere = int(travelling_.size());
        plan_.tooManyDeletions =
            !options_.allowManyDeletions &&
            ((plan_.result.deletedHere > 5 && plan_.result.deletedHere * 2 > travellingHere) ||
             (removals_ > 5 && removals_ * 2 > remote_.serverCount));
    }

    void keep(Item item) {
        if (item.localPosition >= 0)
            itemAtPosition_[item.localPosition] = int(planned_.size());
        steps_.append(static_cast<const ItemSteps&>(item));
        planned_.append(std::move(item.planned));
    }

    // The alerts put in the order given (order[k]: the one that comes k-th), in place: a large plan is
    // never held twice.
    static QList<PlannedAlert> inOrder(QList<PlannedAlert> alerts, const QList<int>& order) {
        QList<bool> placed(order.size(), false);
        for (int start = 0; start < order.size(); ++start) {
            if (placed[start])
                continue;
            // Along the cycle from here: each place takes the alert that comes there.
            PlannedAlert first = std::move(alerts[start]);
            int at = start;
            for (;;) {
                placed[at] = true;
                const int from = order[at];
                if (from == start) {
                    alerts[at] = std::move(first);
                    break;
                }
                alerts[at] = std::move(alerts[from]);
                at = from;
            }
        }
        return alerts;
    }

    const QList<AlertRecord>& profile_;
    const SyncState& state_;
    const RemoteView& remote_;
    const Options& options_;

    QList<RecordDigest> digests_; // of each alert of the profile
    QList<int> travelling_;       // positions of the profile's alerts that travel
    QList<int> entryAt_;          // for each position, the synced alert it stands for, or -1
    QList<int> positionOf_;       // for each synced alert, its position in the profile now, or -1
    QList<bool> changedHere_;     // for each synced alert: changed here, at the same place
    QList<ItemSteps> steps_;      // of each item kept
    QList<PlannedAlert> planned_; // of each item kept, in the same order
    QList<int> itemAtPosition_;
    int removals_ = 0;
    SyncPlan plan_;
};

} // namespace

bool travels(const AlertRecord& record) {
    return !MessageContent::decode(record.MessageField).isLaunch() && EditorRecord::check(record);
}

SyncPlan plan(const QList<AlertRecord>& profile, const SyncState& state, const RemoteView& remote,
              const Options& options) {
    return Planner(profile, state, remote, options).run();
}

} // namespace Reconciliation
