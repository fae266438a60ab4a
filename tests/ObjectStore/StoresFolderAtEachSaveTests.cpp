// Saves that find the store's lock gone from its folder while the folder's mount still answers (a
// server that went on serving another volume at the same place, a drive that did not mount): the
// folder is the store's only where the file this copy last read or saved is there, or where this copy
// never had one; otherwise nothing of this copy's goes there, lock included.
#include "ModelledFileSystem.h"
#include "SaveElsewhere.h"
#include "StoreTestSupport.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

// The program's lock as a file beside the store, as the store asks it: this copy's while the file is
// there; where it is gone, made again only where the store may take it again.
struct LockBesideTheStore {
    QString file;
    std::vector<bool> asked;

    StoreLockChecker checker() {
        return [this](bool mayTakeAgain) -> LockCheck {
            asked.push_back(mayTakeAgain);
            if (QFileInfo::exists(file))
                return {LockStanding::Ours, {}};
            if (!mayTakeAgain)
                return {LockStanding::Missing, {}};
            QFile made(file);
            return made.open(QIODevice::WriteOnly) ? LockCheck{LockStanding::TakenAgain, {}}
                                                   : LockCheck{LockStanding::Unreachable, made.errorString()};
        };
    }
};

class StoresFolderAtEachSave : public StoreTest {
protected:
    QString folder() const { return QFileInfo(path()).absolutePath(); }
    QString lockFile() const { return path() + QStringLiteral(".lock"); }
    QStringList names() const {
        return QDir(folder()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::System | QDir::Hidden);
    }
    void emptyTheFolder() {
        for (const QString& name : names())
            ASSERT_TRUE(QFile::remove(folder() + QLatin1Char('/') + name));
    }
    // Opened as the program opens it, its lock taken first.
    std::unique_ptr<ManagedObjectContext> openLocked() {
        QFile made(lockFile());
        EXPECT_TRUE(made.open(QIODevice::WriteOnly));
        std::unique_ptr<ManagedObjectContext> context = open();
        if (context)
            context->setLockChecker(lock.checker());
        return context;
    }

    LockBesideTheStore lock{lockFile(), {}};
};

const QString Neither = QStringLiteral("holds neither this copy's lock nor the file it last saved");

} // namespace

// The lock gone, the folder tells whether it is the store's: beside this copy's own store file (the
// lock removed by hand), or for a store never saved, the lock is taken again and the save goes to
// the path. Where the folder holds neither the lock nor this copy's last file (nothing there, or
// another's file), the save fails saying so and what to check, makes nothing there, lock included,
// and keeps the changes. The lock is first asked without taking it again.
TEST_F(StoresFolderAtEachSave, ALockGoneIsTakenAgainOnlyWhereTheFolderShowsItIsTheStores) {
    enum class AtTheName { ThisCopysFile, Nothing, AnothersFile };
    const struct {
        const char* name;
        bool savedBefore;
        AtTheName atTheName;
        bool saved;
        std::vector<bool> asked;
    } cases[] = {
        {"the lock removed by hand beside this copy's file", true, AtTheName::ThisCopysFile, true, {false, true}},
        {"a store never saved", false, AtTheName::Nothing, true, {false, true}},
        {"neither the lock nor the store file there", true, AtTheName::Nothing, false, {false}},
        {"neither the lock nor this copy's file, another's there", true, AtTheName::AnothersFile, false,
         {false}},
    };
    for (const auto& each : cases) {
        SCOPED_TRACE(each.name);
        emptyTheFolder();
        std::unique_ptr<ManagedObjectContext> context = openLocked();
        if (each.savedBefore) {
            insertItem(*context, QStringLiteral("first"), 1);
            ASSERT_TRUE(context->save());
        }
        ASSERT_TRUE(QFile::remove(lockFile()));
        if (each.atTheName != AtTheName::ThisCopysFile)
            QFile::remove(path());
        if (each.atTheName == AtTheName::AnothersFile)
            writeFile(OthersStore);
        const QStringList before = names();
        lock.asked.clear();

        insertItem(*context, QStringLiteral("second"), 2);
        StoreError error;
        const bool saved = context->save(&error);
        EXPECT_EQ(lock.asked, each.asked);
        if (each.saved) {
            EXPECT_TRUE(saved) << error.userInfoText().toStdString();
            EXPECT_EQ(names(), (QStringList{QStringLiteral("store.xml"), QStringLiteral("store.xml.lock")}));
            EXPECT_EQ(itemsIn(path()).back(), QStringLiteral("second"));
            continue;
        }
        EXPECT_FALSE(saved);
        EXPECT_TRUE(context->hasChanges());
        EXPECT_TRUE(error.reasonText().contains(Neither)) << error.reasonText().toStdString();
        EXPECT_TRUE(error.reasonText().contains(QStringLiteral("a different share or drive may answer at that "
                                                               "place; check that the right one is mounted")))
            << error.reasonText().toStdString();
        EXPECT_EQ(error.filePath(), path());
        EXPECT_EQ(names(), before);
        if (each.atTheName == AtTheName::AnothersFile) {
            EXPECT_EQ(bytesOf(path()), OthersStore);
        }
    }
}

// The store's folder shows another, empty, volume under a live mount: the lock and the store file are
// not there. On every file system, the save fails with the words and leaves nothing there (no lock,
// no store file, no file of its own); a quit's save writes the whole store into the rescue folder
// instead. Once the store's own volume answers again, the next save writes the changes at the path.
TEST_F(StoresFolderAtEachSave, AFolderShowingAnotherVolumeGetsNothingUntilTheStoresIsBack) {
    for (const bool unnamedFiles : {true, false}) {
        SCOPED_TRACE(unnamedFiles ? "unnamed files" : "named files only");
        emptyTheFolder();
        const ModelledFileSystem fileSystem({.unnamedFiles = unnamedFiles});
        QTemporaryDir elsewhere;
        ASSERT_TRUE(elsewhere.isValid());
        const QString rescueFolder = elsewhere.filePath(QStringLiteral("rescued"));
        std::unique_ptr<ManagedObjectContext> context = openLocked();
        context->setRescueFolder(QStringList{rescueFolder}, QStringLiteral("store.xml"));
        insertItem(*context, QStringLiteral("first"), 1);
        ASSERT_TRUE(context->save());

        // The store's volume away: its files stay whole, out of the folder's sight.
        const QString away = elsewhere.filePath(QStringLiteral("volume"));
        ASSERT_TRUE(QDir().mkpath(away));
        for (const QString& name : names())
            ASSERT_TRUE(QDir().rename(folder() + QLatin1Char('/') + name, away + QLatin1Char('/') + name));

        insertItem(*context, QStringLiteral("second"), 2);
        StoreError error;
        EXPECT_FALSE(context->save(&error));
        EXPECT_TRUE(error.reasonText().contains(Neither)) << error.reasonText().toStdString();
        EXPECT_TRUE(context->hasChanges());
        EXPECT_EQ(names(), QStringList());

        EXPECT_FALSE(context->save(&error, ManagedObjectContext::SaveMoment::Quitting));
        EXPECT_TRUE(error.reasonText().contains(Neither)) << error.reasonText().toStdString();
        const QString rescued = error.userInfo.value(RescuedFileKey).toString();
        ASSERT_FALSE(rescued.isEmpty()) << error.userInfoText().toStdString();
        EXPECT_EQ(itemsIn(rescued), (std::vector<QString>{QStringLiteral("first"), QStringLiteral("second")}));
        EXPECT_EQ(names(), QStringList());
        EXPECT_TRUE(context->hasChanges());

        for (const QString& name : QDir(away).entryList(QDir::Files | QDir::Hidden))
            ASSERT_TRUE(QDir().rename(away + QLatin1Char('/') + name, folder() + QLatin1Char('/') + name));
        lock.asked.clear();
        EXPECT_TRUE(context->save(&error)) << error.userInfoText().toStdString();
        EXPECT_FALSE(context->hasChanges());
        EXPECT_EQ(lock.asked, std::vector<bool>{false});
        EXPECT_EQ(names(), (QStringList{QStringLiteral("store.xml"), QStringLiteral("store.xml.lock")}));
        EXPECT_EQ(itemsIn(path()), (std::vector<QString>{QStringLiteral("first"), QStringLiteral("second")}));
    }
}
