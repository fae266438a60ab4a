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
#include <condition_variable>
#include <gtest/gtest.h>
#include <algorithm>
#include <chrono>
#include <memory>
#include <mutex>
#include <thread>
#include <unistd.h>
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

class SilentFolder {
public:
    enum class Call { StatusOfTheFileSystem, Turn, LookAtTheName, Write, Rename, Every };

    // folder: as the system names it (its links followed).
    SilentFolder(ReplacedSystemCalls& calls, const QString& folder, Call which)
        : m_folder(QFile::encodeName(folder)), m_beneath(calls.earlier()) {
        SystemCalls& table = calls.calls();
        if (which == Call::StatusOfTheFileSystem || which == Call::Every)
            table.fstatfs = [this](int fd, struct statfs* status) {
                return onFd(fd) && silent("fstatfs") ? failed() : m_beneath.fstatfs(fd, status);
            };
        if (which == Call::Turn || which == Call::Every)
            table.flock = [this](int fd, int operation) {
                return onFd(fd) && silent("flock") ? failed() : m_beneath.flock(fd, operation);
            };
        // The look opens the file at the name to read it, then asks its status.
        if (which == Call::LookAtTheName)
            table.openat = [this](int at, const char* path, int flags, mode_t mode) {
                const bool toRead = (flags & (O_CREAT | O_DIRECTORY | O_WRONLY | O_RDWR)) == 0;
                return toRead && onPath(at, path) && silent("openat") ? failed()
                                                                       : m_beneath.openat(at, path, flags, mode);
            };
        if (which == Call::Every)
            table.fstatat = [this](int at, const char* path, struct stat* status, int flags) {
                return onPath(at, path) && silent("fstatat") ? failed() : m_beneath.fstatat(at, path, status, flags);
            };
        if (which == Call::Write || which == Call::Every)
            table.write = [this](int fd, const void* from, size_t length) -> ssize_t {
                return onFd(fd) && silent("write") ? failed() : m_beneath.write(fd, from, length);
            };
        if (which == Call::Rename || which == Call::Every)
            table.renameat2 = [this](int fromAt, const char* from, int toAt, const char* to, unsigned flags) {
                return onPath(toAt, to) && silent("renameat2") ? failed()
                                                               : m_beneath.renameat2(fromAt, from, toAt, to, flags);
            };
        if (which == Call::Every) {
            table.openat = [this](int at, const char* path, int flags, mode_t mode) {
                return onPath(at, path) && silent("openat") ? failed() : m_beneath.openat(at, path, flags, mode);
            };
            table.fstat = [this](int fd, struct stat* status) {
                return onFd(fd) && silent("fstat") ? failed() : m_beneath.fstat(fd, status);
            };
            table.fsync = [this](int fd) { return onFd(fd) && silent("fsync") ? failed() : m_beneath.fsync(fd); };
            table.unlinkat = [this](int at, const char* path, int flags) {
                return onPath(at, path) && silent("unlinkat") ? failed() : m_beneath.unlinkat(at, path, flags);
            };
        }
    }
    ~SilentFolder() { release(); }
    SilentFolder(const SilentFolder&) = delete;
    SilentFolder& operator=(const SilentFolder&) = delete;

    // From now on calls answer again; those waiting go on.
    void release() {
        const std::lock_guard lock(m_mutex);
        m_released = true;
        m_answer.notify_all();
    }
    // A call has waited (or waits) on the folder.
    bool reached() const { return m_reached; }
    // Once released: waits until every thread that met the silence has ended, as a try the program left
    // waiting in the folder goes on through this table and must be gone before the table is. Only for
    // folders whose calls come from threads the program leaves, never from one it keeps (a save's).
    bool waitUntilItsThreadsEnd() {
        std::unique_lock lock(m_met->mutex);
        return m_met->ended.wait_for(lock, std::chrono::minutes(2), [&] { return m_met->running == 0; });
    }

private:
    // Waits, off the main thread, until released; true where the call is to fail instead (the main thread).
    bool silent(const char* call) {
        if (QCoreApplication::instance() != nullptr &&
            QThread::currentThread() == QCoreApplication::instance()->thread()) {
            {
                const std::lock_guard lock(m_mutex);
                if (m_released)
                    return false;
            }
            ADD_FAILURE() << "the window's thread called " << call << " on the silent folder";
            return true;
        }
        m_reached = true;
        metByThisThread(m_met);
        std::unique_lock lock(m_mutex);
        m_answer.wait(lock, [&] { return m_released; });
        return false;
    }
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
    bool inFolder(const QByteArray& place) const { return liesInFolder(place, m_folder); }
    bool onFd(int fd) const { return fdInFolder(fd, m_folder); }
    bool onPath(int at, const char* path) const {
        if (path == nullptr)
            return false;
        const QByteArray name(path);
        if (name.startsWith('/'))
            return inFolder(name) || (name.startsWith("/proc/self/fd/") && onFd(name.mid(14).split('/').front().toInt()));
        return at == AT_FDCWD ? false : onFd(at);
    }

    const QByteArray m_folder;
    const SystemCalls& m_beneath;
    std::mutex m_mutex;
    std::condition_variable m_answer;
    bool m_released = false;
    std::atomic<bool> m_reached{false};
    const std::shared_ptr<ThreadsMet> m_met = std::make_shared<ThreadsMet>();
};

// A folder on a slow link (a share over a home uplink): each write into a file of it takes at most
// `chunk` bytes and `pause` to return, so a save moves, slowly. Once `silentAfter` bytes went there
// (never, where negative) its writes stop answering until released, as a link that then dropped.
class SlowFolder {
public:
    SlowFolder(ReplacedSystemCalls& calls, const QString& folder, size_t chunk, std::chrono::milliseconds pause,
               qint64 silentAfter = -1)
        : m_folder(QFile::encodeName(folder)), m_beneath(calls.earlier()), m_chunk(chunk), m_pause(pause),
          m_silentAfter(silentAfter) {
        calls.calls().write = [this](int fd, const void* from, size_t length) -> ssize_t {
            if (!fdInFolder(fd, m_folder))
                return m_beneath.write(fd, from, length);
            if (m_silentAfter >= 0 && m_written >= m_silentAfter) {
                m_silent = true;
                std::unique_lock lock(m_mutex);
                m_answer.wait(lock, [&] { return m_released; });
            } else {
                std::this_thread::sleep_for(m_pause);
            }
            const ssize_t wrote = m_beneath.write(fd, from, std::min(length, m_chunk));
            if (wrote > 0)
                m_written += wrote;
            return wrote;
        };
    }
    ~SlowFolder() { release(); }
    SlowFolder(const SlowFolder&) = delete;
    SlowFolder& operator=(const SlowFolder&) = delete;

    void release() {
        const std::lock_guard lock(m_mutex);
        m_released = true;
        m_answer.notify_all();
    }
    // Its writes went silent.
    bool wentSilent() const { return m_silent; }
    qint64 written() const { return m_written; }

private:
    const QByteArray m_folder;
    const SystemCalls& m_beneath;
    const size_t m_chunk;
    const std::chrono::milliseconds m_pause;
    const qint64 m_silentAfter;
    std::atomic<qint64> m_written{0};
    std::atomic<bool> m_silent{false};
    std::mutex m_mutex;
    std::condition_variable m_answer;
    bool m_released = false;
};
