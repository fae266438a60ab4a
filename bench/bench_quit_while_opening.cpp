// Quitting while the store opens, in a real process: the built program started offscreen on a private
// copy of the full season and of four seasons, SIGTERM once it is reading the store (the window shows
// "Opening N MB…"), and the time from the signal until the process has ended. Beside it: the main
// thread's CPU time over that time, the CPU time and the resident peak of the whole process's life,
// its exit status, and whether it left the store's folder and the settings as they were (the store
// file unchanged, no lock or other file left beside it, no settings file).
//
// Run with --benchmark_repetitions=N for the spread: the "max" row is the longest of the runs.

#include "BenchMain.h"
#include "ChildProcess.h"
#include "FullSeasonStore.h"
#include "WindowBench.h"

#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QThread>
#include <algorithm>
#include <benchmark/benchmark.h>
#include <csignal>
#include <string>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {

constexpr int kTimeoutMs = 180000;
// Once the program has the store open, it is given this long to show its window before the signal.
constexpr int kShowMs = 100;

// The program's own folders in a temporary home, with a copy of the store in its data folder.
struct ProgramHome {
    QTemporaryDir root;
    QString dataHome, configHome, runtimeDir, storeFolder, storePath;

    explicit ProgramHome(const FullSeasonStore& store)
        : dataHome(root.filePath(QStringLiteral("data"))),
          configHome(root.filePath(QStringLiteral("config"))),
          runtimeDir(root.filePath(QStringLiteral("runtime"))),
          storeFolder(dataHome + QStringLiteral("/Wembrit-Software.Quorvantell")) {
        for (const QString& folder : {configHome, runtimeDir})
            QDir().mkpath(folder);
        QFile::setPermissions(runtimeDir, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        storePath = copyStoreFile(store, storeFolder);
    }
};

pid_t startProgram(const ProgramHome& home) {
    return startProcess(QV_PROGRAM_PATH, environmentWith({{"QT_QPA_PLATFORM", "offscreen"},
                                                          {"XDG_DATA_HOME", home.dataHome.toStdString()},
                                                          {"XDG_CONFIG_HOME", home.configHome.toStdString()},
                                                          {"XDG_RUNTIME_DIR", home.runtimeDir.toStdString()}}));
}

// The process has the file open.
bool holdsOpen(pid_t pid, const QString& path) {
    const QString fds = QStringLiteral("/proc/%1/fd").arg(pid);
    for (const QString& fd : QDir(fds).entryList(QDir::Files | QDir::System))
        if (QFile::symLinkTarget(fds + QLatin1Char('/') + fd) == path)
            return true;
    return false;
}

// The CPU time the process's main thread has used (ns), readable until the process is reaped; -1
// when it cannot be read.
qint64 mainThreadCpuNs(pid_t pid) {
    QFile stat(QStringLiteral("/proc/%1/schedstat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly))
        return -1;
    return stat.readAll().split(' ').value(0).toLongLong();
}

struct QuitRun {
    bool readingAtSignal = false;
    bool ended = false;
    double untilEndMs = 0;
    double mainThreadCpuMs = -1;
    double processCpuMs = 0;
    double peakMegabytes = 0;
    int exitStatus = -1;
};

QuitRun quitWhileOpening(const ProgramHome& home) {
    QuitRun run;
    const pid_t pid = startProgram(home);
    if (pid <= 0)
        return run;
    QElapsedTimer waited;
    waited.start();
    while (!holdsOpen(pid, home.storePath) && !hasEnded(pid) && waited.elapsed() < kTimeoutMs)
        QThread::usleep(500);
    QThread::msleep(kShowMs);
    run.readingAtSignal = holdsOpen(pid, home.storePath);

    QElapsedTimer clock;
    const qint64 cpuAtSignal = mainThreadCpuNs(pid);
    clock.start();
    ::kill(pid, SIGTERM);
    while (!hasEnded(pid) && clock.elapsed() < kTimeoutMs)
        QThread::usleep(250);
    run.untilEndMs = double(clock.nsecsElapsed()) / 1e6;
    const qint64 cpuAtEnd = mainThreadCpuNs(pid);
    if (cpuAtSignal >= 0 && cpuAtEnd >= 0)
        run.mainThreadCpuMs = double(cpuAtEnd - cpuAtSignal) / 1e6;
    run.ended = hasEnded(pid);
    if (!run.ended)
        ::kill(pid, SIGKILL);

    int status = 0;
    rusage usage{};
    ::wait4(pid, &status, 0, &usage);
    run.exitStatus = WIFEXITED(status) ? WEXITSTATUS(status) : -WTERMSIG(status);
    run.processCpuMs = double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) * 1e3 +
                       double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e3;
    run.peakMegabytes = double(usage.ru_maxrss) * 1024 / 1e6;
    return run;
}

// The store's folder holds the store file alone, as it was copied.
bool storeFolderAsItWas(const ProgramHome& home, qint64 size, const QDateTime& modified) {
    const QFileInfo file(home.storePath);
    const QStringList entries =
        QDir(home.storeFolder).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden);
    return file.size() == size && file.lastModified() == modified && entries.size() == 1;
}

void BM_QuitWhileOpening(benchmark::State& state) {
    const FullSeasonStore& store = sharedSeasonsStore(int(state.range(0)));
    for (auto _ : state) {
        ProgramHome home(store);
        if (home.storePath.isEmpty()) {
            state.SkipWithError("the store could not be copied");
            return;
        }
        const QFileInfo before(home.storePath);
        const QuitRun run = quitWhileOpening(home);
        if (!run.ended) {
            state.SkipWithError("the program did not end");
            return;
        }
        state.SetIterationTime(run.untilEndMs / 1000);
        state.counters["quit_ms"] = run.untilEndMs;
        state.counters["quit_main_thread_cpu_ms"] = run.mainThreadCpuMs;
        state.counters["process_cpu_ms"] = run.processCpuMs;
        state.counters["peak_MB"] = run.peakMegabytes;
        state.counters["exit_status"] = run.exitStatus;
        state.counters["reading_at_signal"] = run.readingAtSignal ? 1 : 0;
        state.counters["store_folder_as_it_was"] =
            storeFolderAsItWas(home, before.size(), before.lastModified()) ? 1 : 0;
        state.counters["settings_written"] =
            QDir(home.configHome).entryList(QDir::AllEntries | QDir::NoDotAndDotDot).isEmpty() ? 0 : 1;
        state.counters["store_MB"] = store.fileMegabytes();
    }
}
BENCHMARK(BM_QuitWhileOpening)->Apply(onEachStore);

} // namespace

int main(int argc, char** argv) {
    return runBenchmarks(argc, argv);
}
