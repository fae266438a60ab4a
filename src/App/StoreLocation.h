#pragma once

#include <QByteArray>
#include <QString>

// Where the store of a data folder is, once the links on its way are followed as the system
// follows them, once, before the lock is taken: the lock, the running-copy channel, the read and
// every save then go to that one file, and a link re-pointed later changes nothing. Two data
// folders whose store files are links to one file (a store on a shared drive) reach the same file
// and so the same lock; two stores kept in one folder never share one.
struct StoreLocation {
    QString storePath; // as the data folder names it
    // The file read, saved and locked: the store path with every link followed. When that place's
    // name is not text in the system's encoding (a folder named in Latin-1), the file is reached
    // through its folder held open for the life of the process, so that no name is lost on the way.
    QString file;
    QString lockPath; // the lock of that file, beside it
    // When the store path is itself a link: the lock that copies which locked beside the link
    // take there. Empty otherwise.
    QString lockBesideLink;
    // The name the running-copy channel is found by: one per file, whatever path leads to it.
    QString channelKey;
    // Set when a folder on the way to the store is a link that leads nowhere (a drive that is not
    // mounted, a loop): nothing may be made there, nor a new store taken for the user's.
    QString unreachableReason;

    static StoreLocation of(const QString& storeFolder, const QString& storeFileName);
    static StoreLocation of(const QByteArray& storeFolder, const QString& storeFileName);
    // The store folder Qt names as text, as the system names it: the bytes of a home or data
    // folder whose name is not text are taken from the environment.
    static QByteArray folderAsTheSystemNamesIt(const QString& storeFolder);
};
