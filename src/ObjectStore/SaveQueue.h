#pragma once

#include "StoreError.h"

#include <QObject>
#include <QPointer>
#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

// Writes a store's saves on a thread of its own, one after another in the order they were
// asked for, and reports each outcome back on the main thread, where the store's context lives. Every save
// writes the whole store, so a save still waiting when a newer one arrives is dropped for the newer one,
// whose outcome both callers then get.
class SaveQueue {
public:
    // Runs on the writing thread; an unset error is success.
    using Write = std::function<StoreError()>;
    // Runs on the owning thread, in the order the saves were asked for.
    using Finished = std::function<void(const StoreError&)>;

    SaveQueue();
    // Waits for the saves in flight and reports them.
    ~SaveQueue();

    void submit(Write write, Finished finished);
    // Blocks until every save asked for is written, then reports the outcomes not yet reported.
    void waitUntilIdle();
    // A save is being written on the queue's thread now (not waiting, not reported).
    bool isWriting() const;
    // waitUntilIdle on every queue of the process: whoever reads a store file first waits for the
    // saves that are replacing it.
    static void waitForAll();

private:
    struct Job {
        Write write;
        std::vector<Finished> finished;
    };
    struct Outcome {
        StoreError error;
        std::vector<Finished> finished;
    };

    void runJobs();
    void reportOutcomes();
    void postReport();

    mutable std::mutex m_mutex;
    std::condition_variable m_changed;
    std::deque<Job> m_waiting;
    std::deque<Outcome> m_outcomes;
    bool m_writing = false;
    bool m_stopping = false;
    std::thread m_thread;
    QObject m_reporter; // lives on the main thread; queued reports die with it
};
