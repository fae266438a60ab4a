#pragma once

#include "BoxScore.h"
#include "BoxScoreRuns.h"
#include "Game.h"
#include "HitterGame.h"
#include "ManagedObject.h"
#include "PitcherGame.h"
#include "Player.h"
#include "Season.h"
#include "Team.h"

#include <QSet>
#include <QString>
#include <vector>

// The app-wide lists of loaded records, the rows they were built from, and the current selections.
// Every page and every data-access object shares them; main thread only.

using RowList = std::vector<ManagedObjectPtr>;

// Rows of the last retrieval of each kind, position for position with the record lists below.
extern RowList seasonsCD;
extern RowList teamsCD;
extern RowList playersCD;
extern RowList pitchersCD;
extern RowList pitchingGamesCD;
extern RowList hittingGamesCD;
extern RowList gamesCD;
extern RowList boxScoresCD;
extern RowList boxScoreRunsCD;
extern RowList validationPlayersCD;
extern RowList validationHittingGamesCD;
extern RowList validationPitchingGamesCD;

extern std::vector<SeasonPtr> loadedSeasons;
extern std::vector<TeamPtr> loadedTeams;
extern std::vector<PlayerPtr> loadedPlayers;
extern std::vector<PlayerPtr> validationPlayers;
extern std::vector<PlayerPtr> loadedPitchers;
extern std::vector<HitterGamePtr> loadedHitterGames;
extern std::vector<HitterGamePtr> validationHitterGames;
extern std::vector<PitcherGamePtr> loadedPitcherGames;
extern std::vector<PitcherGamePtr> validationPitcherGames;
extern std::vector<GamePtr> loadedGames;
extern std::vector<BoxScorePtr> loadedBoxScores;
extern std::vector<BoxScoreRunsPtr> allBoxScoreRuns;
extern BoxScoreRunsPtr currentBoxScoreRuns;

extern QString currentSeasonID;
extern QString currentTeamID;
extern QString leagueFilter;
extern QSet<QString> changedGameIDs;
extern bool orphanSearchRunning;

// Back to the state at launch: every list empty, every selection at its initial value.
void resetAppState();

// Lets go of the hitting and pitching lines a page loaded, with their rows: a season's lines are the
// largest lists, and every page loads its own when it comes into view. Selections stay.
void releaseLoadedLines();
