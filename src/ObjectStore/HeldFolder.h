#pragma once

#include "FileDescriptor.h"

#include <QByteArray>
#include <QString>

// A folder opened once and kept open. Whatever is moved, renamed or replaced on the way to it later,
// the descriptor still leads to that very folder, and so does the path through the process's own
// descriptors ("/proc/self/fd/N"), which is text whatever the folder's own name is. Files inside it
// are reached relative to the descriptor, so a link put in the place of a folder is never followed.
// Only where the mount it is on went away (mountGoneError) is it given up, for the folder found again
// at the path it was opened by. Opened and closed through the SystemCalls table.
class HeldFolder {
public:
    HeldFolder() = default;
    // Opens the folder, following the links on its way as the system does.
    explicit HeldFolder(const QByteArray& folder);
    // Opens the folder at a path whose links were followed already: a link found at its last name
    // now (another folder put in its place) is not followed, and the folder is not held.
    static HeldFolder atItsPlace(const QByteArray& folder);
    HeldFolder(HeldFolder&& other) noexcept = default;
    HeldFolder& operator=(HeldFolder&& other) noexcept = default;

    bool isHeld() const { return m_fd.isOpen(); }
    int fd() const { return m_fd.fd(); }
    // The system's error number when the folder could not be opened.
    int error() const { return m_error; }
    // The answer the folder gives once the mount it is on went away (the FUSE client of a share
    // ended, a server forgot it): ENOTCONN, ESTALE, ENODEV, or EIO of the folder itself, not of a
    // file in it. 0 while it answers, and for a folder not held.
    int mountGoneError() const;

    // The path through the process's descriptors to this very folder, once checked to lead there
    // (same device and inode). Empty when it does not: without /proc mounted (a chroot, a container)
    // the path names an ordinary place, where nothing may be read, made or written.
    QString pathThrough(const QByteArray& descriptors = QByteArrayLiteral("/proc/self/fd")) const;
    // Why pathThrough finds no way there: the descriptors do not show the folders held.
    static QString
    descriptorsUnseenReason(const QByteArray& descriptors = QByteArrayLiteral("/proc/self/fd"));

private:
    HeldFolder(const QByteArray& folder, int flags);
    QByteArray descriptorPath(const QByteArray& descriptors) const;

    FileDescriptor m_fd;
    int m_error = 0;
};
