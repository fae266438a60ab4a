#pragma once

#include <chrono>

class AppDelegate;

// Qt ends the process with exit() where the display's connection breaks, and libICE's default handler
// where the session manager's does, both from inside the window's loop. The program's own exit() (this
// executable's, which the libraries' calls reach before the C library's) first brings the recovery file
// up to date from the delegate kept here, on the main thread, before the C library destroys anything:
// thread_local objects, function statics and the handlers' objects are all still whole then.
// Keeps `delegate` for that until it is set back to nullptr (the window's loop has returned).
void keepChangesAtExit(AppDelegate* delegate);

// What the end through exit() gives the recovery file's write: it writes to the local disk, each folder
// bounded.
inline constexpr std::chrono::milliseconds RecoveryAtExitBound{8'000};
