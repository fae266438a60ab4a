#pragma once

// The recovery writer's tries seen through the system-call table: the moment each try opened its new file
// (after the write was asked for), and, while the disk is made full, every such open refused as a full disk
// refuses it. Keep it until every write ended: its calls are put back when it goes.
#include "SilentFolder.h"
#include "SystemCalls.h"

#include <QByteArray>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <fcntl.h>
#include <mutex>
#include <optional>
#include <vector>

class RecoveryWriteTries {
public:
    // folder: where tries are noted, as the system names it (every try of a write goes to each folder in
    // turn, so one folder's tries are the writes'); empty: every folder's.
    explicit RecoveryWriteTries(QByteArray folder = {}) : m_folder(std::move(folder)) {
        m_calls->openat = [this, beneath = m_calls.earlier()](int at, const char* name, int flags,
                                                              mode_t mode) {
            if ((flags & O_CREAT) != 0 && QByteArray(name).contains(".recovery-")) {
                if (m_folder.isEmpty() || fdInFolder(at, m_folder)) {
                    const std::lock_guard lock(m_mutex);
                    m_moments.push_back(std::chrono::steady_clock::now());
                }
                if (m_full) {
                    errno = ENOSPC;
                    return -1;
                }
            }
            return beneath.openat(at, name, flags, mode);
        };
    }
    RecoveryWriteTries(const RecoveryWriteTries&) = delete;
    RecoveryWriteTries& operator=(const RecoveryWriteTries&) = delete;

    void setFull(bool full) { m_full = full; }
    std::vector<std::chrono::steady_clock::time_point> moments() const {
        const std::lock_guard lock(m_mutex);
        return m_moments;
    }
    std::optional<std::chrono::steady_clock::time_point> first() const {
        const std::lock_guard lock(m_mutex);
        return m_moments.empty() ? std::nullopt : std::optional(m_moments.front());
    }

private:
    const QByteArray m_folder;
    std::atomic<bool> m_full{false};
    mutable std::mutex m_mutex;
    std::vector<std::chrono::steady_clock::time_point> m_moments;
    ReplacedSystemCalls m_calls; // last: put back first, before what its calls use goes
};
