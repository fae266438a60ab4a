#include "StoreLock.h"

#include "FileKind.h"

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

// 0, or the system's error number.
int flockFailure(int fd, int operation, const StoreLockFaults& faults) {
    if (faults.flockFailure != 0)
        return faults.flockFailure;
    return ::flock(fd, operation) == 0 ? 0 : errno;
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
// namespace the process number means something in.
QByteArray lockFileContents() {
    return QByteArray::number(QCoreApplication::applicationPid()) + '\n' + programOf("self") + '\n' +
           QSysInfo::machineHostName().toUtf8() + '\n' + QSysInfo::machineUniqueId() + '\n' +
           QSysInfo::bootUniqueId() + '\n' + pidNamespace() + '\n';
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
};

LockHolder holderNamedIn(int fd) {
    const QList<QByteArray> lines = startOf(fd).split('\n');
    bool isNumber = false;
    const qint64 pid = lines.value(0).toLongLong(&isNumber);
    if (!isNumber || pid <= 0 || pid > LargestProcessNumber)
        return {};
    return {pid,           lines.value(1), QString::fromUtf8(lines.value(2)), lines.value(3), lines.value(4),
            lines.value(5)};
}

bool isOfAnotherHost(const LockHolder& holder) {
    return !holder.host.isEmpty() && holder.host != QSysInfo::machineHostName();
}

// A process number means the same here only when it was written in this very PID namespace.
bool writtenInThisPidNamespace(const LockHolder& holder) {
    const QByteArray here = pidNamespace();
    return !here.isEmpty() && holder.pidNamespace == here;
}

// Written on this machine before it last started: every process it named has ended.
bool writtenInAnEarlierBoot(const LockHolder& holder) {
    const QByteArray boot = QSysInfo::bootUniqueId();
    return !holder.machine.isEmpty() && holder.machine == QSysInfo::machineUniqueId() &&
           !holder.boot.isEmpty() && !boot.isEmpty() && holder.boot != boot;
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
// Ended: certainly nobody's. Unknown: no flock here, and nothing else tells.
enum class Holder { Running, Starting, Ended, Unknown };

// Where no flock tells, only what is certain counts as ended: the lock of an earlier boot, or one
// naming a process of this very namespace that has ended or runs another program.
Holder judgedWithoutFlock(const LockHolder& named, const struct stat& opened) {
    if (named.pid == 0) {
        const QDateTime now = QDateTime::currentDateTimeUtc();
        return StoreLock::isStaleWithoutHolder(changedAt(opened), now, bootTime(now)) ? Holder::Ended
                                                                                      : Holder::Starting;
    }
    if (writtenInAnEarlierBoot(named))
        return Holder::Ended;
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

// How a lock file opened at fd stands. Where the file system gives flock, its flock alone tells: a
// copy holds it from the moment it makes the file. A free one is held here (shared, so that copies
// judging at once do not take each other for holders) until the descriptor is closed.
// noFlockBecause: why there is no flock to tell; 0 where there is.
Holder holderOf(int fd, const struct stat& opened, const LockHolder& named, const StoreLockFaults& faults,
                int* noFlockBecause) {
    const int failure = flockFailure(fd, LOCK_SH | LOCK_NB, faults);
    *noFlockBecause = isFlockUnsupported(failure) ? failure : 0;
    if (failure == 0)
        return Holder::Ended;
    if (*noFlockBecause == 0)
        return named.pid > 0 ? Holder::Running : Holder::Starting;
    return judgedWithoutFlock(named, opened);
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

// Older copies remove a lock they judge stale by its path, whatever stands there by then, only
// while they hold QLockFile's removal lock (<lock>.rmlock): held here too, such a removal never
// takes a lock made in place of the one removed here. It is judged as a lock is, so one a killed
// copy left is taken over, never taken for a running copy's.
class RemovalLock {
public:
    RemovalLock(const QByteArray& name, const StoreLockFaults& faults) : m_name(name), m_faults(faults) {
        m_busy = !take();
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

    // Another copy is removing the lock now, or, where no flock can tell, may be.
    bool isBusy() const { return m_busy; }
    // Why the removal lock's holder cannot be checked; 0 where it can.
    int uncheckedBecause() const { return m_unchecked; }

private:
    // False when another copy holds it. Where it cannot be made or is not a file (a folder this
    // user may not change), the removal runs without it, as an older copy's does.
    bool take() {
        bool made = true;
        m_fd =
            ::open(m_name.constData(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, 0666);
        if (m_fd < 0 && errno == EEXIST) {
            made = false;
            m_fd = ::open(m_name.constData(), O_RDWR | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
        }
        if (m_fd < 0 || ::fstat(m_fd, &m_status) != 0 || !S_ISREG(m_status.st_mode))
            return true;
        const int failure = flockFailure(m_fd, LOCK_EX | LOCK_NB, m_faults);
        if (failure != 0 && !isFlockUnsupported(failure))
            return false;
        if (failure != 0 && !made) {
            const Holder holder = judgedWithoutFlock(holderNamedIn(m_fd), m_status);
            if (holder == Holder::Unknown)
                m_unchecked = failure;
            if (holder != Holder::Ended)
                return false;
        }
        // Removed meanwhile, and perhaps made anew, by a copy that found it nobody's.
        if (failure == 0 && !isStillAt(m_name, m_status))
            return false;
        // Named as a running copy, so that older copies do not judge it stale and remove it.
        if (::ftruncate(m_fd, 0) == 0)
            writeWhole(m_fd, lockFileContents());
        if (failure != 0 && !isStillAt(m_name, m_status))
            return false;
        m_held = true;
        HeldHere::add(m_status);
        return true;
    }

    QByteArray m_name;
    StoreLockFaults m_faults;
    int m_fd = -1;
    struct stat m_status {};
    bool m_held = false;
    bool m_busy = false;
    int m_unchecked = 0;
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

// Held before it names its holder, so a copy judging it meanwhile finds it held, and waits for the
// name. A copy held up between the making and the flock (stopped, in a debugger, on a suspended
// machine) may find its file removed as nobody's meanwhile and another copy's made there: it holds
// nothing then, and looks again. Without flock the name stands for the hold, and is checked so.
StoreLock::Making StoreLock::makeLockFile() {
    const QByteArray name = QFile::encodeName(m_path);
    const int fd = ::open(name.constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
    if (fd < 0) {
        if (errno == EEXIST)
            return Making::Exists;
        m_failureReason = systemErrorText(errno);
        return Making::Failed;
    }
    const int flockFailed = flockFailure(fd, LOCK_EX | LOCK_NB, m_faults);
    // Being judged by another copy at this moment: it is nobody's, and the next look removes it.
    if (flockFailed != 0 && !isFlockUnsupported(flockFailed)) {
        ::close(fd);
        return Making::Exists;
    }
    if (flockFailed != 0)
        qWarning("The lock file %s is held without a file lock, which this file system does not give: %s.",
                 qPrintable(m_path), qPrintable(systemErrorText(flockFailed)));
    struct stat made {};
    int failure = ::fstat(fd, &made) != 0 ? errno : 0;
    if (failure == 0 && flockFailed == 0 && !isStillAt(name, made)) {
        ::close(fd);
        return Making::Exists;
    }
    if (failure == 0)
        failure = writeWhole(fd, lockFileContents());
    if (failure != 0) {
        unlinkIfStillAt(name, made);
        ::close(fd);
        m_failureReason = systemErrorText(failure);
        return Making::Failed;
    }
    if (flockFailed != 0 && !isStillAt(name, made)) {
        ::close(fd);
        return Making::Exists;
    }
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
    if (fd < 0) // gone, or a link now, which the next look refuses
        return errno == ENOENT || errno == ELOOP ? Attempt::TryAgain : Attempt::LookAgainSoon;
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
    if (named.pid > 0 && isOfAnotherHost(named)) {
        m_holderHost = named.host;
        *outcome = Outcome::HeldElsewhere;
        return Attempt::Done;
    }
    int noFlockBecause = 0;
    switch (holderOf(fd, opened, named, m_faults, &noFlockBecause)) {
    case Holder::Running:
        // Its number is named only where it means that holder here: written in this namespace, and
        // shown here as the holder of the flock, or judged running without one.
        if (!named.pidNamespace.isEmpty() && !writtenInThisPidNamespace(named))
            m_holderInAnotherPidNamespace = true;
        else if (noFlockBecause != 0 || flockHolderOf(opened) == named.pid)
            m_holderPid = named.pid;
        return Attempt::Done;
    case Holder::Starting:
        return Attempt::LookAgainSoon;
    case Holder::Unknown:
        return unverifiable(m_path, noFlockBecause, outcome);
    case Holder::Ended:
        return removeAbandoned(fd, opened, noFlockBecause == 0, outcome);
    }
    return Attempt::LookAgainSoon;
}

// Removed under the removal lock older copies use, and only while it is still the file at the path.
// Judged without flock, it is judged again under that lock: a copy held up while it made it may have
// named itself in it since.
StoreLock::Attempt StoreLock::removeAbandoned(int fd, const struct stat& opened, bool judgedByFlock,
                                              Outcome* outcome) {
    const RemovalLock removing(QFile::encodeName(removalLockPath()), m_faults);
    if (removing.isBusy()) { // another copy is removing it now; what it makes is looked at next
        if (removing.uncheckedBecause() != 0)
            return unverifiable(removalLockPath(), removing.uncheckedBecause(), outcome);
        return Attempt::LookAgainSoon;
    }
    if (!judgedByFlock) {
        struct stat now {};
        if (::fstat(fd, &now) != 0 || judgedWithoutFlock(holderNamedIn(fd), now) != Holder::Ended)
            return Attempt::LookAgainSoon;
    }
    switch (unlinkIfStillAt(QFile::encodeName(m_path), opened)) {
    case Unlinked::Removed:
    case Unlinked::Gone:
        return Attempt::TryAgain;
    case Unlinked::Replaced:
        return Attempt::LookAgainSoon;
    case Unlinked::Failed:
        break;
    }
    // Looked at again all the same: a copy that may remove it can be taking it over now.
    m_failureReason = systemErrorText(errno);
    *outcome = Outcome::Unremovable;
    return Attempt::LookAgainSoon;
}

// Looked at again all the same: its holder may name itself, or a copy take it over, meanwhile.
StoreLock::Attempt StoreLock::unverifiable(const QString& blocking, int error, Outcome* outcome) {
    m_blockingFile = blocking;
    m_failureReason = systemErrorText(error);
    *outcome = Outcome::Unverifiable;
    return Attempt::LookAgainSoon;
}

// A removal lock nobody holds any more (a copy killed between removing a dead copy's lock and
// making its own) would stay for good: the copy that now holds the lock removes it.
void StoreLock::removeEndedRemovalLock() const {
    const QByteArray name = QFile::encodeName(removalLockPath());
    const int fd = ::open(name.constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return;
    struct stat opened {};
    int noFlockBecause = 0;
    if (::fstat(fd, &opened) == 0 && S_ISREG(opened.st_mode) &&
        holderOf(fd, opened, holderNamedIn(fd), m_faults, &noFlockBecause) == Holder::Ended)
        unlinkIfStillAt(name, opened);
    ::close(fd);
}

void StoreLock::forgetLastFinding() {
    m_holderPid = 0;
    m_holderInAnotherPidNamespace = false;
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
