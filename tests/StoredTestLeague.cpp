/*
 * Fills the store from an in-memory test league through globalDatabase, which must be set up
 * before either function runs. storeTestLeague writes the season, then teams, players, games, and
 * hitting and pitching lines, and saves once at the end. storeBoxScoresOf adds a BoxScore row for
 * each hitting and pitching line and a runs row for each game, then saves again.
 */
#include "StoredTestLeague.h"

#include "myCoreData.h"

namespace {

// Serves both hitting and pitching lines, since each carries the season, game, player and team
// IDs. Only pitcher_flag tells the two kinds of row apart.
template <typename Line> void storeBoxScoreRow(const Line& line, bool pitcher) {
    auto row = std::make_shared<BoxScore>();
    row->seasonID = line.seasonID;
    row->gameID = line.gameID;
    row->playerID = line.playerID;
    row->teamID = line.teamID;
    row->pitcher_flag = pitcher;
    globalDatabase.SaveBoxScoreCD(row);
}

} // namespace

void storeTestLeague(const TestLeague& league) {
    globalDatabase.SaveSeasonCD(league.season);
    for (const TeamPtr& team : league.teams)
        globalDatabase.SaveTeamCD(team);
    for (const PlayerPtr& player : league.players)
        globalDatabase.SavePlayerCD(player);
    for (const GamePtr& game : league.games)
        globalDatabase.SaveGameCD(game);
    for (const HitterGamePtr& line : league.hitting)
        globalDatabase.SaveHittingGameCD(line);
    for (const PitcherGamePtr& line : league.pitching)
        globalDatabase.SavePitchingGameCD(line);
    globalDatabase.SaveMyDatabase();
}

void storeBoxScoresOf(const TestLeague& league) {
    for (const HitterGamePtr& line : league.hitting)
        storeBoxScoreRow(*line, false);
    for (const PitcherGamePtr& line : league.pitching)
        storeBoxScoreRow(*line, true);
    for (const GamePtr& game : league.games) {
        auto runs = std::make_shared<BoxScoreRuns>();
        runs->seasonID = game->seasonID;
        runs->gameID = game->ID;
        // Every game gets the same inning-by-inning text, whatever its own score, with two spaces
        // between each group of three innings.
        runs->visitor_runs = QStringLiteral("0 1 0  2 0 0  0 0 0");
        runs->home_runs = QStringLiteral("1 0 0  0 0 4  0 0 x");
        globalDatabase.SaveBoxScoreRunsCD(runs);
    }
    globalDatabase.SaveMyDatabase();
}
