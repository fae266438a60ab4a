#pragma once

#include <QByteArray>
#include <QFile>
#include <QString>
#include <cstdio>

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
