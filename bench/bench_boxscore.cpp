// The Box Score page on a full season: choosing a game in the games list until its box score is drawn,
// on the page itself with the season chosen the way the user chooses it. Once for games whose rows are
// stored, once for games whose rows the page has to create first.

#include "AppState.h"
#include "BenchMain.h"
#include "BoxScoreViewController.h"
#include "ProgramStoreSession.h"

#include <QCoreApplication>
#include <QLabel>
#include <QTableView>
#include <benchmark/benchmark.h>
#include <memory>
#include <optional>

namespace {

struct BoxScorePageSession {
    std::optional<ProgramStoreSession> store;
    std::unique_ptr<BoxScoreViewController> page;
    QTableView* table = nullptr;

    bool open(benchmark::State& state) {
        store.emplace();
        if (!store->isReady()) {
            state.SkipWithError("the full-season store could not be made or opened");
            return false;
        }
        page = std::make_unique<BoxScoreViewController>();
        page->resize(1100, 800);
        page->loadViewIfNeeded();
        page->viewWillAppear();
        page->show();
        page->viewDidAppear();
        page->seasonPopupButton(1);
        table = page->findChild<QTableView*>(QStringLiteral("GamesTable"));
        if (!table || page->numberOfRowsInTableView() != int(store->season().games)) {
            state.SkipWithError("the season's games are not listed");
            return false;
        }
        return true;
    }

    // Chooses the row as a click does and waits for nothing more: the box score is drawn when this
    // returns. What the page does after drawing (a save of rows it created) is left to settle().
    void choose(int row) { table->selectRow(row); }
    void settle() { QCoreApplication::processEvents(); }

    bool shows(const QString& gameID) const {
        const auto* date = page->findChild<QLabel*>(QStringLiteral("dateString"));
        return page->currentGame && page->currentGame->ID == gameID && date && !date->text().isEmpty();
    }

    ~BoxScorePageSession() {
        // The page's records hold rows of the store's context: they go first.
        page.reset();
        store.reset();
    }
};

// Games spread over the season, so every choice is another game.
int rowOfIteration(qint64 iteration, int rows) {
    return int((iteration * 97) % rows);
}

void BM_ChooseGameWithStoredRows(benchmark::State& state) {
    BoxScorePageSession session;
    if (!session.open(state))
        return;
    const int rows = session.page->numberOfRowsInTableView();
    qint64 iteration = 0;
    // Every game is drawn once before the timing starts, so any rows the drawing renumbers are written
    // and saved, and the timed choices find the game as it is stored.
    for (int row = 0; row < rows; row += 97) {
        session.choose(row);
        session.settle();
    }
    for (auto _ : state) {
        const int row = rowOfIteration(iteration++, rows);
        const QString gameID = session.page->scheduleForTable.games[size_t(row)]->ID;
        session.choose(row);
        state.PauseTiming();
        const bool shown = session.shows(gameID);
        session.settle();
        state.ResumeTiming();
        if (!shown) {
            state.SkipWithError("the chosen game's box score is not shown");
            break;
        }
    }
    state.counters["games"] = static_cast<double>(rows);
    state.counters["rows_of_game"] = static_cast<double>(loadedBoxScores.size());
}
BENCHMARK(BM_ChooseGameWithStoredRows)->Unit(benchmark::kMillisecond);

void BM_ChooseGameWithoutRows(benchmark::State& state) {
    BoxScorePageSession session;
    if (!session.open(state))
        return;
    const int rows = session.page->numberOfRowsInTableView();
    qint64 iteration = 0;
    for (auto _ : state) {
        state.PauseTiming();
        // The next game loses its rows and runs record, as a game recorded but never shown has none.
        const int row = rowOfIteration(iteration++, rows);
        const QString gameID = session.page->scheduleForTable.games[size_t(row)]->ID;
        session.store->db.DeleteBoxScoresCD(gameID);
        for (const ManagedObjectPtr& runs :
             managedContext->fetch(FetchRequest(QStringLiteral("BoxScoreRuns"))
                                       .where(keyEquals(QStringLiteral("boxscore_id"), gameID))))
            managedContext->deleteObject(runs);
        state.ResumeTiming();

        session.choose(row);

        state.PauseTiming();
        const bool shown = session.shows(gameID) && !loadedBoxScores.empty();
        session.settle();
        state.ResumeTiming();
        if (!shown) {
            state.SkipWithError("the chosen game's box score is not shown");
            break;
        }
    }
    state.counters["rows_created"] = static_cast<double>(loadedBoxScores.size());
}
// Each choice is followed by a save of the whole store (outside the timing): a few choices tell enough.
BENCHMARK(BM_ChooseGameWithoutRows)->Unit(benchmark::kMillisecond)->Iterations(20);

} // namespace

int main(int argc, char** argv) {
    return runBenchmarks(argc, argv);
}
