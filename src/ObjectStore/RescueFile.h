#pragma once

#include "WriteProgress.h"
#include "XmlStoreHeader.h"
#include "XmlStoreWriter.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>
#include <atomic>
#include <chrono>
#include <memory>
#include <optional>
#include <utility>

// Where a quit's save that cannot put the store in its folder writes the whole store instead: a file
// of its own in a folder on the local disk, "<store file's name>.rescued-<yyyy-MM-dd-HHmmss>[-N]",
// given that name only once it is whole and synced. Until then it is
// "<name>.rescued-<moment>.incomplete-<16 hex digits>": a file left so was cut short. Beside each
// whole one, hidden, ".<its name>.about" tells which store it holds (its identifier and its file),
// written before the rescue is named, so that stores of one file name sharing a folder tell their
// rescues apart.

// Beside rescues, each store keeps one recovery file there while it has unsaved changes,
// "<store file's name>.recovery-<16 hex digits of the store file's path>": the whole store as it stood
// in memory at the user's last pause, replaced whole (written under
// "<its name>.incomplete-<16 hex digits>", synced, renamed over it, the folder synced). A start turns
// the one it finds into a rescue (renamed, never over another file), so the next session's recovery
// file never takes its place before the user chose.
//
// A rescue or recovery file records, in its own header's metadata, whose store it holds and what that
// store's file held when it was written: the store file (RecoveryOfKey), the save marks of every file
// of that store whose changes it holds all of (RecoveryExtendsKey, NoFileMark for a store with no
// file yet) and the moment it was written (RecoveryMomentKey). Its own save mark is the mark of the
// save it was written beside, if any: a store file carrying it holds those very changes.
//
// A recovery write and a quit's rescue also record which write they are (RecoveryWriteKey:
// "<session>:<change count>", the session a random name each opened store takes), and each save records,
// in the store file's metadata, the writes whose changes it holds (HeldWritesKey: this session's at the
// count the save took, the file a Restore came from, and a few of earlier sessions'), so that a start
// tells a file a landed save holds whatever moment a kill came at. The files the user did not take at a
// start's question are recorded by their own marks at the next save (DeclinedKey), so that a start
// after tells them as declined, never as another copy's save. Files and stores without these records
// are judged as before.
inline constexpr char RecoveryOfKey[] = "QuorvantellRecoveryOf";
inline constexpr char RecoveryExtendsKey[] = "QuorvantellRecoveryExtends";
inline constexpr char RecoveryMomentKey[] = "QuorvantellRecoveryMoment";
inline constexpr char RecoveryWriteKey[] = "QuorvantellRecoveryWrite";
inline constexpr char HeldWritesKey[] = "QuorvantellHeldWrites";
inline constexpr char DeclinedKey[] = "QuorvantellDeclinedFiles";
inline constexpr char NoFileMark[] = "none";

// One session's write up to a change count: "<session>:<changes>".
struct WriteToken {
    QString session;
    quint64 changes = 0;
    QString text() const { return session + QLatin1Char(':') + QString::number(changes); }
    static std::optional<WriteToken> fromText(const QString& text);
    // Whether a store holding `held` holds every change of this write.
    bool heldBy(const WriteToken& held) const { return session == held.session && changes <= held.changes; }
};

struct RecoveryRecord {
    QString storeFile;
    QStringList extendsMarks;
    QDateTime moment;
    std::optional<WriteToken> write; // none where the write is not counted (an older program's)
};
// The header with the record in its metadata; as it was where its metadata holds no dict.
XmlStoreHeader withRecoveryRecord(const XmlStoreHeader& header, const RecoveryRecord& record);
// The metadata without the record: a recovered store saved at its place keeps none.
QByteArray withoutRecoveryRecord(const QByteArray& metadata);

// How long a rescue or recovery folder may stay silent before it is left for the next one.
inline constexpr std::chrono::milliseconds LocalFolderSilence{2'000};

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
        ThisStore,    // the whole store this copy opened, written by an older program that recorded
                      // nothing of its store file's marks: changes its file may not hold
        AnotherStore, // the whole store of another store (its identifier tells)
        CutShort,     // a rescue cut short (killed, or failed and not removed): not the whole store
        Newer,        // this store with changes its file does not hold, its file as the rescue left it
        SavedSince,   // this store, whose file was saved since (by another copy, another machine, or a
                      // save that landed later): its changes may be in the file, or may not
        AlreadyHeld,  // this store, whose file holds these very changes: no longer needed
        NotUsersOwn,  // a folder or file not this user's own (another's, writable by others, a link):
                      // never read, renamed or removed (owner, reason)
        Damaged,      // under a whole file's name, but no store can be read from it (reason)
        RestoreCopy,  // the store file as a restore that never landed found it, kept beside it
        Declined      // this store, not taken at a start's question, whose file was saved since without it
    };
    // What a start does with it, as the one judge (findRescuedFiles) decides: ask whether to restore it
    // (newest first), tell it as its kind, remove it (no longer needed, or a write cut short), or leave it
    // as it stands untold (another copy's live recovery file).
    enum class Verdict { Offer, Tell, Remove, Leave };
    RescuedFile() = default;
    RescuedFile(QString path, Holds holds, QString storeFile, QDateTime moment = {})
        : path(std::move(path)), holds(holds), storeFile(std::move(storeFile)), moment(std::move(moment)) {}

    QString path;
    Holds holds = Holds::ThisStore;
    // AnotherStore: that store's file as its rescue recorded it; empty where the rescue records none
    // (an older program's, judged by the identifier in its header).
    QString storeFile;
    // When it was written, where it records it.
    QDateTime moment;
    // NotUsersOwn: the user it belongs to (a name, else the number); with Damaged, what is wrong with it.
    QString owner;
    QString reason;
    Verdict verdict = Verdict::Tell;

    // What it is, not when it was written.
    friend bool operator==(const RescuedFile& a, const RescuedFile& b) {
        return a.path == b.path && a.holds == b.holds && a.storeFile == b.storeFile;
    }
};

// Writes the whole snapshot, under header (which records its store: withRecoveryRecord), into a new file
// of the first folder of the plan that takes it whole: its path, or empty and *reason, which names each
// folder's failure. Each folder is tried on a thread of its own, left to itself where it stays silent
// for `silence` (a folder on a share that stopped answering, or a sync slower than that), the next tried;
// a try left never names its file, but removes it. Touches nothing but
// those folders, takes no lock of the process's own, and may run on any thread while a save of the
// same store runs (or hangs) on another. bytesPerRow: as XmlStoreWriter takes it.
QString writeRescue(const RescuePlan& plan, std::shared_ptr<const XmlStoreWriter::Snapshot> snapshot,
                    const XmlStoreHeader& header, double bytesPerRow, QString* reason,
                    std::chrono::milliseconds silence = LocalFolderSilence);

// The same for the store's recovery file, which replaces the one before it in the folder it is written
// to and is removed from the others. A file that took the name stays whatever fails after (the folder's
// sync): its path, with *reason. A folder where a try of this file that was left is still under way is
// passed over, so that it never names an older file over a newer one.
QString writeRecovery(const RescuePlan& plan, std::shared_ptr<const XmlStoreWriter::Snapshot> snapshot,
                      const XmlStoreHeader& header, double bytesPerRow, QString* reason,
                      std::chrono::milliseconds silence = LocalFolderSilence);
// Removes the store's recovery file, and what a write of it left, from the folder it was written to
// (writtenIn) first, then from the plan's other folders, each waited for while it answers and left where
// silent for `silence`. Every removal and naming of a recovery file is ordered with the writes: a folder
// where a write or removal that was left is still under way is passed over, and no write goes where one
// runs. Only in folders the start would read, only the user's own regular files, never by path.
void removeRecovery(const RescuePlan& plan, const QString& writtenIn,
                    std::chrono::milliseconds silence = LocalFolderSilence);
// Gives the store's recovery file its rescue's name in its folder (writtenIn, or each of the plan's
// where none is known), never over another file: the path, or empty where there is none or it cannot
// be renamed. A folder silent for `silence` is left.
QString recoveryAsRescue(const RescuePlan& plan, const QString& writtenIn = {},
                         std::chrono::milliseconds silence = LocalFolderSilence);

// Removes a rescue (and its record) found at a start, through the one remover: inside its folder held by
// the start's rule, only a regular file of the user's own, no link followed. A folder silent for
// `silence` is left. Whether the file is gone.
bool removeRescuedFile(const QString& path, std::chrono::milliseconds silence = LocalFolderSilence);

// The rescues of stores of the plan's file name in the plan's folders, folder by folder, each by name
// (the order they were made in within a second), judged against the store this copy opened: its
// identifier (storeUUID) and what its file holds (storeState: its mark, or what stands for one, as rescues
// record the file they extend; NoFileMark for a store without a file).
// Another store's is told by its identifier, whatever path it records; a rescue left under its
// temporary name that is whole (it reads to its end) is judged as a whole one.
// Only this user's own is read: a folder that is another's or that others may write to, and a file in
// one that is not a regular file of this user's, is told as NotUsersOwn and nothing in it read. A file
// recording another existing file of this store (a copy of it at another path) is that copy's: a
// rescue is told as another store's, a recovery file not at all (it may be that copy's live one). A file
// with no identifier is this store's only where its record names this store file; so is one recording
// this store file where the store has no file now (a share not mounted: the store opened anew).
// A file that does not end as a store does is told as Damaged.
// What the store file as read records that a start judges files by.
struct StoreRecords {
    // Its mark, or what stands for one, as rescues record the file they extend; NoFileMark: no file.
    QString state = QString::fromLatin1(NoFileMark);
    // The writes its saves hold (HeldWritesKey) and the files declined at a start (DeclinedKey).
    QList<WriteToken> heldWrites;
    QStringList declinedMarks;
    static StoreRecords of(const QString& state, const QByteArray& metadata);
};
//
// It is the one judge of a start: each file gets its verdict. Newer: offered. A file whose changes the
// store file holds (its own mark is the store's, or a save recorded its write): removed; so is one a newer
// file of the same session holds, judged once files read whole (ManagedObjectContext::filesRescued). A recovery write cut short (its temporary name, not whole): removed. Another copy's
// live recovery file: left. Every other: told as its kind. Files with this store's own mark that were
// not taken at an earlier start's question and were saved over since: Declined.
QList<RescuedFile> findRescuedFiles(const RescuePlan& plan, const QString& storeUUID,
                                    const StoreRecords& store = {});
// The plan with only those folders this user may trust (the user's own, no one else may write to them)
// whose recovery file of this store, where there is one, is a regular file of the user's: what a start
// may rename in.
RescuePlan usersOwnPlan(const RescuePlan& plan);
// What writes of this store's recovery file left under their temporary name (a kill in the write), in
// the plan's folders: one that reads to its end is given a rescue's name, as the last session's recovery
// file is, and judged as one; one that does not is removed. At the start, before any write.
void keepCutRecoveryWrites(const RescuePlan& plan);
