#pragma once

#include "Game.h"

// The rules of a game's result that every derivation shares, whichever lines it reads them from.

// What one club's lines in a game account for.
struct ClubRuns {
    qint64 allowedByPitchers = 0; // R of the club's pitching lines
    bool hasPitching = false;     // the club has at least one pitching line in the game
    qint64 scoredByHitters = 0;   // R of the club's hitting lines
};

// A club's score: the runs the other club's pitchers allowed; when the other club has no pitching line
// in the game (a game recorded from one side, or whose other side's pitchers were deleted), the runs of
// the club's own hitting lines, 0 with none. Scores never decide a game: winner and loser come from the
// pitching decisions alone, so a decided game is never cleared because of its scores.
qint64 clubScore(const ClubRuns& club, const ClubRuns& other);

// No winner, loser, scores or pitchers of record: the game has not been played as far as the lines tell.
// Its number, date, home and visitor stay.
void clearGameResult(Game& game);
