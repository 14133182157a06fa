// One second evaluated by the scheduler against profiles of 10, 1000 and 32767 alerts: the look at the
// file, the alerts due at that second (fired into a popup that closes at once) and the plan of the next
// wake. Once with the file unchanged since the last second, once with the file rewritten in between, once
// with an alert appended to it (by another program: the header and the tail change) and once with its
// first alert saved (as the editor saves: every byte from that alert on is written anew).
#include "benchsupport.h"

#include "platform/fake/fakeplatform.h"
#include "scheduler/alertfiring.h"
#include "scheduler/scheduler.h"
#include "scheduler/waketimer.h"
#include "store/appcontext.h"
#include "store/appstate.h"

#include <QCoreApplication>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

namespace {

class IdleWakeTimer final : public WakeTimer {
public:
    void startIn(qint64) override {}
    void stop() override {}
    bool isActive() const override { return false; }
};

class ClosingPopup final : public AlertPopupShower {
public:
    bool alertPopupOpen() const override { return false; }
    void ShowAlertPopup(const DueAlert&) override { ++shown; }
    bool programEnding() const override { return false; }
    qint64 shown = 0;
};

// A running scheduler on a profile of `count` alerts, on a Monday at 08:00.
struct SchedulerRig {
    explicit SchedulerRig(int count) {
        state.AppFolder = dir.path() + QLatin1Char('/');
        state.ProfileFileName = QStringLiteral("bench.dvk");
        bytes = BenchSupport::sampleProfileBytes(count);
        rewrite();
        fake.clock.set(QDateTime(QDate(2005, 3, 14), QTime(8, 0)));
        scheduler.start();
        scheduler.wake();
    }
    void rewrite() {
        if (fake.files.writeAtomically(state.profilePath(), bytes).refused())
            qFatal("the profile cannot be written");
    }
    void nextSecond() {
        fake.clock.advanceMs(1000);
        scheduler.wake();
    }

    QTemporaryDir dir;
    FakePlatform fake;
    AppState state;
    AppContext context{fake.platform, state};
    ClosingPopup popup;
    AlertFiring firing{state, popup};
    Scheduler scheduler{context, firing, std::make_unique<IdleWakeTimer>()};
    QByteArray bytes;
};

void EvaluateSecondFileUnchanged(benchmark::State& state) {
    SchedulerRig rig(int(state.range(0)));
    for (auto _ : state)
        rig.nextSecond();
    state.counters["alerts shown"] = benchmark::Counter(double(rig.popup.shown));
}
BENCHMARK(EvaluateSecondFileUnchanged)->Arg(10)->Arg(1000)->Arg(32767)->Unit(benchmark::kMicrosecond);

void EvaluateSecondFileChanged(benchmark::State& state) {
    SchedulerRig rig(int(state.range(0)));
    for (auto _ : state) {
        state.PauseTiming();
        rig.rewrite(); // a new file renamed over the old one, as every rewrite does
        state.ResumeTiming();
        rig.nextSecond();
    }
    state.counters["alerts shown"] = benchmark::Counter(double(rig.popup.shown));
}
BENCHMARK(EvaluateSecondFileChanged)->Arg(10)->Arg(1000)->Arg(32767)->Unit(benchmark::kMicrosecond);

// Each measured second follows the file from `before` to `after`: the rig reads `before` first, untimed.
void measureFollowing(benchmark::State& state, SchedulerRig& rig, const QByteArray& before,
                      const QByteArray& after) {
    for (auto _ : state) {
        state.PauseTiming();
        rig.bytes = before;
        rig.rewrite();
        rig.nextSecond();
        rig.bytes = after;
        rig.rewrite();
        state.ResumeTiming();
        rig.nextSecond();
    }
    state.counters["alerts shown"] = benchmark::Counter(double(rig.popup.shown));
    state.SetLabel("target <= 10 ms");
}

void EvaluateSecondAlertAppended(benchmark::State& state) {
    const int count = int(state.range(0));
    SchedulerRig rig(count - 1);
    measureFollowing(state, rig, BenchSupport::sampleProfileBytes(count - 1),
                     BenchSupport::sampleProfileBytes(count));
}
BENCHMARK(EvaluateSecondAlertAppended)->Arg(1000)->Arg(32767)->Unit(benchmark::kMicrosecond);

void EvaluateSecondFirstAlertSaved(benchmark::State& state) {
    const int count = int(state.range(0));
    SchedulerRig rig(count);
    QByteArray saved = rig.bytes;
    const QByteArray changed =
        AlertRow{QStringLiteral("jours"), QStringLiteral("07:45"), QStringLiteral("Modifiée")}
            .toRecord()
            .toBytes();
    saved.replace(AlertRecord::Size, AlertRecord::Size, changed);
    measureFollowing(state, rig, rig.bytes, saved);
}
BENCHMARK(EvaluateSecondFirstAlertSaved)->Arg(1000)->Arg(32767)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
