// The Schedule page on a full season (2,430 games), set up as the program sets it up: building and
// refreshing the listing, a refresh filtered by team, and numbering the season anew (with and without
// the save that ends it).

#include "AppState.h"
#include "BenchMain.h"
#include "ProgramStoreSession.h"
#include "RecoveryHold.h"
#include "ScheduleViewController.h"

#include <QItemSelectionModel>
#include <QTableView>
#include <QTest>
#include <benchmark/benchmark.h>
#include <memory>
#include <optional>

namespace {

// The page showing the full season, chosen as a user with a remembered season gets it.
struct SchedulePageSession {
    std::optional<ProgramStoreSession> store;
    std::unique_ptr<ScheduleViewController> page;

    bool open(benchmark::State& state, qint64 listFormat, int seasons = 1) {
        store.emplace(seasons);
        if (!store->isReady()) {
            state.SkipWithError("the full-season store could not be made or opened");
            return false;
        }
        page = std::make_unique<ScheduleViewController>();
        page->loadViewIfNeeded();
        page->viewWillAppear();
        page->UDlistFormat = listFormat;
        // The remembered season, brought back as the page appears.
        page->storedSeason = {1, 1};
        page->viewDidAppear();
        // The season's games load on a worker: the listing is built once they are in.
        const auto games = static_cast<size_t>(store->season().games);
        if (!QTest::qWaitFor([this, games] { return page->scheduleForTable.size() == games; }, 180000)) {
            state.SkipWithError("the season's games are not all listed");
            return false;
        }
        return true;
    }

    ~SchedulePageSession() {
        // The page's games hold rows of the store's context: they go first.
        page.reset();
        store.reset();
    }
};

// Arg: "ListFormat" (1 by date with repeated dates blanked, 2 by game number).
void BM_ScheduleBuildAndRefresh(benchmark::State& state) {
    SchedulePageSession session;
    if (!session.open(state, state.range(0)))
        return;
    for (auto _ : state) {
        session.page->buildScheduleListing();
        session.page->refreshListing();
    }
    state.counters["rows"] = static_cast<double>(session.page->scheduleForTable.size());
}
BENCHMARK(BM_ScheduleBuildAndRefresh)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond);

// One team's games alone: the filter writes every walked game's date text anew.
void BM_ScheduleRefreshFilteredByTeam(benchmark::State& state) {
    SchedulePageSession session;
    if (!session.open(state, 1))
        return;
    session.page->teamSelected = session.store->season().busyPlayerTeamID;
    session.page->onlyShowButtonState = 1;
    for (auto _ : state)
        session.page->refreshListing();
    state.counters["rows"] = static_cast<double>(session.page->scheduleForTable.size());
}
BENCHMARK(BM_ScheduleRefreshFilteredByTeam)->Unit(benchmark::kMillisecond);

// Every game numbered against its date first, so renumbering changes every game and the lines of every
// game are looked up and given their game's number.
void numberAgainstTheDates(ScheduleViewController& page) {
    qint64 number = static_cast<qint64>(page.mainSchedule.size());
    for (const GamePtr& game : page.mainSchedule)
        game->game_number = number--;
}

// Renumbering without its save: every game written back, every game's lines renumbered.
void BM_ScheduleRenumberWithoutSave(benchmark::State& state) {
    SchedulePageSession session;
    if (!session.open(state, 2))
        return;
    for (auto _ : state) {
        state.PauseTiming();
        numberAgainstTheDates(*session.page);
        state.ResumeTiming();
        session.page->numberSeasonGamesByDate();
    }
    state.counters["games"] = static_cast<double>(session.page->mainSchedule.size());
}
BENCHMARK(BM_ScheduleRenumberWithoutSave)->Unit(benchmark::kMillisecond);

// The store itself numbered against the dates (and saved), so that renumbering really changes every
// game and line and its save writes them all to the file.
void storeNumbersAgainstTheDates(myCoreData& db, ScheduleViewController& page) {
    QHash<QString, qint64> numbers;
    qint64 number = static_cast<qint64>(loadedGames.size());
    for (qsizetype position = 0; position < static_cast<qsizetype>(loadedGames.size()); ++position) {
        const GamePtr& game = loadedGames[static_cast<size_t>(position)];
        game->game_number = number--;
        numbers.insert(game->ID, game->game_number);
        db.UpdateGameCD(position);
    }
    db.SetGameLinesNumbersCD(numbers);
    db.SaveMyDatabase();
    page.buildScheduleListing();
}

// The whole action as the button runs it: renumbering, the save of the store file, and the refresh.
void BM_ScheduleRenumberWithSave(benchmark::State& state) {
    SchedulePageSession session;
    if (!session.open(state, 2))
        return;
    for (auto _ : state) {
        state.PauseTiming();
        storeNumbersAgainstTheDates(session.store->db, *session.page);
        state.ResumeTiming();
        session.page->renumberGames();
        state.PauseTiming();
        const bool saved = !managedContext->hasChanges() && loadedGames.front()->game_number == 1;
        state.ResumeTiming();
        if (!saved) {
            state.SkipWithError("renumbering left unsaved changes");
            break;
        }
    }
}
BENCHMARK(BM_ScheduleRenumberWithSave)->Unit(benchmark::kMillisecond)->Iterations(3);

// A pause on the Schedule page while it holds a game's new home club, set without Update: the page writes
// the game back into the store's rows (as File > Save would), then the whole store is handed to the
// recovery file's writer. That is what the window's thread does for the write; the writing runs on the
// writer's thread, waited for outside the measured time. On a store of state.range(0) seasons.
void BM_RecoveryHoldWithScheduleHeldEdit(benchmark::State& state) {
    SchedulePageSession session;
    if (!session.open(state, 2, int(state.range(0))))
        return;
    RecoveryHold hold;
    auto* table = session.page->findChild<QTableView*>(QStringLiteral("ScheduleTable"));
    if (table == nullptr) {
        state.SkipWithError("the page shows no schedule table");
        return;
    }
    table->selectionModel()->select(table->model()->index(0, 0),
                                    QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    bool heldAfterWrite = false;
    int homeClub = 1;
    for (auto _ : state) {
        // The other club at home each time, so that every iteration holds a change.
        homeClub = 3 - homeClub;
        session.page->handleHomeTeamButtons(homeClub);
        if (!session.page->holdsStoreEdits()) {
            state.SkipWithError("the page holds no edit after the home club was set");
            break;
        }
        if (!hold.measure(state, [&session] {
                session.page->prepareForSave();
                return true;
            }))
            break;
        heldAfterWrite = heldAfterWrite || session.page->holdsStoreEdits();
    }
    state.counters["ui_held_max_ms"] = hold.longestMs();
    // 1 where the page still said it held an edit after writing it back.
    state.counters["held_after_write"] = heldAfterWrite ? 1 : 0;
    state.counters["store_MB"] = session.store->season().fileMegabytes();
}
BENCHMARK(BM_RecoveryHoldWithScheduleHeldEdit)->Apply(onOneAndFourSeasons);

} // namespace

int main(int argc, char** argv) {
    return runBenchmarks(argc, argv);
}
