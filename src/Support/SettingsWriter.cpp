/*
 * Callers' changes merge under m_mutex into m_waiting and raise m_asked; a thread, started on the
 * first change, takes the whole pending batch, applies and syncs it outside the lock, then sets
 * m_synced to the count it took. flush waits on m_written for m_synced to reach the count at its
 * call. stop lets the thread write what is pending, waits at most StopBound, then sets m_stopped,
 * after which ask writes on the caller's thread.
 */
#include "SettingsWriter.h"

#include <QCoreApplication>
#include <QSettings>
#include <utility>

SettingsWriter::SettingsWriter(QString organization, QString application)
    : m_organization(std::move(organization)), m_application(std::move(application)) {}

SettingsWriter::~SettingsWriter() {
    stop();
}

void SettingsWriter::write(const QString& key, const Value& value) {
    ask({false, {{key, value}}});
}

void SettingsWriter::clear() {
    ask({true, {}});
}

void SettingsWriter::ask(const Batch& change) {
    std::unique_lock lock(m_mutex);
    // Stopped: no thread takes changes, so the caller applies and syncs, with the lock released
    // first so other callers do not wait on the disk.
    if (m_stopped) {
        lock.unlock();
        QSettings settings(m_organization, m_application);
        apply(settings, change);
        settings.sync();
        return;
    }
    // A clear drops changes not yet taken, as the file is cleared first; for one key the last
    // value wins, so write a=1 then a=2 before a sync writes only 2.
    if (change.clearFirst)
        m_waiting = Batch{true, {}};
    for (auto entry = change.changes.cbegin(); entry != change.changes.cend(); ++entry)
        m_waiting.changes.insert(entry.key(), entry.value());
    ++m_asked;
    if (!m_thread.joinable())
        m_thread = std::thread([this] { run(); });
    m_wake.notify_one();
}

void SettingsWriter::flush() {
    std::unique_lock lock(m_mutex);
    // Only changes asked before this call are waited for; a stop also ends the wait, written or
    // not.
    const quint64 asked = m_asked;
    m_written.wait(lock, [&] { return m_stopped || m_synced >= asked; });
}

bool SettingsWriter::flushWithin(std::chrono::milliseconds bound) {
    std::unique_lock lock(m_mutex);
    const quint64 asked = m_asked;
    return m_written.wait_for(lock, bound, [&] { return m_stopped || m_synced >= asked; });
}

void SettingsWriter::stop() {
    std::unique_lock lock(m_mutex);
    if (m_stopped)
        return;
    m_stopping = true;
    m_wake.notify_one();
    const bool ended = !m_thread.joinable() ||
                       m_written.wait_for(lock, StopBound, [&] { return m_ended; });
    // Set even when the thread has not ended, so waiting flushes return.
    m_stopped = true;
    m_written.notify_all();
    lock.unlock();
    if (!m_thread.joinable())
        return;
    if (ended)
        m_thread.join();
    else
        m_thread.detach(); // blocked in the system: it ends with the process
}

void SettingsWriter::setSyncGate(std::function<void()> gate) {
    std::lock_guard lock(m_mutex);
    m_syncGate = std::move(gate);
}

void SettingsWriter::run() {
    // This thread's own settings object: the file's values are shared by every settings object of
    // the process, so the one sync here writes them all.
    QSettings settings(m_organization, m_application);
    std::unique_lock lock(m_mutex);
    for (;;) {
        m_wake.wait(lock, [&] { return m_stopping || m_synced != m_asked; });
        // Ends only when nothing is pending, so a stop still writes every change asked before it.
        if (m_synced == m_asked) {
            m_ended = true;
            m_written.notify_all();
            return;
        }
        // Taking the batch empties m_waiting, so changes arriving during this sync gather for the
        // next.
        const Batch batch = std::exchange(m_waiting, Batch());
        const quint64 taken = m_asked;
        const std::function<void()> gate = m_syncGate;
        lock.unlock();
        apply(settings, batch);
        if (gate)
            gate();
        settings.sync();
        // The object asks its thread's event loop for a sync of its own after each change; this
        // thread has none, and has just synced.
        QCoreApplication::removePostedEvents(&settings, QEvent::UpdateRequest);
        lock.lock();
        // Every change merged into this batch is counted synced by this one sync.
        m_synced = taken;
        m_written.notify_all();
    }
}

void SettingsWriter::apply(QSettings& settings, const Batch& batch) {
    if (batch.clearFirst)
        settings.clear();
    for (auto change = batch.changes.cbegin(); change != batch.changes.cend(); ++change) {
        if (change.value())
            settings.setValue(change.key(), *change.value());
        else
            settings.remove(change.key());
    }
}
