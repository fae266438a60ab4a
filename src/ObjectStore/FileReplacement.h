#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QString>
#include <functional>
#include <optional>
#include <sys/stat.h>

// Faults a test can force on a replacement.
struct FileReplacementFaults {
    // As on a file system that cannot make a file without a name.
    bool noUnnamedFiles = false;
    // The look at the old file's status fails with this error number.
    int statusFailure = 0;
    // As on a file system that refuses a rename which may not replace (RENAME_NOREPLACE: EINVAL).
    bool noRenameWithoutReplacing = false;
    // The moment a file put beside another's is named after; now when invalid.
    QDateTime besideMoment = QDateTime();
};

// A file as a save last knew it at its name: while all four stay the same, nobody else has written
// there. A rename keeps them.
struct FileIdentity {
    dev_t device = 0;
    ino_t inode = 0;
    off_t size = 0;
    timespec modified{};

    static FileIdentity of(const struct stat& status);
    friend bool operator==(const FileIdentity& a, const FileIdentity& b) {
        return a.device == b.device && a.inode == b.inode && a.size == b.size &&
               a.modified.tv_sec == b.modified.tv_sec && a.modified.tv_nsec == b.modified.tv_nsec;
    }
};

// Where a save puts its new file: the name it replaces (the store file's own, or the file a save put
// beside it) and what it expects to find there, the file this copy read or last wrote at it, or
// nothing (a store without a file).
struct SaveTarget {
    QByteArray name;
    std::optional<FileIdentity> expected;
};

// A whole new file written inside a folder held open, then put in the old one's place in one step:
// a failure at any point leaves the old file as it was. Where the file system allows it, the new
// file has no name until it is whole, so a killed save leaves nothing; elsewhere it is written under
// a name of the save's own (`<name>.being-saved-<16 hex digits>`), which removeLeftovers clears. The
// old name is replaced, never opened, so a link that appears at either name is never written
// through. The new file keeps the old one's owner (where root saves), group (where this user may
// give it) and mode, set-id bits only where it keeps the owner or group they name. A file this user
// may not write, or whose status cannot be read, is kept.
//
// Only the file the target expects is replaced. Another's file found there (another copy's save, an
// edit in place) is left as it is, and the new file goes beside it under a name that says so
// (`<name>.saved-beside-<yyyy-MM-dd-HHmmss>`, then `-2`, `-3`…), which nothing ever removes; where
// nothing stands, the new file takes the name. Neither ever replaces a file.
class FileReplacement {
public:
    // name: the store file's own, after which the save's own names are made.
    FileReplacement(int folderFd, QByteArray name, SaveTarget target, FileReplacementFaults faults = {});
    ~FileReplacement();
    FileReplacement(const FileReplacement&) = delete;
    FileReplacement& operator=(const FileReplacement&) = delete;

    // Makes the new file; false with the reason, the old file untouched.
    bool open();
    // Appends every byte; false with the system's reason (a full disk, a file size limit).
    bool write(const char* data, qsizetype length);
    // Syncs the new file to disk, names it and renames it over the old one, or puts it beside
    // another's; false with the system's reason, the new file removed. The rename is on disk only
    // once the folder is synced too.
    bool commit();

    const QString& failureReason() const { return m_reason; }
    // After a commit: where the new file is and what it is, the next save's target.
    const SaveTarget& placed() const { return m_placed; }
    // After a commit: the new file was put beside another's, under a name made for it.
    bool wentBeside() const { return m_wentBeside; }

    // Removes what killed saves of the file `name` left in the folder: regular files of the save's
    // own naming, which no user file shares. Links, folders and every other name are left alone.
    static void removeLeftovers(int folderFd, const QByteArray& name);
    static bool isLeftoverOf(const QByteArray& name, const QByteArray& entry);
    // The regular files saves of the file `name` put beside another's, in the order of their names
    // (which is the order they were made in, within a second).
    static QList<QByteArray> filesSavedBeside(int folderFd, const QByteArray& name);
    static bool isSavedBesideOf(const QByteArray& name, const QByteArray& entry);

private:
    bool readOldStatus();
    bool mayReplaceOldFile();
    bool makeFile(mode_t mode);
    bool keepOwner();
    bool keepMode();
    bool syncFile();
    bool replaceExpectedFile();
    bool putBeside();
    // Gives the whole file the name unless something has it: 0, or the system's error number.
    int placeWithoutReplacing(const QByteArray& name);
    bool placedAt(const QByteArray& name, bool beside);
    bool closeFile();
    int giveName();
    int linkDescriptorTo(const QByteArray& name);
    // Tries make(name) under fresh names of the save's own naming until one is free: 0, or the
    // system's error number.
    int underAFreshName(const std::function<int(const QByteArray&)>& make);
    bool fail(int errorNumber);
    bool failWith(const QString& reason);
    void discard();

    int m_folderFd;
    QByteArray m_name;
    SaveTarget m_target;
    FileReplacementFaults m_faults;
    // The file replaced; none for a store's first file.
    std::optional<struct stat> m_old;
    // The name the new file has now, removed when the save is given up.
    QByteArray m_temporaryName;
    int m_fd = -1;
    bool m_named = false;
    QString m_reason;
    SaveTarget m_placed;
    bool m_wentBeside = false;
};
