/*
 * Picks the two teams a Schedule game offers as home-team buttons and writes the chosen side back
 * into the game.
 */
#include "ScheduleTeamButtons.h"

#include "ScheduleListing.h"

namespace {

// A team ID has 36 characters and "Undefined" 9: anything this long is a set team.
constexpr qsizetype shortestTeamID = 21;

} // namespace

TeamButtons teamButtonsFor(const Game& game, const std::function<QString(const QString&)>& teamName) {
    TeamButton first{game.winnerID, teamName(game.winnerID), game.winner_score};
    TeamButton second{game.loserID, teamName(game.loserID), game.loser_score};
    // Home and visitor each replace winner or loser on their own once their ID reaches 21
    // characters, so a set homeID with an unset visitorID pairs home with the loser.
    if (game.homeID.size() >= shortestTeamID)
        first = {game.homeID, teamName(game.homeID), game.home_score};
    if (game.visitorID.size() >= shortestTeamID)
        second = {game.visitorID, teamName(game.visitorID), game.visitor_score};
    if (second.name < first.name)
        return {second, first};
    return {first, second};
}

std::array<bool, 2> homeButtonStates(const Game& game, const TeamButtons& buttons) {
    return {containsID(game.homeID, buttons[0].id), containsID(game.homeID, buttons[1].id)};
}

bool setHomeTeam(Game& game, int tag, const TeamButtons& buttons) {
    if (tag != 1 && tag != 2)
        return false;
    // With tag 1 the first button becomes home and the second the visitor; tag 2 swaps them, so
    // buttons A and B with tag 2 make B home.
    const TeamButton& home = buttons[tag == 1 ? 0 : 1];
    const TeamButton& visitor = buttons[tag == 1 ? 1 : 0];
    game.homeID = home.id;
    game.home_score = home.score;
    game.visitorID = visitor.id;
    game.visitor_score = visitor.score;
    return true;
}
