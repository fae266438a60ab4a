// Preloaded into the program by the process tests, to make the system fail or stall where a test
// needs it to, on a real file system and without privileges:
//   QV_SHIM_FAIL_CREATE=<path> and QV_SHIM_FAIL_ERRNO=<number>: creating that file fails with that
//     error, as on a full disk or a read-only file system; opening it otherwise works.
//   QV_SHIM_FAIL_CREATE_IN=<folder> and QV_SHIM_FAIL_ERRNO=<number>: making any file in that folder
//     (O_CREAT, or a file without a name there) fails with that error, once the file
//     QV_SHIM_FAIL_FROM=<path> exists (at once where that is not set), as a share that stopped
//     answering, or a disk that filled up, while the program ran; what stands there opens as before.
//   QV_SHIM_FAIL_REMOVE=<path> and QV_SHIM_FAIL_ERRNO=<number>: removing that file (unlink,
//     unlinkat) fails with that error, as in a folder this user may not change.
//   QV_SHIM_STALL_REMOVE=<path>: removing that file never returns, so that the program can be
//     killed at that moment; QV_SHIM_STALLED=<path> is created then.
//   QV_SHIM_STALL_WRITES_IN=<folder> and QV_SHIM_STALL_PAST_BYTES=<number>: a write that would take
//     a file of that folder (one without a name too) past that many bytes never returns, so that a
//     save can be killed with that much of its new file written; QV_SHIM_STALLED is created then.
//   QV_SHIM_STALL_RENAMING_TO=<path> or QV_SHIM_STALL_RENAMED_TO=<path>: a rename onto that file
//     never returns, before it is done or once it is; QV_SHIM_STALLED is created then.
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
//   QV_SHIM_SILENT_FOLDER=<folder> and QV_SHIM_SILENT_FROM=<path>: once the file QV_SHIM_SILENT_FROM
//     names exists, every call that makes, changes, locks or syncs anything in that folder, or asks
//     its file system (by path, through a descriptor of the folder, or on a descriptor of the file:
//     an open to create or write, flock, write, fsync, rename, removal, fstatfs) never returns, as on
//     a network share whose server stopped answering with the connection kept open; the file
//     <QV_SHIM_SILENT_FROM>.reached is created the first time a call stalls. Reads, looks and closing a descriptor still return, so
//     that a store being read when the share goes silent is read whole.
// The folders below behave as a file system mounted there would. Each is named as the system names
// it (its links followed), and applies to the files in it named by path, through a descriptor of the
// folder or through /proc/self/fd/N/...; a status of the file system (fstatfs, statfs) of the folder
// or a file in it answers that file system's type.
//   QV_SHIM_LIKE_FUSE_EXFAT=<folder>: exFAT through FUSE. Every open of a file gets a new inode
//     number unless this process holds the file open already (then it gets that open's), as FUSE
//     numbers a file anew whenever the kernel forgot it and looks it up again: a status call on a
//     descriptor answers the number its open got, one by path a new number at every call unless the
//     file is held open here; the other fields stay true. A rename with flags (RENAME_NOREPLACE)
//     fails with EINVAL, a link into the folder with EPERM, a file without a name (O_TMPFILE) there
//     with EOPNOTSUPP, and a change of owner (chown, fchown, fchownat, lchown) with ENOSYS. Its type
//     is FUSE's.
//   QV_SHIM_LIKE_SMB=<folder>: a samba share through FUSE (smbnetfs). A rename or removal of a file
//     this process holds open (for a rename, its source or its target) fails with EBUSY; closing a
//     descriptor opened for writing on a file there sets the file's modification time to 50 ms
//     after the close, as the server stamps it then; a file without a name fails with EOPNOTSUPP.
//     Its type is FUSE's.
//   QV_SHIM_LIKE_RCLONE=<folder>: a cloud or local remote mounted through FUSE (rclone mount). A link
//     into the folder fails with EIO, a rename with flags with EINVAL, a file without a name with
//     EOPNOTSUPP; a rename into the folder sets the file's modification time to 1 ms after the
//     rename. With QV_SHIM_TIME_MOVES_LATER=<n> the time moves again as the upload lands, seconds
//     later: the n-th time (1: the first) a file this process renamed into the folder is opened
//     for reading again, its modification time first moves to now (at least 1 ms past the time it
//     had). Its type is FUSE's.
//   QV_SHIM_FLOCK_VIEW=<name> and QV_SHIM_FLOCK_VIEW_FOLDER=<folder>: the folder seen through one of
//     several views of it, as bindfs gives one over a local folder. flock on a file of the folder,
//     or on the folder itself, takes instead the flock of a file kept for that view under
//     QV_SHIM_FLOCK_VIEW_ROOT=<folder> (by default <folder>/../.flock-views): programs through views
//     of different names never see each other's flock, programs through the same view do. That file
//     is closed with the descriptor. A view whose name starts with "fuse" has FUSE's type (the view),
//     one whose name starts with "overlay" overlayfs's (an overlay whose upper folder is the folder),
//     any other ext4's (the folder itself).
#include <cerrno>
#include <climits>
#include <cstdarg>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <dirent.h>
#include <dlfcn.h>
#include <fcntl.h>
#include <mutex>
#include <string>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <sys/statfs.h>
#include <sys/sysmacros.h>
#include <sys/types.h>
#include <unistd.h>

namespace {

using OpenFunction = int (*)(const char*, int, ...);
using CloseFunction = int (*)(int);
using ReadFunction = ssize_t (*)(int, void*, size_t);
using WriteFunction = ssize_t (*)(int, const void*, size_t);
using PreadFunction = ssize_t (*)(int, void*, size_t, off_t);
using PwriteFunction = ssize_t (*)(int, const void*, size_t, off_t);
using UnlinkFunction = int (*)(const char*);
using UnlinkatFunction = int (*)(int, const char*, int);
using FlockFunction = int (*)(int, int);
using OpenatFunction = int (*)(int, const char*, int, ...);
using RenameFunction = int (*)(const char*, const char*);
using RenameatFunction = int (*)(int, const char*, int, const char*);
using Renameat2Function = int (*)(int, const char*, int, const char*, unsigned int);
using LinkFunction = int (*)(const char*, const char*);
using LinkatFunction = int (*)(int, const char*, int, const char*, int);
using ChownFunction = int (*)(const char*, uid_t, gid_t);
using FchownFunction = int (*)(int, uid_t, gid_t);
using FchownatFunction = int (*)(int, const char*, uid_t, gid_t, int);
using FstatFunction = int (*)(int, struct stat*);
using FstatatFunction = int (*)(int, const char*, struct stat*, int);

template <typename Function> Function next(const char* name) {
    return reinterpret_cast<Function>(dlsym(RTLD_NEXT, name));
}

// The shim's own calls go straight to the system, past its own versions of them.
int realClose(int fd) {
    static const CloseFunction real = next<CloseFunction>("close");
    return real(fd);
}

int realOpen(const char* path, int flags, mode_t mode) {
    static const OpenFunction real = next<OpenFunction>("open");
    return real(path, flags, mode);
}

int realFstat(int fd, struct stat* status) {
    static const FstatFunction real = next<FstatFunction>("fstat");
    return real(fd, status);
}

int realStatusAt(int dirfd, const char* path, struct stat* status, int flags) {
    static const FstatatFunction real = next<FstatatFunction>("fstatat");
    return real(dirfd, path, status, flags);
}

// Keeps errno as the program's own call left it while the shim makes calls of its own.
class KeptErrno {
public:
    KeptErrno() : m_errno(errno) {}
    ~KeptErrno() { errno = m_errno; }
    KeptErrno(const KeptErrno&) = delete;
    KeptErrno& operator=(const KeptErrno&) = delete;

private:
    int m_errno;
};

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

int failWithTheNamedError() {
    const char* number = std::getenv("QV_SHIM_FAIL_ERRNO");
    errno = number != nullptr ? std::atoi(number) : EIO;
    return -1;
}

int refuseWith(int error) {
    errno = error;
    return -1;
}

// The path a descriptor was opened by, as the system names it; empty when it cannot be told.
std::string pathOf(int fd) {
    char target[4096];
    const std::string link = "/proc/self/fd/" + std::to_string(fd);
    const ssize_t length = ::readlink(link.c_str(), target, sizeof target - 1);
    return length > 0 ? std::string(target, size_t(length)) : std::string();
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

// What a call names, as the system names it: the path from dirfd (or the current folder), its
// folder's links followed, "/proc/self/fd/N" being what N is open on; with AT_EMPTY_PATH and an
// empty path, what dirfd itself is open on. Empty where it cannot be told.
std::string placeNamed(int dirfd, const char* path, int flags) {
    if (path == nullptr)
        return {};
    if (path[0] == '\0')
        return (flags & AT_EMPTY_PATH) != 0 ? pathOf(dirfd) : std::string();
    const std::string written = fromFolder(dirfd, path);
    if (written.empty())
        return {};
    const std::string place = placeOf(written.c_str());
    const int descriptor = descriptorNamedBy(place);
    return descriptor >= 0 ? pathOf(descriptor) : place;
}

// The call names the file the setting names.
bool namesTheFileOf(const char* setting, int dirfd, const char* path) {
    const char* named = std::getenv(setting);
    return named != nullptr && path != nullptr &&
           ((path[0] == '/' && std::strcmp(path, named) == 0) || placeNamed(dirfd, path, 0) == named);
}

bool creationFails(int dirfd, const char* path, int flags) {
    return (flags & O_CREAT) != 0 && namesTheFileOf("QV_SHIM_FAIL_CREATE", dirfd, path);
}

// A file of the folder, "<folder>/<name>"; the folder itself is none.
bool isEntryOf(const std::string& place, const char* folder) {
    const size_t length = std::strlen(folder);
    if (place.size() <= length + 1 || place.compare(0, length, folder) != 0 || place[length] != '/')
        return false;
    const std::string name = place.substr(length + 1);
    return name.find('/') == std::string::npos && name != "." && name != "..";
}

bool isFolderOrEntryOf(const std::string& place, const char* folder) {
    return place == folder || isEntryOf(place, folder);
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
        const int fd = realOpen(marker, O_WRONLY | O_CREAT | O_CLOEXEC, 0600);
        if (fd >= 0)
            realClose(fd);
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
    static const ReadFunction realRead = next<ReadFunction>("read");
    char events[4096];
    while (::access(resume, F_OK) != 0) {
        if (!noticed || realRead(notices, events, sizeof events) <= 0)
            ::usleep(10'000);
    }
    if (notices >= 0)
        realClose(notices);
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

// However the file is made (open, openat).
void stallTheFirstExclusiveCreation(int dirfd, const char* path, int flags) {
    static bool creationStalled = false;
    stallOnceUntilResumed(&creationStalled,
                          isExclusiveCreation(flags) && namesTheFileOf("QV_SHIM_STALL_CREATE", dirfd, path));
}

bool firstFlockFails(int fd) {
    static bool failed = false;
    if (failed || !isOpenedAs("QV_SHIM_FAIL_FIRST_FLOCK", fd))
        return false;
    failed = true;
    return true;
}

// A write that would take a file of the folder QV_SHIM_STALL_WRITES_IN names past the bytes
// QV_SHIM_STALL_PAST_BYTES gives, from offset on (-1: where the descriptor stands).
void stallWritingPastTheBytes(int fd, size_t length, off_t offset) {
    const char* folder = std::getenv("QV_SHIM_STALL_WRITES_IN");
    const char* bytes = std::getenv("QV_SHIM_STALL_PAST_BYTES");
    if (folder == nullptr || bytes == nullptr || !isEntryOf(pathOf(fd), folder))
        return;
    const off_t from = offset >= 0 ? offset : ::lseek(fd, 0, SEEK_CUR);
    if (from >= 0 && from + off_t(length) > off_t(std::atoll(bytes)))
        stallForEver();
}

// As the system reads it: only a creation, or a file without a name, takes a mode.
mode_t modeOf(int flags, va_list arguments) {
    return (flags & O_CREAT) != 0 || (flags & O_TMPFILE) == O_TMPFILE ? mode_t(va_arg(arguments, int)) : 0;
}

timespec momentAfter(const timespec& moment, long milliseconds) {
    timespec later = moment;
    later.tv_nsec += milliseconds * 1'000'000;
    later.tv_sec += later.tv_nsec / 1'000'000'000;
    later.tv_nsec %= 1'000'000'000;
    return later;
}

timespec now() {
    timespec moment{};
    ::clock_gettime(CLOCK_REALTIME, &moment);
    return moment;
}

bool isBefore(const timespec& a, const timespec& b) {
    return a.tv_sec < b.tv_sec || (a.tv_sec == b.tv_sec && a.tv_nsec < b.tv_nsec);
}

// ---- the folders that behave as another file system ----

const char* exfatFolder() {
    return std::getenv("QV_SHIM_LIKE_FUSE_EXFAT");
}

const char* smbFolder() {
    return std::getenv("QV_SHIM_LIKE_SMB");
}

const char* rcloneFolder() {
    return std::getenv("QV_SHIM_LIKE_RCLONE");
}

const char* flockView() {
    return std::getenv("QV_SHIM_FLOCK_VIEW");
}

const char* viewedFolder() {
    return flockView() != nullptr ? std::getenv("QV_SHIM_FLOCK_VIEW_FOLDER") : nullptr;
}

// Whether a call names a file of the folder (none where the mode is off).
bool namesFileIn(const char* folder, int dirfd, const char* path, int flags) {
    return folder != nullptr && path != nullptr && isEntryOf(placeNamed(dirfd, path, flags), folder);
}

bool isFileIn(const char* folder, int fd) {
    return folder != nullptr && isEntryOf(pathOf(fd), folder);
}

// The folder QV_SHIM_FAIL_CREATE_IN names refuses every file made in it, from QV_SHIM_FAIL_FROM on.
bool creationInTheFolderFails(int dirfd, const char* path, int flags) {
    const char* folder = std::getenv("QV_SHIM_FAIL_CREATE_IN");
    const char* from = std::getenv("QV_SHIM_FAIL_FROM");
    if (folder == nullptr || path == nullptr || (from != nullptr && ::access(from, F_OK) != 0))
        return false;
    if ((flags & O_TMPFILE) == O_TMPFILE) {
        const std::string written = fromFolder(dirfd, path);
        char place[PATH_MAX];
        return !written.empty() && ::realpath(written.c_str(), place) != nullptr && std::strcmp(place, folder) == 0;
    }
    return (flags & O_CREAT) != 0 && namesFileIn(folder, dirfd, path, 0);
}

// The share QV_SHIM_SILENT_FOLDER names answers nothing from QV_SHIM_SILENT_FROM on.
void silentWhereTheShareIs(const std::string& place) {
    const char* folder = std::getenv("QV_SHIM_SILENT_FOLDER");
    const char* from = std::getenv("QV_SHIM_SILENT_FROM");
    if (folder == nullptr || from == nullptr || place.empty() || !isFolderOrEntryOf(place, folder))
        return;
    if (::access(from, F_OK) != 0)
        return;
    const int reached = realOpen((std::string(from) + ".reached").c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0600);
    if (reached >= 0)
        realClose(reached);
    while (true)
        ::sleep(60);
}

void silentOnDescriptor(int fd) {
    if (std::getenv("QV_SHIM_SILENT_FOLDER") != nullptr)
        silentWhereTheShareIs(pathOf(fd));
}

void silentOnPath(int dirfd, const char* path, int flags) {
    if (std::getenv("QV_SHIM_SILENT_FOLDER") != nullptr)
        silentWhereTheShareIs(placeNamed(dirfd, path, flags));
}

void silentWhereOpenedToWrite(int dirfd, const char* path, int flags) {
    if ((flags & (O_CREAT | O_WRONLY | O_RDWR)) != 0 || (flags & O_TMPFILE) == O_TMPFILE)
        silentOnPath(dirfd, path, 0);
}

// O_TMPFILE names the folder the file is made in. None of these file systems makes one.
bool makesUnnamedFileWhereNoneIs(int dirfd, const char* path, int flags) {
    if (path == nullptr || (flags & O_TMPFILE) != O_TMPFILE)
        return false;
    const char* folders[] = {exfatFolder(), smbFolder(), rcloneFolder()};
    if (folders[0] == nullptr && folders[1] == nullptr && folders[2] == nullptr)
        return false;
    const std::string written = fromFolder(dirfd, path);
    char place[PATH_MAX];
    if (written.empty() || ::realpath(written.c_str(), place) == nullptr)
        return false;
    for (const char* folder : folders)
        if (folder != nullptr && std::strcmp(place, folder) == 0)
            return true;
    return false;
}

// FUSE's, overlayfs's and ext4's magic numbers, as statfs gives them.
constexpr long FuseMagic = 0x65735546;
constexpr long OverlayMagic = 0x794c7630;
constexpr long Ext4Magic = 0xEF53;

// The type of the file system a mode puts at the place; 0 where none does.
long modelledTypeAt(const std::string& place) {
    if (const char* folder = viewedFolder(); folder != nullptr && isFolderOrEntryOf(place, folder))
        return std::strncmp(flockView(), "fuse", 4) == 0      ? FuseMagic
               : std::strncmp(flockView(), "overlay", 7) == 0 ? OverlayMagic
                                                              : Ext4Magic;
    for (const char* folder : {exfatFolder(), smbFolder(), rcloneFolder()})
        if (folder != nullptr && isFolderOrEntryOf(place, folder))
            return FuseMagic;
    return 0;
}

bool modelsAFileSystem() {
    return viewedFolder() != nullptr || exfatFolder() != nullptr || smbFolder() != nullptr ||
           rcloneFolder() != nullptr;
}

// The system's answer to a status of a file system (call), with the type a mode puts at the place
// the call names (placeOfCall, asked only then).
template <typename Status, typename Call, typename PlaceOfCall>
int fileSystemAsModelled(Status* status, const Call& call, const PlaceOfCall& placeOfCall) {
    const int result = call();
    if (result != 0 || !modelsAFileSystem())
        return result;
    const KeptErrno kept;
    if (const long type = modelledTypeAt(placeOfCall()))
        status->f_type = decltype(status->f_type)(type);
    return result;
}

// ---- exFAT through FUSE: inode numbers ----

// The shim's own calls while it looks at a status call go straight to the system, whatever the
// functions it uses call in turn.
thread_local bool lookingAtStatus __attribute__((tls_model("initial-exec"))) = false;

class LookingAtStatus {
public:
    LookingAtStatus() { lookingAtStatus = true; }
    ~LookingAtStatus() { lookingAtStatus = false; }
    LookingAtStatus(const LookingAtStatus&) = delete;
    LookingAtStatus& operator=(const LookingAtStatus&) = delete;

private:
    KeptErrno m_errno;
};

// The descriptors open here on files of the folder, with the number each open got. Plain data and
// a mutex, set up before any call: a call may come before any constructor, or after the destructors.
struct NumberedOpen {
    bool used;
    int fd;
    dev_t device;
    ino_t inode;
    ino_t number;
};
constexpr size_t OpensKept = 256;
NumberedOpen numberedOpens[OpensKept];
uint64_t numbersGiven = 0;
std::mutex numbersGuard;

// A number never given before: the real one with a count above it. Under numbersGuard.
ino_t newNumberFor(ino_t inode) {
    return inode + (ino_t(++numbersGiven) << 40);
}

// The number the file has while a descriptor here holds it, 0 where none does. Under numbersGuard.
ino_t heldNumberOf(dev_t device, ino_t inode) {
    for (const NumberedOpen& open : numberedOpens)
        if (open.used && open.device == device && open.inode == inode)
            return open.number;
    return 0;
}

// The kernel keeps a file it holds open, and FUSE its number with it; a file it holds nowhere is
// looked up anew at its next open and numbered anew.
void numberTheOpen(int fd) {
    struct stat status {};
    if (!isFileIn(exfatFolder(), fd) || realFstat(fd, &status) != 0)
        return;
    const std::lock_guard<std::mutex> guard(numbersGuard);
    ino_t number = heldNumberOf(status.st_dev, status.st_ino);
    if (number == 0)
        number = newNumberFor(status.st_ino);
    for (NumberedOpen& open : numberedOpens)
        if (!open.used || open.fd == fd) {
            open = {true, fd, status.st_dev, status.st_ino, number};
            return;
        }
}

void forgetTheOpen(int fd) {
    if (exfatFolder() == nullptr)
        return;
    const std::lock_guard<std::mutex> guard(numbersGuard);
    for (NumberedOpen& open : numberedOpens)
        if (open.used && open.fd == fd)
            open.used = false;
}

// The number FUSE gives the file now: the one its open got where the call looks at a descriptor
// (fd, -1 for a path), else the one it has while held open here, else a new one.
ino_t fuseNumberOf(int fd, dev_t device, ino_t inode) {
    const std::lock_guard<std::mutex> guard(numbersGuard);
    for (const NumberedOpen& open : numberedOpens)
        if (fd >= 0 && open.used && open.fd == fd && open.device == device && open.inode == inode)
            return open.number;
    const ino_t held = heldNumberOf(device, inode);
    return held != 0 ? held : newNumberFor(inode);
}

template <typename Status> void giveFuseNumber(int fd, Status* status) {
    status->st_ino = fuseNumberOf(fd, status->st_dev, status->st_ino);
}

void giveFuseNumber(int fd, struct statx* status) {
    status->stx_ino =
        fuseNumberOf(fd, makedev(status->stx_dev_major, status->stx_dev_minor), status->stx_ino);
}

// The system's answer to a status call (call) on what dirfd, path and flags name, with the number
// FUSE would give where that is a file of the folder.
template <typename Status, typename Call>
int statusAsOnFuse(Status* status, const Call& call, int dirfd, const char* path, int flags) {
    if (lookingAtStatus || exfatFolder() == nullptr)
        return call();
    const int result = call();
    if (result != 0)
        return result;
    const LookingAtStatus looking;
    if (namesFileIn(exfatFolder(), dirfd, path, flags))
        giveFuseNumber(path[0] == '\0' ? dirfd : -1, status);
    return result;
}

template <typename Status> using PathStatusFunction = int (*)(const char*, Status*);
template <typename Status> using DescriptorStatusFunction = int (*)(int, Status*);
template <typename Status> using FolderStatusFunction = int (*)(int, const char*, Status*, int);

template <typename Status>
int pathStatusAsOnFuse(PathStatusFunction<Status> real, const char* path, Status* status) {
    return statusAsOnFuse(
        status, [&] { return real(path, status); }, AT_FDCWD, path, 0);
}

template <typename Status>
int descriptorStatusAsOnFuse(DescriptorStatusFunction<Status> real, int fd, Status* status) {
    return statusAsOnFuse(
        status, [&] { return real(fd, status); }, fd, "", AT_EMPTY_PATH);
}

template <typename Status>
int folderStatusAsOnFuse(FolderStatusFunction<Status> real, int dirfd, const char* path, Status* status,
                         int flags) {
    return statusAsOnFuse(
        status, [&] { return real(dirfd, path, status, flags); }, dirfd, path, flags);
}

// ---- SMB: open files stay, and the server stamps them at close ----

// Whether a descriptor of this process is open on the file.
bool isOpenHere(dev_t device, ino_t inode) {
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

// A file of the share that this process holds open is busy: it can be neither renamed nor removed.
bool isBusyOnSmb(int dirfd, const char* path) {
    if (!namesFileIn(smbFolder(), dirfd, path, 0))
        return false;
    const KeptErrno kept;
    struct stat status {};
    return realStatusAt(dirfd, path, &status, AT_SYMLINK_NOFOLLOW) == 0 &&
           isOpenHere(status.st_dev, status.st_ino);
}

void stampAsTheServerDoesAtClose(int fd) {
    if (smbFolder() == nullptr)
        return;
    const KeptErrno kept;
    const int flags = ::fcntl(fd, F_GETFL);
    if (flags < 0 || (flags & O_ACCMODE) == O_RDONLY || !isFileIn(smbFolder(), fd))
        return;
    const timespec times[2] = {{0, UTIME_OMIT}, momentAfter(now(), 50)};
    ::futimens(fd, times);
}

// ---- rclone: links refused, the time stamped at a rename and again as the upload lands ----

// The files this process renamed into the folder, whose upload has not landed yet, with the opens
// for reading still to come before it lands.
struct Upload {
    bool used;
    dev_t device;
    ino_t inode;
    long readsToLanding;
};
constexpr size_t UploadsKept = 64;
Upload uploads[UploadsKept];
size_t nextUploadSlot = 0;
std::mutex uploadsGuard;

// The open for reading at which an upload lands; 0 where uploads land before the rename returns.
long readsToLanding() {
    const char* setting = std::getenv("QV_SHIM_TIME_MOVES_LATER");
    return setting != nullptr ? std::atol(setting) : 0;
}

void stampRenamedIntoRclone(int dirfd, const char* path, const timespec& renamed) {
    if (!namesFileIn(rcloneFolder(), dirfd, path, 0))
        return;
    const KeptErrno kept;
    const timespec times[2] = {{0, UTIME_OMIT}, momentAfter(renamed, 1)};
    ::utimensat(dirfd, path, times, AT_SYMLINK_NOFOLLOW);
    struct stat status {};
    if (readsToLanding() <= 0 || realStatusAt(dirfd, path, &status, AT_SYMLINK_NOFOLLOW) != 0)
        return;
    const std::lock_guard<std::mutex> guard(uploadsGuard);
    uploads[nextUploadSlot++ % UploadsKept] = {true, status.st_dev, status.st_ino, readsToLanding()};
}

// Whether the file's upload lands at this open for reading: once, at the one it waited for.
bool landsNow(const struct stat& status) {
    const std::lock_guard<std::mutex> guard(uploadsGuard);
    for (Upload& upload : uploads)
        if (upload.used && upload.device == status.st_dev && upload.inode == status.st_ino) {
            upload.used = --upload.readsToLanding > 0;
            return !upload.used;
        }
    return false;
}

void landTheUploadOnRead(int fd, int flags) {
    if (readsToLanding() <= 0 || (flags & O_ACCMODE) != O_RDONLY || (flags & O_PATH) != 0 ||
        !isFileIn(rcloneFolder(), fd))
        return;
    const KeptErrno kept;
    struct stat status {};
    if (realFstat(fd, &status) != 0 || !landsNow(status))
        return;
    const timespec past = momentAfter(status.st_mtim, 1);
    const timespec moment = now();
    const timespec times[2] = {{0, UTIME_OMIT}, isBefore(moment, past) ? past : moment};
    ::futimens(fd, times);
}

int linkRefusal(int dirfd, const char* path) {
    if (namesFileIn(exfatFolder(), dirfd, path, 0))
        return EPERM;
    if (namesFileIn(rcloneFolder(), dirfd, path, 0))
        return EIO;
    return 0;
}

bool refusesRenameFlags(int fromFolder, const char* from, int toFolder, const char* to) {
    for (const char* folder : {exfatFolder(), rcloneFolder()})
        if (namesFileIn(folder, toFolder, to, 0) || namesFileIn(folder, fromFolder, from, 0))
            return true;
    return false;
}

// Every kind of rename (rename: the system's, given the same paths) as the folders' file systems
// and the stalls have it.
template <typename Rename>
int renameAsModelled(int fromFolder, const char* from, int toFolder, const char* to, unsigned int flags,
                     const Rename& rename) {
    if (flags != 0 && refusesRenameFlags(fromFolder, from, toFolder, to))
        return refuseWith(EINVAL);
    if (isBusyOnSmb(fromFolder, from) || isBusyOnSmb(toFolder, to))
        return refuseWith(EBUSY);
    if (namesTheFileOf("QV_SHIM_STALL_RENAMING_TO", toFolder, to))
        stallForEver();
    const timespec moment = now();
    const int result = rename();
    if (result != 0)
        return result;
    stampRenamedIntoRclone(toFolder, to, moment);
    if (namesTheFileOf("QV_SHIM_STALL_RENAMED_TO", toFolder, to))
        stallForEver();
    return result;
}

template <typename Unlink>
int unlinkAsModelled(int dirfd, const char* path, int flags, const Unlink& unlink) {
    if (namesTheFileOf("QV_SHIM_STALL_REMOVE", dirfd, path))
        stallForEver();
    if (namesTheFileOf("QV_SHIM_FAIL_REMOVE", dirfd, path))
        return failWithTheNamedError();
    if ((flags & AT_REMOVEDIR) == 0 && isBusyOnSmb(dirfd, path))
        return refuseWith(EBUSY);
    return unlink();
}

// ---- flock through one view of a folder ----

// The file whose flock stands for that of a descriptor through the view. Plain data and a mutex.
struct ViewedLock {
    bool used;
    int fd;
    int standIn;
};
constexpr size_t ViewedLocksKept = 64;
ViewedLock viewedLocks[ViewedLocksKept];
std::mutex viewedLocksGuard;

std::string viewsRoot(const char* folder) {
    if (const char* root = std::getenv("QV_SHIM_FLOCK_VIEW_ROOT"))
        return root;
    const std::string place(folder);
    return place.substr(0, place.rfind('/')) + "/.flock-views";
}

// The view's stand-in for the place: "<root>/<view>/folder" for the folder itself,
// "<root>/<view>/files/<name>" for its file <name>; made where missing.
int openStandIn(const std::string& place, const char* folder) {
    const std::string view = viewsRoot(folder) + '/' + flockView();
    const std::string files = view + "/files";
    for (const std::string& made : {viewsRoot(folder), view, files})
        ::mkdir(made.c_str(), 0700);
    const std::string standIn = place == folder ? view + "/folder" : files + place.substr(place.rfind('/'));
    return realOpen(standIn.c_str(), O_RDONLY | O_CREAT | O_CLOEXEC, 0600);
}

// The descriptor whose flock stands for fd's: fd itself outside the view, else its stand-in (-1,
// errno set, where none can be made).
int lockedThroughTheView(int fd) {
    const char* folder = viewedFolder();
    if (folder == nullptr)
        return fd;
    const std::string place = pathOf(fd);
    if (!isFolderOrEntryOf(place, folder))
        return fd;
    const std::lock_guard<std::mutex> guard(viewedLocksGuard);
    for (const ViewedLock& lock : viewedLocks)
        if (lock.used && lock.fd == fd)
            return lock.standIn;
    for (ViewedLock& lock : viewedLocks)
        if (!lock.used) {
            const int standIn = openStandIn(place, folder);
            if (standIn >= 0)
                lock = {true, fd, standIn};
            return standIn;
        }
    return refuseWith(ENOLCK);
}

// The stand-in of a descriptor being closed, no longer kept; -1 where it has none.
int standInLeftBy(int fd) {
    if (viewedFolder() == nullptr)
        return -1;
    const std::lock_guard<std::mutex> guard(viewedLocksGuard);
    for (ViewedLock& lock : viewedLocks)
        if (lock.used && lock.fd == fd) {
            lock.used = false;
            return lock.standIn;
        }
    return -1;
}

// What every open does in the folders: a new number for exFAT, an upload landing for rclone.
int opened(int fd, int flags) {
    if (fd >= 0 && (exfatFolder() != nullptr || rcloneFolder() != nullptr)) {
        const KeptErrno kept;
        numberTheOpen(fd);
        landTheUploadOnRead(fd, flags);
    }
    return fd;
}

} // namespace

extern "C" {

int open(const char* path, int flags, ...) {
    va_list arguments;
    va_start(arguments, flags);
    const mode_t mode = modeOf(flags, arguments);
    va_end(arguments);
    silentWhereOpenedToWrite(AT_FDCWD, path, flags);
    if (creationFails(AT_FDCWD, path, flags) || creationInTheFolderFails(AT_FDCWD, path, flags))
        return failWithTheNamedError();
    if (makesUnnamedFileWhereNoneIs(AT_FDCWD, path, flags))
        return refuseWith(EOPNOTSUPP);
    stallTheFirstExclusiveCreation(AT_FDCWD, path, flags);
    return opened(realOpen(path, flags, mode), flags);
}

int openat(int dirfd, const char* path, int flags, ...) {
    va_list arguments;
    va_start(arguments, flags);
    const mode_t mode = modeOf(flags, arguments);
    va_end(arguments);
    static const OpenatFunction real = next<OpenatFunction>("openat");
    silentWhereOpenedToWrite(dirfd, path, flags);
    if (creationFails(dirfd, path, flags) || creationInTheFolderFails(dirfd, path, flags))
        return failWithTheNamedError();
    if (makesUnnamedFileWhereNoneIs(dirfd, path, flags))
        return refuseWith(EOPNOTSUPP);
    stallTheFirstExclusiveCreation(dirfd, path, flags);
    return opened(real(dirfd, path, flags, mode), flags);
}

int close(int fd) {
    stampAsTheServerDoesAtClose(fd);
    forgetTheOpen(fd);
    const int standIn = standInLeftBy(fd);
    const int result = realClose(fd);
    if (standIn >= 0) {
        const KeptErrno kept;
        realClose(standIn);
    }
    return result;
}

int unlink(const char* path) {
    static const UnlinkFunction real = next<UnlinkFunction>("unlink");
    silentOnPath(AT_FDCWD, path, 0);
    return unlinkAsModelled(AT_FDCWD, path, 0, [&] { return real(path); });
}

int unlinkat(int dirfd, const char* path, int flags) {
    static const UnlinkatFunction real = next<UnlinkatFunction>("unlinkat");
    silentOnPath(dirfd, path, 0);
    return unlinkAsModelled(dirfd, path, flags, [&] { return real(dirfd, path, flags); });
}

int flock(int fd, int operation) {
    static const FlockFunction real = next<FlockFunction>("flock");
    static bool flockStalled = false;
    silentOnDescriptor(fd);
    stallOnceUntilResumed(&flockStalled, isOpenedAs("QV_SHIM_STALL_FLOCK", fd));
    if (flockFails(fd) || firstFlockFails(fd))
        return failWithTheNamedError();
    const int locked = lockedThroughTheView(fd);
    return locked >= 0 ? real(locked, operation) : -1;
}

ssize_t write(int fd, const void* from, size_t length) {
    static const WriteFunction real = next<WriteFunction>("write");
    silentOnDescriptor(fd);
    stallWritingPastTheBytes(fd, length, -1);
    return real(fd, from, length);
}

ssize_t pwrite(int fd, const void* from, size_t length, off_t offset) {
    static const PwriteFunction real = next<PwriteFunction>("pwrite");
    static bool writeStalled = false;
    silentOnDescriptor(fd);
    stallOnceUntilResumed(&writeStalled, isOpenedAs("QV_SHIM_STALL_WRITES_TO", fd));
    stallWritingPastTheBytes(fd, length, offset);
    return real(fd, from, length, offset);
}

int fsync(int fd) {
    static const CloseFunction real = next<CloseFunction>("fsync");
    silentOnDescriptor(fd);
    return real(fd);
}

ssize_t pread(int fd, void* into, size_t length, off_t offset) {
    static const PreadFunction real = next<PreadFunction>("pread");
    if (readsStall(fd))
        stallForEver();
    static bool readStalled = false;
    stallOnceUntilResumed(&readStalled, isOpenedAs("QV_SHIM_STALL_FIRST_READ_OF", fd));
    return real(fd, into, length, offset);
}

int rename(const char* from, const char* to) {
    static const RenameFunction real = next<RenameFunction>("rename");
    return renameAsModelled(AT_FDCWD, from, AT_FDCWD, to, 0, [&] { return real(from, to); });
}

int renameat(int fromFolder, const char* from, int toFolder, const char* to) {
    static const RenameatFunction real = next<RenameatFunction>("renameat");
    return renameAsModelled(fromFolder, from, toFolder, to, 0,
                            [&] { return real(fromFolder, from, toFolder, to); });
}

int renameat2(int fromFolder, const char* from, int toFolder, const char* to, unsigned int flags) {
    static const Renameat2Function real = next<Renameat2Function>("renameat2");
    silentOnPath(toFolder, to, 0);
    return renameAsModelled(fromFolder, from, toFolder, to, flags,
                            [&] { return real(fromFolder, from, toFolder, to, flags); });
}

int link(const char* from, const char* to) {
    static const LinkFunction real = next<LinkFunction>("link");
    if (const int refusal = linkRefusal(AT_FDCWD, to))
        return refuseWith(refusal);
    return real(from, to);
}

int linkat(int fromFolder, const char* from, int toFolder, const char* to, int flags) {
    static const LinkatFunction real = next<LinkatFunction>("linkat");
    if (const int refusal = linkRefusal(toFolder, to))
        return refuseWith(refusal);
    return real(fromFolder, from, toFolder, to, flags);
}

int chown(const char* path, uid_t owner, gid_t group) {
    static const ChownFunction real = next<ChownFunction>("chown");
    if (namesFileIn(exfatFolder(), AT_FDCWD, path, 0))
        return refuseWith(ENOSYS);
    return real(path, owner, group);
}

int lchown(const char* path, uid_t owner, gid_t group) {
    static const ChownFunction real = next<ChownFunction>("lchown");
    if (namesFileIn(exfatFolder(), AT_FDCWD, path, 0))
        return refuseWith(ENOSYS);
    return real(path, owner, group);
}

int fchown(int fd, uid_t owner, gid_t group) {
    static const FchownFunction real = next<FchownFunction>("fchown");
    if (isFileIn(exfatFolder(), fd))
        return refuseWith(ENOSYS);
    return real(fd, owner, group);
}

int fchownat(int dirfd, const char* path, uid_t owner, gid_t group, int flags) {
    static const FchownatFunction real = next<FchownatFunction>("fchownat");
    if (namesFileIn(exfatFolder(), dirfd, path, flags))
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
    return descriptorStatusAsOnFuse(real, fd, status);
}

int fstat64(int fd, struct stat64* status) {
    static const auto real = next<DescriptorStatusFunction<struct stat64>>("fstat64");
    return descriptorStatusAsOnFuse(real, fd, status);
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
        status, [&] { return real(dirfd, path, flags, mask, status); }, dirfd, path, flags);
}

// The status of the file system, under both its names.
int fstatfs(int fd, struct statfs* status) {
    static const auto real = next<DescriptorStatusFunction<struct statfs>>("fstatfs");
    silentOnDescriptor(fd);
    return fileSystemAsModelled(
        status, [&] { return real(fd, status); }, [&] { return pathOf(fd); });
}

int fstatfs64(int fd, struct statfs64* status) {
    static const auto real = next<DescriptorStatusFunction<struct statfs64>>("fstatfs64");
    return fileSystemAsModelled(
        status, [&] { return real(fd, status); }, [&] { return pathOf(fd); });
}

int statfs(const char* path, struct statfs* status) {
    static const auto real = next<PathStatusFunction<struct statfs>>("statfs");
    return fileSystemAsModelled(
        status, [&] { return real(path, status); }, [&] { return placeNamed(AT_FDCWD, path, 0); });
}

int statfs64(const char* path, struct statfs64* status) {
    static const auto real = next<PathStatusFunction<struct statfs64>>("statfs64");
    return fileSystemAsModelled(
        status, [&] { return real(path, status); }, [&] { return placeNamed(AT_FDCWD, path, 0); });
}

// The same calls under their large-file names, which the system's own libraries use.
int open64(const char* path, int flags, ...) __attribute__((alias("open")));
int openat64(int dirfd, const char* path, int flags, ...) __attribute__((alias("openat")));
ssize_t pread64(int fd, void* into, size_t length, off_t offset) __attribute__((alias("pread")));
ssize_t pwrite64(int fd, const void* from, size_t length, off_t offset) __attribute__((alias("pwrite")));

} // extern "C"
