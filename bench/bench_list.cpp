// The alert list ListView1 (the real frame, view and model, shown offscreen and painted): filled all at
// once as a refresh does, filled row by row as the start-up does, and sorted by date and by message as a
// click on a title does, and following a change that another program made to the profile (an alert
// appended), the selected row kept. Each measure ends with the list painted.
#include "benchsupport.h"

#include "editor/alertlistframe.h"
#include "editor/listtitlesorting.h"
#include "platform/fake/fakeplatform.h"
#include "store/alertlistmodel.h"
#include "store/appcontext.h"
#include "store/appstate.h"
#include "store/profilefile.h"
#include "store/profilefollower.h"

#include <QApplication>
#include <QTemporaryDir>
#include <QTreeView>

#include <cstdio>

#include <benchmark/benchmark.h>

namespace {

// The list frame at about its size in the main window, on screen.
struct ListRig {
    explicit ListRig(int count) : rows(BenchSupport::sampleRows(count)) {
        frame.resize(420, 420);
        frame.show();
        paint();
    }
    void paint() {
        QCoreApplication::processEvents();
        frame.repaint();
    }

    AlertListModel model;
    AlertListFrame frame{model};
    ListTitleSorting sorting{frame, model};
    QList<AlertRow> rows;
};

// The list emptied and painted, then filled by `fill` and painted again; only the second half is timed.
template <typename Fill> void measureFilling(benchmark::State& state, Fill fill) {
    ListRig rig(int(state.range(0)));
    for (auto _ : state) {
        state.PauseTiming();
        rig.model.clear();
        rig.paint();
        state.ResumeTiming();
        fill(rig);
        rig.paint();
    }
    state.counters["rows"] = double(rig.model.rowCount());
}

void FillListAtOnce(benchmark::State& state) {
    measureFilling(state, [](ListRig& rig) { rig.model.setRows(rig.rows); });
}
BENCHMARK(FillListAtOnce)->Arg(10)->Arg(1000)->Arg(32767)->Unit(benchmark::kMillisecond);

void FillListRowByRow(benchmark::State& state) {
    measureFilling(state, [](ListRig& rig) {
        for (const AlertRow& row : rig.rows)
            rig.model.appendRow(row);
    });
}
BENCHMARK(FillListRowByRow)->Arg(10)->Arg(1000)->Arg(32767)->Unit(benchmark::kMillisecond);

// A click on a title, from the list in file order with its middle row selected.
template <void (ListTitleSorting::*click)()> void Sort(benchmark::State& state) {
    ListRig rig(int(state.range(0)));
    for (auto _ : state) {
        state.PauseTiming();
        rig.model.setRows(rig.rows);
        rig.frame.selectRow(rig.model.rowCount() / 2);
        rig.paint();
        state.ResumeTiming();
        (rig.sorting.*click)();
        rig.paint();
    }
}
void SortByDate(benchmark::State& state) {
    Sort<&ListTitleSorting::clickDateTitle>(state);
}
void SortByMessage(benchmark::State& state) {
    Sort<&ListTitleSorting::clickMessageTitle>(state);
}
BENCHMARK(SortByDate)->Arg(1000)->Arg(32767)->Unit(benchmark::kMillisecond);
BENCHMARK(SortByMessage)->Arg(1000)->Arg(32767)->Unit(benchmark::kMillisecond);

// The list following its profile file after another program appended an alert to it: the file read, the
// rows replaced, the selected row kept on its alert, the list painted.
void FollowOutsideChange(benchmark::State& state) {
    const int count = int(state.range(0));
    ListRig rig(count);
    QTemporaryDir dir;
    FakePlatform fake;
    AppState appState;
    appState.AppFolder = dir.path() + QLatin1Char('/');
    appState.ProfileFileName = QStringLiteral("bench.dvk");
    AppContext context{fake.platform, appState};
    ProfileFollower follower(context, rig.model);
    // The list shows one alert less than the file will hold: a profile holds at most 32767.
    const QList<AlertRow> grown = BenchSupport::sampleRows(count);
    const QList<AlertRow> before = grown.mid(0, count - 1);
    ProfileFile profile(fake.files, appState.profilePath());
    const Refusable<ProfileLock> held = ProfileLock::take(fake.files, profile.path());
    if (held.refused())
        state.SkipWithError("the profile's lock cannot be taken");
    for (auto _ : state) {
        if (held.refused())
            break;
        state.PauseTiming();
        if (profile.RewriteProfileFromList(*held, before).refused())
            state.SkipWithError("the profile cannot be written");
        follower.reload();
        rig.frame.selectRow(count / 2);
        rig.paint();
        if (profile.RewriteProfileFromList(*held, grown).refused())
            state.SkipWithError("the profile cannot be written");
        state.ResumeTiming();
        follower.followNow();
        rig.paint();
    }
    state.counters["rows"] = double(rig.model.rowCount());
    state.counters["selected"] = double(rig.frame.selectedRow());
    state.SetLabel("target <= 50 ms");
}
BENCHMARK(FollowOutsideChange)->Arg(1000)->Arg(32767)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    // The offscreen platform reports at every showing that it has no window manager to tell sizes to.
    qInstallMessageHandler([](QtMsgType, const QMessageLogContext&, const QString& text) {
        if (!text.contains(QStringLiteral("propagateSizeHints")))
            std::fprintf(stderr, "%s\n", qPrintable(text));
    });
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
