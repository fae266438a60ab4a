/*
 * Turns stat modes and error numbers into the words the user sees when a path cannot serve as the
 * store or its lock.
 */
#include "FileKind.h"

#include <cstring>
#include <sys/stat.h>

namespace {

QString kindOf(mode_t mode) {
    if (S_ISDIR(mode))
        return QStringLiteral("a folder");
    if (S_ISFIFO(mode))
        return QStringLiteral("a FIFO");
    if (S_ISSOCK(mode))
        return QStringLiteral("a socket");
    if (S_ISCHR(mode) || S_ISBLK(mode))
        return QStringLiteral("a device");
    if (S_ISLNK(mode))
        return QStringLiteral("a symbolic link");
    // Regular files and any kind not listed get no name, so the reason falls back to the plain
    // wording.
    return QString();
}

} // namespace

QString notARegularFileReason(mode_t mode) {
    const QString kind = kindOf(mode);
    return kind.isEmpty() ? QStringLiteral("it is not a regular file")
                          : QStringLiteral("it is %1, not a regular file").arg(kind);
}

QString systemErrorText(int errorNumber) {
    return QString::fromLocal8Bit(std::strerror(errorNumber));
}
