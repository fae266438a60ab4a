#include "StoreLock.h"

#include "FileKind.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QFile>
#include <QFileInfo>
#include <QLockFile>
#include <QSysInfo>
#include <QThread>
#include <cerrno>
#include <climits>
#include <csignal>
#include <ctime>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Looks at the lock again after it came or went between two steps, a few times at most.
constexpr int Attempts = 4;
// How long a lock that names no live holder is looked at again: another copy starting at the same
// moment may be taking it over from a dead one, or writing its name into it.
constexpr int TakeOverMilliseconds = 2000;
constexpr int LookAgainMilliseconds = 20;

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

// NFS without its lock service answers ENOLCK, some FUSE and SMB mounts EOPNOTSUPP: there a lock
// file stands for its holder by being there, and nobody can tell whether that holder still runs.
bool isFlockUnsupported(int error) {
    return error == ENOLCK || error == EOPNOTSUPP;
}

QByteArray linkTarget(const char* link) {
    char target[PATH_MAX];
    const ssize_t length = ::readlink(link, target, sizeof target);
    return length > 0 ? QByteArray(target, length) : QByteArray();
}

// As the system names this process's PID namespace ("pid:[4026531836]"); empty without /proc.
QByteArray pidNamespace() {
    return linkTarget("/proc/self/ns/pid");
}

// The name QLockFile gives a process: its program file's, which older copies compare with the
// running process's to tell whether the one a lock names is still theirs.
QByteArray programName() {
    QByteArray program = linkTarget("/proc/self/exe");
    const QByteArray deleted(" (deleted)");
    if (program.endsWith(deleted))
        program.chop(deleted.size());
    return program.mid(program.lastIndexOf('/') + 1);
}

// QLockFile's lines, which older copies read (process, program, host, machine, boot), and the PID
// namespace the process number means something in.
QByteArray lockFileContents() {
    return QByteArray::number(QCoreApplication::applicationPid()) + '\n' + programName() + '\n' +
           QSysInfo::machineHostName().toUtf8() + '\n' + QSysInfo::machineUniqueId() + '\n' +
           QSysInfo::bootUniqueId() + '\n' + pidNamespace() + '\n';
}

// 0, or the system's error number: a write cut short stands for a full disk.
int writeWhole(int fd, const QByteArray& bytes) {
    const ssize_t written = ::pwrite(fd, bytes.constData(), size_t(bytes.size()), 0);
    return written < 0 ? errno : written < bytes.size() ? ENOSPC : 0;
}

// What a lock file says, read on a descriptor of it.
QByteArray contentsOf(int fd) {
    char start[512];
    const ssize_t length = ::pread(fd, start, sizeof start, 0);
    return length > 0 ? QByteArray(start, length) : QByteArray();
}

// The process a lock file names on its first line; 0 for none.
qint64 holderNamedIn(const QByteArray& contents) {
    return contents.left(contents.indexOf('\n')).toLongLong();
}

// A process number means the same here only when it was written in this very PID namespace.
bool writtenInThisPidNamespace(const QByteArray& contents) {
    const QByteArray here = pidNamespace();
    return !here.isEmpty() && contents.split('\n').value(5) == here;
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
// takes a lock made in place of the one removed here. It is judged by its flock alone, which ends
// with its holder, so one a killed copy left is taken over at once, never taken for a running
// copy's. Copies of this kind need it for nothing else: only a holder of a lock file's flock
// removes it, and only while it is still the file at the path.
class RemovalLock {
public:
    explicit RemovalLock(const QByteArray& name) : m_name(name) { m_busy = !take(); }
    ~RemovalLock() {
        if (m_held)
            unlinkIfStillAt(m_name, m_status);
        if (m_fd >= 0)
            ::close(m_fd);
    }
    RemovalLock(const RemovalLock&) = delete;
    RemovalLock& operator=(const RemovalLock&) = delete;

    // Another copy is removing the lock now, or, where no flock can tell, seems to be.
    bool isBusy() const { return m_busy; }
    // Why the removal lock's holder cannot be checked; 0 where it can.
    int uncheckedBecause() const { return m_unchecked; }

private:
    // False when another copy holds it. Where it cannot be made or is not a file (a folder this
    // user may not change), the removal runs without it, as an older copy's does.
    bool take() {
        bool made = true;
        m_fd = ::open(m_name.constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC,
                      0666);
        if (m_fd < 0 && errno == EEXIST) {
            made = false;
            m_fd = ::open(m_name.constData(), O_WRONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
        }
        if (m_fd < 0 || ::fstat(m_fd, &m_status) != 0 || !S_ISREG(m_status.st_mode))
            return true;
        if (::flock(m_fd, LOCK_EX | LOCK_NB) != 0) {
            if (!isFlockUnsupported(errno))
                return false;
            // Without flock only its making tells that it is this copy's.
            if (!made) {
                m_unchecked = errno;
                return false;
            }
        } else if (!made && isNoLongerAtItsPath()) {
            return false; // removed, and perhaps made anew, by its holder meanwhile
        }
        m_held = true;
        // Named as a running copy, so that older copies do not judge it stale and remove it.
        if (::ftruncate(m_fd, 0) == 0)
            writeWhole(m_fd, lockFileContents());
        return true;
    }
    bool isNoLongerAtItsPath() const {
        struct stat atPath {};
        return ::lstat(m_name.constData(), &atPath) != 0 || !sameFile(m_status, atPath);
    }

    QByteArray m_name;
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

StoreLock::StoreLock(const QString& path) : m_folder(QFileInfo(path).absolutePath()), m_path(path) {}

bool StoreLock::isStaleWithoutHolder(const QDateTime& changed, const QDateTime& now, const QDateTime& boot) {
    return changed < boot || qAbs(changed.msecsTo(now)) > StartingSeconds * 1000;
}

StoreLock::Outcome StoreLock::take() {
    if (m_fd >= 0)
        return Outcome::Taken;
    m_holderPid = 0;
    m_holderHost.clear();
    m_failureReason.clear();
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

// Held before it names its holder, so a copy judging it meanwhile finds a young file that names
// nobody, which it leaves alone.
StoreLock::Making StoreLock::makeLockFile() {
    const QByteArray name = QFile::encodeName(m_path);
    const int fd = ::open(name.constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
    if (fd < 0) {
        if (errno == EEXIST)
            return Making::Exists;
        m_failureReason = systemErrorText(errno);
        return Making::Failed;
    }
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        // Taken for abandoned by a copy whose clock is far from the file system's: that copy
        // removes it, and the next look finds what it makes instead.
        if (!isFlockUnsupported(errno)) {
            ::close(fd);
            return Making::Exists;
        }
        // The file alone stands for the lock: copies in other PID namespaces cannot tell it is held.
        qWarning("The lock file %s is held without a file lock, which this file system does not give: %s.",
                 qPrintable(m_path), qPrintable(systemErrorText(errno)));
    }
    struct stat made {};
    const int failure = ::fstat(fd, &made) != 0 ? errno : writeWhole(fd, lockFileContents());
    if (failure != 0) {
        unlinkIfStillAt(name, made);
        ::close(fd);
        m_failureReason = systemErrorText(failure);
        return Making::Failed;
    }
    ::fdatasync(fd);
    m_fd = fd;
    return Making::Made;
}

void StoreLock::release() {
    if (m_fd < 0)
        return;
    struct stat held {};
    if (::fstat(m_fd, &held) == 0)
        unlinkIfStillAt(QFile::encodeName(m_path), held);
    ::close(m_fd);
    m_fd = -1;
}

StoreLock::Attempt StoreLock::judgeExistingLock(Outcome* outcome) {
    *outcome = Outcome::HeldByAnother;
    if (!readHolder()) {
        // A copy that is starting writes its name now: only a lock file too old for that is left.
        const auto isStale = [](int, const struct stat& opened) {
            const QDateTime now = QDateTime::currentDateTimeUtc();
            return isStaleWithoutHolder(changedAt(opened), now, bootTime(now)) ? Abandoned::Certainly
                                                                               : Abandoned::No;
        };
        return takeOverUnheld(isStale, Attempt::LookAgainSoon, outcome);
    }
    if (!m_holderHost.isEmpty()) {
        *outcome = Outcome::HeldElsewhere;
        return Attempt::Done;
    }
    const qint64 named = m_holderPid;
    // In a PID namespace every copy may be this very process: the lock is a dead copy's unless a
    // running one, in another namespace, holds it.
    if (named == QCoreApplication::applicationPid()) {
        const auto namesThisProcess = [named](int fd, const struct stat&) {
            return holderNamedIn(contentsOf(fd)) == named ? Abandoned::IfUnheld : Abandoned::No;
        };
        return takeOverUnheld(namesThisProcess, Attempt::Done, outcome);
    }
    if (isRunning(named))
        return Attempt::Done;
    // Held, a dead holder's lock is being taken over by another copy, which names itself soon. Its
    // holder is dead for certain only where its number means here what it meant to its writer.
    const auto namesTheDeadHolder = [named](int fd, const struct stat&) {
        const QByteArray contents = contentsOf(fd);
        if (holderNamedIn(contents) != named)
            return Abandoned::No;
        return writtenInThisPidNamespace(contents) ? Abandoned::Certainly : Abandoned::IfUnheld;
    };
    return takeOverUnheld(namesTheDeadHolder, Attempt::LookAgainSoon, outcome);
}

bool StoreLock::readHolder() {
    qint64 pid = 0;
    QString host;
    QString application;
    if (!QLockFile(m_path).getLockInfo(&pid, &host, &application) || pid <= 0)
        return false;
    if (!host.isEmpty() && host != QSysInfo::machineHostName())
        m_holderHost = host;
    else
        m_holderPid = pid;
    return true;
}

StoreLock::Attempt StoreLock::takeOverUnheld(const Abandonment& isAbandoned, Attempt whenHeld,
                                             Outcome* outcome) {
    switch (removeIfNobodyHolds(isAbandoned)) {
    case Removal::Gone:
        return Attempt::TryAgain;
    case Removal::Held:
        return whenHeld;
    case Removal::Kept:
        return Attempt::LookAgainSoon;
    // Looked at again all the same: a copy that may remove it can be taking it over now.
    case Removal::Failed:
        *outcome = Outcome::Unremovable;
        return Attempt::LookAgainSoon;
    case Removal::Unverifiable:
        *outcome = Outcome::Unverifiable;
        return Attempt::LookAgainSoon;
    }
    return Attempt::LookAgainSoon;
}

StoreLock::Removal StoreLock::removeIfNobodyHolds(const Abandonment& isAbandoned) {
    const int fd =
        ::open(QFile::encodeName(m_path).constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) // gone, or a link now, which the next look refuses
        return errno == ENOENT || errno == ELOOP ? Removal::Gone : Removal::Kept;
    const Removal removal = removeOpened(fd, isAbandoned);
    ::close(fd);
    return removal;
}

// Judged on what was opened before its flock is taken: a copy making a new lock file takes its
// flock before it writes its name, so a file that is young or names nobody yet is never held
// here from under its maker. Then only a file still at the path, held here, goes.
StoreLock::Removal StoreLock::removeOpened(int fd, const Abandonment& isAbandoned) {
    struct stat opened {};
    if (::fstat(fd, &opened) != 0)
        return Removal::Kept;
    if (!S_ISREG(opened.st_mode))
        return Removal::Gone; // the next look refuses it
    const Abandoned abandoned = isAbandoned(fd, opened);
    if (abandoned == Abandoned::No)
        return Removal::Kept;
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        if (!isFlockUnsupported(errno))
            return Removal::Held;
        if (abandoned != Abandoned::Certainly)
            return unverifiable(errno);
    }
    const RemovalLock removing(QFile::encodeName(m_path + QStringLiteral(".rmlock")));
    if (removing.isBusy()) // another copy is removing it now; what it makes is looked at next
        return removing.uncheckedBecause() != 0 ? unverifiable(removing.uncheckedBecause()) : Removal::Kept;
    switch (unlinkIfStillAt(QFile::encodeName(m_path), opened)) {
    case Unlinked::Removed:
    case Unlinked::Gone:
        return Removal::Gone;
    case Unlinked::Replaced:
        return Removal::Kept;
    case Unlinked::Failed:
        break;
    }
    m_failureReason = systemErrorText(errno);
    return Removal::Failed;
}

StoreLock::Removal StoreLock::unverifiable(int error) {
    m_failureReason = systemErrorText(error);
    return Removal::Unverifiable;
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
