#pragma once

#include "TestLeague.h"

// Writes every record of the league through the data-access class (the season, teams, players, games,
// hitting and pitching lines, in that order) and saves the store. The store must be set up.
void storeTestLeague(const TestLeague& league);
