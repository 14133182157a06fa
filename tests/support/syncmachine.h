#pragma once

#include "platform/fake/fakeplatform.h"
#include "store/alertrow.h"
#include "store/profilefile.h"
#include "support/profilewrites.h"
#include "sync/davtransport.h"
#include "sync/profilesync.h"
#include "sync/syncstate.h"

#include <QStringList>
#include <QTemporaryDir>
#include <QTest>

#include <functional>
#include <memory>
#include <optional>

// A transport that counts what goes through another one.
class CountingDavTransport final : public DavTransport {
public:
    explicit CountingDavTransport(DavTransport& inner) : inner_(inner) {}
    void send(const DavRequest& request, QObject* context, Callback done) override {
        methods.append(QString::fromLatin1(request.method));
        inner_.send(request, context, std::move(done));
    }
    QStringList methods;

private:
    DavTransport& inner_;
};

// One machine of a sync test: a program folder of its own with its profile, kept in step with a calendar,
// and a lock folder of its own.
struct SyncMachine {
    QTemporaryDir folder;
    QTemporaryDir locks;
    LinuxFileSystem files;
    FakeClock clock{QDateTime(QDate(2026, 12, 13), QTime(10, 0))};
    QStringList lastMethods; // the requests of the last sync
    int uids = 0;
    QString name = QStringLiteral("machine");

    QString profile() const { return folder.filePath(QStringLiteral("Marie.dvk")); }

    void write(const QList<AlertRow>& rows) { QVERIFY(ProfileWrites::rows(files, profile(), rows)); }
    void write(const QList<AlertRecord>& records) {
        QList<AlertRow> rows;
        for (const AlertRecord& record : records)
            rows.append({record.DateField, record.TimeField, record.MessageField});
        write(rows);
    }
    QList<AlertRecord> records() const {
        const Refusable<ProfileContents> read =
            ProfileFile(const_cast<LinuxFileSystem&>(files), profile()).readIfPresent();
        return read ? read->records : QList<AlertRecord>{};
    }
    QByteArray bytes() const { return const_cast<LinuxFileSystem&>(files).readAll(profile()).value(); }
    QStringList messages() const {
        QStringList messages;
        for (const AlertRecord& record : records())
            messages << record.MessageField.trimmed();
        return messages;
    }
    void linkTo(const QString& address) {
        SyncState state;
        state.address = address;
        QVERIFY(state.save(files, profile()));
    }
    SyncState state() const {
        const auto loaded = SyncState::load(const_cast<LinuxFileSystem&>(files), profile());
        return loaded && *loaded ? **loaded : SyncState();
    }
    QByteArray stateBytes() const {
        const auto read = const_cast<LinuxFileSystem&>(files).readAll(SyncState::pathFor(profile()));
        return read ? *read : QByteArray();
    }

    // One sync, waited for; nothing when it did not end (within a minute, or before `killedWhen` says so:
    // the sync is then dropped, as its process would be killed, and leaves the state it last wrote).
    std::optional<Refusable<SyncResult>> run(DavTransport& transport, bool allowManyDeletions = false,
                                             const std::function<bool()>& killedWhen = {}) {
        CountingDavTransport counting(transport);
        std::optional<Refusable<SyncResult>> outcome;
        {
            ProfileSync sync({files, clock, counting, profile(), allowManyDeletions,
                              [this] { return QStringLiteral("%1-%2@ilvane").arg(name).arg(++uids); },
                              locks.path(), false});
            QObject::connect(&sync, &ProfileSync::finished,
                             [&](const Refusable<SyncResult>& result) { outcome = result; });
            sync.start();
            (void)QTest::qWaitFor([&] { return outcome.has_value() || (killedWhen && killedWhen()); }, 60000);
        }
        lastMethods = counting.methods;
        return outcome;
    }
    Refusable<SyncResult> sync(DavTransport& transport, bool allowManyDeletions = false) {
        const std::optional<Refusable<SyncResult>> outcome = run(transport, allowManyDeletions);
        if (!outcome)
            return Refusal{QStringLiteral("la synchronisation ne s'est pas terminée")};
        return *outcome;
    }
};

inline QString reasonOf(const Refusable<SyncResult>& result) {
    return result.refused() ? result.reason() : QString();
}
