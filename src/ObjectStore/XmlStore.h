#pragma once

#include "FileReplacement.h"
#include "HeldFolder.h"
#include "ManagedObject.h"
#include "ManagedObjectModel.h"
#include "RescueFile.h"
#include "SaveElsewhere.h"
#include "StoreError.h"
#include "StorePathKind.h"
#include "XmlStoreHeader.h"
#include "XmlStoreReader.h"
#include "XmlStoreWriter.h"

#include <QString>
#include <QStringList>
#include <atomic>
#include <chrono>
#include <memory>
#include <optional>
#include <vector>

class ManagedObjectContext;

// The store file on disk: read when the store is opened, written whole on each save.
class XmlStore {
public:
    explicit XmlStore(QString path, StorePathKind kind = StorePathKind::AsGiven);
    XmlStore(const XmlStore&) = delete;
    XmlStore& operator=(const XmlStore&) = delete;

    const QString& path() const { return m_path; }
    const XmlStoreHeader& header() const { return m_header; }
    // The metadata the next save writes; on the thread that owns the rows, as the snapshot is taken.
    void setMetadata(const QByteArray& metadata) { m_header.metadata = metadata; }

    // Reads the file; nothing at the path is an empty store with a new UUID. Only a regular file
    // (or, for a path as given, a link to one) is read: anything else, and a link that leads
    // nowhere (a missing place, a loop), on the way or at the end, is refused without waiting on
    // it. Rows come in file order. On failure nothing is kept and the file is not touched. What
    // killed saves of this file left beside it (FileReplacement::removeLeftovers) is removed first.
    bool load(const ManagedObjectModel& model, ManagedObjectContext* context,
              std::vector<ManagedObjectPtr>* rows, StoreError* error);
    // The first half of a save, on the thread that owns the rows: gives each row of newRows still
    // without a file id the next free number (the counter's, then the lowest no row of tables
    // holds). False, giving none, when not enough ids are left.
    bool assignFileIDs(const std::vector<ManagedObjectPtr>& newRows,
                       const std::vector<XmlStoreWriter::Table>& tables, StoreError* error);
    // Then takes what the file will hold: the header and the tables as taken, every row with its id,
    // and a new mark in the metadata (SaveMarkKey), by which the next save knows the file as its own.
    std::unique_ptr<XmlStoreWriter::Snapshot> snapshot(std::vector<TableSnapshot> tables) const;
    // The second half, on any one thread at a time: replaces the file with a complete new one
    // (written beside it, unnamed where the file system allows, synced, renamed over it with the
    // old file's owner, group and mode, the folder synced; all inside the folder held since the
    // read, so through a link beside and over its target as it was when the store was read, and
    // wherever that folder was moved since). The file this store read or last wrote, made read-only
    // or not writable by this user, is refused and kept. A failure before the rename keeps the old
    // file; a failure to sync the folder after it fails the save all the same, as the rename may not
    // survive a power cut.
    // Only the file this store read or last wrote is replaced: where anything else stands at its
    // name (another's file, a link), the whole store goes beside it (FileReplacement), *beside tells
    // both files, and every later save goes there, the store's path staying as it is. A new file
    // once in place stays there whatever fails after, and the next save goes to it. failFolderSync
    // is a test seam, and so are the replacement's hooks.
    // withoutTurn: what the save does where it cannot have the folder's turn (a quit puts the store
    // beside rather than lose it). A quit's save (GoBeside) that fails writes the same snapshot into a
    // file of its own in the rescue folder (rescue), and *error names it (RescuedFileKey) or says why
    // that failed too (RescueFailureKey); where it failed once its file was in the folder (syncing the
    // folder), *error names that file too (PlacedFileKey). turnEndsBy: the
    // latest moment the wait for the folder's turn may end (a quit's bound).
    bool write(const std::shared_ptr<const XmlStoreWriter::Snapshot>& snapshot, StoreError* error,
               SavedBeside* beside = nullptr,
               FileReplacement::WithoutTurn withoutTurn = FileReplacement::WithoutTurn::Fail,
               bool failFolderSync = false,
               std::optional<std::chrono::steady_clock::time_point> turnEndsBy = std::nullopt);
    void setReplacementHooks(FileReplacementHooks hooks) { m_hooks = std::move(hooks); }
    // The store's lock, which every save asks in the folder's turn whether it is still this copy's
    // (FileReplacement) and which tells a folder found again after its mount went away as this
    // store's. Without one nothing is asked. On the writing thread, or before any save.
    void setLockChecker(StoreLockChecker checker) { m_lockChecker = std::move(checker); }

    // The folders a quit's save that cannot reach the store's folder writes the whole store into
    // (rescue), tried in turn, all chosen by the caller outside the store's folder; none: no such
    // file is written. storeName: the store file's name as the user knows it, which those files are
    // named after. Before any save: the plan is read, never written, from then on.
    void setRescueFolder(const QStringList& folders, const QString& storeName);
    // The files such saves of a store file of that name wrote there (by any store of that name),
    // folder by folder, by name, which is the order they were made in within a second, as those
    // folders hold them now, judged against the file saves go to as it was read or last written
    // (findRescuedFiles). After the read, with no save being written.
    QList<RescuedFile> filesRescued() const;
    // Writes the whole snapshot into a new file of the first rescue folder that takes it whole: its
    // path, or empty and *reason (naming each folder's failure). On any thread, even while a save of
    // this store hangs in the store's folder on another: it reads only the plan and the size hint,
    // asks nothing of the store's folder and takes no lock. extendsMarks: the marks of the store files
    // whose changes the snapshot holds all of (RecoveryRecord).
    // changes: the change count the snapshot holds, recorded as this session's write (RecoveryWriteKey).
    QString rescue(std::shared_ptr<const XmlStoreWriter::Snapshot> snapshot, const QStringList& extendsMarks,
                   QString* reason, std::optional<quint64> changes = std::nullopt) const;
    // The same into the store's recovery file, replacing the one before it (writeRecovery).
    QString writeRecoveryFile(std::shared_ptr<const XmlStoreWriter::Snapshot> snapshot,
                              const QStringList& extendsMarks, quint64 changes, QString* reason) const;
    // Records in the metadata the next save writes which writes of rescue and recovery files it holds
    // (HeldWritesKey): this session's up to `changes`, the file a restore came from, and a few earlier
    // sessions' the store file recorded; and the files declined at this start (DeclinedKey). On the
    // thread that owns the rows, before the save's snapshot is taken.
    void recordHeldWrites(quint64 changes);
    // A restore or a file declined at the start is to be recorded, whatever else the session writes.
    bool hasWritesToRecord() const { return m_restoredWrite.has_value() || !m_declined.isEmpty(); }
    // A file offered at the start that the user did not take: recorded by its own mark at the next save.
    void noteDeclined(const QString& file);
    const RescuePlan& rescuePlan() const { return m_rescuePlan; }
    // The marks of the store files a save's snapshot taken now holds every change of: the file it
    // expects to replace (NoFileMark where none stands). On the writing thread, or before any save.
    QStringList marksExtended() const;
    // Takes the rows of a rescue or recovery file of this store in place of those read from the store
    // file, whose place, identity and folder stay what the next save expects and replaces; the store
    // file as it stands is first kept beside it under a name of its own (*keptFile). On the thread that
    // reads, before any save. False with *error where either cannot be done; the rows are then those
    // read before.
    // Only a regular file of this user's own is taken, as it is when opened (whatever the listing saw).
    bool loadRecovered(const QString& recoveredFile, const ManagedObjectModel& model, ManagedObjectContext* context,
                       std::vector<ManagedObjectPtr>* rows, QString* keptFile, StoreError* error);
    // Reads a rescue or recovery file to its end as loadRecovered does, taking nothing of it: whether a
    // restore could take it. False with *error saying why. On the thread that reads, before any save.
    bool readsWhole(const QString& recoveredFile, const ManagedObjectModel& model, ManagedObjectContext* context,
                    StoreError* error);
    // The copies of the store file a restore keeps beside it, of restores that never landed (the store
    // file still carries the copy's mark): those holding the very bytes the store file held when it was
    // read are removed. On the thread that reads, before any save.
    void removeUnneededRestoreCopies();

    // How the save being written goes: its last call on the store's folder that returned, and the
    // bytes it wrote of about expectedBytes() (the size of the file last read or written).
    const WriteProgress& saveProgress() const { return m_saveProgress; }
    // A save was asked for while none was being written: silence is counted from now. On any thread.
    void saveAsked() { m_saveProgress.answered(); }
    qint64 expectedBytes() const { return m_lastSize.load(std::memory_order_relaxed); }

    // The files saves of this store put beside another's file at its path, by this copy or any
    // other, as they stand in the store's folder now; empty before the store was read.
    QStringList filesSavedBeside() const;
    // The same for the store file at `file`, a path already located, as its folder holds them now:
    // for a store refused before it was read, which holds no folder.
    static QStringList filesSavedBesideOf(const QString& file);

private:
    StoreError fileError(qint64 code, const QString& description, const QString& reason) const;
    // Takes the file the path leads to, once, and holds its folder; false with the reason when the
    // way leads nowhere.
    bool locateFile(StoreError* error);
    // A new store whose folder was missing at the read: the folder is made as the path names it
    // and held from then on.
    bool holdMissingFolder(StoreError* error);
    // The folder held answered `gone`, its mount gone: takes the folder found again at the path the
    // store was located by, only where it is this store's; false with the reason otherwise, the
    // folder held as it was, for the next save to try again.
    bool reachFolderAgain(int gone, StoreError* error);
    // Why the folder found again is not this store's; empty where it is.
    QString notThisStoresReason(const HeldFolder& found, int gone) const;
    // The file saves go to holds the mark this copy's last save wrote there.
    bool holdsLastSave(const HeldFolder& found) const;
    QString folderSilentReason(const QString& why) const;
    // The checker to ask: none once another copy took the lock, whose store this copy leaves alone.
    StoreLockChecker lockChecker() const { return m_lockLost ? StoreLockChecker() : m_lockChecker; }
    // The folder the store's files are named in: the one held, or its place once its mount went away.
    QByteArray filesFolder() const { return m_folderWentAway ? m_reachPath : m_folderPath; }
    StoreError saveError(const QString& reason) const;
    void notePlaced(const FileReplacement& file, qsizetype size, size_t rows, SavedBeside* beside);
    // The file saves go to: the store's, or the one a save put beside it.
    QString savedFilePath() const;
    // A quit's save that failed: the file it put in the store's folder (placed), and the rescue, told
    // in *error.
    void keepQuitsChanges(const std::shared_ptr<const XmlStoreWriter::Snapshot>& snapshot, bool placed,
                          StoreError* error) const;
    // The bytes per row of the file as last read or written, for the writer's blocks.
    double bytesPerRowHint() const;
    // A quit's save that put nothing in the store's folder: the rescue, told in *error.
    void rescueFailedQuit(const std::shared_ptr<const XmlStoreWriter::Snapshot>& snapshot, StoreError* error) const;
    // Parses a whole store file open at fd into rows and header; false with *error.
    bool readRows(int fd, const QString& shownFile, const ManagedObjectModel& model, ManagedObjectContext* context,
                  std::vector<ManagedObjectPtr>* rows, XmlStoreHeader* header, std::optional<QByteArray>* digest,
                  struct stat* status, StoreError* error);
    // A copy of the store file, as it stands, beside it under a name of its own: its path, or empty and
    // *reason.
    QString keepStoreFileBeside(QString* reason);
    // Reads a rescue or recovery file whole into rows and header (readRows), only where it is a
    // regular file of this user's own; false with *error.
    bool readRecovered(const QString& recoveredFile, const ManagedObjectModel& model, ManagedObjectContext* context,
                       std::vector<ManagedObjectPtr>* rows, XmlStoreHeader* header, struct stat* status,
                       StoreError* error);
    // Those copies (removeUnneededRestoreCopies) as the store's folder holds them now.
    QList<RescuedFile> restoreCopiesLeft() const;

    QString m_path;
    StorePathKind m_kind;
    // The folder of the file the path led to when the store was read (or would have been, for a
    // new store), held from then on, and the file's name in it: the read opens it and saves replace
    // it, even when a link is pointed elsewhere or a folder on the way is moved meanwhile.
    QByteArray m_folderPath;
    HeldFolder m_folder;
    QByteArray m_fileName;
    // Where that folder was when the store was located, all links followed, and how the user knows
    // it: where the folder is found again once its mount went away and came back. The folder held
    // through the process's descriptors names nothing then. After the load only the writing thread
    // touches them, and the flag, set from the first answer that the mount went away.
    QByteArray m_reachPath;
    QString m_shownFolder;
    bool m_folderWentAway = false;
    StoreLockChecker m_lockChecker;
    // Another copy held the store's lock at a save: no later save goes to the store's name.
    bool m_lockLost = false;
    // Where the next save goes in that folder, and the file it expects there: the one read, or the
    // one last written. After the load only the writing thread touches it.
    SaveTarget m_saveTarget;
    XmlStoreHeader m_header;
    FileReplacementHooks m_hooks;
    // Bytes and rows of the file as last read or written; after the load only the writing
    // thread changes them, and a rescue may read them on any thread meanwhile.
    std::atomic<qsizetype> m_lastSize = 0;
    std::atomic<qsizetype> m_lastRows = 0;
    RescuePlan m_rescuePlan;
    WriteProgress m_saveProgress;
    // This opened store's name in the writes it records, the write a restore took, and the marks of the
    // files declined at its start.
    const QString m_session;
    std::optional<WriteToken> m_restoredWrite;
    QStringList m_declined;
};
