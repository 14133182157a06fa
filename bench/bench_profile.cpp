// Reading and rewriting profiles of 10, 1000 and 32767 alerts.
#include "benchsupport.h"

#include "platform/filesystem.h"
#include "store/profilefile.h"

#include <QTemporaryDir>

#include <benchmark/benchmark.h>

// Times only the decoding of bytes already in memory; the profile bytes are built once, before the
// timed loop.
static void DecodeProfile(benchmark::State& state) {
    const QByteArray bytes = BenchSupport::sampleProfileBytes(int(state.range(0)));
    for (auto _ : state)
        benchmark::DoNotOptimize(ProfileFile::decode(bytes));
    // The label gives the encoded size: a header record plus one record per alert.
    state.SetLabel(std::to_string(bytes.size()) + " bytes");
}
BENCHMARK(DecodeProfile)->Arg(10)->Arg(1000)->Arg(32767)->Unit(benchmark::kMillisecond);

// Writes the profile once under its lock, then times repeated reads of that same file.
static void ReadProfileFile(benchmark::State& state) {
    QTemporaryDir dir;
    LinuxFileSystem files;
    const ProfileFile profile(files, dir.filePath(QStringLiteral("p.dvk")));
    const Refusable<ProfileLock> held = ProfileLock::take(files, profile.path());
    // A refused lock or write marks the run as skipped with this message, and the timed loop then
    // runs no iterations.
    if (held.refused() ||
        profile.RewriteProfileFromList(*held, BenchSupport::sampleRows(int(state.range(0)))).refused())
        state.SkipWithError("the profile cannot be written");
    for (auto _ : state)
        benchmark::DoNotOptimize(profile.read());
}
BENCHMARK(ReadProfileFile)->Arg(10)->Arg(1000)->Arg(32767)->Unit(benchmark::kMillisecond);

static void RewriteProfile(benchmark::State& state) {
    QTemporaryDir dir;
    LinuxFileSystem files;
    const ProfileFile profile(files, dir.filePath(QStringLiteral("p.dvk")));
    const QList<AlertRow> rows = BenchSupport::sampleRows(int(state.range(0)));
    // Each rewrite under the profile's lock, as every writer makes it.
    for (auto _ : state) {
        // The lock is taken inside each iteration, so its cost is part of every measured rewrite.
        const Refusable<ProfileLock> held = ProfileLock::take(files, profile.path());
        if (held.refused()) {
            state.SkipWithError("the profile's lock cannot be taken");
            // Leaves the loop so that no rewrite is attempted without the lock.
            break;
        }
        benchmark::DoNotOptimize(profile.RewriteProfileFromList(*held, rows));
    }
}
BENCHMARK(RewriteProfile)->Arg(10)->Arg(1000)->Arg(32767)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
