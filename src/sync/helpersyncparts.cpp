// The half of SyncParts that only the helper links: the desktop's secret store (QtKeychain) and the
// transports over Qt Network.
#include "sync/syncparts.h"

#include "platform/clock.h"
#include "platform/filesystem.h"
#include "sync/inprocesscalendarwork.h"
#include "sync/keychainsecretstore.h"
#include "sync/networkdavtransport.h"

namespace {

// The parts of this user's session, made before the work that uses them.
struct SessionParts {
    LinuxFileSystem files;
    SystemClock clock;
    KeychainSecretStore secrets;
};

// files, clock and secrets come from a base class, so they are built before work_ takes references
// to them. Bases are destroyed after members, so they also outlive it.
class SessionCalendarWork final : private SessionParts, public CalendarWork {
public:
    // Each sync or link gets its transport from SyncParts::transport below and its lock folder
    // from SyncParts::lockFolder.
    SessionCalendarWork() : work_({files, clock, secrets, SyncParts::transport, SyncParts::lockFolder}) {}

    // Each operation forwards unchanged to the in-process work.
    void sync(const SyncOrder& order, SyncDone done) override { work_.sync(order, std::move(done)); }
    void link(const QString& profilePath, const QString& address, const QString& user,
              const QString& password, Found done) override {
        work_.link(profilePath, address, user, password, std::move(done));
    }
    void unlink(const QString& profilePath, Answer done) override {
        work_.unlink(profilePath, std::move(done));
    }
    void secretStoreAvailable(Answer done) override { work_.secretStoreAvailable(std::move(done)); }
    Refusable<CalendarImport::Plan> planImport(const QString& calendarPath) override {
        return work_.planImport(calendarPath);
    }
    Refusable<CalendarTransfer::ExportReport> exportProfile(const QString& profilePath,
                                                            const QString& calendarPath) override {
        return work_.exportProfile(profilePath, calendarPath);
    }

private:
    InProcessCalendarWork work_;
};

} // namespace

namespace SyncParts {

std::unique_ptr<DavTransport> transport(const QString& user, const QString& password, const QUrl& address,
                                        const QString& knownScheme) {
    // Puts the credentials, together with a scheme learned on an earlier run, into a Qt Network
    // transport.
    return std::make_unique<NetworkDavTransport>(
        NetworkDavTransport::Credentials{user, password, address, knownScheme});
}

std::unique_ptr<CalendarWork> inThisProcess() {
    // Each call builds a new session with its own file system, clock and keychain store.
    return std::make_unique<SessionCalendarWork>();
}

} // namespace SyncParts
