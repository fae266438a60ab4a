#pragma once

#include <QStringList>

class ManagedObjectContext;
class myCoreData;

// Brings a store written by earlier layouts of the data up to the current one. Each step runs once
// per user (a user-defaults flag records it), and each decides from the data itself what still needs
// upgrading, so a store already in the current layout is left as it is even when the flags are gone.

// Runs the steps whose flags are absent, setting up the store through myDatabase (the delegate's own
// data-access object) first when no context is set up yet; then gives "ListFormat" its default. A
// step's flag is recorded once the file holds its work: when the saves the steps handed to the
// store's thread have been written (the context reports them on this thread).
void runStartupUpgrades(myCoreData& myDatabase);

// What was read of the store before it was handed to the main thread: the pending steps found to
// change nothing there, which then only record their flags.
struct LaunchUpgradePlan {
    QStringList unchangingSteps;
};
// The flags of the steps still to run (main thread: they are user defaults).
QStringList pendingStartupUpgrades();
// On the thread that opened the context, before anyone else sees it: reads the rows (touching no
// app-wide list) to find which of the pending steps (flags) would change nothing. The costly steps
// are decided here; a step that may change the store, and every step after it, run as usual.
LaunchUpgradePlan planStartupUpgrades(ManagedObjectContext& context, const QStringList& pending);
// runStartupUpgrades, skipping the work of the steps the plan found unchanging.
void runStartupUpgrades(myCoreData& myDatabase, const LaunchUpgradePlan& plan);

// Step 1: lines of the old layout carry their own identifier in "game_id"; it moves to "id". Saves.
void moveGameIDsToLineIDs();
// Step 1: one game per game number of each season's pitching lines not linked to a game yet. Saves.
void buildGamesFromLines();
// Step 2: links every line without a game to the season's game of its number, making missing games.
void FillGameFromLines();
// Step 2: derives, from both sides' pitching lines, the result of every game built from lines that
// has none yet; games the pages made keep theirs. Saves.
void FillGameResults();
// Step 3: players in playersCD without a season take the season of their team. Saves.
void fillPlayerSeasonIDs();
// Step 4: every player in playersCD becomes active. Saves.
void activateAllFetchedPlayers();
