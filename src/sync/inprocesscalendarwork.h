#pragma once

#include "sync/calendarwork.h"
#include "sync/davtransport.h"
#include "sync/profilesync.h"

#include <QObject>
#include <QString>
#include <QUrl>

#include <functional>
#include <memory>

class Clock;
class FileSystem;
class SecretStore;

// The calendar work done in this process, with the parts it is given: the files and the clock, the secret
// store that keeps the accounts' passwords, the transports to the servers, and the folder of the sync's lock.
// The helper program does it so, with this session's parts (SyncParts::inThisProcess); the tests with fakes.
class InProcessCalendarWork final : public QObject, public CalendarWork {
    Q_OBJECT
public:
    // A transport for an account: its user name and password, given only to the origin of its address, and
    // the way the server asked for them last time.
    using TransportMaker = std::function<std::unique_ptr<DavTransport>(
        const QString& user, const QString& password, const QUrl& address, const QString& knownScheme)>;

    struct Parts {
        FileSystem& files;
        const Clock& clock;
        SecretStore& secrets;
        TransportMaker transports;
        // Where the lock that keeps one writer of a profile's sync state lives (SyncLock).
        std::function<QString(const QString& profilePath)> lockFolder;
        std::function<QString()> newUid = {}; // UIDs for new entries; by default random ones
    };
    explicit InProcessCalendarWork(Parts parts, QObject* parent = nullptr);
    ~InProcessCalendarWork() override;

    void sync(const SyncOrder& order, SyncDone done) override;
    void link(const QString& profilePath, const QString& address, const QString& user,
              const QString& password, Found done) override;
    void unlink(const QString& profilePath, Answer done) override;
    void secretStoreAvailable(Answer done) override;
    Refusable<CalendarImport::Plan> planImport(const QString& calendarPath) override;
    Refusable<CalendarTransfer::ExportReport> exportProfile(const QString& profilePath,
                                                            const QString& calendarPath) override;

private:
    struct Running;
    void runSync(const SyncOrder& order, ProfileSync::Held held, const QString& password, SyncDone done);
    void discover(const QString& profilePath, const QString& address, const QString& user,
                  const QString& password, Found done);

    Parts parts_;
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};
