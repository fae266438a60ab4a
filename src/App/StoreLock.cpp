#include "StoreLock.h"

#include "FileKind.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QFile>
#include <QFileInfo>
#include <QSysInfo>
#include <QThread>
#include <cerrno>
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

// The process a lock file names on its first line, read on a descriptor of it; 0 for none.
qint64 holderNamedIn(int fd) {
    char start[32];
    const ssize_t length = ::pread(fd, start, sizeof start, 0);
    if (length <= 0)
        return 0;
    const QByteArray read(start, length);
    return read.left(read.indexOf('\n')).toLongLong();
}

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

StoreLock::StoreLock(const QString& path)
    : m_folder(QFileInfo(path).absolutePath()), m_path(path), m_file(m_path) {
    // Only a dead holder makes a readable lock stale, never its age: the program may run for days.
    m_file.setStaleLockTime(0);
}

bool StoreLock::isStaleWithoutHolder(const QDateTime& changed, const QDateTime& now, const QDateTime& boot) {
    return changed < boot || qAbs(changed.msecsTo(now)) > StartingSeconds * 1000;
}

StoreLock::Outcome StoreLock::take() {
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
        // Looked at first, and never removed: QLockFile would read a FIFO there and wait for a
        // writer for ever, and a folder is nobody's lock file.
        struct stat status {};
        if (::lstat(name.constData(), &status) == 0 && !S_ISREG(status.st_mode))
            return unavailable(notARegularFileReason(status.st_mode));
        if (m_file.tryLock(0))
            return Outcome::Taken;
        if (m_file.error() != QLockFile::LockFailedError) {
            const QString reason = whyNoLockCanBeMade();
            if (!reason.isEmpty())
                return unavailable(reason);
            outcome = unavailable(QStringLiteral("the lock file could not be written"));
            ++attempt; // made this time, or made by another copy meanwhile
            continue;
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
                return outcome;
            QThread::msleep(LookAgainMilliseconds);
            break;
        }
    }
    return outcome;
}

StoreLock::Attempt StoreLock::judgeExistingLock(Outcome* outcome) {
    *outcome = Outcome::HeldByAnother;
    if (!readHolder()) {
        // A copy that is starting writes its name now: only a lock file too old for that is left.
        const auto isStale = [](int, const struct stat& opened) {
            const QDateTime now = QDateTime::currentDateTimeUtc();
            return isStaleWithoutHolder(changedAt(opened), now, bootTime(now));
        };
        return takeOverUnheld(isStale, Attempt::LookAgainSoon, outcome);
    }
    if (!m_holderHost.isEmpty()) {
        *outcome = Outcome::HeldElsewhere;
        return Attempt::Done;
    }
    const auto namesTheHolder = [this](int fd, const struct stat&) {
        return holderNamedIn(fd) == m_holderPid;
    };
    // In a PID namespace every copy may be this very process: the lock is a dead copy's unless a
    // running one, in another namespace, holds it.
    if (m_holderPid == QCoreApplication::applicationPid())
        return takeOverUnheld(namesTheHolder, Attempt::Done, outcome);
    // Held, a dead holder's lock is being taken over by another copy, which names itself soon.
    if (!isRunning(m_holderPid))
        return takeOverUnheld(namesTheHolder, Attempt::LookAgainSoon, outcome);
    return Attempt::Done;
}

bool StoreLock::readHolder() {
    qint64 pid = 0;
    QString host;
    QString application;
    if (!m_file.getLockInfo(&pid, &host, &application) || pid <= 0)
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
    case Removal::Failed:
        // Looked at again all the same: a copy that may remove it can be taking it over now.
        *outcome = Outcome::Unremovable;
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
// here from under its maker. Then only a file still at the path, held by nobody, goes.
StoreLock::Removal StoreLock::removeOpened(int fd, const Abandonment& isAbandoned) {
    struct stat opened {};
    if (::fstat(fd, &opened) != 0)
        return Removal::Kept;
    if (!S_ISREG(opened.st_mode))
        return Removal::Gone; // the next look refuses it
    if (!isAbandoned(fd, opened))
        return Removal::Kept;
    // QLockFile removes a lock it judged stale by its path, whatever stands there by then, and
    // only under this second lock: held here too, that removal never takes a lock just made in
    // place of the one removed here. Where it cannot be made (a folder this user may not change,
    // a full disk) no such removal runs either.
    QLockFile removing(m_path + QStringLiteral(".rmlock"));
    if (!removing.tryLock(0) && removing.error() == QLockFile::LockFailedError)
        return Removal::Kept; // another copy is removing it now
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0)
        return Removal::Held;
    const QByteArray name = QFile::encodeName(m_path);
    struct stat atPath {};
    if (::lstat(name.constData(), &atPath) != 0)
        return errno == ENOENT ? Removal::Gone : Removal::Kept;
    if (!sameFile(opened, atPath))
        return Removal::Kept;
    if (::unlink(name.constData()) == 0 || errno == ENOENT)
        return Removal::Gone;
    m_failureReason = systemErrorText(errno);
    return Removal::Failed;
}

// QLockFile says only that it failed: the system's reason comes from making the file once more.
// Empty when it can be made now, or another copy made it in the meantime.
QString StoreLock::whyNoLockCanBeMade() const {
    const QByteArray name = QFile::encodeName(m_path);
    const int fd = ::open(name.constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
    if (fd < 0)
        return errno == EEXIST ? QString() : systemErrorText(errno);
    // Made this time, so the holder's name did not fit in it: a full disk still makes an empty file.
    const QByteArray holder = QByteArray::number(QCoreApplication::applicationPid()) + '\n';
    const ssize_t written = ::write(fd, holder.constData(), size_t(holder.size()));
    const int failure = written < 0 ? errno : written < holder.size() ? ENOSPC : 0;
    ::close(fd);
    ::unlink(name.constData());
    return failure != 0 ? systemErrorText(failure) : QString();
}

StoreLock::Outcome StoreLock::unavailable(const QString& reason) {
    m_failureReason = reason;
    return Outcome::Unavailable;
}
