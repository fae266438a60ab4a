// Saves of a store whose file someone else wrote after this copy read it: the other's file is left as
// it is, and this copy's whole store goes beside it, where its later saves go too.
#include "AnotherProgramsSave.h"
#include "FileKind.h"
#include "FileReplacement.h"
#include "ModelledFileSystem.h"
#include "ResolvedPath.h"
#include "StoreTestSupport.h"

#include <QDir>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <fcntl.h>
#include <functional>
#include <gtest/gtest.h>
#include <string>
#include <sys/file.h>
#include <sys/stat.h>
#include <vector>

namespace {

const QString Item = QStringLiteral("Item");

// What the context told of files it wrote beside another's.
struct BesideReports {
    std::vector<std::pair<QString, QString>> told;
    // Why each went beside without the folder's turn; empty where it found a file changed.
    std::vector<QString> turnsMissed;
    std::vector<TurnMissed> missedBecause;
    std::vector<BesideBecause> because;

    void listenTo(ManagedObjectContext& context) {
        context.setWrittenBesideHandler([this](const SavedBeside& beside) {
            told.emplace_back(beside.changedFile, beside.besideFile);
            turnsMissed.push_back(beside.turnMissed);
            missedBecause.push_back(beside.missedBecause);
            because.push_back(beside.because);
        });
    }
};

class SavingBeside : public StoreTest {
protected:
    QString folder() const { return QFileInfo(path()).absolutePath(); }
    QStringList names() const {
        return QDir(folder()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::System);
    }
    static void appendTo(const QString& file, const QByteArray& bytes) {
        QFile other(file);
        ASSERT_TRUE(other.open(QIODevice::WriteOnly | QIODevice::Append));
        ASSERT_EQ(other.write(bytes), bytes.size());
    }
    std::unique_ptr<ManagedObjectContext> openListened() {
        std::unique_ptr<ManagedObjectContext> context = open();
        reports.listenTo(*context);
        return context;
    }

    BesideReports reports;
};

// A file beside the store named as saves name it: the store's name, the mark and a local time.
const QRegularExpression
    BesideName(QStringLiteral("^store\\.xml\\.saved-beside-\\d{4}-\\d\\d-\\d\\d-\\d{6}(-\\d+)?$"));

struct OthersChange {
    const char* name;
    // The store had a file when this copy read it.
    bool fileAtTheRead;
    std::function<void(const QString& store)> change;
    // What the other left at the path, which stays; empty where this copy's save takes the path.
    QByteArray left;
};

} // namespace

// Between two saves of this copy, someone else writes the store file: a whole new file renamed over
// it, or an edit in place; or a file appears where none was read. The second save leaves it byte for
// byte and writes this copy's whole store beside it, told once with both paths; the save after goes
// to that same file, told no more. A file removed meanwhile leaves nothing of another's: the save
// takes the path, and nothing goes beside.
TEST_F(SavingBeside, AnothersFileAtThePathStaysAndTheStoreGoesBesideIt) {
    const OthersChange changes[] = {
        {"replaced by a rename", true,
         [](const QString& store) { ASSERT_TRUE(replaceByAnotherProgramsSave(store, OthersStore)); },
         OthersStore},
        {"changed in place", true, [](const QString& store) { appendTo(store, "<!-- edited -->\n"); }, {}},
        {"a file where none was read", false,
         [](const QString& store) { ASSERT_TRUE(replaceByAnotherProgramsSave(store, OthersStore)); },
         OthersStore},
        {"removed", true, [](const QString& store) { ASSERT_TRUE(QFile::remove(store)); }, {}},
    };
    for (const OthersChange& each : changes) {
        SCOPED_TRACE(each.name);
        QFile::remove(path());
        for (const QString& name : names())
            QFile::remove(folder() + QLatin1Char('/') + name);
        if (each.fileAtTheRead) {
            std::unique_ptr<ManagedObjectContext> first = open();
            insertItem(*first, QStringLiteral("earlier"), 1);
            ASSERT_TRUE(first->save());
        }
        reports.told.clear();
        std::unique_ptr<ManagedObjectContext> context = openListened();
        insertItem(*context, QStringLiteral("first"), 2);
        ASSERT_TRUE(context->save());
        each.change(path());
        const QByteArray left = each.left.isEmpty() && QFile::exists(path()) ? bytesOf(path()) : each.left;
        const bool beside = !left.isEmpty();

        insertItem(*context, QStringLiteral("second"), 3);
        StoreError error;
        ASSERT_TRUE(context->save(&error)) << error.userInfoText().toStdString();
        EXPECT_FALSE(context->hasChanges());
        std::vector<QString> all{QStringLiteral("first"), QStringLiteral("second")};
        if (each.fileAtTheRead)
            all.insert(all.begin(), QStringLiteral("earlier"));
        if (!beside) {
            EXPECT_TRUE(reports.told.empty());
            EXPECT_EQ(names(), QStringList{QStringLiteral("store.xml")});
            EXPECT_EQ(itemsIn(path()), all);
            continue;
        }
        ASSERT_EQ(reports.told.size(), 1u);
        const QString besideFile = reports.told[0].second;
        EXPECT_EQ(reports.told[0].first, path());
        EXPECT_EQ(QFileInfo(besideFile).absolutePath(), folder());
        EXPECT_TRUE(BesideName.match(QFileInfo(besideFile).fileName()).hasMatch())
            << besideFile.toStdString();
        EXPECT_EQ(bytesOf(path()), left);
        EXPECT_EQ(itemsIn(besideFile), all);
        EXPECT_EQ(context->storePath(), path());

        insertItem(*context, QStringLiteral("third"), 4);
        ASSERT_TRUE(context->save(&error)) << error.userInfoText().toStdString();
        all.push_back(QStringLiteral("third"));
        EXPECT_EQ(reports.told.size(), 1u) << "told again of the same file";
        EXPECT_EQ(bytesOf(path()), left);
        EXPECT_EQ(itemsIn(besideFile), all);
        EXPECT_EQ(names(), (QStringList{QStringLiteral("store.xml"), QFileInfo(besideFile).fileName()}));
    }
}

// Someone changes the file beside the store too: the next save goes beside it in turn, told again,
// and leaves both the other's files as they are.
TEST_F(SavingBeside, ABesideFileChangedInTurnSendsTheNextSaveBesideIt) {
    std::unique_ptr<ManagedObjectContext> context = openListened();
    insertItem(*context, QStringLiteral("first"), 1);
    ASSERT_TRUE(context->save());
    ASSERT_TRUE(replaceByAnotherProgramsSave(path(), OthersStore));
    insertItem(*context, QStringLiteral("second"), 2);
    ASSERT_TRUE(context->save());
    ASSERT_EQ(reports.told.size(), 1u);
    const QString firstBeside = reports.told[0].second;
    appendTo(firstBeside, "<!-- edited -->\n");
    const QByteArray editedBeside = bytesOf(firstBeside);

    insertItem(*context, QStringLiteral("third"), 3);
    ASSERT_TRUE(context->save());
    ASSERT_EQ(reports.told.size(), 2u);
    const QString secondBeside = reports.told[1].second;
    EXPECT_NE(secondBeside, firstBeside);
    EXPECT_TRUE(BesideName.match(QFileInfo(secondBeside).fileName()).hasMatch())
        << secondBeside.toStdString();
    EXPECT_EQ(bytesOf(path()), OthersStore);
    EXPECT_EQ(bytesOf(firstBeside), editedBeside);
    EXPECT_EQ(itemsIn(secondBeside), (std::vector<QString>{"first", "second", "third"}));
}

// This copy's own saves never take its file for another's: a store's first save, then saves one
// after another, waited for or queued in the background (one dropped for the next while another is
// written), each with the file read back under a new inode number in between, all go to the path,
// on a file system with every means and on one with none but a plain rename.
TEST_F(SavingBeside, ACopysOwnSavesInARowStayAtThePath) {
    for (const FileSystemKind& kind : FileSystemKinds) {
        SCOPED_TRACE(kind.name);
        const ModelledFileSystem fileSystem(kind.traits);
        QFile::remove(path());
        reports.told.clear();
        std::unique_ptr<ManagedObjectContext> context = openListened();
        size_t items = 0;
        // Each save on its own, never merged with the next: every one must land at the path.
        const auto expectAllAtThePath = [&] {
            EXPECT_TRUE(reports.told.empty());
            EXPECT_EQ(names(), QStringList{QStringLiteral("store.xml")});
            EXPECT_EQ(itemsIn(path()).size(), items);
        };
        for (int round = 0; round < 3; ++round) {
            insertItem(*context, QStringLiteral("waited%1").arg(round), round);
            ++items;
            StoreError error;
            ASSERT_TRUE(context->save(&error)) << error.userInfoText().toStdString();
            expectAllAtThePath();
            ASSERT_TRUE(readBackUnderANewInode(path()));
        }
        for (int round = 0; round < 3; ++round) {
            insertItem(*context, QStringLiteral("one by one%1").arg(round), round);
            ++items;
            StoreError error;
            ASSERT_TRUE(context->saveInBackground(
                [&](const StoreError& written) {
                    EXPECT_FALSE(written.isSet()) << written.userInfoText().toStdString();
                },
                &error))
                << error.userInfoText().toStdString();
            context->waitForSaves();
            expectAllAtThePath();
            ASSERT_TRUE(readBackUnderANewInode(path()));
        }
        // Then queued, one dropped for the next while another is written.
        int finished = 0;
        for (int round = 0; round < 5; ++round) {
            insertItem(*context, QStringLiteral("queued%1").arg(round), round);
            ++items;
            StoreError error;
            ASSERT_TRUE(context->saveInBackground(
                [&](const StoreError& written) {
                    EXPECT_FALSE(written.isSet()) << written.userInfoText().toStdString();
                    ++finished;
                    ASSERT_TRUE(readBackUnderANewInode(path()));
                },
                &error))
                << error.userInfoText().toStdString();
        }
        context->waitForSaves();
        EXPECT_EQ(finished, 5);
        expectAllAtThePath();
    }
}

// Another copy's save that happens to have the same size and the same whole second as this copy's
// file (whole-second times, a freed inode number reused) is still another's: its mark differs, and
// this copy's save goes beside it, on either file system; the later save goes to that same file.
TEST_F(SavingBeside, AnotherCopysSaveOfTheSameSizeInTheSameSecondIsAnothers) {
    for (const FileSystemKind& kind : FileSystemKinds) {
        SCOPED_TRACE(kind.name);
        const ModelledFileSystem fileSystem(kind.traits);
        QFile::remove(path());
        for (const QString& name : names())
            QFile::remove(folder() + QLatin1Char('/') + name);
        reports.told.clear();
        std::unique_ptr<ManagedObjectContext> other = open();
        insertItem(*other, QStringLiteral("shared"), 1);
        ASSERT_TRUE(other->save());
        std::unique_ptr<ManagedObjectContext> context = openListened();
        // Another copy saves the same rows: a file of the same size but for its own mark, put back
        // to this copy's second.
        struct stat read {};
        ASSERT_EQ(::stat(QFile::encodeName(path()).constData(), &read), 0);
        insertItem(*other, QStringLiteral("x"), 1);
        ASSERT_TRUE(other->save());
        const QByteArray others = bytesOf(path());
        ASSERT_GT(others.size(), qsizetype(read.st_size));
        QByteArray sameSize = others;
        sameSize.chop(qsizetype(others.size() - read.st_size));
        ASSERT_TRUE(replaceByAnotherProgramsSave(path(), sameSize));
        const timespec times[2] = {{0, UTIME_OMIT}, read.st_mtim};
        ASSERT_EQ(::utimensat(AT_FDCWD, QFile::encodeName(path()).constData(), times, 0), 0);

        insertItem(*context, QStringLiteral("mine"), 2);
        ASSERT_TRUE(context->save());
        ASSERT_EQ(reports.told.size(), 1u);
        EXPECT_EQ(reports.told[0].first, path());
        EXPECT_EQ(bytesOf(path()), sameSize);
        insertItem(*context, QStringLiteral("later"), 3);
        ASSERT_TRUE(context->save());
        EXPECT_EQ(reports.told.size(), 1u);
        EXPECT_EQ(itemsIn(reports.told[0].second),
                  (std::vector<QString>{QStringLiteral("later"), QStringLiteral("mine"),
                                        QStringLiteral("shared")}));
    }
}

// A copy started right after another quit may read the file before its upload lands (WebDAV through
// FUSE) or before a server stamps its deferred close (SMB through the kernel's client): the time then
// moves under it, the bytes staying the same. Its first save still takes the file for the one it
// read, FUSE or not. Where the bytes changed too, it is another's.
TEST_F(SavingBeside, AFileReadBeforeItsUploadLandedStaysTheOneRead) {
    for (const bool fuse : {true, false})
        for (const bool changed : {false, true}) {
            SCOPED_TRACE(std::string(fuse ? "FUSE, " : "not FUSE, ") +
                         (changed ? "its bytes changed too" : "only its time moved"));
            QFile::remove(path());
            reports.told.clear();
            {
                std::unique_ptr<ManagedObjectContext> earlier = open();
                insertItem(*earlier, QStringLiteral("earlier"), 1);
                ASSERT_TRUE(earlier->save());
            }
            const ModelledFileSystem fileSystem({.fuse = fuse});
            std::unique_ptr<ManagedObjectContext> context = openListened();
            if (changed) {
                const qsizetype at = bytesOf(path()).indexOf("earlier");
                ASSERT_GE(at, 0);
                ASSERT_TRUE(fileSystem.editInPlace(QFile::encodeName(path()).constData(), at, "EARLIER"));
            }
            const timespec times[2] = {{0, UTIME_OMIT}, {0, UTIME_NOW}};
            ASSERT_EQ(::utimensat(AT_FDCWD, QFile::encodeName(path()).constData(), times, 0), 0);
            insertItem(*context, QStringLiteral("later"), 2);
            ASSERT_TRUE(context->save());
            EXPECT_EQ(reports.told.size(), changed ? 1u : 0u);
            if (!changed) {
                EXPECT_EQ(itemsIn(path()),
                          (std::vector<QString>{QStringLiteral("earlier"), QStringLiteral("later")}));
            }
        }
}

// An edit in place by another program that keeps the size and the mark is seen by the next save,
// which goes beside it: one made while the store is read (after the read began, before its end),
// on every kind of file system, and one made after a save where a write in place keeps the file's
// time (FAT through fusefat).
TEST_F(SavingBeside, AnEditInPlaceIsSeenWhileTheStoreIsReadAndWhereItKeepsTheTime) {
    struct EditCase {
        std::string name;
        FileSystemTraits traits;
        bool whileRead; // else after this copy's first save
    };
    std::vector<EditCase> cases;
    for (const FileSystemKind& kind : FileSystemKinds)
        cases.push_back({std::string(kind.name) + ", while the store is read", kind.traits, true});
    cases.push_back({"FAT through fusefat, after a save", FatThroughFusefat, false});
    for (const EditCase& each : cases) {
        SCOPED_TRACE(each.name);
        for (const QString& name : names())
            QFile::remove(folder() + QLatin1Char('/') + name);
        reports.told.clear();
        {
            std::unique_ptr<ManagedObjectContext> earlier = open();
            insertItem(*earlier, QStringLiteral("earlier"), 1);
            ASSERT_TRUE(earlier->save());
        }
        ModelledFileSystem fileSystem(each.traits);
        const QByteArray store = QFile::encodeName(path());
        bool edited = false;
        const auto edit = [&] {
            const qsizetype at = bytesOf(path()).indexOf("earlier");
            ASSERT_GE(at, 0);
            ASSERT_TRUE(fileSystem.editInPlace(store.constData(), at, "EARLIER"));
            edited = true;
        };
        if (each.whileRead) {
            const auto modelled = fileSystem.calls().pread;
            fileSystem.calls().pread = [&, modelled](int fd, void* into, size_t length, off_t offset) {
                const ssize_t got = modelled(fd, into, length, offset);
                if (!edited)
                    edit();
                return got;
            };
        }
        std::unique_ptr<ManagedObjectContext> context = openListened();
        insertItem(*context, QStringLiteral("first"), 2);
        if (!each.whileRead) {
            ASSERT_TRUE(context->save());
            ASSERT_TRUE(reports.told.empty());
            edit();
        }
        ASSERT_TRUE(edited);
        const QByteArray left = bytesOf(path());
        insertItem(*context, QStringLiteral("later"), 3);
        StoreError error;
        ASSERT_TRUE(context->save(&error)) << error.userInfoText().toStdString();
        ASSERT_EQ(reports.told.size(), 1u);
        EXPECT_EQ(bytesOf(path()), left);
        EXPECT_TRUE(left.contains("EARLIER"));
        EXPECT_EQ(itemsIn(reports.told[0].second).size(), 3u);
    }
}

namespace {

// What keeps a save from the folder's turn, as a test makes it.
struct MissedTurn {
    const char* name;
    bool heldByAnother;
    int flockFailure; // the folder's flock
    QString reason;   // what the save says
    TurnMissed missed;
};

// The folder's own descriptor, as a turn opens it, and not a file in it.
bool isAFolder(int fd) {
    struct stat status {};
    return ::fstat(fd, &status) == 0 && S_ISDIR(status.st_mode);
}

} // namespace

// Where the folder's turn cannot be had (another copy's save holds it past the wait, as a copy stopped
// in a debugger; the folder's flock fails), a save fails saying why and keeps its
// changes; the quit's save instead puts the whole store beside the file, replacing nothing, and says
// that it went for want of the turn: no quit loses its changes for it.
TEST_F(SavingBeside, AQuitThatCannotHaveItsTurnSavesBeside) {
    const MissedTurn cases[] = {
        {"held by another copy's save", true, 0, QStringLiteral("held the store's folder"), TurnMissed::TimedOut},
        {"a failing flock", false, EIO, systemErrorText(EIO), TurnMissed::FolderRefused},
    };
    for (const MissedTurn& each : cases) {
        SCOPED_TRACE(each.name);
        QFile::remove(path());
        for (const QString& name : names())
            QFile::remove(folder() + QLatin1Char('/') + name);
        reports = {};
        std::unique_ptr<ManagedObjectContext> context = openListened();
        insertItem(*context, QStringLiteral("first"), 1);
        ASSERT_TRUE(context->save());
        const QByteArray saved = bytesOf(path());
        context->setReplacementHooks({.folderDeadline = std::chrono::milliseconds(50)});
        const int another =
            ::open(QFile::encodeName(folder()).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        ASSERT_GE(another, 0);
        if (each.heldByAnother) {
            ASSERT_EQ(::flock(another, LOCK_EX), 0);
        }
        ReplacedSystemCalls calls;
        const SystemCalls beneath = calls.earlier();
        calls->flock = [&](int fd, int operation) {
            if (each.flockFailure != 0 && isAFolder(fd)) {
                errno = each.flockFailure;
                return -1;
            }
            return beneath.flock(fd, operation);
        };
        insertItem(*context, QStringLiteral("second"), 2);
        StoreError error;
        EXPECT_FALSE(context->save(&error));
        EXPECT_TRUE(error.reasonText().contains(each.reason)) << error.reasonText().toStdString();
        EXPECT_TRUE(context->hasChanges());
        EXPECT_TRUE(context->save(&error, ManagedObjectContext::SaveMoment::Quitting))
            << error.userInfoText().toStdString();
        ::close(another);
        EXPECT_FALSE(context->hasChanges());
        ASSERT_EQ(reports.told.size(), 1u);
        EXPECT_TRUE(reports.turnsMissed[0].contains(each.reason)) << reports.turnsMissed[0].toStdString();
        EXPECT_EQ(reports.missedBecause, std::vector<TurnMissed>{each.missed});
        EXPECT_EQ(bytesOf(path()), saved);
        EXPECT_EQ(itemsIn(reports.told[0].second),
                  (std::vector<QString>{QStringLiteral("first"), QStringLiteral("second")}));
    }
}

namespace {

// How the store's folder refuses every file a save makes there.
struct UnreachableFolder {
    const char* name;
    int failure;
    // Every call there fails, as on a share that went away; otherwise only files made there.
    bool everything;
};

// The call names the folder at `folder` or a file in it.
bool namesIn(int at, const char* name, const QByteArray& folder) {
    const QByteArray place = QByteArray(name).startsWith('/')
                                 ? QByteArray(name)
                                 : QFile::encodeName(QFileInfo(QStringLiteral("/proc/self/fd/%1").arg(at)).symLinkTarget());
    return place == folder || place.startsWith(folder + '/');
}

} // namespace

// Where a quit's save cannot put the store in its folder at all, neither at its name nor beside it (a
// share that went away, a read-only file system, a full disk), the whole store goes into a file of its
// own in the rescue folder, named after the store file and the moment: whole, this user's alone,
// readable as the store. The save still fails, its error naming that file; the store file is left as
// it was. An ordinary save writes nothing elsewhere, and a rescue that fails too says why.
TEST_F(SavingBeside, AQuitThatCannotReachTheFolderSavesTheStoreElsewhere) {
    const UnreachableFolder cases[] = {
        {"a share that went away", ENOTCONN, true},
        {"a read-only file system", EROFS, false},
        {"a full disk", ENOSPC, false},
    };
    const QRegularExpression rescuedName(
        QStringLiteral("^store\\.xml\\.rescued-\\d{4}-\\d\\d-\\d\\d-\\d{6}(-\\d+)?$"));
    for (const UnreachableFolder& each : cases) {
        SCOPED_TRACE(each.name);
        QFile::remove(path());
        QTemporaryDir elsewhere;
        ASSERT_TRUE(elsewhere.isValid());
        const QString rescueFolder = elsewhere.filePath(QStringLiteral("state/rescued"));
        std::unique_ptr<ManagedObjectContext> context = openListened();
        context->setRescueFolder({rescueFolder}, QStringLiteral("store.xml"));
        insertItem(*context, QStringLiteral("first"), 1);
        ASSERT_TRUE(context->save());
        const QByteArray saved = bytesOf(path());
        const QByteArray storeFolder = QFile::encodeName(QFileInfo(folder()).canonicalFilePath());
        ReplacedSystemCalls calls;
        const SystemCalls beneath = calls.earlier();
        const auto refusing = [&](int at, const char* name, int flags, mode_t mode) {
            const bool makes = (flags & O_CREAT) != 0 || (flags & O_TMPFILE) == O_TMPFILE;
            if ((each.everything || makes) && namesIn(at, name, storeFolder)) {
                errno = each.failure;
                return -1;
            }
            return beneath.openat(at, name, flags, mode);
        };
        calls->openat = refusing;
        insertItem(*context, QStringLiteral("second"), 2);
        StoreError error;
        EXPECT_FALSE(context->save(&error));
        EXPECT_TRUE(error.reasonText().contains(systemErrorText(each.failure))) << error.reasonText().toStdString();
        EXPECT_FALSE(error.userInfo.contains(RescuedFileKey));
        EXPECT_FALSE(QFileInfo::exists(rescueFolder));

        EXPECT_FALSE(context->save(&error, ManagedObjectContext::SaveMoment::Quitting));
        const QString rescued = error.userInfo.value(RescuedFileKey).toString();
        ASSERT_FALSE(rescued.isEmpty()) << error.userInfoText().toStdString();
        EXPECT_EQ(QFileInfo(rescued).absolutePath(), rescueFolder);
        EXPECT_TRUE(rescuedName.match(QFileInfo(rescued).fileName()).hasMatch()) << rescued.toStdString();
        EXPECT_EQ(QFile::permissions(rescued), QFile::ReadOwner | QFile::WriteOwner | QFile::ReadUser | QFile::WriteUser);
        EXPECT_EQ(context->filesRescued(), (QList<RescuedFile>{{rescued, RescuedFile::Holds::Newer, {}}}))
            << "the store file still holds the save its rescue extends";
        EXPECT_EQ(bytesOf(path()), saved);
        EXPECT_TRUE(reports.told.empty());
        calls->openat = beneath.openat;
        EXPECT_EQ(itemsIn(rescued), (std::vector<QString>{QStringLiteral("first"), QStringLiteral("second")}));

        // Where nothing can be made there either, the quit's error says why.
        ASSERT_TRUE(QFile::remove(rescued));
        ASSERT_TRUE(QDir(rescueFolder).removeRecursively());
        QFile blocking(rescueFolder);
        ASSERT_TRUE(blocking.open(QIODevice::WriteOnly));
        blocking.close();
        calls->openat = refusing;
        EXPECT_FALSE(context->save(&error, ManagedObjectContext::SaveMoment::Quitting));
        EXPECT_FALSE(error.userInfo.contains(RescuedFileKey));
        EXPECT_TRUE(error.userInfo.value(RescueFailureKey).toString().contains(shownPath(rescueFolder)))
            << error.userInfoText().toStdString();
        EXPECT_TRUE(context->hasChanges());
    }
}

// Right before it puts its file in place, in the folder's turn, a save asks whether the store's
// lock is still this copy's, and takes it again where it is gone beside this copy's file. This
// copy's, or taken again: the save goes to the path. Another copy's (the lock removed by hand and another copy started): the whole
// store goes beside the file, told as such, and every later save goes to that same file, the lock
// asked no more. Not to be told: the save fails, the file and the changes kept.
TEST_F(SavingBeside, ASaveWhoseLockIsNoLongerItsOwnLeavesThePathAlone) {
    const struct {
        const char* name;
        LockCheck lock; // as taken again where it is gone
        bool atThePath;
        bool beside;
        std::vector<bool> asked;
    } cases[] = {
        {"this copy's", {LockStanding::Ours, {}}, true, false, {false}},
        {"taken again", {LockStanding::TakenAgain, {}}, true, false, {false, true}},
        {"another copy's", {LockStanding::Another, {}}, false, true, {false}},
        {"not to be told",
         {LockStanding::Unreachable, QStringLiteral("the lock's folder said so")},
         false,
         false,
         {false}},
    };
    for (const auto& each : cases) {
        SCOPED_TRACE(each.name);
        for (const QString& name : names())
            QFile::remove(folder() + QLatin1Char('/') + name);
        reports = {};
        std::unique_ptr<ManagedObjectContext> context = openListened();
        insertItem(*context, QStringLiteral("first"), 1);
        ASSERT_TRUE(context->save());
        const QByteArray first = bytesOf(path());
        std::vector<bool> asked;
        bool inTheFoldersTurn = true;
        context->setLockChecker([&](bool mayTakeAgain) {
            asked.push_back(mayTakeAgain);
            const int another =
                ::open(QFile::encodeName(folder()).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
            inTheFoldersTurn =
                inTheFoldersTurn && ::flock(another, LOCK_EX | LOCK_NB) != 0 && errno == EWOULDBLOCK;
            ::close(another);
            const bool gone = each.lock.standing == LockStanding::TakenAgain;
            return gone && !mayTakeAgain ? LockCheck{LockStanding::Missing, {}} : each.lock;
        });

        insertItem(*context, QStringLiteral("second"), 2);
        StoreError error;
        const bool saved = context->save(&error);
        EXPECT_EQ(asked, each.asked);
        EXPECT_TRUE(inTheFoldersTurn);
        if (each.atThePath) {
            EXPECT_TRUE(saved) << error.userInfoText().toStdString();
            EXPECT_TRUE(reports.told.empty());
            EXPECT_EQ(itemsIn(path()), (std::vector<QString>{"first", "second"}));
            continue;
        }
        EXPECT_EQ(bytesOf(path()), first);
        if (!each.beside) {
            EXPECT_FALSE(saved);
            EXPECT_TRUE(context->hasChanges());
            EXPECT_TRUE(error.reasonText().contains(QStringLiteral("the lock's folder said so")))
                << error.reasonText().toStdString();
            EXPECT_EQ(names(), QStringList{QStringLiteral("store.xml")});
            continue;
        }
        EXPECT_TRUE(saved) << error.userInfoText().toStdString();
        ASSERT_EQ(reports.told.size(), 1u);
        EXPECT_EQ(reports.because, std::vector<BesideBecause>{BesideBecause::LockTaken});
        EXPECT_EQ(reports.told[0].first, path());
        const QString besideFile = reports.told[0].second;
        EXPECT_EQ(itemsIn(besideFile), (std::vector<QString>{"first", "second"}));

        insertItem(*context, QStringLiteral("third"), 3);
        ASSERT_TRUE(context->save(&error)) << error.userInfoText().toStdString();
        EXPECT_EQ(asked.size(), each.asked.size()) << "the lock asked again";
        EXPECT_EQ(reports.told.size(), 1u) << "told again of the same file";
        EXPECT_EQ(bytesOf(path()), first);
        EXPECT_EQ(itemsIn(besideFile), (std::vector<QString>{"first", "second", "third"}));
    }
}
