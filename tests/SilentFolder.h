#pragma once

// A folder whose calls stop answering, as on a network share that went silent: a call of the chosen kind
// on a file of that folder (or on the folder itself) waits until the test releases it. A call that would
// wait on the main thread fails the test at once (EIO) instead: the window's thread must never be held
// by the share. And a folder whose writes are slow (SlowFolder), then perhaps silent.
#include "SystemCalls.h"

#include <QByteArray>
#include <QFile>
#include <QString>
#include <QThread>
#include <QCoreApplication>
#include <atomic>
#include <cerrno>
#include <fcntl.h>
#include <condition_variable>
#include <gtest/gtest.h>
#include <algorithm>
#include <chrono>
#include <memory>
#include <mutex>
#include <thread>
#include <unistd.h>
#include <utility>
#include <vector>

// Whether a descriptor, or a path relative to one, lies in the folder (as the system names it).
inline bool liesInFolder(const QByteArray& place, const QByteArray& folder) {
    return place == folder || place.startsWith(folder + '/');
}
inline bool fdInFolder(int fd, const QByteArray& folder) {
    char target[4096];
    const QByteArray link = "/proc/self/fd/" + QByteArray::number(fd);
    const ssize_t length = ::readlink(link.constData(), target, sizeof target);
    return length > 0 && liesInFolder(QByteArray(target, int(length)), folder);
}

// Its calls hold what they use (State), not the object: a call the object's end released may still be
// on its way out, and a try the program left to itself may call again until the table's replacement ends.
class SilentFolder {
public:
    enum class Call { StatusOfTheFileSystem, Turn, LookAtTheName, Write, Rename, Every };

    // folder: as the system names it (its links followed).
    SilentFolder(ReplacedSystemCalls& calls, const QString& folder, Call which)
        : m_state(std::make_shared<State>(QFile::encodeName(folder), calls.earlier())) {
        SystemCalls& table = calls.calls();
        const std::shared_ptr<State> s = m_state;
        if (which == Call::StatusOfTheFileSystem || which == Call::Every)
            table.fstatfs = [s](int fd, struct statfs* status) {
                return s->onFd(fd) && s->silent("fstatfs") ? failed() : s->beneath.fstatfs(fd, status);
            };
        if (which == Call::Turn || which == Call::Every)
            table.flock = [s](int fd, int operation) {
                return s->onFd(fd) && s->silent("flock") ? failed() : s->beneath.flock(fd, operation);
            };
        // The look opens the file at the name to read it, then asks its status.
        if (which == Call::LookAtTheName)
            table.openat = [s](int at, const char* path, int flags, mode_t mode) {
                const bool toRead = (flags & (O_CREAT | O_DIRECTORY | O_WRONLY | O_RDWR)) == 0;
                return toRead && s->onPath(at, path) && s->silent("openat") ? failed()
                                                                             : s->beneath.openat(at, path, flags, mode);
            };
        if (which == Call::Every)
            table.fstatat = [s](int at, const char* path, struct stat* status, int flags) {
                return s->onPath(at, path) && s->silent("fstatat") ? failed()
                                                                   : s->beneath.fstatat(at, path, status, flags);
            };
        if (which == Call::Write || which == Call::Every)
            table.write = [s](int fd, const void* from, size_t length) -> ssize_t {
                return s->onFd(fd) && s->silent("write") ? failed() : s->beneath.write(fd, from, length);
            };
        if (which == Call::Rename || which == Call::Every)
            table.renameat2 = [s](int fromAt, const char* from, int toAt, const char* to, unsigned flags) {
                return s->onPath(toAt, to) && s->silent("renameat2") ? failed()
                                                                     : s->beneath.renameat2(fromAt, from, toAt, to, flags);
            };
        if (which == Call::Every) {
            table.openat = [s](int at, const char* path, int flags, mode_t mode) {
                return s->onPath(at, path) && s->silent("openat") ? failed() : s->beneath.openat(at, path, flags, mode);
            };
            table.fstat = [s](int fd, struct stat* status) {
                return s->onFd(fd) && s->silent("fstat") ? failed() : s->beneath.fstat(fd, status);
            };
            table.fsync = [s](int fd) { return s->onFd(fd) && s->silent("fsync") ? failed() : s->beneath.fsync(fd); };
            table.unlinkat = [s](int at, const char* path, int flags) {
                return s->onPath(at, path) && s->silent("unlinkat") ? failed() : s->beneath.unlinkat(at, path, flags);
            };
        }
    }
    ~SilentFolder() { release(); }
    SilentFolder(const SilentFolder&) = delete;
    SilentFolder& operator=(const SilentFolder&) = delete;

    // From now on calls answer again; those waiting go on.
    void release() { m_state->release(); }
    // A call has waited (or waits) on the folder.
    bool reached() const { return m_state->reached; }
    // Once released: waits until every thread that met the silence has ended, as a try the program left
    // waiting in the folder goes on and may still be writing into the test's folders. Only for folders
    // whose calls come from threads the program leaves, never from one it keeps (a save's).
    bool waitUntilItsThreadsEnd() {
        std::unique_lock lock(m_state->met->mutex);
        return m_state->met->ended.wait_for(lock, std::chrono::minutes(2), [&] { return m_state->met->running == 0; });
    }

private:
    static int failed() {
        errno = EIO;
        return -1;
    }
    // The threads that met the silence, counted until each ends (its thread-local objects go last).
    struct ThreadsMet {
        std::mutex mutex;
        std::condition_variable ended;
        int running = 0;
    };
    struct State {
        State(QByteArray folder, const SystemCalls& calls) : folder(std::move(folder)), beneath(calls) {}

        void release() {
            const std::lock_guard lock(mutex);
            released = true;
            answer.notify_all();
        }
        // Waits, off the main thread, until released; true where the call is to fail instead (the main thread).
        bool silent(const char* call) {
            if (QCoreApplication::instance() != nullptr &&
                QThread::currentThread() == QCoreApplication::instance()->thread()) {
                {
                    const std::lock_guard lock(mutex);
                    if (released)
                        return false;
                }
                ADD_FAILURE() << "the window's thread called " << call << " on the silent folder";
                return true;
            }
            reached = true;
            metByThisThread(met);
            std::unique_lock lock(mutex);
            answer.wait(lock, [&] { return released; });
            return false;
        }
        bool inFolder(const QByteArray& place) const { return liesInFolder(place, folder); }
        bool onFd(int fd) const { return fdInFolder(fd, folder); }
        bool onPath(int at, const char* path) const {
            if (path == nullptr)
                return false;
            const QByteArray name(path);
            if (name.startsWith('/'))
                return inFolder(name) ||
                       (name.startsWith("/proc/self/fd/") && onFd(name.mid(14).split('/').front().toInt()));
            return at == AT_FDCWD ? false : onFd(at);
        }

        const QByteArray folder;
        const SystemCalls& beneath;
        std::mutex mutex;
        std::condition_variable answer;
        bool released = false;
        std::atomic<bool> reached{false};
        const std::shared_ptr<ThreadsMet> met = std::make_shared<ThreadsMet>();
    };
    static void metByThisThread(const std::shared_ptr<ThreadsMet>& met) {
        struct AtTheEnd {
            std::vector<std::shared_ptr<ThreadsMet>> met;
            ~AtTheEnd() {
                for (const auto& folder : met) {
                    const std::lock_guard lock(folder->mutex);
                    --folder->running;
                    folder->ended.notify_all();
                }
            }
        };
        thread_local AtTheEnd atTheEnd;
        if (std::find(atTheEnd.met.begin(), atTheEnd.met.end(), met) != atTheEnd.met.end())
            return;
        const std::lock_guard lock(met->mutex);
        ++met->running;
        atTheEnd.met.push_back(met);
    }

    const std::shared_ptr<State> m_state;
};

// A folder on a slow link (a share over a home uplink): each write into a file of it takes at most
// `chunk` bytes and `pause` to return, so a save moves, slowly. Once `silentAfter` bytes went there
// (never, where negative) its writes stop answering until released, as a link that then dropped. Its
// writes hold what they use, as a silent folder's calls do.
class SlowFolder {
public:
    SlowFolder(ReplacedSystemCalls& calls, const QString& folder, size_t chunk, std::chrono::milliseconds pause,
               qint64 silentAfter = -1)
        : m_state(std::make_shared<State>(QFile::encodeName(folder), calls.earlier(), chunk, pause, silentAfter)) {
        calls.calls().write = [s = m_state](int fd, const void* from, size_t length) -> ssize_t {
            if (!fdInFolder(fd, s->folder))
                return s->beneath.write(fd, from, length);
            if (s->silentAfter >= 0 && s->written >= s->silentAfter) {
                s->silent = true;
                std::unique_lock lock(s->mutex);
                s->answer.wait(lock, [&] { return s->released; });
            } else {
                std::this_thread::sleep_for(s->pause);
            }
            const ssize_t wrote = s->beneath.write(fd, from, std::min(length, s->chunk));
            if (wrote > 0)
                s->written += wrote;
            return wrote;
        };
    }
    ~SlowFolder() { release(); }
    SlowFolder(const SlowFolder&) = delete;
    SlowFolder& operator=(const SlowFolder&) = delete;

    void release() {
        const std::lock_guard lock(m_state->mutex);
        m_state->released = true;
        m_state->answer.notify_all();
    }
    // Its writes went silent.
    bool wentSilent() const { return m_state->silent; }
    qint64 written() const { return m_state->written; }

private:
    struct State {
        State(QByteArray folder, const SystemCalls& calls, size_t chunk, std::chrono::milliseconds pause,
              qint64 silentAfter)
            : folder(std::move(folder)), beneath(calls), chunk(chunk), pause(pause), silentAfter(silentAfter) {}
        const QByteArray folder;
        const SystemCalls& beneath;
        const size_t chunk;
        const std::chrono::milliseconds pause;
        const qint64 silentAfter;
        std::atomic<qint64> written{0};
        std::atomic<bool> silent{false};
        std::mutex mutex;
        std::condition_variable answer;
        bool released = false;
    };
    const std::shared_ptr<State> m_state;
};

// A disk whose syncs return at once, for the life of the object: on a loaded machine a real sync may take
// longer than a test's short bound on a folder's silence, and would count as a folder that stopped
// answering. With it the only silence a test meets is the one it plants (a silent or slow folder above,
// made after it). A sync on a descriptor that is not open still fails, as the system's does.
class SyncsReturnAtOnce {
public:
    SyncsReturnAtOnce() {
        m_calls->fsync = [](int fd) { return ::fcntl(fd, F_GETFD) == -1 ? -1 : 0; };
    }

private:
    ReplacedSystemCalls m_calls;
};
