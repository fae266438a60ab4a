/*
 * Rebuilds game results from their pitcher and hitter lines. deriveGameResult resets the pitchers
 * of record, lets applyPitchingDecision update the game from each pitcher line in turn, and sums
 * runs for team A and for every other team. It then writes both scores through setScoresOfTeamA.
 * rederiveMarkedGames applies this to the marked games and clears the result of those without
 * lines.
 */
#include "GameDerivation.h"

#include "CountSum.h"
#include "PitchingDecision.h"

#include <tuple>

namespace {

// Every matching place is written, so when team A is both winner and home, both score pairs are
// set; a game that names team A nowhere keeps its scores.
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

void deriveGameResult(Game& game, const GameLines& lines, const QString& teamA) {
    // Reset first, so a pitcher whose decision was removed from the lines is no longer named.
    game.wPitcherID = kUndefined;
    game.lPitcherID = kUndefined;
    ClubRuns clubA;
    ClubRuns other;
    for (const PitcherGame* line : lines.pitching) {
        applyPitchingDecision(game, *line);
        // Any teamID other than teamA, including an unset one, counts toward the other club.
        ClubRuns& club = line->teamID == teamA ? clubA : other;
        addCountInto(club.allowedByPitchers, line->r);
        club.hasPitching = true;
    }
    for (const HitterGame* line : lines.hitting)
        addCountInto((line->teamID == teamA ? clubA : other).scoredByHitters, line->r);
    setScoresOfTeamA(game, teamA, clubScore(other, clubA), clubScore(clubA, other));
}

std::vector<QString> rederiveMarkedGames(std::span<const GamePtr> games, const QSet<QString>& marked,
                                         const SeasonIndex& season, const QString& teamA) {
    std::vector<QString> withoutLines;
    // With nothing marked, the games are not scanned at all.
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
            deriveGameResult(*game, lines, teamA);
        }
    }
    return withoutLines;
}
