#include "SystemCalls.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cerrno>
#include <cstdio>
#include <iterator>
#include <linux/magic.h>
#include <dirent.h>
#include <memory>
#include <mutex>
#include <string_view>
#include <sys/file.h>
#include <thread>
#include <sys/sysmacros.h>
#include <unistd.h>
#include <utility>
#include <vector>

namespace {

// FUSE's magic number, as statfs gives it (linux/magic.h has none for it).
constexpr long FuseSuperMagic = 0x65735546;

// The local disks' magic numbers that linux/magic.h lacks, as the kernel gives them.
constexpr long ZfsSuperMagic = 0x2fc12fc1;
constexpr long BcachefsSuperMagic = 0xca451a4e;
constexpr long NtfsSuperMagic = 0x5346544e;  // the kernel's older NTFS driver
constexpr long Ntfs3SuperMagic = 0x7366746e; // ntfs3

// The file systems of local disks, whose flock the kernel keeps for the whole machine.
constexpr long LocalDiskMagics[] = {
    EXT4_SUPER_MAGIC,  XFS_SUPER_MAGIC,    BTRFS_SUPER_MAGIC, TMPFS_MAGIC,
    F2FS_SUPER_MAGIC,  BcachefsSuperMagic, ZfsSuperMagic,     MSDOS_SUPER_MAGIC,
    EXFAT_SUPER_MAGIC, NtfsSuperMagic,     Ntfs3SuperMagic,
};

// The file system's magic number, as statfs gives it; 0 where statfs fails.
long fileSystemTypeOf(int fd) {
    struct statfs status {};
    return systemCalls().fstatfs(fd, &status) == 0 ? long(status.f_type) : 0;
}

// The type of the mount whose device is `device`, from /proc/self/mountinfo: each line holds the
// mount's device as "major:minor" in its third field and its type right after " - ".
std::string mountTypeOf(dev_t device) {
    const int fd = ::open("/proc/self/mountinfo", O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return {};
    std::string lines;
    char buffer[16 * 1024];
    for (ssize_t got; (got = ::read(fd, buffer, sizeof buffer)) != 0;) {
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0)
            break;
        lines.append(buffer, size_t(got));
    }
    ::close(fd);
    const std::string wanted =
        ' ' + std::to_string(major(device)) + ':' + std::to_string(minor(device)) + ' ';
    std::string_view rest(lines);
    while (!rest.empty()) {
        const size_t end = std::min(rest.find('\n'), rest.size());
        const std::string_view line = rest.substr(0, end);
        rest.remove_prefix(std::min(end + 1, rest.size()));
        const size_t mountId = line.find(' ');
        const size_t parentId = mountId == std::string_view::npos ? mountId : line.find(' ', mountId + 1);
        const size_t separator = line.find(" - ");
        if (parentId == std::string_view::npos || separator == std::string_view::npos ||
            line.compare(parentId, wanted.size(), wanted) != 0)
            continue;
        const std::string_view type = line.substr(separator + 3);
        return std::string(type.substr(0, type.find(' ')));
    }
    return {};
}

// Read on every thread, replaced by a test on its own.
std::atomic<SystemCalls*>& tableInUse() {
    static SystemCalls system = SystemCalls::ofTheSystem();
    static std::atomic<SystemCalls*> inUse{&system};
    return inUse;
}

// Each entry of `table` retired onto the same entry of `beneath`.
void retireOnto(SystemCalls& table, const SystemCalls& beneath) {
    const auto retire = [](auto& entry, const auto& under) { entry.retireOnto(under); };
    retire(table.openat, beneath.openat);
    retire(table.close, beneath.close);
    retire(table.fstat, beneath.fstat);
    retire(table.fstatat, beneath.fstatat);
    retire(table.fstatfs, beneath.fstatfs);
    retire(table.pread, beneath.pread);
    retire(table.write, beneath.write);
    retire(table.pwrite, beneath.pwrite);
    retire(table.fsync, beneath.fsync);
    retire(table.fchown, beneath.fchown);
    retire(table.fchmod, beneath.fchmod);
    retire(table.faccessat, beneath.faccessat);
    retire(table.renameat2, beneath.renameat2);
    retire(table.linkat, beneath.linkat);
    retire(table.unlinkat, beneath.unlinkat);
    retire(table.flock, beneath.flock);
    retire(table.mountType, beneath.mountType);
    retire(table.listFolder, beneath.listFolder);
}
// An entry added to the table and not retired above would run a test's call after the test ended.
static_assert(sizeof(SystemCalls) == 18 * sizeof(SystemCall<int(int)>), "retireOnto names every entry");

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
    calls.mountType = [](int fd) {
        struct stat status {};
        return ::fstat(fd, &status) == 0 ? mountTypeOf(status.st_dev) : std::string();
    };
    calls.listFolder = listFolderOfTheSystem;
    return calls;
}

void waitUntilNoneInside(const std::atomic<int>& inside) {
    const auto longWait = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    bool told = false;
    while (inside.load() != 0) {
        if (!told && std::chrono::steady_clock::now() > longWait) {
            std::fputs("A replaced system call has not returned for 30 seconds; its table's end waits for it.\n",
                       stderr);
            told = true;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
}

const SystemCalls& systemCalls() {
    return *tableInUse().load();
}

ReplacedSystemCalls::ReplacedSystemCalls()
    : m_earlier(tableInUse().load()), m_table(new SystemCalls(*m_earlier)) {
    tableInUse().store(m_table);
}

// The table stays, kept where the tables retired before it are: a thread may hold it between two calls,
// and reaches the earlier calls through it.
ReplacedSystemCalls::~ReplacedSystemCalls() {
    tableInUse().store(m_earlier);
    retireOnto(*m_table, *m_earlier);
    static std::mutex mutex;
    static auto* const retired = new std::vector<std::unique_ptr<SystemCalls>>(); // never ended, as they
    const std::lock_guard lock(mutex);
    retired->emplace_back(m_table);
}

SystemCalls* ReplacedSystemCalls::operator->() {
    return tableInUse().load();
}

SystemCalls& ReplacedSystemCalls::calls() {
    return *tableInUse().load();
}

bool meansNoFlock(int errorNumber) {
    return errorNumber == ENOLCK || errorNumber == EOPNOTSUPP || errorNumber == EBADF ||
           errorNumber == EINVAL || errorNumber == ENOSYS;
}

bool meansMountGone(int errorNumber) {
    return errorNumber == ENOTCONN || errorNumber == ESTALE || errorNumber == ENODEV || errorNumber == EIO;
}

bool isOnFuse(int fd) {
    return fileSystemTypeOf(fd) == FuseSuperMagic;
}

bool isOnLocalDisk(int fd) {
    const long type = fileSystemTypeOf(fd);
    return std::find(std::begin(LocalDiskMagics), std::end(LocalDiskMagics), type) !=
           std::end(LocalDiskMagics);
}

bool flockIsMachineWide(int fd) {
    return isOnLocalDisk(fd);
}

bool writesInPlaceMoveTheTime(int fd) {
    return systemCalls().mountType(fd) != "fuse.fusefat";
}
