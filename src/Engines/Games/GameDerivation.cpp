#include "GameDerivation.h"

#include "CountSum.h"
#include "PitchingDecision.h"

#include <tuple>

namespace {

void setScoresOfTeamA(Game& game, const QString& teamA, qint64 againstA, qint64 ofA) {
    // Each place the game may name team A, with the score of the side opposite and team A's own.
    const std::tuple<const QString&, qint64&, qint64&> places[] = {
        {game.winnerID, game.loser_score, game.winner_score},
        {game.loserID, game.winner_score, game.loser_score},
        {game.homeID, game.visitor_score, game.home_score},
        {game.visitorID, game.home_score, game.visitor_score}};
    for (const auto& [named, opposite, own] : places) {
        if (named != teamA)
            continue;
        opposite = againstA;
        own = ofA;
    }
}

} // namespace

void deriveGameResult(Game& game, const std::vector<const PitcherGame*>& lines, const QString& teamA) {
    game.wPitcherID = kUndefined;
    game.lPitcherID = kUndefined;
    qint64 allowedByA = 0;
    qint64 allowedByOther = 0;
    for (const PitcherGame* line : lines) {
        applyPitchingDecision(game, *line);
        addCountInto(line->teamID == teamA ? allowedByA : allowedByOther, line->r);
    }
    setScoresOfTeamA(game, teamA, allowedByA, allowedByOther);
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

std::vector<QString> rederiveMarkedGames(std::span<const GamePtr> games, const QSet<QString>& marked,
                                         const SeasonIndex& season, const QString& teamA) {
    std::vector<QString> withoutLines;
    if (marked.isEmpty())
        return withoutLines;
    for (const GamePtr& game : games) {
        if (!game || !marked.contains(game->ID))
            continue;
        const GameLines& lines = season.linesOf(game->ID);
        if (lines.empty()) {
            clearGameResult(*game);
            withoutLines.push_back(game->ID);
        } else {
            deriveGameResult(*game, lines.pitching, teamA);
        }
    }
    return withoutLines;
}
