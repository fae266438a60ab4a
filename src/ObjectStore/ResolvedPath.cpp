#include "ResolvedPath.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <cerrno>
#include <climits>
#include <deque>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// As many links as the system follows on one path before it gives ELOOP.
constexpr int MaxLinks = 40;

void putInFront(std::deque<QByteArray>* pending, const QByteArray& path) {
    const QList<QByteArray> names = path.split('/');
    for (auto name = names.rbegin(); name != names.rend(); ++name)
        if (!name->isEmpty() && *name != ".")
            pending->push_front(*name);
}

QByteArray linkText(const QByteArray& link) {
    QByteArray target(PATH_MAX, Qt::Uninitialized);
    const ssize_t length = ::readlink(link.constData(), target.data(), size_t(target.size()));
    return length < 0 ? QByteArray() : target.left(length);
}

ResolvedPath unreachable(QByteArray place, const std::deque<QByteArray>& rest, int error) {
    for (const QByteArray& name : rest)
        place += '/' + name;
    return {QFile::decodeName(place), false, error};
}

} // namespace

ResolvedPath resolvePath(const QString& path) {
    std::deque<QByteArray> pending;
    putInFront(&pending,
               QFile::encodeName(QDir::isAbsolutePath(path) ? path : QDir::currentPath() + '/' + path));
    QByteArray reached; // a place with no link on it; empty for the root
    int links = 0;
    while (!pending.empty()) {
        const QByteArray name = pending.front();
        pending.pop_front();
        if (name == "..") {
            reached.truncate(qMax(0, reached.lastIndexOf('/')));
            continue;
        }
        const QByteArray next = reached + '/' + name;
        struct stat status {};
        if (::lstat(next.constData(), &status) != 0)
            return unreachable(next, pending, errno);
        if (S_ISLNK(status.st_mode)) {
            const QByteArray target = linkText(next);
            if (++links > MaxLinks || target.isEmpty())
                return unreachable(next, pending, target.isEmpty() ? errno : ELOOP);
            if (target.startsWith('/'))
                reached.clear();
            putInFront(&pending, target);
            continue;
        }
        if (!S_ISDIR(status.st_mode) && !pending.empty())
            return unreachable(next, pending, ENOTDIR);
        reached = next;
    }
    return {reached.isEmpty() ? QStringLiteral("/") : QFile::decodeName(reached), true, 0};
}

QString linkToNowhereWords(const QString& link) {
    const QString target = QFileInfo(link).symLinkTarget();
    // The target is there, so it is a link itself: the words name where the links end.
    if (QFileInfo(target).isSymLink())
        return QStringLiteral("a symbolic link to %1, which leads to %2, which does not exist")
            .arg(target, resolvePath(link).path);
    return QStringLiteral("a symbolic link to %1, which does not exist").arg(target);
}
