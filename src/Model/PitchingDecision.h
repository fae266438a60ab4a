#pragma once

#include "Game.h"
#include "PitcherGame.h"

// A line with w = 1 makes its team the winner and its pitcher the winning pitcher; a line with l = 1
// makes its opponent the winner and its pitcher the losing pitcher (w first, then l).
void applyPitchingDecision(Game& game, const PitcherGame& line);
