/*
 * Tests that a background run takes its snapshot on the calling thread, computes on a pool thread
 * and hands progress and the result back on the main thread, tagged with a generation number.
 * Gates make each worker wait until the test opens them, so the test decides whether a superseded
 * or cancelled worker reports before or after it lost its place. The test then waits for the
 * global thread pool to go idle and processes the posted events, so anything stale has arrived and
 * can be seen to be dropped. The last test checks that leaving the run's scope waits for its
 * worker and delivers nothing.
 */
#include "BackgroundRun.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QSignalSpy>
#include <QTest>
#include <QThread>

#include <future>
#include <memory>
#include <optional>

namespace {

// A gate the test opens to let a worker go on: the order of events is set by the test, never by timing.
// Declared after the run, it opens when a failed assertion leaves the test, so the run's destructor
// never waits for a worker that waits for the gate.
class Gate {
public:
    // The guard matters because a promise's value can be set only once: a second set_value throws
    // std::future_error, which from a destructor would end the program.
    ~Gate() {
        if (!m_opened)
            open();
    }
    void open() {
        m_opened = true;
        m_promise.set_value();
    }
    // Any number of workers may wait on the same gate, since the future is shared; each returns as
    // soon as open() has run.
    void wait() const { m_future.wait(); }

private:
    bool m_opened = false;
    std::promise<void> m_promise;
    // Initialised from m_promise, so it must stay declared after it: members are built in
    // declaration order.
    std::shared_future<void> m_future = m_promise.get_future().share();
};

// The application object's thread is taken as the main thread; pool workers answer false.
bool onMainThread() {
    return QThread::currentThread() == QCoreApplication::instance()->thread();
}

TEST(BackgroundRunTest, SnapshotOnTheCallerResultBackOnTheMainThread) {
    BackgroundRun run;
    bool snapshotOnMain = false;
    bool computedOnMain = true;
    std::optional<int> delivered;
    bool deliveredOnMain = false;
    // Records each finished signal with its argument, checked against the generation that start
    // returned.
    QSignalSpy finished(&run, &BackgroundRun::finished);

    const quint64 generation = run.start(
        [&] {
            snapshotOnMain = onMainThread();
            return std::vector<int>{1, 2, 3};
        },
        [&computedOnMain](const std::vector<int>& numbers, const BackgroundRun::Progress&) {
            computedOnMain = onMainThread();
            return numbers[0] + numbers[1] + numbers[2];
        },
        [&](int sum) {
            deliveredOnMain = onMainThread();
            delivered = sum;
        });

    // Both checks run straight after start: the snapshot has already run on this thread, and the
    // run counts as running until the result is delivered.
    EXPECT_TRUE(snapshotOnMain);
    EXPECT_TRUE(run.isRunning());
    // qWaitFor spins the event loop, which is what lets the posted result reach the delivery
    // function.
    ASSERT_TRUE(QTest::qWaitFor([&] { return delivered.has_value(); }));
    EXPECT_EQ(*delivered, 6);
    EXPECT_FALSE(computedOnMain);
    EXPECT_TRUE(deliveredOnMain);
    EXPECT_FALSE(run.isRunning());
    ASSERT_EQ(finished.size(), 1);
    EXPECT_EQ(finished[0][0].value<quint64>(), generation);
}

TEST(BackgroundRunTest, NewerStartSupersedesTheOlder) {
    BackgroundRun run;
    Gate firstMayFinish;
    std::vector<QString> delivered;
    QSignalSpy progress(&run, &BackgroundRun::progress);
    // Atomic because the pool thread writes it and the main thread reads it.
    auto oldCancelled = std::make_shared<std::atomic<bool>>(false);

    run.start([] { return QStringLiteral("old"); },
              [&firstMayFinish, oldCancelled](const QString& text, const BackgroundRun::Progress& p) {
                  // Held until the newer run has delivered, so this worker's cancellation check
                  // and its report both come after it was superseded.
                  firstMayFinish.wait();
                  *oldCancelled = p.cancelled();
                  p.report(QStringLiteral("old progress"), 1);
                  return text;
              },
              [&](QString text) { delivered.push_back(text); });
    const quint64 newer = run.start([] { return QStringLiteral("new"); },
                                    [](const QString& text, const BackgroundRun::Progress& p) {
                                        p.report(QStringLiteral("new progress"), 2);
                                        return text;
                                    },
                                    [&](QString text) { delivered.push_back(text); });
    // Starts are numbered on the run, so the second start is generation 2.
    EXPECT_EQ(newer, 2u);

    ASSERT_TRUE(QTest::qWaitFor([&] { return !delivered.empty(); }));
    firstMayFinish.open();
    // The older run ends on the pool; whatever it posted is dropped on arrival.
    ASSERT_TRUE(QTest::qWaitFor([&] { return QThreadPool::globalInstance()->activeThreadCount() == 0; }));
    QCoreApplication::processEvents();
    EXPECT_EQ(delivered, std::vector<QString>{QStringLiteral("new")});
    ASSERT_EQ(progress.size(), 1);
    EXPECT_EQ(progress[0][0].toString(), QStringLiteral("new progress"));
    EXPECT_EQ(progress[0][1].toInt(), 2);
    EXPECT_TRUE(*oldCancelled);
}

TEST(BackgroundRunTest, CancelDropsProgressAndResultAndTellsTheWorker) {
    BackgroundRun run;
    Gate mayFinish;
    bool delivered = false;
    auto sawCancel = std::make_shared<std::atomic<bool>>(false);
    QSignalSpy progress(&run, &BackgroundRun::progress);

    run.start([] { return 0; },
              [&mayFinish, sawCancel](int, const BackgroundRun::Progress& p) {
                  mayFinish.wait();
                  *sawCancel = p.cancelled();
                  p.report(QStringLiteral("late"), 1);
                  p.pause(60'000); // ends at once: the run is cancelled
                  return 1;
              },
              [&](int) { delivered = true; });
    // Cancelled while the worker is still held at its gate, so isRunning is already false although
    // the worker has not ended.
    run.cancel();
    EXPECT_FALSE(run.isRunning());
    mayFinish.open();
    // Same wait as in the supersede test: the late report and result must have arrived, and been
    // dropped, before the checks.
    ASSERT_TRUE(QTest::qWaitFor([&] { return QThreadPool::globalInstance()->activeThreadCount() == 0; }));
    QCoreApplication::processEvents();
    EXPECT_FALSE(delivered);
    EXPECT_TRUE(progress.isEmpty());
    EXPECT_TRUE(*sawCancel);
}

TEST(BackgroundRunTest, ProgressArrivesInOrderBeforeTheResult) {
    BackgroundRun run;
    QStringList seen;
    QObject::connect(&run, &BackgroundRun::progress,
                     [&](const QString& text, int value) { seen << text + QString::number(value); });
    run.start([] { return 3; },
              [](int steps, const BackgroundRun::Progress& p) {
                  // Three reports numbered 1 to 3, then a final one; the expected list shows they
                  // arrive in the order sent and all before the result.
                  for (int i = 1; i <= steps; ++i)
                      p.report(QStringLiteral("step"), i);
                  p.report(QStringLiteral("Completed"), 100);
                  return steps;
              },
              [&](int) { seen << QStringLiteral("result"); });
    ASSERT_TRUE(QTest::qWaitFor([&] { return seen.contains(QStringLiteral("result")); }));
    EXPECT_EQ(seen, QStringList({"step1", "step2", "step3", "Completed100", "result"}));
}

TEST(BackgroundRunTest, DestroyingTheRunWaitsForItsWorker) {
    Gate mayFinish;
    bool delivered = false;
    {
        BackgroundRun run;
        run.start([] { return 0; },
                  [&mayFinish](int, const BackgroundRun::Progress& p) {
                      mayFinish.wait();
                      p.report(QStringLiteral("after the page left"), 1);
                      return 1;
                  },
                  [&](int) { delivered = true; });
        // The gate opens before the run leaves scope, so the run's destructor waits for a worker
        // that can end; the processEvents below shows its report and result were dropped.
        mayFinish.open();
    }
    QCoreApplication::processEvents();
    EXPECT_FALSE(delivered);
}

} // namespace
