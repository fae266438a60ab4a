#pragma once

#include "HeldFolder.h"

#include <QByteArray>
#include <QString>
#include <memory>
#include <optional>

// Where the store of a data folder is, once the links on its way are followed as the system
// follows them, once, before the lock is taken: the lock, the running-copy channel, the read and
// every save then go to that one file, and a link re-pointed later changes nothing. Two data
// folders whose store files are links to one file (a store on a shared drive) reach the same file
// and so the same lock; two stores kept in one folder never share one.
struct StoreLocation {
    QString storePath; // as the data folder names it
    // The file read, saved and locked: the store path with every link followed, reached through its
    // folder held open for the life of the location ("/proc/self/fd/N/<name>"), so that a folder
    // moved, or replaced by a link, after the lock changes nothing, and no name is lost on the way
    // whatever the folder is called. Where the store cannot be reached (a store link to nowhere with
    // a name that is text, a folder that cannot be made) it is the store path, refused later.
    QString file;
    QString lockPath; // the lock of that file, beside it
    // When the store path is itself a link: the lock that copies which locked beside the link
    // take there, reached through the link's folder held open. Empty otherwise.
    QString lockBesideLink;
    // The name the running-copy channel is found by: one per file, whatever path leads to it.
    QString channelKey;
    // Set when the store cannot be reached and nothing may be made on the way: a folder on the way
    // is a link that leads nowhere (a drive that is not mounted, a loop), a name is not text, or the
    // folder held open cannot be reached through the process's descriptors.
    QString unreachableReason;
    // The folder that holds the file is missing and the location made nothing (Making::Nothing): no
    // folder is held, and file names the store file there as the system would reach it.
    bool folderMissing = false;
    // The folder that holds the file holds nothing at all, not even its lock (Making::Nothing), as the
    // mount point of a drive or share not mounted does. False where it cannot be listed.
    bool folderEmpty = false;
    // The folder was missing or empty where a store was opened before, and the user chose to start a new
    // store there (forStart): once the lock is taken, the store file is forgotten (forgetStoreFileOpened).
    bool newStoreChosen = false;
    // The folder that holds the file, kept open for as long as any copy of the location lives.
    std::shared_ptr<const HeldFolder> heldFolder;
    // The folder that holds the store path's link, when it is one, kept open as long.
    std::shared_ptr<const HeldFolder> heldLinkFolder;

    // What a location makes on its way: the folder that holds the file where it is missing, with any
    // missing folder above it, or nothing.
    enum class Making { MissingFolders, Nothing };

    // The store of a data folder as Qt names it (folderAsTheSystemNamesIt), or as the system does.
    // descriptors: where the process's descriptors are seen as folders (a test seam).
    static StoreLocation of(const QString& storeFolder, const QString& storeFileName,
                            const QByteArray& descriptors = QByteArrayLiteral("/proc/self/fd"),
                            Making making = Making::MissingFolders);
    static StoreLocation of(const QByteArray& storeFolder, const QString& storeFileName,
                            const QByteArray& descriptors = QByteArrayLiteral("/proc/self/fd"),
                            Making making = Making::MissingFolders);
    // The store a start opens, located as of() does, except where its folder is missing, or holds
    // nothing at all, and a store file was opened there before (storeFileWasOpenedBefore): a drive or
    // network share not mounted leaves its mount point empty, a folder made there keeps some from
    // mounting, and a store started in it is hidden once the share mounts, while a second copy runs on
    // the share's. Nothing is made then, lock included, until the user chooses to start a new store
    // there (startNewStoreInMissingFolder); none where they chose to quit. A first start's folder is
    // made as of() makes it.
    static std::optional<StoreLocation>
    forStart(const QString& storeFolder, const QString& storeFileName,
             const QByteArray& descriptors = QByteArrayLiteral("/proc/self/fd"));
    // The store folder Qt names as text, as the system names it: the bytes of a home or data
    // folder whose name is not text are taken from the environment, compared in the cleaned form
    // Qt gives ("//", "/./" and a trailing "/" gone). Empty when Qt's name holds a character it
    // could not decode and no variable gives its bytes: any other spelling names another folder.
    static QByteArray folderAsTheSystemNamesIt(const QString& storeFolder);

private:
    static StoreLocation atStorePath(const QString& storePath);
    void takeFileIn(const QByteArray& folder, const QByteArray& name, const QByteArray& descriptors,
                    Making making);
    void takeLockBesideLink(const QByteArray& storePath, const QByteArray& descriptors);
};
