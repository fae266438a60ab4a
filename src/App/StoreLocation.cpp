#include "StoreLocation.h"

#include "ResolvedPath.h"
#include "StoreLock.h"

#include <QDir>
#include <QFileInfo>
#include <cerrno>

namespace {

// The first folder on the way that is a link to nowhere, in words; empty when there is none and
// whatever is missing can be made.
QString folderLinkToNowhere(const QString& folder) {
    QString place;
    for (const QString& name : QDir::cleanPath(QDir::current().absoluteFilePath(folder))
                                   .split(QLatin1Char('/'), Qt::SkipEmptyParts)) {
        place += QLatin1Char('/') + name;
        const QFileInfo info(place);
        if (info.exists())
            continue;
        if (info.isSymLink())
            return QStringLiteral("The folder %1 is %2.").arg(place, linkToNowhereWords(place));
        return QString();
    }
    return QString();
}

} // namespace

StoreLocation StoreLocation::of(const QString& storeFolder, const QString& storeFileName) {
    StoreLocation location;
    location.storePath = storeFolder + QLatin1Char('/') + storeFileName;
    location.unreachableReason = folderLinkToNowhere(storeFolder);
    const ResolvedPath resolved = resolvePath(location.storePath);
    const bool storeIsLink = QFileInfo(location.storePath).isSymLink();
    // A store link whose target is missing is refused when the store is read, and its lock stays
    // beside the link: nothing is made toward the missing place.
    const bool reachable = resolved.exists || (resolved.error == ENOENT && !storeIsLink);
    location.file = reachable ? resolved.path : location.storePath;
    location.lockPath = StoreLock::pathFor(location.file);
    if (storeIsLink && reachable)
        location.lockBesideLink = StoreLock::pathFor(location.storePath);
    return location;
}
