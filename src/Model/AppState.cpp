/*
 * Defines the shared record lists, their parallel row lists and the current selections with their
 * launch values. resetAppState returns every one of them to those values; releaseLoadedLines
 * empties only the hitting and pitching lines and their rows.
 */
#include "AppState.h"

RowList seasonsCD;
RowList teamsCD;
RowList playersCD;
RowList pitchersCD;
RowList pitchingGamesCD;
RowList hittingGamesCD;
RowList gamesCD;
RowList boxScoresCD;
RowList boxScoreRunsCD;
RowList validationPlayersCD;
RowList validationHittingGamesCD;
RowList validationPitchingGamesCD;

std::vector<SeasonPtr> loadedSeasons;
std::vector<TeamPtr> loadedTeams;
std::vector<PlayerPtr> loadedPlayers;
std::vector<PlayerPtr> validationPlayers;
std::vector<PlayerPtr> loadedPitchers;
std::vector<HitterGamePtr> loadedHitterGames;
std::vector<HitterGamePtr> validationHitterGames;
std::vector<PitcherGamePtr> loadedPitcherGames;
std::vector<PitcherGamePtr> validationPitcherGames;
std::vector<GamePtr> loadedGames;
std::vector<BoxScorePtr> loadedBoxScores;
std::vector<BoxScoreRunsPtr> allBoxScoreRuns;
// Starts as a fresh empty runs record, never null here; resetAppState recreates it the same way.
BoxScoreRunsPtr currentBoxScoreRuns = std::make_shared<BoxScoreRuns>();

QString currentSeasonID;
QString currentTeamID;
// resetAppState writes the same "mlb"; changing one without the other makes a reset differ from
// launch.
QString leagueFilter = QStringLiteral("mlb");
QSet<QString> changedGameIDs;
bool orphanSearchRunning = false;

void resetAppState() {
    // Row lists are cleared together with their record lists below, so rows and records stay
    // paired position for position.
    for (RowList* rows : {&seasonsCD, &teamsCD, &playersCD, &pitchersCD, &pitchingGamesCD, &hittingGamesCD,
                          &gamesCD, &boxScoresCD, &boxScoreRunsCD, &validationPlayersCD,
                          &validationHittingGamesCD, &validationPitchingGamesCD})
        rows->clear();
    loadedSeasons.clear();
    loadedTeams.clear();
    loadedPlayers.clear();
    validationPlayers.clear();
    loadedPitchers.clear();
    loadedHitterGames.clear();
    validationHitterGames.clear();
    loadedPitcherGames.clear();
    validationPitcherGames.clear();
    loadedGames.clear();
    loadedBoxScores.clear();
    allBoxScoreRuns.clear();
    currentBoxScoreRuns = std::make_shared<BoxScoreRuns>();
    currentSeasonID.clear();
    currentTeamID.clear();
    leagueFilter = QStringLiteral("mlb");
    changedGameIDs.clear();
    orphanSearchRunning = false;
}

// Each cleared row list goes with its record list; players, pitchers, games and their rows stay
// loaded.
void releaseLoadedLines() {
    for (RowList* rows :
         {&pitchingGamesCD, &hittingGamesCD, &validationHittingGamesCD, &validationPitchingGamesCD})
        rows->clear();
    loadedHitterGames.clear();
    validationHitterGames.clear();
    loadedPitcherGames.clear();
    validationPitcherGames.clear();
}
