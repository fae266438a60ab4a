#include "AppDelegate.h"
#include "Alerts.h"
#include "MainWindow.h"

#include <QFileInfo>
#include <QSplitter>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

namespace {

class AppDelegateTest : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(dataHome.isValid());
        qputenv("XDG_DATA_HOME", dataHome.path().toUtf8());
        resetAppState();
        appDelegate = nullptr;
        managedContext = nullptr;
        Alerts::setScripted(true);
        Alerts::clearScript();
        delegate = std::make_unique<AppDelegate>();
    }
    void TearDown() override {
        delegate.reset();
        appDelegate = nullptr;
        managedContext = nullptr;
        resetAppState();
    }

    void addPendingSeason() {
        auto row = delegate->managedObjectContext()->insertNewObject(QStringLiteral("Season"));
        row->setValue(QStringLiteral("id"), QStringLiteral("S1"));
    }
    QString storeFile() const {
        return delegate->storeStack().applicationDocumentsDirectory() +
               QStringLiteral("/Quorvantell.storedata");
    }

    QTemporaryDir dataHome;
    std::unique_ptr<AppDelegate> delegate;
};

} // namespace

TEST_F(AppDelegateTest, QuitWithoutChangesQuitsAtOnceEvenBeforeTheStoreWasSetUp) {
    EXPECT_EQ(delegate->applicationShouldTerminate(), AppDelegate::TerminateNow);
    EXPECT_TRUE(Alerts::shown().isEmpty());
    EXPECT_TRUE(QFileInfo(delegate->storeStack().applicationDocumentsDirectory()).isDir());
}

TEST_F(AppDelegateTest, QuitSavesPendingChanges) {
    addPendingSeason();
    EXPECT_EQ(delegate->applicationShouldTerminate(), AppDelegate::TerminateNow);
    EXPECT_TRUE(QFileInfo::exists(storeFile()));
    EXPECT_TRUE(Alerts::shown().isEmpty());
}

struct FailedQuitCase {
    int answer;
    AppDelegate::TerminateReply reply;
};

class FailedSaveAtQuit : public AppDelegateTest, public testing::WithParamInterface<FailedQuitCase> {};

// One question, which says why the save failed and which file it is.
TEST_P(FailedSaveAtQuit, AsksOnceWithTheReason) {
    addPendingSeason();
    delegate->managedObjectContext()->failNextSaves(1);
    Alerts::primeAnswer(GetParam().answer);
    EXPECT_EQ(delegate->applicationShouldTerminate(), GetParam().reply);
    ASSERT_EQ(Alerts::shown().size(), 1);
    const auto& question = Alerts::shown()[0].question;
    EXPECT_EQ(question.message, QStringLiteral("Could not save changes while quitting. Quit anyway?"));
    EXPECT_EQ(
        question.informative,
        QStringLiteral("Quitting now will lose any changes you have made since the last successful save\n\n"
                       "The save failed.\na test asked for this failure\n") +
            storeFile());
    EXPECT_EQ(question.buttons, (QStringList{QStringLiteral("Quit anyway"), QStringLiteral("Cancel")}));
    // Either way nothing was written, and the changes are still there for a later save.
    EXPECT_FALSE(QFileInfo::exists(storeFile()));
    EXPECT_TRUE(delegate->managedObjectContext()->hasChanges());
}

INSTANTIATE_TEST_SUITE_P(Answers, FailedSaveAtQuit,
                         testing::Values(FailedQuitCase{0, AppDelegate::TerminateNow},
                                         FailedQuitCase{1, AppDelegate::TerminateCancel},
                                         FailedQuitCase{-1, AppDelegate::TerminateCancel}));

// Quitting while a save is being written waits for it; when its writing fails, the quit saves
// again, and only a second failure asks: one question, the save's own report folded into it.
TEST_F(AppDelegateTest, QuitDuringAFailingSaveAsksOnceWithTheReason) {
    delegate->myDatabase.SetupMyDatabase();
    addPendingSeason();
    ManagedObjectContext* context = delegate->managedObjectContext();
    context->failNextWrites(2);
    globalDatabase.SaveMyDatabase();
    Alerts::primeAnswer(1);
    EXPECT_EQ(delegate->applicationShouldTerminate(), AppDelegate::TerminateCancel);
    ASSERT_EQ(Alerts::shown().size(), 1);
    EXPECT_EQ(Alerts::shown()[0].question.message,
              QStringLiteral("Could not save changes while quitting. Quit anyway?"));
    EXPECT_TRUE(Alerts::shown()[0].question.informative.endsWith(
        QStringLiteral("The save failed.\na test asked for this failure\n") + storeFile()));
    EXPECT_TRUE(context->hasChanges());

    ASSERT_TRUE(context->saveInBackground({}));
    EXPECT_EQ(delegate->applicationShouldTerminate(), AppDelegate::TerminateNow);
    EXPECT_TRUE(QFileInfo::exists(storeFile()));
    EXPECT_FALSE(context->hasChanges());
}

TEST_F(AppDelegateTest, CancelledQuitLeavesChangesForALaterSave) {
    addPendingSeason();
    delegate->managedObjectContext()->failNextSaves(1);
    Alerts::primeAnswer(1);
    ASSERT_EQ(delegate->applicationShouldTerminate(), AppDelegate::TerminateCancel);
    delegate->saveAction();
    delegate->managedObjectContext()->waitForSaves();
    EXPECT_TRUE(QFileInfo::exists(storeFile()));
    EXPECT_FALSE(delegate->managedObjectContext()->hasChanges());
}

// Whether the save fails before anything is written or while the store's thread writes it, the
// user is told the reason and the file, and the changes stay for the next save.
TEST_F(AppDelegateTest, SaveActionReportsAFailureAndKeepsChanges) {
    for (const bool failWhileWriting : {false, true}) {
        SCOPED_TRACE(failWhileWriting ? "writing" : "taking");
        Alerts::clearScript();
        addPendingSeason();
        ManagedObjectContext* context = delegate->managedObjectContext();
        if (failWhileWriting)
            context->failNextWrites(1);
        else
            context->failNextSaves(1);
        delegate->saveAction();
        context->waitForSaves();
        ASSERT_EQ(Alerts::shown().size(), 1);
        EXPECT_EQ(Alerts::shown()[0].kind, QStringLiteral("error"));
        EXPECT_EQ(Alerts::shown()[0].question.informative,
                  QStringLiteral("a test asked for this failure\n") + storeFile());
        EXPECT_TRUE(context->hasChanges());
    }
}

// Told to end by a signal, the quit asks nothing: a failed save ends the program with status 1,
// the old file kept; a save that succeeds ends it normally.
struct SilentQuitCase {
    const char* name;
    int failingSaves;
    int exitStatus;
    bool fileWritten;
};

class SilentQuit : public AppDelegateTest, public testing::WithParamInterface<SilentQuitCase> {
protected:
    void TearDown() override {
        UserPrompts::install(prompts);
        AppDelegateTest::TearDown();
    }
    UserPrompts* prompts = UserPrompts::installed();
};

TEST_P(SilentQuit, NeverAsks) {
    addPendingSeason();
    delegate->managedObjectContext()->failNextWrites(GetParam().failingSaves);
    ASSERT_TRUE(delegate->managedObjectContext()->saveInBackground({}));
    delegate->quitWithoutQuestions();
    EXPECT_EQ(delegate->applicationShouldTerminate(), AppDelegate::TerminateNow);
    EXPECT_EQ(delegate->exitStatus(), GetParam().exitStatus);
    EXPECT_TRUE(Alerts::shown().isEmpty());
    EXPECT_EQ(QFileInfo::exists(storeFile()), GetParam().fileWritten);
}

INSTANTIATE_TEST_SUITE_P(Saves, SilentQuit,
                         testing::Values(SilentQuitCase{"saved", 0, 0, true},
                                         SilentQuitCase{"savedOnTheSecondTry", 1, 0, true},
                                         SilentQuitCase{"failed", 2, 1, false}),
                         [](const testing::TestParamInfo<SilentQuitCase>& info) {
                             return std::string(info.param.name);
                         });

TEST_F(AppDelegateTest, WindowHasTheSplitViewAndSavesWithCtrlS) {
    MainWindow window(*delegate);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    EXPECT_EQ(window.splitView()->count(), 2);
    addPendingSeason();
    QTest::keyClick(&window, Qt::Key_S, Qt::ControlModifier);
    // The store is written on its own thread; the window is free meanwhile.
    QTRY_VERIFY(QFileInfo::exists(storeFile()));
    EXPECT_FALSE(delegate->managedObjectContext()->hasChanges());
}

TEST_F(AppDelegateTest, ClosingTheWindowGoesThroughTheQuitDecision) {
    MainWindow window(*delegate);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    addPendingSeason();
    delegate->managedObjectContext()->failNextSaves(1);
    Alerts::primeAnswer(1); // Cancel
    EXPECT_FALSE(window.close());
    EXPECT_TRUE(window.isVisible());

    EXPECT_TRUE(window.close()); // now the save succeeds
    EXPECT_TRUE(QFileInfo::exists(storeFile()));
}
