#pragma once

#include "FileDescriptor.h"
#include "StoreLockCheck.h"

#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <mutex>

// One running copy per store: a lock file beside the store file, named after it, held for as long
// as the program runs. It is taken for the file the store's path leads to (StoreLocation), so that
// copies reaching one file by different links meet at one lock.
// Two copies on one store would each save their whole store over the other's, so a copy that
// cannot take the lock does not open the store at all. A lock is judged by what holds it: a running
// copy holds its lock file's flock from the moment it makes the file, so where the file system
// gives flock, a lock whose flock nobody holds is a dead copy's, whatever process its number names
// now (a number used again, an earlier boot, a zombie, process 1 of another PID namespace). Where
// there is no flock, a lock is taken for a dead copy's only where that is certain: written in an
// earlier boot of this machine, or naming a process of this very PID namespace that has ended or
// runs another program. A copy holding its lock without flock says so in the file, and every copy
// judges that lock so, its own flock working or not. So is a lock reached, or held, through any file
// system but a local disk's (its holder says so too): FUSE keeps a flock on its own inode, overlayfs
// apart from its upper folder, NFS and SMB apart from a local folder a loopback mount shows, so copies
// coming to the folder another way never see it. A free flock is trusted only on local disks.
// A lock belongs to the machine that wrote it, as its boot and machine lines tell (a container
// names a host of its own on the same kernel); another machine's numbers mean nothing here, so its
// lock is respected, or where flock cannot tell, refused as unverifiable.
// A lock file is known by what it holds, its own random line last, never by device and inode
// numbers, which FUSE and network file systems share between files. A copy checks, once it has
// named itself in its new file, that the file at the path holds its lines: held up meanwhile, it may
// find its file removed as nobody's and another copy's made there. Where the file system is no local
// disk it checks once more a moment later, since an exclusive create there may not be exclusive. A lock file
// is removed only by a copy that judged it so, under the removal lock older copies use, and only while the
// file at the path still holds what was judged: neither a copy that quits nor one taking a lock over ever
// removes a lock another copy made; where no removal lock can be had, a dead lock stays. A file is
// removed however the file system treats a file that is open: while held, or (SMB) once closed.
// The file says what QLockFile writes, so that older copies, which read it so, respect it, and the
// PID namespace its process number means something in.
class StoreLock {
public:
    enum class Outcome {
        Taken,         // this copy holds the store
        HeldByAnother, // another copy on this machine holds it (holderPid, where its number means it
                       // here; holderInAnotherPidNamespace)
        HeldElsewhere, // a copy on another machine or host holds it, as far as can be told here
                       // (holderHost: the host name it wrote, which may be this one's)
        Unavailable,   // no lock can be made (failureReason)
        Unremovable,   // a copy that no longer runs left it, and it cannot be removed (failureReason):
                       // blockingFile is the lock, or the removal lock (<lock>.rmlock) where no removal
                       // lock can be had and so the dead lock is left in place
        Unverifiable,  // the file system cannot tell whether the holder of blockingFile still holds it:
                       // no flock, or one that failed (EIO), and nothing certain (failureReason)
        Unreadable     // the lock file cannot be read, so its holder cannot be judged (failureReason)
    };

    // processes: where the processes a lock names are looked up, /proc or a folder laid out as it is.
    explicit StoreLock(const QString& path, const QByteArray& processes = QByteArrayLiteral("/proc"));
    ~StoreLock();
    StoreLock(const StoreLock&) = delete;
    StoreLock& operator=(const StoreLock&) = delete;

    // Makes the folder when needed and takes the lock without waiting.
    Outcome take();
    // Gives the lock up at once (it is given up with the object too): its file is removed while
    // its flock is still held, or, where the file system removes no open file, once it is closed;
    // and only while the file at the path holds this copy's lines.
    void release();
    // Whether the lock at its path is still this copy's (StoreLockChecker), read through the path:
    // Ours where the file there holds exactly this copy's lines (held again through the path where
    // the held descriptor's mount went away: ENOTCONN, ESTALE, ENODEV, EIO); where nothing stands
    // there, taken again as at a start with mayTakeAgain (TakenAgain, or Another where another copy
    // has it by then), else Missing; Another for another's lines; Unreachable, with the system's
    // reason, where the file cannot be read. Safe to call from the store's writing thread.
    LockCheck check(bool mayTakeAgain);

    const QString& path() const { return m_path; }
    // The holder found by the last take: its process on this machine (only where the number means
    // that holder in this PID namespace), a copy in another PID namespace (a container or sandbox),
    // or the host it runs on.
    qint64 holderPid() const { return m_holderPid; }
    bool holderInAnotherPidNamespace() const { return m_holderInAnotherPidNamespace; }
    const QString& holderHost() const { return m_holderHost; }
    // The last take saw a running holder: the lock's flock is held (by holderPid where /proc/locks
    // names it, a nameless lock included), or its process runs this program where no flock tells. A
    // user told to remove the lock file then would let a second copy in beside the running one.
    bool holderSeen() const { return m_holderSeen; }
    // The file a user would remove if no copy runs: the lock, or the removal lock older copies use
    // (<lock>.rmlock) where a copy killed while it took a lock over left one that cannot be judged,
    // or where no removal lock can be had (another account's, a folder, one that cannot be made or
    // removed) and so a dead copy's lock is left in place.
    const QString& blockingFile() const { return m_blockingFile; }
    // Why the last take could make no lock, in the system's words ("No space left on device"),
    // or what stands at the lock's path instead of a lock file; or why a dead copy's lock could
    // not be removed ("Permission denied"), or no removal lock had (also "it is a folder, not a
    // regular file"); or why no holder of it can be checked ("No locks available", "Input/output
    // error"); or why the lock file cannot be read.
    const QString& failureReason() const { return m_failureReason; }

    // The lock of the store file at storeFile: beside it, its name and ".lock".
    static QString pathFor(const QString& storeFile) { return storeFile + QStringLiteral(".lock"); }

    // A lock file that names no holder is left by a copy that ended before it wrote its name, or
    // is being written by one that is starting: it is stale once it was last changed before this
    // boot or longer ago than a starting copy takes to write it (or as long after now).
    static bool isStaleWithoutHolder(const QDateTime& changed, const QDateTime& now, const QDateTime& boot);
    static constexpr qint64 StartingSeconds = 10;

    // Makes the folder and any missing folder above it: 0, or the system's error number for the
    // first that could not be made (ENOTDIR when something else stands where one should be).
    static int makeFolders(const QByteArray& path);

private:
    enum class Attempt { Done, TryAgain, LookAgainSoon };
    enum class Making { Made, Exists, Failed };

    // take, with m_mutex held.
    Outcome takeHeld();
    bool heldDescriptorIsDead() const;
    bool reachedByItsPlaceAgain(int lookFailure);
    LockCheck heldAgain();
    LockCheck takenAgain();
    Making makeLockFile();
    Attempt judgeExistingLock(Outcome* outcome);
    // file is closed where the lock was removed.
    Attempt judgeOpened(FileDescriptor& file, Outcome* outcome);
    Attempt removeAbandoned(FileDescriptor& file, bool judgedByFlock, Outcome* outcome);
    Attempt unreadable(int error, Outcome* outcome);
    Attempt unremovable(const QString& reason, Outcome* outcome);
    Attempt unverifiable(const QString& blocking, const QString& reason, Outcome* outcome);
    void removeEndedRemovalLock() const;
    // Each look at a lock tells of the holder it finds, and of no earlier one.
    void forgetLastFinding();
    Outcome afterLookingAgain(Outcome outcome);
    Outcome unavailable(const QString& reason);
    QString removalLockPath() const { return m_path + QStringLiteral(".rmlock"); }

    QString m_folder;
    QString m_path;
    // The lock's path as the folder's own path names it (m_path is reached through the folder held
    // open): where that folder's mount went away, the lock is reached by this path from then on.
    QString m_placePath;
    QByteArray m_processes;
    // Guards the lock held: the store's writing thread checks it while the main thread may quit.
    std::mutex m_mutex;
    FileDescriptor m_file; // the lock file this copy made and holds
    QByteArray m_identity; // its own line
    QByteArray m_contents; // what it holds
    qint64 m_holderPid = 0;
    bool m_holderInAnotherPidNamespace = false;
    bool m_holderSeen = false;
    QString m_holderHost;
    QString m_blockingFile;
    QString m_failureReason;
};
