#pragma once

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <future>
#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <thread>

// Runs work on a thread of its own and waits for it no longer than bound. Code under test that waits
// for ever (a turn whose deadline is never reached, a lock that never frees) then fails the test with
// the reason instead of holding the whole suite. Such a thread cannot be stopped, and it still uses
// the test's objects, so the test program ends right after the failure is reported.
inline void endsWithin(std::chrono::seconds bound, const std::string& what, std::function<void()> work) {
    auto ended = std::make_shared<std::promise<void>>();
    std::future<void> done = ended->get_future();
    std::thread([ended, work = std::move(work)] {
        work();
        ended->set_value();
    }).detach();
    if (done.wait_for(bound) == std::future_status::ready)
        return;
    ADD_FAILURE() << what << " did not end within " << bound.count() << " s: it waits for ever";
    std::fflush(nullptr);
    std::_Exit(1);
}
