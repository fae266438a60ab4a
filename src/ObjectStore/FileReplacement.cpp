#include "FileReplacement.h"

#include "FileKind.h"

#include <QRandomGenerator>
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

namespace {

constexpr int NameAttempts = 100;

QByteArray temporaryNameFor(const QByteArray& name) {
    return name + '.' + QByteArray::number(QRandomGenerator::global()->generate64(), 36);
}

} // namespace

FileReplacement::FileReplacement(int folderFd, QByteArray name)
    : m_folderFd(folderFd), m_name(std::move(name)) {}

FileReplacement::~FileReplacement() {
    discard();
}

bool FileReplacement::open() {
    // The new file has the old one's permissions; a first file gets what the user's mask leaves.
    struct stat old {};
    const bool replacesAFile =
        ::fstatat(m_folderFd, m_name.constData(), &old, AT_SYMLINK_NOFOLLOW) == 0 && S_ISREG(old.st_mode);
    const mode_t mode = replacesAFile ? (old.st_mode & 07777) : 0666;
    for (int attempt = 0; attempt < NameAttempts; ++attempt) {
        m_temporaryName = temporaryNameFor(m_name);
        m_fd = ::openat(m_folderFd, m_temporaryName.constData(),
                        O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode);
        if (m_fd >= 0)
            break;
        if (errno != EEXIST)
            return fail(errno);
    }
    if (m_fd < 0)
        return fail(EEXIST);
    m_made = true;
    if (replacesAFile && ::fchmod(m_fd, mode) != 0)
        return fail(errno);
    return true;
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
    while (::fsync(m_fd) != 0)
        if (errno != EINTR)
            return fail(errno);
    const int fd = std::exchange(m_fd, -1);
    if (::close(fd) != 0 && errno != EINTR)
        return fail(errno);
    if (::renameat(m_folderFd, m_temporaryName.constData(), m_folderFd, m_name.constData()) != 0)
        return fail(errno);
    m_made = false;
    return true;
}

bool FileReplacement::fail(int errorNumber) {
    m_reason = systemErrorText(errorNumber);
    discard();
    return false;
}

void FileReplacement::discard() {
    if (m_fd >= 0)
        ::close(std::exchange(m_fd, -1));
    if (m_made)
        ::unlinkat(m_folderFd, m_temporaryName.constData(), 0);
    m_made = false;
}
