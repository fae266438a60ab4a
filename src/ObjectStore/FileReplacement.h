#pragma once

#include <QByteArray>
#include <QString>

// A whole new file written beside the one it replaces, inside a folder held open, then put in its
// place in one step: a failure at any point leaves the old file as it was. The new file is made
// afresh under a name of its own and the old name is replaced, never opened, so a link that appears
// at either name is never written through. The new file keeps the old one's permissions.
class FileReplacement {
public:
    FileReplacement(int folderFd, QByteArray name);
    ~FileReplacement();
    FileReplacement(const FileReplacement&) = delete;
    FileReplacement& operator=(const FileReplacement&) = delete;

    // Makes the new file; false with the system's reason.
    bool open();
    // Appends every byte; false with the system's reason (a full disk, a file size limit).
    bool write(const char* data, qsizetype length);
    // Syncs the new file to disk and renames it over the old one; false with the system's reason,
    // the new file removed. The rename is on disk only once the folder is synced too.
    bool commit();

    const QString& failureReason() const { return m_reason; }

private:
    bool fail(int errorNumber);
    void discard();

    int m_folderFd;
    QByteArray m_name;
    QByteArray m_temporaryName;
    int m_fd = -1;
    bool m_made = false;
    QString m_reason;
};
