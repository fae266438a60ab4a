// Opening a valid store that holds a 100 MB run of blanks (before its root element, just after the
// root's start tag, before its first object, between two objects, before its close or after it):
// the bytes the reader reads and the resident peak should follow the file's size, wherever the run
// stands.

#include "BenchMain.h"
#include "ManagedObjectContext.h"
#include "ProcessMemory.h"
#include "StoreStack.h"
#include "XmlStoreReader.h"

#include <QFile>
#include <QTemporaryDir>
#include <atomic>
#include <benchmark/benchmark.h>
#include <chrono>
#include <fcntl.h>
#include <unistd.h>

namespace {

constexpr qsizetype BlankRun = 100 * 1000 * 1000;

// A store of a few thousand teams written by the store itself, then the run of blanks put in at
// the place state.range(0) names; the path, or an empty text when it could not be made.
QString writeStoreWithBlankRun(const QTemporaryDir& dir, int64_t place) {
    const QString path = dir.filePath(StoreStack::storeFileName());
    {
        StoreError error;
        auto context = ManagedObjectContext::open(loadQuorvantellModel(), path, &error);
        if (!context)
            return {};
        for (int i = 0; i < 5000; ++i) {
            ManagedObjectPtr team = context->insertNewObject(QStringLiteral("Team"));
            team->setValue(QStringLiteral("city"), QStringLiteral("City %1").arg(i));
            team->setValue(QStringLiteral("name"), QStringLiteral("Team %1").arg(i));
        }
        if (!context->save(&error))
            return {};
    }
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    QByteArray bytes = file.readAll();
    file.close();
    static constexpr QByteArrayView RootTag = "<database>";
    const qsizetype at = place == 0   ? bytes.indexOf("<object")
                         : place == 1 ? bytes.indexOf("<object", bytes.size() / 2)
                         : place == 2 ? bytes.lastIndexOf("</database>")
                         : place == 3 ? bytes.size()
                         : place == 4 ? bytes.indexOf(RootTag)
                                      : bytes.indexOf(RootTag) + RootTag.size();
    bytes.insert(at, QByteArray(BlankRun, place == 1 ? '\n' : ' '));
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(bytes) != bytes.size())
        return {};
    return path;
}

// The bytes the reader reads to open the file, counted at its source.
double bytesReadToOpen(const QString& path, size_t size) {
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return -1;
    std::atomic<size_t> read = 0;
    const XmlStoreReader::FileSource source{size, [&](size_t from, size_t length, char* into, StoreError*) {
                                                read += length;
                                                return ::pread(fd, into, length, off_t(from)) ==
                                                       ssize_t(length);
                                            }};
    XmlStoreHeader header;
    std::vector<ManagedObjectPtr> rows;
    StoreError error;
    const bool opened = XmlStoreReader(*loadQuorvantellModel(), nullptr).read(source, &header, &rows, &error);
    ::close(fd);
    return opened ? double(read) : -1;
}

void BM_OpenStoreWithBlankRun(benchmark::State& state) {
    QTemporaryDir dir;
    const QString path = writeStoreWithBlankRun(dir, state.range(0));
    if (path.isEmpty()) {
        state.SkipWithError("the store could not be written");
        return;
    }
    const double fileBytes = double(QFile(path).size());
    double peakOverFile = 0;
    for (auto _ : state) {
        resetPeakMemory();
        const qint64 before = statusKilobytes("VmRSS:");
        const auto start = std::chrono::steady_clock::now();
        StoreError error;
        auto context = ManagedObjectContext::open(loadQuorvantellModel(), path, &error);
        state.SetIterationTime(
            std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
        peakOverFile = std::max(peakOverFile, double(statusKilobytes("VmHWM:") - before) * 1024 / fileBytes);
        if (!context)
            state.SkipWithError("the store was not opened");
    }
    const double read = bytesReadToOpen(path, size_t(fileBytes));
    if (read < 0)
        state.SkipWithError("the reader did not open the store");
    state.counters["file_MB"] = fileBytes / 1e6;
    state.counters["read_over_file"] = read / fileBytes;
    state.counters["peak_RSS_over_file"] = peakOverFile;
}
// 0: before the first object, 1: between two objects, 2: before the close, 3: after it,
// 4: before the root element, 5: just after the root's start tag.
BENCHMARK(BM_OpenStoreWithBlankRun)
    ->DenseRange(0, 5)
    ->ArgName("place")
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3)
    ->UseManualTime();

} // namespace

int main(int argc, char** argv) {
    return runBenchmarks(argc, argv);
}
