#pragma once

#include "TestLeague.h"

// Writes every record of the league through the data-access class (the season, teams, players, games,
// hitting and pitching lines, in that order) and saves the store. The store must be set up.
void storeTestLeague(const TestLeague& league);

// What the Box Score page leaves once it has shown every game of the league: a box-score row for every
// hitting and pitching line, and the runs by inning of every game. Saves the store.
void storeBoxScoresOf(const TestLeague& league);
