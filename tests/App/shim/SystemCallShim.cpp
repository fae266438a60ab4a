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
#include <cerrno>
#include <climits>
#include <cstdarg>
#include <cstdlib>
#include <cstring>
#include <dlfcn.h>
#include <fcntl.h>
#include <string>
#include <sys/inotify.h>
#include <sys/types.h>
#include <unistd.h>

namespace {

using OpenFunction = int (*)(const char*, int, ...);
using PreadFunction = ssize_t (*)(int, void*, size_t, off_t);
using PwriteFunction = ssize_t (*)(int, const void*, size_t, off_t);
using UnlinkFunction = int (*)(const char*);
using FlockFunction = int (*)(int, int);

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

mode_t modeOf(int flags, va_list arguments) {
    return (flags & (O_CREAT | O_TMPFILE)) != 0 ? mode_t(va_arg(arguments, int)) : 0;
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

// The same calls under their large-file names, which the system's own libraries use.
int open64(const char* path, int flags, ...) __attribute__((alias("open")));
ssize_t pread64(int fd, void* into, size_t length, off_t offset) __attribute__((alias("pread")));
ssize_t pwrite64(int fd, const void* from, size_t length, off_t offset) __attribute__((alias("pwrite")));

} // extern "C"
