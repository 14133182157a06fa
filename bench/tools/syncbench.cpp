// ilvane-syncbench: the sync of a profile with a calendar on a CalDAV server, measured in process: the real
// ProfileSync on the real transport (SyncParts::transport), made afresh for each sync as the program does,
// seen through a transport that counts what the sync asks. Radicale's log (at level info, a line for each
// HTTP request it takes) tells what reached the server, its challenges for credentials included. Prints its
// figures as `name=value` lines, for bench/measure-sync.sh.
//
//   ilvane-syncbench run <calendar> <user> <password> <radicale log> <count> <runs>
//       the first sync of <count> message alerts into the empty <calendar>, then <runs> syncs with nothing
//       changed (then as many on one transport kept from sync to sync), then <runs> syncs each after one
//       alert changed, then the sync's work on this machine alone
//   ilvane-syncbench vdir <folder> <count>
//       the entries the first sync sends for the same alerts, one .ics file each: the events another
//       client uploads
#include "benchsupport.h"

#include "platform/clock.h"
#include "platform/filesystem.h"
#include "store/profilefile.h"
#include "store/profilelock.h"
#include "sync/calendarentries.h"
#include "sync/davtransport.h"
#include "sync/orderkeys.h"
#include "sync/profilesync.h"
#include "sync/syncparts.h"
#include "sync/syncstate.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <optional>

namespace {

int fail(const QString& text) {
    std::fprintf(stderr, "ilvane-syncbench: %s\n", qPrintable(text));
    return 1;
}

void print(const QString& name, const QString& value) {
    std::printf("%s=%s\n", qPrintable(name), qPrintable(value));
}

// Passes every request on, counting them by method, and tells the scheme the transport learned.
class CountingDavTransport final : public DavTransport {
public:
    explicit CountingDavTransport(DavTransport& inner) : inner_(inner) {}

    void send(const DavRequest& request, QObject* context, Callback done) override {
        ++byMethod_[request.method];
        inner_.send(request, context, std::move(done));
    }
    QString learnedScheme() const override { return inner_.learnedScheme(); }

    int total() const {
        int sum = 0;
        for (int count : byMethod_)
            sum += count;
        return sum;
    }
    // "PROPFIND 1, PUT 1000"
    QString methods() const {
        QStringList parts;
        for (auto it = byMethod_.cbegin(); it != byMethod_.cend(); ++it)
            parts << QStringLiteral("%1 %2").arg(QString::fromLatin1(it.key())).arg(it.value());
        return parts.join(QStringLiteral(", "));
    }

private:
    DavTransport& inner_;
    QMap<QByteArray, int> byMethod_;
};

// What Radicale took, read from its log at level info as it grows.
class ServerLog {
public:
    struct Seen {
        int requests = 0;
        int challenges = 0; // answered 401: the client is asked for its credentials
        double ms = 0;      // the time Radicale took over them, as it logs it

        Seen& operator+=(const Seen& other) {
            requests += other.requests;
            challenges += other.challenges;
            ms += other.ms;
            return *this;
        }
    };

    explicit ServerLog(const QString& path) : path_(path) { (void)sinceLastLook(); }

    // The requests logged since the last look. Radicale logs a request's lines before it answers it, so
    // once an answer came, its request is in the log.
    Seen sinceLastLook() {
        QFile file(path_);
        Seen seen;
        if (!file.open(QIODevice::ReadOnly) || !file.seek(offset_))
            return seen;
        const QByteArray added = file.readAll();
        const qsizetype end = added.lastIndexOf('\n') + 1;
        offset_ += end;
        for (const QByteArray& line : added.left(end).split('\n')) {
            if (line.contains(" request for '") && line.contains(" received from "))
                ++seen.requests;
            else if (line.contains(" response status for '"))
                seen += answered(line);
        }
        return seen;
    }

private:
    // "PUT response status for '/bench/x/' in 0.043 seconds: 201 Created"
    static Seen answered(const QByteArray& line) {
        Seen seen;
        const qsizetype in = line.lastIndexOf(" in ");
        const qsizetype seconds = line.indexOf(" seconds: ", in);
        if (in >= 0 && seconds > in)
            seen.ms = line.mid(in + 4, seconds - in - 4).toDouble() * 1000;
        if (line.endsWith(": 401 Unauthorized"))
            seen.challenges = 1;
        return seen;
    }

    QString path_;
    qint64 offset_ = 0;
};

struct Setup {
    QString calendar;
    QString user;
    QString password;
    QString profile;
};

struct Outcome {
    Refusable<SyncResult> result = SyncResult{};
    double ms = 0;
    int requests = 0;
    QString methods;
    ServerLog::Seen seen;
};

// One sync as the program's sync process runs it: a transport of its own, told the account's scheme that
// the state learned (so that it gives the credentials with its first request), then ProfileSync, to its
// end. With `kept`, on that transport instead, as it is after earlier syncs.
Outcome syncOnce(const Setup& setup, FileSystem& files, const Clock& clock, ServerLog& log,
                 DavTransport* kept = nullptr) {
    Outcome outcome;
    QElapsedTimer timer;
    timer.start();
    {
        std::unique_ptr<DavTransport> own;
        if (!kept) {
            const Refusable<std::optional<SyncState>> state = SyncState::load(files, setup.profile);
            const QString scheme = state && *state ? (*state)->authScheme : QString();
            own = SyncParts::transport(setup.user, setup.password, QUrl(setup.calendar), scheme);
        }
        CountingDavTransport counting(kept ? *kept : *own);
        ProfileSync sync({files, clock, counting, setup.profile, false, {}, {}, false});
        QEventLoop loop;
        bool ended = false; // a sync refused at once ends inside start()
        QObject::connect(&sync, &ProfileSync::finished, &loop, [&](const Refusable<SyncResult>& result) {
            outcome.result = result;
            ended = true;
            loop.quit();
        });
        sync.start();
        if (!ended)
            loop.exec();
        outcome.requests = counting.total();
        outcome.methods = counting.methods();
    }
    outcome.ms = double(timer.nsecsElapsed()) / 1e6;
    outcome.seen = log.sinceLastLook();
    return outcome;
}

Done writeRows(FileSystem& files, const QString& path, const QList<AlertRow>& rows) {
    const Refusable<ProfileLock> held = ProfileLock::take(files, path);
    if (held.refused())
        return held.refusal();
    return ProfileFile(files, path).RewriteProfileFromList(*held, rows);
}

QString range(int low, int high) {
    return low == high ? QString::number(low) : QStringLiteral("%1-%2").arg(low).arg(high);
}

double median(QList<double> values) {
    std::sort(values.begin(), values.end());
    const qsizetype n = values.size();
    return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

// The figures of several syncs of one kind: time (median, worst; Radicale's share and the rest, the
// client's and the wire's), requests, and what the server saw.
void printRuns(const QString& prefix, const QList<Outcome>& runs) {
    QList<double> times, server, rest;
    int challenges = 0;
    for (const Outcome& run : runs) {
        times << run.ms;
        server << run.seen.ms;
        rest << run.ms - run.seen.ms;
        challenges += run.seen.challenges;
    }
    const auto [fewest, most] =
        std::minmax_element(runs.cbegin(), runs.cend(),
                            [](const Outcome& a, const Outcome& b) { return a.requests < b.requests; });
    const auto [fewestSeen, mostSeen] =
        std::minmax_element(runs.cbegin(), runs.cend(), [](const Outcome& a, const Outcome& b) {
            return a.seen.requests < b.seen.requests;
        });
    const auto ms = [](double value) {
        return QString::number(value, 'f', 1);
    };
    print(prefix + QStringLiteral("_runs"), QString::number(runs.size()));
    print(prefix + QStringLiteral("_ms_median"), ms(median(times)));
    print(prefix + QStringLiteral("_ms_worst"), ms(*std::max_element(times.cbegin(), times.cend())));
    print(prefix + QStringLiteral("_server_ms_median"), ms(median(server)));
    print(prefix + QStringLiteral("_rest_ms_median"), ms(median(rest)));
    print(prefix + QStringLiteral("_requests"), range(fewest->requests, most->requests));
    print(prefix + QStringLiteral("_methods"), QStringLiteral("'%1'").arg(runs.last().methods));
    print(prefix + QStringLiteral("_server"), range(fewestSeen->seen.requests, mostSeen->seen.requests));
    print(prefix + QStringLiteral("_challenges"),
          QString::number(double(challenges) / double(runs.size()), 'g', 3));
}

// The work of a sync that stays on this machine, each part timed alone on the synced profile: the state
// read and written whole, the profile read; and what a sync with nothing changed reads instead, the
// state's first line and the profile's bytes with their version.
int printLocalWork(const Setup& setup, FileSystem& files, int runs) {
    QList<double> loads, saves, reads, heads, versions;
    QElapsedTimer timer;
    for (int i = 0; i < runs; ++i) {
        timer.start();
        if (SyncState::load(files, setup.profile, SyncState::Reading::WithoutEntries).refused())
            return fail(QStringLiteral("the state's first line cannot be read"));
        heads << double(timer.nsecsElapsed()) / 1e6;
        timer.start();
        if (ProfileFile(files, setup.profile).readBytes(ProfileFile::Version::Take).refused())
            return fail(QStringLiteral("the profile cannot be read"));
        versions << double(timer.nsecsElapsed()) / 1e6;
        timer.start();
        const Refusable<std::optional<SyncState>> state = SyncState::load(files, setup.profile);
        loads << double(timer.nsecsElapsed()) / 1e6;
        if (state.refused() || !*state)
            return fail(QStringLiteral("the state cannot be read"));
        timer.start();
        if (const Done saved = (*state)->save(files, setup.profile); saved.refused())
            return fail(saved.reason());
        saves << double(timer.nsecsElapsed()) / 1e6;
        timer.start();
        if (ProfileFile(files, setup.profile).read().refused())
            return fail(QStringLiteral("the profile cannot be read"));
        reads << double(timer.nsecsElapsed()) / 1e6;
    }
    const auto ms = [](double value) {
        return QString::number(value, 'f', 1);
    };
    print(QStringLiteral("state_load_ms"), ms(median(loads)));
    print(QStringLiteral("state_save_ms"), ms(median(saves)));
    print(QStringLiteral("profile_read_ms"), ms(median(reads)));
    print(QStringLiteral("state_head_ms"), ms(median(heads)));
    print(QStringLiteral("profile_version_ms"), ms(median(versions)));
    return 0;
}

int run(const QStringList& args) {
    const int count = args[4].toInt();
    const int runs = args[5].toInt();
    if (count < 1 || runs < 1)
        return fail(QStringLiteral("count and runs must be positive"));
    QTemporaryDir folder;
    if (!folder.isValid())
        return fail(QStringLiteral("no temporary folder"));
    const Setup setup{args[0], args[1], args[2], folder.filePath(QStringLiteral("bench.dvk"))};
    LinuxFileSystem files;
    SystemClock clock;
    ServerLog log(args[3]);

    QList<AlertRow> rows = BenchSupport::datedRows(count, clock.now().date());
    if (const Done written = writeRows(files, setup.profile, rows); written.refused())
        return fail(written.reason());
    SyncState linked;
    linked.address = setup.calendar;
    if (const Done saved = linked.save(files, setup.profile); saved.refused())
        return fail(saved.reason());

    const Outcome first = syncOnce(setup, files, clock, log);
    if (first.result.refused())
        return fail(QStringLiteral("the first sync failed: ") + first.result.reason());
    if (first.result->sent != count)
        return fail(QStringLiteral("the first sync sent %1 of %2").arg(first.result->sent).arg(count));
    printRuns(QStringLiteral("first"), {first});
    print(QStringLiteral("state_kb"),
          QString::number(double(QFileInfo(SyncState::pathFor(setup.profile)).size()) / 1024, 'f', 0));

    QList<Outcome> same;
    for (int i = 0; i < runs; ++i) {
        same << syncOnce(setup, files, clock, log);
        if (same.last().result.refused())
            return fail(QStringLiteral("a sync with nothing changed failed: ") + same.last().result.reason());
        if (same.last().result->sent + same.last().result->received != 0)
            return fail(QStringLiteral("a sync with nothing changed moved alerts"));
    }
    printRuns(QStringLiteral("same"), same);

    // The same on one transport kept from sync to sync: its connection and the credentials the server took.
    const std::unique_ptr<DavTransport> kept =
        SyncParts::transport(setup.user, setup.password, QUrl(setup.calendar), {});
    (void)syncOnce(setup, files, clock, log, kept.get());
    QList<Outcome> sameKept;
    for (int i = 0; i < runs; ++i)
        sameKept << syncOnce(setup, files, clock, log, kept.get());
    printRuns(QStringLiteral("kept"), sameKept);

    QList<Outcome> one;
    for (int i = 0; i < runs; ++i) {
        AlertRow& changed = rows[(i * 37) % count];
        changed.message += QStringLiteral(" (changé)");
        if (const Done written = writeRows(files, setup.profile, rows); written.refused())
            return fail(written.reason());
        one << syncOnce(setup, files, clock, log);
        if (one.last().result.refused())
            return fail(QStringLiteral("a sync of one change failed: ") + one.last().result.reason());
        if (one.last().result->sent != 1)
            return fail(QStringLiteral("a sync of one change sent %1").arg(one.last().result->sent));
    }
    printRuns(QStringLiteral("one"), one);
    return printLocalWork(setup, files, runs);
}

int vdir(const QString& folder, int count) {
    if (!QDir().mkpath(folder))
        return fail(QStringLiteral("cannot make ") + folder);
    LinuxFileSystem files;
    const QDateTime now = SystemClock().now();
    const QList<AlertRow> rows = BenchSupport::datedRows(count, now.date());
    for (int i = 0; i < rows.size(); ++i) {
        const QString uid = QStringLiteral("vdir-%1@ilvane").arg(i);
        const std::optional<QByteArray> text =
            CalendarEntries::textOf(rows[i].toRecord(), uid, (i + 1) * OrderKeys::Step, now);
        if (!text)
            return fail(QStringLiteral("alert %1 makes no entry").arg(i));
        if (const Done written =
                files.writeAtomically(QDir(folder).filePath(uid + QStringLiteral(".ics")), *text);
            written.refused())
            return fail(written.reason());
    }
    return 0;
}

} // namespace

int main(int argc, char* argv[]) {
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments().mid(1);
    const QString command = args.value(0);
    if (command == QStringLiteral("run") && args.size() == 7)
        return run(args.mid(1));
    if (command == QStringLiteral("vdir") && args.size() == 3)
        return vdir(args[1], args[2].toInt());
    return fail(QStringLiteral("usage: run <calendar> <user> <password> <radicale log> <count> <runs> | "
                               "vdir <folder> <count>"));
}
