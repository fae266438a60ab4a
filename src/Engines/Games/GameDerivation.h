#pragma once

#include "GameResult.h"
#include "SeasonIndex.h"

#include <QSet>
#include <QString>
#include <vector>

// A game's result after its lines were edited on the page that edits lines: derived in memory from
// every line of the game, both clubs' lines included. A game's date is never changed here;
// its home and visitor neither.

// Team A is the club whose lines the user edits; the other club is every other team with lines in the
// game. Each side's score follows clubScore (GameResult.h), put where the game names team A (winner or
// loser, home or visitor). Winner, loser and the pitchers of record follow the decisions of the pitching
// lines in list order; a pitcher whose decision is gone is no longer named, while winner and loser stay
// as they are when no line has a decision. clearGameResult comes with GameResult.h.
void deriveGameResult(Game& game, const GameLines& lines, const QString& teamA);

// Re-derives every game of the list whose ID is marked; a marked game that no line of the season names
// any more gets its result cleared instead. Returns the IDs of those games, in list order. Lines are
// read through the index, which must describe the season as it stands now.
std::vector<QString> rederiveMarkedGames(std::span<const GamePtr> games, const QSet<QString>& marked,
                                         const SeasonIndex& season, const QString& teamA);
