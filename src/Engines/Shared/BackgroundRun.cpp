#include "BackgroundRun.h"

#include "FreedMemory.h"

#include <QDeadlineTimer>
#include <QMetaObject>
#include <QThread>

namespace {

// Long enough not to spin, short enough that a cancelled pause ends at once for the user.
constexpr int kPauseSlice = 20;

} // namespace

void BackgroundRun::Progress::report(const QString& text, int value) const {
    m_run->post(m_state, [run = m_run, text, value] { emit run->progress(text, value); });
}

bool BackgroundRun::Progress::cancelled() const {
    return m_state->cancelled.load();
}

void BackgroundRun::Progress::pause(int milliseconds) const {
    const QDeadlineTimer deadline(milliseconds);
    while (!cancelled() && !deadline.hasExpired())
        QThread::msleep(static_cast<unsigned long>(qMin<qint64>(kPauseSlice, deadline.remainingTime())));
}

BackgroundRun::BackgroundRun(QObject* parent) : QObject(parent) {}

BackgroundRun::~BackgroundRun() {
    cancel();
    // The workers only post to this object; waiting here keeps them from posting to a deleted one.
    for (QFuture<void>& future : m_futures)
        future.waitForFinished();
}

std::shared_ptr<BackgroundRun::Progress::State> BackgroundRun::beginGeneration() {
    if (m_current)
        m_current->cancelled = true;
    m_current = std::make_shared<Progress::State>();
    m_current->generation = ++m_generation;
    m_running = true;
    return m_current;
}

void BackgroundRun::cancel() {
    if (m_current)
        m_current->cancelled = true;
    m_current.reset();
    m_running = false;
}

bool BackgroundRun::isCurrent(const Progress::State& state) const {
    return m_current.get() == &state && !state.cancelled.load();
}

// Queued to the main thread; decided there whether the run is still current, so a start or a cancel
// between the post and its delivery drops it.
void BackgroundRun::post(const std::shared_ptr<Progress::State>& state, std::function<void()> onMainThread) {
    QMetaObject::invokeMethod(
        this,
        [this, state, onMainThread = std::move(onMainThread)] {
            if (isCurrent(*state))
                onMainThread();
        },
        Qt::QueuedConnection);
}

void BackgroundRun::keepFuture(QFuture<void> future) {
    m_futures.removeIf([](const QFuture<void>& f) { return f.isFinished(); });
    m_futures.append(std::move(future));
}

// By now the page has let go of what the result replaced, and the worker of what it built the result
// from: that memory goes back to the system, rather than staying with the worker's allocator (where the
// main thread's next allocations cannot use it) until the page leaves.
void BackgroundRun::delivered(quint64 generation) {
    returnFreedMemoryInBackground();
    emit finished(generation);
}
