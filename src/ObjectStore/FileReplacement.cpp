#include "FileReplacement.h"

#include "FileKind.h"

#include <QRandomGenerator>
#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <dirent.h>
#include <fcntl.h>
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
// map. The file then stays as the system made it.
bool meansOwnershipRefused(int errorNumber) {
    return errorNumber == EPERM || errorNumber == EINVAL;
}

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

FileIdentity FileIdentity::of(const struct stat& status) {
    return {status.st_dev, status.st_ino, status.st_size, status.st_mtim};
}

FileReplacement::FileReplacement(int folderFd, QByteArray name, SaveTarget target,
                                 FileReplacementFaults faults)
    : m_folderFd(folderFd), m_name(std::move(name)), m_target(std::move(target)),
      m_faults(std::move(faults)) {}

FileReplacement::~FileReplacement() {
    discard();
}

bool FileReplacement::open() {
    if (!readOldStatus() || (m_old && !mayReplaceOldFile()))
        return false;
    // The new file is this user's alone until it has the old one's owner and mode; a first file
    // gets what the user's mask leaves.
    if (!makeFile(m_old ? 0600 : 0666))
        return false;
    return !m_old || keepOwner();
}

bool FileReplacement::readOldStatus() {
    struct stat old {};
    const int failure =
        m_faults.statusFailure
            ? m_faults.statusFailure
            : errorOf(::fstatat(m_folderFd, m_target.name.constData(), &old, AT_SYMLINK_NOFOLLOW));
    // Nothing there: the store's first file.
    if (failure == ENOENT)
        return true;
    // Saved without it, the file would lose its owner, group and mode.
    if (failure != 0)
        return failWith(
            QStringLiteral("cannot read the status of the file: %1").arg(systemErrorText(failure)));
    if (S_ISREG(old.st_mode))
        m_old = old;
    return true;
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

bool FileReplacement::makeFile(mode_t mode) {
    if (!m_faults.noUnnamedFiles) {
        m_fd = ::openat(m_folderFd, ".", O_TMPFILE | O_WRONLY | O_CLOEXEC, mode);
        if (m_fd >= 0)
            return true;
        if (!meansNoUnnamedFiles(errno))
            return fail(errno);
    }
    const int failure = underAFreshName([&](const QByteArray& name) {
        m_fd = ::openat(m_folderFd, name.constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC,
                        mode);
        return m_fd >= 0 ? 0 : errno;
    });
    if (failure != 0)
        return fail(failure);
    m_named = true;
    return true;
}

bool FileReplacement::keepOwner() {
    if (::fchown(m_fd, m_old->st_uid, m_old->st_gid) == 0)
        return true;
    if (!meansOwnershipRefused(errno))
        return fail(errno);
    if (::fchown(m_fd, uid_t(-1), m_old->st_gid) != 0 && !meansOwnershipRefused(errno))
        return fail(errno);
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
    return ::fchmod(m_fd, keptMode(*m_old, made)) == 0 || fail(errno);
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

// The file at the target's name is judged right before the new one takes its place: only the
// file expected there is replaced.
bool FileReplacement::commit() {
    if (!keepMode() || !syncFile())
        return false;
    struct stat written {};
    if (::fstat(m_fd, &written) != 0)
        return fail(errno);
    m_placed.expected = FileIdentity::of(written);
    struct stat standing {};
    const int failure =
        errorOf(::fstatat(m_folderFd, m_target.name.constData(), &standing, AT_SYMLINK_NOFOLLOW));
    if (failure == 0 && m_target.expected && FileIdentity::of(standing) == *m_target.expected)
        return replaceExpectedFile();
    if (failure != 0 && failure != ENOENT)
        return fail(failure);
    // The file expected there was removed, or none was and none is: nothing of another's is lost.
    if (failure == ENOENT) {
        const int taken = placeWithoutReplacing(m_target.name);
        if (taken != EEXIST)
            return taken == 0 ? placedAt(m_target.name, false) : fail(taken);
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
        return fail(errno);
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
            return fail(failure);
    }
    return fail(EEXIST);
}

// A file without a name is linked straight to it; a named one is renamed, or where the file system
// refuses a rename that may not replace, linked and its old name removed.
int FileReplacement::placeWithoutReplacing(const QByteArray& name) {
    int failure = 0;
    if (!m_named) {
        failure = linkDescriptorTo(name);
    } else {
        failure = m_faults.noRenameWithoutReplacing
                      ? EINVAL
                      : errorOf(::renameat2(m_folderFd, m_temporaryName.constData(), m_folderFd,
                                            name.constData(), RENAME_NOREPLACE));
        if (failure == EINVAL) {
            failure =
                errorOf(::linkat(m_folderFd, m_temporaryName.constData(), m_folderFd, name.constData(), 0));
            if (failure == 0)
                ::unlinkat(m_folderFd, m_temporaryName.constData(), 0);
        }
    }
    if (failure == 0) {
        m_temporaryName = name;
        m_named = true;
    }
    return failure;
}

// A failure to close removes the name just given: the file is not whole for certain.
bool FileReplacement::placedAt(const QByteArray& name, bool beside) {
    if (!closeFile())
        return false;
    m_named = false;
    m_placed.name = name;
    m_wentBeside = beside;
    return true;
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

void FileReplacement::removeLeftovers(int folderFd, const QByteArray& name) {
    // The removal of a name never follows a link either.
    forEachRegularFile(
        folderFd, [&](const QByteArray& entry) { return isLeftoverOf(name, entry); },
        [&](const QByteArray& entry) { ::unlinkat(folderFd, entry.constData(), 0); });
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
