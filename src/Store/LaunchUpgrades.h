#pragma once

class myCoreData;

// Brings a store written by earlier layouts of the data up to the current one. Each step runs once
// per user (a user-defaults flag records it), and each decides from the data itself what still needs
// upgrading, so a store already in the current layout is left as it is even when the flags are gone.

// Runs the steps whose flags are absent, setting up the store through myDatabase (the delegate's own
// data-access object) first when no context is set up yet; then gives "ListFormat" its default.
void runStartupUpgrades(myCoreData& myDatabase);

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
