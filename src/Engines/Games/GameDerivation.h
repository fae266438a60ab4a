#pragma once

#include "SeasonIndex.h"

#include <QSet>
#include <QString>
#include <vector>

// A game's result after its lines were edited on the page that edits lines: derived in memory from
// every pitching line of the game, both clubs' lines included. A game's date is never changed here;
// its home and visitor neither.

// Team A is the club whose lines the user edits. The score against team A is the runs its pitchers
// allowed (0 when none remain), team A's own score the runs the other club's pitchers allowed (0 when
// none), each put where the game names team A (winner or loser, home or visitor). Winner, loser and the
// pitchers of record follow the decisions of the lines in list order; a pitcher whose decision is gone
// is no longer named, while winner and loser stay as they are when no line has a decision.
void deriveGameResult(Game& game, const std::vector<const PitcherGame*>& lines, const QString& teamA);

// No winner, loser, scores or pitchers of record: the game has not been played as far as the lines tell.
void clearGameResult(Game& game);

// Re-derives every game of the list whose ID is marked; a marked game that no line of the season names
// any more gets its result cleared instead. Returns the IDs of those games, in list order. Lines are
// read through the index, which must describe the season as it stands now.
std::vector<QString> rederiveMarkedGames(std::span<const GamePtr> games, const QSet<QString>& marked,
                                         const SeasonIndex& season, const QString& teamA);
