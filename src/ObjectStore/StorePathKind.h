#pragma once

// How a store's path is taken. AsGiven: its links are followed once, when the store is read, and
// from then on the file they led to is read and saved, whatever a link leads to later. Located:
// the path is the file itself, its links followed already (when the program locked it), and no
// link is followed again.
enum class StorePathKind { AsGiven, Located };
