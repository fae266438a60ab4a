#include "StoreLocation.h"

#include "ResolvedPath.h"
#include "StoreLock.h"

#include <QFile>
#include <QFileInfo>
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>

namespace {

// The folder that holds a store, reached by its bytes (and made when missing, as the lock beside
// the store would make it) and held open for good: the path through the process's descriptor is
// text whatever the folder's own name is. Empty when the folder cannot be held.
QString holdFolder(const QByteArray& folder) {
    if (StoreLock::makeFolders(folder) != 0)
        return QString();
    const int fd = ::open(folder.constData(), O_PATH | O_DIRECTORY | O_CLOEXEC);
    return fd < 0 ? QString() : QStringLiteral("/proc/self/fd/%1").arg(fd);
}

QString notTextReason(const QString& place) {
    return QStringLiteral("The store %1 has a name that is not text in the system's encoding (UTF-8), "
                          "and Quorvantell cannot keep such a name.")
        .arg(place);
}

} // namespace

QByteArray StoreLocation::folderAsTheSystemNamesIt(const QString& storeFolder) {
    // Qt hands the data folder over as text: a home or data folder named in Latin-1 comes out with
    // replacement characters. Its bytes are those of the variable that decodes to what Qt gave.
    const std::pair<const char*, QByteArray> sources[] = {{"XDG_DATA_HOME", ""}, {"HOME", "/.local/share"}};
    for (const auto& [variable, below] : sources) {
        const QByteArray base = qgetenv(variable) + below;
        const QString shown = QFile::decodeName(base);
        if (!base.startsWith('/') || isTextName(base) || !storeFolder.startsWith(shown + QLatin1Char('/')))
            continue;
        return base + QFile::encodeName(storeFolder.mid(shown.size()));
    }
    return QFile::encodeName(storeFolder);
}

StoreLocation StoreLocation::of(const QString& storeFolder, const QString& storeFileName) {
    return of(QFile::encodeName(storeFolder), storeFileName);
}

StoreLocation StoreLocation::of(const QByteArray& storeFolder, const QString& storeFileName) {
    StoreLocation location;
    const QByteArray storePath = storeFolder + '/' + QFile::encodeName(storeFileName);
    location.storePath = QFile::decodeName(storePath);
    const ResolvedPath resolved = resolvePath(storePath);
    struct stat status {};
    const bool storeIsLink = ::lstat(storePath.constData(), &status) == 0 && S_ISLNK(status.st_mode);
    // A store link that leads nowhere is refused when the store is read, and its lock stays
    // beside the link: nothing is made toward the missing place.
    if (resolved.failedThroughLink() && !resolved.throughLastName)
        location.unreachableReason = QStringLiteral("The folder %1 is %2.")
                                         .arg(resolved.throughLink, linkToNowhereWords(resolved.throughLink));
    const bool reachable = resolved.exists || (resolved.error == ENOENT && resolved.throughLink.isEmpty());
    location.file = reachable ? resolved.path : location.storePath;
    location.channelKey = location.file;
    if (!reachable && !isTextName(storePath) && location.unreachableReason.isEmpty())
        location.unreachableReason = notTextReason(location.storePath);
    if (reachable && !resolved.isText()) {
        const qsizetype slash = resolved.bytes.lastIndexOf('/');
        const QByteArray name = resolved.bytes.mid(slash + 1);
        const QString heldFolder = holdFolder(resolved.bytes.left(slash));
        location.file = heldFolder + QLatin1Char('/') + QFile::decodeName(name);
        // Two folders whose names differ only in bytes that are not text must not share a channel.
        location.channelKey = QString::fromLatin1(resolved.bytes.toHex());
        if (heldFolder.isEmpty() || !isTextName(name))
            location.unreachableReason = notTextReason(resolved.path);
    }
    location.lockPath = StoreLock::pathFor(location.file);
    // Copies that locked beside a link did so by its name as text.
    if (storeIsLink && reachable && isTextName(storePath))
        location.lockBesideLink = StoreLock::pathFor(location.storePath);
    return location;
}
