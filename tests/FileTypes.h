#pragma once

#include <QDateTime>
#include <QFile>
#include <QString>
#include <fcntl.h>
#include <sys/stat.h>

// What stands at the path, links not followed (S_IFREG, S_IFIFO, S_IFLNK, …); 0 when nothing.
inline mode_t fileTypeAt(const QString& path) {
    struct stat status {};
    return ::lstat(QFile::encodeName(path).constData(), &status) == 0 ? status.st_mode & S_IFMT : 0;
}

// Sets when the file (or the link itself) was last changed, as if it had been written then.
inline bool setLastChanged(const QString& path, const QDateTime& changed) {
    const qint64 ms = changed.toMSecsSinceEpoch();
    const timespec times[2] = {{ms / 1000, (ms % 1000) * 1'000'000}, {ms / 1000, (ms % 1000) * 1'000'000}};
    return ::utimensat(AT_FDCWD, QFile::encodeName(path).constData(), times, AT_SYMLINK_NOFOLLOW) == 0;
}
