#pragma once

#include <QString>
#include <functional>

// What a save asks of the store's lock file, which the program holds (the object store knows nothing
// of how): whether the lock at its path is still this copy's, right before the save puts its file in
// place (in the folder's turn), and after the folder's mount went away and came back. A lock removed
// by hand, or taken by another copy through a file system whose exclusive create is not exclusive,
// would otherwise let two copies save over each other.
enum class LockStanding {
    Ours,        // the lock file at its path holds this copy's lines (held again through its path where
                 // the mount it was held on went away)
    TakenAgain,  // nothing stood at its path, and this copy took the lock again as at a start
    Missing,     // nothing stands at its path, and this copy was not to take it again
    Another,     // another copy's lock stands at its path, or took it as this copy tried to take it again
    Unreachable  // the lock's folder does not answer, or the lock could not be read or made (reason)
};

struct LockCheck {
    LockStanding standing = LockStanding::Ours;
    QString reason{};
};

// mayTakeAgain: where nothing stands at the lock's path, take the lock again as at a start
// (TakenAgain, or Another where another copy has it by then); otherwise answer Missing.
// Called on the thread that writes the store, never at the same time as another call.
using StoreLockChecker = std::function<LockCheck(bool mayTakeAgain)>;
