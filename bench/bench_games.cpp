// The Edit Games page on a full season: every check over the season, and one line updated with its
// game derived again in memory and the checks run again (the store is not saved by an update).

#include "AppState.h"
#include "BenchMain.h"
#include "GamesViewController.h"
#include "ProgramStoreSession.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QItemSelectionModel>
#include <QLineEdit>
#include <QTableView>
#include <benchmark/benchmark.h>
#include <memory>
#include <optional>

namespace {

// The page with the season and the busy hitter's team chosen and every check box ticked.
struct GamesPageSession {
    std::optional<ProgramStoreSession> store;
    std::unique_ptr<GamesViewController> page;

    bool open(benchmark::State& state) {
        store.emplace();
        if (!store->isReady()) {
            state.SkipWithError("the full-season store could not be made or opened");
            return false;
        }
        page = std::make_unique<GamesViewController>();
        page->loadViewIfNeeded();
        page->viewWillAppear();
        page->viewDidAppear();
        page->seasonPopupButton(1);
        waitForLoad();
        int teamItem = 0;
        for (size_t i = 0; i < loadedTeams.size(); ++i)
            if (loadedTeams[i]->ID == store->season().busyPlayerTeamID)
                teamItem = int(i) + 1;
        page->teamPopupButton(teamItem);
        waitForLoad();
        for (QCheckBox* box : page->findChildren<QCheckBox*>())
            if (box->objectName().startsWith(QLatin1String("game")) ||
                box->objectName() == QLatin1String("hittingCheckbox") ||
                box->objectName() == QLatin1String("pitchingCheckbox"))
                box->setChecked(true);
        if (loadedPitcherGames.empty() || validationHitterGames.empty()) {
            state.SkipWithError("the season's lines are not loaded");
            return false;
        }
        return true;
    }

    // A season or team choice, and a run of the checks, deliver through the event loop.
    void waitForLoad() const {
        while (page->busy())
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    }

    ~GamesPageSession() {
        // The page's records hold rows of the store's context: they go first.
        page.reset();
        store.reset();
    }
};

void BM_AllGameChecks(benchmark::State& state) {
    GamesPageSession session;
    if (!session.open(state))
        return;
    for (auto _ : state) {
        session.page->RunGameValidation();
        session.waitForLoad();
    }
    state.counters["findings"] = double(session.page->itemsForValidationTable.size());
    state.counters["hitting_lines"] = double(validationHitterGames.size());
    state.counters["pitching_lines"] = double(validationPitcherGames.size());
}
BENCHMARK(BM_AllGameChecks)->Unit(benchmark::kMillisecond);

// A starter's runs allowed changed back and forth: his game is marked, derived again and written into
// its row, and every check runs again.
void BM_UpdateOneLineWithItsGameAndChecks(benchmark::State& state) {
    GamesPageSession session;
    if (!session.open(state))
        return;
    GamesViewController& page = *session.page;
    page.PitcherHitterSegmentedControl(1);
    auto* players = page.findChild<QComboBox*>(QStringLiteral("playerPopup"));
    auto* table = page.findChild<QTableView*>(QStringLiteral("pGamesTable"));
    auto* runs = page.findChild<QLineEdit*>(QStringLiteral("TextField6"));
    page.playerPopupButton(1);
    if (players->count() < 2 || page.pGamesTable.empty()) {
        state.SkipWithError("no pitcher with lines on the team");
        return;
    }
    const qint64 runsBefore = page.pGamesTable.front()->r;
    qint64 iteration = 0;
    for (auto _ : state) {
        state.PauseTiming();
        table->selectionModel()->select(table->model()->index(0, 0),
                                        QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
        runs->setText(QString::number(runsBefore + (++iteration % 2)));
        state.ResumeTiming();

        page.updateButtonClicked();
        session.waitForLoad();
    }
    state.counters["marked_games"] = double(changedGameIDs.size());
    state.counters["pitcher_lines"] = double(page.pGamesTable.size());
}
BENCHMARK(BM_UpdateOneLineWithItsGameAndChecks)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    return runBenchmarks(argc, argv);
}
