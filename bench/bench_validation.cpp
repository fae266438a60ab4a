// The Validation page on a full season (30 teams, 1,200 players, 2,430 games, about 63,000 hitting and
// 19,000 pitching lines with a box-score row each, a runs record per game): the orphan search (the
// snapshot's taking, the finders on records, and the search of a snapshot), the season survey with its
// retrievals, and the detail of one season.

#include "AppState.h"
#include "BenchMain.h"
#include "OrphanSearchRows.h"
#include "ProgramStoreSession.h"
#include "StoreStack.h"
#include "ValidationEngine.h"
#include "ValidationViewController.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <algorithm>
#include <benchmark/benchmark.h>
#include <memory>
#include <optional>

namespace {

// Every record of the store, one retrieval per kind.
StoreSnapshot recordsOfStore() {
    StoreSnapshot s;
    myCoreData db;
    if (!(db.FetchAllSeasonsCD(s.seasons) && db.FetchAllTeamsCD(s.teams) && db.FetchAllPlayersCD(s.players) &&
          db.FetchAllHittingGamesCD(s.hitting) && db.FetchAllPitchingGamesCD(s.pitching) &&
          db.FetchAllGamesCD(s.games) && db.FetchAllBoxScoresCD(s.boxScores) &&
          db.FetchAllBoxScoreRunsCD(s.runs)))
        s.failure = QStringLiteral("a retrieval failed");
    return s;
}

ContextSnapshotPtr storeSnapshot() {
    return takeStoreSnapshot(QStringLiteral("bench"));
}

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
        snapshot = recordsOfStore();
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
        const ContextSnapshotPtr snapshot = storeSnapshot();
        records = 0;
        for (const char* entity :
             {"Team", "Player", "HittingGame", "PitchingGame", "Game", "BoxScore", "BoxScoreRuns"})
            records += qsizetype(snapshot->table(QString::fromLatin1(entity))->rowCount());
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
        const OrphanFindings findings = searchSnapshot(storeSnapshot());
        found = findings.search.orphans.size();
    }
    state.counters["orphans"] = double(found);
}
BENCHMARK(BM_OrphanSearch)->Unit(benchmark::kMillisecond);

// The survey's work on the worker as the page runs it, on a snapshot taken once: its keys read, then
// counted.
void BM_SeasonSummaryCounts(benchmark::State& state) {
    ValidationPageSession session;
    if (!session.open(state))
        return;
    const ContextSnapshotPtr snapshot = takeStoreSnapshot(QStringLiteral("BM_SeasonSummaryCounts"));
    for (auto _ : state)
        benchmark::DoNotOptimize(seasonSummary(surveyKeys(snapshot)));
}
BENCHMARK(BM_SeasonSummaryCounts)->Unit(benchmark::kMillisecond);

// What the survey holds the main thread for at every appearance of the page: the taking of the rows.
void BM_SeasonSurvey(benchmark::State& state) {
    ValidationPageSession session;
    if (!session.open(state))
        return;
    for (auto _ : state)
        session.page->showSeasonSummary();
    while (session.page->isSurveying())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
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

// ---- the orphan search as the page runs it, on one season and on four in one store ----

// Four seasons in one store, generated once per process.
const FullSeasonStore& fourSeasonStore() {
    static QTemporaryDir folder;
    static const FullSeasonStore seasons = writeSeasonsStore(folder.path(), 4);
    return seasons;
}

const FullSeasonStore& storeOfSeasons(int64_t seasons) {
    return seasons == 1 ? sharedFullSeasonStore() : fourSeasonStore();
}

// The store of state.range(0) seasons set up as the program sets it up, on a private copy, with the
// page loaded and shown.
class SeasonsPageSession {
public:
    explicit SeasonsPageSession(const FullSeasonStore& source) {
        if (source.storePath.isEmpty() || !m_dataHome.isValid())
            return;
        qputenv("XDG_DATA_HOME", m_dataHome.path().toUtf8());
        m_stack = std::make_unique<StoreStack>();
        const QString copy =
            m_stack->applicationDocumentsDirectory() + QStringLiteral("/") + StoreStack::storeFileName();
        QDir().mkpath(m_stack->applicationDocumentsDirectory());
        QFile::remove(copy);
        if (!QFile::copy(source.storePath, copy))
            return;
        resetAppState();
        appDelegate = nullptr;
        managedContext = nullptr;
        StoreOwner::setShared(m_stack.get());
        m_db.SetupMyDatabase();
        currentSeasonID = source.seasonID;
        if (managedContext == nullptr)
            return;
        page = std::make_unique<ValidationViewController>();
        page->loadViewIfNeeded();
        page->viewWillAppear();
    }
    ~SeasonsPageSession() {
        page.reset();
        resetAppState();
        StoreOwner::setShared(nullptr);
        appDelegate = nullptr;
        managedContext = nullptr;
        m_stack.reset();
    }
    SeasonsPageSession(const SeasonsPageSession&) = delete;
    SeasonsPageSession& operator=(const SeasonsPageSession&) = delete;

    std::unique_ptr<ValidationViewController> page;

private:
    QTemporaryDir m_dataHome;
    std::unique_ptr<StoreStack> m_stack;
    myCoreData m_db;
};

// Runs an action of the page to its end: how long the action itself held the main thread, the longest
// single turn of the event loop after it (the findings delivered), and the total time.
struct PageActionTimes {
    double actionSeconds = 0;
    double longestTurnSeconds = 0;
    double totalSeconds = 0;
};

template <typename Action> PageActionTimes runToTheEnd(Action action) {
    PageActionTimes times;
    QElapsedTimer total;
    total.start();
    action();
    times.actionSeconds = double(total.nsecsElapsed()) / 1e9;
    while (orphanSearchRunning) {
        QElapsedTimer turn;
        turn.start();
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        times.longestTurnSeconds = std::max(times.longestTurnSeconds, double(turn.nsecsElapsed()) / 1e9);
    }
    QCoreApplication::processEvents();
    times.totalSeconds = double(total.nsecsElapsed()) / 1e9;
    return times;
}

// Check for Orphans on a store of state.range(0) seasons (nothing orphaned): the iteration time is the
// whole search; ui_held_max_ms the longest the main thread was held, by the click or by one turn of the
// event loop while the search ran.
void BM_CheckForOrphansOnSeasons(benchmark::State& state) {
    const FullSeasonStore& source = storeOfSeasons(state.range(0));
    SeasonsPageSession session(source);
    if (!session.page) {
        state.SkipWithError("the store could not be made or opened");
        return;
    }
    double held = 0, click = 0;
    for (auto _ : state) {
        const PageActionTimes times = runToTheEnd([&] { session.page->checkForOrphans(); });
        state.SetIterationTime(times.totalSeconds);
        click = std::max(click, times.actionSeconds);
        held = std::max({held, times.actionSeconds, times.longestTurnSeconds});
    }
    state.counters["click_ms"] = click * 1000;
    state.counters["ui_held_max_ms"] = held * 1000;
    state.counters["store_MB"] = source.fileMegabytes();
}
BENCHMARK(BM_CheckForOrphansOnSeasons)
    ->Arg(1)
    ->Arg(4)
    ->ArgName("seasons")
    ->Unit(benchmark::kMillisecond)
    ->Iterations(5)
    ->UseManualTime();

// The parts of the search on a store of state.range(0) seasons (nothing orphaned), each in its own
// counter: the taking of the snapshot on the main thread and the search of its keys on the worker.
void BM_OrphanSearchPartsOnSeasons(benchmark::State& state) {
    const FullSeasonStore& source = storeOfSeasons(state.range(0));
    SeasonsPageSession session(source);
    if (!session.page) {
        state.SkipWithError("the store could not be made or opened");
        return;
    }
    double take = 0, finders = 0;
    QElapsedTimer timer;
    for (auto _ : state) {
        timer.start();
        const ContextSnapshotPtr snapshot = storeSnapshot();
        take += double(timer.nsecsElapsed()) / 1e9;
        timer.restart();
        benchmark::DoNotOptimize(searchSnapshot(snapshot));
        finders += double(timer.nsecsElapsed()) / 1e9;
    }
    const double n = double(state.iterations());
    state.counters["take_ms"] = take * 1000 / n;
    state.counters["finders_ms"] = finders * 1000 / n;
}
BENCHMARK(BM_OrphanSearchPartsOnSeasons)
    ->Arg(1)
    ->Arg(4)
    ->ArgName("seasons")
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);

// The survey as each appearance of the page shows it, and as a removal shows it again, on a store of
// state.range(0) seasons: the taking on the main thread (ui_held_ms) and the counting on the worker
// (worker_ms).
void BM_SeasonSurveyOnSeasons(benchmark::State& state) {
    const FullSeasonStore& source = storeOfSeasons(state.range(0));
    SeasonsPageSession session(source);
    if (!session.page) {
        state.SkipWithError("the store could not be made or opened");
        return;
    }
    double held = 0, worker = 0;
    QElapsedTimer timer;
    for (auto _ : state) {
        timer.start();
        const ContextSnapshotPtr snapshot = storeSnapshot();
        held = std::max(held, double(timer.nsecsElapsed()) / 1e9);
        timer.restart();
        benchmark::DoNotOptimize(seasonSummary(surveyKeys(snapshot)));
        worker += double(timer.nsecsElapsed()) / 1e9;
    }
    state.counters["ui_held_ms"] = held * 1000;
    state.counters["worker_ms"] = worker * 1000 / double(state.iterations());
}
BENCHMARK(BM_SeasonSurveyOnSeasons)->Arg(1)->Arg(4)->ArgName("seasons")->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    return runBenchmarks(argc, argv);
}
