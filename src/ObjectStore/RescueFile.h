#pragma once

#include "XmlStoreWriter.h"

#include <QList>
#include <QString>
#include <QStringList>

// Where a quit's save that cannot put the store in its folder writes the whole store instead: a file
// of its own in a folder on the local disk, "<store file's name>.rescued-<yyyy-MM-dd-HHmmss>[-N]",
// given that name only once it is whole and synced. Until then it is
// "<name>.rescued-<moment>.incomplete-<16 hex digits>": a file left so was cut short. Beside each
// whole one, hidden, ".<its name>.about" tells which store it holds (its identifier and its file),
// written before the rescue is named, so that stores of one file name sharing a folder tell their
// rescues apart.

// Decided at the start, before any save, and read only from then on: a rescue written on any thread
// asks nothing of the store's folder.
struct RescuePlan {
    // The folders tried in turn, none of them reached through the store's folder.
    QStringList folders;
    // The store file's name, which rescues are named after.
    QString storeName;
    // The store file as the user knows it, which each rescue records.
    QString storeFile;
};

// What a start found in the rescue folders under the store file's name.
struct RescuedFile {
    enum class Holds {
        ThisStore,    // the whole store this copy opened, with changes its file does not hold
        AnotherStore, // the whole store of another store file of the same name
        CutShort      // a rescue cut short (killed, or failed and not removed): not the whole store
    };
    QString path;
    Holds holds = Holds::ThisStore;
    // AnotherStore: that store's file as its rescue recorded it; empty where the rescue records none
    // (an older program's, judged by the identifier in its header).
    QString storeFile;

    friend bool operator==(const RescuedFile&, const RescuedFile&) = default;
};

// Writes the whole snapshot into a new file of the first folder of the plan that takes it whole:
// its path, or empty and *reason, which names each folder's failure. Touches nothing but those
// folders, takes no lock of the process's own, and may run on any thread while a save of the same
// store runs (or hangs) on another. bytesPerRow: as XmlStoreWriter takes it.
QString writeRescue(const RescuePlan& plan, const XmlStoreWriter::Snapshot& snapshot, double bytesPerRow,
                    QString* reason);

// The rescues of stores of the plan's file name in the plan's folders, folder by folder, each by name
// (the order they were made in within a second). A whole one is this store's where it records this
// store's file; one that records no store is judged by the identifier in its header (storeUUID this
// store's), and told as this store's where it has none.
QList<RescuedFile> findRescuedFiles(const RescuePlan& plan, const QString& storeUUID);
