#pragma once

#include <chrono>
#include <functional>

// Runs work on a thread of its own and waits for it at most `bound`: true where it ended in time.
// Work that has not ended goes on alone, holding what it captured (copy what it needs), and is never
// waited for again: a call on a network share that stopped answering may never return, and the
// process's end must not wait for it.
bool finishedWithin(std::function<void()> work, std::chrono::milliseconds bound);
