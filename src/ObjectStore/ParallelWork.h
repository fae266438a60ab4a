#pragma once

#include <algorithm>
#include <cstddef>
#include <thread>
#include <vector>

// How many parts the store splits large work into at the most: one per processor, up to eight.
inline size_t maxParallelParts() {
    return std::clamp<size_t>(std::thread::hardware_concurrency(), 1, 8);
}

// Runs work(0) … work(count - 1), each on its own thread, the first on this one.
template <typename Work> void runInParallel(size_t count, const Work& work) {
    std::vector<std::thread> threads;
    for (size_t part = 1; part < count; ++part)
        threads.emplace_back(work, part);
    if (count > 0)
        work(0);
    for (std::thread& thread : threads)
        thread.join();
}
