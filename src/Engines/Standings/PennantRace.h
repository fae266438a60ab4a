#pragma once

#include "Standing.h"

#include <vector>

// Magic numbers and the wild-card race, on ranked standings lists.

// The first row gets "-"; every other row gamesInSeason + 1 − its losses − the first row's wins, or "E"
// when that is not above 0. Nothing is written when the season has no games, the list is empty or its
// first row has not played.
void computeMagicNumbers(StandingList& list, qint64 gamesInSeason);

// One league's wild-card rows, new rows made from its ranked lists in the given order: the first row of
// each list is a division leader. The leaders come first by W−L, then the other teams by W−L; each row's
// games back is counted from the best row of the league. The rows of `leaderless` (lists no table shows)
// join the other teams: a team the page leaves out of its division tables leads nothing.
StandingList wildCardRows(const std::vector<const StandingList*>& sources,
                          const std::vector<const StandingList*>& leaderless = {});

// Marks the wild-card spots among the teams that lead no division and gives them their games back:
// with one spot, the holder shows the games it is ahead of the first team out; with two or more, every
// holder shows the games it is ahead of the last holder (the last holder 0); a team level with the last
// holder is marked too, with 0; every other team shows the games it trails the last holder. With no spot
// nobody is marked and every team keeps its league games back. A holder with nobody to lead shows 0.
void assignWildCards(StandingList& league, qint64 spots);

// The wild-card table: the National League's rows, a separator row (city and name " ", both marks), then
// the American League's. A league whose best row has not played is left out, separator and all.
StandingList joinWildCardLists(const StandingList& nationalLeague, const StandingList& americanLeague);
