#pragma once

// Returns at once; a thread of its own then hands the memory the program has freed back to the
// system. The allocator keeps what a thread frees for that thread's later use: after a page's season
// was built and dropped on workers, that is memory the program holds but no longer needs. A call while
// one is still under way does nothing.
void returnFreedMemoryInBackground();
