#include "SaveQueue.h"

#include <QCoreApplication>
#include <QMetaObject>
#include <QThread>
#include <algorithm>

namespace {

std::mutex& queuesMutex() {
    static std::mutex mutex;
    return mutex;
}

std::vector<SaveQueue*>& liveQueues() {
    static std::vector<SaveQueue*> queues;
    return queues;
}

} // namespace

SaveQueue::SaveQueue() {
    // A store may be opened on a worker and handed to the main thread, where contexts live: the
    // reports go there, not to a thread that has ended by the time a save finishes.
    if (const QCoreApplication* application = QCoreApplication::instance())
        m_reporter.moveToThread(application->thread());
    std::lock_guard lock(queuesMutex());
    liveQueues().push_back(this);
}

SaveQueue::~SaveQueue() {
    {
        std::lock_guard lock(queuesMutex());
        std::erase(liveQueues(), this);
    }
    waitUntilIdle();
    {
        std::lock_guard lock(m_mutex);
        m_stopping = true;
    }
    m_changed.notify_all();
    if (m_thread.joinable())
        m_thread.join();
}

void SaveQueue::submit(Write write, Finished finished) {
    {
        std::lock_guard lock(m_mutex);
        if (!m_waiting.empty()) {
            // Not started yet: the newer save writes all it would have written.
            m_waiting.back().write = std::move(write);
            m_waiting.back().finished.push_back(std::move(finished));
        } else {
            m_waiting.push_back({std::move(write), {std::move(finished)}});
        }
        if (!m_thread.joinable())
            m_thread = std::thread([this] { runJobs(); });
    }
    m_changed.notify_all();
}

void SaveQueue::waitUntilIdle() {
    {
        std::unique_lock lock(m_mutex);
        m_changed.wait(lock, [&] { return !m_writing && m_waiting.empty(); });
    }
    reportOutcomes();
}

bool SaveQueue::isWriting() const {
    const std::lock_guard lock(m_mutex);
    return m_writing || !m_waiting.empty();
}

void SaveQueue::waitForAll() {
    std::vector<SaveQueue*> queues;
    {
        std::lock_guard lock(queuesMutex());
        queues = liveQueues();
    }
    for (SaveQueue* queue : queues)
        queue->waitUntilIdle();
}

void SaveQueue::runJobs() {
    std::unique_lock lock(m_mutex);
    for (;;) {
        m_changed.wait(lock, [&] { return m_stopping || !m_waiting.empty(); });
        if (m_waiting.empty())
            return;
        Job job = std::move(m_waiting.front());
        m_waiting.pop_front();
        m_writing = true;
        lock.unlock();
        StoreError error = job.write();
        job.write = nullptr; // the snapshot goes before anyone hears the save is done
        lock.lock();
        m_outcomes.push_back({std::move(error), std::move(job.finished)});
        m_writing = false;
        postReport();
        m_changed.notify_all();
    }
}

void SaveQueue::postReport() {
    QMetaObject::invokeMethod(
        &m_reporter, [this] { reportOutcomes(); }, Qt::QueuedConnection);
}

// One outcome at a time, so that a report which opens a dialog (and with it an event loop
// that may report again) still leaves the outcomes in order.
void SaveQueue::reportOutcomes() {
    for (;;) {
        Outcome outcome;
        {
            std::lock_guard lock(m_mutex);
            if (m_outcomes.empty())
                return;
            outcome = std::move(m_outcomes.front());
            m_outcomes.pop_front();
        }
        for (const Finished& finished : outcome.finished)
            if (finished)
                finished(outcome.error);
    }
}
