#include "StoreLock.h"
#include "RunningCopyChannel.h"

#include <QCoreApplication>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

namespace {

class StoreLockTest : public testing::Test {
protected:
    QString folder() const { return dir.filePath("Wembrit-Software.Quorvantell"); }
    QTemporaryDir dir;
};

} // namespace

TEST_F(StoreLockTest, ALiveHolderKeepsTheStoreUntilItEnds) {
    auto first = std::make_unique<StoreLock>(folder());
    ASSERT_EQ(first->take(), StoreLock::Outcome::Taken);
    EXPECT_TRUE(QFile::exists(folder() + QStringLiteral("/Quorvantell.storedata.lock")));

    StoreLock second(folder());
    EXPECT_EQ(second.take(), StoreLock::Outcome::HeldByAnother);
    EXPECT_EQ(second.holderPid(), QCoreApplication::applicationPid());

    first.reset();
    EXPECT_EQ(second.take(), StoreLock::Outcome::Taken);
}

TEST_F(StoreLockTest, AFileInThePlaceOfTheFolderLeavesTheStoreToTellWhatIsWrong) {
    QFile file(folder());
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.close();
    EXPECT_EQ(StoreLock(folder()).take(), StoreLock::Outcome::Unavailable);
}

class RunningCopyChannelTest : public StoreLockTest {};

TEST_F(RunningCopyChannelTest, ALaterLaunchAsksTheRunningCopyToShowItself) {
    RunningCopyChannel running(folder());
    ASSERT_TRUE(running.listen());
    QSignalSpy shown(&running, &RunningCopyChannel::showRequested);
    EXPECT_TRUE(RunningCopyChannel(folder()).askToShow());
    EXPECT_TRUE(QTest::qWaitFor([&] { return shown.count() == 1; }));
}

TEST_F(RunningCopyChannelTest, ASocketLeftByAKilledCopyIsReplaced) {
    RunningCopyChannel running(folder());
    QFile leftOver(running.serverName());
    ASSERT_TRUE(leftOver.open(QIODevice::WriteOnly));
    leftOver.close();
    ASSERT_TRUE(running.listen());
    QSignalSpy shown(&running, &RunningCopyChannel::showRequested);
    EXPECT_TRUE(RunningCopyChannel(folder()).askToShow());
    EXPECT_TRUE(QTest::qWaitFor([&] { return shown.count() == 1; }));
}

TEST_F(RunningCopyChannelTest, NoRunningCopyMeansNoAnswerAndNoWait) {
    EXPECT_FALSE(RunningCopyChannel(folder()).askToShow());
}

TEST_F(RunningCopyChannelTest, StoresInOtherFoldersHaveTheirOwnChannel) {
    EXPECT_NE(RunningCopyChannel(folder()).serverName(),
              RunningCopyChannel(dir.filePath("other")).serverName());
}
