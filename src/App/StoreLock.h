#pragma once

#include <QDateTime>
#include <QString>
#include <functional>
#include <sys/stat.h>

// One running copy per store: a lock file beside the store file, named after it, held for as long
// as the program runs. It is taken for the file the store's path leads to (StoreLocation), so that
// copies reaching one file by different links meet at one lock.
// Two copies on one store would each save their whole store over the other's, so a copy that
// cannot take the lock does not open the store at all. A copy that still runs keeps its lock
// however long it runs; the lock of one that was killed is taken over, and so is a lock file that
// names no holder once it is old enough that no copy can still be writing it. A running copy holds
// its lock file's flock, so a lock nobody holds that way is no running copy's: in a PID namespace
// every copy may start as the same process, and one naming this process is then taken over too.
// A lock file is removed only by a holder of its flock, and only while it is still the file at the
// path: neither a copy that quits nor one taking a lock over ever removes a lock another copy made.
// The file says what QLockFile writes, so that older copies, which read it so, respect it, and the
// PID namespace its process number means something in.
class StoreLock {
public:
    enum class Outcome {
        Taken,         // this copy holds the store
        HeldByAnother, // another copy on this machine holds it (holderPid; 0 while it starts)
        HeldElsewhere, // a copy on another host holds it (holderHost)
        Unavailable,   // no lock can be made (failureReason)
        Unremovable,   // a copy that no longer runs left it, and it cannot be removed (failureReason)
        Unverifiable   // the file system cannot tell whether its holder still holds it (failureReason)
    };

    explicit StoreLock(const QString& path);
    ~StoreLock() { release(); }
    StoreLock(const StoreLock&) = delete;
    StoreLock& operator=(const StoreLock&) = delete;

    // Makes the folder when needed and takes the lock without waiting.
    Outcome take();
    // Gives the lock up at once (it is given up with the object too): its file is removed while
    // its flock is still held, and only if it is still the one at the path.
    void release();

    const QString& path() const { return m_path; }
    // The holder found by the last take: its process on this machine, or the host it runs on.
    qint64 holderPid() const { return m_holderPid; }
    const QString& holderHost() const { return m_holderHost; }
    // Why the last take could make no lock, in the system's words ("No space left on device"),
    // or what stands at the lock's path instead of a lock file; or why a dead copy's lock could
    // not be removed ("Permission denied"); or why no holder of it can be checked ("No locks
    // available").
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
    // Gone: removed, or no lock file stands at the path any more. Held: someone holds its flock.
    // Kept: not abandoned, replaced meanwhile, or being removed by another copy. Failed: it
    // cannot be removed (failureReason). Unverifiable: no flock can be taken on this file system,
    // and nothing else tells that its holder has ended (failureReason).
    enum class Removal { Gone, Held, Kept, Failed, Unverifiable };
    // Whether a lock file that no running copy seems to hold was left by one, judged on a
    // descriptor of it: certainly (whoever holds its flock), or only if nobody holds its flock.
    enum class Abandoned { No, IfUnheld, Certainly };
    using Abandonment = std::function<Abandoned(int fd, const struct stat& opened)>;

    Making makeLockFile();
    Attempt judgeExistingLock(Outcome* outcome);
    bool readHolder();
    Attempt takeOverUnheld(const Abandonment& isAbandoned, Attempt whenHeld, Outcome* outcome);
    Removal removeIfNobodyHolds(const Abandonment& isAbandoned);
    Removal removeOpened(int fd, const Abandonment& isAbandoned);
    Removal unverifiable(int error);
    Outcome afterLookingAgain(Outcome outcome);
    Outcome unavailable(const QString& reason);

    QString m_folder;
    QString m_path;
    int m_fd = -1; // the lock file this copy made and holds
    qint64 m_holderPid = 0;
    QString m_holderHost;
    QString m_failureReason;
};
