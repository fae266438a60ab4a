// Saves of a store whose folder's mount went away while the copy ran (the FUSE client of a share
// ended) and came back at the same place: the save reaches the folder again by its path, only where
// it is this store's, and names it as the user knows it where it cannot.
#include "AnotherProgramsSave.h"
#include "FileKind.h"
#include "HeldFolder.h"
#include "StoreTestSupport.h"
#include "SystemCalls.h"

#include <QDir>
#include <QFileInfo>
#include <cerrno>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <sys/stat.h>

namespace {

// A mount that went away: every descriptor that held the folder answers `gone` to every call, as
// a FUSE mount whose client ended does, while the folder's path leads to the same files mounted
// anew (here the real folder, opened again). Descriptors opened later are alive.
class MountThatWentAway {
public:
    MountThatWentAway() : m_state(std::make_shared<State>()) {
        const SystemCalls system = m_calls.earlier();
        const std::shared_ptr<State> state = m_state;
        SystemCalls& calls = m_calls.calls();
        calls.openat = [system, state](int folder, const char* path, int flags, mode_t mode) {
            if (state->isGone(folder))
                return state->answer();
            const int fd = system.openat(folder, path, flags, mode);
            if (fd >= 0 && (flags & O_PATH) == O_PATH)
                state->held(fd);
            return fd;
        };
        calls.close = [system, state](int fd) {
            state->closed(fd);
            return system.close(fd);
        };
        calls.fstat = [system, state](int fd, struct stat* status) {
            return state->isGone(fd) ? state->answer() : system.fstat(fd, status);
        };
        calls.fstatfs = [system, state](int fd, struct statfs* status) {
            return state->isGone(fd) ? state->answer() : system.fstatfs(fd, status);
        };
        calls.fstatat = [system, state](int folder, const char* path, struct stat* status, int flags) {
            return state->isGone(folder) ? state->answer() : system.fstatat(folder, path, status, flags);
        };
        calls.faccessat = [system, state](int folder, const char* path, int mode, int flags) {
            return state->isGone(folder) ? state->answer() : system.faccessat(folder, path, mode, flags);
        };
        calls.unlinkat = [system, state](int folder, const char* path, int flags) {
            return state->isGone(folder) ? state->answer() : system.unlinkat(folder, path, flags);
        };
        calls.renameat2 = [system, state](int fromFolder, const char* from, int toFolder, const char* to,
                                          unsigned flags) {
            return state->isGone(fromFolder) || state->isGone(toFolder)
                       ? state->answer()
                       : system.renameat2(fromFolder, from, toFolder, to, flags);
        };
        calls.linkat = [system, state](int fromFolder, const char* from, int toFolder, const char* to,
                                       int flags) {
            return state->isGone(fromFolder) || state->isGone(toFolder)
                       ? state->answer()
                       : system.linkat(fromFolder, from, toFolder, to, flags);
        };
        calls.flock = [system, state](int fd, int operation) {
            return state->isGone(fd) ? state->answer() : system.flock(fd, operation);
        };
        calls.listFolder = [system, state](int fd, QList<QByteArray>* names) {
            return state->isGone(fd) ? state->answer() : system.listFolder(fd, names);
        };
    }

    // The descriptors holding the folder at `path` now answer `gone` from here on.
    void goesAway(const QString& path, int gone = ENOTCONN) {
        struct stat folder {};
        ASSERT_EQ(::stat(QFile::encodeName(path).constData(), &folder), 0);
        const std::lock_guard guard(m_state->lock);
        m_state->gone = gone;
        for (const int fd : m_state->holds) {
            struct stat status {};
            if (::fstat(fd, &status) == 0 && status.st_dev == folder.st_dev && status.st_ino == folder.st_ino)
                m_state->goneHolds.insert(fd);
        }
        ASSERT_FALSE(m_state->goneHolds.empty()) << "nothing held " << path.toStdString();
    }

private:
    struct State {
        std::mutex lock;
        std::set<int> holds;
        std::set<int> goneHolds;
        int gone = ENOTCONN;

        void held(int fd) {
            const std::lock_guard guard(lock);
            holds.insert(fd);
        }
        // A number closed is free for the next open, which is alive.
        void closed(int fd) {
            const std::lock_guard guard(lock);
            holds.erase(fd);
            goneHolds.erase(fd);
        }
        bool isGone(int fd) {
            const std::lock_guard guard(lock);
            return goneHolds.count(fd) > 0;
        }
        int answer() {
            const std::lock_guard guard(lock);
            errno = gone;
            return -1;
        }
    };

    ReplacedSystemCalls m_calls;
    std::shared_ptr<State> m_state;
};

// The program's lock, as the store asks it: what it answers where it may not take the lock again
// and where it may, and each ask.
struct ModelledLock {
    LockCheck asItStands;
    LockCheck takenAgain{LockStanding::TakenAgain, {}};
    std::vector<bool> asked;

    StoreLockChecker checker() {
        return [this](bool mayTakeAgain) {
            asked.push_back(mayTakeAgain);
            if (!mayTakeAgain || asItStands.standing != LockStanding::Missing)
                return asItStands;
            // Taken again, it is this copy's from then on.
            if (takenAgain.standing == LockStanding::TakenAgain)
                asItStands = {LockStanding::Ours, {}};
            return takenAgain;
        };
    }
};

// The store as the program opens it: its folder held, the file reached through the process's
// descriptors ("/proc/self/fd/N/store.xml"), as StoreLocation hands it over.
class FolderReachedAgain : public StoreTest {
protected:
    void SetUp() override {
        located = std::make_unique<HeldFolder>(QFile::encodeName(folder()));
        ASSERT_TRUE(located->isHeld());
        ASSERT_FALSE(located->pathThrough().isEmpty());
    }
    QString folder() const { return QFileInfo(path()).absolutePath(); }
    QString locatedPath() const { return located->pathThrough() + QStringLiteral("/store.xml"); }
    std::unique_ptr<ManagedObjectContext> openLocated() {
        StoreError error;
        std::unique_ptr<ManagedObjectContext> context =
            ManagedObjectContext::open(m_model, locatedPath(), &error, StorePathKind::Located);
        EXPECT_TRUE(context) << error.userInfoText().toStdString();
        if (context)
            context->setLockChecker(lock.checker());
        return context;
    }

    std::unique_ptr<HeldFolder> located;
    ModelledLock lock;
};

} // namespace

// The mount comes back at the same place, whatever the held folder answered: the save takes the
// folder found at the path where this copy's lock is there, or where no lock is there, the store
// file holds this copy's last save and the lock is taken again. Anything else is not this store: the
// save fails naming the folder as the user knows it, leaves the file found there as it is, and keeps
// the changes.
TEST_F(FolderReachedAgain, ASaveReachesTheFolderMountedAgainOnlyWhereItIsThisStores) {
    const struct {
        const char* name;
        int gone;
        LockCheck lock;
        bool replacedMeanwhile;
        std::vector<bool> asked;
        const char* failure; // empty where the save succeeds
    } cases[] = {
        {"this copy's lock is there", ENOTCONN, {LockStanding::Ours, {}}, false, {false, false}, ""},
        {"no lock, this copy's last save is there",
         ESTALE,
         {LockStanding::Missing, {}},
         false,
         {false, true, false},
         ""},
        {"the folder itself answers EIO, this copy's lock is there",
         EIO,
         {LockStanding::Ours, {}},
         false,
         {false, false},
         ""},
        {"no lock, and another's file is there",
         ENODEV,
         {LockStanding::Missing, {}},
         true,
         {false},
         "holds neither this copy's lock nor the file it last saved"},
        {"another copy's lock is there",
         ENOTCONN,
         {LockStanding::Another, {}},
         false,
         {false},
         "another copy of Quorvantell holds the store there now"},
        {"the lock cannot be read",
         ENOTCONN,
         {LockStanding::Unreachable, QStringLiteral("the lock said so")},
         false,
         {false},
         "does not answer (the lock said so)"},
    };
    for (const auto& each : cases) {
        SCOPED_TRACE(each.name);
        QFile::remove(path());
        lock.asItStands = {LockStanding::Ours, {}};
        MountThatWentAway mount;
        std::unique_ptr<ManagedObjectContext> context = openLocated();
        insertItem(*context, QStringLiteral("before"), 1);
        ASSERT_TRUE(context->save());
        mount.goesAway(folder(), each.gone);
        if (each.replacedMeanwhile) {
            ASSERT_TRUE(replaceByAnotherProgramsSave(path(), OthersStore));
        }
        const QByteArray found = bytesOf(path());
        lock.asItStands = each.lock;
        lock.asked.clear();

        insertItem(*context, QStringLiteral("after"), 2);
        StoreError error;
        const bool saved = context->save(&error);
        EXPECT_EQ(lock.asked, each.asked);
        if (*each.failure == '\0') {
            EXPECT_TRUE(saved) << error.userInfoText().toStdString();
            EXPECT_FALSE(context->hasChanges());
            EXPECT_EQ(itemsIn(path()),
                      (std::vector<QString>{QStringLiteral("after"), QStringLiteral("before")}));
            continue;
        }
        EXPECT_FALSE(saved);
        EXPECT_TRUE(context->hasChanges());
        EXPECT_EQ(bytesOf(path()), found);
        EXPECT_TRUE(error.reasonText().contains(QString::fromUtf8(each.failure)))
            << error.reasonText().toStdString();
        EXPECT_TRUE(error.reasonText().contains(folder())) << error.reasonText().toStdString();
    }
}

// While the share is not mounted again, the path leads nowhere: the save fails saying the folder
// does not answer, named by its path (never by the process's descriptor, which names nothing now),
// and keeps the changes; once the share is back, the next save writes them.
TEST_F(FolderReachedAgain, TheNextSaveAfterTheMountCameBackWritesTheChanges) {
    lock.asItStands = {LockStanding::Ours, {}};
    MountThatWentAway mount;
    std::unique_ptr<ManagedObjectContext> context = openLocated();
    insertItem(*context, QStringLiteral("before"), 1);
    ASSERT_TRUE(context->save());
    mount.goesAway(folder());
    // The descriptor the program located the store through names nothing once its mount is gone.
    located.reset();
    const QString unmounted = folder() + QStringLiteral("-unmounted");
    ASSERT_TRUE(QDir().rename(folder(), unmounted));

    insertItem(*context, QStringLiteral("after"), 2);
    StoreError error;
    EXPECT_FALSE(context->save(&error));
    EXPECT_TRUE(context->hasChanges());
    const QString told = error.userInfoText();
    EXPECT_TRUE(error.reasonText().contains(QStringLiteral("the store's folder %1 does not answer (%2)")
                                                .arg(folder(), systemErrorText(ENOTCONN))))
        << told.toStdString();
    EXPECT_TRUE(error.reasonText().contains(QStringLiteral("check that it is connected and mounted")))
        << told.toStdString();
    EXPECT_EQ(error.filePath(), path()) << told.toStdString();
    EXPECT_FALSE(told.contains(QStringLiteral("/proc/"))) << told.toStdString();

    ASSERT_TRUE(QDir().rename(unmounted, folder()));
    EXPECT_TRUE(context->save(&error)) << error.userInfoText().toStdString();
    EXPECT_FALSE(context->hasChanges());
    EXPECT_EQ(itemsIn(path()), (std::vector<QString>{QStringLiteral("after"), QStringLiteral("before")}));
    insertItem(*context, QStringLiteral("later"), 3);
    EXPECT_TRUE(context->save(&error)) << error.userInfoText().toStdString();
    EXPECT_EQ(itemsIn(path()).size(), 3u);
}

// A folder moved while its mount answers is still the store's: saves follow the folder held, never
// the path, even where a folder with a store put at the path would pass every check.
TEST_F(FolderReachedAgain, AFolderMovedWhileItAnswersIsNotLeftForThePath) {
    lock.asItStands = {LockStanding::Ours, {}};
    std::unique_ptr<ManagedObjectContext> context = openLocated();
    insertItem(*context, QStringLiteral("before"), 1);
    ASSERT_TRUE(context->save());
    const QString moved = folder() + QStringLiteral("-moved");
    ASSERT_TRUE(QDir().rename(folder(), moved));
    ASSERT_TRUE(QDir().mkpath(folder()));
    ASSERT_TRUE(QFile::copy(moved + QStringLiteral("/store.xml"), path()));
    const QByteArray atThePath = bytesOf(path());

    insertItem(*context, QStringLiteral("after"), 2);
    StoreError error;
    ASSERT_TRUE(context->save(&error)) << error.userInfoText().toStdString();
    EXPECT_EQ(bytesOf(path()), atThePath);
    EXPECT_EQ(itemsIn(moved + QStringLiteral("/store.xml")),
              (std::vector<QString>{QStringLiteral("after"), QStringLiteral("before")}));
    EXPECT_TRUE(QDir(moved).removeRecursively());
}
