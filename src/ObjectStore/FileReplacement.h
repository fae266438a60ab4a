#pragma once

#include <QByteArray>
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
};

// A whole new file written inside a folder held open, then put in the old one's place in one step:
// a failure at any point leaves the old file as it was. Where the file system allows it, the new
// file has no name until it is whole, so a killed save leaves nothing; elsewhere it is written under
// a name of the save's own (`<name>.being-saved-<16 hex digits>`), which removeLeftovers clears. The
// old name is replaced, never opened, so a link that appears at either name is never written
// through. The new file keeps the old one's owner (where root saves), group (where this user may
// give it) and mode. A file this user may not write, or whose status cannot be read, is kept.
class FileReplacement {
public:
    FileReplacement(int folderFd, QByteArray name, FileReplacementFaults faults = {});
    ~FileReplacement();
    FileReplacement(const FileReplacement&) = delete;
    FileReplacement& operator=(const FileReplacement&) = delete;

    // Makes the new file; false with the reason, the old file untouched.
    bool open();
    // Appends every byte; false with the system's reason (a full disk, a file size limit).
    bool write(const char* data, qsizetype length);
    // Syncs the new file to disk, names it and renames it over the old one; false with the system's
    // reason, the new file removed. The rename is on disk only once the folder is synced too.
    bool commit();

    const QString& failureReason() const { return m_reason; }

    // Removes what killed saves of the file `name` left in the folder: regular files of the save's
    // own naming, which no user file shares. Links, folders and every other name are left alone.
    static void removeLeftovers(int folderFd, const QByteArray& name);
    static bool isLeftoverOf(const QByteArray& name, const QByteArray& entry);

private:
    bool readOldStatus();
    bool mayReplaceOldFile();
    bool makeFile(mode_t mode);
    bool keepOwner();
    bool keepMode();
    int giveName();
    // Tries make(name) under fresh names of the save's own naming until one is free: 0, or the
    // system's error number.
    int underAFreshName(const std::function<int(const QByteArray&)>& make);
    bool fail(int errorNumber);
    bool failWith(const QString& reason);
    void discard();

    int m_folderFd;
    QByteArray m_name;
    FileReplacementFaults m_faults;
    // The file replaced; none for a store's first file.
    std::optional<struct stat> m_old;
    QByteArray m_temporaryName;
    int m_fd = -1;
    bool m_named = false;
    QString m_reason;
};
