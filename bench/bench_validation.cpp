// The Validation page on a full season (30 teams, 1,200 players, 2,430 games, about 63,000 hitting and
// 19,000 pitching lines with a box-score row each, a runs record per game): the orphan search (the
// snapshot's retrievals, the finders on the snapshot, and both together), the season survey with its
// retrievals, and the detail of one season.

#include "AppState.h"
#include "BenchMain.h"
#include "ProgramStoreSession.h"
#include "ValidationEngine.h"
#include "ValidationViewController.h"

#include <benchmark/benchmark.h>
#include <memory>
#include <optional>

namespace {

// The page loaded on the full-season store, as the program shows it.
struct ValidationPageSession {
    std::optional<ProgramStoreSession> store;
    std::unique_ptr<ValidationViewController> page;

    bool open(benchmark::State& state) {
        store.emplace();
        if (!store->isReady()) {
            state.SkipWithError("the full-season store could not be made or opened");
            return false;
        }
        page = std::make_unique<ValidationViewController>();
        page->loadViewIfNeeded();
        page->viewWillAppear();
        return true;
    }

    // A snapshot of the whole store; false (and the benchmark skipped) when it is not the full season.
    bool readSnapshot(benchmark::State& state, StoreSnapshot& snapshot) {
        snapshot = page->readStoreSnapshot(false);
        if (!snapshot.failure.isEmpty() ||
            static_cast<qint64>(snapshot.hitting.size()) != store->season().hittingLines ||
            static_cast<qint64>(snapshot.boxScores.size()) != store->season().boxScoreRows) {
            state.SkipWithError("the snapshot is not the full season");
            return false;
        }
        return true;
    }

    ~ValidationPageSession() {
        // The page's records hold rows of the store's context: they go first.
        page.reset();
        store.reset();
    }
};

// Benchmark argument of the finders: 0 the store as it is (nothing orphaned), 1 its season deleted
// (another, empty season left), so that every team, player, line, game, box-score row and runs
// record is found and described.
void orphanTheSeason(StoreSnapshot& snapshot) {
    auto other = std::make_shared<Season>();
    other->ID = QStringLiteral("another season");
    other->name = QStringLiteral("Another");
    snapshot.seasons = {other};
}

void BM_OrphanSnapshot(benchmark::State& state) {
    ValidationPageSession session;
    if (!session.open(state))
        return;
    qsizetype records = 0;
    for (auto _ : state) {
        const StoreSnapshot snapshot = session.page->readStoreSnapshot(false);
        records = qsizetype(snapshot.teams.size() + snapshot.players.size() + snapshot.hitting.size() +
                            snapshot.pitching.size() + snapshot.games.size() + snapshot.boxScores.size() +
                            snapshot.runs.size());
    }
    state.counters["records"] = double(records);
}
BENCHMARK(BM_OrphanSnapshot)->Unit(benchmark::kMillisecond);

void BM_OrphanFinders(benchmark::State& state) {
    ValidationPageSession session;
    StoreSnapshot snapshot;
    if (!session.open(state) || !session.readSnapshot(state, snapshot))
        return;
    if (state.range(0) == 1)
        orphanTheSeason(snapshot);
    size_t found = 0;
    for (auto _ : state) {
        const OrphanSearch search = findOrphans(snapshot);
        found = search.orphans.size();
    }
    state.counters["orphans"] = double(found);
}
BENCHMARK(BM_OrphanFinders)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// The whole search as a check runs it, without the hop to the worker thread: the snapshot, then the
// finders on it.
void BM_OrphanSearch(benchmark::State& state) {
    ValidationPageSession session;
    if (!session.open(state))
        return;
    size_t found = 0;
    for (auto _ : state) {
        const OrphanSearch search = findOrphans(session.page->readStoreSnapshot(false));
        found = search.orphans.size();
    }
    state.counters["orphans"] = double(found);
}
BENCHMARK(BM_OrphanSearch)->Unit(benchmark::kMillisecond);

// The survey's counting alone, on keys read once.
void BM_SeasonSummaryCounts(benchmark::State& state) {
    ValidationPageSession session;
    if (!session.open(state))
        return;
    const StoreKeys keys = session.page->readStoreKeys();
    for (auto _ : state)
        benchmark::DoNotOptimize(seasonSummary(keys));
}
BENCHMARK(BM_SeasonSummaryCounts)->Unit(benchmark::kMillisecond);

// The survey as every appearance of the page shows it: the keys' retrievals, the counts and the table.
void BM_SeasonSurvey(benchmark::State& state) {
    ValidationPageSession session;
    if (!session.open(state))
        return;
    for (auto _ : state)
        session.page->showSeasonSummary();
    state.counters["seasonGames"] =
        double(session.page->seasonData.empty() ? 0 : session.page->seasonData.front().games);
}
BENCHMARK(BM_SeasonSurvey)->Unit(benchmark::kMillisecond);

// The detail of the season as choosing its row shows it: the keys of the season's games, lines and
// box-score rows retrieved, counted per game and put in the table.
void BM_SeasonDetail(benchmark::State& state) {
    ValidationPageSession session;
    if (!session.open(state))
        return;
    const QString seasonID = session.store->season().seasonID;
    for (auto _ : state)
        session.page->showSeasonDetail(seasonID);
    state.counters["games"] = double(session.page->detailRecord.size());
}
BENCHMARK(BM_SeasonDetail)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    return runBenchmarks(argc, argv);
}
