#include "StoreLocation.h"

#include "FileDescriptor.h"
#include "FileKind.h"
#include "ResolvedPath.h"
#include "StoreLock.h"
#include "StoreStack.h"
#include "SystemCalls.h"

#include <QDir>
#include <QFile>
#include <algorithm>
#include <cerrno>
#include <sys/stat.h>

namespace {

QString notTextReason(const QString& place) {
    return QStringLiteral("The store %1 has a name that is not text in the system's encoding (UTF-8), "
                          "and Quorvantell cannot keep such a name.")
        .arg(place);
}

// The path as QDir::cleanPath gives it, kept as bytes: no empty or "." names, ".." taking one back.
QByteArray cleanedPath(const QByteArray& path) {
    QList<QByteArray> kept;
    for (const QByteArray& name : path.split('/')) {
        if (name.isEmpty() || name == ".")
            continue;
        if (name == ".." && !kept.isEmpty() && kept.last() != "..")
            kept.removeLast();
        else if (name != ".." || !path.startsWith('/'))
            kept.append(name);
    }
    const QByteArray joined = kept.join('/');
    return path.startsWith('/') ? '/' + joined : joined;
}

bool isLink(const QByteArray& path) {
    struct stat status {};
    return ::lstat(path.constData(), &status) == 0 && S_ISLNK(status.st_mode);
}

// Nothing stands at the path, or on its way: a folder there would be made.
bool isMissing(const QByteArray& path) {
    struct stat status {};
    return systemCalls().fstatat(AT_FDCWD, path.constData(), &status, 0) != 0 && errno == ENOENT;
}

// The process's descriptors are seen where the location looks for them: without that (no /proc
// mounted) a path through a held folder would name an ordinary place, and folders would be made
// there. Asked before anything is made.
bool descriptorsLeadToTheirFolders(const QByteArray& descriptors) {
    return !HeldFolder("/").pathThrough(descriptors).isEmpty();
}

// The folder held open lists no entry but "." and "..". One that cannot be opened to be read, or
// listed, is not taken as empty: it may hold the store.
bool holdsNothing(const HeldFolder& folder) {
    const FileDescriptor read = openedFolder(folder.fd());
    QList<QByteArray> names;
    if (!read.isOpen() || systemCalls().listFolder(read.fd(), &names) != 0)
        return false;
    return std::all_of(names.cbegin(), names.cend(),
                       [](const QByteArray& name) { return name == "." || name == ".."; });
}

QString descriptorsUnseenReason(const QString& store, const QByteArray& descriptors) {
    return QStringLiteral("The store %1 is reached through its folder held open, and %2.")
        .arg(store, HeldFolder::descriptorsUnseenReason(descriptors));
}

} // namespace

QByteArray StoreLocation::folderAsTheSystemNamesIt(const QString& storeFolder) {
    // Qt hands the data folder over as text: a home or data folder named in Latin-1 comes out with
    // replacement characters. Its bytes are those of the variable that decodes to what Qt gave.
    const QString cleaned = QDir::cleanPath(storeFolder);
    const std::pair<const char*, QByteArray> sources[] = {{"XDG_DATA_HOME", ""}, {"HOME", "/.local/share"}};
    for (const auto& [variable, below] : sources) {
        const QByteArray variableValue = qgetenv(variable);
        if (!variableValue.startsWith('/'))
            continue;
        const QByteArray base = cleanedPath(variableValue + below);
        const QString shown = QFile::decodeName(base);
        if (cleaned.startsWith(shown + QLatin1Char('/')))
            return base + QFile::encodeName(cleaned.mid(shown.size()));
    }
    if (cleaned.contains(QChar::ReplacementCharacter))
        return QByteArray();
    return QFile::encodeName(storeFolder);
}

// Until a file is taken, the store path itself is the file read, saved and locked: where the store
// cannot be reached it is refused there.
StoreLocation StoreLocation::atStorePath(const QString& storePath) {
    StoreLocation location;
    location.storePath = storePath;
    location.file = storePath;
    location.channelKey = storePath;
    location.lockPath = StoreLock::pathFor(storePath);
    return location;
}

std::optional<StoreLocation> StoreLocation::forStart(const QString& storeFolder, const QString& storeFileName,
                                                     const QByteArray& descriptors) {
    const StoreLocation found = of(storeFolder, storeFileName, descriptors, Making::Nothing);
    if (!found.folderMissing && !found.folderEmpty)
        return found;
    if (!storeFileWasOpenedBefore(found.file))
        return found.folderMissing ? of(storeFolder, storeFileName, descriptors) : found;
    if (!startNewStoreInMissingFolder(found.file, found.folderMissing ? StoreFolderFound::Missing
                                                                      : StoreFolderFound::Empty))
        return std::nullopt;
    // Located again, making what is missing: a share mounted while the user chose is what opens then.
    StoreLocation chosen = of(storeFolder, storeFileName, descriptors);
    chosen.newStoreChosen = true;
    return chosen;
}

StoreLocation StoreLocation::of(const QString& storeFolder, const QString& storeFileName,
                                const QByteArray& descriptors, Making making) {
    const QByteArray folder = folderAsTheSystemNamesIt(storeFolder);
    if (!folder.isEmpty())
        return of(folder, storeFileName, descriptors, making);
    StoreLocation location = atStorePath(storeFolder + QLatin1Char('/') + storeFileName);
    location.unreachableReason =
        QStringLiteral("The folder %1 has a name that is not text in the system's encoding (UTF-8), and "
                       "neither XDG_DATA_HOME nor HOME gives its bytes.")
            .arg(storeFolder);
    return location;
}

StoreLocation StoreLocation::of(const QByteArray& storeFolder, const QString& storeFileName,
                                const QByteArray& descriptors, Making making) {
    const QByteArray storePath = storeFolder + '/' + QFile::encodeName(storeFileName);
    StoreLocation location = atStorePath(QFile::decodeName(storePath));
    const ResolvedPath resolved = resolvePath(storePath);
    // A store link that leads nowhere is refused when the store is read, and its lock stays
    // beside the link: nothing is made toward the missing place.
    if (resolved.failedThroughLink() && !resolved.throughLastName) {
        location.unreachableReason =
            QStringLiteral("The folder %1 is %2.")
                .arg(QFile::decodeName(resolved.throughLink), linkToNowhereWords(resolved.throughLink));
        return location;
    }
    if (!descriptorsLeadToTheirFolders(descriptors)) {
        location.unreachableReason = descriptorsUnseenReason(location.storePath, descriptors);
        return location;
    }
    const bool reachable = resolved.exists || (resolved.error == ENOENT && resolved.throughLink.isEmpty());
    if (reachable) {
        location.takeFileIn(folderOf(resolved.bytes), lastNameOf(resolved.bytes), descriptors, making);
        location.channelKey = resolved.path;
    } else if (resolved.throughLastName && !isTextName(storePath)) {
        // Refused when it is read, in the same words as anywhere else: the link is reached through
        // its folder too.
        location.takeFileIn(resolvePath(folderOf(storePath)).bytes, lastNameOf(storePath), descriptors,
                            making);
    } else if (!isTextName(storePath)) {
        location.unreachableReason = notTextReason(location.storePath);
    }
    // Two folders whose names differ only in bytes that are not text must not share a channel.
    if (!isTextName(resolved.bytes))
        location.channelKey = QString::fromLatin1(resolved.bytes.toHex());
    location.lockPath = StoreLock::pathFor(location.file);
    // Copies that locked beside a link did so by its name as text.
    if (isLink(storePath) && reachable && isTextName(storePath))
        location.takeLockBesideLink(storePath, descriptors);
    return location;
}

// That lock too is reached through its folder held open, so that its release removes nothing of
// another folder put in its place.
void StoreLocation::takeLockBesideLink(const QByteArray& storePath, const QByteArray& descriptors) {
    auto linkFolder = std::make_shared<const HeldFolder>(resolvePath(folderOf(storePath)).bytes);
    const QString through = linkFolder->pathThrough(descriptors);
    lockBesideLink = StoreLock::pathFor(through.isEmpty() ? this->storePath
                                                          : through + QLatin1Char('/') +
                                                                QFile::decodeName(lastNameOf(storePath)));
    heldLinkFolder = std::move(linkFolder);
}

// The folder is made when missing, as the lock beside the store would make it, unless nothing may be
// made, and held open.
void StoreLocation::takeFileIn(const QByteArray& folder, const QByteArray& name,
                               const QByteArray& descriptors, Making making) {
    const QString shownFile = QFile::decodeName(folder + '/' + name);
    if (!isTextName(name)) {
        unreachableReason = notTextReason(shownFile);
        return;
    }
    if (making == Making::Nothing && isMissing(folder)) {
        folderMissing = true;
        file = shownFile;
        return;
    }
    if (const int failure = StoreLock::makeFolders(folder)) {
        // A folder named as text is left to the lock, which says why it cannot be made there.
        if (!isTextName(folder))
            unreachableReason = QStringLiteral("The folder %1 cannot be made: %2.")
                                    .arg(QFile::decodeName(folder), systemErrorText(failure));
        file = shownFile;
        return;
    }
    auto held = std::make_shared<const HeldFolder>(folder);
    if (!held->isHeld()) {
        unreachableReason = QStringLiteral("The folder %1 cannot be opened: %2.")
                                .arg(QFile::decodeName(folder), systemErrorText(held->error()));
        return;
    }
    const QString through = held->pathThrough(descriptors);
    if (through.isEmpty()) {
        unreachableReason = descriptorsUnseenReason(shownFile, descriptors);
        return;
    }
    folderEmpty = making == Making::Nothing && holdsNothing(*held);
    heldFolder = std::move(held);
    file = through + QLatin1Char('/') + QFile::decodeName(name);
}
