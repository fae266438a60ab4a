#pragma once

#include <QByteArray>
#include <QList>
#include <fcntl.h>
#include <functional>
#include <string>
#include <sys/stat.h>
#include <sys/types.h>
#include <sys/vfs.h>

// The system calls the store's files and its lock go through, one entry a call. Each answers as the
// system does (-1 with errno set on failure), so code reads as it would calling the system. A test
// replaces entries one at a time (ReplacedSystemCalls) to model a file system: one that refuses a
// link, renames nothing open, moves a file's time after a save, or keeps flock to one view of a
// folder. Paths are relative to the folder descriptor given, AT_FDCWD for a path as it stands.
struct SystemCalls {
    std::function<int(int folder, const char* path, int flags, mode_t mode)> openat;
    std::function<int(int fd)> close;
    std::function<int(int fd, struct stat* status)> fstat;
    std::function<int(int folder, const char* path, struct stat* status, int flags)> fstatat;
    std::function<int(int fd, struct statfs* status)> fstatfs;
    std::function<ssize_t(int fd, void* into, size_t length, off_t offset)> pread;
    std::function<ssize_t(int fd, const void* from, size_t length)> write;
    std::function<ssize_t(int fd, const void* from, size_t length, off_t offset)> pwrite;
    std::function<int(int fd)> fsync;
    std::function<int(int fd, uid_t owner, gid_t group)> fchown;
    std::function<int(int fd, mode_t mode)> fchmod;
    std::function<int(int folder, const char* path, int mode, int flags)> faccessat;
    // flags 0 is a plain rename, RENAME_NOREPLACE one that never replaces.
    std::function<int(int fromFolder, const char* from, int toFolder, const char* to, unsigned flags)>
        renameat2;
    std::function<int(int fromFolder, const char* from, int toFolder, const char* to, int flags)> linkat;
    std::function<int(int folder, const char* path, int flags)> unlinkat;
    std::function<int(int fd, int operation)> flock;
    // The type of the mount the file (or folder) open at fd is on, as /proc/self/mountinfo names it
    // ("ext4", "fuse.sshfs"); empty where it cannot be told.
    std::function<std::string(int fd)> mountType;
    // The names in the folder open at fd, "." and ".." among them; fd stays open, and the listing
    // starts from the folder's first entry whatever was read through fd before.
    std::function<int(int fd, QList<QByteArray>* names)> listFolder;

    // The system's own calls.
    static SystemCalls ofTheSystem();
};

// The table in use: the system's, unless a test replaced entries.
const SystemCalls& systemCalls();

// Replaces entries of the table in use for the object's life, then puts the earlier table back.
// Set the entries before the code under test runs on any thread; `earlier()` reaches the
// calls beneath, so that an entry can fail some calls and pass the rest on.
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
