// The object store on a full season: opening the file, saving after one change, and the equality
// fetches and counts the data layer runs on every page.

#include "BenchMain.h"
#include "FullSeasonStore.h"
#include "ManagedObjectContext.h"
#include "ProcessMemory.h"
#include "RecoveryHold.h"
#include "StoreStack.h"

#include <QDir>
#include <QFile>
#include <QEventLoop>
#include <QTemporaryDir>
#include <QTimer>
#include <algorithm>
#include <benchmark/benchmark.h>
#include <chrono>
#include <cstdio>
#include <fcntl.h>
#include <memory>
#include <pugixml.hpp>
#include <unistd.h>

namespace {

const QString kHittingGame = QStringLiteral("HittingGame");

// One context on the shared file for the read-only benchmarks, opened once.
ManagedObjectContext* sharedContext() {
    static std::unique_ptr<ManagedObjectContext> context = [] {
        StoreError error;
        return ManagedObjectContext::open(loadQuorvantellModel(), sharedFullSeasonStore().storePath, &error);
    }();
    return context.get();
}

bool haveStore(benchmark::State& state) {
    if (sharedFullSeasonStore().storePath.isEmpty() || sharedContext() == nullptr) {
        state.SkipWithError("the full-season store could not be made or opened");
        return false;
    }
    return true;
}

void addStoreSize(benchmark::State& state) {
    state.counters["store_MB"] = sharedFullSeasonStore().fileMegabytes();
}

double secondsSince(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// Opening the store beside a bare parse of the same file in the same run, and the memory the
// open adds at its peak over the file's size.
void BM_OpenStore(benchmark::State& state) {
    if (!haveStore(state))
        return;
    const QString path = sharedFullSeasonStore().storePath;
    const double fileBytes = sharedFullSeasonStore().fileMegabytes() * 1e6;
    double app = 0;
    double bare = 0;
    double peakOverFile = 0;
    for (auto _ : state) {
        resetPeakMemory();
        const qint64 before = statusKilobytes("VmRSS:");
        auto start = std::chrono::steady_clock::now();
        StoreError error;
        auto context = ManagedObjectContext::open(loadQuorvantellModel(), path, &error);
        const double seconds = secondsSince(start);
        app += seconds;
        state.SetIterationTime(seconds);
        peakOverFile = std::max(peakOverFile, double(statusKilobytes("VmHWM:") - before) * 1024 / fileBytes);
        if (!context)
            state.SkipWithError("open failed");
        context.reset();

        start = std::chrono::steady_clock::now();
        {
            pugi::xml_document document;
            if (!document.load_file(path.toLocal8Bit().constData()))
                state.SkipWithError("bare parse failed");
        }
        bare += secondsSince(start);
    }
    state.counters["bare_load_ms"] = bare * 1000 / double(state.iterations());
    state.counters["app_over_bare"] = app / bare;
    state.counters["peak_RSS_over_file"] = peakOverFile;
    addStoreSize(state);
}
BENCHMARK(BM_OpenStore)->Unit(benchmark::kMillisecond)->Iterations(3)->UseManualTime();

// The floor no store save can beat: a parsed document of the same file written out, synced and
// renamed over the old one.
double durableFloorSeconds(const pugi::xml_document& document, const QString& path) {
    const QByteArray target = path.toLocal8Bit();
    const QByteArray temporary = target + ".floor";
    const auto start = std::chrono::steady_clock::now();
    if (!document.save_file(temporary.constData(), "    "))
        return -1;
    const int fd = ::open(temporary.constData(), O_RDONLY);
    if (fd < 0 || ::fdatasync(fd) != 0 || ::close(fd) != 0)
        return -1;
    if (std::rename(temporary.constData(), target.constData()) != 0)
        return -1;
    return secondsSince(start);
}

// One changed value in one hitting line, then a save: the whole file is written again. Beside
// it, in the same run, the durable floor. The save's time runs until its file is on disk;
// ui_held_ms is the longest a save kept its caller before the writing went on without it.
void BM_SaveAfterOneChange(benchmark::State& state) {
    if (!haveStore(state))
        return;
    QTemporaryDir folder;
    StoreError error;
    auto context =
        ManagedObjectContext::open(loadQuorvantellModel(), copyFullSeasonStore(folder.path()), &error);
    if (!context) {
        state.SkipWithError("cannot open a copy of the store");
        return;
    }
    const auto lines = context->fetch(
        FetchRequest(kHittingGame)
            .where(keyEquals(QStringLiteral("player_id"), sharedFullSeasonStore().busyPlayerID)));
    if (lines.empty()) {
        state.SkipWithError("the busy player has no lines");
        return;
    }
    pugi::xml_document document;
    if (!document.load_file(sharedFullSeasonStore().storePath.toLocal8Bit().constData())) {
        state.SkipWithError("bare parse failed");
        return;
    }
    const QString floorPath = folder.filePath(QStringLiteral("floor.storedata"));
    const ManagedObjectPtr line = lines.front();
    double app = 0;
    double floor = 0;
    double held = 0;
    for (auto _ : state) {
        line->setValue(QStringLiteral("so"),
                       QVariant::fromValue<qint64>(line->intValue(QStringLiteral("so")) ^ 1));
        const auto start = std::chrono::steady_clock::now();
        StoreError written;
        if (!context->saveInBackground([&written](const StoreError& outcome) { written = outcome; }, &error))
            state.SkipWithError("save failed");
        held = std::max(held, secondsSince(start));
        context->waitForSaves();
        if (written.isSet())
            state.SkipWithError("the writing failed");
        const double seconds = secondsSince(start);
        app += seconds;
        state.SetIterationTime(seconds);
        const double floorSeconds = durableFloorSeconds(document, floorPath);
        if (floorSeconds < 0)
            state.SkipWithError("the floor's write failed");
        floor += floorSeconds;
    }
    state.counters["floor_ms"] = floor * 1000 / double(state.iterations());
    state.counters["app_over_floor"] = app / floor;
    state.counters["ui_held_ms"] = held * 1000;
    addStoreSize(state);
}
BENCHMARK(BM_SaveAfterOneChange)->Unit(benchmark::kMillisecond)->Iterations(5)->UseManualTime();

const FullSeasonStore& storeOfSeasons(int64_t seasons) {
    return sharedSeasonsStore(int(seasons));
}

// A copy of a generated store opened in a folder of the benchmark's, with the busy player's hitting lines
// to change.
struct StoreCopy {
    std::unique_ptr<ManagedObjectContext> context;
    std::vector<ManagedObjectPtr> lines;

    // False, the benchmark skipped with the reason, where it cannot be had.
    bool open(benchmark::State& state, const FullSeasonStore& source, const QTemporaryDir& folder) {
        const QString path = folder.filePath(QStringLiteral("Quorvantell.storedata"));
        if (source.storePath.isEmpty() || !QFile::copy(source.storePath, path)) {
            state.SkipWithError("cannot copy the store");
            return false;
        }
        StoreError error;
        context = ManagedObjectContext::open(loadQuorvantellModel(), path, &error);
        if (context)
            lines = context->fetch(
                FetchRequest(kHittingGame).where(keyEquals(QStringLiteral("player_id"), source.busyPlayerID)));
        if (lines.empty())
            state.SkipWithError("cannot open the store or find the busy player's lines");
        return !lines.empty();
    }
    // One value of the next of those lines changed.
    void changeNextLine() {
        const ManagedObjectPtr& line = lines[next++ % lines.size()];
        line->setValue(QStringLiteral("so"), QVariant::fromValue<qint64>(line->intValue(QStringLiteral("so")) ^ 1));
    }

private:
    size_t next = 0;
};

// How long a save after one change keeps the UI thread, on a store of state.range(0) seasons:
// it should follow the change, not the store. Each save's writing is waited for outside the
// measured time.
void BM_SaveHoldAfterOneChange(benchmark::State& state) {
    const FullSeasonStore& source = storeOfSeasons(state.range(0));
    QTemporaryDir folder;
    StoreCopy copy;
    if (!copy.open(state, source, folder))
        return;
    ManagedObjectContext* context = copy.context.get();
    StoreError error;
    double longest = 0;
    for (auto _ : state) {
        copy.changeNextLine();
        const auto start = std::chrono::steady_clock::now();
        if (!context->saveInBackground(nullptr, &error))
            state.SkipWithError("save failed");
        const double held = secondsSince(start);
        state.SetIterationTime(held);
        longest = std::max(longest, held);
        context->waitForSaves();
    }
    state.counters["ui_held_max_ms"] = longest * 1000;
    state.counters["store_MB"] = source.fileMegabytes();
}
BENCHMARK(BM_SaveHoldAfterOneChange)
    ->Arg(1)
    ->Arg(4)
    ->ArgName("seasons")
    ->Unit(benchmark::kMillisecond)
    ->Iterations(8)
    ->UseManualTime();

// How long handing the whole store to the recovery file's writer keeps the UI thread after one change, on
// a store of state.range(0) seasons (it takes what a save's snapshot takes), and how the UI thread's
// events flow while the writer writes: the longest a 1 ms timer waited past its time (typing would wait
// as long). The writer's own time is reported beside it, and the next change waits for it.
void BM_RecoveryHoldAndWrite(benchmark::State& state) {
    const FullSeasonStore& source = storeOfSeasons(state.range(0));
    QTemporaryDir folder;
    StoreCopy copy;
    if (!copy.open(state, source, folder))
        return;
    ManagedObjectContext* context = copy.context.get();
    context->setRescueFolder({folder.filePath(QStringLiteral("recovery"))}, QStringLiteral("Quorvantell.storedata"));
    double longestHold = 0;
    double longestLate = 0;
    double written = 0;
    for (auto _ : state) {
        copy.changeNextLine();
        const auto start = std::chrono::steady_clock::now();
        if (!context->writeRecovery())
            state.SkipWithError("the recovery's rows could not be taken");
        const double held = secondsSince(start);
        state.SetIterationTime(held);
        longestHold = std::max(longestHold, held);
        // The UI thread's events meanwhile: a timer due every millisecond, and how late it came.
        QEventLoop loop;
        QTimer tick;
        auto due = std::chrono::steady_clock::now() + std::chrono::milliseconds(1);
        QObject::connect(&tick, &QTimer::timeout, &loop, [&] {
            longestLate = std::max(longestLate, secondsSince(due));
            due = std::chrono::steady_clock::now() + std::chrono::milliseconds(1);
            if (context->waitForRecovery(std::chrono::milliseconds(0)))
                loop.quit();
        });
        tick.start(1);
        loop.exec();
        written = std::max(written, secondsSince(start));
    }
    state.counters["ui_held_max_ms"] = longestHold * 1000;
    state.counters["ui_late_max_ms"] = longestLate * 1000;
    state.counters["write_max_s"] = written;
    state.counters["store_MB"] = source.fileMegabytes();
}
BENCHMARK(BM_RecoveryHoldAndWrite)->Apply(onOneAndFourSeasons);

// A copy of a store of state.range(0) seasons with one line changed, and its recovery file written into
// a folder of the copy's own.
struct StoreWithRecoveryFile {
    QTemporaryDir folder;
    StoreCopy copy;
    QString recoveryFolder = folder.filePath(QStringLiteral("recovery"));
    QString file;

    // False, the benchmark skipped with the reason, where it cannot be had.
    bool open(benchmark::State& state, const FullSeasonStore& source) {
        if (!copy.open(state, source, folder))
            return false;
        ManagedObjectContext* context = copy.context.get();
        context->setRescueFolder({recoveryFolder}, QStringLiteral("Quorvantell.storedata"));
        copy.changeNextLine();
        if (!context->writeRecovery() || !context->waitForRecovery(std::chrono::minutes(5))) {
            state.SkipWithError("the recovery file could not be written");
            return false;
        }
        const QStringList written = QDir(recoveryFolder).entryList({QStringLiteral("*.recovery-*")}, QDir::Files);
        if (written.size() != 1) {
            state.SkipWithError("no recovery file was written");
            return false;
        }
        file = recoveryFolder + QLatin1Char('/') + written.first();
        return true;
    }
};

// What a start adds before it offers a recovery file back: the file read to its end and parsed, as a
// Restore reads it, on a store of state.range(0) seasons (on the reading worker, within the open).
void BM_OfferedFileReadWhole(benchmark::State& state) {
    const FullSeasonStore& source = storeOfSeasons(state.range(0));
    StoreWithRecoveryFile store;
    if (!store.open(state, source))
        return;
    ManagedObjectContext* context = store.copy.context.get();
    const QString& file = store.file;
    for (auto _ : state) {
        StoreError error;
        if (!context->readsWhole(file, &error)) {
            state.SkipWithError("the recovery file did not read whole");
            break;
        }
    }
    state.counters["store_MB"] = source.fileMegabytes();
}
BENCHMARK(BM_OfferedFileReadWhole)->Arg(1)->Arg(4)->ArgName("seasons")->Unit(benchmark::kMillisecond)->Iterations(3);

// A start's verdicts on a folder of 20 files of this store, on a store of state.range(0) seasons: the
// listing and the judge, on the reading worker within the open. The files are copies of one session's
// recovery file, the judge's worst case: each is read whole for the rule of a newer file holding an older.
void BM_StartVerdictsOverTwentyFiles(benchmark::State& state) {
    const FullSeasonStore& source = storeOfSeasons(state.range(0));
    StoreWithRecoveryFile store;
    if (!store.open(state, source))
        return;
    ManagedObjectContext* context = store.copy.context.get();
    const QString& file = store.file;
    for (int second = 0; second < 20; ++second)
        QFile::copy(file, store.recoveryFolder + QStringLiteral("/Quorvantell.storedata.rescued-2026-01-01-0000%1")
                                               .arg(second, 2, 10, QLatin1Char('0')));
    QFile::remove(file);
    qsizetype judged = 0;
    for (auto _ : state) {
        const QList<RescuedFile> files = context->filesRescued();
        judged = files.size();
        benchmark::DoNotOptimize(judged);
    }
    state.counters["files"] = double(judged);
    state.counters["store_MB"] = source.fileMegabytes();
}
BENCHMARK(BM_StartVerdictsOverTwentyFiles)
    ->Arg(1)
    ->Arg(4)
    ->ArgName("seasons")
    ->Unit(benchmark::kMillisecond)
    ->Iterations(2);

// Times the fetch in the shared store, and tells how many rows it returns.
void fetchEveryIteration(benchmark::State& state, const FetchRequest& request) {
    std::size_t rows = 0;
    for (auto _ : state) {
        auto fetched = sharedContext()->fetch(request);
        rows = fetched.size();
        benchmark::DoNotOptimize(fetched);
    }
    state.counters["rows"] = static_cast<double>(rows);
}

void BM_FetchSeasonHittingLines(benchmark::State& state) {
    if (!haveStore(state))
        return;
    const FetchRequest request =
        FetchRequest(kHittingGame)
            .where(keyEquals(QStringLiteral("season_id"), sharedFullSeasonStore().seasonID));
    fetchEveryIteration(state, request);
}
BENCHMARK(BM_FetchSeasonHittingLines)->Unit(benchmark::kMillisecond);

// The same fetch sorted as the hitting-line retrieval sorts it.
void BM_FetchSeasonHittingLinesByGameNumber(benchmark::State& state) {
    if (!haveStore(state))
        return;
    FetchRequest request =
        FetchRequest(kHittingGame)
            .where(keyEquals(QStringLiteral("season_id"), sharedFullSeasonStore().seasonID));
    request.sortedBy(QStringLiteral("game_number"));
    fetchEveryIteration(state, request);
}
BENCHMARK(BM_FetchSeasonHittingLinesByGameNumber)->Unit(benchmark::kMillisecond);

// A small result out of a big entity: the index should make it cost the matches, not the entity.
void BM_FetchOnePlayersHittingLines(benchmark::State& state) {
    if (!haveStore(state))
        return;
    const FetchRequest request =
        FetchRequest(kHittingGame)
            .where(keyEquals(QStringLiteral("player_id"), sharedFullSeasonStore().busyPlayerID));
    fetchEveryIteration(state, request);
}
BENCHMARK(BM_FetchOnePlayersHittingLines)->Unit(benchmark::kMicrosecond);

void BM_CountSeasonHittingLines(benchmark::State& state) {
    if (!haveStore(state))
        return;
    const FetchRequest request =
        FetchRequest(kHittingGame)
            .where(keyEquals(QStringLiteral("season_id"), sharedFullSeasonStore().seasonID));
    qint64 rows = 0;
    for (auto _ : state) {
        rows = sharedContext()->count(request);
        benchmark::DoNotOptimize(rows);
    }
    state.counters["rows"] = static_cast<double>(rows);
}
BENCHMARK(BM_CountSeasonHittingLines)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    return runBenchmarks(argc, argv);
}
