/*
 * Records winner, loser and pitchers of record on a game from one pitching line's w and l flags.
 */
#include "PitchingDecision.h"

void applyPitchingDecision(Game& game, const PitcherGame& line) {
    if (line.w == 1) {
        game.winnerID = line.teamID;
        game.loserID = line.opponentID;
        game.wPitcherID = line.playerID;
    }
    if (line.l == 1) {
        game.winnerID = line.opponentID;
        game.loserID = line.teamID;
        game.lPitcherID = line.playerID;
    }
}
