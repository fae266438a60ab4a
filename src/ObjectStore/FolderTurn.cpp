/*
 * Tries to take an exclusive, non-blocking flock on the store's folder, polling until it is held,
 * the file system shows it has no flock, an error ends the wait, or the time runs out. The
 * resulting state and error number tell the save which of these happened, and failureReason turns
 * the timeout and errors into words.
 */
#include "FolderTurn.h"

#include "FileKind.h"
#include "SystemCalls.h"

#include <QThread>
#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>

namespace {

// The pause between two tries at the lock while another save holds it.
constexpr std::chrono::milliseconds PollInterval{5};

} // namespace

FolderTurn::FolderTurn(int folderFd, std::chrono::milliseconds deadline, const std::function<void()>& waiting)
    : FolderTurn(folderFd, std::chrono::steady_clock::now() + deadline, deadline, waiting) {}

FolderTurn::FolderTurn(int folderFd, std::chrono::steady_clock::time_point until,
                       std::chrono::milliseconds deadline, const std::function<void()>& waiting)
    : m_deadline(deadline) {
    const SystemCalls& system = systemCalls();
    m_fd = openedFolder(folderFd);
    if (!m_fd.isOpen()) {
        m_error = errno;
        return;
    }
    // `first` makes the waiting hook run once, at the first refusal, not at every poll.
    for (bool first = true;; first = false) {
        if (system.flock(m_fd.fd(), LOCK_EX | LOCK_NB) == 0) {
            m_state = State::Held;
            return;
        }
        const int failure = errno;
        if (meansNoFlock(failure)) {
            m_state = State::NoFlockHere;
            return;
        }
        // EINTR is treated like a busy lock and tried again; any other error ends the wait with
        // that error.
        if (failure != EWOULDBLOCK && failure != EINTR) {
            m_error = failure;
            return;
        }
        // The clock is checked only after a refusal, so even an `until` already past gets one try.
        if (std::chrono::steady_clock::now() >= until) {
            m_state = State::TimedOut;
            return;
        }
        if (first && waiting)
            waiting();
        QThread::msleep(PollInterval.count());
    }
}

QString FolderTurn::failureReason() const {
    if (m_state == State::TimedOut)
        return QStringLiteral(
                   "another copy of Quorvantell held the store's folder for %1 seconds while it saved")
            .arg(std::chrono::duration_cast<std::chrono::seconds>(m_deadline).count());
    // This also covers a folder that could not be opened, where m_error holds the open's errno.
    return QStringLiteral("cannot lock the store's folder for the save: %1").arg(systemErrorText(m_error));
}
