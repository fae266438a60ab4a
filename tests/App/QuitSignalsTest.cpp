/*
 * Tests that QuitSignals answers SIGTERM, SIGINT and SIGHUP by closing the window it was given
 * exactly once, however many signals arrive, even when a signal comes before the window is set.
 * They also check that an open alert is given its Escape answer before the window closes, and that
 * the signal handlers in place before it are restored when it ends. The fixture shows a real
 * window, and restores Alerts' scripted setting after each test.
 */
#include "QuitSignals.h"
#include "Alerts.h"

#include <QCloseEvent>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>
#include <QWidget>
#include <csignal>
#include <gtest/gtest.h>

namespace {

// Counts close requests and accepts each one, so the first request hides the window.
class CountingWindow : public QWidget {
public:
    int closeRequests = 0;

protected:
    void closeEvent(QCloseEvent* event) override {
        ++closeRequests;
        event->accept();
    }
};

class QuitSignalsTest : public testing::Test {
protected:
    void SetUp() override {
        window.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    }
    void TearDown() override { Alerts::setScripted(wasScripted); }

    CountingWindow window;
    // Read when the fixture is built, before any test changes it, so that TearDown puts back the
    // setting the run had.
    bool wasScripted = Alerts::isScripted();
};

} // namespace

class EachSignal : public QuitSignalsTest, public testing::WithParamInterface<int> {};

TEST_P(EachSignal, ClosesTheWindowOnceHoweverManyArrive) {
    QuitSignals quitSignals;
    quitSignals.setWindow(&window);
    QSignalSpy closing(&quitSignals, &QuitSignals::closing);
    std::raise(GetParam());
    std::raise(GetParam());
    ASSERT_TRUE(QTest::qWaitFor([&] { return !window.isVisible(); }));
    // A third signal after the window has closed, then 50 ms for it to be handled: the counts
    // below show that no second close was asked.
    std::raise(SIGTERM);
    QTest::qWait(50);
    EXPECT_EQ(window.closeRequests, 1);
    EXPECT_EQ(closing.count(), 1);
}

INSTANTIATE_TEST_SUITE_P(Signals, EachSignal, testing::Values(SIGTERM, SIGINT, SIGHUP));

TEST_F(QuitSignalsTest, ASignalBeforeThereIsAWindowClosesItOnceSet) {
    QuitSignals quitSignals;
    std::raise(SIGTERM);
    // The signal came before any window was set, so nothing is closed yet; setWindow below gets it
    // closed.
    QTest::qWait(20);
    EXPECT_TRUE(window.isVisible());
    quitSignals.setWindow(&window);
    EXPECT_TRUE(QTest::qWaitFor([&] { return !window.isVisible(); }));
}

// An open alert gets its Escape answer, and the window closes only after the action that asked
// has gone on with that answer.
TEST_F(QuitSignalsTest, AnOpenAlertIsAnsweredWithEscapeBeforeTheWindowCloses) {
    Alerts::setScripted(false);
    QuitSignals quitSignals;
    quitSignals.setWindow(&window);
    // With a delay of 0, the signal is raised from inside the alert's own event loop, while the
    // alert is open.
    QTimer::singleShot(0, [] { std::raise(SIGINT); });
    const int answer = Alerts::ask({QStringLiteral("Warning"),
                                    QStringLiteral("Delete it?"),
                                    {QStringLiteral("Yes"), QStringLiteral("No")}});
    EXPECT_EQ(answer, 1);
    // Still shown when ask returns: the close comes only after the caller has gone on.
    EXPECT_TRUE(window.isVisible());
    EXPECT_TRUE(QTest::qWaitFor([&] { return !window.isVisible(); }));
    EXPECT_EQ(window.closeRequests, 1);
}

TEST_F(QuitSignalsTest, TheHandlersBeforeComeBackWhenItEnds) {
    struct sigaction before = {};
    // A null new action only reads the current handler.
    sigaction(SIGHUP, nullptr, &before);
    { QuitSignals quitSignals; }
    struct sigaction after = {};
    sigaction(SIGHUP, nullptr, &after);
    EXPECT_EQ(after.sa_handler, before.sa_handler);
}
