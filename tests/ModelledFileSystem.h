#pragma once

#include "SystemCalls.h"

#include <QByteArray>
#include <cerrno>
#include <climits>
#include <ctime>
#include <fcntl.h>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

// What a file system lets the store do, as the kinds users keep stores on answer. Each error number
// is what that call answers there; 0 where it works.
struct FileSystemTraits {
    bool fuse = false;              // statfs tells FUSE
    bool unnamedFiles = true;       // O_TMPFILE; else EOPNOTSUPP (NFS, SMB, every FUSE file system)
    int renameWithoutReplacing = 0; // renameat2 with RENAME_NOREPLACE (FUSE: EINVAL; seccomp: EPERM)
    int links = 0;                  // link (exFAT: EPERM; rclone: EIO)
    int owners = 0;                 // fchown (fusefat: ENOSYS; gvfs: EOPNOTSUPP)
    int modes = 0;                  // fchmod (fusefat: ENOSYS; gvfs: EOPNOTSUPP)
    bool busyWhileOpen = false;     // a rename or removal of a file open here: EBUSY (SMB)
    // When the file's modification time moves away from what the save's fstat saw: the server
    // stamps it at close (SMB), the rename sets it (rclone, FAT's 2-second step), an upload lands
    // later, at the first look (WebDAV), or later still, at the first look after the save read its
    // file back (an SMB client that defers the close, 9p with cache=loose).
    enum class TimeMoves { Never, AtClose, AtRename, Later, AfterTheReadBack };
    TimeMoves timeMoves = TimeMoves::Never;
    // What another look at a file shows while it is open for writing here: what was written, nothing
    // read from it yet, or no file at its name at all until it is closed (GNOME's WebDAV).
    enum class WrittenShown { AtOnce, EmptyUntilClosed, AbsentUntilClosed };
    WrittenShown writtenShown = WrittenShown::AtOnce;
    // The mount's type as /proc/self/mountinfo names it; the real one's where none is given.
    const char* mountType = nullptr;
    // Whether a write in place moves the file's time (fusefat leaves the one it had).
    bool writesInPlaceMoveTheTime = true;
};

// FAT through fusefat: no file without a name, no rename that may not replace, no links, no owners
// or modes; the rename sets the time to its two-second step, and a write in place keeps it.
inline constexpr FileSystemTraits FatThroughFusefat{.fuse = true,
                                                    .unnamedFiles = false,
                                                    .renameWithoutReplacing = EINVAL,
                                                    .links = EPERM,
                                                    .owners = ENOSYS,
                                                    .modes = ENOSYS,
                                                    .timeMoves = FileSystemTraits::TimeMoves::AtRename,
                                                    .mountType = "fuse.fusefat",
                                                    .writesInPlaceMoveTheTime = false};

// Models a file system for the store's calls (SystemCalls) for the object's life, on the real one
// underneath: the calls its traits refuse answer as that file system does, the rest go through.
class ModelledFileSystem {
public:
    explicit ModelledFileSystem(FileSystemTraits traits) : m_state(std::make_shared<State>()) {
        m_state->traits = traits;
        const SystemCalls system = m_calls.earlier();
        const std::shared_ptr<State> state = m_state;
        SystemCalls& calls = m_calls.calls();
        calls.openat = [system, state](int folder, const char* path, int flags, mode_t mode) {
            if ((flags & O_TMPFILE) == O_TMPFILE && !state->traits.unnamedFiles)
                return refuse(EOPNOTSUPP);
            const std::string place = placeOf(folder, path);
            if ((flags & O_ACCMODE) == O_RDONLY &&
                state->isHidden(place, FileSystemTraits::WrittenShown::AbsentUntilClosed))
                return refuse(ENOENT);
            if ((flags & O_ACCMODE) == O_RDONLY)
                state->uploadIfDue(place);
            const int fd = system.openat(folder, path, flags, mode);
            if (fd >= 0)
                state->opened(fd, place, (flags & O_ACCMODE) != O_RDONLY);
            return fd;
        };
        calls.close = [system, state](int fd) {
            if (state->closing(fd) && state->traits.timeMoves == FileSystemTraits::TimeMoves::AtClose)
                stampLater(fd);
            return system.close(fd);
        };
        calls.renameat2 = [system, state](int fromFolder, const char* from, int toFolder, const char* to,
                                          unsigned flags) {
            if (flags != 0 && state->traits.renameWithoutReplacing != 0)
                return refuse(state->traits.renameWithoutReplacing);
            const std::string target = placeOf(toFolder, to);
            if (state->traits.busyWhileOpen &&
                (state->isOpen(placeOf(fromFolder, from)) || state->isOpen(target)))
                return refuse(EBUSY);
            const int result = system.renameat2(fromFolder, from, toFolder, to, flags);
            if (result == 0)
                state->renamedTo(target);
            return result;
        };
        calls.linkat = [system, state](int fromFolder, const char* from, int toFolder, const char* to,
                                       int flags) {
            if (state->traits.links != 0)
                return refuse(state->traits.links);
            return system.linkat(fromFolder, from, toFolder, to, flags);
        };
        calls.unlinkat = [system, state](int folder, const char* path, int flags) {
            if (state->traits.busyWhileOpen && state->isOpen(placeOf(folder, path)))
                return refuse(EBUSY);
            return system.unlinkat(folder, path, flags);
        };
        calls.fchown = [system, state](int fd, uid_t owner, gid_t group) {
            return state->traits.owners != 0 ? refuse(state->traits.owners) : system.fchown(fd, owner, group);
        };
        calls.fchmod = [system, state](int fd, mode_t mode) {
            return state->traits.modes != 0 ? refuse(state->traits.modes) : system.fchmod(fd, mode);
        };
        calls.pread = [system, state](int fd, void* into, size_t length, off_t offset) -> ssize_t {
            return state->readsEmpty(fd) ? 0 : system.pread(fd, into, length, offset);
        };
        if (traits.mountType != nullptr)
            calls.mountType = [type = std::string(traits.mountType)](int) { return type; };
        if (traits.fuse)
            calls.fstatfs = [](int, struct statfs* status) {
                *status = {};
                status->f_type = FuseMagic;
                return 0;
            };
    }

    static constexpr long FuseMagic = 0x65735546;

    // Replaces more of the calls, on top of the model.
    SystemCalls& calls() { return m_calls.calls(); }
    // The calls beneath the model: the system's, or what an earlier replacement made of them.
    const SystemCalls& system() const { return m_calls.earlier(); }

    // Writes bytes over the file's own from `at`, as another program editing it in place does
    // (dd conv=notrunc): the file keeps its time where writes in place keep it here, and elsewhere
    // its time moves, past any step of time the file system keeps. False when it could not be done.
    bool editInPlace(const char* path, off_t at, const QByteArray& bytes) const {
        const int fd = ::open(path, O_WRONLY | O_NOFOLLOW | O_CLOEXEC);
        struct stat before {};
        bool done = fd >= 0 && ::fstat(fd, &before) == 0 &&
                    ::pwrite(fd, bytes.constData(), size_t(bytes.size()), at) == bytes.size();
        if (done && m_state->traits.writesInPlaceMoveTheTime)
            stampLater(fd);
        if (done && !m_state->traits.writesInPlaceMoveTheTime) {
            const timespec times[2] = {{0, UTIME_OMIT}, before.st_mtim};
            done = ::futimens(fd, times) == 0;
        }
        if (fd >= 0)
            ::close(fd);
        return done;
    }

    // The file's modification time is set a little after now, as a server's clock stamps it.
    static void stampLater(int fd) {
        timespec later{};
        ::clock_gettime(CLOCK_REALTIME, &later);
        later.tv_nsec += 50'000'000;
        if (later.tv_nsec >= 1'000'000'000) {
            later.tv_nsec -= 1'000'000'000;
            ++later.tv_sec;
        }
        const timespec times[2] = {{0, UTIME_OMIT}, later};
        ::futimens(fd, times);
    }

private:
    struct State {
        FileSystemTraits traits;
        std::mutex guard;
        std::map<int, std::string> open; // descriptors and what they were opened on
        std::set<int> writable;          // those opened for writing
        // Renamed here since, their time not yet moved: the looks to pass before it moves.
        std::map<std::string, int> awaitingUpload;

        void opened(int fd, const std::string& place, bool forWriting) {
            const std::lock_guard held(guard);
            open[fd] = place;
            if (forWriting)
                writable.insert(fd);
        }
        // Whether the descriptor was open for writing.
        bool closing(int fd) {
            const std::lock_guard held(guard);
            open.erase(fd);
            return writable.erase(fd) > 0;
        }
        bool isOpen(const std::string& place) {
            const std::lock_guard held(guard);
            for (const auto& [fd, opened] : open)
                if (opened == place)
                    return true;
            return false;
        }
        // Open for writing here, and shown so to other looks.
        bool isHidden(const std::string& place, FileSystemTraits::WrittenShown shown) {
            const std::lock_guard held(guard);
            if (traits.writtenShown != shown)
                return false;
            for (const int fd : writable)
                if (open[fd] == place)
                    return true;
            return false;
        }
        // A descriptor open for reading on a file another one here writes, whose bytes are not shown.
        bool readsEmpty(int fd) {
            std::string place;
            {
                const std::lock_guard held(guard);
                if (writable.count(fd) > 0 || open.count(fd) == 0)
                    return false;
                place = open[fd];
            }
            return isHidden(place, FileSystemTraits::WrittenShown::EmptyUntilClosed);
        }
        void renamedTo(const std::string& place) {
            if (traits.timeMoves == FileSystemTraits::TimeMoves::AtRename)
                setTimeLater(place);
            const bool later = traits.timeMoves == FileSystemTraits::TimeMoves::Later;
            if (later || traits.timeMoves == FileSystemTraits::TimeMoves::AfterTheReadBack) {
                const std::lock_guard held(guard);
                awaitingUpload[place] = later ? 0 : 1;
            }
        }
        void uploadIfDue(const std::string& place) {
            {
                const std::lock_guard held(guard);
                const auto awaiting = awaitingUpload.find(place);
                if (awaiting == awaitingUpload.end())
                    return;
                if (awaiting->second-- > 0)
                    return;
                awaitingUpload.erase(awaiting);
            }
            setTimeLater(place);
        }
        static void setTimeLater(const std::string& place) {
            const int fd = ::open(place.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
            if (fd < 0)
                return;
            stampLater(fd);
            ::close(fd);
        }
    };

    static int refuse(int error) {
        errno = error;
        return -1;
    }

    // The path a call names, from the folder it is relative to.
    static std::string placeOf(int folder, const char* path) {
        if (path[0] == '/' || folder == AT_FDCWD)
            return path;
        char target[PATH_MAX];
        const std::string link = "/proc/self/fd/" + std::to_string(folder);
        const ssize_t length = ::readlink(link.c_str(), target, sizeof target - 1);
        return length > 0 ? std::string(target, size_t(length)) + '/' + path : std::string(path);
    }

    ReplacedSystemCalls m_calls;
    std::shared_ptr<State> m_state;
};

// The kinds of file system users keep stores on, as the store's calls meet them.
struct FileSystemKind {
    const char* name;
    FileSystemTraits traits;
};

inline const FileSystemKind FileSystemKinds[] = {
    {"a local file system", {}},
    {"no unnamed files (NFS)", {.unnamedFiles = false}},
    {"no rename without replacing (an old kernel or a seccomp profile: ENOSYS)",
     {.unnamedFiles = false, .renameWithoutReplacing = ENOSYS}},
    {"exFAT through FUSE: no rename without replacing, no links",
     {.fuse = true, .unnamedFiles = false, .renameWithoutReplacing = EINVAL, .links = EPERM}},
    {"FAT through fusefat: as exFAT, no owners or modes, the rename sets the time to its step, a write in "
     "place keeps it",
     FatThroughFusefat},
    {"SMB through FUSE: nothing open is renamed or removed, the server stamps the time at close",
     {.fuse = true,
      .unnamedFiles = false,
      .renameWithoutReplacing = EINVAL,
      .links = EPERM,
      .busyWhileOpen = true,
      .timeMoves = FileSystemTraits::TimeMoves::AtClose}},
    {"an rclone mount: links answer EIO, the rename moves the time",
     {.fuse = true,
      .unnamedFiles = false,
      .renameWithoutReplacing = EINVAL,
      .links = EIO,
      .timeMoves = FileSystemTraits::TimeMoves::AtRename}},
    {"WebDAV through rclone: the time moves when the upload lands",
     {.fuse = true,
      .unnamedFiles = false,
      .renameWithoutReplacing = EINVAL,
      .links = EIO,
      .timeMoves = FileSystemTraits::TimeMoves::Later}},
    {"SMB through the kernel's client, its close deferred: the time moves after the read-back, not FUSE",
     {.unnamedFiles = false, .timeMoves = FileSystemTraits::TimeMoves::AfterTheReadBack}},
    {"GNOME's network folders: no owners or modes (EOPNOTSUPP)",
     {.fuse = true,
      .unnamedFiles = false,
      .renameWithoutReplacing = EINVAL,
      .links = EOPNOTSUPP,
      .owners = EOPNOTSUPP,
      .modes = EOPNOTSUPP,
      .busyWhileOpen = true,
      .timeMoves = FileSystemTraits::TimeMoves::AtClose}},
};
