#pragma once

#include <algorithm>
#include <cstddef>
#include <exception>
#include <thread>
#include <vector>

// How many parts the store splits large work into at the most: one per processor, up to eight.
inline size_t maxParallelParts() {
    return std::clamp<size_t>(std::thread::hardware_concurrency(), 1, 8);
}

// Runs work(0) … work(count - 1), each on its own thread, the first on this one. An exception
// on a worker (std::bad_alloc above all) would end the process; instead every part is waited
// for and the first failed part's exception is thrown here. A thread that cannot be started
// leaves its part to this thread.
template <typename Work> void runInParallel(size_t count, const Work& work) {
    std::vector<std::exception_ptr> failures(count);
    const auto guarded = [&](size_t part) {
        try {
            work(part);
        } catch (...) {
            failures[part] = std::current_exception();
        }
    };
    std::vector<std::thread> threads;
    threads.reserve(count);
    for (size_t part = 1; part < count; ++part) {
        try {
            threads.emplace_back(guarded, part);
        } catch (...) {
            guarded(part);
        }
    }
    if (count > 0)
        guarded(0);
    for (std::thread& thread : threads)
        thread.join();
    for (const std::exception_ptr& failure : failures)
        if (failure)
            std::rethrow_exception(failure);
}
