// Preloaded into the program by the process tests, to make the system fail or stall where a test
// needs it to, on a real file system and without privileges:
//   QV_SHIM_FAIL_CREATE=<path> and QV_SHIM_FAIL_ERRNO=<number>: creating that file fails with that
//     error, as on a full disk or a read-only file system; opening it otherwise works.
//   QV_SHIM_FAIL_REMOVE=<path> and QV_SHIM_FAIL_ERRNO=<number>: removing that file (unlink) fails
//     with that error, as in a folder this user may not change.
//   QV_SHIM_STALL_REMOVE=<path>: removing that file never returns, so that the program can be
//     killed at that moment; QV_SHIM_STALLED=<path> is created then.
//   QV_SHIM_FAIL_FLOCK=<path> and QV_SHIM_FAIL_ERRNO=<number>: flock on that file, or on any file in
//     that folder, fails with that error, as on NFS without its lock service (ENOLCK).
//   QV_SHIM_STALL_READS_OF=<path>: a read of that file never returns, as on a drive that stopped
//     answering; QV_SHIM_STALLED=<path> is created the first time a read stalls.
//   QV_SHIM_STALL_FLOCK=<path> or QV_SHIM_STALL_WRITES_TO=<path>, and QV_SHIM_RESUME=<path>: the
//     first flock on that file, or the first write to it, waits until the file QV_SHIM_RESUME names
//     exists, as for a program stopped or held in a debugger at that step; QV_SHIM_STALLED=<path>
//     is created when it starts waiting.
//   QV_SHIM_STALL_FIRST_READ_OF=<path> and QV_SHIM_RESUME=<path>: the first read of that file waits
//     in the same way, the file already open, so that a test can change what stands at its path.
//   QV_SHIM_STALL_CREATE=<path> and QV_SHIM_RESUME=<path>: the first exclusive creation of that file
//     (O_CREAT|O_EXCL) waits in the same way. Programs waiting for one resume file all go on the
//     moment it is made, so that copies started together race for the file.
//   QV_SHIM_FAIL_FIRST_FLOCK=<path> and QV_SHIM_FAIL_ERRNO=<number>: the first flock on that file
//     fails with that error, as on a file system whose lock service failed once; later ones work.
//   QV_SHIM_LIKE_FUSE_EXFAT=<folder>, named as the system names it (its links followed): the files
//     in that folder, named by path, through a descriptor of the folder or through
//     /proc/self/fd/N/..., behave as on exFAT through FUSE. A file gets a new inode number at every
//     status call (stat, lstat, fstat, fstatat, statx and their other names) unless this process
//     holds it open since its last one, as FUSE numbers a file anew whenever the kernel forgets it
//     and looks it up again; the other fields stay true. A rename with flags (RENAME_NOREPLACE)
//     fails with EINVAL, a link into the folder with EPERM, a file without a name (O_TMPFILE)
//     there with EOPNOTSUPP, and a change of owner (chown, fchown, fchownat, lchown) with ENOSYS.
#include <cerrno>
#include <climits>
#include <cstdarg>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <dlfcn.h>
#include <fcntl.h>
#include <mutex>
#include <string>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/types.h>
#include <unistd.h>

namespace {

using OpenFunction = int (*)(const char*, int, ...);
using PreadFunction = ssize_t (*)(int, void*, size_t, off_t);
using PwriteFunction = ssize_t (*)(int, const void*, size_t, off_t);
using UnlinkFunction = int (*)(const char*);
using FlockFunction = int (*)(int, int);
using OpenatFunction = int (*)(int, const char*, int, ...);
using Renameat2Function = int (*)(int, const char*, int, const char*, unsigned int);
using LinkFunction = int (*)(const char*, const char*);
using LinkatFunction = int (*)(int, const char*, int, const char*, int);
using ChownFunction = int (*)(const char*, uid_t, gid_t);
using FchownFunction = int (*)(int, uid_t, gid_t);
using FchownatFunction = int (*)(int, const char*, uid_t, gid_t, int);

template <typename Function> Function next(const char* name) {
    return reinterpret_cast<Function>(dlsym(RTLD_NEXT, name));
}

// The path with its folder's links followed: the program reaches its files through the folder it
// holds open ("/proc/self/fd/N/name"), the tests name them by where they are.
std::string placeOf(const char* path) {
    const std::string given(path);
    const std::string::size_type slash = given.rfind('/');
    if (slash == std::string::npos || slash == 0)
        return given;
    char folder[PATH_MAX];
    if (::realpath(given.substr(0, slash).c_str(), folder) == nullptr)
        return given;
    return folder + given.substr(slash);
}

bool isNamedBy(const char* setting, const char* path) {
    const char* named = std::getenv(setting);
    return named != nullptr && path != nullptr && (std::strcmp(path, named) == 0 || placeOf(path) == named);
}

bool creationFails(const char* path, int flags) {
    return (flags & O_CREAT) != 0 && isNamedBy("QV_SHIM_FAIL_CREATE", path);
}

int failWithTheNamedError() {
    const char* number = std::getenv("QV_SHIM_FAIL_ERRNO");
    errno = number != nullptr ? std::atoi(number) : EIO;
    return -1;
}

// The path a descriptor was opened by, as the system names it; empty when it cannot be told.
std::string pathOf(int fd) {
    char target[4096];
    const std::string link = "/proc/self/fd/" + std::to_string(fd);
    const ssize_t length = ::readlink(link.c_str(), target, sizeof target - 1);
    return length > 0 ? std::string(target, size_t(length)) : std::string();
}

bool readsStall(int fd) {
    const char* stalled = std::getenv("QV_SHIM_STALL_READS_OF");
    return stalled != nullptr && pathOf(fd) == stalled;
}

bool flockFails(int fd) {
    const char* named = std::getenv("QV_SHIM_FAIL_FLOCK");
    if (named == nullptr)
        return false;
    const std::string path = pathOf(fd);
    const std::string folder = std::string(named) + '/';
    return path == named || path.compare(0, folder.size(), folder) == 0;
}

void markStalled() {
    if (const char* marker = std::getenv("QV_SHIM_STALLED")) {
        const int fd = next<OpenFunction>("open")(marker, O_WRONLY | O_CREAT | O_CLOEXEC, 0600);
        if (fd >= 0)
            ::close(fd);
    }
}

void stallForEver() {
    markStalled();
    while (true)
        ::sleep(60);
}

// Woken by the resume file's creation, so that every program waiting goes on at once; polled
// where the system gives no such notice.
void waitUntilMade(const char* resume) {
    const std::string given(resume);
    const std::string::size_type slash = given.rfind('/');
    const std::string folder = slash == std::string::npos ? "." : slash == 0 ? "/" : given.substr(0, slash);
    const int notices = ::inotify_init1(IN_CLOEXEC);
    const bool noticed =
        notices >= 0 && ::inotify_add_watch(notices, folder.c_str(), IN_CREATE | IN_MOVED_TO) >= 0;
    char events[4096];
    while (::access(resume, F_OK) != 0) {
        if (!noticed || ::read(notices, events, sizeof events) <= 0)
            ::usleep(10'000);
    }
    if (notices >= 0)
        ::close(notices);
}

// The first call on the file the setting names (isNamed) waits until the test lets it go on.
void stallOnceUntilResumed(bool* stalled, bool isNamed) {
    const char* resume = std::getenv("QV_SHIM_RESUME");
    if (*stalled || !isNamed || resume == nullptr)
        return;
    *stalled = true;
    markStalled();
    waitUntilMade(resume);
}

bool isOpenedAs(const char* setting, int fd) {
    const char* named = std::getenv(setting);
    return named != nullptr && pathOf(fd) == named;
}

bool isExclusiveCreation(int flags) {
    return (flags & (O_CREAT | O_EXCL)) == (O_CREAT | O_EXCL);
}

bool firstFlockFails(int fd) {
    static bool failed = false;
    if (failed || !isOpenedAs("QV_SHIM_FAIL_FIRST_FLOCK", fd))
        return false;
    failed = true;
    return true;
}

// As the system reads it: only a creation, or a file without a name, takes a mode.
mode_t modeOf(int flags, va_list arguments) {
    return (flags & O_CREAT) != 0 || (flags & O_TMPFILE) == O_TMPFILE ? mode_t(va_arg(arguments, int)) : 0;
}

// ---- exFAT through FUSE (QV_SHIM_LIKE_FUSE_EXFAT) ----

const char* fuseFolder() {
    return std::getenv("QV_SHIM_LIKE_FUSE_EXFAT");
}

int refuseWith(int error) {
    errno = error;
    return -1;
}

// A file of the folder, "<folder>/<name>"; the folder itself is none.
bool isEntryOf(const std::string& place, const char* folder) {
    const size_t length = std::strlen(folder);
    if (place.size() <= length + 1 || place.compare(0, length, folder) != 0 || place[length] != '/')
        return false;
    const std::string name = place.substr(length + 1);
    return name.find('/') == std::string::npos && name != "." && name != "..";
}

std::string currentFolder() {
    char here[PATH_MAX];
    return ::getcwd(here, sizeof here) != nullptr ? std::string(here) : std::string();
}

// The path as written from the folder dirfd holds (or the current one) where it is relative.
std::string fromFolder(int dirfd, const char* path) {
    if (path[0] == '/')
        return path;
    const std::string from = dirfd == AT_FDCWD ? currentFolder() : pathOf(dirfd);
    return from.empty() ? std::string() : from + '/' + path;
}

// "/proc/self/fd/N" leads to what descriptor N is open on: the descriptor, or -1 for another place.
int descriptorNamedBy(const std::string& place) {
    const std::string descriptors = "/proc/" + std::to_string(::getpid()) + "/fd/";
    if (place.compare(0, descriptors.size(), descriptors) != 0)
        return -1;
    const std::string number = place.substr(descriptors.size());
    return !number.empty() && number.find_first_not_of("0123456789") == std::string::npos
               ? std::atoi(number.c_str())
               : -1;
}

// Whether a call names a file of the folder: by its path from dirfd, or, with AT_EMPTY_PATH and an
// empty path, by the descriptor dirfd itself.
bool namesFuseFile(int dirfd, const char* path, int flags) {
    const char* folder = fuseFolder();
    if (folder == nullptr || path == nullptr)
        return false;
    if (path[0] == '\0')
        return (flags & AT_EMPTY_PATH) != 0 && isEntryOf(pathOf(dirfd), folder);
    const std::string written = fromFolder(dirfd, path);
    if (written.empty())
        return false;
    const std::string place = placeOf(written.c_str());
    const int descriptor = descriptorNamedBy(place);
    return isEntryOf(descriptor >= 0 ? pathOf(descriptor) : place, folder);
}

bool isFuseFile(int fd) {
    const char* folder = fuseFolder();
    return folder != nullptr && isEntryOf(pathOf(fd), folder);
}

// O_TMPFILE names the folder the file is made in.
bool makesUnnamedFuseFile(int dirfd, const char* path, int flags) {
    const char* folder = fuseFolder();
    if (folder == nullptr || path == nullptr || (flags & O_TMPFILE) != O_TMPFILE)
        return false;
    const std::string written = fromFolder(dirfd, path);
    char place[PATH_MAX];
    return !written.empty() && ::realpath(written.c_str(), place) != nullptr &&
           std::strcmp(place, folder) == 0;
}

// The shim's own calls while it looks at a status call go straight to the system, whatever the
// functions it uses call in turn.
thread_local bool lookingAtStatus __attribute__((tls_model("initial-exec"))) = false;

class LookingAtStatus {
public:
    LookingAtStatus() : m_errno(errno) { lookingAtStatus = true; }
    ~LookingAtStatus() {
        lookingAtStatus = false;
        errno = m_errno;
    }
    LookingAtStatus(const LookingAtStatus&) = delete;
    LookingAtStatus& operator=(const LookingAtStatus&) = delete;

private:
    int m_errno;
};

using FstatFunction = int (*)(int, struct stat*);

// The kernel keeps a file it has open, and FUSE its number with it.
bool isOpenHere(dev_t device, ino_t inode) {
    static const FstatFunction realFstat = next<FstatFunction>("fstat");
    DIR* descriptors = ::opendir("/proc/self/fd");
    if (descriptors == nullptr)
        return false;
    bool open = false;
    while (const dirent* entry = ::readdir(descriptors)) {
        struct stat status {};
        const int fd = std::atoi(entry->d_name);
        if (entry->d_name[0] != '.' && fd != ::dirfd(descriptors) && realFstat(fd, &status) == 0 &&
            status.st_dev == device && status.st_ino == inode) {
            open = true;
            break;
        }
    }
    ::closedir(descriptors);
    return open;
}

// The numbers given last, with whether the file was open here then. Plain data and a mutex, set
// up before any call: a status call may come before any constructor, or after the destructors.
struct GivenNumber {
    dev_t device;
    ino_t inode;
    ino_t number;
    bool open;
};
constexpr size_t NumbersKept = 64;
GivenNumber givenNumbers[NumbersKept];
size_t nextNumberSlot = 0;
uint64_t numbersGiven = 0;
std::mutex numbersGuard;

// The number FUSE gives the file now: the same as last time while it stayed open here, else a new
// one (the real number with a count above it, so that it is never the same twice).
ino_t fuseNumberOf(dev_t device, ino_t inode) {
    const bool open = isOpenHere(device, inode);
    const std::lock_guard<std::mutex> guard(numbersGuard);
    GivenNumber* given = nullptr;
    for (GivenNumber& kept : givenNumbers)
        if (kept.number != 0 && kept.device == device && kept.inode == inode)
            given = &kept;
    if (given != nullptr && given->open && open)
        return given->number;
    if (given == nullptr)
        given = &givenNumbers[nextNumberSlot++ % NumbersKept];
    *given = {device, inode, inode + (ino_t(++numbersGiven) << 40), open};
    return given->number;
}

template <typename Status> void giveFuseNumber(Status* status) {
    status->st_ino = fuseNumberOf(status->st_dev, status->st_ino);
}

void giveFuseNumber(struct statx* status) {
    status->stx_ino = fuseNumberOf(makedev(status->stx_dev_major, status->stx_dev_minor), status->stx_ino);
}

// The system's answer to a status call (call), with the number FUSE would give where the call is
// on a file of the folder (isFuseCall, asked only then).
template <typename Status, typename Call, typename IsFuseCall>
int statusAsOnFuse(Status* status, const Call& call, const IsFuseCall& isFuseCall) {
    if (lookingAtStatus || fuseFolder() == nullptr)
        return call();
    const int result = call();
    if (result != 0)
        return result;
    const LookingAtStatus looking;
    if (isFuseCall())
        giveFuseNumber(status);
    return result;
}

template <typename Status> using PathStatusFunction = int (*)(const char*, Status*);
template <typename Status> using DescriptorStatusFunction = int (*)(int, Status*);
template <typename Status> using FolderStatusFunction = int (*)(int, const char*, Status*, int);

template <typename Status>
int pathStatusAsOnFuse(PathStatusFunction<Status> real, const char* path, Status* status) {
    return statusAsOnFuse(
        status, [&] { return real(path, status); }, [&] { return namesFuseFile(AT_FDCWD, path, 0); });
}

template <typename Status>
int folderStatusAsOnFuse(FolderStatusFunction<Status> real, int dirfd, const char* path, Status* status,
                         int flags) {
    return statusAsOnFuse(
        status, [&] { return real(dirfd, path, status, flags); },
        [&] { return namesFuseFile(dirfd, path, flags); });
}

} // namespace

extern "C" {

int open(const char* path, int flags, ...) {
    va_list arguments;
    va_start(arguments, flags);
    const mode_t mode = modeOf(flags, arguments);
    va_end(arguments);
    static const OpenFunction real = next<OpenFunction>("open");
    if (creationFails(path, flags))
        return failWithTheNamedError();
    if (makesUnnamedFuseFile(AT_FDCWD, path, flags))
        return refuseWith(EOPNOTSUPP);
    static bool creationStalled = false;
    stallOnceUntilResumed(&creationStalled,
                          isExclusiveCreation(flags) && isNamedBy("QV_SHIM_STALL_CREATE", path));
    return real(path, flags, mode);
}

int unlink(const char* path) {
    static const UnlinkFunction real = next<UnlinkFunction>("unlink");
    if (isNamedBy("QV_SHIM_STALL_REMOVE", path))
        stallForEver();
    if (isNamedBy("QV_SHIM_FAIL_REMOVE", path))
        return failWithTheNamedError();
    return real(path);
}

int flock(int fd, int operation) {
    static const FlockFunction real = next<FlockFunction>("flock");
    static bool flockStalled = false;
    stallOnceUntilResumed(&flockStalled, isOpenedAs("QV_SHIM_STALL_FLOCK", fd));
    if (flockFails(fd) || firstFlockFails(fd))
        return failWithTheNamedError();
    return real(fd, operation);
}

ssize_t pwrite(int fd, const void* from, size_t length, off_t offset) {
    static const PwriteFunction real = next<PwriteFunction>("pwrite");
    static bool writeStalled = false;
    stallOnceUntilResumed(&writeStalled, isOpenedAs("QV_SHIM_STALL_WRITES_TO", fd));
    return real(fd, from, length, offset);
}

ssize_t pread(int fd, void* into, size_t length, off_t offset) {
    static const PreadFunction real = next<PreadFunction>("pread");
    if (readsStall(fd))
        stallForEver();
    static bool readStalled = false;
    stallOnceUntilResumed(&readStalled, isOpenedAs("QV_SHIM_STALL_FIRST_READ_OF", fd));
    return real(fd, into, length, offset);
}

int openat(int dirfd, const char* path, int flags, ...) {
    va_list arguments;
    va_start(arguments, flags);
    const mode_t mode = modeOf(flags, arguments);
    va_end(arguments);
    static const OpenatFunction real = next<OpenatFunction>("openat");
    if (makesUnnamedFuseFile(dirfd, path, flags))
        return refuseWith(EOPNOTSUPP);
    return real(dirfd, path, flags, mode);
}

int renameat2(int fromFolder, const char* from, int toFolder, const char* to, unsigned int flags) {
    static const Renameat2Function real = next<Renameat2Function>("renameat2");
    if (flags != 0 && (namesFuseFile(toFolder, to, 0) || namesFuseFile(fromFolder, from, 0)))
        return refuseWith(EINVAL);
    return real(fromFolder, from, toFolder, to, flags);
}

int link(const char* from, const char* to) {
    static const LinkFunction real = next<LinkFunction>("link");
    if (namesFuseFile(AT_FDCWD, to, 0))
        return refuseWith(EPERM);
    return real(from, to);
}

int linkat(int fromFolder, const char* from, int toFolder, const char* to, int flags) {
    static const LinkatFunction real = next<LinkatFunction>("linkat");
    if (namesFuseFile(toFolder, to, 0))
        return refuseWith(EPERM);
    return real(fromFolder, from, toFolder, to, flags);
}

int chown(const char* path, uid_t owner, gid_t group) {
    static const ChownFunction real = next<ChownFunction>("chown");
    if (namesFuseFile(AT_FDCWD, path, 0))
        return refuseWith(ENOSYS);
    return real(path, owner, group);
}

int lchown(const char* path, uid_t owner, gid_t group) {
    static const ChownFunction real = next<ChownFunction>("lchown");
    if (namesFuseFile(AT_FDCWD, path, 0))
        return refuseWith(ENOSYS);
    return real(path, owner, group);
}

int fchown(int fd, uid_t owner, gid_t group) {
    static const FchownFunction real = next<FchownFunction>("fchown");
    if (isFuseFile(fd))
        return refuseWith(ENOSYS);
    return real(fd, owner, group);
}

int fchownat(int dirfd, const char* path, uid_t owner, gid_t group, int flags) {
    static const FchownatFunction real = next<FchownatFunction>("fchownat");
    if (namesFuseFile(dirfd, path, flags))
        return refuseWith(ENOSYS);
    return real(dirfd, path, owner, group, flags);
}

// Each status call under both its names, the large-file one taking its own structure.
int stat(const char* path, struct stat* status) {
    static const auto real = next<PathStatusFunction<struct stat>>("stat");
    return pathStatusAsOnFuse(real, path, status);
}

int stat64(const char* path, struct stat64* status) {
    static const auto real = next<PathStatusFunction<struct stat64>>("stat64");
    return pathStatusAsOnFuse(real, path, status);
}

int lstat(const char* path, struct stat* status) {
    static const auto real = next<PathStatusFunction<struct stat>>("lstat");
    return pathStatusAsOnFuse(real, path, status);
}

int lstat64(const char* path, struct stat64* status) {
    static const auto real = next<PathStatusFunction<struct stat64>>("lstat64");
    return pathStatusAsOnFuse(real, path, status);
}

int fstat(int fd, struct stat* status) {
    static const auto real = next<DescriptorStatusFunction<struct stat>>("fstat");
    return statusAsOnFuse(
        status, [&] { return real(fd, status); }, [&] { return isFuseFile(fd); });
}

int fstat64(int fd, struct stat64* status) {
    static const auto real = next<DescriptorStatusFunction<struct stat64>>("fstat64");
    return statusAsOnFuse(
        status, [&] { return real(fd, status); }, [&] { return isFuseFile(fd); });
}

int fstatat(int dirfd, const char* path, struct stat* status, int flags) {
    static const auto real = next<FolderStatusFunction<struct stat>>("fstatat");
    return folderStatusAsOnFuse(real, dirfd, path, status, flags);
}

int fstatat64(int dirfd, const char* path, struct stat64* status, int flags) {
    static const auto real = next<FolderStatusFunction<struct stat64>>("fstatat64");
    return folderStatusAsOnFuse(real, dirfd, path, status, flags);
}

int statx(int dirfd, const char* path, int flags, unsigned int mask, struct statx* status) {
    static const auto real = next<int (*)(int, const char*, int, unsigned int, struct statx*)>("statx");
    return statusAsOnFuse(
        status, [&] { return real(dirfd, path, flags, mask, status); },
        [&] { return namesFuseFile(dirfd, path, flags); });
}

// The same calls under their large-file names, which the system's own libraries use.
int open64(const char* path, int flags, ...) __attribute__((alias("open")));
int openat64(int dirfd, const char* path, int flags, ...) __attribute__((alias("openat")));
ssize_t pread64(int fd, void* into, size_t length, off_t offset) __attribute__((alias("pread")));
ssize_t pwrite64(int fd, const void* from, size_t length, off_t offset) __attribute__((alias("pwrite")));

} // extern "C"
