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
    if (readHolder()) {
        *outcome = m_holderHost.isEmpty() ? Outcome::HeldByAnother : Outcome::HeldElsewhere;
        // A dead holder's lock is taken over by the next try, this copy's or another's.
        return m_holderHost.isEmpty() && !isRunning(m_holderPid) ? Attempt::LookAgainSoon : Attempt::Done;
    }
    *outcome = Outcome::HeldByAnother;
    return removeIfStaleWithoutHolder() ? Attempt::TryAgain : Attempt::LookAgainSoon;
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

// False when the file names no holder and is not stale: a copy is starting and writes it now.
bool StoreLock::removeIfStaleWithoutHolder() {
    const QByteArray name = QFile::encodeName(m_path);
    struct stat seen {};
    if (::lstat(name.constData(), &seen) != 0)
        return errno == ENOENT;
    if (!S_ISREG(seen.st_mode))
        return true; // the next look refuses it
    const QDateTime now = QDateTime::currentDateTimeUtc();
    if (!isStaleWithoutHolder(changedAt(seen), now, bootTime(now)))
        return false;
    // Held and judged again before it goes, so that a copy that made a new lock file in the
    // meantime keeps it: that file is another, or young, or held by its maker.
    const int fd = ::open(name.constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return errno == ENOENT;
    struct stat held {};
    const bool stale = ::flock(fd, LOCK_EX | LOCK_NB) == 0 && ::fstat(fd, &held) == 0 &&
                       ::lstat(name.constData(), &seen) == 0 && sameFile(held, seen) &&
                       isStaleWithoutHolder(changedAt(held), now, bootTime(now));
    const bool removed = stale && ::unlink(name.constData()) == 0;
    ::close(fd);
    return removed;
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
