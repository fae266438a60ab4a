#include "ResolvedPath.h"

#include "FileKind.h"

#include <QDir>
#include <QFile>
#include <cerrno>
#include <climits>
#include <deque>
#include <optional>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// As many links as the system follows on one path before it gives ELOOP.
constexpr int MaxLinks = 40;

// A link of the given path, at its real place, whose target is being followed.
struct FollowedLink {
    QByteArray place;
    bool lastName = false;
};

// A name still to follow; `link` is the link of the given path whose target named it, if any.
struct PendingName {
    QByteArray name;
    std::optional<FollowedLink> link;
};

void putInFront(std::deque<PendingName>* pending, const QByteArray& path,
                const std::optional<FollowedLink>& link) {
    const QList<QByteArray> names = path.split('/');
    for (auto name = names.rbegin(); name != names.rend(); ++name)
        if (!name->isEmpty() && *name != ".")
            pending->push_front({*name, link});
}

QByteArray linkText(const QByteArray& link) {
    QByteArray target(PATH_MAX, Qt::Uninitialized);
    const ssize_t length = ::readlink(link.constData(), target.data(), size_t(target.size()));
    return length < 0 ? QByteArray() : target.left(length);
}

ResolvedPath unreachable(QByteArray place, const std::deque<PendingName>& rest, int error,
                         const std::optional<FollowedLink>& link) {
    for (const PendingName& pending : rest)
        place += '/' + pending.name;
    ResolvedPath resolved;
    resolved.bytes = place;
    resolved.path = QFile::decodeName(place);
    resolved.error = error;
    if (link) {
        resolved.throughLink = link->place;
        resolved.throughLastName = link->lastName;
    }
    return resolved;
}

QByteArray absolute(const QByteArray& path) {
    return path.startsWith('/') ? path : QFile::encodeName(QDir::currentPath()) + '/' + path;
}

// Where a path names, following the links of its folders but not its last name.
QByteArray placeOf(const QByteArray& path) {
    const QByteArray name = lastNameOf(path);
    if (name.isEmpty() || name == "." || name == "..")
        return resolvePath(path).bytes;
    const QByteArray folder = resolvePath(folderOf(path)).bytes;
    return (folder == "/" ? QByteArray() : folder) + '/' + name;
}

} // namespace

QByteArray folderOf(const QByteArray& path) {
    const qsizetype slash = path.lastIndexOf('/');
    return slash <= 0 ? QByteArray("/") : path.left(slash);
}

QByteArray lastNameOf(const QByteArray& path) {
    return path.mid(path.lastIndexOf('/') + 1);
}

bool isTextName(const QByteArray& bytes) {
    return QFile::encodeName(QFile::decodeName(bytes)) == bytes;
}

ResolvedPath resolvePath(const QString& path) {
    return resolvePath(QFile::encodeName(path));
}

ResolvedPath resolvePath(const QByteArray& path) {
    std::deque<PendingName> pending;
    putInFront(&pending, absolute(path), std::nullopt);
    QByteArray reached; // a place with no link on it; empty for the root
    int links = 0;
    while (!pending.empty()) {
        const PendingName current = pending.front();
        pending.pop_front();
        if (current.name == "..") {
            reached.truncate(qMax(0, reached.lastIndexOf('/')));
            continue;
        }
        const QByteArray next = reached + '/' + current.name;
        struct stat status {};
        if (::lstat(next.constData(), &status) != 0)
            return unreachable(next, pending, errno, current.link);
        if (S_ISLNK(status.st_mode)) {
            // Names a link's target brings belong to the outermost link of the given path.
            const FollowedLink link = current.link.value_or(FollowedLink{next, pending.empty()});
            const QByteArray target = linkText(next);
            if (++links > MaxLinks || target.isEmpty())
                return unreachable(next, pending, target.isEmpty() ? errno : ELOOP, link);
            if (target.startsWith('/'))
                reached.clear();
            putInFront(&pending, target, link);
            continue;
        }
        if (!S_ISDIR(status.st_mode) && !pending.empty())
            return unreachable(next, pending, ENOTDIR, current.link);
        reached = next;
    }
    ResolvedPath resolved;
    resolved.bytes = reached.isEmpty() ? QByteArray("/") : reached;
    resolved.path = QFile::decodeName(resolved.bytes);
    resolved.exists = true;
    return resolved;
}

QString linkToNowhereWords(const QString& link) {
    return linkToNowhereWords(QFile::encodeName(link));
}

QString linkToNowhereWords(const QByteArray& link) {
    const QByteArray place = placeOf(absolute(link));
    const QByteArray text = linkText(place);
    // The target as the system takes it: a relative one from the folder that really holds the link.
    const QByteArray target = placeOf(text.startsWith('/') ? text : folderOf(place) + '/' + text);
    const ResolvedPath resolved = resolvePath(place);
    const QString words = QStringLiteral("a symbolic link to %1").arg(QFile::decodeName(target));
    if (resolved.error != ENOENT)
        return words + QStringLiteral(", which cannot be followed: ") + systemErrorText(resolved.error);
    const QString missing = QStringLiteral(", which does not exist (%1)").arg(notMountedWords());
    struct stat status {};
    // The target is there, so it is a link itself: the words name where the links end.
    if (::lstat(target.constData(), &status) == 0 && S_ISLNK(status.st_mode))
        return words + QStringLiteral(", which leads to %1").arg(resolved.path) + missing;
    return words + missing;
}

QString notMountedWords() {
    return QStringLiteral("a drive or network share that is not mounted would explain it");
}

QByteArray placeOfHeld(const QByteArray& path) {
    static const QByteArray HeldFolders("/proc/self/fd/");
    if (!path.startsWith(HeldFolders))
        return path;
    const qsizetype slash = path.indexOf('/', HeldFolders.size());
    const QByteArray held = slash < 0 ? path : path.left(slash);
    const QByteArray folder = linkText(held);
    return folder.startsWith('/') ? folder + path.mid(held.size()) : path;
}

QString shownPath(const QString& path) {
    return QFile::decodeName(placeOfHeld(QFile::encodeName(path)));
}
