#include "FileReplacement.h"

#include "FileKind.h"
#include "MetadataDict.h"

#include <QRandomGenerator>
#include <QThread>
#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>
#include <utility>

namespace {

constexpr int NameAttempts = 100;
// A mark and a number of exactly this many hex digits: no name a user gives a copy of the file
// (".bak", ".old", a date) looks so.
constexpr char SavingMark[] = ".being-saved-";
constexpr qsizetype SavingDigits = 16;
// A file put beside another's: no killed save's, so never removed as one.
constexpr char BesideMark[] = ".saved-beside-";

QByteArray savingNameFor(const QByteArray& name) {
    return name + SavingMark +
           QByteArray::number(QRandomGenerator::global()->generate64(), 16).rightJustified(SavingDigits, '0');
}

// What the system answers to a file without a name where the file system cannot make one.
bool meansNoUnnamedFiles(int errorNumber) {
    return errorNumber == EOPNOTSUPP || errorNumber == EISDIR || errorNumber == EINVAL;
}

// An owner only root may give, a group only its members; EINVAL: an id this user namespace does not
// map; ENOSYS: a file system that keeps no owners (fusefat). The file then stays as the system made it.
bool meansOwnershipRefused(int errorNumber) {
    return errorNumber == EPERM || errorNumber == EINVAL || errorNumber == ENOSYS;
}

// What a file system without hard links (FAT, exFAT, some FUSE file systems) answers to one.
bool meansNoHardLinks(int errorNumber) {
    return errorNumber == EPERM || errorNumber == EOPNOTSUPP || errorNumber == ENOSYS;
}

// What flock answers where the file system gives none: NFS without its lock service (ENOLCK), NFS
// on a folder (EBADF, as its locks need a file open for writing), others.
bool meansNoFlock(int errorNumber) {
    return errorNumber == ENOLCK || errorNumber == EOPNOTSUPP || errorNumber == EBADF ||
           errorNumber == EINVAL || errorNumber == ENOSYS;
}

// A save holds the folder only for a few system calls; a copy stopped while it holds it (in a
// debugger, say) must not hold every other copy's save, and their quit, for ever.
constexpr int FolderWaitMilliseconds = 10'000;
constexpr int FolderPollMilliseconds = 5;

// The folder's flock: every copy's save holds it from its look at the name through the placing, and
// a start holds it while it removes the leftovers of killed saves, so that on one machine no other
// copy's save lands in between. Where the file system gives no flock, nothing is held and the save
// goes on as it did without it.
class FolderTurn {
public:
    explicit FolderTurn(int folderFd, const std::function<void()>& waiting = {}) {
        m_fd = ::openat(folderFd, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (m_fd < 0)
            return;
        for (int waited = 0;; waited += FolderPollMilliseconds) {
            if (::flock(m_fd, LOCK_EX | LOCK_NB) == 0 || meansNoFlock(errno))
                return;
            if (errno != EWOULDBLOCK && errno != EINTR)
                return;
            if (waited >= FolderWaitMilliseconds) {
                m_timedOut = true;
                return;
            }
            if (waited == 0 && waiting)
                waiting();
            QThread::msleep(FolderPollMilliseconds);
        }
    }
    ~FolderTurn() {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    FolderTurn(const FolderTurn&) = delete;
    FolderTurn& operator=(const FolderTurn&) = delete;
    // Another copy's save held the folder for the whole wait.
    bool timedOut() const { return m_timedOut; }

private:
    int m_fd = -1;
    bool m_timedOut = false;
};

QString folderHeldReason() {
    return QStringLiteral("another copy of Quorvantell held the store's folder for %1 seconds while it saved")
        .arg(FolderWaitMilliseconds / 1000);
}

// A running save holds its new file's flock from its making to its placing.
bool isHeldByASave(int folderFd, const char* name) {
    int fd = ::openat(folderFd, name, O_RDWR | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0)
        fd = ::openat(folderFd, name, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    // Where it cannot be told, it is a killed save's, as it always was.
    if (fd < 0)
        return false;
    const bool held = ::flock(fd, LOCK_EX | LOCK_NB) != 0 && errno == EWOULDBLOCK;
    ::close(fd);
    return held;
}

// A store file's head is its declaration and database info; far past it is no store of ours.
constexpr qsizetype HeadStep = 64 * 1024;
constexpr qsizetype MostHeadRead = 16 * 1024 * 1024;

int errorOf(int result) {
    return result == 0 ? 0 : errno;
}

// Set-user-id names the file's owner and set-group-id its group: each stays only where the new file
// has the old one's, or it would name the saver.
mode_t keptMode(const struct stat& old, const struct stat& made) {
    mode_t mode = old.st_mode & 07777;
    if (made.st_uid != old.st_uid)
        mode &= ~mode_t(S_ISUID);
    if (made.st_gid != old.st_gid)
        mode &= ~mode_t(S_ISGID);
    return mode;
}

} // namespace

FileIdentity FileIdentity::of(const struct stat& status, std::optional<QByteArray> mark) {
    return {std::move(mark), status.st_size, status.st_mtim};
}

std::optional<QByteArray> saveMarkOf(int fd) {
    QByteArray head;
    qsizetype closing = -1;
    while (closing < 0 && head.size() < MostHeadRead) {
        const qsizetype from = head.size();
        head.resize(from + HeadStep);
        const ssize_t got = ::pread(fd, head.data() + from, size_t(HeadStep), off_t(from));
        if (got < 0 && errno == EINTR) {
            head.resize(from);
            continue;
        }
        head.resize(from + std::max<qsizetype>(got, 0));
        if (got <= 0)
            break;
        closing = head.indexOf("</metadata>", std::max<qsizetype>(0, from - 16));
    }
    const qsizetype opening = head.indexOf("<metadata>");
    if (opening < 0 || closing < opening)
        return std::nullopt;
    const qsizetype start = opening + qsizetype(sizeof "<metadata>" - 1);
    return saveMarkIn(head.mid(start, closing - start));
}

std::optional<QByteArray> saveMarkIn(const QByteArray& metadata) {
    const std::optional<QString> mark = MetadataDict::stringValue(metadata, QString::fromLatin1(SaveMarkKey));
    if (!mark)
        return std::nullopt;
    return mark->toUtf8();
}

FileReplacement::FileReplacement(int folderFd, QByteArray name, SaveTarget target,
                                 std::optional<QByteArray> mark, FileReplacementFaults faults)
    : m_folderFd(folderFd), m_name(std::move(name)), m_target(std::move(target)), m_mark(std::move(mark)),
      m_faults(std::move(faults)) {}

FileReplacement::~FileReplacement() {
    discard();
}

bool FileReplacement::open() {
    if (!readOldStatus())
        return false;
    // The new file is this user's alone until it has the old one's owner and mode; a first file
    // gets what the user's mask leaves.
    if (!makeFile(m_old ? 0600 : 0666))
        return false;
    return !m_old || keepOwner();
}

// Opened as the store is read: no link followed, nothing waited on. Only a regular file can be the
// file expected, and only its head is read, where its size and time already agree.
FileReplacement::Look FileReplacement::lookAtTheName() const {
    Look look;
    if (m_faults.statusFailure) {
        look.failure = m_faults.statusFailure;
        return look;
    }
    const int fd = ::openat(m_folderFd, m_target.name.constData(),
                            O_RDONLY | O_NONBLOCK | O_NOFOLLOW | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) {
        const int failure = errno;
        if (failure == ENOENT)
            return look;
        // A link, a socket, a file this user may not read: not a file this copy wrote.
        if (failure == ELOOP || failure == ENXIO || failure == EACCES || failure == EPERM ||
            failure == EWOULDBLOCK || failure == ETXTBSY) {
            look.standing = Standing::Other;
            return look;
        }
        look.failure = failure;
        return look;
    }
    if (::fstat(fd, &look.status) != 0) {
        look.failure = errno;
    } else {
        const std::optional<FileIdentity>& expected = m_target.expected;
        const bool agrees = S_ISREG(look.status.st_mode) && expected &&
                            FileIdentity::of(look.status, expected->mark) == *expected;
        look.standing = agrees && FileIdentity::of(look.status, saveMarkOf(fd)) == *expected
                            ? Standing::Expected
                            : Standing::Other;
    }
    ::close(fd);
    return look;
}

bool FileReplacement::readOldStatus() {
    const Look look = lookAtTheName();
    // Saved without it, the file would lose its owner, group and mode.
    if (look.failure != 0)
        return failWith(
            QStringLiteral("cannot read the status of the file: %1").arg(systemErrorText(look.failure)));
    if (look.standing != Standing::Expected) {
        // Another's file is not judged: the save will go beside it, as this copy's store file was.
        m_old = m_target.status;
        return true;
    }
    m_old = look.status;
    return mayReplaceOldFile();
}

// A file with no write permission for anyone is read-only by its owner's choice, and root, whom the
// system lets write it, keeps it too. Any other must be one this user may write.
bool FileReplacement::mayReplaceOldFile() {
    if ((m_old->st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0)
        return failWith(QStringLiteral("the file is read-only"));
    if (::faccessat(m_folderFd, m_target.name.constData(), W_OK, AT_EACCESS) != 0)
        return failWith(QStringLiteral("the file may not be written: %1").arg(systemErrorText(errno)));
    return true;
}

// The new file's flock is taken before anyone can see it, and held until it is in place: a start
// removes only the leftovers no running save holds.
bool FileReplacement::makeFile(mode_t mode) {
    if (!m_faults.noUnnamedFiles) {
        m_fd = ::openat(m_folderFd, ".", O_TMPFILE | O_WRONLY | O_CLOEXEC, mode);
        if (m_fd >= 0) {
            ::flock(m_fd, LOCK_EX | LOCK_NB);
            return true;
        }
        if (!meansNoUnnamedFiles(errno))
            return fail(errno);
    }
    return makeNamedFile(mode);
}

// Made and held in the folder's turn, so that a start judging leftovers never finds it made and not
// yet held.
bool FileReplacement::makeNamedFile(mode_t mode) {
    const FolderTurn turn(m_folderFd, m_faults.waitingForTheFolder);
    if (turn.timedOut())
        return failWith(folderHeldReason());
    const int failure = underAFreshName([&](const QByteArray& name) {
        m_fd = ::openat(m_folderFd, name.constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC,
                        mode);
        return m_fd >= 0 ? 0 : errno;
    });
    if (failure != 0)
        return fail(failure);
    m_named = true;
    ::flock(m_fd, LOCK_EX | LOCK_NB);
    return true;
}

bool FileReplacement::keepOwner() {
    const auto giveOwner = [&](uid_t owner, gid_t group) {
        return m_faults.noOwnersOrModes ? ENOSYS : errorOf(::fchown(m_fd, owner, group));
    };
    const int failure = giveOwner(m_old->st_uid, m_old->st_gid);
    if (failure == 0)
        return true;
    if (!meansOwnershipRefused(failure))
        return fail(failure);
    const int groupFailure = giveOwner(uid_t(-1), m_old->st_gid);
    if (groupFailure != 0 && !meansOwnershipRefused(groupFailure))
        return fail(groupFailure);
    return true;
}

// A change of owner, and a write by a process without CAP_FSETID, clear the set-id bits: the mode
// comes after both, before the file is synced.
bool FileReplacement::keepMode() {
    if (!m_old)
        return true;
    struct stat made {};
    if (::fstat(m_fd, &made) != 0)
        return fail(errno);
    const int failure = m_faults.noOwnersOrModes ? ENOSYS : errorOf(::fchmod(m_fd, keptMode(*m_old, made)));
    // A file system that keeps no modes (fusefat) has none to keep.
    return failure == 0 || failure == ENOSYS || fail(failure);
}

bool FileReplacement::write(const char* data, qsizetype length) {
    while (length > 0) {
        const ssize_t written = ::write(m_fd, data, size_t(length));
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0)
            return fail(written < 0 ? errno : ENOSPC);
        data += written;
        length -= qsizetype(written);
    }
    return true;
}

bool FileReplacement::commit() {
    if (!keepMode() || !syncFile())
        return false;
    struct stat written {};
    if (::fstat(m_fd, &written) != 0)
        return fail(errno);
    m_placed.expected = FileIdentity::of(written, m_mark);
    m_placed.status = written;
    const FolderTurn turn(m_folderFd, m_faults.waitingForTheFolder);
    if (turn.timedOut())
        return failWith(folderHeldReason());
    return place();
}

// The file at the target's name is judged in the folder's turn, right before the new one takes its
// place: only the file expected there is replaced.
bool FileReplacement::place() {
    const Look look = lookAtTheName();
    if (m_faults.afterTheLook)
        m_faults.afterTheLook();
    if (look.failure != 0)
        return fail(look.failure);
    if (look.standing == Standing::Expected)
        return replaceExpectedFile();
    // The file expected there was removed, or none was and none is: nothing of another's is lost.
    if (look.standing == Standing::Nothing) {
        const int taken = placeWithoutReplacing(m_target.name);
        if (taken != EEXIST)
            return taken == 0 ? placedAt(m_target.name, false) : failRenaming(taken);
    }
    return putBeside();
}

bool FileReplacement::syncFile() {
    while (::fsync(m_fd) != 0)
        if (errno != EINTR)
            return fail(errno);
    return true;
}

bool FileReplacement::replaceExpectedFile() {
    // A file without a name can be renamed over the old one only once it has one.
    if (!m_named)
        if (const int failure = giveName())
            return fail(failure);
    if (!closeFile())
        return false;
    if (::renameat(m_folderFd, m_temporaryName.constData(), m_folderFd, m_target.name.constData()) != 0)
        return failRenaming(errno);
    m_named = false;
    m_placed.name = m_target.name;
    return true;
}

bool FileReplacement::putBeside() {
    const QDateTime moment =
        m_faults.besideMoment.isValid() ? m_faults.besideMoment : QDateTime::currentDateTime();
    const QByteArray stem =
        m_name + BesideMark + moment.toString(QStringLiteral("yyyy-MM-dd-HHmmss")).toLatin1();
    for (int number = 1; number <= NameAttempts; ++number) {
        const QByteArray name = number == 1 ? stem : stem + '-' + QByteArray::number(number);
        const int failure = placeWithoutReplacing(name);
        if (failure == 0)
            return placedAt(name, true);
        if (failure != EEXIST)
            return failRenaming(failure);
    }
    return fail(EEXIST);
}

// A file without a name is linked straight to it; a named one is renamed without replacing.
int FileReplacement::placeWithoutReplacing(const QByteArray& name) {
    return m_named ? renameWithoutReplacing(name) : linkDescriptorTo(name);
}

// Where the file system refuses a rename that may not replace, the file is linked and its old name
// removed; where it has no links either (exFAT through FUSE), it is renamed once the name is seen
// free, in the folder's turn.
int FileReplacement::renameWithoutReplacing(const QByteArray& name) {
    const char* from = m_temporaryName.constData();
    int failure =
        m_faults.noRenameWithoutReplacing
            ? EINVAL
            : errorOf(::renameat2(m_folderFd, from, m_folderFd, name.constData(), RENAME_NOREPLACE));
    if (failure != EINVAL)
        return failure;
    failure =
        m_faults.noHardLinks ? EPERM : errorOf(::linkat(m_folderFd, from, m_folderFd, name.constData(), 0));
    if (failure == 0) {
        ::unlinkat(m_folderFd, from, 0);
        return 0;
    }
    if (!meansNoHardLinks(failure))
        return failure;
    struct stat standing {};
    if (::fstatat(m_folderFd, name.constData(), &standing, AT_SYMLINK_NOFOLLOW) == 0)
        return EEXIST;
    if (errno != ENOENT)
        return errno;
    return errorOf(::renameat(m_folderFd, from, m_folderFd, name.constData()));
}

// From here on the file stays where it stands, whatever fails: it holds the whole store, synced.
bool FileReplacement::placedAt(const QByteArray& name, bool beside) {
    m_named = false;
    m_placed.name = name;
    m_wentBeside = beside;
    const int fd = std::exchange(m_fd, -1);
    int failure = errorOf(::close(fd));
    if (m_faults.closeFailure)
        failure = m_faults.closeFailure;
    if (failure == 0 || failure == EINTR)
        return true;
    return failWith(QStringLiteral("the new file was put in place, but closing it failed: %1")
                        .arg(systemErrorText(failure)));
}

bool FileReplacement::closeFile() {
    const int fd = std::exchange(m_fd, -1);
    return ::close(fd) == 0 || errno == EINTR || fail(errno);
}

// Linked through the process's descriptors, which needs no privilege; without them mounted, the
// descriptor itself, which needs CAP_DAC_READ_SEARCH.
int FileReplacement::giveName() {
    const int failure = underAFreshName([&](const QByteArray& name) { return linkDescriptorTo(name); });
    m_named = failure == 0;
    return failure;
}

int FileReplacement::linkDescriptorTo(const QByteArray& name) {
    const QByteArray descriptor = "/proc/self/fd/" + QByteArray::number(m_fd);
    const int throughDescriptors =
        errorOf(::linkat(AT_FDCWD, descriptor.constData(), m_folderFd, name.constData(), AT_SYMLINK_FOLLOW));
    return throughDescriptors == ENOENT
               ? errorOf(::linkat(m_fd, "", m_folderFd, name.constData(), AT_EMPTY_PATH))
               : throughDescriptors;
}

int FileReplacement::underAFreshName(const std::function<int(const QByteArray&)>& make) {
    for (int attempt = 0; attempt < NameAttempts; ++attempt) {
        m_temporaryName = savingNameFor(m_name);
        const int failure = make(m_temporaryName);
        if (failure != EEXIST)
            return failure;
    }
    return EEXIST;
}

bool FileReplacement::fail(int errorNumber) {
    return failWith(systemErrorText(errorNumber));
}

bool FileReplacement::failRenaming(int errorNumber) {
    if (errorNumber != ENOENT || !m_named)
        return fail(errorNumber);
    m_named = false;
    return failWith(QStringLiteral("its new file %1 was removed while it was saved, by another program or "
                                   "another copy of Quorvantell")
                        .arg(QString::fromUtf8(m_temporaryName)));
}

bool FileReplacement::failWith(const QString& reason) {
    m_reason = reason;
    discard();
    return false;
}

void FileReplacement::discard() {
    if (m_fd >= 0)
        ::close(std::exchange(m_fd, -1));
    if (m_named)
        ::unlinkat(m_folderFd, m_temporaryName.constData(), 0);
    m_named = false;
}

bool FileReplacement::isLeftoverOf(const QByteArray& name, const QByteArray& entry) {
    const QByteArray prefix = name + SavingMark;
    if (entry.size() != prefix.size() + SavingDigits || !entry.startsWith(prefix))
        return false;
    const QByteArray digits = entry.sliced(prefix.size());
    return std::all_of(digits.begin(), digits.end(),
                       [](char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'); });
}

namespace {

// Calls visit with each regular file of the folder whose name `matches`, judged without following
// a link.
void forEachRegularFile(int folderFd, const std::function<bool(const QByteArray&)>& matches,
                        const std::function<void(const QByteArray&)>& visit) {
    const int fd = ::openat(folderFd, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return;
    DIR* folder = ::fdopendir(fd);
    if (folder == nullptr) {
        ::close(fd);
        return;
    }
    while (const dirent* entry = ::readdir(folder)) {
        struct stat status {};
        const QByteArray name(entry->d_name);
        if (matches(name) && ::fstatat(folderFd, entry->d_name, &status, AT_SYMLINK_NOFOLLOW) == 0 &&
            S_ISREG(status.st_mode))
            visit(name);
    }
    ::closedir(folder);
}

} // namespace

// In the folder's turn: no save makes a named file meanwhile, and one made before is held.
void FileReplacement::removeLeftovers(int folderFd, const QByteArray& name) {
    const FolderTurn turn(folderFd);
    if (turn.timedOut())
        return;
    // The removal of a name never follows a link either.
    forEachRegularFile(
        folderFd, [&](const QByteArray& entry) { return isLeftoverOf(name, entry); },
        [&](const QByteArray& entry) {
            if (!isHeldByASave(folderFd, entry.constData()))
                ::unlinkat(folderFd, entry.constData(), 0);
        });
}

bool FileReplacement::isSavedBesideOf(const QByteArray& name, const QByteArray& entry) {
    return entry.size() > name.size() + qsizetype(sizeof BesideMark - 1) &&
           entry.startsWith(name + BesideMark);
}

QList<QByteArray> FileReplacement::filesSavedBeside(int folderFd, const QByteArray& name) {
    QList<QByteArray> found;
    forEachRegularFile(
        folderFd, [&](const QByteArray& entry) { return isSavedBesideOf(name, entry); },
        [&](const QByteArray& entry) { found.append(entry); });
    std::sort(found.begin(), found.end());
    return found;
}
