/*
 * Handles one profile's calendar sync for the options window. Link, unlink and sync requests go to
 * CalendarWork and to a SyncService. That service is the program's active one when this profile is
 * in use; otherwise it is one created on first need and kept in own_. The sync state is read from
 * the profile's file without its entries. describe merges it with the service's in-memory last
 * result into French lines. restoreSetAside puts set-aside records back into the profile through
 * ScriptedAlerts.
 */
#include "options/syncactions.h"

#include "platform/clock.h"
#include "platform/platform.h"
#include "remote/scriptedalerts.h"
#include "store/alertrow.h"
#include "store/appcontext.h"
#include "store/appstate.h"
#include "sync/calendarwork.h"
#include "sync/setaside.h"

// path_ joins AppFolder and the profile name as they are; no separator is inserted between them.
SyncActions::SyncActions(AppContext& context, SyncService& active, CalendarWork& work, QString lockFolder,
                         const QString& profileName, QObject* parent)
    : QObject(parent), context_(context), active_(active), work_(work), lockFolder_(std::move(lockFolder)),
      name_(profileName), path_(context.state.AppFolder + profileName) {}

bool SyncActions::isActiveProfile() const {
    // The active profile is recognised by exact text equality of file names.
    return name_ == context_.state.ProfileFileName;
}

SyncService& SyncActions::service() {
    if (isActiveProfile())
        return active_;
    // Created once and then reused for the life of this object. It is made to follow path_ with
    // Start::WhenAsked, as apply does after a successful link.
    if (!own_) {
        own_ = std::make_unique<SyncService>(SyncService::Parts{
            context_.platform.files, context_.platform.clock, context_.platform.wallClockWatch, work_});
        own_->follow(path_, SyncService::Start::WhenAsked);
    }
    return *own_;
}

std::optional<SyncState> SyncActions::state() const {
    // The window shows the account, the last result and the versions set aside, never the entries.
    const Refusable<std::optional<SyncState>> loaded =
        SyncState::load(context_.platform.files, path_, SyncState::Reading::WithoutEntries);
    // A refused load is returned as nothing, the same as a profile that is not synced.
    return loaded ? *loaded : std::nullopt;
}

void SyncActions::apply(const QString& address, const QString& user, const QString& password, Found answer) {
    work_.link(path_, address, user, password, [this, answer](const Refusable<QUrl>& found) {
        // The service follows the profile again only when a calendar was found. The answer is
        // given in both cases, after that step.
        if (found)
            service().follow(path_, SyncService::Start::WhenAsked);
        answer(found);
    });
}

void SyncActions::syncNow(SyncService::Done done, bool allowManyDeletions) {
    service().syncNow(std::move(done), allowManyDeletions);
}

void SyncActions::stop(Answer answer) {
    work_.unlink(path_, [this, answer](const Done& stopped) {
        // The service is told that the settings changed whatever the unlink's outcome, and before
        // the answer is given.
        service().settingsChanged();
        answer(stopped);
    });
}

Done SyncActions::restoreSetAside() {
    return SetAside::putBack(
        context_.platform.files, path_, lockFolder_, [this](const QList<AlertRecord>& records) -> Done {
            ScriptedAlerts profile(context_.platform.files, path_, context_.platform.clock);
            const Refusable<int> added = profile.addRecords(records);
            // The number of records added is not used; only a refusal becomes the returned Done.
            if (added.refused())
                return added.refusal();
            return {};
        });
}

QString SyncActions::describe(const std::optional<SyncState>& state) {
    // For a profile other than the one in use, this creates the profile's own service if it does
    // not exist yet.
    return describe(state, service().lastResult());
}

QString SyncActions::describe(const std::optional<SyncState>& state, const std::optional<SyncResult>& newer) {
    if (!state)
        return QStringLiteral("Ce profil n'est synchronisé avec aucun agenda.");
    const SyncResult& last =
        newer && newer->when.isValid() && (!state->last.when.isValid() || newer->when > state->last.when)
            ? *newer
            : state->last;
    QStringList lines;
    if (!last.when.isValid()) {
        lines << QStringLiteral("Aucune synchronisation encore.");
    } else {
        lines << QStringLiteral("Dernière synchronisation : le %1 à %2.")
                     .arg(last.when.toString(QStringLiteral("dd/MM/yy")),
                          last.when.toString(QStringLiteral("HH:mm:ss")));
        // The summary appears after a success, or after a failure that left items not done. The
        // error line then follows it.
        if (last.error.isEmpty() || !last.notDone.isEmpty())
            lines << last.summary();
        if (!last.error.isEmpty())
            lines << QStringLiteral("Elle n'a pas abouti : %1").arg(last.error);
    }
    if (!state->calendar.isEmpty())
        lines << QStringLiteral("Agenda : %1").arg(state->calendar.toDisplayString());
    if (!last.leftOut.isEmpty()) {
        lines << QStringLiteral("Laissé(s) sur le serveur :");
        for (const QString& line : last.leftOut)
            lines << QStringLiteral("  - ") + line;
    }
    if (!state->kept.isEmpty()) {
        lines << QStringLiteral(
            "Version(s) de cet ordinateur écartée(s) par un conflit (celle du serveur a été "
            "gardée) :");
        for (const KeptVersion& version : state->kept)
            lines << QStringLiteral("  - %1 (le %2)")
                         .arg(AlertRow::onReload(version.record).tooltip(),
                              version.when.toString(QStringLiteral("dd/MM/yy HH:mm")));
    }
    // The next retry comes only from the stored state, never from the in-memory result.
    if (state->retryAt.isValid())
        lines << QStringLiteral("Prochain essai : le %1 à %2.")
                     .arg(state->retryAt.toString(QStringLiteral("dd/MM/yy")),
                          state->retryAt.toString(QStringLiteral("HH:mm")));
    return lines.join(QStringLiteral("\n"));
}
