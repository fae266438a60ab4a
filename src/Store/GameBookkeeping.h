#pragma once

#include "Game.h"
#include "PitcherGame.h"
#include "PitchingDecision.h"

#include <QDateTime>
#include <QHash>
#include <QString>
#include <optional>
#include <vector>

// Game results are derived from the pitching lines, never entered. Recording or changing a line marks
// its game (creating it on first use); updateChangedGames later re-derives or deletes every marked
// game. All of it works on the app-wide lists through globalDatabase, on the main thread.

// Marks the loaded game with this number as changed, or creates, stores (unsaved) and marks a new
// one, asking the user which team plays at home.
void findOrCreateGame(qint64 gameNumber, const QString& teamID, const QString& opponentID,
                      const QString& seasonID);

// Re-derives every changed game that still has loaded lines, deletes every changed game that no stored
// line refers to any more, empties changedGameIDs and saves once.
void updateChangedGames();

// Re-derives one loaded game from the loaded pitching lines, writes it back and saves. Team A (the
// first line's team) gives the other side's score; team A's own score comes from the other side's
// lines the store still holds, so it follows deleted lines too.
void FillGameResult(const QString& gameID);

// Whether a stored hitting or pitching line (unsaved work included) refers to the game. A failed
// count answers true: deleting a game that still has lines would be far worse than keeping an empty one.
bool storeHoldsLinesOf(const QString& gameID);

// Deletes the stored game and takes it out of loadedGames and its rows at the position (not saved).
void deleteGameAt(qsizetype position, const QString& gameID);

// A new game of a season for a game number and date, with teams and results not set; stores nothing.
GamePtr makeGameForLine(const QString& seasonID, qint64 gameNumber, const QDateTime& date);

// Rules shared with the launch-time re-derivation of whole seasons.


// Scores from the runs each side's pitchers allowed: team A's runs allowed are the other side's
// score, the other side's runs allowed team A's, each put where the game names team A (winner or
// loser, home or visitor). Without a count for the other side, team A's own scores stay as they are.
void setScoresOfSides(Game& game, const QString& teamA, qint64 allowedByA,
                      std::optional<qint64> allowedByOther);

// The loaded pitching lines by game reference, each game's lines in list order. A reference is one
// game ID (or "Undefined"), so grouping by the whole reference finds every game's lines in one pass.
using PitchingLinesByGame = QHash<QString, std::vector<PitcherGamePtr>>;
PitchingLinesByGame pitchingLinesByGame();
