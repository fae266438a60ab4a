// The process's resident memory over a tour of every page in the real program's window, offscreen:
// the launch, then each page opened from the menu with its season chosen and its main action (Top
// Five's Go, the Leaderboard's Update, Edit Games' Redraw with every check ticked, Data Scaling's Scale,
// a box score, Validation's survey, a season's detail, Check for Orphans and Remove Orphans, ...), and
// a save after one change. The store has 80 orphan records, so that Remove has work to do.
//
// Every step starts a new peak; its counter "sNN page.action" is the highest resident size the process
// reached during the step above what it held before the window was made, over the store file's size.
// "peak_x_file" is the highest of them, "peak_step" the number of the step that reached it.

#include "BenchMain.h"
#include "FullSeasonStore.h"
#include "PageTour.h"
#include "WindowBench.h"
#include "WindowDriver.h"

#include <QString>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <string>

namespace {

double megabytes(qint64 kilobytes) {
    return double(kilobytes) * 1024 / 1e6;
}

void BM_MemoryTour(benchmark::State& state) {
    const FullSeasonStore& store = sharedOrphanedStore(int(state.range(0)));
    const double fileKilobytes = store.fileMegabytes() * 1e6 / 1024;
    for (auto _ : state) {
        MeasuredWindow window(store);
        if (!window.launch(state))
            return;
        WindowDriver& d = *window.driver;
        for (PageScript page : everyPage())
            page(d);
        saveAfterOneChange(d, window.session, store);

        int number = 0, peakStep = 0;
        qint64 peak = window.launchPeakKilobytes;
        state.counters["s00 launch"] = double(peak) / fileKilobytes;
        for (const DriverStep& step : d.steps()) {
            ++number;
            const std::string name =
                QStringLiteral("s%1 ").arg(number, 2, 10, QLatin1Char('0')).toStdString() + step.page +
                (step.page.empty() ? "" : ".") + step.action;
            state.counters[name] = double(step.peakKilobytes) / fileKilobytes;
            // Where the memory went, for whoever looks into a peak: the step's start and settled sizes.
            std::fprintf(stderr,
                         "%d seasons, %-40s MB above the baseline: start %7.1f, peak %7.1f, settled %7.1f\n",
                         int(state.range(0)), name.c_str(), megabytes(step.startKilobytes),
                         megabytes(step.peakKilobytes), megabytes(step.endKilobytes));
            if (step.peakKilobytes > peak) {
                peak = step.peakKilobytes;
                peakStep = number;
            }
        }
        state.counters["peak_x_file"] = double(peak) / fileKilobytes;
        state.counters["peak_step"] = peakStep;
        state.counters["peak_MB"] = megabytes(peak);
        state.counters["store_MB"] = store.fileMegabytes();
        state.counters["timeouts"] = d.timeouts();
        state.SetIterationTime(d.settledSeconds());
        if (!d.failure().isEmpty())
            state.SkipWithError(d.failure().toStdString().c_str());
    }
}
BENCHMARK(BM_MemoryTour)->Apply(onEachStore);

} // namespace

int main(int argc, char** argv) {
    return runBenchmarks(argc, argv);
}
