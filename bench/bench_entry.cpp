// The Entry page on a full season: recording one hitting line for an everyday hitter and showing his
// season totals, on the page itself with his team chosen the way the user chooses it.

#include "Alerts.h"
#include "AppState.h"
#include "BenchMain.h"
#include "EntryViewController.h"
#include "ProgramStoreSession.h"

#include <QCoreApplication>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QStringList>
#include <algorithm>
#include <benchmark/benchmark.h>
#include <chrono>
#include <memory>
#include <optional>

namespace {

// A line as the user types it: 4 at-bats, a run, two hits (one a double), an RBI, a walk, a strikeout.
const QStringList kTypedLine{"4", "1", "2", "1", "1", "0", "0", "1", "1",
                             "0", "0", "0", "0", "0", "0", "0", "0"};

// The popup item of the record with this ID in a popup's list (item 0 is the placeholder); 0 if absent.
template <typename Record> int itemOf(const std::vector<std::shared_ptr<Record>>& list, const QString& id) {
    const auto found = std::find_if(list.begin(), list.end(),
                                    [&id](const std::shared_ptr<Record>& r) { return r->ID == id; });
    return found == list.end() ? 0 : static_cast<int>(found - list.begin()) + 1;
}

// A game the player already has a line in, from the middle of the season: recording another line for
// it finds the game instead of creating one.
HitterGamePtr existingLineOf(const QString& playerID) {
    std::vector<HitterGamePtr> lines;
    std::copy_if(loadedHitterGames.begin(), loadedHitterGames.end(), std::back_inserter(lines),
                 [&playerID](const HitterGamePtr& line) { return line->playerID == playerID; });
    return lines.empty() ? nullptr : lines[lines.size() / 2];
}

// The page with the busy hitter's team, the opponent and the game number of one of his games chosen.
struct EntryPageSession {
    std::optional<ProgramStoreSession> store;
    std::unique_ptr<EntryViewController> page;
    HitterGamePtr sameGame;
    int hitterItem = 0;

    bool open(benchmark::State& state, int seasons = 1) {
        store.emplace(seasons);
        if (!store->isReady()) {
            state.SkipWithError("the full-season store could not be made or opened");
            return false;
        }
        page = std::make_unique<EntryViewController>();
        page->loadViewIfNeeded();
        page->viewWillAppear();
        page->seasonsPopupButton(1);
        page->teamPopupButton(itemOf(page->teamsForPopup, store->season().busyPlayerTeamID));
        sameGame = existingLineOf(store->season().busyPlayerID);
        hitterItem = itemOf(page->hittersForSelectedTeam, store->season().busyPlayerID);
        if (!sameGame || hitterItem == 0) {
            state.SkipWithError("the busy player or his lines are not loaded");
            return false;
        }
        page->opponentPopupButton(itemOf(page->teamsForPopup, sameGame->opponentID));
        field(QStringLiteral("gameNumberTextField"))->setText(QString::number(sameGame->game_number));
        page->selectedDate = sameGame->game_date;
        return true;
    }

    QLineEdit* field(const QString& name) const { return page->findChild<QLineEdit*>(name); }

    // The hitter chosen and his line typed, as before each press of Record. He already has a line in
    // this game, so the page asks before recording another: the answer is Yes.
    void typeLine() {
        Alerts::primeAnswer(0);
        page->hittersPopupButton(hitterItem);
        for (qsizetype i = 0; i < kTypedLine.size(); ++i)
            field(QStringLiteral("TextField%1").arg(i + 1))->setText(kTypedLine[i]);
    }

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
            gamesShown = seasonHittingTotals(loadedHitterGames, session.sameGame->playerID).g;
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
        session.hitterItem =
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
    QTemporaryDir recoveryFolder;
    managedContext->setRescueFolder({recoveryFolder.filePath(QStringLiteral("recovery"))},
                                    QStringLiteral("Quorvantell.storedata"));
    double longestHold = 0;
    for (auto _ : state) {
        session.typeLine();
        session.page->RecordButtonPressed();
        const auto start = std::chrono::steady_clock::now();
        session.page->prepareForSave();
        const bool handed = managedContext->writeRecovery();
        const double held = secondsSince(start);
        state.SetIterationTime(held);
        longestHold = std::max(longestHold, held);
        if (!handed) {
            state.SkipWithError("the recovery's rows could not be taken");
            break;
        }
        while (!managedContext->waitForRecovery(std::chrono::milliseconds(20)))
            QCoreApplication::processEvents();
    }
    state.counters["ui_held_max_ms"] = longestHold * 1000;
    state.counters["store_MB"] = session.store->season().fileMegabytes();
}
BENCHMARK(BM_RecoveryHoldWithEntrySettling)
    ->Arg(1)
    ->Arg(4)
    ->ArgName("seasons")
    ->Unit(benchmark::kMillisecond)
    ->Iterations(4)
    ->UseManualTime();

} // namespace

int main(int argc, char** argv) {
    return runBenchmarks(argc, argv);
}
