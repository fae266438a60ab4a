#pragma once

#include <QString>

// Where a save put the store other than in its file.

// Why a save put its file beside the one at its name.
enum class BesideBecause {
    FileChanged, // the file at the name is not the one this copy read or last wrote there
    LockTaken    // another copy holds the store's lock now: nothing of this copy goes to the name
};

// Why a quit's save went beside the file without the folder's turn.
enum class TurnMissed {
    No,           // it had the turn, or the file system gives none
    TimedOut,     // another save, another copy's, held the folder for the whole wait
    FolderRefused // the folder could not be opened or locked: another copy had no part in it
};

// A save that went beside another's file: the file found changed (the store's, or one an earlier
// save put beside it) and the new file beside it. A quit's save that could not have the folder's
// turn goes beside the file without judging it: turnMissed says why in words (for FolderRefused,
// the system's reason alone), missedBecause which way, and nothing was found changed.
// because: the file changed, or another copy holds the store's lock now.
struct SavedBeside {
    QString changedFile;
    QString besideFile;
    QString turnMissed;
    TurnMissed missedBecause = TurnMissed::No;
    BesideBecause because = BesideBecause::FileChanged;
};

// Where a quit's save could not put the store in its folder at all, it writes the whole store into a
// file of its own in a folder elsewhere (XmlStore::setRescueFolder). Its error then says so under
// these keys: the file that holds the store, or why even that failed.
inline const QString RescuedFileKey = QStringLiteral("rescuedFile");
inline const QString RescueFailureKey = QStringLiteral("rescueFailure");
// A quit's save that put the whole store in the store's folder and failed only after (syncing the
// folder) names the file it put there under this key.
inline const QString PlacedFileKey = QStringLiteral("placedFile");
