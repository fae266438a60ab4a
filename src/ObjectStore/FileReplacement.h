#pragma once

#include "FolderTurn.h"
#include "SaveElsewhere.h"
#include "StoreLockCheck.h"
#include "WriteProgress.h"
#include "XmlStoreHeader.h"

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QString>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <sys/stat.h>
#include <thread>
#include <vector>

// Moments a test can act at, and what a save is named after; the file system's own behaviour is
// modelled by replacing system calls (SystemCalls.h).
struct FileReplacementHooks {
    // Runs when the save finds the folder's turn taken by another save and starts to wait for it.
    std::function<void()> waitingForTheFolder = {};
    // Runs right after the save looked at the name it replaces, before it acts on what it saw: a
    // test can act as another copy saving at that moment.
    std::function<void()> afterTheLook = {};
    // The moment a file put beside another's is named after; now when invalid.
    QDateTime besideMoment = QDateTime();
    // How long a save waits for the folder's turn.
    std::chrono::milliseconds folderDeadline = FolderTurn::Deadline;
};

// A store file as a save last knew it at its name: the mark that save wrote into the file (a random
// text each save makes anew; none in a file an earlier build wrote), its size and its modification
// time. While all three stay the same, nobody else has written there. Device and inode numbers
// decide nothing: FUSE file systems and FAT give a file new ones whenever they read it back. Nor
// does the time alone: a server may stamp it at close or at an upload seconds later, so the file
// also keeps a digest of the bytes this copy read or wrote (in memory only), and where only the
// time moved, the bytes decide.
struct FileIdentity {
    std::optional<QByteArray> mark;
    off_t size = 0;
    timespec modified{};
    // Of the bytes this copy read or wrote there; none where the file moved while it was read.
    std::optional<QByteArray> digest;

    static FileIdentity of(const struct stat& status, std::optional<QByteArray> mark);
    bool sameTimeAs(const struct stat& status) const {
        return modified.tv_sec == status.st_mtim.tv_sec && modified.tv_nsec == status.st_mtim.tv_nsec;
    }
    // The digest is left out: it only vouches for the same file under a new time.
    friend bool operator==(const FileIdentity& a, const FileIdentity& b) {
        return a.mark == b.mark && a.size == b.size && a.modified.tv_sec == b.modified.tv_sec &&
               a.modified.tv_nsec == b.modified.tv_nsec;
    }
};

// Where a save puts its new file: the name it replaces (the store file's own, or the file a save put
// beside it), what it expects to find there (the file this copy read or last wrote at it, or nothing
// for a store without a file), and that file's status, whose owner, group and mode a new file takes
// even where another's file now stands at the name.
struct SaveTarget {
    QByteArray name;
    std::optional<FileIdentity> expected;
    std::optional<struct stat> status;
};

// A digest of a file's bytes (XXH3, 128 bits): not to stand against an adversary, only to tell a
// file rewritten in place (the same size and mark) from this copy's own, at memory speed. It is a
// digest of the digests of the file's blocks (DigestBlockBytes each, the last one shorter), so that
// a read in parts, in any order, gives the digest a write in order gives (ReadDigest).
inline constexpr size_t DigestBlockBytes = 64 * 1024;

// The digest of bytes added in order, as a save writes them.
class ContentDigest {
public:
    ContentDigest();
    ~ContentDigest();
    ContentDigest(const ContentDigest&) = delete;
    ContentDigest& operator=(const ContentDigest&) = delete;
    void add(const char* data, size_t length);
    QByteArray value() const;

private:
    void endBlock();

    void* m_block;  // the block being added
    void* m_blocks; // the digests of the blocks before it
    size_t m_inBlock = 0;
};

// A ContentDigest whose large additions are made on a thread of its own while the caller writes
// the same bytes: a save then waits for the slower of its write and its digest, never for both.
// Bytes are added in the order given; they stay the caller's until waitUntilAdded returns.
class DigestAlongside {
public:
    DigestAlongside() = default;
    ~DigestAlongside();
    DigestAlongside(const DigestAlongside&) = delete;
    DigestAlongside& operator=(const DigestAlongside&) = delete;
    // Starts adding [data, data + length): here at once where it is short, else on the thread.
    void start(const char* data, size_t length);
    void waitUntilAdded();
    // Once every addition was waited for.
    QByteArray value() const { return m_digest.value(); }

private:
    void addWhenAsked();

    ContentDigest m_digest;
    std::mutex m_mutex;
    std::condition_variable m_changed;
    const char* m_data = nullptr;
    size_t m_length = 0;
    bool m_pending = false;
    bool m_ending = false;
    std::thread m_thread;
};

// The digest ContentDigest gives of a file of `size` bytes, taken from reads of any ranges, in any
// order, on any threads at once: each block is digested where a read holds it whole, and a block
// that reads hold only in pieces (parts that do not start on a block) is kept until it is whole.
// Bytes read twice are digested once.
class ReadDigest {
public:
    explicit ReadDigest(size_t size);
    ~ReadDigest();
    ReadDigest(const ReadDigest&) = delete;
    ReadDigest& operator=(const ReadDigest&) = delete;
    // Bytes [from, from + length) of the file, as a read gave them.
    void add(size_t from, const char* bytes, size_t length);
    // Once the reads are done: the digest, or none where some bytes were never read.
    std::optional<QByteArray> value() const;

private:
    struct Pieces;
    size_t blockLength(size_t block) const;
    void digestBlock(size_t block, const char* bytes);
    void addPiece(size_t block, size_t offset, const char* bytes, size_t length);
    // Only the read that claimed the block writes its digest.
    void keepDigestOf(size_t block, const char* bytes);

    size_t m_size;
    std::vector<unsigned char> m_digests; // each block's, in file order
    std::unique_ptr<std::atomic<bool>[]> m_digested;
    std::mutex m_guard;
    std::map<size_t, Pieces> m_pieces; // the blocks held in part, by number
};

// A whole new file written inside a folder held open, then put in the old one's place in one step:
// a failure at any point before that leaves the old file as it was, and removes the new one. Where
// the file system allows it, the new file has no name until it is whole, so a killed save leaves
// nothing; elsewhere it is written under a name of the save's own (`<name>.being-saved-<16 hex
// digits>`), which removeLeftovers clears once no save holds it. The old name is replaced, never
// opened for writing, so a link that appears at either name is never written through. The new file
// keeps the old one's owner (where root saves), group (where this user may give it) and mode, set-id
// bits only where it keeps the owner or group they name; a file system that keeps no owners or modes
// has none to keep, whatever it answers.
//
// The new file is closed before it is renamed (SMB refuses to rename an open file, and stamps a
// file's time at close), and placed by the outcome of each step, not by a list of errors: a rename
// that may not replace, else a link, else, the name seen free in the folder's turn, a plain rename.
//
// Only the file the target expects is judged and replaced: that one, made read-only or not writable
// by this user, is kept and the save fails. Anything else found at the name (another copy's save, an
// edit in place, another's file of any mode or owner, a link, something that is not a regular file)
// is left as it is, and the new file goes beside it under a name that says so
// (`<name>.saved-beside-<yyyy-MM-dd-HHmmss>`, then `-2`, `-3`…), which nothing ever removes; where
// nothing stands, the new file takes the name. Neither ever replaces a file. Saves of every copy
// take one lock of the folder (FolderTurn) from the look at the name through the placing, so that
// on one machine no other copy's save lands in between. A save waits for that turn once: its two
// turns (naming a file, then placing it) share one deadline. Where a lock checker is given, the save
// asks in that turn, right before the placing, whether the store's lock is still this copy's:
// where another copy holds it, the new file goes beside whatever stands at the name; where it is
// gone, the folder must show it is still the store's (lockInTheStoresFolder) or the save fails.
class FileReplacement {
public:
    // What the save does where the folder's turn cannot be had: the wait ran out, or the folder could
    // not be opened or locked.
    enum class WithoutTurn {
        Fail,    // fails, naming why: the changes stay pending for a later save
        GoBeside // puts the new file beside whatever stands at the name, replacing nothing (a quit),
                 // under a name with a fresh random part that no other save places
    };

    // name: the store file's own, after which the save's own names are made. mark: the one the new
    // file holds (SaveMarkKey in its metadata), none where its metadata could not hold one.
    FileReplacement(int folderFd, QByteArray name, SaveTarget target, std::optional<QByteArray> mark,
                    FileReplacementHooks hooks = {}, WithoutTurn withoutTurn = WithoutTurn::Fail);
    ~FileReplacement();
    FileReplacement(const FileReplacement&) = delete;
    FileReplacement& operator=(const FileReplacement&) = delete;

    // Before the commit: the lock to ask before the placing (taken again where it is gone beside
    // the file this copy last read or saved, or where it never had one). Without one, nothing is
    // asked.
    void checkLockWith(StoreLockChecker checker) { m_lockChecker = std::move(checker); }
    // The wait for the folder's turn ends by latest, even before its deadline: a quit has a bound of its
    // own. Before open.
    void endTurnWaitBy(std::chrono::steady_clock::time_point latest) { m_turnLatest = latest; }
    // Each call of the save on the folder that returns is told there (writes with their bytes), for a
    // quit that waits while the folder answers. Before open.
    void reportProgressTo(WriteProgress* progress) { m_progress = progress; }

    // Makes the new file; false with the reason, the old file untouched.
    bool open();
    // Appends every byte; false with the system's reason (a full disk, a file size limit).
    bool write(const char* data, qsizetype length);
    // Syncs the new file to disk, names it, closes it and renames it over the old one, or puts it
    // beside another's; false with the reason, the new file removed. The rename is on disk only once
    // the folder is synced too.
    bool commit();

    const QString& failureReason() const { return m_reason; }
    // After a commit: where the new file is and what it is, the next save's target.
    const SaveTarget& placed() const { return m_placed; }
    bool wasPlaced() const { return !m_placed.name.isEmpty(); }
    // The new file was put beside another's, under a name made for it.
    bool wentBeside() const { return m_wentBeside; }
    // Why it went beside without the folder's turn (a quit's save, WithoutTurn::GoBeside), in words
    // (where the folder refused, the system's reason alone); empty where it had the turn or needed
    // none. turnMissedBecause: whether another save held the turn or the folder refused it.
    const QString& turnMissed() const { return m_turnMissed; }
    TurnMissed turnMissedBecause() const { return m_turnMissedBecause; }
    BesideBecause besideBecause() const { return m_besideBecause; }

    // Removes what killed saves of the file `name` left in the folder: regular files of the save's
    // own naming, which no user file shares, that no running save holds (their `flock`; where the file
    // system has none, every such file). Links, folders and every other name are left alone.
    static void removeLeftovers(int folderFd, const QByteArray& name);
    static bool isLeftoverOf(const QByteArray& name, const QByteArray& entry);
    // The regular files saves of the file `name` put beside another's, in the order of their names
    // (which is the order they were made in, within a second).
    static QList<QByteArray> filesSavedBeside(int folderFd, const QByteArray& name);
    static bool isSavedBesideOf(const QByteArray& name, const QByteArray& entry);

private:
    // What stands at the target's name.
    enum class Standing { Nothing, Expected, Other };
    struct Look {
        Standing standing = Standing::Nothing;
        struct stat status {};
        // The system's error number when the look itself failed, and what it could not do.
        int failure = 0;
        const char* failedStep = "";
    };
    Look lookAtTheName() const;
    Look lookAtTheOpenedName(int fd) const;
    // A file at the name that cannot be opened for reading: this user's own store made unreadable
    // is a failure to report; anything else is another's.
    Look lookAtTheUnopenedName(int failure) const;
    bool readOldStatus();
    bool mayReplaceOldFile();
    bool makeFile(mode_t mode);
    bool makeNamedFile(mode_t mode);
    void keepOwner();
    void keepMode();
    bool syncFile();
    // The folder's turn, waiting only for what is left of the save's one deadline.
    FolderTurn takeTurn();
    void noteTurnMissed(const FolderTurn& turn);
    // A save without its turn goes on only where it goes beside (a quit's); false otherwise.
    bool goesOnWithoutTurn(const FolderTurn& turn) const;
    bool place(bool withoutTurn);
    // Where another copy holds the store's lock now, the file goes beside; where it cannot be told,
    // or where neither the lock nor the file this copy last read or saved is in the folder, the save
    // fails. True where the placing goes on as the look decides.
    bool lockIsStillOurs(const Look& look, bool* goesBeside);
    bool replaceExpectedFile();
    bool putBeside(bool withoutTurn);
    // Gives the whole, closed file the name unless something has it: 0, or the system's error number.
    int renameWithoutReplacing(const QByteArray& name);
    void placedAt(const QByteArray& name, bool beside);
    // The identity of the file this save put at `name`, as the file system shows it now that it is
    // closed and renamed (a server may have stamped a new time meanwhile).
    void recordPlacedIdentity(const QByteArray& name);
    bool closeFile();
    int giveName();
    // Tries make(name) under fresh names of the save's own naming until one is free: 0, or the
    // system's error number.
    int underAFreshName(const std::function<int(const QByteArray&)>& make);
    bool fail(int errorNumber);
    bool failWith(const QString& reason);
    // The new file vanished from under its own name (someone removed it) or the step failed.
    bool failWithNewFile(int errorNumber);
    bool newFileIsGone() const;
    void discard();

    int m_folderFd;
    QByteArray m_name;
    SaveTarget m_target;
    std::optional<QByteArray> m_mark;
    FileReplacementHooks m_hooks;
    WithoutTurn m_withoutTurn;
    // The status whose owner, group and mode the new file takes: the expected file's as it stands,
    // else as the target last knew it; none for a store's first file.
    std::optional<struct stat> m_old;
    // The name the new file has now, removed when the save is given up.
    QByteArray m_temporaryName;
    int m_fd = -1;
    bool m_named = false;
    // Of every byte written, in order.
    DigestAlongside m_digest;
    QString m_reason;
    SaveTarget m_placed;
    bool m_wentBeside = false;
    QString m_turnMissed;
    TurnMissed m_turnMissedBecause = TurnMissed::No;
    // When the wait for the folder's turn ends, set as the save first asks for it.
    std::optional<std::chrono::steady_clock::time_point> m_turnUntil;
    std::optional<std::chrono::steady_clock::time_point> m_turnLatest;
    WriteProgress* m_progress = nullptr;
    void answered() const {
        if (m_progress)
            m_progress->answered();
    }
    std::chrono::milliseconds m_turnWait{0};
    StoreLockChecker m_lockChecker;
    BesideBecause m_besideBecause = BesideBecause::FileChanged;
};

// Whether a folder is the store's, by the store's lock: where this copy's lock is gone from it (asked
// without taking it again), the folder is the store's only where the file this copy last read or saved
// is there (lastFileIsThere, asked only then), and the lock is then taken again as at a start. A
// folder that holds neither may be another share or drive answering at the store's place (a server
// serving another volume, a drive that did not mount): nothing of this copy's goes there, lock
// included. The lock's answer; none for such a folder. Without a checker the file alone tells (Ours).
std::optional<LockCheck> lockInTheStoresFolder(const StoreLockChecker& checker,
                                               const std::function<bool()>& lastFileIsThere);
// Why such a folder is not the store's, and what to check; folder: as the user knows it, or empty
// where the error names the store file already.
QString notTheStoresFolderReason(const QString& folder);

// The digest a save keeps of the bytes it wrote, for the same bytes read back from the file open at
// fd: equal digests mean the same bytes. failure: the system's error number where a read failed.
struct FileDigest {
    QByteArray digest;
    int failure = 0;
};
FileDigest digestOfFile(int fd);

// Writes every byte to fd, again where a write was interrupted: 0, or the system's error number
// (ENOSPC where the system wrote nothing and gave no reason).
// progress, where given, hears of each write call that returns.
int writeWhole(int fd, const char* data, qsizetype length, WriteProgress* progress = nullptr);
