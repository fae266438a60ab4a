#pragma once

#include <QLockFile>
#include <QString>

// One running copy per store: a lock file beside the store, held for as long as the program runs.
// Two copies on one store would each save their whole store over the other's. A copy that still
// runs keeps its lock however long it runs; the lock of one that was killed is taken over.
class StoreLock {
public:
    enum class Outcome {
        Taken,         // this copy holds the store
        HeldByAnother, // another running copy holds it
        Unavailable    // no lock can be made there; the store itself will tell what is wrong
    };

    explicit StoreLock(const QString& storeFolder);

    // Makes the folder when needed and takes the lock without waiting.
    Outcome take();
    // The process that holds the lock; 0 when unknown.
    qint64 holderPid() const;

    static QString fileName() { return QStringLiteral("Quorvantell.storedata.lock"); }

private:
    QString m_folder;
    QLockFile m_file;
};
