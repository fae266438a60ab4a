// The Leaderboard page on a full season (2,430 games, about 63,000 hitting and 19,000 pitching lines):
// the rows of each of the four modes over the whole season and over its first half by dates, and the
// page from the season choice to the rows shown (the one-second pause after "Completed" not counted).

#include "AppState.h"
#include "BenchMain.h"
#include "LeaderboardEngine.h"
#include "LeaderboardViewController.h"
#include "ProgramStoreSession.h"
#include "UserDefaults.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <algorithm>
#include <benchmark/benchmark.h>
#include <memory>
#include <optional>

namespace {

// The season's records as the page's load builds them.
LoadedSeason copiedSeason() {
    LoadedSeason season;
    season.teams = loadedTeams;
    season.players = loadedPlayers;
    season.hitting = loadedHitterGames;
    season.pitching = loadedPitcherGames;
    return season;
}

// Args: kind (0 hitters, 1 pitchers), style (0 players, 1 teams), range (0 whole season, 1 first half
// by dates).
void BM_LeaderboardRows(benchmark::State& state) {
    ProgramStoreSession store;
    if (!store.isReady()) {
        state.SkipWithError("the full-season store could not be made or opened");
        return;
    }
    const QString season = QStringLiteral("Season");
    store.db.RetrieveTeamsCD(season);
    store.db.RetrievePlayersCD(season, false);
    store.db.RetrieveHittingGamesCD(season, false);
    store.db.RetrievePitchingGamesCD(season, false);
    const LoadedSeason copy = copiedSeason();
    LeaderboardChoice choice;
    choice.kind = static_cast<LeaderKind>(state.range(0));
    choice.style = static_cast<LeaderStyle>(state.range(1));
    if (state.range(2) == 1) {
        const auto [first, last] = std::minmax_element(
            copy.hitting.begin(), copy.hitting.end(),
            [](const HitterGamePtr& a, const HitterGamePtr& b) { return a->game_date < b->game_date; });
        choice.range.checkBox = 1;
        choice.range.radios = 1;
        choice.range.startDate = (*first)->game_date;
        choice.range.endDate =
            (*first)->game_date.addMSecs((*first)->game_date.msecsTo((*last)->game_date) / 2);
    }
    size_t rows = 0;
    for (auto _ : state) {
        const std::vector<LeaderRow> built = buildLeaderRows(copy, choice);
        rows = built.size();
        benchmark::DoNotOptimize(built.data());
    }
    state.counters["rows"] = static_cast<double>(rows);
    state.counters["lines"] =
        static_cast<double>(choice.kind == LeaderKind::Hitters ? copy.hitting.size() : copy.pitching.size());
}
BENCHMARK(BM_LeaderboardRows)
    ->ArgNames({"kind", "style", "half"})
    ->ArgsProduct({{0, 1}, {0, 1}, {0, 1}})
    ->Unit(benchmark::kMillisecond);

// The season chosen in the popup until its rows are in the table: the four retrievals on the main
// thread, the copies, the rows built on the pool and handed back. The pause after "Completed" starts
// after the rows are shown and is not waited for.
void BM_LeaderboardSeasonChoiceToRows(benchmark::State& state) {
    std::optional<ProgramStoreSession> store;
    store.emplace();
    if (!store->isReady()) {
        state.SkipWithError("the full-season store could not be made or opened");
        return;
    }
    UserDefaults::setInteger(QStringLiteral("Style"), 0);
    UserDefaults::setInteger(QStringLiteral("SaveSeason"), 0);
    auto page = std::make_unique<LeaderboardViewController>();
    page->loadViewIfNeeded();
    page->viewWillAppear();
    page->viewDidAppear();
    size_t rows = 0;
    for (auto _ : state) {
        page->seasonPopupAction(1);
        while (page->rows().empty())
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        rows = page->rows().size();
    }
    state.counters["rows"] = static_cast<double>(rows);
    page->viewWillDisappear();
    page.reset();
    store.reset();
}
BENCHMARK(BM_LeaderboardSeasonChoiceToRows)->Unit(benchmark::kMillisecond)->Iterations(5);

} // namespace

int main(int argc, char** argv) {
    return runBenchmarks(argc, argv);
}
