#pragma once

#include <QHash>
#include <QString>
#include <QVariant>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <optional>
#include <thread>

class QSettings;

// Writes a settings file on a thread of its own, so that whoever stores a preference never waits for
// the disk: each change is applied and synced there (the file replaced and flushed to the disk), and
// the changes that arrive while one sync runs go together into the next.
class SettingsWriter {
public:
    using Value = std::optional<QVariant>; // nullopt: the key goes

    SettingsWriter(QString organization, QString application);
    // Writes what was asked for, then stops.
    ~SettingsWriter();
    SettingsWriter(const SettingsWriter&) = delete;
    SettingsWriter& operator=(const SettingsWriter&) = delete;

    void write(const QString& key, const Value& value);
    void clear();
    // Blocks until every change asked for so far is in the file.
    void flush();
    // The same, waiting at most `bound` (the settings' folder may be on a share that stopped
    // answering): whether they are in the file.
    bool flushWithin(std::chrono::milliseconds bound);
    // Writes what was asked for and ends the thread; later changes are written at once by the caller.
    // Runs when the application object goes, before the settings' own machinery does. A sync that does
    // not end within StopBound is left to itself: the process's end does not wait for a silent share.
    void stop();
    static constexpr std::chrono::milliseconds StopBound{2'000};

    // Test seam: gate runs on the writing thread before each sync, so a test can hold the sync.
    void setSyncGate(std::function<void()> gate);

private:
    struct Batch {
        bool clearFirst = false;
        QHash<QString, Value> changes;
    };

    void ask(const Batch& change);
    void run();
    static void apply(QSettings& settings, const Batch& batch);

    const QString m_organization;
    const QString m_application;
    std::mutex m_mutex;
    std::condition_variable m_wake;    // a change was asked for, or the writer is to stop
    std::condition_variable m_written; // a sync ended
    Batch m_waiting;
    quint64 m_asked = 0;  // changes asked for so far
    quint64 m_synced = 0; // of them, those in the file
    bool m_stopping = false;
    bool m_stopped = false;
    bool m_ended = false; // the thread has nothing more to do
    std::function<void()> m_syncGate;
    std::thread m_thread;
};
