#pragma once

#include "FileDescriptor.h"

#include <QString>
#include <chrono>
#include <functional>

// The folder's flock: every copy's save holds it from its look at the name through the placing, and
// a start holds it while it removes the leftovers of killed saves, so that on one machine no other
// copy's save lands in between. The wait is bounded by the clock: a copy stopped while it holds the
// folder (in a debugger, say) must not hold every other copy's save, and their quit, for ever.
class FolderTurn {
public:
    enum class State {
        Held,        // this save's turn
        NoFlockHere, // the file system gives no flock: nothing is held, and the save goes on as without it
        TimedOut,    // another save held the folder for the whole wait
        Failed       // the folder could not be opened or locked (error())
    };
    static constexpr std::chrono::milliseconds Deadline{10'000};

    // waiting runs once, when the turn is found taken and the wait starts.
    explicit FolderTurn(int folderFd, std::chrono::milliseconds deadline = Deadline,
                        const std::function<void()>& waiting = {});
    // The wait ends at until, which a save's turns share so that it waits once in all; deadline is
    // the whole of that wait, in the words of a turn that timed out. An until already past tries
    // the lock once and never waits.
    FolderTurn(int folderFd, std::chrono::steady_clock::time_point until, std::chrono::milliseconds deadline,
               const std::function<void()>& waiting);
    FolderTurn(const FolderTurn&) = delete;
    FolderTurn& operator=(const FolderTurn&) = delete;

    State state() const { return m_state; }
    // The save may go on: its turn, or no turns on this file system.
    bool mayGoOn() const { return m_state == State::Held || m_state == State::NoFlockHere; }
    int error() const { return m_error; }
    // Why the save could not have its turn, in words for the user.
    QString failureReason() const;

private:
    FileDescriptor m_fd;
    State m_state = State::Failed;
    int m_error = 0;
    std::chrono::milliseconds m_deadline;
};
