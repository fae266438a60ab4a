#pragma once

#include <QByteArray>
#include <QString>

// Where a path leads once every symbolic link on it is followed, as the system follows them:
// a relative link from the folder that really holds it, ".." from where a link really led.
// The store's lock, read and saves all go by one such resolution, so that every path to one file
// meets the same file and a link re-pointed later changes nothing.
// A name as the system has it is text in the system's encoding: decoded and encoded again, it is
// the same bytes.
bool isTextName(const QByteArray& bytes);

struct ResolvedPath {
    // The file the path leads to, no link left on it, as the system names it: a name need not be
    // text in the system's encoding. When it cannot be reached: the first place on the way that is
    // missing (or that failed), with the rest of the way after it.
    QByteArray bytes;
    // The same as text, for messages; lossy where a name is not in the system's encoding.
    QString path;
    bool exists = false;
    // The system's error number when it cannot be reached: ENOENT, ENOTDIR, ELOOP, EACCES, …
    int error = 0;
    // When the way failed inside the target of a link (a link to a missing place, a loop): the
    // first link of the given path that led there, at its real place, as the system names it.
    // Empty otherwise: whatever is missing was named by the path itself and may be made.
    QByteArray throughLink;
    // That link is the last name of the given path (the file itself, not a folder on its way).
    bool throughLastName = false;

    // The path as text names exactly the same file to the system.
    bool isText() const { return isTextName(bytes); }
    // A link on the way leads to a missing place, or round in a loop: nothing may be made there.
    bool failedThroughLink() const { return !exists && !throughLink.isEmpty(); }
};

// The folder a path names its last name in ("/" for a name at the root), and that last name.
QByteArray folderOf(const QByteArray& path);
QByteArray lastNameOf(const QByteArray& path);

ResolvedPath resolvePath(const QString& path);
ResolvedPath resolvePath(const QByteArray& path);

// What a symbolic link that leads nowhere is, naming the places as the system reaches them: "a
// symbolic link to T, which does not exist", or, when T is itself a link that leads on, "a symbolic
// link to T, which leads to M, which does not exist", each with why a place may be missing
// (notMountedWords) in brackets; for a loop or another failure, "a symbolic link to T, which cannot
// be followed: " and the system's reason.
QString linkToNowhereWords(const QByteArray& link);
QString linkToNowhereWords(const QString& link);

// Why a place on the way to a store may be missing, said wherever one is: where a drive or share
// is not mounted, its mount point stands empty.
QString notMountedWords();

// A path as the user knows it, for messages: one through a folder the process holds open
// ("/proc/self/fd/N/…") names that folder by its own path, as well as text can.
QString shownPath(const QString& path);
// The same in the system's bytes: where a folder held open is found again by the path it has, once
// the mount it is on went away and that descriptor's path leads nowhere.
QByteArray placeOfHeld(const QByteArray& path);
