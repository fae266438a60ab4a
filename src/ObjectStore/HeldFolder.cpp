#include "HeldFolder.h"

#include <QFile>
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

HeldFolder::HeldFolder(const QByteArray& folder)
    : m_fd(::open(folder.constData(), O_PATH | O_DIRECTORY | O_CLOEXEC)), m_error(m_fd < 0 ? errno : 0) {}

HeldFolder::~HeldFolder() {
    if (m_fd >= 0)
        ::close(m_fd);
}

HeldFolder::HeldFolder(HeldFolder&& other) noexcept
    : m_fd(std::exchange(other.m_fd, -1)), m_error(other.m_error) {}

HeldFolder& HeldFolder::operator=(HeldFolder&& other) noexcept {
    if (this != &other) {
        if (m_fd >= 0)
            ::close(m_fd);
        m_fd = std::exchange(other.m_fd, -1);
        m_error = other.m_error;
    }
    return *this;
}

QByteArray HeldFolder::descriptorPath(const QByteArray& descriptors) const {
    return descriptors + '/' + QByteArray::number(m_fd);
}

QString HeldFolder::pathThrough(const QByteArray& descriptors) const {
    if (m_fd < 0)
        return QString();
    const QByteArray path = descriptorPath(descriptors);
    struct stat held {};
    struct stat reached {};
    if (::fstat(m_fd, &held) != 0 || ::stat(path.constData(), &reached) != 0 || !S_ISDIR(reached.st_mode) ||
        held.st_dev != reached.st_dev || held.st_ino != reached.st_ino)
        return QString();
    return QFile::decodeName(path);
}

QString HeldFolder::descriptorsUnseenReason(const QByteArray& descriptors) {
    return QStringLiteral("%1 does not show the folders this process holds open (is /proc mounted?)")
        .arg(QFile::decodeName(descriptors));
}
