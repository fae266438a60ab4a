// The Entry page on a full season: recording one hitting line for an everyday hitter and showing his
// season totals, on the page itself with his team chosen the way the user chooses it.

#include "AppState.h"
#include "BenchMain.h"
#include "BusyHitterLine.h"
#include "EntryViewController.h"
#include "GameBookkeeping.h"
#include "ProgramStoreSession.h"
#include "RecoveryHold.h"

#include <QApplication>
#include <QDialog>
#include <algorithm>
#include <benchmark/benchmark.h>
#include <chrono>
#include <memory>
#include <optional>

namespace {

// The page with the busy hitter's team, the opponent and the game number of one of his games chosen.
struct EntryPageSession {
    std::optional<ProgramStoreSession> store;
    std::unique_ptr<EntryViewController> page;
    BusyHitterLine line;

    bool open(benchmark::State& state, int seasons = 1) {
        store.emplace(seasons);
        if (!store->isReady()) {
            state.SkipWithError("the full-season store could not be made or opened");
            return false;
        }
        page = std::make_unique<EntryViewController>();
        page->loadViewIfNeeded();
        page->viewWillAppear();
        if (!line.choose(*page, store->season().busyPlayerID, store->season().busyPlayerTeamID)) {
            state.SkipWithError("the busy player or his lines are not loaded");
            return false;
        }
        return true;
    }

    // The hitter chosen and his line typed, as before each press of Record. He already has a line in
    // this game, so the page asks before recording another: the answer is Yes.
    void typeLine() { line.type(*page); }

    ~EntryPageSession() {
        // The page's records hold rows of the store's context: they go first.
        page.reset();
        store.reset();
    }
};

// Takes the recorded line back out of the list and the context, so every iteration starts alike.
void forgetRecordedLine() {
    const HitterGamePtr line = loadedHitterGames.back();
    loadedHitterGames.pop_back();
    hittingGamesCD.pop_back();
    managedContext->deleteObject(line->row);
}

void BM_RecordHittingLineAndShowTotals(benchmark::State& state) {
    EntryPageSession session;
    if (!session.open(state))
        return;
    const std::size_t gamesBefore = loadedGames.size();
    const std::size_t linesBefore = loadedHitterGames.size();
    qint64 gamesShown = 0;
    for (auto _ : state) {
        state.PauseTiming();
        session.typeLine();
        state.ResumeTiming();

        session.page->RecordButtonPressed();

        state.PauseTiming();
        const bool recorded = loadedHitterGames.size() == linesBefore + 1;
        if (recorded) {
            gamesShown = seasonHittingTotals(loadedHitterGames, session.line.sameGame->playerID).g;
            forgetRecordedLine();
        }
        state.ResumeTiming();
        if (!recorded) {
            state.SkipWithError("the page recorded no line");
            break;
        }
    }
    if (loadedGames.size() != gamesBefore)
        state.SkipWithError("the game lookup created a game instead of finding it");
    state.counters["team_lines"] = static_cast<double>(loadedHitterGames.size());
    state.counters["player_games"] = static_cast<double>(gamesShown);
}
BENCHMARK(BM_RecordHittingLineAndShowTotals)->Unit(benchmark::kMicrosecond);

double secondsSince(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// What a user does once per game entered: record a line, then choose another team, which saves
// the whole store. Each step is timed on the UI thread; the writing of the file runs on the
// store's thread meanwhile. ui_held_ms is the longest any one step kept the UI thread.
void BM_RecordLineThenChangeTeam(benchmark::State& state) {
    EntryPageSession session;
    if (!session.open(state))
        return;
    const int busyTeam = itemOf(session.page->teamsForPopup, session.store->season().busyPlayerTeamID);
    const int otherTeam = busyTeam == 1 ? 2 : 1;
    double longestHold = 0;
    const auto timed = [&](const auto& step) {
        const auto start = std::chrono::steady_clock::now();
        step();
        longestHold = std::max(longestHold, secondsSince(start));
    };
    for (auto _ : state) {
        state.PauseTiming();
        session.typeLine();
        state.ResumeTiming();
        timed([&] { session.page->RecordButtonPressed(); });
        timed([&] { session.page->teamPopupButton(otherTeam); });
        timed([&] { session.page->teamPopupButton(busyTeam); });
        // The hitter popup is filled again for the team: find him anew.
        state.PauseTiming();
        session.line.hitterItem =
            itemOf(session.page->hittersForSelectedTeam, session.store->season().busyPlayerID);
        state.ResumeTiming();
    }
    const auto start = std::chrono::steady_clock::now();
    managedContext->waitForSaves();
    state.counters["last_write_wait_ms"] = secondsSince(start) * 1000;
    state.counters["ui_held_ms"] = longestHold * 1000;
}
BENCHMARK(BM_RecordLineThenChangeTeam)->Unit(benchmark::kMillisecond)->Iterations(8);

// What a pause on the Entry page costs the window's thread once a line was recorded there: the page
// settles the game of the line (as File > Save would), then the whole store is handed to the recovery
// file's writer. On a store of state.range(0) seasons; the writing itself runs on the writer's thread,
// waited for outside the measured time.
void BM_RecoveryHoldWithEntrySettling(benchmark::State& state) {
    EntryPageSession session;
    if (!session.open(state, int(state.range(0))))
        return;
    RecoveryHold hold;
    for (auto _ : state) {
        session.typeLine();
        session.page->RecordButtonPressed();
        if (!hold.measure(state, [&session] {
                session.page->prepareForSave();
                return true;
            }))
            break;
    }
    state.counters["ui_held_max_ms"] = hold.longestMs();
    state.counters["store_MB"] = session.store->season().fileMegabytes();
}
BENCHMARK(BM_RecoveryHoldWithEntrySettling)->Apply(onOneAndFourSeasons);

// The same pause with a question open over the page (a modal dialog, shown without exec, as a page's
// question is while the user has not answered): the window leaves the page's lists alone and settles the
// games it marked in the store's rows instead, then hands the whole store to the recovery file's writer.
// That is all the window's thread does for the write. On a store of state.range(0) seasons.
void BM_RecoveryHoldWithAQuestionOpen(benchmark::State& state) {
    EntryPageSession session;
    if (!session.open(state, int(state.range(0))))
        return;
    RecoveryHold hold;
    QDialog question;
    question.setModal(true);
    question.show();
    if (QApplication::activeModalWidget() != &question) {
        state.SkipWithError("the question did not open as a modal dialog");
        return;
    }
    int gamesSettled = 0;
    qsizetype gamesMarked = 0;
    for (auto _ : state) {
        session.typeLine();
        session.page->RecordButtonPressed();
        gamesMarked = changedGameIDs.size();
        if (!hold.measure(state, [&gamesSettled] {
                gamesSettled = settleMarkedGamesInTheStore();
                return gamesSettled >= 0;
            }))
            break;
    }
    question.hide();
    state.counters["ui_held_max_ms"] = hold.longestMs();
    // The games the page marked, and those of them whose stored result the settling changed.
    state.counters["games_marked"] = double(gamesMarked);
    state.counters["games_settled"] = gamesSettled;
    state.counters["store_MB"] = session.store->season().fileMegabytes();
}
BENCHMARK(BM_RecoveryHoldWithAQuestionOpen)->Apply(onOneAndFourSeasons);

} // namespace

int main(int argc, char** argv) {
    return runBenchmarks(argc, argv);
}
