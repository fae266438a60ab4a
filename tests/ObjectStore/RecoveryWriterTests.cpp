// The recovery file's writer on a clock of the test's own: what spaces the next write (the longest of the
// last few and the one in hand), and the failures it keeps to tell and to space the next try by.
#include "RecoveryWriter.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <optional>
#include <vector>

namespace {

using namespace std::chrono_literals;
using std::chrono::milliseconds;

constexpr auto WriterBound = 30s;

// A writer whose writes take what the test says, on a clock only they move, and succeed or fail as it says.
class TimedWriter {
public:
    TimedWriter()
        : writer([this](std::shared_ptr<const XmlStoreWriter::Snapshot>, const QStringList&, quint64,
                        QString* reason) { return writeFile(reason); },
                 [](const QString&) {}, [this] { return now(); }) {}

    // A write of change count `changes` that takes `took` and succeeds or fails; waited for.
    void write(quint64 changes, milliseconds took, bool succeeds = true) {
        {
            const std::lock_guard lock(mutex);
            next = {took, succeeds, false};
        }
        writer.write(nullptr, {}, changes);
        ASSERT_TRUE(writer.waitUntilIdle(WriterBound));
    }
    // A write that stays in hand until released, the clock moved by `soFar` meanwhile.
    void holdWriteInHand(quint64 changes, milliseconds soFar) {
        {
            const std::lock_guard lock(mutex);
            next = {0ms, true, true};
        }
        writer.write(nullptr, {}, changes);
        std::unique_lock lock(mutex);
        ASSERT_TRUE(changed.wait_for(lock, WriterBound, [this] { return inHand; }));
        clock += soFar.count();
    }
    void release() {
        {
            const std::lock_guard lock(mutex);
            next.held = false;
        }
        changed.notify_all();
        ASSERT_TRUE(writer.waitUntilIdle(WriterBound));
    }
    std::chrono::steady_clock::time_point now() const {
        return std::chrono::steady_clock::time_point(milliseconds(clock));
    }

private:
    QString writeFile(QString* reason) {
        std::unique_lock lock(mutex);
        inHand = true;
        changed.notify_all();
        changed.wait(lock, [this] { return !next.held; });
        inHand = false;
        clock += next.took.count();
        if (next.succeeds)
            return QStringLiteral("/nowhere/store.recovery-0000000000000001");
        *reason = QStringLiteral("No space left on device");
        return {};
    }

    struct Next {
        milliseconds took{0};
        bool succeeds = true;
        bool held = false;
    };
    std::atomic<qint64> clock{1'000'000};
    std::mutex mutex;
    std::condition_variable changed;
    Next next;
    bool inHand = false;

public:
    // Last: its thread goes first, and nothing above is used after.
    RecoveryWriter writer;
};

struct WriteTimeCase {
    const char* name;
    std::vector<int> tookMs;     // the writes that ended, oldest first
    std::optional<int> inHandMs; // a write still in hand, so far
    std::optional<int> spacedBy;
};

const WriteTimeCase WriteTimeCases[] = {
    {"noneBeforeTheFirst", {}, std::nullopt, std::nullopt},
    {"theOnlyWrite", {120}, std::nullopt, 120},
    // One fast write after a slow one does not shorten the spacing: the slow disk is still there.
    {"theLongestOfTheLastFourNotTheLast", {400, 10, 10, 10}, std::nullopt, 400},
    {"theLongestAmongThemWhereverItIs", {10, 10, 400, 10}, std::nullopt, 400},
    {"aWriteFiveBackIsForgotten", {400, 10, 10, 10, 20}, std::nullopt, 20},
    {"theWriteInHandWhereItIsLongerSoFar", {10, 10}, 300, 300},
    {"theLongestEndedWhereTheOneInHandIsShorterSoFar", {400}, 50, 400},
    {"theWriteInHandBeforeAnyEnded", {}, 70, 70},
};

class RecoveryWriteTime : public testing::TestWithParam<WriteTimeCase> {};

} // namespace

// What spaces the next recovery write is the longest of the last four writes and the one in hand so far:
// never the last write alone.
TEST_P(RecoveryWriteTime, IsTheLongestOfTheLastFourAndTheOneInHand) {
    const WriteTimeCase& c = GetParam();
    TimedWriter timed;
    quint64 changes = 0;
    for (const int took : c.tookMs) {
        ASSERT_NO_FATAL_FAILURE(timed.write(++changes, milliseconds(took)));
    }
    if (c.inHandMs) {
        ASSERT_NO_FATAL_FAILURE(timed.holdWriteInHand(++changes, milliseconds(*c.inHandMs)));
    }
    const std::optional<milliseconds> spacing = timed.writer.writeTime();
    if (c.inHandMs) {
        ASSERT_NO_FATAL_FAILURE(timed.release());
    }
    ASSERT_EQ(spacing.has_value(), c.spacedBy.has_value());
    if (c.spacedBy) {
        EXPECT_EQ(spacing->count(), *c.spacedBy);
    }
}

INSTANTIATE_TEST_SUITE_P(Writes, RecoveryWriteTime, testing::ValuesIn(WriteTimeCases),
                         [](const testing::TestParamInfo<WriteTimeCase>& info) {
                             return std::string(info.param.name);
                         });

namespace {

enum class AfterTheFailures { WriteSucceeds, SaveHoldsThem, SaveHoldsLess };

struct FailuresCase {
    const char* name;
    AfterTheFailures after;
    bool toldAgain; // the next failure is told, and its tries spaced from one failure again
};

class RecoveryFailures : public testing::TestWithParam<FailuresCase> {};

} // namespace

// Failed writes are told once and counted in a row with the moment the last ended, so that the next try
// is spaced by them; a write that succeeds, or a save that holds every change the failed writes were to
// keep, starts afresh: the notice "not kept on disk until File > Save succeeds" is news again.
TEST_P(RecoveryFailures, AreToldOnceAndCountedUntilAWriteOrASaveHoldsTheirChanges) {
    const FailuresCase& c = GetParam();
    TimedWriter timed;
    EXPECT_EQ(timed.writer.failedWrites(), std::nullopt);
    ASSERT_NO_FATAL_FAILURE(timed.write(1, 5ms, false));
    EXPECT_TRUE(timed.writer.failureToTell().has_value());
    ASSERT_NO_FATAL_FAILURE(timed.write(2, 7ms, false));
    EXPECT_EQ(timed.writer.failureToTell(), std::nullopt) << "told once";
    const std::optional<RecoveryWriter::FailedWrites> failed = timed.writer.failedWrites();
    ASSERT_TRUE(failed.has_value());
    EXPECT_EQ(failed->inARow, 2);
    EXPECT_EQ(failed->lastEnded, timed.now()) << "the moment the last failure ended";

    switch (c.after) {
    case AfterTheFailures::WriteSucceeds:
        ASSERT_NO_FATAL_FAILURE(timed.write(3, 5ms));
        break;
    case AfterTheFailures::SaveHoldsThem:
        timed.writer.saved(2);
        break;
    case AfterTheFailures::SaveHoldsLess:
        timed.writer.saved(1);
        break;
    }
    ASSERT_TRUE(timed.writer.waitUntilIdle(WriterBound));
    EXPECT_EQ(timed.writer.failedWrites().has_value(), !c.toldAgain);
    EXPECT_EQ(timed.writer.failureToTell(), std::nullopt) << "nothing new failed yet";
    ASSERT_NO_FATAL_FAILURE(timed.write(4, 5ms, false));
    EXPECT_EQ(timed.writer.failureToTell().has_value(), c.toldAgain);
    ASSERT_TRUE(timed.writer.failedWrites().has_value());
    EXPECT_EQ(timed.writer.failedWrites()->inARow, c.toldAgain ? 1 : 3);
}

INSTANTIATE_TEST_SUITE_P(
    Failures, RecoveryFailures,
    testing::Values(FailuresCase{"aWriteSucceeds", AfterTheFailures::WriteSucceeds, true},
                    FailuresCase{"aSaveHoldsEveryChangeTheyWereToKeep", AfterTheFailures::SaveHoldsThem,
                                 true},
                    FailuresCase{"aSaveOfFewerChanges", AfterTheFailures::SaveHoldsLess, false}),
    [](const testing::TestParamInfo<FailuresCase>& info) { return std::string(info.param.name); });

// A write that fails once a save holds every change it was to keep (it was in hand as the save landed)
// loses nothing: it is neither told nor counted.
TEST(RecoveryFailuresAfterASave, OfChangesASaveHoldsAreNeitherToldNorCounted) {
    TimedWriter timed;
    timed.writer.saved(3);
    ASSERT_NO_FATAL_FAILURE(timed.write(3, 5ms, false));
    EXPECT_EQ(timed.writer.failureToTell(), std::nullopt);
    EXPECT_EQ(timed.writer.failedWrites(), std::nullopt);
    ASSERT_NO_FATAL_FAILURE(timed.write(4, 5ms, false));
    EXPECT_TRUE(timed.writer.failureToTell().has_value()) << "a change the save lacks";
}
