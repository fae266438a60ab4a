/*
 * Checks when a ManagedObjectContext writes its store file on save, and what a save that does not
 * go through leaves behind. Each test opens a context on the fixture's path and inserts or edits
 * rows. It then checks hasChanges, each row's inserted, updated and deleted flags, the file's
 * bytes and sometimes its modification time. Rows are saved and reopened first whenever a test
 * needs them to come from the file, so that later edits count as updates. Failures come from an
 * injected count, a path under a plain file, or a read-only store file, and each must leave both
 * the file and the pending changes as they were.
 */
#include "StoreTestSupport.h"

#include <QDir>
#include <QFileInfo>
#include <gtest/gtest.h>

namespace {

// Entity name shared by every fetch request and by the entity check below.
const QString Item = QStringLiteral("Item");

} // namespace

using Saving = StoreTest;

// The file is created only at the first save that holds a real change, and a missing file opens as
// an empty store.
TEST_F(Saving, AMissingFileIsAnEmptyStoreCreatedAtTheFirstSave) {
    std::unique_ptr<ManagedObjectContext> context = open();
    EXPECT_EQ(context->count(FetchRequest(Item)), 0);
    EXPECT_EQ(context->storePath(), path());
    EXPECT_FALSE(context->hasChanges());
    EXPECT_TRUE(context->save());
    EXPECT_FALSE(QFileInfo::exists(path())) << "nothing to save writes nothing";
    context->deleteObject(insertItem(*context, QStringLiteral("gone")));
    EXPECT_FALSE(context->hasChanges()) << "a row inserted and deleted leaves nothing to save";
    insertItem(*context, QStringLiteral("a"));
    EXPECT_TRUE(context->hasChanges());
    EXPECT_TRUE(context->save());
    EXPECT_TRUE(QFileInfo::exists(path()));
    EXPECT_FALSE(context->hasChanges());
}

TEST_F(Saving, ASaveWithNothingPendingLeavesTheFileAlone) {
    std::unique_ptr<ManagedObjectContext> context = open();
    ManagedObjectPtr item = insertItem(*context, QStringLiteral("a"), 1);
    context = saveAndReopen(std::move(context));
    // The modification time is set three days back so that any rewrite, even one with identical
    // bytes, would show as a changed time; the check compares whole seconds only.
    const QDateTime past = QDateTime::currentDateTimeUtc().addDays(-3);
    {
        QFile file(path());
        ASSERT_TRUE(file.open(QIODevice::ReadWrite));
        ASSERT_TRUE(file.setFileTime(past, QFileDevice::FileModificationTime));
    }
    const QByteArray before = fileBytes();
    item = context->fetch(FetchRequest(Item)).front();
    item->setValue(QStringLiteral("count"), 1); // the value it has
    // Setting id to the value it already holds must, like the writes around it, leave the row not
    // updated.
    item->setValue(QStringLiteral("id"), QStringLiteral("a"));
    item->setValue(QStringLiteral("text"), QVariant()); // absent already
    EXPECT_FALSE(context->hasChanges());
    EXPECT_FALSE(item->isUpdated());
    EXPECT_TRUE(context->save());
    EXPECT_EQ(fileBytes(), before);
    EXPECT_EQ(QFileInfo(path()).lastModified().toSecsSinceEpoch(), past.toSecsSinceEpoch());
}

TEST_F(Saving, AFailedSaveKeepsTheFileAndThePendingChanges) {
    std::unique_ptr<ManagedObjectContext> context = open();
    insertItem(*context, QStringLiteral("kept"), 1);
    context = saveAndReopen(std::move(context));
    const QByteArray before = fileBytes();

    ManagedObjectPtr inserted = insertItem(*context, QStringLiteral("new"), 2);
    ManagedObjectPtr kept = context->fetch(FetchRequest(Item)).front();
    kept->setValue(QStringLiteral("count"), 5);
    // Only the next save is made to fail, so the retry below runs against the same pending insert
    // and update.
    context->failNextSaves(1);
    StoreError error;
    EXPECT_FALSE(context->save(&error));
    EXPECT_EQ(error.domain, QStringLiteral("ObjectStore"));
    EXPECT_EQ(error.code, StoreErrorCode::InjectedFailure);
    EXPECT_EQ(fileBytes(), before);
    EXPECT_TRUE(context->hasChanges());
    EXPECT_TRUE(inserted->isInserted());
    EXPECT_TRUE(kept->isUpdated());

    // The retry writes both changes, and the reused error must come back unset once the save
    // succeeds.
    EXPECT_TRUE(context->save(&error));
    EXPECT_FALSE(error.isSet());
    EXPECT_FALSE(inserted->isInserted());
    EXPECT_FALSE(kept->isUpdated());
    context.reset();
    context = open();
    // Sorting by count puts new (2) before kept, whose count was raised to 5 by the update that
    // survived the failed save.
    EXPECT_EQ(idsOf(context->fetch(FetchRequest(Item).sortedBy(QStringLiteral("count")))),
              (std::vector<QString>{"new", "kept"}));
}

TEST_F(Saving, AWriteErrorKeepsThePendingChanges) {
    QTemporaryDir dir;
    // A plain file stands where the store's folder should be, so the save cannot create
    // blocker/store.xml; open still succeeds because a missing store file reads as empty.
    const QString blocker = dir.filePath("not-a-folder");
    {
        QFile file(blocker);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    }
    StoreError error;
    std::unique_ptr<ManagedObjectContext> context =
        ManagedObjectContext::open(m_model, blocker + "/store.xml", &error);
    ASSERT_TRUE(context);
    ManagedObjectPtr item = insertItem(*context, QStringLiteral("a"));
    EXPECT_FALSE(context->save(&error));
    EXPECT_EQ(error.domain, QStringLiteral("ObjectStore"));
    EXPECT_EQ(error.code, StoreErrorCode::WriteFailed);
    EXPECT_EQ(error.userInfo.value(QStringLiteral("path")).toString(), blocker + "/store.xml");
    EXPECT_TRUE(error.userInfoText().startsWith(QStringLiteral("{path = ")));
    EXPECT_TRUE(context->hasChanges());
    EXPECT_TRUE(item->isInserted());
    // The failed save leaves no temporary or partial file in the directory, only the blocking
    // file.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{"not-a-folder"});
}

TEST_F(Saving, DeletedRowsAreGoneAfterTheSaveAndIgnoreWrites) {
    std::unique_ptr<ManagedObjectContext> context = open();
    insertItem(*context, QStringLiteral("a"), 1);
    insertItem(*context, QStringLiteral("b"), 2);
    context = saveAndReopen(std::move(context));
    ManagedObjectPtr a = context->fetch(FetchRequest(Item)).front();
    // The update made before the delete no longer counts once the row is deleted, yet its value 10
    // stays readable.
    a->setValue(QStringLiteral("count"), 10);
    context->deleteObject(a);
    EXPECT_TRUE(a->isDeleted());
    EXPECT_FALSE(a->isUpdated());
    a->setValue(QStringLiteral("count"), 20);
    EXPECT_EQ(a->intValue(QStringLiteral("count")), 10) << "a deleted row ignores writes";
    context->deleteObject(a); // twice is harmless
    EXPECT_TRUE(context->hasChanges());
    EXPECT_TRUE(context->save());
    EXPECT_FALSE(context->hasChanges());
    // After the save, the deleted row still ignores writes and keeps its last value.
    a->setValue(QStringLiteral("count"), 30);
    EXPECT_EQ(a->intValue(QStringLiteral("count")), 10);
    context = saveAndReopen(std::move(context));
    EXPECT_EQ(idsOf(context->fetch(FetchRequest(Item))), std::vector<QString>{"b"});
}

TEST_F(Saving, RowsOutliveTheirContextWithoutEffect) {
    std::unique_ptr<ManagedObjectContext> context = open();
    ManagedObjectPtr item = insertItem(*context, QStringLiteral("a"), 1);
    ASSERT_TRUE(context->save());
    // The row outlives the context through its shared pointer; writes to it are then ignored, but
    // it still reports its entity.
    context.reset();
    item->setValue(QStringLiteral("count"), 2);
    EXPECT_EQ(item->intValue(QStringLiteral("count")), 1);
    EXPECT_EQ(item->entity().name(), Item);
    context = open();
    context->deleteObject(item); // a row of another context
    // Deleting a row that belongs to another context records nothing here, and the stored row
    // stays.
    EXPECT_FALSE(context->hasChanges());
    EXPECT_EQ(context->count(FetchRequest(Item)), 1);
}

TEST_F(Saving, ChangingAValueAndBackStillSavesCorrectly) {
    std::unique_ptr<ManagedObjectContext> context = open();
    insertItem(*context, QStringLiteral("a"), 1);
    context = saveAndReopen(std::move(context));
    ManagedObjectPtr item = context->fetch(FetchRequest(Item)).front();
    item->setValue(QStringLiteral("count"), 2);
    // Count returns to its stored value before the save, which must then keep 1, whether it writes
    // the row or skips it as unchanged.
    item->setValue(QStringLiteral("count"), 1);
    ASSERT_TRUE(context->save());
    context = saveAndReopen(std::move(context));
    EXPECT_EQ(context->fetch(FetchRequest(Item)).front()->intValue(QStringLiteral("count")), 1);
}

// A store file its user made read-only is not replaced: the save fails with the reason and the
// file's path, keeping the file and the pending changes, and goes through once it is writable.
TEST_F(Saving, AReadOnlyStoreFileIsRefusedAndKept) {
    std::unique_ptr<ManagedObjectContext> context = open();
    insertItem(*context, QStringLiteral("kept"), 1);
    context = saveAndReopen(std::move(context));
    const QByteArray before = fileBytes();
    // With read permissions only, the store file cannot be replaced, so the pending insert must
    // stay pending.
    ASSERT_TRUE(QFile::setPermissions(path(), QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther));

    insertItem(*context, QStringLiteral("new"), 2);
    StoreError error;
    EXPECT_FALSE(context->save(&error));
    EXPECT_EQ(error.code, StoreErrorCode::WriteFailed);
    EXPECT_EQ(error.description, QStringLiteral("The store file could not be saved."));
    EXPECT_EQ(error.filePath(), path());
    EXPECT_EQ(error.reasonText(), QStringLiteral("the file is read-only: make it writable again (in its "
                                                 "properties, or with chmod u+w) and save again"));
    EXPECT_EQ(fileBytes(), before);
    EXPECT_TRUE(context->hasChanges());

    // Restoring the owner's write permission lets the same pending insert go through without being
    // made again.
    ASSERT_TRUE(QFile::setPermissions(path(), QFile::ReadOwner | QFile::WriteOwner));
    EXPECT_TRUE(context->save(&error)) << error.userInfoText().toStdString();
    EXPECT_EQ(context->fetch(FetchRequest(Item)).size(), 2u);
}

// What a killed save left beside the store goes when the store is read; the user's copies stay.
TEST_F(Saving, TheLeftoversOfKilledSavesGoWhenTheStoreIsRead) {
    writeFile(storeFile(""));
    const QFileInfo store(path());
    // Two leftovers are made beside the store: one with the .bak suffix and one with the
    // being-saved suffix.
    for (const char* suffix : {".bak", ".being-saved-0123456789abcdef"}) {
        QFile file(path() + QLatin1String(suffix));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    }
    ASSERT_TRUE(open());
    // The listing must hold exactly the store and its .bak copy, so opening removed the
    // being-saved file.
    EXPECT_EQ(store.dir().entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::System),
              (QStringList{store.fileName(), store.fileName() + QStringLiteral(".bak")}));
}

TEST(StoreErrorText, ListsUserInfoOnOneLine) {
    StoreError error;
    // A default error has no user info, which prints as {}, and it counts as not set.
    EXPECT_EQ(error.userInfoText(), QStringLiteral("{}"));
    EXPECT_FALSE(error.isSet());
    error =
        StoreError::make(StoreErrorCode::NotAStore, QStringLiteral("bad"),
                         {{QStringLiteral("reason"), QStringLiteral("why")}, {QStringLiteral("offset"), 12}});
    // Keys are listed in key order, each as key = value and joined by "; ", so offset comes before
    // reason even though make was given them the other way round.
    EXPECT_EQ(error.userInfoText(), QStringLiteral("{offset = 12; reason = why}"));
    EXPECT_EQ(error.domain, QStringLiteral("ObjectStore"));
    EXPECT_TRUE(error.isSet());
}
