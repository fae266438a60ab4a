/*
 * Opens folders through the SystemCalls table as path-only descriptors and keeps the open's errno.
 * It later checks a held folder in two ways. mountGoneError asks the file system first and then
 * the folder. pathThrough builds the descriptor path and returns it only when it reaches the same
 * device and inode.
 */
#include "HeldFolder.h"

#include "SystemCalls.h"

#include <QFile>
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/vfs.h>
#include <utility>

namespace {

// O_PATH gives a descriptor that only names the folder, with no read access, and O_CLOEXEC keeps
// it out of child processes.
constexpr int HoldFlags = O_PATH | O_DIRECTORY | O_CLOEXEC;

} // namespace

HeldFolder::HeldFolder(const QByteArray& folder) : HeldFolder(folder, HoldFlags) {}

HeldFolder::HeldFolder(const QByteArray& folder, int flags)
    : m_fd(systemCalls().openat(AT_FDCWD, folder.constData(), flags, 0)), m_error(m_fd.isOpen() ? 0 : errno) {}

HeldFolder HeldFolder::atItsPlace(const QByteArray& folder) {
    // O_NOFOLLOW makes the open fail when the last name is a link.
    return HeldFolder(folder, HoldFlags | O_NOFOLLOW);
}

// A FUSE file system answers a status from its cache for a while after its client ended; the
// status of the file system itself is asked of it every time.
int HeldFolder::mountGoneError() const {
    if (!m_fd.isOpen())
        return 0;
    const SystemCalls& system = systemCalls();
    struct statfs fileSystem {};
    // A failure counts only when meansMountGone accepts its errno; any other failed check leaves
    // the answer 0.
    if (system.fstatfs(m_fd.fd(), &fileSystem) != 0 && meansMountGone(errno))
        return errno;
    struct stat status {};
    if (system.fstat(m_fd.fd(), &status) != 0 && meansMountGone(errno))
        return errno;
    return 0;
}

QByteArray HeldFolder::descriptorPath(const QByteArray& descriptors) const {
    return descriptors + '/' + QByteArray::number(m_fd.fd());
}

QString HeldFolder::pathThrough(const QByteArray& descriptors) const {
    if (!m_fd.isOpen())
        return QString();
    const QByteArray path = descriptorPath(descriptors);
    const SystemCalls& system = systemCalls();
    struct stat held {};
    struct stat reached {};
    if (system.fstat(m_fd.fd(), &held) != 0 || system.fstatat(AT_FDCWD, path.constData(), &reached, 0) != 0 ||
        !S_ISDIR(reached.st_mode) || held.st_dev != reached.st_dev || held.st_ino != reached.st_ino)
        return QString();
    return QFile::decodeName(path);
}

QString HeldFolder::descriptorsUnseenReason(const QByteArray& descriptors) {
    return QStringLiteral("%1 does not show the folders this process holds open (is /proc mounted?)")
        .arg(QFile::decodeName(descriptors));
}
