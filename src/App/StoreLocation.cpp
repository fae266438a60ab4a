#include "StoreLocation.h"

#include "ResolvedPath.h"
#include "StoreLock.h"

#include <QFile>
#include <QFileInfo>
#include <cerrno>
#include <fcntl.h>

namespace {

// The folder that holds a store, reached by its bytes and held open for good: the path through
// the process's open descriptor is text whatever the folder's own name is. Empty when the folder
// cannot be held.
QString holdFolder(const QByteArray& folder) {
    const int fd = ::open(folder.constData(), O_PATH | O_DIRECTORY | O_CLOEXEC);
    return fd < 0 ? QString() : QStringLiteral("/proc/self/fd/%1").arg(fd);
}

} // namespace

StoreLocation StoreLocation::of(const QString& storeFolder, const QString& storeFileName) {
    StoreLocation location;
    location.storePath = storeFolder + QLatin1Char('/') + storeFileName;
    const ResolvedPath resolved = resolvePath(location.storePath);
    const bool storeIsLink = QFileInfo(location.storePath).isSymLink();
    // A store link that leads nowhere is refused when the store is read, and its lock stays
    // beside the link: nothing is made toward the missing place.
    if (resolved.failedThroughLink() && !resolved.throughLastName)
        location.unreachableReason = QStringLiteral("The folder %1 is %2.")
                                         .arg(resolved.throughLink, linkToNowhereWords(resolved.throughLink));
    const bool reachable = resolved.exists || (resolved.error == ENOENT && resolved.throughLink.isEmpty());
    location.file = reachable ? resolved.path : location.storePath;
    location.channelKey = location.file;
    if (reachable && !resolved.isText()) {
        const qsizetype slash = resolved.bytes.lastIndexOf('/');
        const QString name = QFile::decodeName(resolved.bytes.mid(slash + 1));
        location.m_heldFolder = holdFolder(resolved.bytes.left(slash));
        location.m_shownFolder = QFileInfo(resolved.path).absolutePath();
        location.file = location.m_heldFolder + QLatin1Char('/') + name;
        // Two folders whose names differ only in bytes that are not text must not share a channel.
        location.channelKey = QString::fromLatin1(resolved.bytes.toHex());
        if (location.m_heldFolder.isEmpty() || QFile::encodeName(name) != resolved.bytes.mid(slash + 1))
            location.unreachableReason =
                QStringLiteral("The store %1 has a name that is not text in the system's encoding "
                               "(UTF-8), and Quorvantell cannot keep such a name.")
                    .arg(resolved.path);
    }
    location.lockPath = StoreLock::pathFor(location.file);
    if (storeIsLink && reachable)
        location.lockBesideLink = StoreLock::pathFor(location.storePath);
    return location;
}

QString StoreLocation::shown(const QString& path) const {
    if (m_heldFolder.isEmpty() || !path.startsWith(m_heldFolder + QLatin1Char('/')))
        return path;
    return m_shownFolder + path.mid(m_heldFolder.size());
}
