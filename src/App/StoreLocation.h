#pragma once

#include <QString>

// Where the store of a data folder is, once the links on its way are followed as the system
// follows them. Two data folders whose store files are links to one file (a store on a shared
// drive) reach the same file and so the same lock; two stores kept in one folder never share one.
struct StoreLocation {
    QString storePath; // as the data folder names it
    QString file;      // the file read and saved: the store path with every link followed
    QString lockPath;  // the lock of that file, beside it
    // When the store path is itself a link: the lock that copies which locked beside the link
    // take there. Empty otherwise.
    QString lockBesideLink;
    // Set when a folder on the way to the store is a link to a place that does not exist (a drive
    // that is not mounted): nothing may be made there, nor a new store taken for the user's.
    QString unreachableReason;

    static StoreLocation of(const QString& storeFolder, const QString& storeFileName);
};
