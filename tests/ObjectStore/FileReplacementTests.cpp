#include "AnotherProgramsSave.h"
#include "FileKind.h"
#include "FileReplacement.h"
#include "HeldFolder.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <cerrno>
#include <condition_variable>
#include <csignal>
#include <fcntl.h>
#include <functional>
#include <gtest/gtest.h>
#include <linux/capability.h>
#include <mutex>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

class FileReplacementTest : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        folder = HeldFolder(QFile::encodeName(dir.path()));
        ASSERT_TRUE(folder.isHeld());
    }
    QString path(const char* name) const { return dir.filePath(QString::fromLatin1(name)); }
    static QByteArray bytesOf(const QString& file) {
        QFile read(file);
        return read.open(QIODevice::ReadOnly) ? read.readAll() : QByteArray();
    }
    static void write(const QString& file, const QByteArray& bytes) {
        QFile made(file);
        ASSERT_TRUE(made.open(QIODevice::WriteOnly));
        ASSERT_EQ(made.write(bytes), bytes.size());
    }
    QStringList names() const {
        return QDir(dir.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::System);
    }
    // The name as a save that read it just now targets it: the file there, or none.
    SaveTarget current(const QByteArray& name = "store") const {
        const int fd = ::openat(folder.fd(), name.constData(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
        struct stat status {};
        if (fd < 0 || ::fstat(fd, &status) != 0) {
            if (fd >= 0)
                ::close(fd);
            return {name, std::nullopt, std::nullopt};
        }
        const std::optional<QByteArray> mark = saveMarkOf(fd);
        ::close(fd);
        return {name, FileIdentity::of(status, mark), status};
    }

    // Everything the last case left goes, the folder held anew.
    void emptyTheFolder() {
        ASSERT_TRUE(QDir(dir.path()).removeRecursively());
        ASSERT_TRUE(QDir().mkpath(dir.path()));
        folder = HeldFolder(QFile::encodeName(dir.path()));
    }

    QTemporaryDir dir;
    HeldFolder folder;
};

} // namespace

// The new file takes the old one's place with its permissions; nothing else is left in the folder.
TEST_F(FileReplacementTest, PutsTheNewFileInTheOldOnesPlaceWithItsPermissions) {
    write(path("store"), "old");
    ASSERT_EQ(::chmod(QFile::encodeName(path("store")).constData(), 0640), 0);
    FileReplacement file(folder.fd(), "store", current(), {});
    ASSERT_TRUE(file.open()) << file.failureReason().toStdString();
    ASSERT_TRUE(file.write("new", 3));
    ASSERT_TRUE(file.commit()) << file.failureReason().toStdString();
    EXPECT_EQ(bytesOf(path("store")), QByteArray("new"));
    struct stat status {};
    ASSERT_EQ(::stat(QFile::encodeName(path("store")).constData(), &status), 0);
    EXPECT_EQ(status.st_mode & 07777, 0640u);
    EXPECT_EQ(names(), QStringList{QStringLiteral("store")});
}

// A link that appears at the name while the new file is written is someone else's doing: it is
// neither written through nor replaced, and the new file goes beside it.
TEST_F(FileReplacementTest, ALinkThatAppearsAtTheNameIsNeitherWrittenThroughNorReplaced) {
    write(path("store"), "old");
    write(path("elsewhere"), "another store");
    FileReplacement file(folder.fd(), "store", current(), {});
    ASSERT_TRUE(file.open());
    ASSERT_TRUE(QFile::remove(path("store")));
    ASSERT_TRUE(QFile::link(path("elsewhere"), path("store")));
    ASSERT_TRUE(file.write("new", 3));
    ASSERT_TRUE(file.commit());
    EXPECT_EQ(bytesOf(path("elsewhere")), QByteArray("another store"));
    EXPECT_EQ(QFileInfo(path("store")).symLinkTarget(), path("elsewhere"));
    EXPECT_TRUE(file.wentBeside());
    EXPECT_EQ(bytesOf(path(file.placed().name.constData())), QByteArray("new"));
}

// A write the system refuses (here a file size limit, as a full disk does) keeps the old file and
// leaves no new one behind.
TEST_F(FileReplacementTest, AFailedWriteKeepsTheOldFileAndLeavesNothing) {
    write(path("store"), "old");
    rlimit saved{};
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &saved), 0);
    const auto previous = std::signal(SIGXFSZ, SIG_IGN);
    rlimit limited = saved;
    limited.rlim_cur = 8;
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &limited), 0);
    {
        FileReplacement file(folder.fd(), "store", current(), {});
        const bool written = file.open() && file.write("more than eight bytes", 21);
        ::setrlimit(RLIMIT_FSIZE, &saved);
        std::signal(SIGXFSZ, previous);
        EXPECT_FALSE(written);
        EXPECT_EQ(file.failureReason(), systemErrorText(EFBIG));
    }
    EXPECT_EQ(bytesOf(path("store")), QByteArray("old"));
    EXPECT_EQ(names(), QStringList{QStringLiteral("store")});
}

namespace {

// Runs work on a thread that lacks the given capabilities: in Linux those are each thread's own, so
// root meets the system as a user would there while the rest of the process keeps them.
void onThreadWithout(const std::vector<unsigned>& dropped, const std::function<void()>& work) {
    std::thread([&] {
        __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
        __user_cap_data_struct capabilities[2]{};
        ASSERT_EQ(::syscall(SYS_capget, &header, capabilities), 0);
        for (const unsigned capability : dropped)
            capabilities[capability / 32].effective &= ~(1u << (capability % 32));
        ASSERT_EQ(::syscall(SYS_capset, &header, capabilities), 0);
        work();
    }).join();
}

struct stat statusOf(const QString& file) {
    struct stat status {};
    EXPECT_EQ(::lstat(QFile::encodeName(file).constData(), &status), 0) << file.toStdString();
    return status;
}

// Someone else's ids: no account needs to exist for the system to keep them on a file.
constexpr uid_t OtherUser = 4321;
constexpr gid_t OtherGroup = 8765;

} // namespace

// Until the commit the new file has no name where the file system allows it, so a killed save
// leaves nothing; where it cannot, the file has a name of the save's own, gone once it is in place
// or given up.
TEST_F(FileReplacementTest, TheNewFileHasANameOnlyWhereTheFileSystemCannotDoWithout) {
    const struct {
        const char* name;
        FileReplacementFaults faults;
        qsizetype namesWhileWriting;
    } cases[] = {
        {"unnamed", {}, 0},
        {"on a file system without unnamed files", {.noUnnamedFiles = true}, 1},
    };
    for (const auto& each : cases) {
        SCOPED_TRACE(each.name);
        write(path("store"), "old");
        for (const bool committed : {false, true}) {
            FileReplacement file(folder.fd(), "store", current(), {}, each.faults);
            ASSERT_TRUE(file.open()) << file.failureReason().toStdString();
            ASSERT_TRUE(file.write("new", 3));
            QStringList others = names();
            others.removeOne(QStringLiteral("store"));
            ASSERT_EQ(others.size(), each.namesWhileWriting) << others.join(' ').toStdString();
            for (const QString& other : others)
                EXPECT_TRUE(FileReplacement::isLeftoverOf("store", QFile::encodeName(other)));
            if (committed) {
                ASSERT_TRUE(file.commit()) << file.failureReason().toStdString();
            }
        }
        EXPECT_EQ(bytesOf(path("store")), QByteArray("new"));
        EXPECT_EQ(names(), QStringList{QStringLiteral("store")});
    }
}

// A store shared through a group keeps it, and a store root saves keeps its owner; the mode comes
// after the owner and the bytes, whose change and writing clear the set-id bits. Where the system
// refuses the owner or the group (not root, not a member), the save goes on with what it could keep.
// A set-id bit stays only where the new file keeps what it names: a member of the group saving
// another's store owns the new file, which must not run as the saver.
TEST_F(FileReplacementTest, TheNewFileKeepsTheOldOnesOwnerGroupAndMode) {
    if (::geteuid() != 0)
        GTEST_SKIP() << "giving a file another owner needs root";
    const struct {
        const char* name;
        uid_t owner;
        gid_t group;
        mode_t mode;
        std::vector<unsigned> without; // capabilities the saving thread lacks
        uid_t keptOwner;
        gid_t keptGroup;
        mode_t keptMode;
    } cases[] = {
        {"a group's shared store", 0, OtherGroup, 0660, {}, 0, OtherGroup, 0660},
        {"another user's store, root saving", OtherUser, OtherGroup, 0640, {}, OtherUser, OtherGroup, 0640},
        {"set-id bits", OtherUser, OtherGroup, 06770, {}, OtherUser, OtherGroup, 06770},
        {"set-id bits, saved by their owner", 0, 0, 06660, {CAP_FSETID}, 0, 0, 06660},
        {"set-group-id bit with group execution, saved by its owner", 0, 0, 02670, {CAP_FSETID}, 0, 0, 02670},
        {"a private store", 0, 0, 0600, {}, 0, 0, 0600},
        {"owner and group refused", OtherUser, OtherGroup, 0640, {CAP_CHOWN}, 0, 0, 0640},
        {"owner refused, own group kept", OtherUser, 0, 0664, {CAP_CHOWN}, 0, 0, 0664},
        {"set-id bits, saved by a member of the group",
         OtherUser,
         0,
         06660,
         {CAP_CHOWN, CAP_FSETID},
         0,
         0,
         02660},
        {"set-group-id bit with group execution, saved by a member of the group",
         OtherUser,
         0,
         02670,
         {CAP_CHOWN, CAP_FSETID},
         0,
         0,
         02670},
        {"set-id bits, saved by one outside the group",
         OtherUser,
         OtherGroup,
         06666,
         {CAP_CHOWN, CAP_FSETID},
         0,
         0,
         0666},
    };
    for (const auto& each : cases) {
        SCOPED_TRACE(each.name);
        const QByteArray store = QFile::encodeName(path("store"));
        write(path("store"), "old");
        ASSERT_EQ(::chown(store.constData(), each.owner, each.group), 0);
        ASSERT_EQ(::chmod(store.constData(), each.mode), 0);
        const auto replace = [&] {
            FileReplacement file(folder.fd(), "store", current(), {});
            EXPECT_TRUE(file.open() && file.write("new", 3) && file.commit())
                << file.failureReason().toStdString();
        };
        if (each.without.empty())
            replace();
        else
            onThreadWithout(each.without, replace);
        const struct stat status = statusOf(path("store"));
        EXPECT_EQ(bytesOf(path("store")), QByteArray("new"));
        EXPECT_EQ(status.st_uid, each.keptOwner);
        EXPECT_EQ(status.st_gid, each.keptGroup);
        EXPECT_EQ(status.st_mode & 07777, each.keptMode);
        ASSERT_EQ(::unlink(store.constData()), 0);
    }
}

// A file without any write permission was made read-only by its owner: kept, even by root, whom
// the system would let write it. One this user may not write is kept too, and so is one whose
// status cannot be read (the new file would lose its owner, group and mode). Nothing is left.
TEST_F(FileReplacementTest, AFileThatMayNotBeReplacedIsKeptWithTheReason) {
    const struct {
        const char* name;
        uid_t owner;
        mode_t mode;
        FileReplacementFaults faults;
        bool asAUser;
        QString reason;
    } cases[] = {
        {"read-only", ::geteuid(), 0444, {}, false, QStringLiteral("the file is read-only")},
        {"read-only to its owner alone",
         ::geteuid(),
         0400,
         {},
         false,
         QStringLiteral("the file is read-only")},
        {"another user's",
         OtherUser,
         0644,
         {},
         true,
         QStringLiteral("the file may not be written: ") + systemErrorText(EACCES)},
        {"status unread",
         ::geteuid(),
         0600,
         {.statusFailure = EIO},
         false,
         QStringLiteral("cannot read the status of the file: ") + systemErrorText(EIO)},
    };
    for (const auto& each : cases) {
        SCOPED_TRACE(each.name);
        const QByteArray store = QFile::encodeName(path("store"));
        write(path("store"), "old");
        if (each.owner != ::geteuid() && ::chown(store.constData(), each.owner, ::getegid()) != 0) {
            ADD_FAILURE() << "cannot give the file another owner (not root?)";
            continue;
        }
        ASSERT_EQ(::chmod(store.constData(), each.mode), 0);
        const auto replace = [&] {
            FileReplacement file(folder.fd(), "store", current(), {}, each.faults);
            EXPECT_FALSE(file.open() && file.write("new", 3) && file.commit());
            EXPECT_EQ(file.failureReason(), each.reason);
        };
        if (each.asAUser)
            onThreadWithout({CAP_DAC_OVERRIDE, CAP_FOWNER}, replace);
        else
            replace();
        EXPECT_EQ(bytesOf(path("store")), QByteArray("old"));
        EXPECT_EQ(statusOf(path("store")).st_mode & 07777, each.mode);
        EXPECT_EQ(names(), QStringList{QStringLiteral("store")});
        ASSERT_EQ(::unlink(store.constData()), 0);
    }
}

// The store's first file gets what the user's mask leaves.
TEST_F(FileReplacementTest, AFirstFileGetsTheDefaultMode) {
    const mode_t mask = ::umask(022);
    FileReplacement file(folder.fd(), "store", current(), {});
    const bool made = file.open() && file.write("new", 3) && file.commit();
    ::umask(mask);
    ASSERT_TRUE(made) << file.failureReason().toStdString();
    EXPECT_EQ(statusOf(path("store")).st_mode & 07777, 0644u);
}

// Only regular files of the save's own naming for this very file go: the file, the user's copies of
// it, the files saves put beside another's, its locks, the older naming (which a user's ".bak" shares), other
// stores' leftovers, near misses, a folder and a link so named (and where it leads) all stay.
TEST_F(FileReplacementTest, OnlyTheLeftoversOfKilledSavesOfTheFileAreRemoved) {
    QTemporaryDir outside;
    ASSERT_TRUE(outside.isValid());
    const QString target = outside.filePath(QStringLiteral("target"));
    write(target, "elsewhere");
    const QStringList kept{
        QStringLiteral("store"),
        QStringLiteral("store.bak"),
        QStringLiteral("store.old"),
        QStringLiteral("store.lock"),
        QStringLiteral("store.lock.rmlock"),
        QStringLiteral("store.k3j9x2a7q1"),
        QStringLiteral("other.being-saved-0123456789abcdef"),
        QStringLiteral("store.being-saved-0123456789abcde"),
        QStringLiteral("store.being-saved-0123456789abcdef0"),
        QStringLiteral("store.being-saved-0123456789ABCDEF"),
        QStringLiteral("store.being-saved-0123456789abcdeg"),
        QStringLiteral("xstore.being-saved-0123456789abcdef"),
        QStringLiteral("store.saved-beside-2026-03-04-050607"),
        QStringLiteral("store.saved-beside-2026-03-04-050607-2"),
    };
    for (const QString& name : kept)
        write(path(name.toUtf8().constData()), "user's");
    ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("store.being-saved-00000000000000aa")));
    ASSERT_TRUE(QFile::link(target, path("store.being-saved-00000000000000bb")));
    for (const char* leftover : {"store.being-saved-0123456789abcdef", "store.being-saved-fedcba9876543210"})
        write(path(leftover), "a killed save's");

    FileReplacement::removeLeftovers(folder.fd(), "store");
    QStringList expected = kept;
    expected << QStringLiteral("store.being-saved-00000000000000aa")
             << QStringLiteral("store.being-saved-00000000000000bb");
    expected.sort();
    QStringList left = names();
    left.sort();
    EXPECT_EQ(left, expected);
    for (const QString& name : kept)
        EXPECT_EQ(bytesOf(path(name.toUtf8().constData())), QByteArray("user's")) << name.toStdString();
    EXPECT_EQ(bytesOf(target), QByteArray("elsewhere"));
}

namespace {

// The moment a file put beside another's is named after in these tests.
const QDateTime BesideMoment(QDate(2026, 3, 4), QTime(5, 6, 7));
constexpr char BesideName[] = "store.saved-beside-2026-03-04-050607";

// What someone else did at the name between this copy's read and its save.
struct ChangeAtTheName {
    const char* name;
    bool fileAtTheRead;
    std::function<void(const QString& store)> change;
    // The other's file, left as it is; empty where the new file takes the name.
    QByteArray others;
};

void setModifiedTime(const QString& file, const timespec& when) {
    const timespec times[2] = {{0, UTIME_OMIT}, when};
    ASSERT_EQ(::utimensat(AT_FDCWD, QFile::encodeName(file).constData(), times, 0), 0);
}

timespec modifiedTimeOf(const QString& file) {
    struct stat status {};
    EXPECT_EQ(::stat(QFile::encodeName(file).constData(), &status), 0);
    return status.st_mtim;
}

// A store file's head holding a save's mark, then the rest.
QByteArray marked(const QByteArray& mark, const QByteArray& rest) {
    return "<database>\n    <databaseInfo>\n        <metadata>\n<plist version=\"1.0\"><dict><key>" +
           QByteArray(SaveMarkKey) + "</key><string>" + mark +
           "</string></dict></plist>\n        </metadata>\n    </databaseInfo>\n" + rest;
}

} // namespace

// Only the file this copy read or last wrote is replaced, known by its mark, size and time whatever
// its inode number. Another's found at the name (a whole new file renamed there, even of the same
// size in the same second; an edit in place however small; a file where none was) stays as it is,
// and the new file goes beside it, on every kind of file system; a file removed meanwhile leaves
// nothing of another's, and the new file takes the name.
TEST_F(FileReplacementTest, AnotherFileAtTheNameIsLeftAndTheNewOneGoesBesideIt) {
    const QByteArray read = marked("read", "abc");
    const auto rewrite = [](const QByteArray& bytes) {
        return [bytes](const QString& store) { ASSERT_TRUE(replaceByAnotherProgramsSave(store, bytes)); };
    };
    const QByteArray othersOfTheSameSize = marked("othr", "abc");
    const ChangeAtTheName changes[] = {
        {"unchanged", true, [](const QString&) {}, {}},
        {"the same file under a new inode number",
         true,
         [](const QString& store) { ASSERT_TRUE(readBackUnderANewInode(store)); },
         {}},
        {"replaced by a rename", true, rewrite("other's"), "other's"},
        {"replaced by a rename, same size", true, rewrite(othersOfTheSameSize), othersOfTheSameSize},
        {"replaced by a rename, same size and second", true,
         [&](const QString& store) {
             timespec modified = modifiedTimeOf(store);
             ASSERT_TRUE(replaceByAnotherProgramsSave(store, othersOfTheSameSize));
             setModifiedTime(store, modified);
         },
         othersOfTheSameSize},
        {"changed in place", true,
         [](const QString& store) {
             QFile file(store);
             ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Append));
             ASSERT_EQ(file.write(" and more"), 9);
         },
         read + " and more"},
        {"changed in place within a second, same size", true,
         [](const QString& store) {
             const timespec modified = modifiedTimeOf(store);
             QFile file(store);
             ASSERT_TRUE(file.open(QIODevice::ReadWrite));
             ASSERT_TRUE(file.seek(file.size() - 3));
             ASSERT_EQ(file.write("xyz"), 3);
             file.close();
             timespec later = modified;
             later.tv_nsec = later.tv_nsec == 999'999'999 ? 0 : later.tv_nsec + 1;
             setModifiedTime(store, later);
         },
         marked("read", "xyz")},
        {"a file where none was", false, rewrite("other's"), "other's"},
        {"removed", true, [](const QString& store) { ASSERT_TRUE(QFile::remove(store)); }, {}},
        {"none, and none there", false, [](const QString&) {}, {}},
    };
    const struct {
        const char* name;
        FileReplacementFaults faults;
    } fileSystems[] = {
        {"unnamed files", {.besideMoment = BesideMoment}},
        {"no unnamed files", {.noUnnamedFiles = true, .besideMoment = BesideMoment}},
        {"no unnamed files, no rename without replacing",
         {.noUnnamedFiles = true, .noRenameWithoutReplacing = true, .besideMoment = BesideMoment}},
        {"no unnamed files, no rename without replacing, no hard links (exFAT through FUSE)",
         {.noUnnamedFiles = true,
          .noRenameWithoutReplacing = true,
          .noHardLinks = true,
          .besideMoment = BesideMoment}},
        {"no unnamed files, no rename without replacing, no hard links, no owners or modes (fusefat)",
         {.noUnnamedFiles = true,
          .noRenameWithoutReplacing = true,
          .noHardLinks = true,
          .noOwnersOrModes = true,
          .besideMoment = BesideMoment}},
    };
    const QByteArray mine = marked("mine", "new");
    for (const auto& fileSystem : fileSystems)
        for (const ChangeAtTheName& each : changes) {
            SCOPED_TRACE(std::string(fileSystem.name) + ", " + each.name);
            if (each.fileAtTheRead)
                write(path("store"), read);
            FileReplacement file(folder.fd(), "store", current(), QByteArray("mine"), fileSystem.faults);
            ASSERT_TRUE(file.open()) << file.failureReason().toStdString();
            ASSERT_TRUE(file.write(mine.constData(), mine.size()));
            each.change(path("store"));
            ASSERT_TRUE(file.commit()) << file.failureReason().toStdString();

            const bool beside = !each.others.isEmpty();
            EXPECT_EQ(file.wentBeside(), beside);
            EXPECT_EQ(file.placed().name, beside ? QByteArray(BesideName) : QByteArray("store"));
            EXPECT_EQ(bytesOf(path("store")), beside ? each.others : mine);
            EXPECT_EQ(bytesOf(path(file.placed().name.constData())), mine);
            // The next save expects exactly the file it wrote.
            EXPECT_EQ(file.placed().expected, current(file.placed().name).expected);
            QStringList expected{QStringLiteral("store")};
            if (beside)
                expected << QString::fromLatin1(BesideName);
            EXPECT_EQ(names(), expected);
            emptyTheFolder();
        }
}

// A file put beside another's never replaces anything at its name: the next number is taken, past
// a file, a link and a folder of that name.
TEST_F(FileReplacementTest, AFileBesideAnothersTakesTheFirstFreeName) {
    for (const bool unnamed : {true, false}) {
        SCOPED_TRACE(unnamed ? "unnamed" : "named");
        write(path("store"), "old");
        const SaveTarget read = current();
        write(path("store"), "other's");
        const QByteArray taken = BesideName;
        write(path(taken.constData()), "an earlier copy's");
        ASSERT_TRUE(QFile::link(path("store"), path((taken + "-2").constData())));
        ASSERT_TRUE(QDir(dir.path()).mkdir(QString::fromLatin1(taken + "-3")));
        FileReplacement file(folder.fd(), "store", read, {},
                             {.noUnnamedFiles = !unnamed, .besideMoment = BesideMoment});
        ASSERT_TRUE(file.open() && file.write("new", 3) && file.commit())
            << file.failureReason().toStdString();
        EXPECT_EQ(file.placed().name, taken + "-4");
        EXPECT_EQ(bytesOf(path((taken + "-4").constData())), QByteArray("new"));
        EXPECT_EQ(bytesOf(path(taken.constData())), QByteArray("an earlier copy's"));
        EXPECT_EQ(bytesOf(path("store")), QByteArray("other's"));
        EXPECT_EQ(names().size(), 5);
        emptyTheFolder();
    }
}

// Only the file this copy expects is judged for replacing: anything else at the name (another's
// read-only file, another account's, a link, a FIFO, a folder) is left as it is, whatever may be
// done to it, and the save goes beside it, with the permissions of this copy's own file.
TEST_F(FileReplacementTest, WhatElseStandsAtTheNameIsNotJudgedAndTheSaveGoesBesideIt) {
    const QByteArray store = QFile::encodeName(path("store"));
    const struct {
        const char* name;
        std::function<void()> put;
        bool asAUser;
    } others[] = {
        {"another's read-only file",
         [&] {
             ASSERT_TRUE(replaceByAnotherProgramsSave(path("store"), "other's"));
             ASSERT_EQ(::chmod(store.constData(), 0444), 0);
         },
         false},
        {"another account's private file",
         [&] {
             ASSERT_TRUE(replaceByAnotherProgramsSave(path("store"), "other's"));
             ASSERT_EQ(::chmod(store.constData(), 0600), 0);
             ASSERT_EQ(::chown(store.constData(), OtherUser, OtherGroup), 0);
         },
         true},
        {"a link to a read-only file",
         [&] {
             write(path("elsewhere"), "other's");
             ASSERT_EQ(::chmod(QFile::encodeName(path("elsewhere")).constData(), 0444), 0);
             ASSERT_TRUE(QFile::remove(path("store")));
             ASSERT_TRUE(QFile::link(path("elsewhere"), path("store")));
         },
         false},
        {"a FIFO",
         [&] {
             ASSERT_TRUE(QFile::remove(path("store")));
             ASSERT_EQ(::mkfifo(store.constData(), 0600), 0);
         },
         false},
        {"a folder",
         [&] {
             ASSERT_TRUE(QFile::remove(path("store")));
             ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("store")));
         },
         false},
    };
    for (const auto& each : others) {
        SCOPED_TRACE(each.name);
        if (each.asAUser && ::geteuid() != 0) {
            ADD_FAILURE() << "giving a file another owner needs root";
            continue;
        }
        write(path("store"), "mine");
        ASSERT_EQ(::chmod(store.constData(), 0640), 0);
        const SaveTarget read = current();
        each.put();
        const auto save = [&] {
            FileReplacement file(folder.fd(), "store", read, {}, {.besideMoment = BesideMoment});
            ASSERT_TRUE(file.open() && file.write("new", 3) && file.commit())
                << file.failureReason().toStdString();
            EXPECT_TRUE(file.wentBeside());
            EXPECT_EQ(file.placed().name, QByteArray(BesideName));
        };
        if (each.asAUser)
            onThreadWithout({CAP_DAC_OVERRIDE, CAP_DAC_READ_SEARCH, CAP_FOWNER}, save);
        else
            save();
        EXPECT_EQ(bytesOf(path(BesideName)), QByteArray("new"));
        EXPECT_EQ(statusOf(path(BesideName)).st_mode & 07777, 0640u);
        QStringList left = names();
        left.removeOne(QString::fromLatin1(BesideName));
        left.removeOne(QStringLiteral("elsewhere"));
        EXPECT_EQ(left, QStringList{QStringLiteral("store")});
        emptyTheFolder();
    }
}

// A new file once in place holds the whole store, synced: a failure after that (closing it) is
// reported, naming where it stands, and never removes it.
TEST_F(FileReplacementTest, AFileInPlaceStaysWhateverFailsAfter) {
    const struct {
        const char* name;
        bool anothersFile;
        QByteArray placedAt;
    } cases[] = {
        {"a store's first file", false, "store"},
        {"beside another's", true, BesideName},
    };
    for (const auto& each : cases)
        for (const bool unnamed : {true, false}) {
            SCOPED_TRACE(std::string(each.name) + (unnamed ? ", unnamed" : ", named"));
            const SaveTarget read = current();
            if (each.anothersFile)
                write(path("store"), "other's");
            FileReplacement file(
                folder.fd(), "store", read, {},
                {.noUnnamedFiles = !unnamed, .closeFailure = EIO, .besideMoment = BesideMoment});
            ASSERT_TRUE(file.open() && file.write("new", 3));
            EXPECT_FALSE(file.commit());
            EXPECT_EQ(file.failureReason(),
                      QStringLiteral("the new file was put in place, but closing it failed: ") +
                          systemErrorText(EIO));
            ASSERT_TRUE(file.wasPlaced());
            EXPECT_EQ(file.placed().name, each.placedAt);
            EXPECT_EQ(bytesOf(path(each.placedAt.constData())), QByteArray("new"));
            EXPECT_EQ(file.placed().expected, current(each.placedAt).expected);
            emptyTheFolder();
        }
}

// Two copies saving the same store at once take turns from the look to the placing: the second
// waits while the first places its file, then finds it, another's to it, and goes beside. Neither
// save is renamed over.
TEST_F(FileReplacementTest, TwoCopiesSavingAtOnceNeverPlaceOverEachOther) {
    for (const bool unnamed : {true, false}) {
        SCOPED_TRACE(unnamed ? "unnamed" : "named");
        write(path("store"), "read by both");
        const SaveTarget read = current();
        std::mutex lock;
        std::condition_variable changed;
        bool secondWaits = false;
        bool secondDone = false;
        bool secondSaved = false;
        std::thread second;
        const auto startTheSecond = [&] {
            second = std::thread([&] {
                FileReplacement file(folder.fd(), "store", read, {},
                                     {.noUnnamedFiles = !unnamed,
                                      .waitingForTheFolder =
                                          [&] {
                                              const std::lock_guard held(lock);
                                              secondWaits = true;
                                              changed.notify_all();
                                          },
                                      .besideMoment = BesideMoment});
                const bool saved = file.open() && file.write("second", 6) && file.commit();
                const std::lock_guard held(lock);
                secondSaved = saved && file.wentBeside();
                secondDone = true;
                changed.notify_all();
            });
            // The first goes on once the second waits for its turn, or has saved (as it could
            // without turns, renaming over the file the first looked at).
            std::unique_lock held(lock);
            changed.wait(held, [&] { return secondWaits || secondDone; });
        };
        FileReplacement first(folder.fd(), "store", read, {},
                              {.noUnnamedFiles = !unnamed, .afterTheLook = startTheSecond});
        ASSERT_TRUE(first.open() && first.write("first", 5) && first.commit())
            << first.failureReason().toStdString();
        second.join();
        EXPECT_TRUE(secondSaved);
        EXPECT_EQ(bytesOf(path("store")), QByteArray("first"));
        EXPECT_EQ(bytesOf(path(BesideName)), QByteArray("second"));
        emptyTheFolder();
    }
}

// A start removes a killed save's file, never the one a running save still writes; a save whose
// new file was removed all the same says so, not that the store file is missing.
TEST_F(FileReplacementTest, AStartLeavesTheFileOfASaveInProgress) {
    write(path("store"), "old");
    write(path("store.being-saved-00000000000000aa"), "a killed save's");
    FileReplacement running(folder.fd(), "store", current(), {}, {.noUnnamedFiles = true});
    ASSERT_TRUE(running.open() && running.write("new", 3));
    FileReplacement::removeLeftovers(folder.fd(), "store");
    QStringList saving = names();
    saving.removeOne(QStringLiteral("store"));
    ASSERT_EQ(saving.size(), 1) << saving.join(' ').toStdString();
    EXPECT_NE(saving.front(), QStringLiteral("store.being-saved-00000000000000aa"));
    ASSERT_TRUE(running.commit()) << running.failureReason().toStdString();
    EXPECT_EQ(bytesOf(path("store")), QByteArray("new"));

    FileReplacement removed(folder.fd(), "store", current(), {}, {.noUnnamedFiles = true});
    ASSERT_TRUE(removed.open() && removed.write("newer", 5));
    for (const QString& name : names()) {
        if (FileReplacement::isLeftoverOf("store", QFile::encodeName(name))) {
            ASSERT_TRUE(QFile::remove(path(name.toUtf8().constData())));
        }
    }
    EXPECT_FALSE(removed.commit());
    EXPECT_TRUE(removed.failureReason().contains(QStringLiteral("was removed while it was saved")))
        << removed.failureReason().toStdString();
    EXPECT_EQ(bytesOf(path("store")), QByteArray("new"));
    EXPECT_EQ(names(), QStringList{QStringLiteral("store")});
}
