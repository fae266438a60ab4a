// Built into the test programs that start programs, under ThreadSanitizer only. Qt starts a program with
// clone(CLONE_VM | CLONE_VFORK), its child running in the test process's own memory until the exec;
// ThreadSanitizer's clone takes that for a fork and so marks the test process itself as the child of a
// multi-threaded fork, which it stops at the next thread it starts ("starting new threads after
// multi-threaded fork is not supported"). This clone is the C library's own, unseen by the sanitizer: the
// child does nothing but exec (or report that it could not), and the test process goes on as it was.
#include <cerrno>
#include <cstdarg>
#include <dlfcn.h>
#include <sys/types.h>

extern "C" int clone(int (*run)(void*), void* stack, int flags, void* argument, ...) {
    using Clone = int (*)(int (*)(void*), void*, int, void*, ...);
    static const Clone system = [] {
        void* library = ::dlopen("libc.so.6", RTLD_NOW | RTLD_NOLOAD);
        return library != nullptr ? reinterpret_cast<Clone>(::dlsym(library, "clone")) : nullptr;
    }();
    va_list rest;
    va_start(rest, argument);
    pid_t* parentThread = va_arg(rest, pid_t*);
    void* threadStorage = va_arg(rest, void*);
    pid_t* childThread = va_arg(rest, pid_t*);
    va_end(rest);
    if (system == nullptr) {
        errno = ENOSYS;
        return -1;
    }
    return system(run, stack, flags, argument, parentThread, threadStorage, childThread);
}
