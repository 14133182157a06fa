#include "sync/profilesync.h"

#include "platform/clock.h"
#include "platform/filesystem.h"
#include "store/profilefile.h"
#include "store/profilelock.h"
#include "sync/caldavdiscovery.h"
#include "sync/calendarentries.h"
#include "sync/retrydelay.h"

#include <QFileInfo>
#include <QHash>
#include <QSet>
#include <QUuid>

namespace {

QList<AlertRow> rowsOf(const QList<AlertRecord>& records) {
    QList<AlertRow> rows;
    rows.reserve(records.size());
    for (const AlertRecord& record : records)
        rows.append({record.DateField, record.TimeField, record.MessageField});
    return rows;
}

QString randomUid() {
    return QUuid::createUuid().toString(QUuid::WithoutBraces) + QStringLiteral("@ilvane");
}

// How far a sync went: what the state keeps depends on it.
enum class Stage { Reading, Applied };

} // namespace

struct ProfileSync::Run {
    SyncState state;
    std::unique_ptr<CalDavDiscovery> discovery;
    std::unique_ptr<CalDavCollection> collection;
    QString tokenNow; // the collection's sync token when the sync began
    QString ctagNow;
    QString newToken; // the token that the changes came with
    bool listedWhole = false;
    QHash<QUrl, QString> listed;  // with a full listing: every member and its version
    QHash<QUrl, QString> changed; // new or changed members and their versions
    QSet<QUrl> removed;
    QHash<QUrl, DavBody> bodies;

    SyncPlan plan;
    Stage stage = Stage::Reading;
    QList<bool> done;         // for each of plan.alerts: its send went through
    QList<bool> dropped;      // for each of plan.alerts: no longer in step (its new entry clashed)
    QList<bool> removedThere; // for each of plan.removals
    int nextSend = 0;
    int nextRemoval = 0;
    QList<QUrl> needVersion;          // created entries whose version the server did not tell
    QList<std::pair<int, QUrl>> late; // sends answered 412: the plan's alert, the address to fetch
    QList<int> lateRemovals;          // removals answered 412
    bool wroteThere = false;
};

ProfileSync::ProfileSync(Setup setup, QObject* parent) : QObject(parent), setup_(std::move(setup)) {
    if (!setup_.newUid)
        setup_.newUid = randomUid;
}

ProfileSync::~ProfileSync() = default;

const SyncState& ProfileSync::state() const {
    static const SyncState none;
    return run_ ? run_->state : none;
}

void ProfileSync::start() {
    run_ = std::make_unique<Run>();
    Refusable<std::optional<SyncState>> loaded = SyncState::load(setup_.files, setup_.profilePath);
    if (loaded.refused())
        return fail(loaded.refusal());
    if (!*loaded)
        return fail(
            Refusal{QStringLiteral("Ce profil n'est relié à aucun agenda : donnez d'abord l'adresse de "
                                   "l'agenda (« Synchronisation… » dans les options, ou "
                                   "ilvane --calendrier-distant).")});
    run_->state = std::move(**loaded);
    if (run_->state.calendar.isEmpty())
        findCalendar();
    else
        checkState();
}

void ProfileSync::findCalendar() {
    run_->discovery = std::make_unique<CalDavDiscovery>(setup_.transport, setup_.clock);
    const QString name = QFileInfo(setup_.profilePath).completeBaseName();
    ++requests_;
    run_->discovery->find(QUrl(run_->state.address), name, [this](const DavResult<QUrl>& found) {
        if (!found.ok())
            return fail(found.error);
        run_->state.calendar = found.value;
        checkState();
    });
}

void ProfileSync::checkState() {
    run_->collection =
        std::make_unique<CalDavCollection>(setup_.transport, setup_.clock, run_->state.calendar);
    ++requests_;
    run_->collection->fetchState([this](const DavResult<DavCollectionState>& state) {
        if (!state.ok())
            return fail(state.error);
        run_->tokenNow = state.value.syncToken;
        run_->ctagNow = state.value.ctag;
        const SyncState& known = run_->state;
        const bool sameToken = !run_->tokenNow.isEmpty() && run_->tokenNow == known.syncToken;
        const bool sameCtag =
            run_->tokenNow.isEmpty() && !run_->ctagNow.isEmpty() && run_->ctagNow == known.ctag;
        if (sameToken || sameCtag) {
            run_->newToken = known.syncToken;
            return decide();
        }
        if (run_->tokenNow.isEmpty())
            return listAll();
        fetchChanges();
    });
}

void ProfileSync::fetchChanges() {
    const QString since = run_->newToken.isEmpty() ? run_->state.syncToken : run_->newToken;
    ++requests_;
    run_->collection->fetchChanges(since, [this](const DavResult<DavChanges>& changes) {
        if (!changes.ok()) {
            if (changes.error.kind == DavError::Kind::TokenInvalid ||
                changes.error.kind == DavError::Kind::NotSupported)
                return listAll();
            return fail(changes.error);
        }
        for (const DavMember& member : changes.value.changed) {
            run_->changed.insert(member.href, member.etag);
            run_->removed.remove(member.href);
        }
        for (const QUrl& href : changes.value.removed) {
            run_->removed.insert(href);
            run_->changed.remove(href);
        }
        run_->newToken = changes.value.syncToken;
        if (changes.value.truncated)
            return fetchChanges();
        QList<QUrl> wanted;
        for (auto it = run_->changed.cbegin(); it != run_->changed.cend(); ++it)
            wanted.append(it.key());
        fetchBodies(wanted);
    });
}

void ProfileSync::listAll() {
    run_->changed.clear();
    run_->removed.clear();
    ++requests_;
    run_->collection->listMembers([this](const DavResult<QList<DavMember>>& members) {
        if (!members.ok())
            return fail(members.error);
        run_->listedWhole = true;
        run_->newToken = run_->tokenNow;
        for (const DavMember& member : members.value) {
            run_->listed.insert(member.href, member.etag);
            run_->changed.insert(member.href, member.etag);
        }
        // Deleted is what was known less what is listed.
        for (const SyncedAlert& alert : run_->state.alerts)
            if (!run_->listed.contains(alert.href))
                run_->removed.insert(alert.href);
        QList<QUrl> wanted;
        for (auto it = run_->changed.cbegin(); it != run_->changed.cend(); ++it)
            wanted.append(it.key());
        fetchBodies(wanted);
    });
}

void ProfileSync::fetchBodies(const QList<QUrl>& hrefs) {
    // Only what this machine does not hold yet: its own entries at the version it has, and the entries it
    // left out at the version that it read, are not fetched again.
    QHash<QUrl, QString> known;
    for (const SyncedAlert& alert : run_->state.alerts)
        known.insert(alert.href, alert.etag);
    for (const LeftOutEntry& entry : run_->state.leftOut)
        known.insert(entry.href, entry.etag);
    QList<QUrl> wanted;
    for (const QUrl& href : hrefs) {
        const QString etag = run_->changed.value(href);
        if (etag.isEmpty() || known.value(href) != etag)
            wanted.append(href);
    }
    if (wanted.isEmpty())
        return decide();
    requests_ +=
        int((wanted.size() + CalDavCollection::kMultigetBatch - 1) / CalDavCollection::kMultigetBatch);
    run_->collection->fetchBodies(wanted, [this](const DavResult<DavBodies>& bodies) {
        if (!bodies.ok())
            return fail(bodies.error);
        for (const DavBody& body : bodies.value.found)
            run_->bodies.insert(body.href, body);
        for (const QUrl& href : bodies.value.gone) {
            run_->removed.insert(href);
            run_->changed.remove(href);
        }
        decide();
    });
}

namespace {

// What the server holds, as the plan reads it.
RemoteView remoteViewOf(const SyncState& state, const QHash<QUrl, QString>& changed,
                        const QSet<QUrl>& removed, const QHash<QUrl, DavBody>& bodies, bool listedWhole,
                        int listedCount) {
    RemoteView view;
    QSet<QUrl> known;
    for (const SyncedAlert& alert : state.alerts) {
        known.insert(alert.href);
        RemoteView::Known status;
        if (removed.contains(alert.href)) {
            status.kind = RemoteView::Known::Kind::Gone;
        } else if (const auto body = bodies.constFind(alert.href); body != bodies.cend()) {
            status.kind = RemoteView::Known::Kind::Changed;
            status.version = CalendarEntries::versionOf(*body);
        }
        view.known.append(status);
    }
    QSet<QUrl> stillLeftOut;
    for (auto it = changed.cbegin(); it != changed.cend(); ++it) {
        if (known.contains(it.key()))
            continue;
        if (const auto body = bodies.constFind(it.key()); body != bodies.cend())
            view.added.append(CalendarEntries::versionOf(*body));
        else
            stillLeftOut.insert(it.key());
    }
    // The entries left out before and not changed since stay left out, without being fetched again; an
    // entry no longer listed has gone.
    for (const LeftOutEntry& entry : state.leftOut) {
        if (removed.contains(entry.href) || bodies.contains(entry.href) ||
            (listedWhole && !stillLeftOut.contains(entry.href)))
            continue;
        RemoteVersion version;
        version.href = entry.href;
        version.etag = entry.etag;
        version.label = entry.label;
        version.alert = Refusal{entry.reason};
        view.added.append(version);
    }
    view.serverCount =
        listedWhole ? listedCount : int(state.alerts.size() + view.added.size()) - int(removed.size());
    return view;
}

} // namespace

void ProfileSync::decide() {
    Run& run = *run_;
    const RemoteView remote = remoteViewOf(run.state, run.changed, run.removed, run.bodies, run.listedWhole,
                                           int(run.listed.size()));
    const Reconciliation::Options options{setup_.newUid, setup_.allowManyDeletions};
    const ProfileFile profile(setup_.files, setup_.profilePath);

    // The profile is changed only as it was when the plan was made: a writer that came in between makes
    // the plan start again from the profile as it is then.
    for (int attempt = 0;; ++attempt) {
        const Refusable<ProfileContents> reading = profile.readIfPresent();
        if (reading.refused())
            return fail(ProfileFile::unreadable(setup_.profilePath, reading.refusal()));
        const ProfileContents& read = *reading;
        if (read.header.tooMany)
            return fail(Refusal{ProfileFile::tooManyAlertsText(setup_.profilePath)});
        run.plan = Reconciliation::plan(read.records, run.state, remote, options);
        if (run.plan.tooManyDeletions) {
            // Nothing is changed on either side: the user confirms, in the window, or the sync waits.
            SyncResult result = run.plan.result;
            result.when = setup_.clock.now();
            result.awaitsConfirmation = true;
            result.error =
                QStringLiteral(
                    "Cette synchronisation supprimerait %1 ilvane(s) ici et %2 entrée(s) sur le serveur, "
                    "plus de la moitié de l'un des deux côtés : rien n'a été changé. Confirmez-la dans "
                    "la fenêtre « Synchronisation… » si c'est bien voulu.")
                    .arg(result.deletedHere)
                    .arg(run.plan.removals.size());
            run.state.last = result;
            (void)run.state.save(setup_.files, setup_.profilePath);
            emit finished(Refusal{result.error});
            return;
        }
        if (!run.plan.profileChanges)
            break;
        const Refusable<ProfileLock> held = ProfileLock::take(setup_.files, setup_.profilePath);
        if (held.refused())
            return fail(held.refusal());
        const Refusable<ProfileContents> now = profile.readIfPresent();
        if (now.refused())
            return fail(ProfileFile::unreadable(setup_.profilePath, now.refusal()));
        if (now->version != read.version && attempt < 3)
            continue;
        if (now->version != read.version)
            return fail(Refusal{
                QStringLiteral("Le profil change sans cesse : la synchronisation reprendra plus tard."),
                Refusal::Cause::Temporary});
        if (const Done rewritten = profile.RewriteProfileFromList(*held, rowsOf(run.plan.profile));
            rewritten.refused())
            return fail(Refusal{QStringLiteral("Une erreur est survenue :\r\n") + rewritten.reason(),
                                Refusal::Cause::File});
        break;
    }
    run.stage = Stage::Applied;
    run.done.fill(false, run.plan.alerts.size());
    run.dropped.fill(false, run.plan.alerts.size());
    run.removedThere.fill(false, run.plan.removals.size());
    sendNext();
}

void ProfileSync::sendNext() {
    Run& run = *run_;
    if (run.nextSend >= run.plan.sends.size())
        return removeNext();
    const int index = run.plan.sends[run.nextSend++];
    SyncedAlert& alert = run.plan.alerts[index];
    const std::optional<QByteArray> text =
        CalendarEntries::textOf(alert.record, alert.uid, alert.order.value_or(0), setup_.clock.now());
    if (!text) {
        run.dropped[index] = true;
        return sendNext();
    }
    const bool creating = alert.href.isEmpty();
    const QUrl href = creating ? run.collection->memberFor(alert.uid) : alert.href;
    auto written = [this, index, href, text = *text](const DavResult<DavWritten>& result) {
        Run& run = *run_;
        SyncedAlert& alert = run.plan.alerts[index];
        if (!result.ok()) {
            if (result.error.kind != DavError::Kind::Precondition)
                return fail(result.error);
            // The server's copy is not the one this machine knew: it is fetched and decided once more.
            run.late.append({index, href});
            return sendNext();
        }
        run.wroteThere = true;
        run.done[index] = true;
        ++run.plan.result.sent;
        alert.href = result.value.href;
        alert.etag = result.value.etag;
        alert.text = text;
        if (alert.etag.isEmpty())
            run.needVersion.append(alert.href);
        sendNext();
    };
    ++requests_;
    if (creating)
        run.collection->create(href, *text, written);
    else
        run.collection->update(href, alert.etag, *text, written);
}

void ProfileSync::removeNext() {
    Run& run = *run_;
    if (run.nextRemoval >= run.plan.removals.size())
        return settle412s();
    const int index = run.nextRemoval++;
    const SyncedAlert& gone = run.plan.removals[index];
    ++requests_;
    run.collection->remove(gone.href, gone.etag, [this, index](const DavResult<bool>& result) {
        Run& run = *run_;
        if (!result.ok()) {
            if (result.error.kind != DavError::Kind::Precondition)
                return fail(result.error);
            run.lateRemovals.append(index);
            return removeNext();
        }
        run.wroteThere = true;
        run.removedThere[index] = true;
        ++run.plan.result.deletedThere;
        removeNext();
    });
}

void ProfileSync::settle412s() {
    Run& run = *run_;
    QList<QUrl> wanted = run.needVersion;
    for (const auto& [index, href] : run.late)
        wanted.append(href);
    for (int index : run.lateRemovals)
        wanted.append(run.plan.removals[index].href);
    if (wanted.isEmpty())
        return confirmToken();
    requests_ += 1;
    run.collection->fetchBodies(wanted, [this](const DavResult<DavBodies>& fetched) {
        Run& run = *run_;
        if (!fetched.ok())
            return fail(fetched.error);
        QHash<QUrl, DavBody> bodies;
        for (const DavBody& body : fetched.value.found)
            bodies.insert(body.href, body);
        for (SyncedAlert& alert : run.plan.alerts) {
            if (run.needVersion.contains(alert.href) && bodies.contains(alert.href)) {
                alert.etag = bodies[alert.href].etag;
                alert.text = bodies[alert.href].calendar;
            }
        }
        // Decided once more: the server's version against this machine's, as the plan decides a change on
        // both sides; the rest waits for the next sync.
        QList<AlertRecord> replaced; // this machine's versions that the server's replace
        QList<AlertRecord> replacing;
        QList<AlertRecord> restored;
        for (const auto& [index, href] : run.late) {
            SyncedAlert& alert = run.plan.alerts[index];
            const auto body = bodies.constFind(href);
            if (body == bodies.cend()) {
                run.dropped[index] = true; // gone meanwhile: it is a new alert again next time
                continue;
            }
            const RemoteVersion theirs = CalendarEntries::versionOf(*body);
            if (theirs.alert.refused()) {
                run.dropped[index] = true;
                continue;
            }
            const bool creating = !run.plan.before[index] || run.plan.before[index]->href.isEmpty();
            if (theirs.alert->toBytes() != alert.record.toBytes()) {
                if (creating) {
                    // Another entry holds this address: this alert stays new, under another name next time.
                    run.dropped[index] = true;
                    continue;
                }
                replaced.append(alert.record);
                replacing.append(*theirs.alert);
                run.plan.setAside.append(alert.record);
                ++run.plan.result.conflicts;
            }
            alert.href = theirs.href;
            alert.etag = theirs.etag;
            alert.text = theirs.text;
            alert.record = *theirs.alert;
            alert.order = theirs.order;
            run.done[index] = true;
        }
        for (int index : run.lateRemovals) {
            const auto body = bodies.constFind(run.plan.removals[index].href);
            if (body == bodies.cend()) {
                run.removedThere[index] = true; // gone meanwhile: as deleted
                continue;
            }
            const RemoteVersion theirs = CalendarEntries::versionOf(*body);
            // A change beats a deletion: the alert comes back here.
            if (theirs.alert.refused())
                continue;
            SyncedAlert back;
            back.uid = theirs.uid;
            back.href = theirs.href;
            back.etag = theirs.etag;
            back.text = theirs.text;
            back.record = *theirs.alert;
            back.order = theirs.order;
            back.stamp = theirs.order ? QString() : theirs.stamp;
            run.plan.alerts.append(back);
            run.plan.before.append(std::nullopt);
            run.done.append(true);
            run.dropped.append(false);
            run.removedThere[index] = true;
            restored.append(*theirs.alert);
            ++run.plan.result.received;
        }
        if (replaced.isEmpty() && restored.isEmpty())
            return confirmToken();
        const Refusable<ProfileLock> held = ProfileLock::take(setup_.files, setup_.profilePath);
        if (held.refused())
            return fail(held.refusal());
        const ProfileFile profile(setup_.files, setup_.profilePath);
        const Refusable<ProfileContents> now = profile.readIfPresent();
        if (now.refused())
            return fail(ProfileFile::unreadable(setup_.profilePath, now.refusal()));
        QList<AlertRecord> records = now->records;
        for (int i = 0; i < replaced.size(); ++i) {
            const QByteArray ours = replaced[i].toBytes();
            const auto at = std::find_if(records.begin(), records.end(),
                                         [&](const AlertRecord& record) { return record.toBytes() == ours; });
            if (at != records.end())
                *at = replacing[i];
        }
        records.append(restored);
        if (const Done rewritten = profile.RewriteProfileFromList(*held, rowsOf(records));
            rewritten.refused())
            return fail(Refusal{QStringLiteral("Une erreur est survenue :\r\n") + rewritten.reason(),
                                Refusal::Cause::File});
        confirmToken();
    });
}

void ProfileSync::confirmToken() {
    Run& run = *run_;
    if (!run.wroteThere || run.newToken.isEmpty())
        return finish();
    // The sync's own writes moved the collection on. Its token is kept only when nothing but these writes
    // came since, so that the next sync asks one question; anything else is fetched next time.
    ++requests_;
    run.collection->fetchChanges(run.newToken, [this](const DavResult<DavChanges>& changes) {
        Run& run = *run_;
        if (changes.ok() && !changes.value.truncated) {
            QHash<QUrl, QString> ours;
            for (int i = 0; i < run.plan.alerts.size(); ++i)
                if (run.done[i] && !run.dropped[i])
                    ours.insert(run.plan.alerts[i].href, run.plan.alerts[i].etag);
            QSet<QUrl> removedByUs;
            for (int i = 0; i < run.plan.removals.size(); ++i)
                if (run.removedThere[i])
                    removedByUs.insert(run.plan.removals[i].href);
            const bool onlyOurs = std::all_of(changes.value.changed.cbegin(), changes.value.changed.cend(),
                                              [&](const DavMember& m) {
                                                  return ours.contains(m.href) && ours[m.href] == m.etag;
                                              }) &&
                                  std::all_of(changes.value.removed.cbegin(), changes.value.removed.cend(),
                                              [&](const QUrl& href) { return removedByUs.contains(href); });
            if (onlyOurs)
                run.newToken = changes.value.syncToken;
        }
        finish();
    });
}

void ProfileSync::keepWhatWentThrough() {
    Run& run = *run_;
    SyncState& state = run.state;
    QList<SyncedAlert> alerts;
    for (int i = 0; i < run.plan.alerts.size(); ++i) {
        if (run.dropped[i])
            continue;
        if (run.plan.sends.contains(i) && !run.done[i]) {
            if (run.plan.before[i])
                alerts.append(*run.plan.before[i]);
            continue;
        }
        alerts.append(run.plan.alerts[i]);
    }
    for (int i = 0; i < run.plan.removals.size(); ++i)
        if (!run.removedThere[i])
            alerts.append(run.plan.removals[i]);
    state.alerts = alerts;
    state.leftOut = run.plan.leftOut;
    for (const AlertRecord& record : run.plan.setAside)
        state.kept.append({record, setup_.clock.now()});
    run.plan.setAside.clear();
}

void ProfileSync::finish() {
    Run& run = *run_;
    SyncState& state = run.state;
    keepWhatWentThrough();
    state.syncToken = run.newToken;
    // Without a token, the ctag read before this sync's own writes: a change made since is listed next time.
    state.ctag = run.wroteThere ? QString() : run.ctagNow;
    state.failuresInARow = 0;
    state.retryAt = QDateTime();
    SyncResult result = run.plan.result;
    result.when = setup_.clock.now();
    state.last = result;
    if (const Done saved = state.save(setup_.files, setup_.profilePath); saved.refused())
        return fail(saved.refusal());
    emit finished(result);
}

void ProfileSync::fail(const DavError& error) {
    const Refusal::Cause cause = error.mayRetryLater() ? Refusal::Cause::Temporary : Refusal::Cause::Remote;
    // Asked for a password though none was given: some servers (Radicale) want a user name even when
    // they check no password.
    const QString reason =
        error.status == 401 && run_->state.user.isEmpty()
            ? QStringLiteral("le serveur demande un nom d'utilisateur : donnez-en un, avec son mot de passe "
                             "(fenêtre « Synchronisation… » ou --utilisateur)")
            : error.text;
    fail(Refusal{reason, cause}, RetryDelay::secondsBeforeRetry(error, run_->state.failuresInARow + 1));
}

void ProfileSync::fail(const Refusal& refusal, int retryAfterSeconds) {
    Run& run = *run_;
    SyncState& state = run.state;
    // The profile was changed: what went through is kept; the token is not moved on, so that the next
    // sync looks again at what this one could not finish.
    if (run.stage == Stage::Applied)
        keepWhatWentThrough();
    if (!state.address.isEmpty()) {
        ++state.failuresInARow;
        state.retryAt = retryAfterSeconds >= 0 ? setup_.clock.now().addSecs(retryAfterSeconds) : QDateTime();
        state.last = SyncResult{};
        state.last.when = setup_.clock.now();
        state.last.error = refusal.reason;
        (void)state.save(setup_.files, setup_.profilePath);
    }
    emit finished(refusal);
}
