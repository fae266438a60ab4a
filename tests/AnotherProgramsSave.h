#pragma once

#include <QByteArray>
#include <QFile>
#include <QString>
#include <cstdio>
#include <fcntl.h>
#include <sys/stat.h>

// What another program's save does to a file: a whole new file with these bytes, renamed over it.
// False when it could not be done.
inline bool replaceByAnotherProgramsSave(const QString& path, const QByteArray& bytes) {
    const QString made = path + QStringLiteral(".another-programs-save");
    QFile file(made);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
        return false;
    file.close();
    return std::rename(QFile::encodeName(made).constData(), QFile::encodeName(path).constData()) == 0;
}

// The same bytes and modification time under a new inode number: all a save can tell of its own file
// that FUSE (sshfs, exfat-fuse) or FAT read back after forgetting it. False when it could not be done.
inline bool readBackUnderANewInode(const QString& path) {
    QFile file(path);
    struct stat status {};
    if (!file.open(QIODevice::ReadOnly) || ::fstat(file.handle(), &status) != 0)
        return false;
    const QByteArray bytes = file.readAll();
    file.close();
    const timespec times[2] = {{0, UTIME_OMIT}, status.st_mtim};
    return replaceByAnotherProgramsSave(path, bytes) &&
           ::utimensat(AT_FDCWD, QFile::encodeName(path).constData(), times, 0) == 0;
}
