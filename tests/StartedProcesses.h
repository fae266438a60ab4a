#pragma once

// Processes a test starts without forking its own: the test process runs many threads, and a fork of it
// may run nothing in the child but an exec (another thread may hold a lock the child would need, and
// ThreadSanitizer stops a child that goes on). So each is a program started through posix_spawn: a
// system tool, or the test program itself, which the arguments below stop before it runs any test.
#include <cerrno>
#include <climits>
#include <spawn.h>
#include <string>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

extern char** environ;

// The test program's arguments that make it a process the tests name (TestMain): one that waits until
// killed, or one that ends at once.
inline constexpr char WaitUntilKilledArgument[] = "--qv-wait-until-killed";
inline constexpr char EndAtOnceArgument[] = "--qv-end-at-once";

// The program at `path` started with `arguments` (its name first), in this process's environment: its
// number, or -1 with errno set.
inline pid_t startedProgram(const std::string& path, const std::vector<std::string>& arguments) {
    std::vector<char*> argv;
    for (const std::string& argument : arguments)
        argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);
    pid_t started = -1;
    const int failure = ::posix_spawn(&started, path.c_str(), nullptr, nullptr, argv.data(), environ);
    if (failure != 0) {
        errno = failure;
        return -1;
    }
    return started;
}

// The test program itself, as the system names it.
inline std::string testProgramPath() {
    char target[PATH_MAX];
    const ssize_t length = ::readlink("/proc/self/exe", target, sizeof target);
    return length > 0 ? std::string(target, size_t(length)) : std::string();
}

// The test program started as a process that only `argument` (above) says what it does: its number.
inline pid_t startedTestProgram(const char* argument) {
    const std::string path = testProgramPath();
    return startedProgram(path, {path, argument});
}

// The program's exit status where it ran and ended by itself; -1 where it could not start or was ended
// by a signal.
inline int exitStatusOf(const std::string& path, const std::vector<std::string>& arguments) {
    const pid_t started = startedProgram(path, arguments);
    int status = 0;
    if (started < 0 || ::waitpid(started, &status, 0) != started || !WIFEXITED(status))
        return -1;
    return WEXITSTATUS(status);
}

// A process of the test program that has ended and been reaped: its number names no process now (until
// the system gives it anew).
inline pid_t anEndedProcess() {
    const pid_t ended = startedTestProgram(EndAtOnceArgument);
    if (ended > 0)
        ::waitpid(ended, nullptr, 0);
    return ended;
}
