// The end through exit() with unsettled work, in a real process: this program started again on a private
// copy of the full season and of four seasons, the real window launched on it, a line recorded on the
// Entry page (its game left unsettled, as the page holds it until it is left), then exit(1) from the
// window's loop, as Qt's display and session-manager error handlers end the program. The program's own
// exit() settles the page and writes the recovery file before the C library ends the process. Measured:
// the time from the call of exit() until the process has ended, its exit status, and whether the recovery
// file was written.
//
// Run with --benchmark_repetitions=N for the spread: the "max" row is the longest of the runs.

#include "BenchMain.h"
#include "BusyHitterLine.h"
#include "ChildProcess.h"
#include "EndThroughExit.h"
#include "EntryViewController.h"
#include "EventLoopProbe.h"
#include "FullSeasonStore.h"
#include "ProgramWindowSession.h"
#include "WindowBench.h"

#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>
#include <QTimer>
#include <benchmark/benchmark.h>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {

// Set in the process the benchmark starts: what it runs on, and the file it tells the moment of exit() in.
constexpr char ChildStore[] = "QV_BENCH_EXIT_STORE";
constexpr char ChildPlayer[] = "QV_BENCH_EXIT_PLAYER";
constexpr char ChildTeam[] = "QV_BENCH_EXIT_TEAM";
constexpr char ChildMoment[] = "QV_BENCH_EXIT_MOMENT";

constexpr int kTimeoutMs = 300000;

qint64 steadyNs() {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

// ---- the process that ends ----

// Statuses the process tells its failures by before exit() is reached.
enum ChildFailure { NotLaunched = 2, NoEntryPage = 3, NoLineRecorded = 4 };

int endThroughExitWithARecordedLine() {
    FullSeasonStore store;
    store.storePath = qEnvironmentVariable(ChildStore);
    // What exit() leaves: the window, its delegate and the session's folders are never destroyed.
    auto* session = new ProgramWindowSession(store);
    EventLoopProbe probe;
    if (!session->isReady() || !session->launch(probe, kTimeoutMs).hold.finished)
        return NotLaunched;
    QWidget* entryButton = session->menuButton(QStringLiteral("entryButton"));
    if (auto* button = qobject_cast<QPushButton*>(entryButton))
        button->click();
    const auto entryPage = [session] { return dynamic_cast<EntryViewController*>(session->page()); };
    if (!QTest::qWaitFor([&] { return entryPage() != nullptr && entryPage()->isVisible(); }, kTimeoutMs))
        return NoEntryPage;
    EntryViewController& page = *entryPage();
    BusyHitterLine line;
    if (!line.choose(page, qEnvironmentVariable(ChildPlayer), qEnvironmentVariable(ChildTeam)))
        return NoLineRecorded;
    const std::size_t linesBefore = loadedHitterGames.size();
    line.type(page);
    page.RecordButtonPressed();
    if (loadedHitterGames.size() != linesBefore + 1)
        return NoLineRecorded;

    keepChangesAtExit(session->delegate());
    QTimer::singleShot(0, [] {
        QFile moment(qEnvironmentVariable(ChildMoment));
        if (moment.open(QIODevice::WriteOnly))
            moment.write(QByteArray::number(steadyNs()));
        moment.close();
        std::exit(1);
    });
    QEventLoop loop;
    loop.exec();
    return NotLaunched;
}

// ---- the benchmark ----

// The recovery file the process left anywhere under `root`, or an empty text.
QString recoveryFileUnder(const QString& root) {
    QDirIterator files(root, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (files.hasNext()) {
        const QString file = files.next();
        if (QFileInfo(file).fileName().contains(QStringLiteral(".recovery-")))
            return file;
    }
    return {};
}

struct ExitRun {
    bool ended = false;
    int exitStatus = -1;
    double untilEndMs = -1;
    double recoveryMegabytes = 0;
};

ExitRun exitWithUnsettledWork(const FullSeasonStore& store) {
    ExitRun run;
    QTemporaryDir root;
    const auto folder = [&root](const char* name) {
        const QString path = root.filePath(QString::fromLatin1(name));
        QDir().mkpath(path);
        return path.toStdString();
    };
    // Every folder the program may write in lies under the run's own root.
    const std::vector<std::pair<std::string, std::string>> own = {
        {"QT_QPA_PLATFORM", "offscreen"},
        {"TMPDIR", folder("tmp")},
        {"HOME", folder("home")},
        {"XDG_STATE_HOME", folder("state")},
        {"QUORVANTELL_MACHINE_RESCUE_BASE", folder("machine")},
        {ChildStore, store.storePath.toStdString()},
        {ChildPlayer, store.busyPlayerID.toStdString()},
        {ChildTeam, store.busyPlayerTeamID.toStdString()},
        {ChildMoment, root.filePath(QStringLiteral("moment")).toStdString()}};
    const pid_t pid = startProcess(QCoreApplication::applicationFilePath().toStdString(), environmentWith(own));
    if (pid <= 0)
        return run;
    QElapsedTimer waited;
    waited.start();
    while (!hasEnded(pid) && waited.elapsed() < kTimeoutMs)
        QThread::usleep(250);
    const qint64 endNs = steadyNs();
    run.ended = hasEnded(pid);
    if (!run.ended)
        ::kill(pid, SIGKILL);
    int status = 0;
    ::waitpid(pid, &status, 0);
    run.exitStatus = WIFEXITED(status) ? WEXITSTATUS(status) : -WTERMSIG(status);
    QFile moment(root.filePath(QStringLiteral("moment")));
    if (moment.open(QIODevice::ReadOnly))
        run.untilEndMs = double(endNs - moment.readAll().toLongLong()) / 1e6;
    const QString recovery = recoveryFileUnder(root.path());
    if (!recovery.isEmpty())
        run.recoveryMegabytes = double(QFileInfo(recovery).size()) / 1e6;
    return run;
}

void BM_ExitWithUnsettledWork(benchmark::State& state) {
    const FullSeasonStore& store = sharedSeasonsStore(int(state.range(0)));
    if (store.storePath.isEmpty()) {
        state.SkipWithError("the store could not be made");
        return;
    }
    for (auto _ : state) {
        const ExitRun run = exitWithUnsettledWork(store);
        if (!run.ended || run.untilEndMs < 0) {
            state.SkipWithError("the program did not reach exit() or did not end");
            state.counters["exit_status"] = run.exitStatus;
            return;
        }
        state.SetIterationTime(run.untilEndMs / 1000);
        state.counters["exit_to_end_ms"] = run.untilEndMs;
        state.counters["exit_status"] = run.exitStatus;
        state.counters["recovery_written"] = run.recoveryMegabytes > 0 ? 1 : 0;
        state.counters["recovery_MB"] = run.recoveryMegabytes;
        state.counters["store_MB"] = store.fileMegabytes();
    }
}
BENCHMARK(BM_ExitWithUnsettledWork)->Apply(onEachStore);

} // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsSet(ChildStore)) {
        BenchApplication application(argc, argv);
        return endThroughExitWithARecordedLine();
    }
    return runBenchmarks(argc, argv);
}
