/*
 * Computes a club's score from both clubs' run totals and resets a game's result fields to
 * kUndefined and zero.
 */
#include "GameResult.h"

qint64 clubScore(const ClubRuns& club, const ClubRuns& other) {
    return other.hasPitching ? other.allowedByPitchers : club.scoredByHitters;
}

void clearGameResult(Game& game) {
    game.winnerID = kUndefined;
    game.loserID = kUndefined;
    game.wPitcherID = kUndefined;
    game.lPitcherID = kUndefined;
    game.home_score = 0;
    game.visitor_score = 0;
    game.winner_score = 0;
    game.loser_score = 0;
}
