#pragma once

#include "Game.h"
#include "GameRange.h"
#include "Season.h"
#include "Standing.h"
#include "StandingsLayout.h"
#include "Team.h"

#include <array>
#include <initializer_list>
#include <vector>

// The standings of one season: wins and losses over a range of games, the ranked league and division
// lists with their games back, the nine division tables, and for the pennant race the magic numbers and
// the wild-card table.
//
// A season load copies what the recomputations need (each game's date and number and the rows of its
// winner and loser, found once through a map from team ID to row), so a range change never reads lists
// that another page has since replaced, and a recomputation is one pass over the games.
class StandingsEngine {
public:
    // teams: the season's teams in the order the rows start in (ascending city); games: its games.
    void loadSeason(const Season& season, const std::vector<TeamPtr>& teams,
                    const std::vector<GamePtr>& games);

    bool hasSeason() const { return seasonLoaded; }
    const Season& season() const { return theSeason; }
    const StandingsLayout& layout() const { return seasonLayout; }

    // New rows for every team, wins and losses over the range, the ranked lists and the nine tables.
    // Magic numbers stay "" and the wild-card table is emptied until the two steps below run.
    void recompute(const RangeTest& range);
    // Magic numbers of every shown table; none in a season of 0 games or for a table whose leader has
    // not played.
    void updateMagicNumbers();
    // Each league's division leaders, then its other teams, with the wild-card spots marked; then the
    // table: National League rows, a separator row, American League rows.
    void buildWildCard();

    const StandingList& standings() const { return list(StandingsList::standings); }
    const StandingList& list(StandingsList which) const { return lists[static_cast<size_t>(which)]; }
    // Tables 1 to 9; a hidden table has no rows.
    const StandingList& table(int number) const { return tables[static_cast<size_t>(number - 1)]; }
    const StandingList& wildCardLeague(bool americanLeague) const {
        return americanLeague ? teamsForALWC : teamsForNLWC;
    }
    const StandingList& wildCardTable() const { return totalWCTeams; }
    // The teams no shown table holds (their league or division is not one of the season's), in the
    // order of the season's teams.
    const StandingList& leftOutTeams() const { return leftOut; }
    // How many games the last recomputation counted in the range.
    qint64 gamesInRange() const { return culledGames; }

private:
    struct CountedGame {
        QDateTime date;
        qint64 game_number = 0;
        int winnerRow = -1; // position in the season's teams; -1: the game gives nobody a win
        int loserRow = -1;
    };

    void countGames(const RangeTest& range);
    void groupAndRank();
    StandingList leagueWildCardRows(std::initializer_list<StandingsList> leagueLists) const;

    bool seasonLoaded = false;
    Season theSeason;
    StandingsLayout seasonLayout;
    std::vector<Team> teams;
    std::vector<CountedGame> games;
    qint64 culledGames = 0;
    std::array<StandingList, standingsListCount> lists;
    std::array<StandingList, 9> tables;
    StandingList teamsForALWC;
    StandingList teamsForNLWC;
    StandingList totalWCTeams;
    StandingList leftOut;
};
