#include "StoreLock.h"

#include "FileDescriptor.h"
#include "FileKind.h"
#include "ResolvedPath.h"
#include "SystemCalls.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QSysInfo>
#include <QThread>
#include <cerrno>
#include <climits>
#include <csignal>
#include <ctime>
#include <fcntl.h>
#include <mutex>
#include <optional>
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
// How long after taking a lock a copy reads it back once more, where the file system is no local
// disk: an exclusive create there may not be exclusive (smbnetfs made a name another client had made
// a few milliseconds earlier), and the other copy's lines land at the path within that time.
constexpr int ReadBackMilliseconds = 40;
// The kernel names a process by at most this many bytes of its program's name (/proc/N/stat).
constexpr qsizetype ProcessNameBytes = 15;
// The lines a copy adds after QLockFile's and the namespace's: that it holds its lock file without
// flock, and why; that its flock is one only copies that came the same way see (on anything but a
// local disk); and, last, the file's own random line, by which it is known.
const QByteArray NoFlockMark = QByteArrayLiteral("no-flock");
const QByteArray ThisViewOnlyMark = QByteArrayLiteral("flock-this-view-only");
const QByteArray IdentityMark = QByteArrayLiteral("lock-id");
// QLockFile's five lines and the PID namespace's stand first, in that order; the others follow.
constexpr qsizetype FixedLines = 6;
// The bits of a lock file's own line.
constexpr int IdentityWords = 4;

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

// 0, or the system's error number. A call a signal interrupted is made again at once, a few times
// at most: only a held flock (EWOULDBLOCK) means a holder, and only what means no flock here none.
int flockFailure(int fd, int operation) {
    int failure = EINTR;
    for (int attempt = 0; attempt < FlockAttempts && failure == EINTR; ++attempt)
        failure = systemCalls().flock(fd, operation) == 0 ? 0 : errno;
    return failure;
}

// Opened to be read, through no link and waiting on nothing (a FIFO there would wait for a writer);
// closed where it cannot be, errno telling why.
FileDescriptor openedToRead(const QByteArray& name) {
    return FileDescriptor(
        systemCalls().openat(AT_FDCWD, name.constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, 0));
}

// The start of a lock file, as far as its lines go; false where it cannot be read.
bool readStart(int fd, QByteArray* start) {
    start->resize(LockFileBytesRead);
    const ssize_t length = systemCalls().pread(fd, start->data(), size_t(start->size()), 0);
    start->truncate(length > 0 ? qsizetype(length) : 0);
    return length >= 0;
}

// The start of a lock file; empty where it cannot be read.
QByteArray startOf(int fd) {
    QByteArray start;
    readStart(fd, &start);
    return start;
}

QByteArray linkTarget(const QByteArray& link) {
    char target[PATH_MAX];
    const ssize_t length = ::readlink(link.constData(), target, sizeof target);
    return length > 0 ? QByteArray(target, length) : QByteArray();
}

// The start of one of /proc's files; empty when it cannot be read.
QByteArray startOfProcFile(const QByteArray& name) {
    QFile file(QFile::decodeName(name));
    return file.open(QIODevice::ReadOnly | QIODevice::Unbuffered) ? file.read(LockFileBytesRead)
                                                                  : QByteArray();
}

// As the system names this process's PID namespace ("pid:[4026531836]"); empty without /proc.
QByteArray pidNamespace() {
    return linkTarget("/proc/self/ns/pid");
}

// The name QLockFile gives a process: its program file's (the process's folder in /proc, or a folder
// laid out as one), which older copies compare with the running process's to tell whether the one a
// lock names is still theirs. Empty where it cannot be told (another account's process, one that
// has ended).
QByteArray programOf(const QByteArray& process) {
    QByteArray program = linkTarget(process + "/exe");
    const QByteArray deleted(" (deleted)");
    if (program.endsWith(deleted))
        program.chop(deleted.size());
    return program.mid(program.lastIndexOf('/') + 1);
}

// The name in parentheses of a process's stat ("4242 (quorvantell) S 1 ..."), which every account
// may read: its program's, cut to ProcessNameBytes. Empty where there is none.
QByteArray processNameIn(const QByteArray& stat) {
    const qsizetype open = stat.indexOf('(');
    const qsizetype close = stat.lastIndexOf(')');
    return open >= 0 && close > open ? stat.mid(open + 1, close - open - 1) : QByteArray();
}

// Whether the process runs another program than the lock's program line: by its program file where
// this account may read it, else by the name its stat gives, which another account's process shows
// too. A process whose program cannot be told is taken to run the one named.
bool runsAnotherProgram(const QByteArray& process, const QByteArray& program) {
    if (program.isEmpty())
        return false;
    if (const QByteArray running = programOf(process); !running.isEmpty())
        return running != program;
    const QByteArray name = processNameIn(startOfProcFile(process + "/stat"));
    return !name.isEmpty() && name != program.left(ProcessNameBytes);
}

// 128 random bits in hex: no other lock file, of any copy on any machine, holds the same line.
QByteArray newIdentity() {
    quint32 bits[IdentityWords];
    QRandomGenerator::system()->fillRange(bits);
    return QByteArray(reinterpret_cast<const char*>(bits), sizeof bits).toHex();
}

// How a copy holds its lock file: without flock (for this reason), or with a flock that only the
// copies coming to the folder the same way see (FUSE), or with one every copy on this machine sees.
struct FlockHeld {
    int noFlockBecause = 0;
    bool thisViewOnly = false;
};

// QLockFile's lines, which older copies read (process, program, host, machine, boot), and the PID
// namespace the process number means something in. A copy whose free flock tells other copies
// nothing says so, and why, on one more line: they then judge its lock by what is certain. The
// file's own line comes last: QLockFile and older copies read only the lines before it.
QByteArray lockFileContents(const FlockHeld& held, const QByteArray& identity) {
    QByteArray contents = QByteArray::number(QCoreApplication::applicationPid()) + '\n' +
                          programOf("/proc/self") + '\n' + QSysInfo::machineHostName().toUtf8() + '\n' +
                          QSysInfo::machineUniqueId() + '\n' + QSysInfo::bootUniqueId() + '\n' +
                          pidNamespace() + '\n';
    if (held.noFlockBecause != 0)
        contents += NoFlockMark + ' ' + QByteArray::number(held.noFlockBecause) + '\n';
    if (held.thisViewOnly)
        contents += ThisViewOnlyMark + '\n';
    return contents + IdentityMark + ' ' + identity + '\n';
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
    const ssize_t written = systemCalls().pwrite(fd, bytes.constData(), size_t(bytes.size()), 0);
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
    FlockHeld flock;
    QByteArray identity;

    // Its holder's free flock tells nothing: it held none, or one that the other ways to the folder
    // do not see.
    bool freeFlockTellsNothing() const { return flock.noFlockBecause != 0 || flock.thisViewOnly; }
};

// How the holder says it holds the file, on the lines after the namespace's, in any order.
FlockHeld flockHeldIn(const QList<QByteArray>& lines) {
    FlockHeld held;
    for (const QByteArray& line : lines.mid(FixedLines)) {
        if (held.noFlockBecause == 0)
            held.noFlockBecause = noFlockBecauseIn(line);
        held.thisViewOnly = held.thisViewOnly || line == ThisViewOnlyMark;
    }
    return held;
}

// The file's own line; empty in an older copy's.
QByteArray identityIn(const QList<QByteArray>& lines) {
    for (const QByteArray& line : lines.mid(FixedLines))
        if (line.startsWith(IdentityMark + ' '))
            return line.mid(IdentityMark.size() + 1);
    return {};
}

LockHolder holderNamedIn(const QByteArray& start) {
    const QList<QByteArray> lines = start.split('\n');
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
            flockHeldIn(lines),
            identityIn(lines)};
}

// Whether the file at a path is the one that holds the bytes given: exactly those, or (a file this
// copy was writing when that failed) any start of them.
enum class Holds { Exactly, AStartOf };
enum class Found { Holding, Other, Nothing };

// A lock file is known by what it holds, never by its device and inode numbers: FUSE and network
// file systems may show another file, made at the name through another mount, with the very
// numbers of the one held here. Only a regular file that can be read is anybody's lock file.
//
// One file system shows what is written only once it is closed (gvfs's WebDAV uploads then): the file
// still open here reads empty at its name. There, and only for a file empty at the name, the
// descriptor this copy holds (heldFd) tells by its numbers, as nothing else can.
//
// What stands at the path, and, where it is not the file holding those bytes, why.
struct Look {
    Found found = Found::Other;
    int error = 0;   // Other: why the file there could not be read; 0 where it was
    mode_t mode = 0; // Other: what stands there, where it is no regular file
};

Look lookAt(const QByteArray& name, const QByteArray& held, Holds holds = Holds::Exactly, int heldFd = -1) {
    const FileDescriptor file = openedToRead(name);
    if (!file.isOpen()) {
        const int failure = errno;
        struct stat atPath {};
        if (failure == ENOENT)
            return {Found::Nothing};
        if (failure == ELOOP &&
            systemCalls().fstatat(AT_FDCWD, name.constData(), &atPath, AT_SYMLINK_NOFOLLOW) == 0)
            return {Found::Other, 0, atPath.st_mode};
        return {Found::Other, failure};
    }
    struct stat status {};
    QByteArray start;
    if (systemCalls().fstat(file.fd(), &status) != 0)
        return {Found::Other, errno};
    if (!S_ISREG(status.st_mode))
        return {Found::Other, 0, status.st_mode};
    if (!readStart(file.fd(), &start))
        return {Found::Other, errno};
    const bool holding = holds == Holds::Exactly ? start == held : held.startsWith(start);
    if (holding)
        return {Found::Holding};
    struct stat own {};
    const bool writtenOnlyAtClose = start.isEmpty() && heldFd >= 0 &&
                                    systemCalls().fstat(heldFd, &own) == 0 && own.st_size > 0 &&
                                    own.st_dev == status.st_dev && own.st_ino == status.st_ino;
    return {writtenOnlyAtClose ? Found::Holding : Found::Other};
}

Found fileAt(const QByteArray& name, const QByteArray& held, Holds holds = Holds::Exactly, int heldFd = -1) {
    return lookAt(name, held, holds, heldFd).found;
}

enum class Unlinked { Removed, Gone, Replaced, Failed };

struct Unlinking {
    Unlinked result = Unlinked::Failed;
    int error = 0; // Failed: the system's reason
};

// Removes the file at name only while it still holds those bytes.
Unlinking unlinkIfStillAt(const QByteArray& name, const QByteArray& held, Holds holds, int heldFd = -1) {
    switch (fileAt(name, held, holds, heldFd)) {
    case Found::Nothing:
        return {Unlinked::Gone};
    case Found::Other:
        return {Unlinked::Replaced};
    case Found::Holding:
        break;
    }
    if (systemCalls().unlinkat(AT_FDCWD, name.constData(), 0) == 0)
        return {Unlinked::Removed};
    return errno == ENOENT ? Unlinking{Unlinked::Gone} : Unlinking{Unlinked::Failed, errno};
}

// Removes the file open at fd from name, only while the file there still holds those bytes, and
// closes it. It is removed while still open, its flock held, so that no copy takes it for nobody's
// meanwhile; where that fails (SMB removes no file that is open: EBUSY), once it is closed.
Unlinking removedAndClosed(const QByteArray& name, const QByteArray& held, FileDescriptor& file,
                           Holds holds = Holds::Exactly) {
    const Unlinking whileOpen = unlinkIfStillAt(name, held, holds, file.fd());
    file.close();
    if (whileOpen.result != Unlinked::Failed)
        return whileOpen;
    return unlinkIfStillAt(name, held, holds);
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
bool hasEnded(qint64 pid, const QByteArray& process) {
    if (!isRunning(pid))
        return true;
    const QByteArray status = startOfProcFile(process + "/stat");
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

// The lock files this process holds, by their own lines. Where a free flock tells nothing, only
// this tells a lock naming this very process from a killed copy's that had the same number in this
// namespace.
class HeldHere {
public:
    static void add(const QByteArray& identity) {
        const std::lock_guard<std::mutex> guard(mutex());
        files().insert(identity);
    }
    static void remove(const QByteArray& identity) {
        const std::lock_guard<std::mutex> guard(mutex());
        files().erase(identity);
    }
    static bool contains(const QByteArray& identity) {
        const std::lock_guard<std::mutex> guard(mutex());
        return !identity.isEmpty() && files().count(identity) > 0;
    }

private:
    static std::mutex& mutex() {
        static std::mutex guard;
        return guard;
    }
    static std::set<QByteArray>& files() {
        static std::set<QByteArray> held;
        return held;
    }
};

// Running: a copy holds it, or (named) runs. Starting: a copy is making it and names itself soon.
// Ended: certainly nobody's. Unknown: nothing here tells. Elsewhere: a copy on another machine or
// host wrote it, whose numbers mean nothing here: it is respected.
enum class Holder { Running, Starting, Ended, Unknown, Elsewhere };

// Where no flock tells, only what is certain counts as ended: the lock of an earlier boot of this
// machine, or one naming a process of this very namespace that has ended or runs another program.
// Another machine's numbers tell nothing here, whatever host name it wrote. The processes are looked
// up in processes (/proc, or a folder laid out as it is).
Holder judgedByProcess(const LockHolder& named, const struct stat& opened, const QByteArray& processes) {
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
        return HeldHere::contains(named.identity) ? Holder::Running : Holder::Ended;
    const QByteArray process = processes + '/' + QByteArray::number(named.pid);
    return hasEnded(named.pid, process) || runsAnotherProgram(process, named.program) ? Holder::Ended
                                                                                      : Holder::Running;
}

// What a file found ended holds as it is now, judged again right before it is removed: a copy held
// up while it made it may have named itself in it since, and one whose free flock tells nothing may
// have said so. Nothing where it no longer counts as ended.
std::optional<QByteArray> stillEndedHolding(int fd, bool judgedByFlock, const QByteArray& processes) {
    const QByteArray start = startOf(fd);
    const LockHolder named = holderNamedIn(start);
    if (judgedByFlock && !named.freeFlockTellsNothing())
        return start;
    struct stat now {};
    if (systemCalls().fstat(fd, &now) != 0 || judgedByProcess(named, now, processes) != Holder::Ended)
        return std::nullopt;
    return start;
}

// What the file system of a lock's folder gives: a flock that is the whole machine's (a local disk,
// whose exclusive create is exclusive too), and whether it is FUSE. Asked of the folder that holds
// the file, never of a lock file itself: gvfs's FUSE daemon never answers a statfs of a file open for
// writing that it has yet to upload (WebDAV). A folder that cannot be opened tells nothing: its flock
// is not taken for the machine's.
struct FolderKind {
    bool flockIsMachineWide = false;
    bool fuse = false;
};

FolderKind folderKindOf(const QByteArray& name) {
    const qsizetype slash = name.lastIndexOf('/');
    const QByteArray folder = slash < 0 ? QByteArray(".") : slash == 0 ? QByteArray("/") : name.left(slash);
    const FileDescriptor opened(
        systemCalls().openat(AT_FDCWD, folder.constData(), O_PATH | O_DIRECTORY | O_CLOEXEC, 0));
    if (!opened.isOpen())
        return {};
    return {flockIsMachineWide(opened.fd()), isOnFuse(opened.fd())};
}

// Why a free flock tells nothing where the judging copy or the holder came through a file system
// that is no local disk.
QString flockOfOneViewReason() {
    return QStringLiteral("a file lock on this file system does not reach every way to this folder");
}

struct Judgement {
    Holder holder = Holder::Unknown;
    // Its flock is held: a running holder is seen.
    bool flockHeld = false;
    // Why its flock told nothing (none here, its holder's told nothing, or the call failed); empty
    // where it told.
    QString unchecked{};
};

// All a holder is decided by.
struct HolderFacts {
    Origin origin = Origin::Here;
    bool namesAProcess = false;
    // What flock answered here: 0 free, EWOULDBLOCK held, or the system's error.
    int flock = 0;
    // What its holder wrote: it held no flock, and why (0: it held one), or one its view alone sees.
    int holderHadNoFlock = 0;
    bool holderThisViewOnly = false;
    // The file system here is a local disk, whose flock is the whole machine's.
    bool flockIsMachineWide = false;
    // The holder as its process shows it (judgedByProcess), for where no flock tells.
    Holder byProcess = Holder::Unknown;
};

// The holder a lock file stands for, by the first rule that applies:
//
//   written on      | flock here   | holder wrote   | file system | holder
//   ----------------+--------------+----------------+-------------+----------------------------------
//   another host    | -            | -              | -           | Elsewhere
//   another machine | held         | -              | -           | Elsewhere, seen
//   this machine    | held         | -              | -           | Running, seen (Starting: no name)
//   -               | failed (EIO) | -              | -           | Unknown, the system's reason
//   -               | none here    | -              | -           | by its process, the reason
//   -               | free         | no flock       | -           | by its process, its reason
//   another machine | free         | -              | -           | Elsewhere
//   this machine    | free         | this view only | -           | by its process
//   this machine    | free         | -              | other       | by its process
//   this machine    | free         | -              | local disk  | Ended
//
// A copy holds its flock from the moment it makes the file, so where flock is the whole machine's a
// free one means a dead copy's lock, whatever its number names now. Anywhere else (FUSE, overlayfs,
// NFS, SMB) a flock may reach one way to the folder only, so a free one proves nothing. Another
// machine's lock is respected where flock works (on some network file systems it is this machine's
// only), and cannot be checked where it does not.
Judgement decided(const HolderFacts& facts) {
    const bool anotherMachine = facts.origin == Origin::AnotherMachine;
    if (facts.origin == Origin::AnotherHost)
        return {Holder::Elsewhere};
    if (facts.flock == EWOULDBLOCK)
        return {anotherMachine        ? Holder::Elsewhere
                : facts.namesAProcess ? Holder::Running
                                      : Holder::Starting,
                true};
    if (facts.flock != 0 && !meansNoFlock(facts.flock))
        return {Holder::Unknown, false, systemErrorText(facts.flock)};
    if (const int noFlock = facts.flock != 0 ? facts.flock : facts.holderHadNoFlock)
        return {facts.byProcess, false, systemErrorText(noFlock)};
    if (anotherMachine)
        return {Holder::Elsewhere};
    if (facts.holderThisViewOnly || !facts.flockIsMachineWide)
        return {facts.byProcess, false, flockOfOneViewReason()};
    return {Holder::Ended};
}

// How a lock file opened at fd stands (decided). A free flock is held here (operation: shared, so
// that copies judging at once do not take each other for holders; whole, so that only one copy
// removes it) until the descriptor is closed.
Judgement judged(const QByteArray& name, int fd, const struct stat& opened, const LockHolder& named,
                 int operation, const QByteArray& processes) {
    return decided({originOf(named), named.pid > 0, flockFailure(fd, operation), named.flock.noFlockBecause,
                    named.flock.thisViewOnly, folderKindOf(name).flockIsMachineWide,
                    judgedByProcess(named, opened, processes)});
}

// An exclusive create that failed lost to a file made at the name first: EEXIST, or whatever a file
// system answers instead (sshfs: EPERM) where a regular file now stands there. That file is judged
// as the lock it is.
bool lostTheCreate(int failure, const QByteArray& name) {
    struct stat atPath {};
    return failure == EEXIST ||
           (systemCalls().fstatat(AT_FDCWD, name.constData(), &atPath, AT_SYMLINK_NOFOLLOW) == 0 &&
            S_ISREG(atPath.st_mode));
}

struct Holding {
    enum class Result { Held, Lost, Failed };
    Result result = Result::Failed;
    // Failed: why. Held: why it is held without flock (0 where with it).
    int error = 0;
    // Held: what the file holds, by which it is known, and its own line.
    QByteArray contents{};
    QByteArray identity{};
};

// Some FUSE file systems show what is written only once the file is closed: gvfs's WebDAV puts a new
// file at its name only then. Through FUSE a lock's flock reaches this view alone, and its lines are
// what copies that came another way judge, so there the file is closed once written, and held again
// through its name: meanwhile its lines name this running copy. A lock whose mount went away is held
// again so too. 0, or the system's error number: of the open, or of the flock.
int heldAgainThroughItsName(const QByteArray& name, FileDescriptor& file) {
    file.close();
    file.reset(
        systemCalls().openat(AT_FDCWD, name.constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, 0));
    return file.isOpen() ? flockFailure(file.fd(), LOCK_EX | LOCK_NB) : errno;
}

// Where the file system is no local disk, an exclusive create may not be exclusive: another copy may
// have made the file too, and its lines land at the path a moment later. The file is read back once
// more then, and is this copy's only while it still holds its lines.
bool stillHoldsAfterAMoment(const QByteArray& name, const QByteArray& contents, int fd) {
    QThread::msleep(ReadBackMilliseconds);
    return fileAt(name, contents, Holds::Exactly, fd) == Found::Holding;
}

// holdMade, once the file is counted as held here.
Holding holdAndName(const QByteArray& name, FileDescriptor& made, const QByteArray& identity) {
    const int flockFailed = flockFailure(made.fd(), LOCK_EX | LOCK_NB);
    // Being judged by another copy at this moment: it is nobody's, and that copy removes it.
    if (flockFailed == EWOULDBLOCK)
        return {Holding::Result::Lost};
    if (flockFailed != 0 && !meansNoFlock(flockFailed)) {
        removedAndClosed(name, {}, made);
        return {Holding::Result::Failed, flockFailed};
    }
    const FolderKind folder = folderKindOf(name);
    const FlockHeld held{flockFailed, flockFailed == 0 && !folder.flockIsMachineWide};
    const QByteArray contents = lockFileContents(held, identity);
    if (const int failure = writeWhole(made.fd(), contents)) {
        removedAndClosed(name, contents, made, Holds::AStartOf);
        return {Holding::Result::Failed, failure};
    }
    if (held.thisViewOnly && folder.fuse && heldAgainThroughItsName(name, made) != 0)
        return {Holding::Result::Lost};
    // Held up between the making and now, this copy may find its file removed as nobody's and
    // another copy's made there: its own line is not at the path then.
    if (fileAt(name, contents, Holds::Exactly, made.fd()) != Found::Holding)
        return {Holding::Result::Lost};
    if (!folder.flockIsMachineWide && !stillHoldsAfterAMoment(name, contents, made.fd()))
        return {Holding::Result::Lost};
    return {Holding::Result::Held, flockFailed, contents, identity};
}

// A file this copy has just made (O_EXCL), held as a running copy holds its lock: its flock taken
// before it names its holder, so that a copy judging it meanwhile finds it held and waits for the
// name. A copy held up between the making and the flock (stopped, in a debugger, on a suspended
// machine) may find its file removed as nobody's meanwhile and another copy's made there: it holds
// nothing then (Lost). A file that cannot be held is removed while it is still this copy's (empty,
// or holding what it began to write), and nothing is left of it. Only a held file stays open.
Holding holdMade(const QByteArray& name, FileDescriptor& made) {
    const QByteArray identity = newIdentity();
    // Counted as held here before it names this process: another copy in this process, judging it
    // without flock, would otherwise take it for a killed copy's.
    HeldHere::add(identity);
    const Holding holding = holdAndName(name, made, identity);
    if (holding.result != Holding::Result::Held) {
        HeldHere::remove(identity);
        made.close();
    }
    return holding;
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
Refusal removedIfEnded(const QByteArray& name, FileDescriptor& file, const struct stat& opened,
                       const QByteArray& processes) {
    const LockHolder named = holderNamedIn(startOf(file.fd()));
    const Judgement judgement = judged(name, file.fd(), opened, named, LOCK_EX | LOCK_NB, processes);
    switch (judgement.holder) {
    case Holder::Running:
    case Holder::Starting:
        return Refusal::busy();
    case Holder::Elsewhere:
        return Refusal::elsewhere(named.host);
    case Holder::Unknown:
        return Refusal::unchecked(judgement.unchecked);
    case Holder::Ended:
        break;
    }
    const std::optional<QByteArray> ended =
        stillEndedHolding(file.fd(), judgement.unchecked.isEmpty(), processes);
    if (!ended)
        return Refusal::busy();
    const Unlinking unlinking = removedAndClosed(name, *ended, file);
    switch (unlinking.result) {
    case Unlinked::Removed:
    case Unlinked::Gone:
        return Refusal::none();
    case Unlinked::Replaced:
        return Refusal::busy();
    case Unlinked::Failed:
        break;
    }
    return Refusal::unremovable(systemErrorText(unlinking.error));
}

// The removal lock a copy left at name, if any, removed once its holder has ended (None). One that
// cannot be opened (another account's) or is not a regular file cannot be judged: Unremovable.
Refusal removedIfLeft(const QByteArray& name, const QByteArray& processes) {
    FileDescriptor file = openedToRead(name);
    if (!file.isOpen()) {
        const int failure = errno;
        struct stat atPath {};
        if (failure == ENOENT)
            return Refusal::none();
        if (failure == ELOOP &&
            systemCalls().fstatat(AT_FDCWD, name.constData(), &atPath, AT_SYMLINK_NOFOLLOW) == 0)
            return Refusal::unremovable(notARegularFileReason(atPath.st_mode));
        return Refusal::unremovable(systemErrorText(failure));
    }
    struct stat opened {};
    if (systemCalls().fstat(file.fd(), &opened) != 0)
        return Refusal::unremovable(systemErrorText(errno));
    if (!S_ISREG(opened.st_mode))
        return Refusal::unremovable(notARegularFileReason(opened.st_mode));
    return removedIfEnded(name, file, opened, processes);
}

// Older copies remove a lock they judge stale by its path, whatever stands there by then, only
// while they hold QLockFile's removal lock (<lock>.rmlock): held here too, such a removal never
// takes a lock made in place of the one removed here. One a copy left is judged as a lock is, so
// one a killed copy left is removed and made anew (never written over: two copies would each take
// it so), and never taken for a running copy's. Where none can be had the lock is not removed.
class RemovalLock {
public:
    RemovalLock(const QByteArray& name, const QByteArray& processes) : m_name(name), m_processes(processes) {
        m_refusal = take();
    }
    ~RemovalLock() {
        if (m_held) {
            HeldHere::remove(m_identity);
            removedAndClosed(m_name, m_contents, m_file);
        }
    }
    RemovalLock(const RemovalLock&) = delete;
    RemovalLock& operator=(const RemovalLock&) = delete;

    // What keeps this copy from removing a lock now: nothing (Kind::None) while it holds this one.
    const Refusal& refusal() const { return m_refusal; }

private:
    Refusal take() {
        for (int attempt = 0; attempt < Attempts; ++attempt) {
            FileDescriptor made(
                systemCalls().openat(AT_FDCWD, m_name.constData(),
                                     O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, 0666));
            if (made.isOpen())
                return hold(made);
            if (const int failure = errno; !lostTheCreate(failure, m_name))
                return Refusal::unremovable(systemErrorText(failure));
            if (const Refusal left = removedIfLeft(m_name, m_processes); left.kind != Refusal::Kind::None)
                return left;
        }
        return Refusal::busy();
    }

    Refusal hold(FileDescriptor& made) {
        const Holding holding = holdMade(m_name, made);
        switch (holding.result) {
        case Holding::Result::Held:
            break;
        case Holding::Result::Lost:
            return Refusal::busy();
        case Holding::Result::Failed:
            return Refusal::unremovable(systemErrorText(holding.error));
        }
        m_file = std::move(made);
        m_identity = holding.identity;
        m_contents = holding.contents;
        m_held = true;
        return Refusal::none();
    }

    QByteArray m_name;
    QByteArray m_processes;
    FileDescriptor m_file;
    QByteArray m_identity;
    QByteArray m_contents;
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

StoreLock::StoreLock(const QString& path, const QByteArray& processes)
    : m_folder(QFileInfo(path).absolutePath()), m_path(path), m_placePath(shownPath(path)),
      m_processes(processes), m_blockingFile(path) {}

StoreLock::~StoreLock() {
    release();
}

bool StoreLock::isStaleWithoutHolder(const QDateTime& changed, const QDateTime& now, const QDateTime& boot) {
    return changed < boot || qAbs(changed.msecsTo(now)) > StartingSeconds * 1000;
}

StoreLock::Outcome StoreLock::take() {
    const std::lock_guard<std::mutex> guard(m_mutex);
    return takeHeld();
}

StoreLock::Outcome StoreLock::takeHeld() {
    if (m_file.isOpen())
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
        if (systemCalls().fstatat(AT_FDCWD, name.constData(), &status, AT_SYMLINK_NOFOLLOW) == 0 &&
            !S_ISREG(status.st_mode))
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
// a warning that names it as the user knows it. One held on anything but a local disk says so too,
// without a warning: its flock works, it only may not reach the other ways to the folder.
StoreLock::Making StoreLock::makeLockFile() {
    const QByteArray name = QFile::encodeName(m_path);
    FileDescriptor made(systemCalls().openat(AT_FDCWD, name.constData(),
                                             O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666));
    if (!made.isOpen()) {
        const int failure = errno;
        if (lostTheCreate(failure, name))
            return Making::Exists;
        m_failureReason = systemErrorText(failure);
        return Making::Failed;
    }
    const Holding holding = holdMade(name, made);
    switch (holding.result) {
    case Holding::Result::Held:
        break;
    case Holding::Result::Lost:
        return Making::Exists;
    case Holding::Result::Failed:
        m_failureReason = systemErrorText(holding.error);
        return Making::Failed;
    }
    if (holding.error != 0)
        qWarning("The lock file %s is held without a file lock, which this file system does not give: %s.",
                 qPrintable(shownPath(m_path)), qPrintable(systemErrorText(holding.error)));
    systemCalls().fsync(made.fd());
    m_file = std::move(made);
    m_identity = holding.identity;
    m_contents = holding.contents;
    return Making::Made;
}

void StoreLock::release() {
    const std::lock_guard<std::mutex> guard(m_mutex);
    if (!m_file.isOpen())
        return;
    HeldHere::remove(m_identity);
    // Where the folder's mount went away and came back, the lock is removed at its place.
    if (const Look look = lookAt(QFile::encodeName(m_path), m_contents, Holds::Exactly, m_file.fd());
        look.found == Found::Other)
        reachedByItsPlaceAgain(look.error);
    removedAndClosed(QFile::encodeName(m_path), m_contents, m_file);
}

// A descriptor whose mount went away (a FUSE daemon that ended, a server that forgot the file)
// answers so from then on: the file at the path may be the same, reached anew.
bool StoreLock::heldDescriptorIsDead() const {
    struct stat status {};
    if (systemCalls().fstat(m_file.fd(), &status) == 0)
        return false;
    return meansMountGone(errno);
}

// The lock is reached through the store's folder held open ("/proc/self/fd/N/…"); where that
// folder's mount went away, the folder mounted again at its place is reached by the path it had.
// Only then: a folder moved while its mount answers is never followed.
bool StoreLock::reachedByItsPlaceAgain(int lookFailure) {
    if (!meansMountGone(lookFailure) || m_placePath.isEmpty() || m_placePath == m_path)
        return false;
    m_path = m_placePath;
    m_folder = QFileInfo(m_path).absolutePath();
    m_blockingFile = m_path;
    return true;
}

LockCheck StoreLock::check(bool mayTakeAgain) {
    const std::lock_guard<std::mutex> guard(m_mutex);
    Look look = lookAt(QFile::encodeName(m_path), m_contents, Holds::Exactly, m_file.fd());
    if (look.found == Found::Other && reachedByItsPlaceAgain(look.error))
        look = lookAt(QFile::encodeName(m_path), m_contents, Holds::Exactly, m_file.fd());
    switch (look.found) {
    case Found::Holding:
        if (m_contents.isEmpty()) // nothing held: an empty file is not this copy's
            break;
        return heldDescriptorIsDead() ? heldAgain() : LockCheck{LockStanding::Ours};
    case Found::Nothing:
        return mayTakeAgain ? takenAgain() : LockCheck{LockStanding::Missing};
    case Found::Other:
        break;
    }
    if (look.error != 0)
        return {LockStanding::Unreachable, systemErrorText(look.error)};
    if (look.mode != 0)
        return {LockStanding::Unreachable, notARegularFileReason(look.mode)};
    return {LockStanding::Another};
}

// The file at the path holds this copy's lines, and the descriptor held is dead: the file is held
// again through its path, the dead descriptor given up.
LockCheck StoreLock::heldAgain() {
    const int failure = heldAgainThroughItsName(QFile::encodeName(m_path), m_file);
    if (failure != 0 && !meansNoFlock(failure))
        return {LockStanding::Unreachable, systemErrorText(failure)};
    return {LockStanding::Ours};
}

// Nothing stands at the path: the lock held is forgotten, and taken again as at a start.
LockCheck StoreLock::takenAgain() {
    HeldHere::remove(m_identity);
    m_file.close();
    m_identity.clear();
    m_contents.clear();
    switch (takeHeld()) {
    case Outcome::Taken:
        return {LockStanding::TakenAgain};
    case Outcome::HeldByAnother:
    case Outcome::HeldElsewhere:
    case Outcome::Unremovable:
    case Outcome::Unverifiable:
        return {LockStanding::Another, m_failureReason};
    case Outcome::Unavailable:
    case Outcome::Unreadable:
        break;
    }
    return {LockStanding::Unreachable, m_failureReason};
}

StoreLock::Attempt StoreLock::judgeExistingLock(Outcome* outcome) {
    *outcome = Outcome::HeldByAnother;
    forgetLastFinding();
    FileDescriptor file = openedToRead(QFile::encodeName(m_path));
    if (!file.isOpen()) { // gone, or a link now, which the next look refuses
        if (errno == ENOENT || errno == ELOOP)
            return Attempt::TryAgain;
        return unreadable(errno, outcome);
    }
    return judgeOpened(file, outcome);
}

// Judged on what was opened, so that whatever is removed holds what was judged. A holder judged
// running, by its flock held or by its process, is a running holder seen: a user told to remove its
// lock file would let a second copy in beside it.
StoreLock::Attempt StoreLock::judgeOpened(FileDescriptor& file, Outcome* outcome) {
    struct stat opened {};
    if (systemCalls().fstat(file.fd(), &opened) != 0)
        return Attempt::LookAgainSoon;
    if (!S_ISREG(opened.st_mode))
        return Attempt::TryAgain; // the next look refuses it
    const LockHolder named = holderNamedIn(startOf(file.fd()));
    const Judgement judgement =
        judged(QFile::encodeName(m_path), file.fd(), opened, named, LOCK_SH | LOCK_NB, m_processes);
    m_holderSeen = judgement.flockHeld || judgement.holder == Holder::Running;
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
        return unverifiable(m_path, judgement.unchecked, outcome);
    case Holder::Ended:
        return removeAbandoned(file, judgement.unchecked.isEmpty(), outcome);
    }
    return Attempt::LookAgainSoon;
}

// A lock file this account may not read (another account's) cannot be judged by what it says; a
// flock held on it, which /proc/locks shows without reading it, still tells of a running holder.
StoreLock::Attempt StoreLock::unreadable(int error, Outcome* outcome) {
    struct stat atPath {};
    if (systemCalls().fstatat(AT_FDCWD, QFile::encodeName(m_path).constData(), &atPath,
                              AT_SYMLINK_NOFOLLOW) == 0 &&
        S_ISREG(atPath.st_mode)) {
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

// Removed under the removal lock older copies use, and only while the file at the path still holds
// what it holds, once judged again under that lock (stillEndedHolding). Where no removal lock can be
// had, it is left in place.
StoreLock::Attempt StoreLock::removeAbandoned(FileDescriptor& file, bool judgedByFlock, Outcome* outcome) {
    const RemovalLock removing(QFile::encodeName(removalLockPath()), m_processes);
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
    const std::optional<QByteArray> ended = stillEndedHolding(file.fd(), judgedByFlock, m_processes);
    if (!ended)
        return Attempt::LookAgainSoon;
    const Unlinking unlinking = removedAndClosed(QFile::encodeName(m_path), *ended, file);
    switch (unlinking.result) {
    case Unlinked::Removed:
    case Unlinked::Gone:
        return Attempt::TryAgain;
    case Unlinked::Replaced:
        return Attempt::LookAgainSoon;
    case Unlinked::Failed:
        break;
    }
    return unremovable(systemErrorText(unlinking.error), outcome);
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
    removedIfLeft(QFile::encodeName(removalLockPath()), m_processes);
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
