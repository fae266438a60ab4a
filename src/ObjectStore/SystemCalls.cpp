#include "SystemCalls.h"

#include <cerrno>
#include <cstdio>
#include <dirent.h>
#include <memory>
#include <sys/file.h>
#include <unistd.h>
#include <utility>

namespace {

// FUSE's magic number, as statfs gives it (linux/magic.h has none for it).
constexpr long FuseSuperMagic = 0x65735546;

SystemCalls*& tableInUse() {
    static SystemCalls system = SystemCalls::ofTheSystem();
    static SystemCalls* inUse = &system;
    return inUse;
}

// Read through a copy of the descriptor, which the listing closes: the caller's stays open.
int listFolderOfTheSystem(int fd, QList<QByteArray>* names) {
    const int copy = ::fcntl(fd, F_DUPFD_CLOEXEC, 0);
    if (copy < 0)
        return -1;
    DIR* folder = ::fdopendir(copy);
    if (folder == nullptr) {
        const int failure = errno;
        ::close(copy);
        errno = failure;
        return -1;
    }
    // The copy shares the position of fd.
    ::rewinddir(folder);
    names->clear();
    for (;;) {
        errno = 0;
        const dirent* entry = ::readdir(folder);
        if (entry == nullptr)
            break;
        names->append(QByteArray(entry->d_name));
    }
    const int failure = errno;
    ::closedir(folder);
    errno = failure;
    return failure == 0 ? 0 : -1;
}

} // namespace

SystemCalls SystemCalls::ofTheSystem() {
    SystemCalls calls;
    calls.openat = [](int folder, const char* path, int flags, mode_t mode) {
        return ::openat(folder, path, flags, mode);
    };
    calls.close = [](int fd) { return ::close(fd); };
    calls.fstat = [](int fd, struct stat* status) { return ::fstat(fd, status); };
    calls.fstatat = [](int folder, const char* path, struct stat* status, int flags) {
        return ::fstatat(folder, path, status, flags);
    };
    calls.fstatfs = [](int fd, struct statfs* status) { return ::fstatfs(fd, status); };
    calls.pread = [](int fd, void* into, size_t length, off_t offset) {
        return ::pread(fd, into, length, offset);
    };
    calls.write = [](int fd, const void* from, size_t length) { return ::write(fd, from, length); };
    calls.pwrite = [](int fd, const void* from, size_t length, off_t offset) {
        return ::pwrite(fd, from, length, offset);
    };
    calls.fsync = [](int fd) { return ::fsync(fd); };
    calls.fchown = [](int fd, uid_t owner, gid_t group) { return ::fchown(fd, owner, group); };
    calls.fchmod = [](int fd, mode_t mode) { return ::fchmod(fd, mode); };
    calls.faccessat = [](int folder, const char* path, int mode, int flags) {
        return ::faccessat(folder, path, mode, flags);
    };
    calls.renameat2 = [](int fromFolder, const char* from, int toFolder, const char* to, unsigned flags) {
        return flags == 0 ? ::renameat(fromFolder, from, toFolder, to)
                          : ::renameat2(fromFolder, from, toFolder, to, flags);
    };
    calls.linkat = [](int fromFolder, const char* from, int toFolder, const char* to, int flags) {
        return ::linkat(fromFolder, from, toFolder, to, flags);
    };
    calls.unlinkat = [](int folder, const char* path, int flags) { return ::unlinkat(folder, path, flags); };
    calls.flock = [](int fd, int operation) { return ::flock(fd, operation); };
    calls.listFolder = listFolderOfTheSystem;
    return calls;
}

const SystemCalls& systemCalls() {
    return *tableInUse();
}

ReplacedSystemCalls::ReplacedSystemCalls() : m_earlier(tableInUse()) {
    tableInUse() = new SystemCalls(*m_earlier);
}

ReplacedSystemCalls::~ReplacedSystemCalls() {
    delete std::exchange(tableInUse(), m_earlier);
}

SystemCalls* ReplacedSystemCalls::operator->() {
    return tableInUse();
}

SystemCalls& ReplacedSystemCalls::calls() {
    return *tableInUse();
}

bool meansNoFlock(int errorNumber) {
    return errorNumber == ENOLCK || errorNumber == EOPNOTSUPP || errorNumber == EBADF ||
           errorNumber == EINVAL || errorNumber == ENOSYS;
}

bool isOnFuse(int fd) {
    struct statfs status {};
    return systemCalls().fstatfs(fd, &status) == 0 && long(status.f_type) == FuseSuperMagic;
}

bool flockReachesEveryView(int fd) {
    return !isOnFuse(fd);
}
