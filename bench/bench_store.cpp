// The object store on a full season: opening the file, saving after one change, and the equality
// fetches and counts the data layer runs on every page.

#include "BenchMain.h"
#include "FullSeasonStore.h"
#include "ManagedObjectContext.h"
#include "StoreStack.h"

#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <memory>

namespace {

const QString kHittingGame = QStringLiteral("HittingGame");

// One context on the shared file for the read-only benchmarks, opened once.
ManagedObjectContext* sharedContext() {
    static std::unique_ptr<ManagedObjectContext> context = [] {
        StoreError error;
        return ManagedObjectContext::open(loadQuorvantellModel(), sharedFullSeasonStore().storePath, &error);
    }();
    return context.get();
}

bool haveStore(benchmark::State& state) {
    if (sharedFullSeasonStore().storePath.isEmpty() || sharedContext() == nullptr) {
        state.SkipWithError("the full-season store could not be made or opened");
        return false;
    }
    return true;
}

void addStoreSize(benchmark::State& state) {
    state.counters["store_MB"] = sharedFullSeasonStore().fileMegabytes();
}

void BM_OpenStore(benchmark::State& state) {
    if (!haveStore(state))
        return;
    const QString path = sharedFullSeasonStore().storePath;
    for (auto _ : state) {
        StoreError error;
        auto context = ManagedObjectContext::open(loadQuorvantellModel(), path, &error);
        state.PauseTiming();
        if (!context)
            state.SkipWithError("open failed");
        context.reset(); // tearing the rows down is not part of opening
        state.ResumeTiming();
    }
    addStoreSize(state);
}
BENCHMARK(BM_OpenStore)->Unit(benchmark::kMillisecond)->Iterations(3);

// One changed value in one hitting line, then a save: the whole file is written again.
void BM_SaveAfterOneChange(benchmark::State& state) {
    if (!haveStore(state))
        return;
    QTemporaryDir folder;
    StoreError error;
    auto context =
        ManagedObjectContext::open(loadQuorvantellModel(), copyFullSeasonStore(folder.path()), &error);
    if (!context) {
        state.SkipWithError("cannot open a copy of the store");
        return;
    }
    const auto lines = context->fetch(
        FetchRequest(kHittingGame)
            .where(keyEquals(QStringLiteral("player_id"), sharedFullSeasonStore().busyPlayerID)));
    if (lines.empty()) {
        state.SkipWithError("the busy player has no lines");
        return;
    }
    const ManagedObjectPtr line = lines.front();
    for (auto _ : state) {
        line->setValue(QStringLiteral("so"),
                       QVariant::fromValue<qint64>(line->intValue(QStringLiteral("so")) ^ 1));
        if (!context->save(&error))
            state.SkipWithError("save failed");
    }
    addStoreSize(state);
}
BENCHMARK(BM_SaveAfterOneChange)->Unit(benchmark::kMillisecond)->Iterations(3);

// Times the fetch in the shared store, and tells how many rows it returns.
void fetchEveryIteration(benchmark::State& state, const FetchRequest& request) {
    std::size_t rows = 0;
    for (auto _ : state) {
        auto fetched = sharedContext()->fetch(request);
        rows = fetched.size();
        benchmark::DoNotOptimize(fetched);
    }
    state.counters["rows"] = static_cast<double>(rows);
}

void BM_FetchSeasonHittingLines(benchmark::State& state) {
    if (!haveStore(state))
        return;
    const FetchRequest request =
        FetchRequest(kHittingGame)
            .where(keyEquals(QStringLiteral("season_id"), sharedFullSeasonStore().seasonID));
    fetchEveryIteration(state, request);
}
BENCHMARK(BM_FetchSeasonHittingLines)->Unit(benchmark::kMillisecond);

// The same fetch sorted as the hitting-line retrieval sorts it.
void BM_FetchSeasonHittingLinesByGameNumber(benchmark::State& state) {
    if (!haveStore(state))
        return;
    FetchRequest request =
        FetchRequest(kHittingGame)
            .where(keyEquals(QStringLiteral("season_id"), sharedFullSeasonStore().seasonID));
    request.sortedBy(QStringLiteral("game_number"));
    fetchEveryIteration(state, request);
}
BENCHMARK(BM_FetchSeasonHittingLinesByGameNumber)->Unit(benchmark::kMillisecond);

// A small result out of a big entity: the index should make it cost the matches, not the entity.
void BM_FetchOnePlayersHittingLines(benchmark::State& state) {
    if (!haveStore(state))
        return;
    const FetchRequest request =
        FetchRequest(kHittingGame)
            .where(keyEquals(QStringLiteral("player_id"), sharedFullSeasonStore().busyPlayerID));
    fetchEveryIteration(state, request);
}
BENCHMARK(BM_FetchOnePlayersHittingLines)->Unit(benchmark::kMicrosecond);

void BM_CountSeasonHittingLines(benchmark::State& state) {
    if (!haveStore(state))
        return;
    const FetchRequest request =
        FetchRequest(kHittingGame)
            .where(keyEquals(QStringLiteral("season_id"), sharedFullSeasonStore().seasonID));
    qint64 rows = 0;
    for (auto _ : state) {
        rows = sharedContext()->count(request);
        benchmark::DoNotOptimize(rows);
    }
    state.counters["rows"] = static_cast<double>(rows);
}
BENCHMARK(BM_CountSeasonHittingLines)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    return runBenchmarks(argc, argv);
}
