#pragma once

#include "SystemCalls.h"

#include <cerrno>
#include <fcntl.h>
#include <utility>

// A descriptor of a file or folder the store or its lock opened, closed through the system calls'
// table once, whenever that comes: with the object, or earlier where a file system removes nothing
// open (SMB) or a descriptor is given up for another. -1 stands for none.
class FileDescriptor {
public:
    FileDescriptor() = default;
    explicit FileDescriptor(int fd) : m_fd(fd) {}
    ~FileDescriptor() { close(); }
    FileDescriptor(FileDescriptor&& other) noexcept : m_fd(std::exchange(other.m_fd, -1)) {}
    FileDescriptor& operator=(FileDescriptor&& other) noexcept {
        if (this != &other)
            reset(std::exchange(other.m_fd, -1));
        return *this;
    }
    FileDescriptor(const FileDescriptor&) = delete;
    FileDescriptor& operator=(const FileDescriptor&) = delete;

    int fd() const { return m_fd; }
    bool isOpen() const { return m_fd >= 0; }
    void close() { reset(-1); }
    // Closes the descriptor held, if any, and holds fd instead.
    void reset(int fd) {
        if (m_fd >= 0)
            systemCalls().close(m_fd);
        m_fd = fd;
    }
    // The descriptor, no longer closed by this object.
    int release() { return std::exchange(m_fd, -1); }

private:
    int m_fd = -1;
};

// The folder held at folderFd, opened to be read, locked or synced (a held folder is open only to
// be reached through); closed where it cannot be, errno telling why.
inline FileDescriptor openedFolder(int folderFd) {
    return FileDescriptor(systemCalls().openat(folderFd, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC, 0));
}

// A file of the folder at folderFd, opened to be read as the store is: no link followed, nothing
// waited on (a FIFO would wait for a writer); closed where it cannot be, errno telling why.
inline FileDescriptor openedToRead(int folderFd, const char* name) {
    return FileDescriptor(
        systemCalls().openat(folderFd, name, O_RDONLY | O_NONBLOCK | O_NOFOLLOW | O_NOCTTY | O_CLOEXEC, 0));
}

// The file open at fd on disk: 0, or the system's error number.
inline int syncedToDisk(int fd) {
    while (systemCalls().fsync(fd) != 0)
        if (errno != EINTR)
            return errno;
    return 0;
}

// The folder held at folderFd on disk: a rename is an entry in the folder, on disk only once the folder
// is, and until then a power cut may bring the old name back. 0, or the system's error number; a file
// system that cannot sync a folder (EINVAL) has nothing more to put on disk.
inline int folderSyncedToDisk(int folderFd) {
    const FileDescriptor folder = openedFolder(folderFd);
    if (!folder.isOpen())
        return errno;
    const int failure = syncedToDisk(folder.fd());
    return failure == EINVAL ? 0 : failure;
}
