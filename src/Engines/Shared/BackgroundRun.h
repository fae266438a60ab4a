#pragma once

#include <QFuture>
#include <QList>
#include <QObject>
#include <QString>
#include <QThreadPool>
#include <QtConcurrent/QtConcurrentRun>

#include <atomic>
#include <memory>
#include <type_traits>
#include <utility>

// Runs a page's computation off the main thread. The page takes a snapshot of its inputs on the main
// thread (copies it owns), an engine function computes from that snapshot on the global thread pool,
// and the result comes back to the main thread through a callback. Each start supersedes the runs
// before it (a generation number): their progress and results are dropped. cancel() (the page leaving,
// the window closing) drops what is still to come. Nothing on the worker touches widgets or the
// app-wide lists; the worker never waits for the main thread, so the destructor can wait for it.
class BackgroundRun : public QObject {
    Q_OBJECT

public:
    // What the worker sees of its run: progress to post, and whether to stop early.
    class Progress {
    public:
        // Posts a progress text and value to the main thread; shown only while this run is current.
        void report(const QString& text, int value) const;
        // True once a newer run started or the run was cancelled: the result would be dropped anyway.
        bool cancelled() const;
        // Waits about `milliseconds` on the worker (a pause the user is meant to see), returning early
        // when the run is cancelled.
        void pause(int milliseconds) const;

    private:
        friend class BackgroundRun;
        struct State;
        Progress(BackgroundRun* run, std::shared_ptr<State> state) : m_run(run), m_state(std::move(state)) {}
        BackgroundRun* m_run;
        std::shared_ptr<State> m_state;
    };

    explicit BackgroundRun(QObject* parent = nullptr);
    // Cancels and waits for every run still on the pool.
    ~BackgroundRun() override;

    // Starts a run: makeSnapshot() now, on the calling (main) thread; compute(snapshot, progress) on the
    // pool; deliver(result) on the main thread when the run is still current. Returns its generation.
    template <typename MakeSnapshot, typename Compute, typename Deliver>
    quint64 start(MakeSnapshot makeSnapshot, Compute compute, Deliver deliver);

    // Drops the progress and the result of every run started so far.
    void cancel();
    // A run is current: started, neither delivered nor cancelled nor superseded.
    bool isRunning() const { return m_running; }
    quint64 generation() const { return m_generation; }

signals:
    // Progress of the current run, on the main thread.
    void progress(const QString& text, int value);
    // The current run delivered its result (after the deliver callback ran).
    void finished(quint64 generation);

private:
    std::shared_ptr<Progress::State> beginGeneration();
    void post(const std::shared_ptr<Progress::State>& state, std::function<void()> onMainThread);
    bool isCurrent(const Progress::State& state) const;
    void keepFuture(QFuture<void> future);
    void delivered(quint64 generation);

    quint64 m_generation = 0;
    bool m_running = false;
    std::shared_ptr<Progress::State> m_current;
    QList<QFuture<void>> m_futures;
};

struct BackgroundRun::Progress::State {
    quint64 generation = 0;
    std::atomic<bool> cancelled{false};
};

template <typename MakeSnapshot, typename Compute, typename Deliver>
quint64 BackgroundRun::start(MakeSnapshot makeSnapshot, Compute compute, Deliver deliver) {
    using Snapshot = std::decay_t<std::invoke_result_t<MakeSnapshot>>;
    using Result = std::decay_t<std::invoke_result_t<Compute, const Snapshot&, const Progress&>>;
    const std::shared_ptr<Progress::State> state = beginGeneration();
    auto snapshot = std::make_shared<const Snapshot>(makeSnapshot());
    keepFuture(
        QtConcurrent::run(QThreadPool::globalInstance(), [this, state, snapshot, compute = std::move(compute),
                                                          deliver = std::move(deliver)]() mutable {
            const Progress progress(this, state);
            auto result = std::make_shared<Result>(compute(*snapshot, progress));
            post(state, [this, state, result, deliver = std::move(deliver)]() mutable {
                m_running = false;
                deliver(std::move(*result));
                delivered(state->generation);
            });
        }));
    return state->generation;
}
