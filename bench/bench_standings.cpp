// The Standings page on a full season (30 teams, 2,430 games, two wild-card spots): the season load's
// copies, the engine's recomputation over all games or a range, and the page's whole recomputation as a
// range change runs it, with the pennant race (magic numbers and the wild-card table) on.

#include "AppState.h"
#include "BenchMain.h"
#include "ProgramStoreSession.h"
#include "StandingsEngine.h"
#include "StandingsViewController.h"

#include <QCheckBox>
#include <QRadioButton>
#include <algorithm>
#include <benchmark/benchmark.h>
#include <memory>
#include <optional>

namespace {

// The season's first half: from its first game's date to the middle of its dates, and game numbers 1 to
// half the number of games.
struct FirstHalf {
    QDateTime firstDate;
    QDateTime middleDate;
    qint64 lastGameNumber = 0;
};

FirstHalf firstHalfOf(const std::vector<GamePtr>& games) {
    if (games.empty())
        return {};
    const auto [first, last] = std::minmax_element(
        games.begin(), games.end(), [](const GamePtr& a, const GamePtr& b) { return a->date < b->date; });
    return {(*first)->date, (*first)->date.addSecs((*first)->date.secsTo((*last)->date) / 2),
            static_cast<qint64>(games.size()) / 2};
}

// Benchmark argument: 0 every game, 1 the season's first half by dates, 2 the same by game numbers.
RangeBy rangeKindOf(int64_t argument) {
    return argument == 1 ? RangeBy::Dates : argument == 2 ? RangeBy::GameNumbers : RangeBy::Nothing;
}

// The season's teams and games as the page loads them.
struct LoadedSeason {
    std::optional<ProgramStoreSession> store;
    SeasonPtr season;

    bool open(benchmark::State& state) {
        store.emplace();
        if (!store->isReady() || loadedSeasons.empty()) {
            state.SkipWithError("the full-season store could not be made or opened");
            return false;
        }
        season = loadedSeasons.front();
        store->db.RetrieveTeamsCD(QStringLiteral("Season"));
        store->db.RetrieveGamesCD(QStringLiteral("Season"));
        return true;
    }
};

// The copies a season load makes: each game's date, number, winner's and loser's rows.
void BM_StandingsLoadSeason(benchmark::State& state) {
    LoadedSeason loaded;
    if (!loaded.open(state))
        return;
    StandingsEngine engine;
    for (auto _ : state)
        engine.loadSeason(*loaded.season, loadedTeams, loadedGames);
    state.counters["games"] = static_cast<double>(loadedGames.size());
}
BENCHMARK(BM_StandingsLoadSeason)->Unit(benchmark::kMillisecond);

// Arg: the range (0 all games, 1 first half by dates, 2 first half by game numbers). The engine alone:
// counting, ranking, tables, magic numbers and the wild card.
void BM_StandingsEngineRecompute(benchmark::State& state) {
    LoadedSeason loaded;
    if (!loaded.open(state))
        return;
    StandingsEngine engine;
    engine.loadSeason(*loaded.season, loadedTeams, loadedGames);
    const FirstHalf half = firstHalfOf(loadedGames);
    const RangeTest range(rangeKindOf(state.range(0)), half.firstDate, half.middleDate, 1,
                          half.lastGameNumber);
    for (auto _ : state) {
        engine.recompute(range);
        engine.updateMagicNumbers();
        engine.buildWildCard();
    }
    state.counters["counted"] = static_cast<double>(engine.gamesInRange());
    state.counters["wildCardRows"] = static_cast<double>(engine.wildCardTable().size());
}
BENCHMARK(BM_StandingsEngineRecompute)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond);

// The page's recomputation, as every range change runs it: the engine, the pennant race and the reload
// of the nine division tables and the wild-card table. Arg: the range, as above.
void BM_StandingsPageRecompute(benchmark::State& state) {
    std::optional<ProgramStoreSession> store;
    store.emplace();
    if (!store->isReady()) {
        state.SkipWithError("the full-season store could not be made or opened");
        return;
    }
    auto page = std::make_unique<StandingsViewController>();
    page->loadViewIfNeeded();
    page->viewWillAppear();
    page->findChild<QCheckBox*>(QStringLiteral("pennantRaceCheckBox"))->setChecked(true);
    page->UDsaveSeason = 1;
    page->UDselectedSeasonIndex = 1;
    page->fillSeasonPopup();
    if (page->engine.standings().size() != static_cast<size_t>(store->season().teams)) {
        state.SkipWithError("the season's teams are not all in the standings");
        return;
    }
    const RangeBy kind = rangeKindOf(state.range(0));
    if (kind != RangeBy::Nothing) {
        page->findChild<QCheckBox*>(QStringLiteral("rangeCheckBox"))->setChecked(true);
        page->findChild<QRadioButton*>(kind == RangeBy::Dates ? QStringLiteral("dateRadioButton")
                                                              : QStringLiteral("gameRadioButton"))
            ->setChecked(true);
        const FirstHalf half = firstHalfOf(loadedGames);
        page->UDdateStart = half.firstDate;
        page->UDdateEnd = half.middleDate;
        page->UDgameStart = 1;
        page->UDgameEnd = half.lastGameNumber;
    }
    for (auto _ : state)
        page->recomputeStandings();
    state.counters["counted"] = static_cast<double>(page->engine.gamesInRange());
    state.counters["wildCardRows"] = static_cast<double>(page->rowsOfTable(10).size());
    page.reset();
    store.reset();
}
BENCHMARK(BM_StandingsPageRecompute)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    return runBenchmarks(argc, argv);
}
