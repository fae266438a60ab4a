#include "BoundedCall.h"

#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>

namespace {

struct Progress {
    std::mutex mutex;
    std::condition_variable ended;
    bool done = false;
};

} // namespace

bool finishedWithin(std::function<void()> work, std::chrono::milliseconds bound) {
    // Shared with the thread: whichever of the two goes last frees it.
    const auto progress = std::make_shared<Progress>();
    try {
        std::thread([progress, work = std::move(work)] {
            work();
            const std::lock_guard lock(progress->mutex);
            progress->done = true;
            progress->ended.notify_all();
        }).detach();
    } catch (const std::system_error&) {
        return false; // no thread to be had: nothing ran, and nothing is waited for
    }
    std::unique_lock lock(progress->mutex);
    return progress->ended.wait_for(lock, bound, [&] { return progress->done; });
}
