#include "StoreTestSupport.h"

#include <QTest>
#include <gtest/gtest.h>

namespace {

const QString Item = QStringLiteral("Item");
const QString Count = QStringLiteral("count");

// The outcomes of background saves in the order they were told.
struct Outcomes {
    std::vector<std::pair<QString, StoreError>> told;

    ManagedObjectContext::SaveFinished recorder(const QString& name) {
        return [this, name](const StoreError& error) { told.emplace_back(name, error); };
    }
    std::vector<QString> names() const {
        std::vector<QString> list;
        for (const auto& outcome : told)
            list.push_back(outcome.first);
        return list;
    }
};

} // namespace

using BackgroundSaving = StoreTest;

TEST_F(BackgroundSaving, AFailedWritingKeepsTheFileAndLeavesEverythingPending) {
    std::unique_ptr<ManagedObjectContext> context = open();
    insertItem(*context, QStringLiteral("kept"), 1);
    context = saveAndReopen(std::move(context));
    const QByteArray before = fileBytes();
    ManagedObjectPtr kept = context->fetch(FetchRequest(Item)).front();
    kept->setValue(Count, 5);
    ManagedObjectPtr added = insertItem(*context, QStringLiteral("added"), 2);

    context->failNextWrites(1);
    Outcomes outcomes;
    StoreError error;
    ASSERT_TRUE(context->saveInBackground(outcomes.recorder("first"), &error));
    EXPECT_FALSE(error.isSet());
    context->waitForSaves();
    ASSERT_EQ(outcomes.told.size(), 1u);
    EXPECT_EQ(outcomes.told[0].second.code, StoreErrorCode::InjectedFailure);
    EXPECT_EQ(fileBytes(), before);
    EXPECT_TRUE(context->hasChanges());
    EXPECT_TRUE(added->isInserted());
    EXPECT_TRUE(kept->isUpdated());

    ASSERT_TRUE(context->save(&error)) << error.userInfoText().toStdString();
    EXPECT_FALSE(context->hasChanges());
    context = open();
    EXPECT_EQ(idsOf(context->fetch(FetchRequest(Item).sortedBy(Count))),
              (std::vector<QString>{"added", "kept"}));
}

// The new file has replaced the old, but until its folder is on disk the rename may not survive a
// power cut: the save has failed, and what it held stays pending for the next one.
TEST_F(BackgroundSaving, AFolderSyncFailureFailsTheSaveAndLeavesEverythingPending) {
    std::unique_ptr<ManagedObjectContext> context = open();
    insertItem(*context, QStringLiteral("kept"), 1);
    context = saveAndReopen(std::move(context));
    ManagedObjectPtr kept = context->fetch(FetchRequest(Item)).front();
    kept->setValue(Count, 5);
    ManagedObjectPtr added = insertItem(*context, QStringLiteral("added"), 2);

    context->failNextWrites(1, ManagedObjectContext::WriteStep::SyncingFolder);
    Outcomes outcomes;
    ASSERT_TRUE(context->saveInBackground(outcomes.recorder("unsynced")));
    context->waitForSaves();
    ASSERT_EQ(outcomes.told.size(), 1u);
    const StoreError& failure = outcomes.told[0].second;
    EXPECT_EQ(failure.code, StoreErrorCode::WriteFailed);
    EXPECT_TRUE(
        failure.userInfo.value(QStringLiteral("reason")).toString().contains(QStringLiteral("folder")))
        << failure.userInfoText().toStdString();
    EXPECT_TRUE(context->hasChanges());
    EXPECT_TRUE(added->isInserted());
    EXPECT_TRUE(kept->isUpdated());

    StoreError error;
    ASSERT_TRUE(context->save(&error)) << error.userInfoText().toStdString();
    EXPECT_FALSE(context->hasChanges());
    context = open();
    EXPECT_EQ(idsOf(context->fetch(FetchRequest(Item).sortedBy(Count))),
              (std::vector<QString>{"added", "kept"}));
}

// Each save writes the store as it was when the save was asked for; changes made meanwhile wait
// for the next save, and the outcomes come in the order of the saves.
TEST_F(BackgroundSaving, SavesInQuickSuccessionWriteInOrderWhatTheyTook) {
    std::unique_ptr<ManagedObjectContext> context = open();
    ManagedObjectPtr item = insertItem(*context, QStringLiteral("a"), 1);
    Outcomes outcomes;
    ASSERT_TRUE(context->saveInBackground(outcomes.recorder("first")));
    item->setValue(Count, 2);
    ManagedObjectPtr other = insertItem(*context, QStringLiteral("b"), 7);
    ASSERT_TRUE(context->saveInBackground(outcomes.recorder("second")));
    item->setValue(Count, 3); // after the second save took the store
    EXPECT_TRUE(context->hasChanges());
    context->waitForSaves();

    EXPECT_EQ(outcomes.names(), (std::vector<QString>{"first", "second"}));
    for (const auto& outcome : outcomes.told)
        EXPECT_FALSE(outcome.second.isSet()) << outcome.first.toStdString();
    EXPECT_TRUE(context->hasChanges());
    EXPECT_EQ(item->intValue(Count), 3);
    std::unique_ptr<ManagedObjectContext> reader = open();
    EXPECT_EQ(reader->fetch(FetchRequest(Item).where(keyEquals(QStringLiteral("id"), QStringLiteral("a"))))
                  .front()
                  ->intValue(Count),
              2);
    EXPECT_EQ(reader->count(FetchRequest(Item)), 2);
}

TEST_F(BackgroundSaving, TheOutcomeReachesTheOwningThreadThroughItsEventLoop) {
    std::unique_ptr<ManagedObjectContext> context = open();
    insertItem(*context, QStringLiteral("a"), 1);
    Outcomes outcomes;
    ASSERT_TRUE(context->saveInBackground(outcomes.recorder("save")));
    EXPECT_TRUE(QTest::qWaitFor([&] { return !outcomes.told.empty(); }, 60000));
    EXPECT_EQ(outcomes.names(), std::vector<QString>{"save"});
    context->waitForSaves();
    EXPECT_EQ(outcomes.told.size(), 1u) << "told once";
}

TEST_F(BackgroundSaving, NothingToWriteIsToldAtOnce) {
    std::unique_ptr<ManagedObjectContext> context = open();
    Outcomes outcomes;
    ASSERT_TRUE(context->saveInBackground(outcomes.recorder("nothing")));
    ASSERT_EQ(outcomes.told.size(), 1u);
    EXPECT_FALSE(outcomes.told[0].second.isSet());
    EXPECT_FALSE(QFile::exists(path()));
}

// Closing the store (as quitting does) and opening its file both wait for the save in flight.
TEST_F(BackgroundSaving, ClosingOrOpeningTheStoreWaitsForTheSaveInFlight) {
    std::unique_ptr<ManagedObjectContext> context = open();
    for (int i = 0; i < 3000; ++i)
        insertItem(*context, QStringLiteral("item %1").arg(i), i, QStringLiteral("some text to write"));
    Outcomes outcomes;
    ASSERT_TRUE(context->saveInBackground(outcomes.recorder("save")));
    std::unique_ptr<ManagedObjectContext> reader = open();
    ASSERT_TRUE(reader);
    EXPECT_EQ(reader->count(FetchRequest(Item)), 3000);

    insertItem(*context, QStringLiteral("last"), -1);
    ASSERT_TRUE(context->saveInBackground(outcomes.recorder("before closing")));
    context.reset();
    EXPECT_EQ(outcomes.names(), (std::vector<QString>{"save", "before closing"}));
    EXPECT_EQ(open()->count(FetchRequest(Item)), 3001);
}

// An earlier save's failure says nothing once a later save, which holds all it held, is written:
// a row it wrote is in the file, so deleting that row must still reach the file.
TEST_F(BackgroundSaving, ALaterWrittenSaveSettlesAnEarlierFailure) {
    std::unique_ptr<ManagedObjectContext> context = open();
    ManagedObjectPtr first = insertItem(*context, QStringLiteral("first"), 1);
    context->failNextWrites(1);
    Outcomes outcomes;
    ASSERT_TRUE(context->saveInBackground(outcomes.recorder("failing")));
    insertItem(*context, QStringLiteral("second"), 2);
    ASSERT_TRUE(context->saveInBackground(outcomes.recorder("written")));
    context->waitForSaves();
    ASSERT_EQ(outcomes.told.size(), 2u);
    EXPECT_FALSE(outcomes.told[1].second.isSet());
    EXPECT_FALSE(context->hasChanges());

    context->deleteObject(first);
    EXPECT_TRUE(context->hasChanges());
    ASSERT_TRUE(context->save());
    EXPECT_EQ(idsOf(open()->fetch(FetchRequest(Item))), std::vector<QString>{"second"});
}
