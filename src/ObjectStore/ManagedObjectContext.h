#pragma once

#include "ContextSnapshot.h"
#include "FetchRequest.h"
#include "ManagedObject.h"
#include "ManagedObjectModel.h"
#include "RecoveryWriter.h"
#include "RescueFile.h"
#include "SaveElsewhere.h"
#include "StoreError.h"
#include "StoreLockCheck.h"
#include "StorePathKind.h"

#include <QString>
#include <QStringList>
#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

// The rows of one store file, with the unsaved work on top. Fetches and counts see pending
// inserts and changes and leave out pending deletes. Main thread only; saves are written on a
// thread of the store's own.
struct FileReplacementHooks;
class ManagedObjectContext {
public:
    // Reads the whole file at path (a missing file is an empty store, created at the first save),
    // taken as kind says (XmlStore). A file that is not a store gives nullptr and *error; the file
    // is left untouched.
    static std::unique_ptr<ManagedObjectContext> open(std::shared_ptr<const ManagedObjectModel> model,
                                                      const QString& path, StoreError* error,
                                                      StorePathKind kind = StorePathKind::AsGiven);
    ~ManagedObjectContext();

    const ManagedObjectModel& model() const { return *m_model; }
    const QString& storePath() const;

    // A text in the store file's metadata dict; nullopt when the key is absent or holds no text.
    std::optional<QString> metadataString(const QString& key) const;
    // Sets a text in the metadata dict, written with the next save that writes the file (a change of
    // metadata alone is not a pending change). False when the file's metadata has no dict to hold it.
    bool setMetadataString(const QString& key, const QString& value);

    // A new row of the entity with every value absent; nullptr for an unknown entity.
    ManagedObjectPtr insertNewObject(const QString& entityName);
    void deleteObject(const ManagedObjectPtr& object);

    std::vector<ManagedObjectPtr> fetch(const FetchRequest& request, StoreError* error = nullptr);
    qint64 count(const FetchRequest& request, StoreError* error = nullptr);

    // Every row as this context holds it now, unsaved changes included, for work on other threads.
    // Costs this thread the chunks of rows changed since the last snapshot or save, not the store.
    // nullptr and *error when it cannot be taken.
    ContextSnapshotPtr snapshot(StoreError* error = nullptr);

    // Builds the lookup indexes of the named text attributes in every entity that has them, those of
    // different keys and entities in parallel, so that the first fetch by such a key does not pay for
    // indexing the whole entity. Keys that are no text attribute, or whose index exists, cost nothing.
    void prepareIndexes(const QStringList& keys);

    // Tells this context from every other one opened in the process, and counts every insert, change
    // and delete made through it: while both stay the same, the rows hold the same values.
    quint64 storeSerial() const;
    quint64 changeCount() const;
    // When the last insert, change or delete was made; the read's moment before any.
    std::chrono::steady_clock::time_point lastChangeMoment() const;

    // True while something is not yet in the file: pending changes, or a save whose writing failed.
    bool hasChanges() const;

    using SaveFinished = std::function<void(const StoreError&)>;
    enum class SaveMoment { Ordinary, Quitting };
    // Takes what the store holds now, in a moment, and writes the whole store atomically on the
    // store's own thread, after the saves asked for before it. finished runs on this thread once
    // the file is written (an unset error) or the writing failed; a failed writing keeps the old
    // file and leaves the changes pending, so the next save writes them. With nothing to write it
    // writes nothing and finished runs at once. False, without finished, when the save fails
    // before anything is written (the changes stay pending).
    bool saveInBackground(const SaveFinished& finished, StoreError* error = nullptr);
    bool saveInBackground(const SaveFinished& finished, StoreError* error, SaveMoment moment);
    // A quit's save ends its wait for the folder's turn by turnEndsBy at the latest, leaving the rest of
    // the quit's bound to put the store beside the file.
    bool saveInBackground(const SaveFinished& finished, StoreError* error, SaveMoment moment,
                          std::optional<std::chrono::steady_clock::time_point> turnEndsBy);
    // The same, waiting until the store is written. A quit's save that cannot have the folder's turn
    // (another copy's save holds it past the wait, or the folder cannot be locked) puts the whole
    // store beside the file instead of failing, replacing nothing, and says so as any save beside
    // does: the quit loses no change for a wait. One that cannot put the store in its folder at all
    // fails, and writes the whole store into a file of the first rescue folder that takes it (setRescueFolder), which
    // its error names (RescuedFileKey), or says why that failed too (RescueFailureKey).
    bool save(StoreError* error = nullptr, SaveMoment moment = SaveMoment::Ordinary);
    // A save asked for has not reported back yet (its finished has not run).
    bool isSaving() const;
    // For a quit whose saves did not end within its bound: writes every row as it stands now, unsaved
    // changes and those of saves still being written included, into a new file of a rescue folder
    // (setRescueFolder), on this thread. Nothing of the store's folder is asked, and nothing a stuck
    // save holds is waited for. The rows are left as they are (nothing is marked saved). The file's
    // path, or empty and *reason.
    QString rescueEverything(QString* reason);

    // The store's recovery file on the local disk (RecoveryWriter): the whole store as it stands now
    // handed to its writer, which writes it on a thread of its own. Costs this thread what a save's
    // snapshot costs. With no unsaved change nothing is written; once a save holds every change, the
    // file is removed. False where the rows cannot be taken (no ids left).
    bool writeRecovery();
    // The last snapshot a save took handed to the writer instead, where it holds every change: a quit
    // brings the file up to date without taking the rows again. Otherwise writeRecovery.
    bool writeRecoveryOfLastSave();
    // Whether the recovery file, or a write of it asked for, holds every change made so far.
    bool recoveryIsCurrent() const;
    // Waits at most `bound` for the writer to have nothing in hand.
    bool waitForRecovery(std::chrono::milliseconds bound);
    // The recovery file given a rescue's name in its folder (recoveryAsRescue), where the file on disk
    // holds every change made so far: its path, or empty (none written, or an older one: the write in
    // hand may yet fail). Ask once the write in hand is waited for.
    QString recoveryAsRescue();
    // The whole store is in a file of its own elsewhere (a quit's rescue): the recovery file goes, as
    // after a save.
    void dropRecovery();
    // How long a recovery write takes, to space the next: the longest of the last few and the one in
    // hand so far; before the first, the store file's size at assumedBytesPerSecond.
    std::chrono::milliseconds recoveryWriteTime(double assumedBytesPerSecond) const;
    // Why the recovery file could not be written in any folder (each folder's reason), once: at the
    // first write that failed, and again only after one has succeeded since or a save has held every
    // change the failed writes were to keep. None otherwise.
    std::optional<QString> recoveryFailureToTell();
    // The recovery writes that failed in a row since then, to space the next try by: none where there are
    // none.
    std::optional<RecoveryWriter::FailedWrites> failedRecoveryWrites() const;

    // The save being written: how long since its last call on the store's folder returned (zero where no
    // save is being written), and how far it is, 0 to 100.
    std::chrono::milliseconds saveSilentFor() const;
    int saveProgressPercent() const;

    // The rescue and recovery files of this store found at the read (filesRescued), for a start that
    // offers to restore one. On the thread that reads, before the context is handed over and before
    // any save: takes the rows of `file` in place of the store file's, keeping that file beside it
    // (*keptFile), so that the next save puts the recovered store at the store's place. False with
    // *error where it cannot; the rows are then those read.
    bool restoreFrom(const QString& file, QString* keptFile, StoreError* error);
    // A file a start offered and the user did not take: the next save records it (DeclinedKey), so that
    // a start after tells it as declined once the store file was saved over it.
    void declineRescuedFile(const QString& file);
    // Whether `file` reads to its end as restoreFrom reads it (a regular file of this user's own,
    // parsed whole), taking nothing of it; false with *error saying why. Where restoreFrom may be
    // called.
    bool readsWhole(const QString& file, StoreError* error);
    // The recovery file a session before this one left (killed, or its display gone) becomes a rescue
    // (recoveryAsRescue), so that this session's own never takes its place before the user chose; what
    // writes of it left under their temporary name become rescues where whole, and go where cut short
    // (keepCutRecoveryWrites); so do copies of the store file kept by a restore that never
    // landed that hold the very bytes of the store file. Only in folders, and of files, of this user's
    // own. On the thread that reads, before filesRescued and before any save.
    void keepEarlierRecovery();
    // Blocks until every save asked for is written and its finished has run. Reading the file,
    // opening a store and closing this one wait like this first.
    void waitForSaves();
    // Runs written on this thread once the file holds every change made so far: at once when it does
    // already, else when a save that took them has been written (a failed writing leaves them to a
    // later save). Callers are run in the order they asked; never, when no such save succeeds.
    void whenWritten(std::function<void()> written);
    // Runs on this thread when a save found something else than this copy's file at the name it
    // saves to (the store's path, or a file an earlier save put beside it) and wrote the whole store
    // beside it instead (XmlStore::write), once for each new such file, in the save's finished step,
    // before the caller's finished. changedFile is the file found changed, left as it stands; a
    // quit's save that went beside for want of the folder's turn found nothing changed, and
    // turnMissed says why it went; because says whether the file changed or another copy holds the
    // store's lock now (then no later save goes to the store's name).
    using WrittenBeside = std::function<void(const SavedBeside& beside)>;
    void setWrittenBesideHandler(WrittenBeside handler);
    // The store's lock, which saves ask whether it is still this copy's and which tells the store's
    // folder found again after its mount went away (XmlStore::setLockChecker). Once the saves in
    // flight are written.
    void setLockChecker(StoreLockChecker checker);
    // The files saves of this store put beside another's file (by this copy or another), as the
    // store's folder holds them now, once the saves in flight are written.
    QStringList filesSavedBeside();
    // The folders a quit's save that cannot reach the store's folder writes the whole store into,
    // tried in turn, and the name its files are named after (XmlStore::setRescueFolder). Before any
    // save.
    void setRescueFolder(const QStringList& folders, const QString& storeName);
    // The files such saves wrote there, as those folders hold them now: this store's, another
    // store's of the same name, or cut short (XmlStore::filesRescued).
    QList<RescuedFile> filesRescued() const;

    // Test seam: make the next n fetches (and counts and snapshots) or saves fail with an error. A failing
    // save fails whether or not there is anything to write, and keeps the pending changes.
    void failNextFetches(int n);
    void failNextSaves(int n);
    // Test seam: the writing of the next n saves fails on the store's thread, at the given step:
    // before anything is written, or in syncing the folder once the new file has replaced the old.
    enum class WriteStep { Writing, SyncingFolder };
    void failNextWrites(int n, WriteStep step = WriteStep::Writing);
    // Test seam: every later save runs these hooks (FileReplacement). Before any save is asked for.
    void setReplacementHooks(const FileReplacementHooks& hooks);

private:
    friend class ManagedObject;
    struct Impl;
    explicit ManagedObjectContext(std::unique_ptr<Impl> impl,
                                  std::shared_ptr<const ManagedObjectModel> model);
    void objectChanged(ManagedObject& object, int attributeIndex, const QVariant& oldValue);

    std::unique_ptr<Impl> m_impl;
    std::shared_ptr<const ManagedObjectModel> m_model;
};
