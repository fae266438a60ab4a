/*
 * On glibc only, a detached thread trims the heap; the atomic flag allows one trim at a time.
 */
#include "FreedMemory.h"

#include <atomic>
#include <thread>

#ifdef __GLIBC__
#include <malloc.h>
#endif

void returnFreedMemoryInBackground() {
#ifdef __GLIBC__
    static std::atomic<bool> underWay{false};
    if (underWay.exchange(true))
        return;
    std::thread([] {
        malloc_trim(0);
        underWay = false;
    }).detach();
#endif
}
