#pragma once

#include "XmlStoreWriter.h"

#include <QString>
#include <QStringList>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>

// The one writer of a store's recovery file: writes the whole store, as it stood when a snapshot was
// taken, on a thread of its own, and removes the file once a save holds every change it held. A
// snapshot given while another is written waits for it and replaces any that waits: only the newest
// goes to disk. Nothing here waits on the store's folder, and the window's thread only hands over.
// What it believes is on disk stays true: a write that fails leaves the file before it (or the one it
// put in its place, where it failed once named), and a failure is kept to be told once, and again only
// after a write has succeeded since or a save has held every change the failed writes were to keep. Any
// thread may say a save holds every change (saved).
class RecoveryWriter {
public:
    // Writes the snapshot into the recovery file, replacing the one before: its path, or empty and
    // *reason; a path with *reason where it failed once the file had its name. Runs on the writer's
    // thread.
    // `changes`: the change count the snapshot holds, which the file records as its write.
    using WriteFile = std::function<QString(std::shared_ptr<const XmlStoreWriter::Snapshot> snapshot,
                                            const QStringList& extendsMarks, quint64 changes, QString* reason)>;
    // Removes the file written last (its path given, empty where none is known). Runs on the writer's thread.
    using RemoveFile = std::function<void(const QString& file)>;

    // The writer's clock, for the time writes take and the moment one failed (a test's own, or the system's).
    using Clock = std::function<std::chrono::steady_clock::time_point()>;
    static std::chrono::steady_clock::time_point steadyNow() { return std::chrono::steady_clock::now(); }

    RecoveryWriter(WriteFile write, RemoveFile remove, Clock clock = steadyNow);
    // Waits for the write in hand, if any: it writes to the local disk, each folder bounded.
    ~RecoveryWriter();
    RecoveryWriter(const RecoveryWriter&) = delete;
    RecoveryWriter& operator=(const RecoveryWriter&) = delete;

    // The store as it stood at change count `changes`, holding every change of the store files whose
    // marks are extendsMarks.
    void write(std::shared_ptr<const XmlStoreWriter::Snapshot> snapshot, QStringList extendsMarks, quint64 changes);
    // A save holds every change up to savedChanges: a snapshot waiting that holds no more is dropped,
    // and the file goes unless a later one is to be written.
    void saved(quint64 savedChanges);
    // Waits until nothing is left to write or remove, at most `bound`: whether it is so.
    bool waitUntilIdle(std::chrono::milliseconds bound);
    // Where the file on disk is; empty where none was written, or it was removed.
    QString fileOnDisk() const;
    // The change count the file on disk holds; 0 where there is none.
    quint64 changesOnDisk() const;
    // A change count a write is asked for or in hand, or the file on disk holds: no need to ask again.
    quint64 changesAskedFor() const;
    // The longest of the last few writes (from its start to its outcome) and the write in hand, so far;
    // none before the first write starts.
    std::optional<std::chrono::milliseconds> writeTime() const;
    // Why the writes fail, once: after the first failed write since the writer began, a write last
    // succeeded or a save held every change the failed writes were to keep; never again until then.
    std::optional<QString> failureToTell();
    // The writes that failed in a row, since the same moments: how many, and when the last one ended.
    struct FailedWrites {
        int inARow = 0;
        std::chrono::steady_clock::time_point lastEnded;
    };
    // None where there are none.
    std::optional<FailedWrites> failedWrites() const;

private:
    // The last writes whose longest spaces the next: one fast write among slow ones does not shorten it.
    static constexpr std::size_t RecentWrites = 4;
    struct Job {
        std::shared_ptr<const XmlStoreWriter::Snapshot> snapshot;
        QStringList extendsMarks;
        quint64 changes = 0;
    };
    void run();
    // Under the lock: no failure is left to tell or to space the next try by.
    void forgetFailures();

    const WriteFile m_writeFile;
    const RemoveFile m_removeFile;
    const Clock m_now;
    mutable std::mutex m_mutex;
    std::condition_variable m_changed;
    std::optional<Job> m_waiting;
    quint64 m_inHand = 0; // the changes of the job being written, 0 when none
    bool m_removeWanted = false;
    bool m_busy = false;
    bool m_stopping = false;
    quint64 m_onDisk = 0;
    QString m_file;
    std::deque<std::chrono::milliseconds> m_recentTook;
    std::optional<std::chrono::steady_clock::time_point> m_inHandSince;
    std::optional<QString> m_failure; // waiting to be told
    bool m_failureTold = false;       // since the last write that succeeded or save that held them
    FailedWrites m_failed;
    quint64 m_failedChanges = 0; // the most changes a write of those failed was to keep
    quint64 m_savedUpTo = 0;     // the most changes a save held
    std::thread m_thread;
};
