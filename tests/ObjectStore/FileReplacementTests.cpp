#include "AnotherProgramsSave.h"
#include "BoundedRun.h"
#include "FileKind.h"
#include "FileReplacement.h"
#include "HeldFolder.h"
#include "ModelledFileSystem.h"
#include "XmlStoreHeader.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <cerrno>
#include <condition_variable>
#include <csignal>
#include <fcntl.h>
#include <functional>
#include <gtest/gtest.h>
#include <linux/capability.h>
#include <mutex>
#include <set>
#include <string>
#include <sys/file.h>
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
        const std::optional<QByteArray> mark = readSaveMark(fd).mark;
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
        FileSystemTraits traits;
        qsizetype namesWhileWriting;
    } cases[] = {
        {"unnamed", {}, 0},
        {"on a file system without unnamed files", {.unnamedFiles = false}, 1},
    };
    for (const auto& each : cases) {
        SCOPED_TRACE(each.name);
        const ModelledFileSystem fileSystem(each.traits);
        write(path("store"), "old");
        for (const bool committed : {false, true}) {
            FileReplacement file(folder.fd(), "store", current(), {});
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
    const QString readOnly =
        QStringLiteral("the file is read-only: make it writable again (in its properties, or with chmod u+w) "
                       "and save again");
    const struct {
        const char* name;
        uid_t owner;
        mode_t mode;
        bool statusFails;
        bool asAUser;
        QString reason;
    } cases[] = {
        {"read-only", ::geteuid(), 0444, false, false, readOnly},
        {"read-only to its owner alone", ::geteuid(), 0400, false, false, readOnly},
        {"another user's", OtherUser, 0644, false, true,
         QStringLiteral("the file may not be written: ") + systemErrorText(EACCES)},
        {"status unread", ::geteuid(), 0600, true, false,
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
        const SaveTarget read = current();
        ReplacedSystemCalls calls;
        if (each.statusFails)
            calls->fstat = [](int, struct stat*) {
                errno = EIO;
                return -1;
            };
        const auto replace = [&] {
            FileReplacement file(folder.fd(), "store", read, {});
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
    const QByteArray mine = marked("mine", "new");
    for (const FileSystemKind& kind : FileSystemKinds)
        for (const ChangeAtTheName& each : changes) {
            SCOPED_TRACE(std::string(kind.name) + ", " + each.name);
            const ModelledFileSystem fileSystem(kind.traits);
            if (each.fileAtTheRead)
                write(path("store"), read);
            FileReplacement file(folder.fd(), "store", current(), QByteArray("mine"),
                                 {.besideMoment = BesideMoment});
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
        const ModelledFileSystem fileSystem({.unnamedFiles = unnamed});
        FileReplacement file(folder.fd(), "store", read, {}, {.besideMoment = BesideMoment});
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

// The new file is closed before it is renamed, so a close that fails (a network file system
// reporting a lost write) fails the save before anything is placed: the old file stays, and the new
// one is removed, named or not.
TEST_F(FileReplacementTest, AFailedCloseKeepsTheOldFileAndLeavesNothing) {
    for (const bool unnamed : {true, false}) {
        SCOPED_TRACE(unnamed ? "unnamed" : "named");
        write(path("store"), "old");
        ModelledFileSystem fileSystem({.unnamedFiles = unnamed});
        const SystemCalls beneath = fileSystem.calls();
        int newFile = -1;
        fileSystem.calls().openat = [&](int at, const char* name, int flags, mode_t mode) {
            const int fd = beneath.openat(at, name, flags, mode);
            if ((flags & O_ACCMODE) != O_RDONLY)
                newFile = fd;
            return fd;
        };
        fileSystem.calls().close = [&](int fd) {
            const int result = beneath.close(fd);
            if (fd != newFile)
                return result;
            errno = EIO;
            return -1;
        };
        FileReplacement file(folder.fd(), "store", current(), {});
        ASSERT_TRUE(file.open() && file.write("new", 3));
        EXPECT_FALSE(file.commit());
        EXPECT_EQ(file.failureReason(), systemErrorText(EIO));
        EXPECT_FALSE(file.wasPlaced());
        EXPECT_EQ(bytesOf(path("store")), QByteArray("old"));
        EXPECT_EQ(names(), QStringList{QStringLiteral("store")});
        emptyTheFolder();
    }
}

// Two copies saving the same store at once take turns from the look to the placing: the second
// waits while the first places its file, then finds it, another's to it, and goes beside. Neither
// save is renamed over.
TEST_F(FileReplacementTest, TwoCopiesSavingAtOnceNeverPlaceOverEachOther) {
    for (const bool unnamed : {true, false}) {
        SCOPED_TRACE(unnamed ? "unnamed" : "named");
        const ModelledFileSystem fileSystem({.unnamedFiles = unnamed});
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
                                     {.waitingForTheFolder =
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
        FileReplacement first(folder.fd(), "store", read, {}, {.afterTheLook = startTheSecond});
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
    const ModelledFileSystem fileSystem({.unnamedFiles = false});
    FileReplacement running(folder.fd(), "store", current(), {});
    ASSERT_TRUE(running.open() && running.write("new", 3));
    FileReplacement::removeLeftovers(folder.fd(), "store");
    QStringList saving = names();
    saving.removeOne(QStringLiteral("store"));
    ASSERT_EQ(saving.size(), 1) << saving.join(' ').toStdString();
    EXPECT_NE(saving.front(), QStringLiteral("store.being-saved-00000000000000aa"));
    ASSERT_TRUE(running.commit()) << running.failureReason().toStdString();
    EXPECT_EQ(bytesOf(path("store")), QByteArray("new"));

    FileReplacement removed(folder.fd(), "store", current(), {});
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

namespace {

// A save of `bytes` to the target, as XmlStore makes one: false with the reason.
struct Saved {
    bool saved = false;
    bool beside = false;
    SaveTarget placed;
    QString reason;
};

Saved saveTo(int folderFd, const SaveTarget& target, const QByteArray& mark, const QByteArray& bytes,
             FileReplacementHooks hooks = {},
             FileReplacement::WithoutTurn withoutTurn = FileReplacement::WithoutTurn::Fail) {
    FileReplacement file(folderFd, "store", target, mark, std::move(hooks), withoutTurn);
    Saved outcome;
    outcome.saved = file.open() && file.write(bytes.constData(), bytes.size()) && file.commit();
    outcome.beside = file.wentBeside();
    outcome.placed = file.placed();
    outcome.reason = file.failureReason();
    return outcome;
}

} // namespace

// This copy's own file stays its own whatever the file system does to its time after the save's
// fstat (a server stamping it at close, a rename setting it, an upload landing before the next save)
// and whatever inode number it shows: saves in a row all go to the name, a store's first included.
TEST_F(FileReplacementTest, ACopysOwnFileStaysItsOwnWhateverItsTimeDoes) {
    for (const FileSystemKind& kind : FileSystemKinds) {
        SCOPED_TRACE(kind.name);
        const ModelledFileSystem fileSystem(kind.traits);
        SaveTarget target = current();
        for (int round = 0; round < 3; ++round) {
            const QByteArray mark = "mine" + QByteArray::number(round);
            const Saved saved =
                saveTo(folder.fd(), target, mark, marked(mark, "round " + QByteArray::number(round)));
            ASSERT_TRUE(saved.saved) << saved.reason.toStdString();
            EXPECT_FALSE(saved.beside);
            EXPECT_EQ(saved.placed.name, QByteArray("store"));
            target = saved.placed;
            ASSERT_TRUE(readBackUnderANewInode(path("store")));
        }
        EXPECT_EQ(bytesOf(path("store")), marked("mine2", "round 2"));
        EXPECT_EQ(names(), QStringList{QStringLiteral("store")});
        emptyTheFolder();
    }
}

// Where times move, a change by another program that keeps the size, and even the mark, is still
// seen by its bytes: an edit in place (dd conv=notrunc), a rewrite renamed over it (sed -i), an
// older copy put back with its time (cp -p). The save goes beside it.
TEST_F(FileReplacementTest, AnotherProgramsChangeOfTheSameSizeIsSeenWhereTimesMove) {
    const QByteArray ownBytes = marked("mine", "abc");
    const QByteArray olderBytes = marked("past", "abc");
    const struct {
        const char* name;
        std::function<void(const QString& store)> change;
        QByteArray others;
    } changes[] = {
        {"an edit in place",
         [](const QString& store) {
             QFile file(store);
             ASSERT_TRUE(file.open(QIODevice::ReadWrite));
             ASSERT_TRUE(file.seek(file.size() - 3));
             ASSERT_EQ(file.write("xyz"), 3);
         },
         marked("mine", "xyz")},
        {"a rewrite renamed over it",
         [](const QString& store) {
             ASSERT_TRUE(replaceByAnotherProgramsSave(store, marked("mine", "xyz")));
         },
         marked("mine", "xyz")},
        {"an older copy put back with its time",
         [&](const QString& store) {
             const timespec then = modifiedTimeOf(store);
             ASSERT_TRUE(replaceByAnotherProgramsSave(store, olderBytes));
             setModifiedTime(store, then);
         },
         olderBytes},
    };
    for (const FileSystemKind& kind : FileSystemKinds)
        for (const auto& each : changes) {
            SCOPED_TRACE(std::string(kind.name) + ", " + each.name);
            const ModelledFileSystem fileSystem(kind.traits);
            const Saved first = saveTo(folder.fd(), current(), "mine", ownBytes);
            ASSERT_TRUE(first.saved) << first.reason.toStdString();
            each.change(path("store"));
            const Saved second = saveTo(folder.fd(), first.placed, "next", marked("next", "def"),
                                        {.besideMoment = BesideMoment});
            ASSERT_TRUE(second.saved) << second.reason.toStdString();
            EXPECT_TRUE(second.beside);
            EXPECT_EQ(bytesOf(path("store")), each.others);
            EXPECT_EQ(bytesOf(path(BesideName)), marked("next", "def"));
            emptyTheFolder();
        }
}

// What stops the look at the name fails the save with the system's reason, the old file kept and
// nothing left: a read of the file that fails, this copy's own file it may no longer read. Another's
// file it may not read is another's, and the save goes beside it.
TEST_F(FileReplacementTest, ALookThatCannotReadTheFileFailsWithTheReason) {
    const struct {
        const char* name;
        bool anothersFile;
        int openFailure;
        int readFailure;
        QString reason; // empty: the save goes beside
    } cases[] = {
        {"a read that fails", false, 0, EIO, QStringLiteral("cannot read the file: ") + systemErrorText(EIO)},
        {"its own file no longer readable", false, EACCES, 0,
         QStringLiteral("cannot read the file: ") + systemErrorText(EACCES)},
        {"an open that fails", false, EIO, 0,
         QStringLiteral("cannot read the file: ") + systemErrorText(EIO)},
        {"another's file it may not read", true, EACCES, 0, {}},
    };
    for (const auto& each : cases) {
        SCOPED_TRACE(each.name);
        write(path("store"), marked("mine", "old"));
        const SaveTarget read = current();
        if (each.anothersFile) {
            ASSERT_TRUE(replaceByAnotherProgramsSave(path("store"), "another's, longer"));
        }
        const QByteArray before = bytesOf(path("store"));
        ReplacedSystemCalls calls;
        const SystemCalls beneath = calls.earlier();
        std::set<int> storeReads;
        calls->openat = [&](int at, const char* name, int flags, mode_t mode) {
            const bool theStore = QByteArray(name) == "store" && (flags & O_ACCMODE) == O_RDONLY;
            if (theStore && each.openFailure != 0) {
                errno = each.openFailure;
                return -1;
            }
            const int fd = beneath.openat(at, name, flags, mode);
            if (theStore)
                storeReads.insert(fd);
            return fd;
        };
        calls->pread = [&](int fd, void* into, size_t length, off_t offset) -> ssize_t {
            if (each.readFailure != 0 && storeReads.count(fd) > 0) {
                errno = each.readFailure;
                return -1;
            }
            return beneath.pread(fd, into, length, offset);
        };
        const Saved saved =
            saveTo(folder.fd(), read, "new", marked("new", "new"), {.besideMoment = BesideMoment});
        EXPECT_EQ(bytesOf(path("store")), before);
        if (each.reason.isEmpty()) {
            EXPECT_TRUE(saved.saved) << saved.reason.toStdString();
            EXPECT_TRUE(saved.beside);
        } else {
            EXPECT_FALSE(saved.saved);
            EXPECT_EQ(saved.reason, each.reason);
            EXPECT_EQ(names(), QStringList{QStringLiteral("store")});
        }
        emptyTheFolder();
    }
}

// The mark is read as far as the reader takes a head, however long: blanks the head holds before
// the metadata (here 17 MB) do not hide it.
TEST_F(FileReplacementTest, TheMarkIsFoundPastALongHead) {
    const QByteArray bytes = "<database>\n    <databaseInfo>" + QByteArray(17 * 1024 * 1024, ' ') +
                             "<metadata><plist version=\"1.0\"><dict><key>" + QByteArray(SaveMarkKey) +
                             "</key><string>far</string></dict></plist></metadata></databaseInfo>\n"
                             "<object type=\"X\" id=\"z1\"></object></database>\n";
    write(path("store"), bytes);
    const int fd = ::open(QFile::encodeName(path("store")).constData(), O_RDONLY | O_CLOEXEC);
    ASSERT_GE(fd, 0);
    const SaveMarkRead read = readSaveMark(fd);
    ::close(fd);
    EXPECT_EQ(read.failure, 0);
    EXPECT_EQ(read.mark, std::optional<QByteArray>("far"));
}

namespace {

// A file a quit put beside the store without the folder's turn: the moment's name and a fresh random part.
const QRegularExpression BesideWithoutTurn(QStringLiteral("^%1-[0-9a-f]{16}$").arg(QLatin1String(BesideName)));

// Takes the folder's flock as another copy's save does, and holds it while this lives.
class AnotherCopysTurn {
public:
    explicit AnotherCopysTurn(const QString& folder)
        : m_fd(::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC)) {
        EXPECT_GE(m_fd, 0);
        EXPECT_EQ(::flock(m_fd, LOCK_EX), 0);
    }
    ~AnotherCopysTurn() { ::close(m_fd); }
    AnotherCopysTurn(const AnotherCopysTurn&) = delete;
    AnotherCopysTurn& operator=(const AnotherCopysTurn&) = delete;

private:
    int m_fd;
};

constexpr std::chrono::seconds TestBound{60};

} // namespace

// A save waits for the folder's turn by the clock, up to its deadline, and goes on without one only
// where the file system gives no flock. Any other failure to open or lock the folder fails the save
// with its reason, the old file kept and nothing left. A quit's save that cannot have its turn,
// whether another copy's save holds it or the folder cannot be opened or locked, puts the store
// beside the file under a name no other save places, replacing nothing.
TEST_F(FileReplacementTest, TheFoldersTurnIsTakenOrTheSaveSaysWhy) {
    const struct {
        const char* name;
        int openFailure;
        int flockFailure;
        bool heldByAnother;
        FileReplacement::WithoutTurn withoutTurn;
        QString reason; // empty: saved
        bool beside;
    } cases[] = {
        {"the turn free", 0, 0, false, FileReplacement::WithoutTurn::Fail, {}, false},
        {"no flock on this file system", 0, ENOLCK, false, FileReplacement::WithoutTurn::Fail, {}, false},
        {"no flock on a folder (NFS)", 0, EBADF, false, FileReplacement::WithoutTurn::Fail, {}, false},
        {"too many files open", EMFILE, 0, false, FileReplacement::WithoutTurn::Fail,
         QStringLiteral("cannot lock the store's folder for the save: ") + systemErrorText(EMFILE), false},
        {"a failing flock", 0, EIO, false, FileReplacement::WithoutTurn::Fail,
         QStringLiteral("cannot lock the store's folder for the save: ") + systemErrorText(EIO), false},
        {"held by another copy's save", 0, 0, true, FileReplacement::WithoutTurn::Fail,
         QStringLiteral("another copy of Quorvantell held the store's folder for 0 seconds while it saved"),
         false},
        {"held by another copy's save at a quit",
         0,
         0,
         true,
         FileReplacement::WithoutTurn::GoBeside,
         {},
         true},
        {"too many files open at a quit", EMFILE, 0, false, FileReplacement::WithoutTurn::GoBeside, {}, true},
        {"a failing flock at a quit", 0, EIO, false, FileReplacement::WithoutTurn::GoBeside, {}, true},
        {"a folder this user may not read at a quit", EACCES, 0, false, FileReplacement::WithoutTurn::GoBeside,
         {}, true},
    };
    for (const bool unnamed : {true, false})
        for (const auto& each : cases) {
            SCOPED_TRACE(std::string(unnamed ? "unnamed, " : "named, ") + each.name);
            write(path("store"), marked("mine", "old"));
            const SaveTarget read = current();
            ModelledFileSystem fileSystem({.unnamedFiles = unnamed});
            const SystemCalls beneath = fileSystem.calls();
            fileSystem.calls().openat = [&](int at, const char* name, int flags, mode_t mode) {
                // The turn's own descriptor of the held folder; holding the folder anew still works.
                const bool theFolder =
                    at != AT_FDCWD && (flags & O_TMPFILE) != O_TMPFILE && (flags & O_DIRECTORY) != 0;
                if (theFolder && each.openFailure != 0) {
                    errno = each.openFailure;
                    return -1;
                }
                return beneath.openat(at, name, flags, mode);
            };
            fileSystem.calls().flock = [&](int fd, int operation) {
                struct stat status {};
                if (each.flockFailure != 0 && ::fstat(fd, &status) == 0 && S_ISDIR(status.st_mode)) {
                    errno = each.flockFailure;
                    return -1;
                }
                return beneath.flock(fd, operation);
            };
            const int another =
                ::open(QFile::encodeName(dir.path()).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
            ASSERT_GE(another, 0);
            if (each.heldByAnother) {
                ASSERT_EQ(::flock(another, LOCK_EX), 0);
            }
            Saved saved;
            endsWithin(TestBound, "the save", [&] {
                saved = saveTo(folder.fd(), read, "new", marked("new", "new"),
                               {.besideMoment = BesideMoment, .folderDeadline = std::chrono::milliseconds(50)},
                               each.withoutTurn);
            });
            ::close(another);
            EXPECT_EQ(saved.saved, each.reason.isEmpty()) << saved.reason.toStdString();
            EXPECT_EQ(saved.reason, each.reason);
            EXPECT_EQ(saved.beside, each.beside);
            EXPECT_EQ(bytesOf(path("store")),
                      each.reason.isEmpty() && !each.beside ? marked("new", "new") : marked("mine", "old"));
            QStringList left = names();
            EXPECT_TRUE(left.removeOne(QStringLiteral("store")));
            if (each.beside) {
                ASSERT_EQ(left.size(), 1) << left.join(' ').toStdString();
                EXPECT_TRUE(BesideWithoutTurn.match(left.front()).hasMatch()) << left.front().toStdString();
                EXPECT_EQ(bytesOf(dir.filePath(left.front())), marked("new", "new"));
            } else {
                EXPECT_TRUE(left.isEmpty()) << left.join(' ').toStdString();
            }
            emptyTheFolder();
        }
}

// A file without a name is given one before it is synced: a file system may log a file without
// links apart from the name it is given later (btrfs), and a power cut after the rename must not
// leave the name empty.
TEST_F(FileReplacementTest, AnUnnamedFileIsNamedBeforeItIsSynced) {
    write(path("store"), "old");
    ReplacedSystemCalls calls;
    const SystemCalls beneath = calls.earlier();
    std::vector<std::string> steps;
    calls->linkat = [&](int fromFolder, const char* from, int toFolder, const char* to, int flags) {
        steps.push_back("link");
        return beneath.linkat(fromFolder, from, toFolder, to, flags);
    };
    calls->fsync = [&](int fd) {
        steps.push_back("sync");
        return beneath.fsync(fd);
    };
    calls->renameat2 = [&](int fromFolder, const char* from, int toFolder, const char* to, unsigned flags) {
        steps.push_back("rename");
        return beneath.renameat2(fromFolder, from, toFolder, to, flags);
    };
    const Saved saved = saveTo(folder.fd(), current(), "new", "new");
    ASSERT_TRUE(saved.saved) << saved.reason.toStdString();
    EXPECT_EQ(steps, (std::vector<std::string>{"link", "sync", "rename"}));
}

// What a save meets in the folder's turn: a name it may only take by a plain rename, a look that
// fails there, and a turn another holder keeps.

// Where neither a rename that may not replace nor a link works (FUSE: EINVAL; exFAT: EPERM; rclone:
// EIO), a name is taken by a plain rename, which replaces whatever stands there, so it is made only
// once the name is seen free: a file of another's that arrives at the store's name after the look
// saw none (another machine's save, which takes no turn here), or a name beside that an earlier save
// took, is never replaced, and the new file goes to the next free name.
TEST_F(FileReplacementTest, APlainRenameNeverReplacesAnothersFile) {
    const QByteArray taken = BesideName;
    const struct {
        const char* name;
        bool fileAtTheRead;
        // Done after the read, before the save.
        std::function<void()> beforeTheSave;
        // Done right after the save's look at the name.
        std::function<void()> afterTheLook;
        QByteArray placedAt;
    } cases[] = {
        {"another's file arriving at the name after the look", false, [] {},
         [&] { write(path("store"), "other's"); }, taken},
        {"a name beside already taken", true,
         [&] {
             ASSERT_TRUE(replaceByAnotherProgramsSave(path("store"), "other's"));
             write(path(taken.constData()), "an earlier copy's");
         },
         [] {}, taken + "-2"},
    };
    for (const FileSystemKind& kind : FileSystemKinds)
        for (const auto& each : cases) {
            SCOPED_TRACE(std::string(kind.name) + ", " + each.name);
            if (each.fileAtTheRead)
                write(path("store"), "mine");
            const SaveTarget read = current();
            each.beforeTheSave();
            const QByteArray earlier = bytesOf(path(taken.constData()));
            const ModelledFileSystem fileSystem(kind.traits);
            const Saved saved = saveTo(folder.fd(), read, "new", "new",
                                       {.afterTheLook = each.afterTheLook, .besideMoment = BesideMoment});
            ASSERT_TRUE(saved.saved) << saved.reason.toStdString();
            EXPECT_TRUE(saved.beside);
            EXPECT_EQ(saved.placed.name, each.placedAt);
            EXPECT_EQ(bytesOf(path("store")), QByteArray("other's"));
            EXPECT_EQ(bytesOf(path(each.placedAt.constData())), QByteArray("new"));
            if (!earlier.isEmpty()) {
                EXPECT_EQ(bytesOf(path(taken.constData())), earlier);
            }
            QStringList expected{QStringLiteral("store"), QString::fromLatin1(taken)};
            if (each.placedAt != taken)
                expected << QString::fromLatin1(each.placedAt);
            EXPECT_EQ(names(), expected);
            emptyTheFolder();
        }
}

// The look in the folder's turn, right before the placing, can fail where the look at the start of
// the save did not (a network file system losing its server meanwhile): the save fails with the
// system's reason, the old file untouched and nothing put beside it, on every kind of file system.
TEST_F(FileReplacementTest, ALookInTheTurnThatFailsFailsTheSave) {
    const struct {
        const char* name;
        bool statusFails;
        bool readFails;
        QString reason;
    } cases[] = {
        {"its status", true, false,
         QStringLiteral("cannot read the status of the file: ") + systemErrorText(EIO)},
        {"its head", false, true, QStringLiteral("cannot read the file: ") + systemErrorText(EIO)},
    };
    for (const FileSystemKind& kind : FileSystemKinds)
        for (const auto& each : cases) {
            SCOPED_TRACE(std::string(kind.name) + ", " + each.name);
            write(path("store"), marked("mine", "old"));
            const SaveTarget read = current();
            ModelledFileSystem fileSystem(kind.traits);
            const SystemCalls beneath = fileSystem.calls();
            // The store's name opened for reading, from the look in the turn on.
            bool failing = false;
            std::set<int> looks;
            fileSystem.calls().openat = [&](int at, const char* name, int flags, mode_t mode) {
                const int fd = beneath.openat(at, name, flags, mode);
                if (failing && fd >= 0 && QByteArray(name) == "store" && (flags & O_ACCMODE) == O_RDONLY)
                    looks.insert(fd);
                return fd;
            };
            fileSystem.calls().fstat = [&](int fd, struct stat* status) {
                if (each.statusFails && looks.count(fd) > 0) {
                    errno = EIO;
                    return -1;
                }
                return beneath.fstat(fd, status);
            };
            fileSystem.calls().pread = [&](int fd, void* into, size_t length, off_t offset) -> ssize_t {
                if (each.readFails && looks.count(fd) > 0) {
                    errno = EIO;
                    return -1;
                }
                return beneath.pread(fd, into, length, offset);
            };
            const QByteArray bytes = marked("new", "new");
            FileReplacement file(folder.fd(), "store", read, QByteArray("new"),
                                 {.besideMoment = BesideMoment});
            ASSERT_TRUE(file.open() && file.write(bytes.constData(), bytes.size()))
                << file.failureReason().toStdString();
            failing = true;
            EXPECT_FALSE(file.commit());
            EXPECT_EQ(file.failureReason(), each.reason);
            EXPECT_FALSE(file.wasPlaced());
            EXPECT_FALSE(looks.empty()) << "the save never looked at the name in its turn";
            EXPECT_EQ(bytesOf(path("store")), marked("mine", "old"));
            EXPECT_EQ(names(), QStringList{QStringLiteral("store")});
            emptyTheFolder();
        }
}

// A save waits for the folder's turn once: where it names its file in the turn (no unnamed files) and
// then places it, the two turns share one deadline, the second waiting only for what is left, so a
// quit held up by another copy's save waits once, never twice, before it goes beside. Another holder
// keeps the turn for good (a copy stopped in a debugger): the save ends by itself all the same,
// failing with the reason, or at a quit going beside; the test bounds the wait itself, so a turn that
// never times out fails here instead of hanging the test program.
TEST_F(FileReplacementTest, ASaveWaitsForTheFoldersTurnOnce) {
    for (const bool unnamed : {true, false})
        for (const auto withoutTurn : {FileReplacement::WithoutTurn::Fail, FileReplacement::WithoutTurn::GoBeside}) {
            const bool quit = withoutTurn == FileReplacement::WithoutTurn::GoBeside;
            SCOPED_TRACE(std::string(unnamed ? "unnamed" : "named") + (quit ? ", a quit" : ", a save"));
            write(path("store"), marked("mine", "old"));
            const SaveTarget read = current();
            const ModelledFileSystem fileSystem({.unnamedFiles = unnamed});
            const AnotherCopysTurn another(dir.path());
            int waits = 0;
            Saved saved;
            endsWithin(TestBound, "the save", [&] {
                saved = saveTo(folder.fd(), read, "new", marked("new", "new"),
                               {.waitingForTheFolder = [&] { ++waits; },
                                .besideMoment = BesideMoment,
                                .folderDeadline = std::chrono::milliseconds(50)},
                               withoutTurn);
            });
            EXPECT_EQ(waits, 1);
            EXPECT_EQ(saved.saved, quit) << saved.reason.toStdString();
            EXPECT_EQ(saved.reason,
                      quit ? QString()
                           : QStringLiteral("another copy of Quorvantell held the store's folder for 0 seconds "
                                            "while it saved"));
            EXPECT_EQ(saved.beside, quit);
            EXPECT_EQ(bytesOf(path("store")), marked("mine", "old"));
            const QStringList left = names();
            ASSERT_EQ(left.size(), quit ? 2 : 1) << left.join(' ').toStdString();
            if (quit) {
                EXPECT_TRUE(BesideWithoutTurn.match(left.back()).hasMatch()) << left.back().toStdString();
            }
            emptyTheFolder();
        }
}

// A mount's type is the one the system's table of mounts gives for the device of what is open.
TEST(MountType, IsTheOneTheTableOfMountsGives) {
    const int proc = ::open("/proc/self", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    ASSERT_GE(proc, 0);
    EXPECT_EQ(systemCalls().mountType(proc), "proc");
    EXPECT_TRUE(writesInPlaceMoveTheTime(proc));
    ::close(proc);
}

// Without the folder's turn, on a file system with neither a rename that may not replace nor links (an
// rclone mount), a quit's file goes beside under a name of its own: a file another copy puts at the
// moment's name just then, in its own turn, is never renamed over.
TEST_F(FileReplacementTest, AQuitBesideWithoutTheTurnNeverReplacesAnotherCopysFile) {
    write(path("store"), marked("mine", "old"));
    const SaveTarget read = current();
    ModelledFileSystem fileSystem({.fuse = true,
                                   .unnamedFiles = false,
                                   .renameWithoutReplacing = EINVAL,
                                   .links = EIO,
                                   .timeMoves = FileSystemTraits::TimeMoves::AtRename});
    const SystemCalls beneath = fileSystem.calls();
    const QString othersBeside = path(BesideName);
    // Another copy takes the moment's name right before this save's plain rename lands.
    fileSystem.calls().renameat2 = [&](int fromFolder, const char* from, int toFolder, const char* to,
                                       unsigned flags) {
        if (flags == 0 && QByteArray(to).contains(".saved-beside-") && !QFile::exists(othersBeside))
            write(othersBeside, "another copy's");
        return beneath.renameat2(fromFolder, from, toFolder, to, flags);
    };
    const AnotherCopysTurn another(dir.path());
    Saved saved;
    endsWithin(TestBound, "the quit's save", [&] {
        saved = saveTo(folder.fd(), read, "new", marked("new", "new"),
                       {.besideMoment = BesideMoment, .folderDeadline = std::chrono::milliseconds(50)},
                       FileReplacement::WithoutTurn::GoBeside);
    });
    ASSERT_TRUE(saved.saved) << saved.reason.toStdString();
    EXPECT_TRUE(saved.beside);
    EXPECT_EQ(bytesOf(othersBeside), QByteArray("another copy's"));
    EXPECT_TRUE(BesideWithoutTurn.match(QString::fromLatin1(saved.placed.name)).hasMatch())
        << saved.placed.name.toStdString();
    EXPECT_EQ(bytesOf(path(saved.placed.name.constData())), marked("new", "new"));
    EXPECT_EQ(bytesOf(path("store")), marked("mine", "old"));
}
