#include "FileReplacement.h"

#include "FileKind.h"

#include <QRandomGenerator>
#include <algorithm>
#include <cerrno>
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

} // namespace

FileReplacement::FileReplacement(int folderFd, QByteArray name, FileReplacementFaults faults)
    : m_folderFd(folderFd), m_name(std::move(name)), m_faults(faults) {}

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
    const int failure = m_faults.statusFailure
                            ? m_faults.statusFailure
                            : errorOf(::fstatat(m_folderFd, m_name.constData(), &old, AT_SYMLINK_NOFOLLOW));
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
    if (::faccessat(m_folderFd, m_name.constData(), W_OK, AT_EACCESS) != 0)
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
    return !m_old || ::fchmod(m_fd, m_old->st_mode & 07777) == 0 || fail(errno);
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
    if (!keepMode())
        return false;
    while (::fsync(m_fd) != 0)
        if (errno != EINTR)
            return fail(errno);
    // A file without a name can be renamed over the old one only once it has one.
    if (!m_named)
        if (const int failure = giveName())
            return fail(failure);
    const int fd = std::exchange(m_fd, -1);
    if (::close(fd) != 0 && errno != EINTR)
        return fail(errno);
    if (::renameat(m_folderFd, m_temporaryName.constData(), m_folderFd, m_name.constData()) != 0)
        return fail(errno);
    m_named = false;
    return true;
}

// Linked through the process's descriptors, which needs no privilege; without them mounted, the
// descriptor itself, which needs CAP_DAC_READ_SEARCH.
int FileReplacement::giveName() {
    const QByteArray descriptor = "/proc/self/fd/" + QByteArray::number(m_fd);
    const int failure = underAFreshName([&](const QByteArray& name) {
        const int throughDescriptors = errorOf(
            ::linkat(AT_FDCWD, descriptor.constData(), m_folderFd, name.constData(), AT_SYMLINK_FOLLOW));
        return throughDescriptors == ENOENT
                   ? errorOf(::linkat(m_fd, "", m_folderFd, name.constData(), AT_EMPTY_PATH))
                   : throughDescriptors;
    });
    m_named = failure == 0;
    return failure;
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

void FileReplacement::removeLeftovers(int folderFd, const QByteArray& name) {
    const int fd = ::openat(folderFd, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return;
    DIR* folder = ::fdopendir(fd);
    if (folder == nullptr) {
        ::close(fd);
        return;
    }
    // Judged without following a link; the removal of a name never follows one either.
    while (const dirent* entry = ::readdir(folder)) {
        struct stat status {};
        if (isLeftoverOf(name, entry->d_name) &&
            ::fstatat(folderFd, entry->d_name, &status, AT_SYMLINK_NOFOLLOW) == 0 && S_ISREG(status.st_mode))
            ::unlinkat(folderFd, entry->d_name, 0);
    }
    ::closedir(folder);
}
