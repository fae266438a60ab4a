#include "SystemCalls.h"

#include <atomic>
#include <cerrno>
#include <chrono>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <memory>
#include <thread>
#include <unistd.h>

// A try the program leaves to itself (a recovery write in a folder that went silent) may hold the table
// and be inside one of its calls when the test that replaced it ends.
namespace {

// A call of the test's that refuses, holding what a test's call captures.
int refused(const std::shared_ptr<int>&) {
    errno = EPERM;
    return -1;
}

} // namespace

TEST(ReplacedSystemCalls, ItsEndWaitsForACallInsideIt) {
    std::atomic<bool> inside{false};
    std::atomic<bool> returned{false};
    std::thread attempt;
    {
        ReplacedSystemCalls calls;
        calls->faccessat = [&](int, const char*, int, int) {
            inside = true;
            // Long enough that an end that does not wait would come first.
            std::this_thread::sleep_for(std::chrono::milliseconds(300));
            returned = true;
            return 0;
        };
        attempt = std::thread([held = &systemCalls()] { held->faccessat(AT_FDCWD, "/", F_OK, 0); });
        while (!inside)
            std::this_thread::yield();
    }
    EXPECT_TRUE(returned) << "the replacement ended while its call was still running";
    attempt.join();
}

TEST(ReplacedSystemCalls, ATableHeldPastItsEndReachesTheCallsBeneath) {
    const auto captured = std::make_shared<int>(0);
    const SystemCalls* held = nullptr;
    {
        ReplacedSystemCalls outer;
        outer->faccessat = [](int, const char*, int, int) {
            errno = EACCES;
            return -1;
        };
        {
            ReplacedSystemCalls inner;
            inner->faccessat = [captured](int, const char*, int, int) { return refused(captured); };
            held = &systemCalls();
            ASSERT_EQ(held->faccessat(AT_FDCWD, "/", F_OK, 0), -1);
            EXPECT_EQ(errno, EPERM);
        }
        EXPECT_EQ(captured.use_count(), 1) << "what the test's call held is let go of at its end";
        EXPECT_EQ(held->faccessat(AT_FDCWD, "/", F_OK, 0), -1) << "the table beneath answers";
        EXPECT_EQ(errno, EACCES);
    }
    EXPECT_EQ(held->faccessat(AT_FDCWD, "/", F_OK, 0), 0) << "the system answers once every test's ended";
}
