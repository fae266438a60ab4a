#include "EndThroughExit.h"

#include "AppDelegate.h"

#include <QCoreApplication>
#include <QThread>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <dlfcn.h>

namespace {

// A plain pointer, constant-initialized: nothing the C library's end destroys.
std::atomic<AppDelegate*> delegateAtExit{nullptr};

// Only the window's thread may touch the pages and the store; once only (a second exit() on the way, as
// a handler that ends the process again, goes straight on).
void keepChangesBeforeTheEnd() {
    AppDelegate* delegate = delegateAtExit.exchange(nullptr);
    if (delegate == nullptr || QCoreApplication::instance() == nullptr ||
        QThread::currentThread() != QCoreApplication::instance()->thread())
        return;
    delegate->bringRecoveryUpToDate(RecoveryAtExitBound);
}

using ExitFunction = void (*)(int);

} // namespace

void keepChangesAtExit(AppDelegate* delegate) {
    delegateAtExit.store(delegate);
}

// Exported (see src/App/CMakeLists.txt) so that the calls of the libraries the program loads, Qt's
// platform plugin among them, reach it. The C library's own exit() does the rest.
extern "C" [[noreturn]] void exit(int status) noexcept {
    keepChangesBeforeTheEnd();
    const auto next = reinterpret_cast<ExitFunction>(dlsym(RTLD_NEXT, "exit"));
    if (next != nullptr)
        next(status);
    std::fflush(nullptr);
    std::_Exit(status);
}
