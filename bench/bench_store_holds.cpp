// The actions that walk the whole store or wait on the disk, in the real program's window, offscreen,
// on the full season and on four in one store: how long each holds the UI thread, the UI thread's CPU
// time in that hold, and the process's resident peak during the action above what the process held
// before the window was made (and that peak over the store file's size).
//
//  - opening the Validation page (its survey of every season);
//  - on a store with 80 orphan records: Check for Orphans, Remove Orphans (answered "Remove"), then the
//    page shown again after another page;
//  - Edit Games: Redraw with all eleven checks ticked;
//  - Data Scaling: the page opened and its season chosen;
//  - a page switch while a save and another program's large write keep the disk busy.
//
// Run with --benchmark_repetitions=N for the spread: the "max" row is the longest of the runs.

#include "Alerts.h"
#include "AppDelegate.h"
#include "BenchMain.h"
#include "DiskBusyWriter.h"
#include "FullSeasonStore.h"
#include "MainWindow.h"
#include "PageTour.h"
#include "ProgramWindowSession.h"
#include "StoreStack.h"
#include "WindowBench.h"
#include "WindowDriver.h"

#include <QAction>
#include <algorithm>
#include <benchmark/benchmark.h>
#include <functional>

namespace {

// The driver's holds with their CPU time, and the highest peak of its steps, in MB and over the file.
void reportWindow(benchmark::State& state, const MeasuredWindow& window, const FullSeasonStore& store) {
    reportSteps(state, *window.driver, true);
    qint64 peak = 0;
    for (const DriverStep& step : window.driver->steps())
        peak = std::max(peak, step.peakKilobytes);
    state.counters["peak_MB"] = double(peak) * 1024 / 1e6;
    state.counters["peak_x_file"] = double(peak) * 1024 / (store.fileMegabytes() * 1e6);
    state.counters["store_MB"] = store.fileMegabytes();
    state.SetIterationTime(window.driver->settledSeconds());
}

// Runs `actions` in a window launched on the store for each run of the benchmark.
void runInWindow(benchmark::State& state, const FullSeasonStore& store,
                 const std::function<void(WindowDriver&, MeasuredWindow&)>& actions) {
    for (auto _ : state) {
        MeasuredWindow window(store);
        if (!window.launch(state))
            return;
        actions(*window.driver, window);
        reportWindow(state, window, store);
        Alerts::clearScript();
    }
}

void BM_ValidationOpen(benchmark::State& state) {
    runInWindow(state, sharedSeasonsStore(int(state.range(0))), [](WindowDriver& d, MeasuredWindow&) {
        d.open("validationButton", [&d] { return surveyShown(d); });
    });
}
BENCHMARK(BM_ValidationOpen)->Apply(onEachStore);

// The season's detail shown first, so that the removal also brings the detail up to date.
void BM_OrphansCheckRemoveShowAgain(benchmark::State& state) {
    const FullSeasonStore& store = sharedOrphanedStore(int(state.range(0)));
    runInWindow(state, store, [](WindowDriver& d, MeasuredWindow&) {
        d.open("validationButton", [&d] { return surveyShown(d); });
        d.clickRow("season_detail", "SeasonDataTable", 0, [&d] { return d.rowsOf("detailDataTable") > 0; });
        checkForOrphans(d);
        if (!d.textOf("statusMessageLabel").startsWith(QStringLiteral("Found %1 ").arg(kOrphanedRecords)))
            d.fail(QStringLiteral("the check did not find the orphans: ") + d.textOf("statusMessageLabel"));
        removeFoundOrphans(d);
        if (!d.textOf("statusMessageLabel").startsWith(QStringLiteral("Removed %1 ").arg(kOrphanedRecords)))
            d.fail(QStringLiteral("the orphans were not removed: ") + d.textOf("statusMessageLabel"));
        d.open("seasonsButton");
        d.open(
            "validationButton", [&d] { return surveyShown(d); }, "shown_again");
    });
}
BENCHMARK(BM_OrphansCheckRemoveShowAgain)->Apply(onEachStore);

void BM_EditGamesRedrawAllChecks(benchmark::State& state) {
    runInWindow(state, sharedSeasonsStore(int(state.range(0))),
                [](WindowDriver& d, MeasuredWindow&) { editGamesPage(d); });
}
BENCHMARK(BM_EditGamesRedrawAllChecks)->Apply(onEachStore);

void BM_DataScalingOpen(benchmark::State& state) {
    runInWindow(state, sharedSeasonsStore(int(state.range(0))), [](WindowDriver& d, MeasuredWindow&) {
        d.open("dataScalingButton");
        d.choose("season", "seasonPopup", 1, [&d] { return d.popupOffers("teamPopup"); });
    });
}
BENCHMARK(BM_DataScalingOpen)->Apply(onEachStore);

// Every switch stores the page shown in the preferences. The save after one change is handed to its
// thread and not waited for; another program writes beside the store all along. Ten switches between
// two pages that load little (the first launch starts on Settings), each measured.
void BM_PageSwitchWhileDiskBusy(benchmark::State& state) {
    const FullSeasonStore& store = sharedSeasonsStore(int(state.range(0)));
    double written = 0;
    runInWindow(state, store, [&written, &store](WindowDriver& d, MeasuredWindow& window) {
        DiskBusyWriter writer(StoreStack::storeFolder());
        QAction* save = window.session.window()->findChild<QAction*>(QStringLiteral("SaveAction"));
        if (!changeOneLine(window.session, store) || save == nullptr) {
            d.fail(QStringLiteral("no line to change or no Save action"));
            return;
        }
        save->trigger();
        for (int i = 0; i < 5; ++i) {
            d.open("seasonsButton");
            d.open("settingsButton");
        }
        written = writer.writtenMegabytes();
    });
    state.counters["disk_MB_written"] = written;
}
BENCHMARK(BM_PageSwitchWhileDiskBusy)->Apply(onEachStore);

} // namespace

int main(int argc, char** argv) {
    return runBenchmarks(argc, argv);
}
