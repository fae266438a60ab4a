#include "StoreTestSupport.h"

#include <gtest/gtest.h>

namespace {

// The names of the whenWritten callers that have run, in the order they ran.
struct Written {
    std::vector<QString> ran;

    std::function<void()> caller(const QString& name) {
        return [this, name] { ran.push_back(name); };
    }
};

using WhenWritten = StoreTest;

} // namespace

TEST_F(WhenWritten, RunsAtOnceWhenTheFileHoldsEverything) {
    std::unique_ptr<ManagedObjectContext> context = open();
    Written written;
    context->whenWritten(written.caller("opened"));
    insertItem(*context, QStringLiteral("a"), 1);
    ASSERT_TRUE(context->save());
    context->whenWritten(written.caller("saved"));
    EXPECT_EQ(written.ran, (std::vector<QString>{"opened", "saved"}));
}

// Handed to the store's thread is not yet written: a caller asking then waits for that writing.
TEST_F(WhenWritten, WaitsForTheSaveThatTookTheChanges) {
    std::unique_ptr<ManagedObjectContext> context = open();
    insertItem(*context, QStringLiteral("a"), 1);
    Written written;
    context->whenWritten(written.caller("before the save"));
    ASSERT_TRUE(context->saveInBackground({}));
    context->whenWritten(written.caller("after the hand-over"));
    EXPECT_TRUE(written.ran.empty());

    context->waitForSaves();
    EXPECT_EQ(written.ran, (std::vector<QString>{"before the save", "after the hand-over"}));
}

// A failed writing leaves the changes pending: the next save that is written carries them. A caller
// that asked after a later change waits for the save holding that one too, keeping the order.
TEST_F(WhenWritten, AFailedWritingLeavesTheCallersToALaterSave) {
    std::unique_ptr<ManagedObjectContext> context = open();
    insertItem(*context, QStringLiteral("a"), 1);
    Written written;
    context->whenWritten(written.caller("a"));
    context->failNextWrites(1);
    ASSERT_TRUE(context->saveInBackground({}));
    context->waitForSaves();
    EXPECT_TRUE(written.ran.empty());

    insertItem(*context, QStringLiteral("b"), 2);
    context->whenWritten(written.caller("b"));
    context->whenWritten(written.caller("nothing more"));
    context->failNextSaves(1);
    EXPECT_FALSE(context->saveInBackground({}));
    EXPECT_TRUE(written.ran.empty());

    ASSERT_TRUE(context->save());
    EXPECT_EQ(written.ran, (std::vector<QString>{"a", "b", "nothing more"}));
    context = open();
    EXPECT_EQ(context->count(FetchRequest(QStringLiteral("Item"))), 2);
}

// Changes that cancel out leave nothing to write: the file holds everything as soon as no save is
// being written.
TEST_F(WhenWritten, ChangesThatCancelOutNeedNoSave) {
    std::unique_ptr<ManagedObjectContext> context = open();
    ManagedObjectPtr item = insertItem(*context, QStringLiteral("a"), 1);
    Written written;
    context->whenWritten(written.caller("inserted"));
    context->deleteObject(item);
    EXPECT_FALSE(context->hasChanges());
    ASSERT_TRUE(context->saveInBackground({}));
    EXPECT_EQ(written.ran, (std::vector<QString>{"inserted"}));
}
