#include "StoreLock.h"

#include "FileKind.h"
#include "ResolvedPath.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QFile>
#include <QFileInfo>
#include <QSysInfo>
#include <QThread>
#include <cerrno>
#include <climits>
#include <csignal>
#include <ctime>
#include <fcntl.h>
#include <mutex>
#include <set>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>
#include <utility>

namespace {

// Looks at the lock again after it came or went between two steps, a few times at most.
constexpr int Attempts = 4;
// How long a lock that names no live holder is looked at again: another copy starting at the same
// moment may be taking it over from a dead one, or writing its name into it.
constexpr int TakeOverMilliseconds = 2000;
constexpr int LookAgainMilliseconds = 20;
// A lock file's lines are short: no more is read, whatever stands there.
constexpr qsizetype LockFileBytesRead = 4096;
// Linux numbers no process above this (PID_MAX_LIMIT): a larger number names nobody.
constexpr qint64 LargestProcessNumber = 4'194'304;
// How often a flock a signal interrupted is tried again.
constexpr int FlockAttempts = 8;
// The line a copy holding its lock file without flock adds after QLockFile's and the namespace's.
const QByteArray NoFlockMark = QByteArrayLiteral("no-flock");

QDateTime changedAt(const struct stat& status) {
    return QDateTime::fromMSecsSinceEpoch(
        qint64(status.st_mtim.tv_sec) * 1000 + status.st_mtim.tv_nsec / 1'000'000, Qt::UTC);
}

QDateTime bootTime(const QDateTime& now) {
    timespec sinceBoot{};
    if (::clock_gettime(CLOCK_BOOTTIME, &sinceBoot) != 0)
        return QDateTime::fromMSecsSinceEpoch(0, Qt::UTC);
    return now.addMSecs(-(qint64(sinceBoot.tv_sec) * 1000 + sinceBoot.tv_nsec / 1'000'000));
}

bool isRunning(qint64 pid) {
    return ::kill(pid_t(pid), 0) == 0 || errno == EPERM;
}

bool sameFile(const struct stat& a, const struct stat& b) {
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

bool isStillAt(const QByteArray& name, const struct stat& file) {
    struct stat atPath {};
    return ::lstat(name.constData(), &atPath) == 0 && sameFile(file, atPath);
}

// NFS without its lock service answers ENOLCK, some FUSE and SMB mounts EOPNOTSUPP: there a lock
// file stands for its holder by being there.
bool isFlockUnsupported(int error) {
    return error == ENOLCK || error == EOPNOTSUPP;
}

int flockOnce(int fd, int operation, const StoreLockFaults& faults) {
    if (faults.flockFailure != 0)
        return faults.flockFailure;
    if (faults.flockFault)
        if (const int failure = faults.flockFault(fd, operation))
            return failure;
    return ::flock(fd, operation) == 0 ? 0 : errno;
}

// 0, or the system's error number. A call a signal interrupted is made again at once, a few times
// at most: only a held flock (EWOULDBLOCK) means a holder, and only ENOLCK or EOPNOTSUPP none.
int flockFailure(int fd, int operation, const StoreLockFaults& faults) {
    int failure = EINTR;
    for (int attempt = 0; attempt < FlockAttempts && failure == EINTR; ++attempt)
        failure = flockOnce(fd, operation, faults);
    return failure;
}

QByteArray linkTarget(const QByteArray& link) {
    char target[PATH_MAX];
    const ssize_t length = ::readlink(link.constData(), target, sizeof target);
    return length > 0 ? QByteArray(target, length) : QByteArray();
}

// The start of a small file (a lock file, one of /proc's); empty when it cannot be read.
QByteArray startOf(int fd) {
    QByteArray start(LockFileBytesRead, Qt::Uninitialized);
    const ssize_t length = ::pread(fd, start.data(), size_t(start.size()), 0);
    start.truncate(length > 0 ? qsizetype(length) : 0);
    return start;
}

QByteArray startOfFile(const QByteArray& name) {
    const int fd = ::open(name.constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return {};
    QByteArray start = startOf(fd);
    ::close(fd);
    return start;
}

// As the system names this process's PID namespace ("pid:[4026531836]"); empty without /proc.
QByteArray pidNamespace() {
    return linkTarget("/proc/self/ns/pid");
}

// The name QLockFile gives a process ("self" or a number): its program file's, which older copies
// compare with the running process's to tell whether the one a lock names is still theirs. Empty
// where it cannot be told (another user's process, one that has ended).
QByteArray programOf(const QByteArray& process) {
    QByteArray program = linkTarget("/proc/" + process + "/exe");
    const QByteArray deleted(" (deleted)");
    if (program.endsWith(deleted))
        program.chop(deleted.size());
    return program.mid(program.lastIndexOf('/') + 1);
}

// QLockFile's lines, which older copies read (process, program, host, machine, boot), and the PID
// namespace the process number means something in. A copy that holds the file without flock says
// so, and why, on one more line: a copy whose flock works then judges it by what is certain, since
// its free flock tells nothing.
QByteArray lockFileContents(int noFlockBecause) {
    QByteArray contents = QByteArray::number(QCoreApplication::applicationPid()) + '\n' + programOf("self") +
                          '\n' + QSysInfo::machineHostName().toUtf8() + '\n' + QSysInfo::machineUniqueId() +
                          '\n' + QSysInfo::bootUniqueId() + '\n' + pidNamespace() + '\n';
    if (noFlockBecause != 0)
        contents += NoFlockMark + ' ' + QByteArray::number(noFlockBecause) + '\n';
    return contents;
}

// The error a holder without flock wrote, ENOLCK where it gave none it knows; 0 where it has flock.
int noFlockBecauseIn(const QByteArray& line) {
    if (line != NoFlockMark && !line.startsWith(NoFlockMark + ' '))
        return 0;
    bool isNumber = false;
    const int error = line.mid(NoFlockMark.size()).trimmed().toInt(&isNumber);
    return isNumber && error > 0 ? error : ENOLCK;
}

// 0, or the system's error number: a write cut short stands for a full disk.
int writeWhole(int fd, const QByteArray& bytes) {
    const ssize_t written = ::pwrite(fd, bytes.constData(), size_t(bytes.size()), 0);
    return written < 0 ? errno : written < bytes.size() ? ENOSPC : 0;
}

// What a lock file says. It names nobody where its first line is not a process number.
struct LockHolder {
    qint64 pid = 0;
    QByteArray program;
    QString host;
    QByteArray machine;
    QByteArray boot;
    QByteArray pidNamespace;
    // Held without flock, for this reason: 0 where its holder holds its flock.
    int noFlockBecause = 0;
};

LockHolder holderNamedIn(int fd) {
    const QList<QByteArray> lines = startOf(fd).split('\n');
    bool isNumber = false;
    const qint64 pid = lines.value(0).toLongLong(&isNumber);
    if (!isNumber || pid <= 0 || pid > LargestProcessNumber)
        return {};
    return {pid,
            lines.value(1),
            QString::fromUtf8(lines.value(2)),
            lines.value(3),
            lines.value(4),
            lines.value(5),
            noFlockBecauseIn(lines.value(6))};
}

// Where a lock was written. Its boot line tells best: a copy in a container has a host name of its
// own on the same kernel, and a machine's host name may have changed since an earlier boot. Only a
// lock without machine and boot lines (an older copy's) is placed by its host name.
enum class Origin { Here, EarlierBoot, AnotherMachine, AnotherHost };

Origin originOf(const LockHolder& named) {
    const QByteArray boot = QSysInfo::bootUniqueId();
    const QByteArray machine = QSysInfo::machineUniqueId();
    const bool bootsKnown = !named.boot.isEmpty() && !boot.isEmpty();
    if (bootsKnown && named.boot == boot) // this very kernel wrote it
        return Origin::Here;
    if (bootsKnown && !named.machine.isEmpty() && !machine.isEmpty())
        return named.machine == machine ? Origin::EarlierBoot : Origin::AnotherMachine;
    return !named.host.isEmpty() && named.host != QSysInfo::machineHostName() ? Origin::AnotherHost
                                                                              : Origin::Here;
}

// A process number means the same here only when it was written in this very PID namespace.
bool writtenInThisPidNamespace(const LockHolder& holder) {
    const QByteArray here = pidNamespace();
    return !here.isEmpty() && holder.pidNamespace == here;
}

// A zombie has ended: only its parent's reaping is left of it.
bool hasEnded(qint64 pid) {
    if (!isRunning(pid))
        return true;
    const QByteArray status = startOfFile("/proc/" + QByteArray::number(pid) + "/stat");
    const qsizetype state = status.lastIndexOf(") ") + 2;
    return state >= 2 && state < status.size() && (status.at(state) == 'Z' || status.at(state) == 'X');
}

// The process holding the file's flock, as this PID namespace numbers it ("1: FLOCK ADVISORY WRITE
// 4242 08:02:1311 0 EOF"); 0 where none is shown, or the holder is not seen from here.
qint64 flockHolderOf(const struct stat& file) {
    QFile locks(QStringLiteral("/proc/locks"));
    if (!locks.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray& line : locks.readAll().split('\n')) {
        const QList<QByteArray> fields = line.simplified().split(' ');
        if (fields.size() < 6 || fields[1] != "FLOCK" || fields[3] != "WRITE")
            continue;
        const QList<QByteArray> device = fields[5].split(':');
        if (device.size() == 3 && device[0].toUInt(nullptr, 16) == major(file.st_dev) &&
            device[1].toUInt(nullptr, 16) == minor(file.st_dev) && device[2].toULongLong() == file.st_ino)
            return fields[4].toLongLong();
    }
    return 0;
}

// The lock files this process holds. Without flock, only this tells a lock naming this very
// process from a killed copy's that had the same number in this namespace.
class HeldHere {
public:
    static void add(const struct stat& file) {
        const std::lock_guard<std::mutex> guard(mutex());
        files().insert(key(file));
    }
    static void remove(const struct stat& file) {
        const std::lock_guard<std::mutex> guard(mutex());
        files().erase(key(file));
    }
    static bool contains(const struct stat& file) {
        const std::lock_guard<std::mutex> guard(mutex());
        return files().count(key(file)) > 0;
    }

private:
    using Key = std::pair<dev_t, ino_t>;
    static Key key(const struct stat& file) { return {file.st_dev, file.st_ino}; }
    static std::mutex& mutex() {
        static std::mutex guard;
        return guard;
    }
    static std::set<Key>& files() {
        static std::set<Key> held;
        return held;
    }
};

// Running: a copy holds it, or (named) runs. Starting: a copy is making it and names itself soon.
// Ended: certainly nobody's. Unknown: nothing here tells. Elsewhere: a copy on another machine or
// host wrote it, whose numbers mean nothing here: it is respected.
enum class Holder { Running, Starting, Ended, Unknown, Elsewhere };

// Where no flock tells, only what is certain counts as ended: the lock of an earlier boot of this
// machine, or one naming a process of this very namespace that has ended or runs another program.
// Another machine's numbers tell nothing here, whatever host name it wrote.
Holder judgedWithoutFlock(const LockHolder& named, const struct stat& opened) {
    if (named.pid == 0) {
        const QDateTime now = QDateTime::currentDateTimeUtc();
        return StoreLock::isStaleWithoutHolder(changedAt(opened), now, bootTime(now)) ? Holder::Ended
                                                                                      : Holder::Starting;
    }
    switch (originOf(named)) {
    case Origin::EarlierBoot:
        return Holder::Ended;
    case Origin::AnotherMachine:
    case Origin::AnotherHost:
        return Holder::Unknown;
    case Origin::Here:
        break;
    }
    if (!writtenInThisPidNamespace(named))
        return Holder::Unknown;
    if (named.pid == QCoreApplication::applicationPid())
        return HeldHere::contains(opened) ? Holder::Running : Holder::Ended;
    if (hasEnded(named.pid))
        return Holder::Ended;
    const QByteArray running = programOf(QByteArray::number(named.pid));
    return !running.isEmpty() && !named.program.isEmpty() && running != named.program ? Holder::Ended
                                                                                      : Holder::Running;
}

// Found ended, and judged again as it is now right before it is removed: a copy held up while it
// made it may have named itself in it since, and one without flock may have said so (its free flock
// told nothing then).
bool stillEnded(int fd, bool judgedByFlock) {
    const LockHolder named = holderNamedIn(fd);
    if (judgedByFlock && named.noFlockBecause == 0)
        return true;
    struct stat now {};
    return ::fstat(fd, &now) == 0 && judgedWithoutFlock(named, now) == Holder::Ended;
}

struct Judgement {
    Holder holder = Holder::Unknown;
    // Its flock is held: a running holder is seen.
    bool flockHeld = false;
    // Why no flock tells (none here, its holder had none, or the call failed); 0 where it told.
    int uncheckedBecause = 0;
};

// How a lock file opened at fd stands. Where the file system gives flock, its flock tells: a copy
// holds it from the moment it makes the file, unless the file says its holder had none. A free one
// is held here (operation: shared, so that copies judging at once do not take each other for
// holders; whole, so that only one copy removes it) until the descriptor is closed. A held flock
// means a running holder, whatever the file says. Another machine's lock is respected where
// flock works (on some network file systems it is this machine's only), and cannot be checked
// where it does not.
Judgement judged(int fd, const struct stat& opened, const LockHolder& named, int operation,
                 const StoreLockFaults& faults) {
    const Origin origin = originOf(named);
    if (origin == Origin::AnotherHost)
        return {Holder::Elsewhere};
    const bool elsewhere = origin == Origin::AnotherMachine;
    const int failure = flockFailure(fd, operation, faults);
    if (failure == EWOULDBLOCK)
        return {elsewhere ? Holder::Elsewhere : named.pid > 0 ? Holder::Running : Holder::Starting, true};
    if (failure != 0 && !isFlockUnsupported(failure))
        return {Holder::Unknown, false, failure};
    const int unchecked = failure != 0 ? failure : named.noFlockBecause;
    if (unchecked == 0)
        return {elsewhere ? Holder::Elsewhere : Holder::Ended};
    return {judgedWithoutFlock(named, opened), false, unchecked};
}

enum class Unlinked { Removed, Gone, Replaced, Failed };

// Removes the file at name only while it is still the one held (same device and inode); Failed
// leaves the system's error number in errno.
Unlinked unlinkIfStillAt(const QByteArray& name, const struct stat& held) {
    struct stat atPath {};
    if (::lstat(name.constData(), &atPath) != 0)
        return errno == ENOENT ? Unlinked::Gone : Unlinked::Replaced;
    if (!sameFile(held, atPath))
        return Unlinked::Replaced;
    if (::unlink(name.constData()) == 0)
        return Unlinked::Removed;
    return errno == ENOENT ? Unlinked::Gone : Unlinked::Failed;
}

// 0, or the system's error number.
int statusOfMade(int fd, struct stat* made, const StoreLockFaults& faults) {
    if (faults.fstatFailure != 0)
        return faults.fstatFailure;
    return ::fstat(fd, made) == 0 ? 0 : errno;
}

// A file this copy has just made, whose status fstat did not give, is removed all the same: found
// by its descriptor's name in /proc, or, without it, only while an empty regular file stands there.
void removeMadeWithoutStatus(const QByteArray& name, int fd, const StoreLockFaults& faults) {
    struct stat made {};
    if (!faults.noStatusThroughProc &&
        ::stat(("/proc/self/fd/" + QByteArray::number(fd)).constData(), &made) == 0) {
        unlinkIfStillAt(name, made);
        return;
    }
    struct stat atPath {};
    if (::lstat(name.constData(), &atPath) == 0 && S_ISREG(atPath.st_mode) && atPath.st_size == 0)
        ::unlink(name.constData());
}

struct Holding {
    enum class Result { Held, Lost, Failed };
    Result result = Result::Failed;
    // Failed: why. Held: why it is held without flock (0 where with it).
    int error = 0;
};

// A file this copy has just made (O_EXCL), held as a running copy holds its lock: its flock taken
// before it names its holder, so that a copy judging it meanwhile finds it held and waits for the
// name. A copy held up between the making and the flock (stopped, in a debugger, on a suspended
// machine) may find its file removed as nobody's meanwhile and another copy's made there: it holds
// nothing then (Lost). Without flock the name stands for the hold, and is checked so. A file that
// cannot be held is removed, and nothing is left of it.
Holding holdMade(const QByteArray& name, int fd, struct stat* made, const StoreLockFaults& faults) {
    if (const int failure = statusOfMade(fd, made, faults)) {
        removeMadeWithoutStatus(name, fd, faults);
        return {Holding::Result::Failed, failure};
    }
    const int flockFailed = flockFailure(fd, LOCK_EX | LOCK_NB, faults);
    // Being judged by another copy at this moment: it is nobody's, and that copy removes it.
    if (flockFailed == EWOULDBLOCK)
        return {Holding::Result::Lost};
    if (flockFailed != 0 && !isFlockUnsupported(flockFailed)) {
        unlinkIfStillAt(name, *made);
        return {Holding::Result::Failed, flockFailed};
    }
    if (flockFailed == 0 && !isStillAt(name, *made))
        return {Holding::Result::Lost};
    if (const int failure = writeWhole(fd, lockFileContents(flockFailed))) {
        unlinkIfStillAt(name, *made);
        return {Holding::Result::Failed, failure};
    }
    if (flockFailed != 0 && !isStillAt(name, *made))
        return {Holding::Result::Lost};
    return {Holding::Result::Held, flockFailed};
}

// What keeps a copy from holding the removal lock.
struct Refusal {
    enum class Kind { None, Busy, Unchecked, Unremovable, Elsewhere };
    Kind kind = Kind::None;
    QString reason; // Unchecked, Unremovable: why
    QString host;   // Elsewhere: the host its holder named

    static Refusal none() { return {}; }
    static Refusal busy() { return {Kind::Busy, {}, {}}; }
    static Refusal unchecked(const QString& reason) { return {Kind::Unchecked, reason, {}}; }
    static Refusal unremovable(const QString& reason) { return {Kind::Unremovable, reason, {}}; }
    static Refusal elsewhere(const QString& host) { return {Kind::Elsewhere, {}, host}; }
};

// A file left at name, judged as a lock is, its flock taken whole so that only one copy removes
// that very file, and removed once its holder has ended (None), judged again right before.
Refusal removedIfEnded(const QByteArray& name, int fd, const struct stat& opened,
                       const StoreLockFaults& faults) {
    const LockHolder named = holderNamedIn(fd);
    const Judgement judgement = judged(fd, opened, named, LOCK_EX | LOCK_NB, faults);
    switch (judgement.holder) {
    case Holder::Running:
    case Holder::Starting:
        return Refusal::busy();
    case Holder::Elsewhere:
        return Refusal::elsewhere(named.host);
    case Holder::Unknown:
        return Refusal::unchecked(systemErrorText(judgement.uncheckedBecause));
    case Holder::Ended:
        break;
    }
    if (!stillEnded(fd, judgement.uncheckedBecause == 0))
        return Refusal::busy();
    switch (unlinkIfStillAt(name, opened)) {
    case Unlinked::Removed:
    case Unlinked::Gone:
        return Refusal::none();
    case Unlinked::Replaced:
        return Refusal::busy();
    case Unlinked::Failed:
        break;
    }
    return Refusal::unremovable(systemErrorText(errno));
}

// The removal lock a copy left at name, if any, removed once its holder has ended (None). One that
// cannot be opened (another account's) or is not a regular file cannot be judged: Unremovable.
Refusal removedIfLeft(const QByteArray& name, const StoreLockFaults& faults) {
    const int fd = ::open(name.constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        const int failure = errno;
        struct stat atPath {};
        if (failure == ENOENT)
            return Refusal::none();
        if (failure == ELOOP && ::lstat(name.constData(), &atPath) == 0)
            return Refusal::unremovable(notARegularFileReason(atPath.st_mode));
        return Refusal::unremovable(systemErrorText(failure));
    }
    struct stat opened {};
    const Refusal refusal = ::fstat(fd, &opened) != 0 ? Refusal::unremovable(systemErrorText(errno))
                            : !S_ISREG(opened.st_mode)
                                ? Refusal::unremovable(notARegularFileReason(opened.st_mode))
                                : removedIfEnded(name, fd, opened, faults);
    ::close(fd);
    return refusal;
}

// Older copies remove a lock they judge stale by its path, whatever stands there by then, only
// while they hold QLockFile's removal lock (<lock>.rmlock): held here too, such a removal never
// takes a lock made in place of the one removed here. One a copy left is judged as a lock is, so
// one a killed copy left is removed and made anew (never written over: two copies would each take
// it so), and never taken for a running copy's. Where none can be had the lock is not removed.
class RemovalLock {
public:
    RemovalLock(const QByteArray& name, const StoreLockFaults& faults) : m_name(name), m_faults(faults) {
        m_refusal = take();
    }
    ~RemovalLock() {
        if (m_held) {
            HeldHere::remove(m_status);
            unlinkIfStillAt(m_name, m_status);
        }
        if (m_fd >= 0)
            ::close(m_fd);
    }
    RemovalLock(const RemovalLock&) = delete;
    RemovalLock& operator=(const RemovalLock&) = delete;

    // What keeps this copy from removing a lock now: nothing (Kind::None) while it holds this one.
    const Refusal& refusal() const { return m_refusal; }

private:
    Refusal take() {
        for (int attempt = 0; attempt < Attempts; ++attempt) {
            const int made = ::open(m_name.constData(),
                                    O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, 0666);
            if (made >= 0)
                return hold(made);
            if (errno != EEXIST)
                return Refusal::unremovable(systemErrorText(errno));
            if (const Refusal left = removedIfLeft(m_name, m_faults); left.kind != Refusal::Kind::None)
                return left;
        }
        return Refusal::busy();
    }

    Refusal hold(int made) {
        m_fd = made;
        const Holding holding = holdMade(m_name, m_fd, &m_status, m_faults);
        switch (holding.result) {
        case Holding::Result::Held:
            break;
        case Holding::Result::Lost:
            return Refusal::busy();
        case Holding::Result::Failed:
            return Refusal::unremovable(systemErrorText(holding.error));
        }
        m_held = true;
        HeldHere::add(m_status);
        return Refusal::none();
    }

    QByteArray m_name;
    const StoreLockFaults& m_faults;
    int m_fd = -1;
    struct stat m_status {};
    bool m_held = false;
    Refusal m_refusal;
};

} // namespace

int StoreLock::makeFolders(const QByteArray& path) {
    const auto isFolder = [&] {
        struct stat status {};
        return ::stat(path.constData(), &status) == 0 && S_ISDIR(status.st_mode);
    };
    if (::mkdir(path.constData(), 0777) == 0)
        return 0;
    const int failure = errno;
    if (failure == EEXIST)
        return isFolder() ? 0 : ENOTDIR;
    const qsizetype slash = path.lastIndexOf('/');
    if (failure != ENOENT || slash <= 0)
        return failure;
    if (const int above = makeFolders(path.left(slash)))
        return above;
    if (::mkdir(path.constData(), 0777) == 0 || (errno == EEXIST && isFolder()))
        return 0;
    return errno;
}

StoreLock::StoreLock(const QString& path, StoreLockFaults faults)
    : m_folder(QFileInfo(path).absolutePath()), m_path(path), m_faults(faults), m_blockingFile(path) {}

bool StoreLock::isStaleWithoutHolder(const QDateTime& changed, const QDateTime& now, const QDateTime& boot) {
    return changed < boot || qAbs(changed.msecsTo(now)) > StartingSeconds * 1000;
}

StoreLock::Outcome StoreLock::take() {
    if (m_fd >= 0)
        return Outcome::Taken;
    forgetLastFinding();
    if (const int failure = makeFolders(QFile::encodeName(m_folder)))
        return unavailable(systemErrorText(failure));
    const QByteArray name = QFile::encodeName(m_path);
    Outcome outcome = Outcome::HeldByAnother;
    QDeadlineTimer takingOver(TakeOverMilliseconds);
    // A look that waits for a lock being taken over counts against the deadline, not the attempts.
    for (int attempt = 0; attempt < Attempts;) {
        // Looked at first, and never removed: reading a FIFO there would wait for a writer for
        // ever, and a folder is nobody's lock file.
        struct stat status {};
        if (::lstat(name.constData(), &status) == 0 && !S_ISREG(status.st_mode))
            return unavailable(notARegularFileReason(status.st_mode));
        switch (makeLockFile()) {
        case Making::Made:
            removeEndedRemovalLock();
            return Outcome::Taken;
        case Making::Failed:
            return Outcome::Unavailable;
        case Making::Exists:
            break;
        }
        switch (judgeExistingLock(&outcome)) {
        case Attempt::Done:
            return outcome;
        case Attempt::TryAgain:
            ++attempt;
            break;
        case Attempt::LookAgainSoon:
            // The holder found is none, or dead: the copy that takes the lock over names itself soon.
            if (takingOver.hasExpired())
                return afterLookingAgain(outcome);
            QThread::msleep(LookAgainMilliseconds);
            break;
        }
    }
    return afterLookingAgain(outcome);
}

// Made with O_EXCL and held as holdMade says; one held without flock says so in its file, and with
// a warning that names it as the user knows it.
StoreLock::Making StoreLock::makeLockFile() {
    const QByteArray name = QFile::encodeName(m_path);
    const int fd = ::open(name.constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
    if (fd < 0) {
        if (errno == EEXIST)
            return Making::Exists;
        m_failureReason = systemErrorText(errno);
        return Making::Failed;
    }
    struct stat made {};
    const Holding holding = holdMade(name, fd, &made, m_faults);
    if (holding.result != Holding::Result::Held) {
        ::close(fd);
        if (holding.result == Holding::Result::Lost)
            return Making::Exists;
        m_failureReason = systemErrorText(holding.error);
        return Making::Failed;
    }
    if (holding.error != 0)
        qWarning("The lock file %s is held without a file lock, which this file system does not give: %s.",
                 qPrintable(shownPath(m_path)), qPrintable(systemErrorText(holding.error)));
    ::fdatasync(fd);
    HeldHere::add(made);
    m_fd = fd;
    m_held = made;
    return Making::Made;
}

void StoreLock::release() {
    if (m_fd < 0)
        return;
    HeldHere::remove(m_held);
    unlinkIfStillAt(QFile::encodeName(m_path), m_held);
    ::close(m_fd);
    m_fd = -1;
}

StoreLock::Attempt StoreLock::judgeExistingLock(Outcome* outcome) {
    *outcome = Outcome::HeldByAnother;
    forgetLastFinding();
    const int fd =
        ::open(QFile::encodeName(m_path).constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) { // gone, or a link now, which the next look refuses
        if (errno == ENOENT || errno == ELOOP)
            return Attempt::TryAgain;
        return unreadable(errno, outcome);
    }
    const Attempt attempt = judgeOpened(fd, outcome);
    ::close(fd);
    return attempt;
}

// Judged on what was opened, so that whatever is removed is the very file judged.
StoreLock::Attempt StoreLock::judgeOpened(int fd, Outcome* outcome) {
    struct stat opened {};
    if (::fstat(fd, &opened) != 0)
        return Attempt::LookAgainSoon;
    if (!S_ISREG(opened.st_mode))
        return Attempt::TryAgain; // the next look refuses it
    const LockHolder named = holderNamedIn(fd);
    const Judgement judgement = judged(fd, opened, named, LOCK_SH | LOCK_NB, m_faults);
    m_holderSeen = judgement.flockHeld;
    switch (judgement.holder) {
    case Holder::Elsewhere:
        m_holderHost = named.host;
        *outcome = Outcome::HeldElsewhere;
        return Attempt::Done;
    case Holder::Running:
        // Its number is named only where it means that holder here: written in this namespace, and
        // shown here as the holder of the flock, or judged running without one.
        if (!named.pidNamespace.isEmpty() && !writtenInThisPidNamespace(named))
            m_holderInAnotherPidNamespace = true;
        else if (!judgement.flockHeld || flockHolderOf(opened) == named.pid)
            m_holderPid = named.pid;
        return Attempt::Done;
    case Holder::Starting:
        // Held by its maker before it names itself: /proc/locks names it where it is seen from here.
        if (judgement.flockHeld)
            m_holderPid = flockHolderOf(opened);
        return Attempt::LookAgainSoon;
    case Holder::Unknown:
        return unverifiable(m_path, systemErrorText(judgement.uncheckedBecause), outcome);
    case Holder::Ended:
        return removeAbandoned(fd, opened, judgement.uncheckedBecause == 0, outcome);
    }
    return Attempt::LookAgainSoon;
}

// A lock file this account may not read (another account's) cannot be judged by what it says; a
// flock held on it, which /proc/locks shows without reading it, still tells of a running holder.
StoreLock::Attempt StoreLock::unreadable(int error, Outcome* outcome) {
    struct stat atPath {};
    if (::lstat(QFile::encodeName(m_path).constData(), &atPath) == 0 && S_ISREG(atPath.st_mode)) {
        if (const qint64 holder = flockHolderOf(atPath)) {
            m_holderSeen = true;
            m_holderPid = holder;
            return Attempt::Done;
        }
    }
    m_failureReason = systemErrorText(error);
    *outcome = Outcome::Unreadable;
    return Attempt::LookAgainSoon;
}

// Removed under the removal lock older copies use, and only while it is still the file at the path,
// once judged again under that lock (stillEnded). Where no removal lock can be had, it is left in
// place.
StoreLock::Attempt StoreLock::removeAbandoned(int fd, const struct stat& opened, bool judgedByFlock,
                                              Outcome* outcome) {
    const RemovalLock removing(QFile::encodeName(removalLockPath()), m_faults);
    const Refusal& refusal = removing.refusal();
    switch (refusal.kind) {
    case Refusal::Kind::None:
        break;
    case Refusal::Kind::Busy: // another copy is removing it now; what it makes is looked at next
        return Attempt::LookAgainSoon;
    case Refusal::Kind::Unchecked:
        return unverifiable(removalLockPath(), refusal.reason, outcome);
    case Refusal::Kind::Unremovable:
        m_blockingFile = removalLockPath();
        return unremovable(refusal.reason, outcome);
    case Refusal::Kind::Elsewhere:
        m_blockingFile = removalLockPath();
        m_holderHost = refusal.host;
        *outcome = Outcome::HeldElsewhere;
        return Attempt::LookAgainSoon;
    }
    if (!stillEnded(fd, judgedByFlock))
        return Attempt::LookAgainSoon;
    switch (unlinkIfStillAt(QFile::encodeName(m_path), opened)) {
    case Unlinked::Removed:
    case Unlinked::Gone:
        return Attempt::TryAgain;
    case Unlinked::Replaced:
        return Attempt::LookAgainSoon;
    case Unlinked::Failed:
        break;
    }
    return unremovable(systemErrorText(errno), outcome);
}

// Looked at again all the same: a copy that may remove it can be taking it over now.
StoreLock::Attempt StoreLock::unremovable(const QString& reason, Outcome* outcome) {
    m_failureReason = reason;
    *outcome = Outcome::Unremovable;
    return Attempt::LookAgainSoon;
}

// Looked at again all the same: its holder may name itself, or a copy take it over, meanwhile.
StoreLock::Attempt StoreLock::unverifiable(const QString& blocking, const QString& reason, Outcome* outcome) {
    m_blockingFile = blocking;
    m_failureReason = reason;
    *outcome = Outcome::Unverifiable;
    return Attempt::LookAgainSoon;
}

// A removal lock nobody holds any more (a copy killed between removing a dead copy's lock and
// making its own) would stay for good: the copy that now holds the lock removes it.
void StoreLock::removeEndedRemovalLock() const {
    removedIfLeft(QFile::encodeName(removalLockPath()), m_faults);
}

void StoreLock::forgetLastFinding() {
    m_holderPid = 0;
    m_holderInAnotherPidNamespace = false;
    m_holderSeen = false;
    m_holderHost.clear();
    m_blockingFile = m_path;
    m_failureReason.clear();
}

// The holder found last may have ended while this copy looked again: a refusal names only a
// process that runs.
StoreLock::Outcome StoreLock::afterLookingAgain(Outcome outcome) {
    if (outcome == Outcome::HeldByAnother && m_holderPid > 0 && !isRunning(m_holderPid))
        m_holderPid = 0;
    return outcome;
}

StoreLock::Outcome StoreLock::unavailable(const QString& reason) {
    m_failureReason = reason;
    return Outcome::Unavailable;
}
