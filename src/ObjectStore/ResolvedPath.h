#pragma once

#include <QString>

// Where a path leads once every symbolic link on it is followed, as the system follows them:
// a relative link from the folder that really holds it, ".." from where a link really led.
// The store's reads, saves and lock all go by it, so that every path to one file meets the
// same file.
struct ResolvedPath {
    // The file the path leads to, no link left on it. When it cannot be reached: the first place
    // on the way that is missing (or that failed), with the rest of the way after it.
    QString path;
    bool exists = false;
    // The system's error number when it cannot be reached: ENOENT, ENOTDIR, ELOOP, EACCES, …
    int error = 0;
};

ResolvedPath resolvePath(const QString& path);

// What a symbolic link whose target is missing is, naming the missing place: "a symbolic link to
// T, which does not exist", or, when T is itself a link that leads on, "a symbolic link to T,
// which leads to M, which does not exist".
QString linkToNowhereWords(const QString& link);
