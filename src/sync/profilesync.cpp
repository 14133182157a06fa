#include "sync/profilesync.h"

#include "platform/clock.h"
#include "platform/filesystem.h"
#include "platform/terminaltext.h"
#include "store/alertrow.h"
#include "store/blanks.h"
#include "store/profilefile.h"
#include "store/profilelock.h"
#include "sync/caldavdiscovery.h"
#include "sync/calendarentries.h"
#include "sync/retrydelay.h"
#include "sync/serverchanges.h"
#include "sync/synclock.h"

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

// "« Café » (jours 08:00)": an alert named for a person, its control characters escaped.
QString alertLabel(const AlertRecord& record) {
    QString message = TerminalText::shown(Blanks::trim(record.MessageField).simplified());
    if (message.size() > 40)
        message = message.left(39) + QStringLiteral("…");
    return QStringLiteral("« %1 » (%2 %3)")
        .arg(message, Blanks::trimEnd(record.DateField), Blanks::trimEnd(record.TimeField));
}

// A profile as a plan reads it, with the digest that a settled state keeps of it (none when it is missing).
struct ProfileReading {
    ProfileContents contents;
    QByteArray digest;
};

// The digest of the header and the records: what the file holds after them is this machine's, never synced.
QByteArray settledDigestOf(const ProfileBytes& bytes) {
    return SyncState::profileDigest(
        QByteArrayView(bytes.data).first(std::min(bytes.data.size(), ProfileBytes::offsetOf(bytes.count()))));
}

Refusable<ProfileReading> readProfile(const ProfileFile& profile) {
    if (!profile.files().exists(profile.path()))
        return ProfileReading{};
    const Refusable<ProfileBytes> bytes = profile.readBytes(ProfileFile::Version::Take);
    if (bytes.refused())
        return bytes.refusal();
    ProfileReading reading{ProfileFile::decode(bytes->data), settledDigestOf(*bytes)};
    reading.contents.version = bytes->version;
    return reading;
}

// What became of one request of the plan.
struct Outcome {
    enum class Kind {
        Waiting,  // not sent
        OnItsWay, // sent, or about to be, and not answered: the server may have taken it
        Done,
        Stale,  // the server's copy is not the one the plan knew (412): planned again next round
        Failed, // refused for this entry alone
    };
    Kind kind = Kind::Waiting;
    QString etag;    // Done: the new version, empty when the server did not tell it
    QByteArray text; // Done: what was sent
    QString reason;  // Stale, Failed
};

} // namespace

struct ProfileSync::Run {
    std::optional<SyncLock> lock;
    SyncState state;
    // The state as read, to write nothing when nothing changed (a copy shares the texts with it).
    SyncState stateAsRead;
    bool entriesRead = false; // the state is read without its entries until the sync needs them
    QByteArray profileRead;   // the digest of the profile as the last plan read it
    std::unique_ptr<CalDavDiscovery> discovery;
    std::unique_ptr<CalDavCollection> collection;

    int round = 0;
    QString tokenNow; // the collection's sync token and ctag when the round began
    QString ctagNow;
    QString newToken; // the token that the changes came with
    int pages = 0;
    bool listed = false; // this round fell back to a full listing
    ServerChanges changes;
    QList<QUrl> toFetch;      // the members whose bodies are still to be fetched this round
    bool missed = false;      // something could not be learnt: the token is not moved on
    bool sameThere = false;   // the calendar said that nothing changed there since the state's token
    bool alertsFinal = false; // the state holds the alerts as the sync leaves them; its plan is let go

    SyncPlan plan;
    bool profileWritten = false; // some round changed the profile: what went through is kept on failure
    QList<Outcome> outcomes;     // one for each of plan.actions
    int next = 0;                // the next request of the plan
    int checkpointEnd = 0;       // the requests that the last writing of the state covers
    bool wroteThere = false;
    SyncResult total; // the counts of every round
    QStringList notDone;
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

Refusable<ProfileSync::Held> ProfileSync::hold(FileSystem& files, const QString& lockFolder,
                                               const QString& profilePath) {
    Refusable<SyncLock> lock = SyncLock::take(lockFolder, profilePath, SyncLock::For::Sync, 0);
    if (lock.refused())
        return lock.refusal();
    Refusable<std::optional<SyncState>> loaded =
        SyncState::load(files, profilePath, SyncState::Reading::WithoutEntries);
    if (loaded.refused())
        return loaded.refusal();
    if (!*loaded)
        return SyncState::notLinked();
    return Held{std::move(lock).value(), std::move(**loaded)};
}

void ProfileSync::start() {
    Refusable<Held> held = hold(setup_.files, setup_.lockFolder, setup_.profilePath);
    if (!held.refused())
        return start(std::move(held).value());
    run_ = std::make_unique<Run>();
    const Refusal refusal = held.refusal();
    if (refusal.cause != Refusal::Cause::Busy)
        return end(refusal);
    // Another sync of the profile runs: it owns the state, which is left alone.
    QMetaObject::invokeMethod(
        this, [this, refusal] { emit finished(refusal); }, Qt::QueuedConnection);
}

void ProfileSync::start(Held held) {
    run_ = std::make_unique<Run>();
    run_->lock.emplace(std::move(held.lock));
    run_->state = std::move(held.state);
    run_->stateAsRead = run_->state;
    // Settled again at the end, if it is: a sync cut short leaves a state that settles nothing.
    run_->state.settledProfile.clear();
    if (!run_->state.calendar.isEmpty())
        return beginRound();
    if (const Done read = readEntries(); read.refused())
        return fail(read.refusal());
    findCalendar();
}

Done ProfileSync::readEntries() {
    Run& run = *run_;
    if (run.entriesRead)
        return {};
    if (const Done read = run.state.readEntries(setup_.files, setup_.profilePath); read.refused())
        return read;
    run.stateAsRead.alerts = run.state.alerts;
    run.stateAsRead.leftOut = run.state.leftOut;
    run.entriesRead = true;
    return {};
}

bool ProfileSync::nothingToDo() const {
    const SyncState& read = run_->stateAsRead;
    if (run_->round != 1 || read.settledProfile.isEmpty() || read.failuresInARow != 0 || read.waitsForTheUser)
        return false;
    if (const QString scheme = setup_.transport.learnedScheme();
        !scheme.isEmpty() && scheme != read.authScheme)
        return false;
    // Its bytes alone, never decoded: a sync with nothing to do costs a look at them.
    if (!setup_.files.exists(setup_.profilePath))
        return false;
    const Refusable<ProfileBytes> profile = ProfileFile(setup_.files, setup_.profilePath).readBytes();
    return !profile.refused() && settledDigestOf(*profile) == read.settledProfile;
}

void ProfileSync::endUnchanged() {
    // As the last sync that settled the state found it: nothing to send, receive or write.
    const SyncState& read = run_->stateAsRead;
    SyncResult result;
    result.when = setup_.clock.now();
    result.calendar = read.calendar;
    result.staysHere = read.last.staysHere;
    result.leftOut = read.last.leftOut;
    end(result);
}

// --- Finding the calendar, and what changed there ---

void ProfileSync::findCalendar() {
    // A search the user asked for may follow the server elsewhere over https; the calendar found is told.
    run_->discovery = std::make_unique<CalDavDiscovery>(
        setup_.transport, setup_.clock,
        setup_.userStarted ? CalDavDiscovery::Redirects::MayLeaveOriginOverHttps
                           : CalDavDiscovery::Redirects::StayOnOrigin);
    const QString name = QFileInfo(setup_.profilePath).completeBaseName();
    run_->discovery->find(QUrl(run_->state.address), name, [this](const DavResult<QUrl>& found) {
        if (!found.ok())
            return fail(found.error);
        run_->state.calendar = found.value;
        beginRound();
    });
}

void ProfileSync::beginRound() {
    Run& run = *run_;
    ++run.round;
    run.changes = ServerChanges();
    run.pages = 0;
    run.listed = false;
    if (!run.collection)
        run.collection =
            std::make_unique<CalDavCollection>(setup_.transport, setup_.clock, run.state.calendar);
    run.collection->fetchState([this](const DavResult<DavCollectionState>& state) {
        Run& run = *run_;
        if (!state.ok())
            return fail(state.error);
        run.tokenNow = state.value.syncToken;
        run.ctagNow = state.value.ctag;
        const SyncState& known = run.state;
        const bool sameToken = !run.tokenNow.isEmpty() && run.tokenNow == known.syncToken;
        const bool sameCtag = run.tokenNow.isEmpty() && !run.ctagNow.isEmpty() && run.ctagNow == known.ctag;
        if (sameToken || sameCtag) {
            run.newToken = known.syncToken;
            run.sameThere = run.round == 1;
            // The profile as the last sync left it in step: the entries need not even be read.
            if (nothingToDo())
                return endUnchanged();
        }
        if (const Done read = readEntries(); read.refused())
            return fail(read.refusal());
        if (sameToken || sameCtag)
            return decide();
        if (run.tokenNow.isEmpty())
            return listAll();
        fetchChanges(known.syncToken);
    });
}

void ProfileSync::fetchChanges(const QString& since) {
    Run& run = *run_;
    // However many pages the server announces, a round asks for so many, then lists the calendar.
    if (++run.pages > MostPages)
        return listAll();
    const bool fromNothing = run.state.syncToken.isEmpty();
    run.collection->fetchChanges(since, [this, since, fromNothing](const DavResult<DavChanges>& changes) {
        Run& run = *run_;
        if (!changes.ok()) {
            if (changes.error.kind == DavError::Kind::TokenInvalid ||
                changes.error.kind == DavError::Kind::NotSupported)
                return listAll();
            return fail(changes.error);
        }
        run.changes.takeChanges(changes.value);
        run.newToken = changes.value.syncToken;
        if (changes.value.truncated) {
            // More to come, with a token that moves on; a server that says so without a new token would
            // keep the sync asking for ever: the whole calendar is listed instead.
            if (changes.value.syncToken == since)
                return listAll();
            return fetchChanges(changes.value.syncToken);
        }
        if (fromNothing)
            run.changes.namedEverything();
        fetchBodies();
    });
}

void ProfileSync::listAll() {
    Run& run = *run_;
    if (run.listed)
        return fail(
            DavError::of(DavError::Kind::BadAnswer,
                         QStringLiteral("le serveur annonce sans fin d'autres changements, et sa liste "
                                        "des entrées n'y met pas fin : la synchronisation s'arrête là")));
    run.listed = true;
    run.collection->listMembers([this](const DavResult<DavListing>& listing) {
        Run& run = *run_;
        if (!listing.ok())
            return fail(listing.error);
        run.changes.takeListing(listing.value);
        run.newToken = run.tokenNow;
        fetchBodies();
    });
}

void ProfileSync::fetchBodies() {
    Run& run = *run_;
    const QList<QUrl> wanted = run.changes.toFetch(EntryVersions(run.state));
    if (wanted.isEmpty())
        return decide();
    if (wanted.size() > CalDavCollection::kMostMembers)
        return fail(DavError::of(DavError::Kind::BadAnswer,
                                 QStringLiteral("le serveur annonce plus de %1 entrées changées : la "
                                                "synchronisation s'arrête là")
                                     .arg(CalDavCollection::kMostMembers)));
    run.toFetch = wanted;
    fetchNextBodies();
}

void ProfileSync::fetchNextBodies() {
    Run& run = *run_;
    if (run.toFetch.isEmpty())
        return decide();
    // A slice at a time, each read as it comes: the texts of a large calendar are never all held at once.
    const QList<QUrl> slice = run.toFetch.mid(0, BodiesPerSlice);
    run.toFetch.remove(0, slice.size());
    run.collection->fetchBodies(slice, [this](const DavResult<DavBodies>& bodies) {
        if (!bodies.ok())
            return fail(bodies.error);
        run_->changes.takeBodies(bodies.value);
        fetchNextBodies();
    });
}

// --- The plan, and the profile ---

void ProfileSync::decide() {
    Run& run = *run_;
    run.missed = run.missed || run.changes.missedSomething();
    if (!planAndWriteProfile())
        return;
    // The rest of the sync, the writes and the state, does without the profile as written (what the server
    // said went into the plan's view, let go once the plan was made).
    run.plan.profile.clear();

    const SyncResult& counted = run.plan.result;
    run.total.received += counted.received;
    run.total.deletedHere += counted.deletedHere;
    run.total.conflicts += counted.conflicts;
    run.total.staysHere = counted.staysHere;
    run.total.leftOut = counted.leftOut;
    for (const AlertRecord& record : std::as_const(run.plan.setAside))
        run.state.kept.append({record, setup_.clock.now()});
    run.state.leftOut = run.plan.leftOut;
    run.outcomes = QList<Outcome>(run.plan.actions.size());
    run.next = 0;
    run.checkpointEnd = 0;
    // The profile is written: the state follows it before any request, then before each batch of writes.
    checkpoint();
}

bool ProfileSync::planAndWriteProfile() {
    Run& run = *run_;
    if (const Done written = planAndWriteUnderLock(std::move(run.changes).viewFor(run.state));
        written.refused()) {
        fail(written.refusal());
        return false;
    }
    if (run.plan.tooManyDeletions) {
        // Nothing is changed on either side: the user confirms, in the window, or the sync waits.
        SyncResult result = run.plan.result;
        result.when = setup_.clock.now();
        result.calendar = run.state.calendar;
        result.awaitsConfirmation = true;
        const int removals =
            int(std::count_if(run.plan.actions.cbegin(), run.plan.actions.cend(),
                              [](const ServerAction& a) { return a.kind == ServerAction::Kind::Remove; }));
        result.error =
            QStringLiteral(
                "Cette synchronisation supprimerait %1 ilvane(s) ici et %2 entrée(s) sur le serveur, "
                "plus de la moitié de l'un des deux côtés : rien n'a été changé. Confirmez-la dans "
                "la fenêtre « Synchronisation… » si c'est bien voulu.")
                .arg(result.deletedHere)
                .arg(removals);
        run.state.last = result;
        (void)saveState();
        end(Refusal{result.error, Refusal::Cause::Confirmation});
        return false;
    }
    return true;
}

Done ProfileSync::planAndWriteUnderLock(RemoteView remote) {
    Run& run = *run_;
    CalDavCollection* collection = run.collection.get();
    const Reconciliation::Options options{
        setup_.newUid, [collection](const QString& uid) { return collection->memberFor(uid); },
        setup_.allowManyDeletions};
    const ProfileFile profile(setup_.files, setup_.profilePath);
    // The sync is one of the profile's writers: it holds the lock from its reading to its rewrite, so that
    // a change made here meanwhile waits for it and is never written over.
    const Refusable<ProfileLock> held = ProfileLock::take(setup_.files, setup_.profilePath);
    if (held.refused())
        return held.refusal();
    {
        const Refusable<ProfileReading> reading = readProfile(profile);
        if (reading.refused())
            return ProfileFile::unreadable(setup_.profilePath, reading.refusal());
        if (reading->contents.header.tooMany)
            return Refusal{ProfileFile::tooManyAlertsText(setup_.profilePath)};
        run.plan = Reconciliation::plan(reading->contents.records, run.state, remote, options);
        run.profileRead = reading->digest;
    }
    // What the server said is in the plan now: a large calendar is not held twice while the profile is
    // written.
    remote = RemoteView();
    if (run.plan.tooManyDeletions || !run.plan.profileChanges)
        return {};
    if (const Done rewritten = profile.RewriteProfileFromList(*held, rowsOf(run.plan.profile));
        rewritten.refused())
        return Refusal{QStringLiteral("Une erreur est survenue :\r\n") + rewritten.reason(),
                       Refusal::Cause::File};
    run.profileWritten = true;
    return {};
}

// --- The writes on the server ---

QList<SyncedAlert> ProfileSync::alertsAfterWrites() const {
    const Run& run = *run_;
    QHash<int, int> actionOf; // alert -> its request
    for (int a = 0; a < run.plan.actions.size(); ++a)
        if (run.plan.actions[a].kind != ServerAction::Kind::Remove)
            actionOf.insert(run.plan.actions[a].alert, a);
    QList<SyncedAlert> alerts;
    alerts.reserve(run.plan.alerts.size() + run.plan.actions.size() + run.plan.unsettled.size());
    for (int i = 0; i < run.plan.alerts.size(); ++i) {
        const PlannedAlert& planned = run.plan.alerts[i];
        const int a = actionOf.value(i, -1);
        if (a < 0) {
            alerts.append(planned.afterwards);
            continue;
        }
        const Outcome& outcome = run.outcomes[a];
        if (outcome.kind == Outcome::Kind::Done) {
            SyncedAlert done = planned.afterwards;
            done.etag = outcome.etag;
            done.text = planned.theirText.isEmpty() ? QByteArray() : outcome.text;
            done.pending.reset();
            alerts.append(done);
            continue;
        }
        // As it was, at its new place; a write on its way may have been taken.
        SyncedAlert kept;
        if (planned.before) {
            kept = *planned.before;
        } else {
            kept.uid = planned.afterwards.uid;
            kept.href = planned.afterwards.href;
        }
        kept.position = planned.afterwards.position;
        kept.pending.reset();
        if (outcome.kind == Outcome::Kind::OnItsWay)
            kept.pending = PendingWrite{planned.afterwards.digest, planned.afterwards.order};
        if (planned.before || kept.pending)
            alerts.append(kept);
    }
    for (int a = 0; a < run.plan.actions.size(); ++a)
        if (run.plan.actions[a].kind == ServerAction::Kind::Remove &&
            run.outcomes[a].kind != Outcome::Kind::Done)
            alerts.append(run.plan.actions[a].removal);
    alerts.append(run.plan.unsettled);
    return alerts;
}

Done ProfileSync::saveState() {
    // A state read without its entries is never written without them.
    if (const Done read = readEntries(); read.refused())
        return read;
    return run_->state.save(setup_.files, setup_.profilePath);
}

void ProfileSync::checkpoint() {
    Run& run = *run_;
    if (run.next >= run.plan.actions.size())
        return afterWrites();
    run.checkpointEnd = int(std::min<qsizetype>(run.next + WritesPerCheckpoint, run.plan.actions.size()));
    for (int a = run.next; a < run.checkpointEnd; ++a)
        run.outcomes[a].kind = Outcome::Kind::OnItsWay;
    run.state.alerts = alertsAfterWrites();
    if (const Done saved = saveState(); saved.refused())
        return fail(saved.refusal());
    sendNext();
}

void ProfileSync::sendNext() {
    Run& run = *run_;
    if (run.next >= run.checkpointEnd)
        return checkpoint();
    const int index = run.next++;
    const ServerAction& action = run.plan.actions[index];
    auto answered = [this, index](const DavError& error, const QString& etag, const QByteArray& text) {
        Run& run = *run_;
        Outcome& outcome = run.outcomes[index];
        if (!error) {
            outcome = {Outcome::Kind::Done, etag, text, {}};
            run.wroteThere = true;
            if (run.plan.actions[index].kind == ServerAction::Kind::Remove)
                ++run.total.deletedThere;
            else
                ++run.total.sent;
            return sendNext();
        }
        // A server away, or one that refuses this client, ends the sync; a refusal of one entry is told and
        // the others go on.
        const bool ofTheEntry = error.kind == DavError::Kind::Precondition ||
                                (error.kind != DavError::Kind::TryLater && error.status != 401 &&
                                 error.status >= 400 && error.status < 500);
        if (!ofTheEntry)
            return fail(error);
        outcome = {error.kind == DavError::Kind::Precondition ? Outcome::Kind::Stale : Outcome::Kind::Failed,
                   {},
                   {},
                   error.text};
        sendNext();
    };
    if (action.kind == ServerAction::Kind::Remove) {
        run.collection->remove(
            action.removal.href, action.removal.etag,
            [answered](const DavResult<DavNothing>& result) { answered(result.error, {}, {}); });
        return;
    }
    const PlannedAlert& alert = run.plan.alerts[action.alert];
    const std::optional<QByteArray> text = CalendarEntries::textToSend(alert, setup_.clock.now());
    if (!text) {
        run.outcomes[index] = {
            Outcome::Kind::Failed, {}, {}, QStringLiteral("cette ilvane n'a pas de forme d'agenda")};
        return sendNext();
    }
    auto written = [answered, text = *text](const DavResult<DavWritten>& result) {
        answered(result.error, result.value.etag, text);
    };
    if (action.kind == ServerAction::Kind::Create)
        run.collection->create(alert.afterwards.href, *text, written);
    else
        run.collection->update(alert.afterwards.href, alert.afterwards.etag, *text, written);
}

void ProfileSync::afterWrites() {
    Run& run = *run_;
    run.state.alerts = alertsAfterWrites();
    const bool stale = std::any_of(run.outcomes.cbegin(), run.outcomes.cend(), [](const Outcome& outcome) {
        return outcome.kind == Outcome::Kind::Stale;
    });
    // A write the server refused because its copy changed: its changes are read again and the plan decides
    // once more.
    if (stale && run.round < MostRounds)
        return beginRound();
    for (int a = 0; a < run.plan.actions.size(); ++a) {
        const Outcome& outcome = run.outcomes[a];
        if (outcome.kind != Outcome::Kind::Stale && outcome.kind != Outcome::Kind::Failed)
            continue;
        const ServerAction& action = run.plan.actions[a];
        const QString label = action.kind == ServerAction::Kind::Remove
                                  ? QStringLiteral("Une ilvane supprimée sur cet ordinateur")
                                  : alertLabel(run.plan.alerts[action.alert].record);
        run.notDone.append(QStringLiteral("%1 : %2").arg(label, outcome.reason));
    }
    learnVersions();
}

// The entries the server took without telling their version: read once, so that the next sync asks one
// question only.
void ProfileSync::learnVersions() {
    Run& run = *run_;
    QList<QUrl> wanted;
    for (const SyncedAlert& alert : std::as_const(run.state.alerts))
        if (alert.etag.isEmpty() && !alert.digest.isEmpty() && !alert.pending)
            wanted.append(alert.href);
    if (wanted.isEmpty())
        return confirmToken();
    run.collection->fetchBodies(wanted, [this](const DavResult<DavBodies>& bodies) {
        Run& run = *run_;
        if (bodies.ok()) {
            QHash<QUrl, DavBody> byHref;
            for (const DavBody& body : bodies.value.found)
                byHref.insert(body.href, body);
            for (SyncedAlert& alert : run.state.alerts) {
                const auto body = byHref.constFind(alert.href);
                if (body == byHref.cend())
                    continue;
                const RemoteVersion version = CalendarEntries::versionOf(*body);
                if (version.alert && digestOf(*version.alert) == alert.digest) {
                    alert.etag = body->etag;
                    if (!alert.text.isEmpty())
                        alert.text = body->calendar;
                }
            }
        }
        confirmToken();
    });
}

void ProfileSync::confirmToken() {
    Run& run = *run_;
    if (run.missed || !run.wroteThere || run.newToken.isEmpty())
        return finish();
    // The sync's own writes moved the collection on. Its token is kept only when nothing but these writes
    // came since, so that the next sync asks one question; anything else is fetched next time.
    run.collection->fetchChanges(run.newToken, [this](const DavResult<DavChanges>& changes) {
        Run& run = *run_;
        if (changes.ok() && !changes.value.truncated && changes.value.unknown.isEmpty()) {
            QHash<QUrl, QString> ours;
            for (const SyncedAlert& alert : std::as_const(run.state.alerts))
                if (!alert.etag.isEmpty())
                    ours.insert(alert.href, alert.etag);
            QSet<QUrl> removedByUs;
            for (int a = 0; a < run.plan.actions.size(); ++a)
                if (run.plan.actions[a].kind == ServerAction::Kind::Remove &&
                    run.outcomes[a].kind == Outcome::Kind::Done)
                    removedByUs.insert(run.plan.actions[a].removal.href);
            const bool onlyOurs = std::all_of(changes.value.changed.cbegin(), changes.value.changed.cend(),
                                              [&](const DavMember& m) {
                                                  return ours.value(m.href) == m.etag && !m.etag.isEmpty();
                                              }) &&
                                  std::all_of(changes.value.removed.cbegin(), changes.value.removed.cend(),
                                              [&](const QUrl& href) { return removedByUs.contains(href); });
            if (onlyOurs)
                run.newToken = changes.value.syncToken;
        }
        finish();
    });
}

void ProfileSync::finish() {
    Run& run = *run_;
    SyncState& state = run.state;
    // With something unknown, the token stays where it was, so that the next sync asks again.
    if (!run.missed) {
        state.syncToken = run.newToken;
        // Without a token, the ctag read before this sync's own writes: a change made since is listed next
        // time.
        state.ctag = run.wroteThere ? QString() : run.ctagNow;
    } else {
        state.ctag.clear();
    }
    if (const QString scheme = setup_.transport.learnedScheme(); !scheme.isEmpty())
        state.authScheme = scheme;
    SyncResult result = run.total;
    result.calendar = state.calendar;
    result.notDone = run.notDone;
    result.when = setup_.clock.now();
    if (!result.notDone.isEmpty()) {
        // What did not go through is tried again later, as after a server away.
        ++state.failuresInARow;
        state.retryAt = setup_.clock.now().addSecs(
            RetryDelay::secondsBeforeRetry(DavError::of(DavError::Kind::TryLater, {}), state.failuresInARow));
        result.error = QStringLiteral("%1 changement(s) n'ont pas pu être faits sur le serveur :\r\n%2")
                           .arg(result.notDone.size())
                           .arg(QStringLiteral("  - ") + result.notDone.join(QStringLiteral("\r\n  - ")));
    } else {
        state.failuresInARow = 0;
        state.retryAt = QDateTime();
    }
    state.waitsForTheUser = false;
    state.last = result;
    // A sync that found nothing to do writes nothing: the state as read stands, but for the time.
    const bool nothingDone =
        result.sent + result.received + result.deletedHere + result.deletedThere + result.conflicts == 0;
    state.settledProfile = settledProfile(nothingDone);
    SyncState compared = state;
    compared.last = run.stateAsRead.last;
    if (!(nothingDone && result.complete() && compared == run.stateAsRead))
        if (const Done saved = saveState(); saved.refused())
            return fail(saved.refusal());
    if (!result.complete())
        return end(Refusal{result.error, Refusal::Cause::Temporary});
    end(result);
}

QByteArray ProfileSync::settledProfile(bool nothingDone) {
    Run& run = *run_;
    const SyncState& state = run.state;
    const bool allKnown = std::all_of(state.alerts.cbegin(), state.alerts.cend(), [](const SyncedAlert& a) {
        return !a.etag.isEmpty() && !a.digest.isEmpty() && !a.pending;
    });
    if (run.missed || !run.notDone.isEmpty() || !allKnown)
        return {};
    // The plan, made from the profile and the state as read with nothing new from the calendar, did
    // nothing, and nothing that a plan reads of the state changed: the same plan would do nothing again.
    if (nothingDone && run.sameThere && run.round == 1 && !run.profileWritten && run.plan.actions.isEmpty() &&
        state.alerts == run.stateAsRead.alerts && state.leftOut == run.stateAsRead.leftOut)
        return run.profileRead;
    // Otherwise the plan is made again, from the profile as it is now (a change made meanwhile shows) and
    // the state as this sync leaves it, its own plan let go first.
    run.plan = SyncPlan();
    run.outcomes.clear();
    run.alertsFinal = true;
    const Refusable<ProfileReading> read = readProfile(ProfileFile(setup_.files, setup_.profilePath));
    if (read.refused() || read->contents.header.tooMany)
        return {};
    SyncState settled = state;
    const RemoteView unchanged = ServerChanges().viewFor(settled);
    const Reconciliation::Options options{[] { return QString(); }, [](const QString&) { return QUrl(); },
                                          false};
    const SyncPlan again = Reconciliation::plan(read->contents.records, settled, unchanged, options);
    return again.actions.isEmpty() && !again.profileChanges && !again.tooManyDeletions ? read->digest
                                                                                       : QByteArray();
}

void ProfileSync::end(const Refusable<SyncResult>& result) {
    // The lock goes at once: the next sync may begin before this one is destroyed.
    run_->lock.reset();
    emit finished(result);
}

void ProfileSync::fail(const DavError& error) {
    Refusal::Cause cause = error.mayRetryLater() ? Refusal::Cause::Temporary : Refusal::Cause::Remote;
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
    // What went through is kept; the token is not moved on, so that the next sync looks again at what
    // this one could not finish.
    if (!run.alertsFinal && (!run.plan.actions.isEmpty() || run.profileWritten))
        state.alerts = alertsAfterWrites();
    if (run.lock && !state.address.isEmpty()) {
        ++state.failuresInARow;
        state.retryAt = retryAfterSeconds >= 0 ? setup_.clock.now().addSecs(retryAfterSeconds) : QDateTime();
        // A refusal that waiting will not mend (an address, a password, no calendar) waits for the user.
        state.waitsForTheUser =
            refusal.cause == Refusal::Cause::Remote || refusal.cause == Refusal::Cause::Refused;
        state.last = SyncResult{};
        state.last.when = setup_.clock.now();
        state.last.error = refusal.reason;
        state.last.calendar = state.calendar;
        (void)saveState();
    }
    end(refusal);
}
