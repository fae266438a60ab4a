// The Top Five lists on a full season (30 teams, 1,200 players, about 63,000 hitting and 19,000
// pitching lines): the page's season load (rows taken, records built), and the whole computation of the lists
// for hitters or pitchers, by player or by team.

#include "AppState.h"
#include "BenchMain.h"
#include "ProgramStoreSession.h"
#include "SeasonLoad.h"
#include "TopFiveEngine.h"

#include <benchmark/benchmark.h>
#include <memory>
#include <optional>

namespace {

// The season loaded as the page loads it.
struct TopFiveSession {
    std::optional<ProgramStoreSession> store;
    SharedSeasonRecords season;

    bool open(benchmark::State& state) {
        store.emplace();
        if (!store->isReady()) {
            state.SkipWithError("the full-season store could not be made or opened");
            return false;
        }
        const QString bySeason = QStringLiteral("Season");
        store->db.RetrieveTeamsCD(bySeason);
        store->db.RetrievePlayersCD(bySeason, false);
        store->db.RetrieveHittingGamesCD(bySeason, false);
        store->db.RetrievePitchingGamesCD(bySeason, false);
        if (static_cast<qint64>(loadedHitterGames.size()) != store->season().hittingLines) {
            state.SkipWithError("the season's lines are not all loaded");
            return false;
        }
        season = loadSeason();
        return true;
    }

    static SharedSeasonRecords loadSeason() { return SeasonLoad::take(currentSeasonID).records(); }

    ~TopFiveSession() {
        season.reset();
        store.reset();
    }
};

void BM_TopFiveCopySeason(benchmark::State& state) {
    TopFiveSession session;
    if (!session.open(state))
        return;
    for (auto _ : state)
        benchmark::DoNotOptimize(SeasonLoad::take(currentSeasonID + QString()).records());
}
BENCHMARK(BM_TopFiveCopySeason)->Unit(benchmark::kMillisecond);

// Args: mode (0 hitters, 1 pitchers), rows (0 players, 1 teams).
void BM_TopFiveLists(benchmark::State& state) {
    TopFiveSession session;
    if (!session.open(state))
        return;
    TopFiveRequest request;
    request.season = session.season;
    request.mode = static_cast<TopFiveMode>(state.range(0));
    request.rowKind = static_cast<TopFiveRowKind>(state.range(1));
    request.minGames = 100;
    qsizetype listed = 0;
    for (auto _ : state) {
        const TopFiveLists lists = TopFive::computeLists(request);
        listed = static_cast<qsizetype>(lists.tables.size());
    }
    state.counters["tables"] = static_cast<double>(listed);
}
BENCHMARK(BM_TopFiveLists)
    ->Args({0, 0})
    ->Args({0, 1})
    ->Args({1, 0})
    ->Args({1, 1})
    ->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    return runBenchmarks(argc, argv);
}
