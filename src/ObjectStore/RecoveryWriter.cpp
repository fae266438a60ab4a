/*
 * Runs recovery writes and removals on one background thread fed through a single waiting slot.
 * write and saved only change state under m_mutex and wake the thread; run takes the newest job or
 * a wanted removal, drops the lock for the slow file call, then records the outcome. Every wait
 * and query takes the same mutex. The destructor stops the thread only after the slot and any
 * wanted removal are drained.
 */
#include "RecoveryWriter.h"

#include <algorithm>
#include <utility>

// m_thread is the last member declared, so run starts only after every other member is
// constructed.
RecoveryWriter::RecoveryWriter(WriteFile write, RemoveFile remove, Clock clock)
    : m_writeFile(std::move(write)), m_removeFile(std::move(remove)), m_now(std::move(clock)),
      m_thread([this] { run(); }) {}

// run returns only once nothing waits and no removal is wanted, so the join also waits for a
// queued job, not just the one in hand.
RecoveryWriter::~RecoveryWriter() {
    {
        const std::lock_guard lock(m_mutex);
        m_stopping = true;
    }
    m_changed.notify_all();
    m_thread.join();
}

void RecoveryWriter::write(std::shared_ptr<const XmlStoreWriter::Snapshot> snapshot, QStringList extendsMarks,
                           quint64 changes) {
    {
        const std::lock_guard lock(m_mutex);
        // Overwrites any job not yet taken, and the older snapshot is dropped unwritten. A removal
        // asked for earlier is cancelled, since the newer file will replace it.
        m_waiting = Job{std::move(snapshot), std::move(extendsMarks), changes};
        m_removeWanted = false;
    }
    m_changed.notify_all();
}

void RecoveryWriter::saved(quint64 savedChanges) {
    {
        const std::lock_guard lock(m_mutex);
        // Suppose saved(10) arrives with the file on disk at 8 and nothing waiting or in hand: the
        // file is to go. With a write of 12 in hand, it is kept. With no file at all, nothing is
        // wanted.
        if (m_waiting && m_waiting->changes <= savedChanges)
            m_waiting.reset();
        // A file of later changes, on disk or in hand, is kept; one of no more is removed once written.
        m_removeWanted = !m_waiting && m_inHand <= savedChanges && m_onDisk <= savedChanges &&
                         (m_onDisk != 0 || m_inHand != 0);
        m_savedUpTo = std::max(m_savedUpTo, savedChanges);
        // What the failed writes were to keep is in the store file now: a later failure is news again.
        if (m_failed.inARow > 0 && m_failedChanges <= savedChanges)
            forgetFailures();
    }
    m_changed.notify_all();
}

bool RecoveryWriter::waitUntilIdle(std::chrono::milliseconds bound) {
    std::unique_lock lock(m_mutex);
    // The predicate is checked under the lock. notify_all at the end of each loop in run wakes
    // this wait.
    return m_changed.wait_for(lock, bound, [this] { return !m_busy && !m_waiting && !m_removeWanted; });
}

QString RecoveryWriter::fileOnDisk() const {
    const std::lock_guard lock(m_mutex);
    return m_onDisk ? m_file : QString();
}

quint64 RecoveryWriter::changesAskedFor() const {
    const std::lock_guard lock(m_mutex);
    // Zero where nothing is waiting, in hand or on disk.
    return std::max({m_onDisk, m_inHand, m_waiting ? m_waiting->changes : 0});
}

quint64 RecoveryWriter::changesOnDisk() const {
    const std::lock_guard lock(m_mutex);
    return m_onDisk;
}

std::optional<std::chrono::milliseconds> RecoveryWriter::writeTime() const {
    const std::lock_guard lock(m_mutex);
    std::optional<std::chrono::milliseconds> longest;
    if (!m_recentTook.empty())
        longest = *std::max_element(m_recentTook.begin(), m_recentTook.end());
    // A slow write still running counts from its start, so writeTime grows while it hangs.
    if (m_inHandSince)
        longest = std::max(longest.value_or(std::chrono::milliseconds(0)),
                           std::chrono::duration_cast<std::chrono::milliseconds>(m_now() - *m_inHandSince));
    return longest;
}

std::optional<RecoveryWriter::FailedWrites> RecoveryWriter::failedWrites() const {
    const std::lock_guard lock(m_mutex);
    return m_failed.inARow > 0 ? std::optional(m_failed) : std::nullopt;
}

void RecoveryWriter::forgetFailures() {
    m_failed = {};
    m_failedChanges = 0;
    m_failureTold = false;
    m_failure.reset();
}

std::optional<QString> RecoveryWriter::failureToTell() {
    const std::lock_guard lock(m_mutex);
    return std::exchange(m_failure, std::nullopt);
}

void RecoveryWriter::run() {
    std::unique_lock lock(m_mutex);
    for (;;) {
        // A waiting job goes before a wanted removal, even when stopping.
        m_changed.wait(lock, [this] { return m_stopping || m_waiting || m_removeWanted; });
        if (!m_waiting && !m_removeWanted)
            return; // stopping with nothing left
        m_busy = true;
        if (m_waiting) {
            Job job = std::move(*m_waiting);
            m_waiting.reset();
            m_inHand = job.changes;
            const auto started = m_now();
            m_inHandSince = started;
            // The lock is dropped for the file call, so write, saved and the queries never wait on
            // the disk.
            lock.unlock();
            QString reason;
            const QString file = m_writeFile(std::move(job.snapshot), job.extendsMarks, job.changes, &reason);
            const auto ended = m_now();
            const auto took = std::chrono::duration_cast<std::chrono::milliseconds>(ended - started);
            lock.lock();
            m_inHand = 0;
            m_inHandSince.reset();
            m_recentTook.push_back(took);
            if (m_recentTook.size() > RecentWrites)
                m_recentTook.pop_front();
            // A file that took the name holds these changes whatever failed after: the one before is gone.
            if (!file.isEmpty()) {
                m_onDisk = job.changes;
                m_file = file;
                forgetFailures();
            } else if (job.changes > m_savedUpTo) { // else a save holds them: nothing is lost
                ++m_failed.inARow;
                m_failed.lastEnded = ended;
                m_failedChanges = std::max(m_failedChanges, job.changes);
                if (!m_failureTold) {
                    m_failure = reason;
                    m_failureTold = true;
                }
            }
        } else {
            // The flag is cleared before unlocking, so a write or saved arriving meanwhile can set
            // it again. m_file is copied because it may change once the lock is released.
            m_removeWanted = false;
            const QString file = m_file;
            lock.unlock();
            m_removeFile(file);
            lock.lock();
            m_onDisk = 0;
            m_file.clear();
        }
        m_busy = false;
        m_changed.notify_all();
    }
}
