#pragma once

#include <QByteArray>
#include <QList>
#include <atomic>
#include <fcntl.h>
#include <functional>
#include <string>
#include <type_traits>
#include <utility>
#include <sys/stat.h>
#include <sys/types.h>
#include <sys/vfs.h>

// Waits until `inside` is 0, saying on the standard error once where that takes long (a test's call
// that waits on the very thread that retires it would never end).
void waitUntilNoneInside(const std::atomic<int>& inside);

// One entry of the table below: the system's call, or one a test put in its place. An entry whose test
// ended (ReplacedSystemCalls::~ReplacedSystemCalls) is retired: every later call goes to the same entry
// of the table beneath, and the retirement waits for the calls already inside the test's own, so that
// a try left running on a thread of its own never runs a test's call once that test has ended.
template <typename Signature> class SystemCall;
template <typename Result, typename... Arguments> class SystemCall<Result(Arguments...)> {
    // A callable that answers as the call does, other than an entry itself.
    template <typename Callable>
    using AnyCall = std::enable_if_t<!std::is_same_v<std::decay_t<Callable>, SystemCall> &&
                                     std::is_invocable_r_v<Result, Callable&, Arguments...>>;

public:
    SystemCall() = default;
    SystemCall(const SystemCall& other) : m_call(other.m_call) {}
    SystemCall& operator=(const SystemCall& other) {
        m_call = other.m_call;
        return *this;
    }
    template <typename Callable, typename = AnyCall<Callable>>
    SystemCall(Callable&& call) : m_call(std::forward<Callable>(call)) {}
    template <typename Callable, typename = AnyCall<Callable>> SystemCall& operator=(Callable&& call) {
        m_call = std::forward<Callable>(call);
        return *this;
    }

    Result operator()(Arguments... arguments) const {
        // Counted in before the look at the retirement, which sets it before it counts those inside:
        // one of the two always sees the other.
        m_inside.fetch_add(1);
        const Inside inside{m_inside};
        if (const SystemCall* beneath = m_beneath.load())
            return (*beneath)(arguments...);
        return m_call(arguments...);
    }

    // Every later call goes to `beneath`; returns once no call is inside this entry's own, which it
    // then lets go of (a test's call and what it holds).
    void retireOnto(const SystemCall& beneath) {
        m_beneath.store(&beneath);
        waitUntilNoneInside(m_inside);
        m_call = nullptr;
    }

private:
    struct Inside {
        std::atomic<int>& count;
        ~Inside() { count.fetch_sub(1); }
    };

    std::function<Result(Arguments...)> m_call;
    mutable std::atomic<int> m_inside{0};
    std::atomic<const SystemCall*> m_beneath{nullptr};
};

// The system calls the store's files and its lock go through, one entry a call. Each answers as the
// system does (-1 with errno set on failure), so code reads as it would calling the system. A test
// replaces entries one at a time (ReplacedSystemCalls) to model a file system: one that refuses a
// link, renames nothing open, moves a file's time after a save, or keeps flock to one view of a
// folder. Paths are relative to the folder descriptor given, AT_FDCWD for a path as it stands.
struct SystemCalls {
    SystemCall<int(int folder, const char* path, int flags, mode_t mode)> openat;
    SystemCall<int(int fd)> close;
    SystemCall<int(int fd, struct stat* status)> fstat;
    SystemCall<int(int folder, const char* path, struct stat* status, int flags)> fstatat;
    SystemCall<int(int fd, struct statfs* status)> fstatfs;
    SystemCall<ssize_t(int fd, void* into, size_t length, off_t offset)> pread;
    SystemCall<ssize_t(int fd, const void* from, size_t length)> write;
    SystemCall<ssize_t(int fd, const void* from, size_t length, off_t offset)> pwrite;
    SystemCall<int(int fd)> fsync;
    SystemCall<int(int fd, uid_t owner, gid_t group)> fchown;
    SystemCall<int(int fd, mode_t mode)> fchmod;
    SystemCall<int(int folder, const char* path, int mode, int flags)> faccessat;
    // flags 0 is a plain rename, RENAME_NOREPLACE one that never replaces.
    SystemCall<int(int fromFolder, const char* from, int toFolder, const char* to, unsigned flags)> renameat2;
    SystemCall<int(int fromFolder, const char* from, int toFolder, const char* to, int flags)> linkat;
    SystemCall<int(int folder, const char* path, int flags)> unlinkat;
    SystemCall<int(int fd, int operation)> flock;
    // The type of the mount the file (or folder) open at fd is on, as /proc/self/mountinfo names it
    // ("ext4", "fuse.sshfs"); empty where it cannot be told.
    SystemCall<std::string(int fd)> mountType;
    // The names in the folder open at fd, "." and ".." among them; fd stays open, and the listing
    // starts from the folder's first entry whatever was read through fd before.
    SystemCall<int(int fd, QList<QByteArray>* names)> listFolder;

    // The system's own calls.
    static SystemCalls ofTheSystem();
};

// The table in use: the system's, unless a test replaced entries.
const SystemCalls& systemCalls();

// Replaces entries of the table in use for the object's life, then puts the earlier table back.
// Set the entries before the code under test runs on any thread; `earlier()` reaches the
// calls beneath, so that an entry can fail some calls and pass the rest on. Its end waits until no
// call is inside the test's entries; a thread that still holds the table (a try the program left to
// itself) reaches the earlier table's calls through it from then on: the table itself is never freed.
class ReplacedSystemCalls {
public:
    ReplacedSystemCalls();
    ~ReplacedSystemCalls();
    ReplacedSystemCalls(const ReplacedSystemCalls&) = delete;
    ReplacedSystemCalls& operator=(const ReplacedSystemCalls&) = delete;

    SystemCalls* operator->();
    SystemCalls& calls();
    // The table as it was before this replacement.
    const SystemCalls& earlier() const { return *m_earlier; }

private:
    SystemCalls* m_earlier;
    SystemCalls* m_table;
};

// What flock answers where the file system gives none: NFS without its lock service (ENOLCK), NFS
// on a folder (EBADF, as its locks need a file open for writing), SMB and some FUSE mounts
// (EOPNOTSUPP), others (EINVAL, ENOSYS). Anything else (EIO) is a failure, not an absence.
bool meansNoFlock(int errorNumber);

// What a step answers where the mount of what it acts on went away (a share's FUSE client ended, a
// server forgot the file): ENOTCONN, ESTALE, ENODEV, or EIO.
bool meansMountGone(int errorNumber);

// Whether flock on files of the folder (or file) open at fd is the whole machine's, so that a free
// one proves that no copy on this machine holds the file, whichever way it came. Only the file
// systems statfs names as local disks keep it so (ext2/3/4, xfs, btrfs, tmpfs, f2fs, bcachefs, zfs,
// the kernel's own FAT, exFAT and NTFS). Everywhere else it may reach one way to the folder only: FUSE
// keeps it on its own inode (another mount of the share, a bind view and its source, a pool and its
// branch), overlayfs apart from its upper folder, NFS and SMB apart from the local folder a loopback
// mount shows. Where statfs fails nothing is known, and it counts as not the machine's.
bool flockIsMachineWide(int fd);

// Whether the file (or folder) open at fd is on a local disk, as statfs tells: the file systems named
// above, whose flock is the whole machine's. A network or FUSE file system, or one statfs does not
// answer for, is not: a share may stop answering, and a call on it then never returns.
bool isOnLocalDisk(int fd);

// Whether the file (or folder) open at fd is on a FUSE file system, as statfs tells: there times
// may move after a save (a server stamping them, an upload landing) and flock reaches one view only.
bool isOnFuse(int fd);

// Whether a write in place moves the modification time of a file on the mount of the file (or
// folder) open at fd. FAT through fusefat keeps the time the file was made or renamed with, so
// there an edit in place that keeps the size shows only in the bytes.
bool writesInPlaceMoveTheTime(int fd);
