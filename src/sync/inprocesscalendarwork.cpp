/*
 * Does the calendar work inside the running process, with the file system, clock, secret store,
 * transport factory and optional lock folder it is given. sync() takes the profile's lock and
 * state and reads the password from the secret store when the account has a user. runSync() then
 * builds a transport and a ProfileSync and reports the sync's finished signal. link() checks the
 * address and the secret store and takes a typed or kept password; discover() then searches for
 * the calendar before SyncSettings::set keeps anything. Weak copies of alive_ expire when this
 * object goes, so late callbacks do nothing.
 */
#include "sync/inprocesscalendarwork.h"

#include "platform/clock.h"
#include "platform/filesystem.h"
#include "sync/caldavdiscovery.h"
#include "sync/davaddress.h"
#include "sync/profilesync.h"
#include "sync/secretstore.h"
#include "sync/syncsettings.h"

#include <QFileInfo>
#include <QPointer>
#include <QTimer>

namespace {

// Delivers a value on a later event-loop turn, so done never runs inside the call that received
// it. The timer is dropped if context goes first.
template <class T> void later(QObject* context, std::function<void(const T&)> done, T value) {
    QTimer::singleShot(0, context, [done = std::move(done), value = std::move(value)] { done(value); });
}

} // namespace

// One sync running: its transport, and the sync itself.
struct InProcessCalendarWork::Running {
    // sync is declared after transport, so it is destroyed first, while the transport it uses
    // still exists.
    std::unique_ptr<DavTransport> transport;
    std::unique_ptr<ProfileSync> sync;
};

InProcessCalendarWork::InProcessCalendarWork(Parts parts, QObject* parent)
    : QObject(parent), parts_(std::move(parts)) {}

InProcessCalendarWork::~InProcessCalendarWork() {
    *alive_ = false;
}

void InProcessCalendarWork::sync(const SyncOrder& order, SyncDone done) {
    // The state is read once, under the sync's lock, which is held while the password comes.
    Refusable<ProfileSync::Held> held =
        ProfileSync::hold(parts_.files, parts_.lockFolder ? parts_.lockFolder(order.profilePath) : QString(),
                          order.profilePath);
    // A refused lock or unreadable state is also answered later, never inside sync().
    if (held.refused())
        return later<Refusable<SyncResult>>(this, std::move(done), held.refusal());
    // Held is moved into a shared_ptr so the copyable callback can carry it, and the lock with it.
    auto holding = std::make_shared<ProfileSync::Held>(std::move(held).value());
    const SyncState& state = holding->state;
    // An account without a user runs at once, with an empty password.
    if (state.user.isEmpty())
        return runSync(order, std::move(*holding), {}, std::move(done));
    // The password is the secret store's; the sync waits for it.
    std::weak_ptr<bool> alive = alive_;
    parts_.secrets.read(
        SyncSettings::accountOf(state.user, state.address),
        [this, alive, order, holding, done](const Refusable<SecretStore::Password>& password) {
            // The store may answer after this object is gone; then nothing runs, and the lock goes
            // with the last holding.
            if (alive.expired())
                return;
            if (password.refused())
                return done(password.refusal());
            // A store that works but keeps no password for this account is refused, with a message
            // naming the user.
            if (!*password)
                return done(Refusal{QStringLiteral("Aucun mot de passe n'est gardé pour %1 : "
                                                   "redonnez-le dans la fenêtre "
                                                   "« Synchronisation… ».")
                                        .arg(holding->state.user)});
            runSync(order, std::move(*holding), **password, done);
        });
}

void InProcessCalendarWork::runSync(const SyncOrder& order, ProfileSync::Held held, const QString& password,
                                    SyncDone done) {
    // The transport and the sync share one owner, held by the finished slot, so both live until
    // the sync reports.
    auto running = std::make_shared<Running>();
    const SyncState& state = held.state;
    running->transport = parts_.transports(state.user, password, QUrl(state.address), state.authScheme);
    running->sync = std::make_unique<ProfileSync>(ProfileSync::Setup{
        parts_.files, parts_.clock, *running->transport, order.profilePath, order.allowManyDeletions,
        parts_.newUid, parts_.lockFolder ? parts_.lockFolder(order.profilePath) : QString(), false});
    std::weak_ptr<bool> alive = alive_;
    connect(running->sync.get(), &ProfileSync::finished, this,
            [running, done, alive](const Refusable<SyncResult>& result) mutable {
                // The sync is let go from the event loop: it is the one calling.
                QTimer::singleShot(0, [running] {});
                running.reset();
                if (!alive.expired())
                    done(result);
            });
    // held is moved in, so the lock passes to the sync.
    running->sync->start(std::move(held));
}

void InProcessCalendarWork::link(const QString& profilePath, const QString& address, const QString& user,
                                 const QString& password, Found done) {
    // A malformed address is refused before the secret store or the server is asked anything.
    if (const Done checked = DavAddress::checkTyped(address); checked.refused())
        return later<Refusable<QUrl>>(this, std::move(done), checked.refusal());
    const QString where = address.trimmed();
    const QString who = user.trimmed();
    // With no user, discovery runs without a password and without the secret store.
    if (who.isEmpty())
        return discover(profilePath, where, who, {}, std::move(done));
    // Refused before anything is asked of the server: without a secret store the password could not be kept.
    std::weak_ptr<bool> alive = alive_;
    parts_.secrets.available([this, alive, profilePath, where, who, password, done](const Done& store) {
        if (alive.expired())
            return;
        if (store.refused())
            return done(store.refusal());
        // A password typed now is used as given; only an empty one is looked up.
        if (!password.isEmpty())
            return discover(profilePath, where, who, password, done);
        // The password kept before for this account stays; none kept is refused.
        parts_.secrets.read(
            SyncSettings::accountOf(who, where),
            [this, alive, profilePath, where, who, done](const Refusable<SecretStore::Password>& kept) {
                if (alive.expired())
                    return;
                if (kept.refused())
                    return done(kept.refusal());
                // An empty answer from the store means nothing is kept for this account, so the
                // user is asked for the password.
                if (!*kept)
                    return done(Refusal{QStringLiteral("Donnez le mot de passe de %1.").arg(who)});
                discover(profilePath, where, who, **kept, done);
            });
    });
}

void InProcessCalendarWork::discover(const QString& profilePath, const QString& address, const QString& user,
                                     const QString& password, Found done) {
    // The transport is shared so the callback can keep it alive; the discovery holds only a
    // reference to it.
    auto transport = std::shared_ptr<DavTransport>(parts_.transports(user, password, QUrl(address), {}));
    // The search the user asked for may follow the server elsewhere over https: the calendar found is told.
    auto discovery = std::make_shared<CalDavDiscovery>(*transport, parts_.clock,
                                                       CalDavDiscovery::Redirects::MayLeaveOriginOverHttps);
    // The profile file's name without its last suffix names the calendar: "Travail.ics" gives
    // "Travail".
    const QString name = QFileInfo(profilePath).completeBaseName();
    std::weak_ptr<bool> alive = alive_;
    const SyncSettings::Place place{parts_.files, profilePath,
                                    parts_.lockFolder ? parts_.lockFolder(profilePath) : QString()};
    discovery->find(QUrl(address), name,
                    [this, alive, transport, discovery, place, address, user, password,
                     done](const DavResult<QUrl>& found) mutable {
                        // As in runSync, the empty timer lambda keeps the transport and the
                        // discovery alive until find's callback has returned.
                        QTimer::singleShot(0, [transport, discovery] {});
                        if (alive.expired())
                            return;
                        if (!found.ok()) {
                            // A TryLater error becomes Temporary, and every other kind becomes
                            // Remote.
                            const Refusal::Cause cause = found.error.mayRetryLater()
                                                             ? Refusal::Cause::Temporary
                                                             : Refusal::Cause::Remote;
                            QString why = found.error.text;
                            // The first letter is raised so the text starts a sentence: "accès
                            // refusé par h (403)" becomes "Accès refusé par h (403). Rien n'a
                            // changé."
                            if (!why.isEmpty())
                                why[0] = why[0].toUpper();
                            return done(Refusal{why + QStringLiteral(". Rien n'a changé."), cause});
                        }
                        // Found: only now is anything kept.
                        const QUrl calendar = found.value;
                        // Settings are written only once a calendar is found; a failure to keep
                        // them is reported instead of the calendar.
                        SyncSettings::set(place, parts_.secrets, address, user, password, calendar,
                                          [done, calendar](const Done& set) {
                                              if (set.refused())
                                                  return done(set.refusal());
                                              done(calendar);
                                          });
                    });
}

void InProcessCalendarWork::unlink(const QString& profilePath, Answer done) {
    // Uses the same lock folder as sync, so unlinking waits on the same lock.
    SyncSettings::stop(
        {parts_.files, profilePath, parts_.lockFolder ? parts_.lockFolder(profilePath) : QString()},
        parts_.secrets, std::move(done));
}

void InProcessCalendarWork::secretStoreAvailable(Answer done) {
    parts_.secrets.available(std::move(done));
}

Refusable<CalendarImport::Plan> InProcessCalendarWork::planImport(const QString& calendarPath) {
    return CalendarTransfer::planImport(parts_.files, calendarPath);
}

Refusable<CalendarTransfer::ExportReport> InProcessCalendarWork::exportProfile(const QString& profilePath,
                                                                               const QString& calendarPath) {
    // The export reads the clock once, when it starts.
    return CalendarTransfer::exportProfile(parts_.files, profilePath, calendarPath, parts_.clock.now());
}
