#pragma once

#include "Game.h"
#include "PitcherGame.h"
#include "PitchingDecision.h"

#include <QDateTime>
#include <QHash>
#include <QString>
#include <optional>
#include <vector>

class ManagedObjectContext;

// Game results are derived from the pitching lines, never entered. Recording or changing a line marks
// its game (creating it on first use); updateChangedGames later re-derives or deletes every marked
// game. All of it works on the app-wide lists through globalDatabase, on the main thread.

// Marks the loaded game with this number as changed, or creates, stores (unsaved) and marks a new
// one, asking the user which team plays at home. False when the user cancelled that question: no game
// is created, stored or marked, and the caller records nothing.
bool findOrCreateGame(qint64 gameNumber, const QString& teamID, const QString& opponentID,
                      const QString& seasonID);

// Re-derives every changed game that still has loaded lines. Team A is the game's first loaded pitching
// line's team (the first loaded hitting line's when no pitching line is loaded); both scores follow
// clubScore (GameResult.h). Team A's pitching comes from the loaded lines, everything else from the lines
// the store holds, so the other side follows deleted lines too. A changed game that no stored line refers
// to any more is deleted, unless its season has a schedule file: a scheduled game stays in the schedule
// with its result cleared (clearGameResult), its number, date, home and visitor kept. Empties
// changedGameIDs and saves once. rederiveChangedGames does the same without the save, for a caller
// that saves itself (File > Save).
void updateChangedGames();
void rederiveChangedGames();

// A store taken back from a file written while a page still held the games of its lines unsettled:
// every game with lines whose result or day disagrees with what its lines give is derived again from all
// of them, as settling would leave it (both clubs' scores by clubScore, winner, loser and the pitchers of
// record by the decisions in list order, the day by the lines' days); a game that agrees is left as it is.
// A game without lines that still holds a result (its last line deleted) goes as leaving the page takes
// it: out of a season without a schedule file, where games are made for lines alone, its result cleared in
// one with; one without lines and without a result contradicts nothing and is left as it is. Works on the context's rows alone,
// touching no app-wide list, on the thread that owns the context. The number of games changed; -1 where
// the rows cannot be read.
int settleGamesDisagreeingWithTheirLines(ManagedObjectContext& context);

// The marked games (changedGameIDs) settled in the store's rows alone, while a page that holds them is
// halfway through an action under an open question: the page's lists and marks are left as they are, and
// the page settles them again itself later. By the same rules as above, except that a marked game without
// lines keeps its row, its result cleared: the page may record into it once the question is answered. The
// number of games changed; -1 where the rows cannot be read.
int settleMarkedGamesInTheStore();

// Whether a stored hitting or pitching line (unsaved work included) refers to the game. A failed
// count answers true: deleting a game that still has lines would be far worse than keeping an empty one.
bool storeHoldsLinesOf(const QString& gameID);

// Deletes the stored game and takes it out of loadedGames and its rows at the position (not saved).
void deleteGameAt(qsizetype position);

// A new game of a season for a game number and date, with teams and results not set; stores nothing.
GamePtr makeGameForLine(const QString& seasonID, qint64 gameNumber, const QDateTime& date);

// Rules shared with the launch-time re-derivation of whole seasons.

// Puts the score against team A and team A's own score where the game names team A (winner or loser,
// home or visitor). A score without a value stays as it is.
void setScoresOfSides(Game& game, const QString& teamA, std::optional<qint64> againstA,
                      std::optional<qint64> ofA);

// The loaded pitching lines by game reference, each game's lines in list order. A reference is one
// game ID (or "Undefined"), so grouping by the whole reference finds every game's lines in one pass.
using PitchingLinesByGame = QHash<QString, std::vector<PitcherGamePtr>>;
PitchingLinesByGame pitchingLinesByGame();
