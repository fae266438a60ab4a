// How long the UI thread is held in the real program, offscreen, on a store of one full season and on
// one of four: the launch until the start page has loaded, each page's season choice and main action,
// and a save after one change. A hold is the longest of the synchronous call a user's action makes
// and the longest the event loop then stayed blocked while the page finished its work (see
// EventLoopProbe); beside it, the UI thread's CPU time in it.

#include "BenchMain.h"
#include "EventLoopProbe.h"
#include "FullSeasonStore.h"
#include "PageTour.h"
#include "ProgramWindowSession.h"
#include "WindowBench.h"
#include "WindowDriver.h"

#include <algorithm>
#include <benchmark/benchmark.h>
#include <string>

namespace {

// ---- the benchmarks ----

// From the delegate's construction until the start page is shown, its load done, the store ready
// and the event loop quiet.
void BM_LaunchHold(benchmark::State& state) {
    const FullSeasonStore& store = sharedSeasonsStore(int(state.range(0)));
    double hold = 0, holdCpu = 0, call = 0, gap = 0, construct = 0, didFinish = 0, show = 0;
    bool readySeen = true;
    for (auto _ : state) {
        ProgramWindowSession session(store);
        EventLoopProbe probe;
        if (!session.isReady()) {
            state.SkipWithError("the store could not be made or copied");
            break;
        }
        const ProgramWindowSession::Launch launch = session.launch(probe, WindowDriver::timeoutMs());
        if (!launch.hold.finished) {
            state.SkipWithError("the start page did not settle");
            break;
        }
        state.SetIterationTime(launch.untilStartPageMs / 1000);
        if (launch.hold.holdMs() >= hold) {
            hold = launch.hold.holdMs();
            holdCpu = launch.hold.holdCpuMs();
        }
        call = std::max(call, launch.hold.callMs);
        gap = std::max(gap, launch.hold.longestGapMs);
        construct = std::max(construct, launch.constructMs);
        show = std::max(show, launch.showMs);
        didFinish = std::max(didFinish, launch.didFinishLaunchingMs);
        readySeen = readySeen && launch.storeReadySeen;
    }
    state.counters["launch_hold_ms"] = hold;
    state.counters["launch_cpu_ms"] = holdCpu;
    state.counters["longest_call_ms"] = call;
    state.counters["longest_gap_ms"] = gap;
    state.counters["construct_ms"] = construct;
    state.counters["show_ms"] = show;
    state.counters["did_finish_launching_ms"] = didFinish;
    state.counters["store_ready_seen"] = readySeen ? 1 : 0;
    state.counters["store_MB"] = store.fileMegabytes();
}
BENCHMARK(BM_LaunchHold)
    ->Arg(1)
    ->Arg(4)
    ->ArgName("seasons")
    ->Unit(benchmark::kMillisecond)
    ->Iterations(2)
    ->UseManualTime();

// One page: opened from the menu, then its season choice and its main action, each in a window
// launched for the benchmark (a page shows a season only once per visit).
void BM_PageHold(benchmark::State& state, PageScript script) {
    const FullSeasonStore& store = sharedSeasonsStore(int(state.range(0)));
    for (auto _ : state) {
        ProgramWindowSession session(store);
        EventLoopProbe probe;
        if (!launched(state, session, probe))
            return;
        WindowDriver driver(session, probe);
        script(driver);
        state.SetIterationTime(driver.settledSeconds());
        reportSteps(state, driver);
    }
}
BENCHMARK_CAPTURE(BM_PageHold, TopFive, topFivePage)->Apply(onEachStore);
BENCHMARK_CAPTURE(BM_PageHold, Leaderboard, leaderboardPage)->Apply(onEachStore);
BENCHMARK_CAPTURE(BM_PageHold, Standings, standingsPage)->Apply(onEachStore);
BENCHMARK_CAPTURE(BM_PageHold, Entry, entryPage)->Apply(onEachStore);
BENCHMARK_CAPTURE(BM_PageHold, EditGames, editGamesPage)->Apply(onEachStore);
BENCHMARK_CAPTURE(BM_PageHold, DataScaling, dataScalingPage)->Apply(onEachStore);
BENCHMARK_CAPTURE(BM_PageHold, BoxScore, boxScorePage)->Apply(onEachStore);
BENCHMARK_CAPTURE(BM_PageHold, Schedule, schedulePage)->Apply(onEachStore);
BENCHMARK_CAPTURE(BM_PageHold, Validation, validationPage)->Apply(onEachStore);
BENCHMARK_CAPTURE(BM_PageHold, Seasons, seasonsPage)->Apply(onEachStore);
BENCHMARK_CAPTURE(BM_PageHold, Teams, teamsPage)->Apply(onEachStore);

// File > Save after one value changed.
void BM_SaveHold(benchmark::State& state) {
    const FullSeasonStore& store = sharedSeasonsStore(int(state.range(0)));
    for (auto _ : state) {
        ProgramWindowSession session(store);
        EventLoopProbe probe;
        if (!launched(state, session, probe))
            return;
        WindowDriver driver(session, probe);
        saveAfterOneChange(driver, session, store);
        state.SetIterationTime(driver.settledSeconds());
        reportSteps(state, driver);
    }
    state.counters["store_MB"] = store.fileMegabytes();
}
BENCHMARK(BM_SaveHold)->Apply(onEachStore);

} // namespace

int main(int argc, char** argv) {
    return runBenchmarks(argc, argv);
}
