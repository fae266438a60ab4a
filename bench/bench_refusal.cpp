// Refusing a damaged store: a file whose header is followed by 2 GB of NUL bytes (what a file
// system may leave of a store after a crash). The refusal's time and memory follow the offset of
// the first bad byte, not the file's size.

#include "BenchMain.h"
#include "ManagedObjectContext.h"
#include "ProcessMemory.h"
#include "StoreStack.h"

#include <QFile>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <chrono>

namespace {

const QByteArray StoreHeader = "<?xml version=\"1.0\" standalone=\"yes\"?>\n"
                               "<!DOCTYPE database SYSTEM \"file:///System/Library/DTDs/CoreData.dtd\">\n\n"
                               "<database>\n    <databaseInfo>\n        <version>134481920</version>\n"
                               "        <UUID>0A1B2C3D-0000-4000-8000-00000000ABCD</UUID>\n"
                               "        <nextObjectID>1</nextObjectID>\n    </databaseInfo>\n";

// The header, then NUL bytes up to the size; sparse, so it costs the disk nothing.
bool writeNulStore(const QString& path, qint64 size) {
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(StoreHeader) == StoreHeader.size() &&
           file.resize(size);
}

void BM_RefuseStoreOfNulBytesPastItsHeader(benchmark::State& state) {
    QTemporaryDir dir;
    const QString path = dir.filePath(StoreStack::storeFileName());
    const qint64 size = state.range(0) << 20;
    if (!writeNulStore(path, size)) {
        state.SkipWithError("the store could not be written");
        return;
    }
    double peakMegabytes = 0;
    for (auto _ : state) {
        resetPeakMemory();
        const qint64 before = statusKilobytes("VmRSS:");
        const auto start = std::chrono::steady_clock::now();
        StoreError error;
        const bool refused = ManagedObjectContext::open(loadQuorvantellModel(), path, &error) == nullptr;
        state.SetIterationTime(
            std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
        peakMegabytes = std::max(peakMegabytes, double(statusKilobytes("VmHWM:") - before) / 1024);
        if (!refused || error.code != StoreErrorCode::NotAStore)
            state.SkipWithError("the store was not refused as damaged");
    }
    state.counters["file_MB"] = double(size) / 1e6;
    state.counters["peak_added_MB"] = peakMegabytes;
}
BENCHMARK(BM_RefuseStoreOfNulBytesPastItsHeader)
    ->Arg(64)
    ->Arg(2048)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3)
    ->UseManualTime();

} // namespace

int main(int argc, char** argv) {
    return runBenchmarks(argc, argv);
}
