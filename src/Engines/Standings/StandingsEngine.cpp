/*
 * Computes a season's standings in stages that run in order. loadSeason copies the teams and
 * reduces each game to its date, its number and the row indexes of its winner and loser. recompute
 * builds fresh rows, counts the games the range passes, files the rows into league and division
 * lists that share the same row objects, ranks each list and points the nine tables at the lists
 * the layout shows. updateMagicNumbers and buildWildCard then work on those rows. recompute
 * empties the wild-card lists, so buildWildCard has to run again after every recompute.
 */
#include "StandingsEngine.h"

#include "PennantRace.h"

#include <QHash>

namespace {

bool isSet(const QString& teamID) {
    return !teamID.isEmpty() && teamID != kUndefined;
}

// Both "empty" and kUndefined mean the row has no league or no division.
bool isUnset(const QString& groupName) {
    return groupName == QLatin1String("empty") || groupName == kUndefined;
}

std::optional<StandingsList> divisionOf(const QString& division, StandingsList east, StandingsList central,
                                        StandingsList west) {
    // Any other division text, an unset one included, gives no list, so the row joins no division
    // list.
    if (division == QLatin1String("east"))
        return east;
    if (division == QLatin1String("central"))
        return central;
    if (division == QLatin1String("west"))
        return west;
    return std::nullopt;
}

// The one list a row belongs in by its league and division texts (compared exactly), if any.
std::optional<StandingsList> listOf(const Standing& row) {
    using L = StandingsList;
    // A negro row goes only into the negro list, whatever its division says.
    if (row.league == QLatin1String("negro"))
        return L::negro;
    if (isUnset(row.league))
        return divisionOf(row.division, L::east, L::central, L::west);
    // A league row without a division goes into the whole-league list; a row with a division goes
    // only into that division's list, not into both.
    if (row.league == QLatin1String("nl"))
        return isUnset(row.division) ? std::optional(L::nl)
                                     : divisionOf(row.division, L::nlEast, L::nlCentral, L::nlWest);
    if (row.league == QLatin1String("al"))
        return isUnset(row.division) ? std::optional(L::al)
                                     : divisionOf(row.division, L::alEast, L::alCentral, L::alWest);
    return std::nullopt;
}

bool shows(const StandingsLayout& layout, StandingsList list) {
    // A hidden slot's empty optional never equals a list, so only shown tables count.
    for (const StandingsTableSlot& slot : layout.tables)
        if (slot.list == list)
            return true;
    return false;
}

} // namespace

void StandingsEngine::loadSeason(const Season& season, const std::vector<TeamPtr>& seasonTeams,
                                 const std::vector<GamePtr>& seasonGames) {
    theSeason = season;
    seasonLayout = standingsLayout(season);
    teams.clear();
    QHash<QString, int> rowOfTeam;
    for (const TeamPtr& team : seasonTeams) {
        // A repeated team ID maps to its last copy, so only that row receives the games.
        rowOfTeam.insert(team->ID, static_cast<int>(teams.size()));
        teams.push_back(*team);
    }
    games.clear();
    games.reserve(seasonGames.size());
    for (const GamePtr& game : seasonGames) {
        CountedGame counted{game->date, game->game_number, -1, -1};
        // A game decides nothing unless both its winner and loser are set and differ (one recorded with
        // hitting lines only, or a tie, gives nobody a win).
        if (isSet(game->winnerID) && isSet(game->loserID) && game->winnerID != game->loserID) {
            // A winner or loser that is not among the season's teams keeps -1: that side counts
            // nothing, while the other side still gets its win or loss.
            counted.winnerRow = rowOfTeam.value(game->winnerID, -1);
            counted.loserRow = rowOfTeam.value(game->loserID, -1);
        }
        games.push_back(counted);
    }
    // Everything built from the previous season is dropped, so nothing from it shows until
    // recompute runs.
    for (StandingList& list : lists)
        list.clear();
    for (StandingList& table : tables)
        table.clear();
    teamsForALWC.clear();
    teamsForNLWC.clear();
    totalWCTeams.clear();
    leftOut.clear();
    culledGames = 0;
    seasonLoaded = true;
}

void StandingsEngine::countGames(const RangeTest& range) {
    // Rows are made in the order of teams, which is what the stored winnerRow and loserRow indexes
    // point into.
    StandingList& rows = lists[static_cast<size_t>(StandingsList::standings)];
    rows.clear();
    rows.reserve(teams.size());
    for (const Team& team : teams) {
        auto row = std::make_shared<Standing>();
        row->ID = team.ID;
        row->city = team.city;
        row->name = team.name;
        row->league = team.league;
        row->division = team.division;
        rows.push_back(row);
    }
    culledGames = 0;
    for (const CountedGame& game : games) {
        if (!range.passes(game.date, game.game_number))
            continue;
        // Counted even when the game decides nothing, so gamesInRange includes ties and games
        // without a result.
        ++culledGames;
        if (game.winnerRow >= 0)
            ++rows[static_cast<size_t>(game.winnerRow)]->wins;
        if (game.loserRow >= 0)
            ++rows[static_cast<size_t>(game.loserRow)]->losses;
    }
}

void StandingsEngine::groupAndRank() {
    StandingList& all = lists[static_cast<size_t>(StandingsList::standings)];
    // The whole list is ranked when a table shows it, or when some row fits no list and has
    // neither a league nor a division.
    bool rankAll = shows(seasonLayout, StandingsList::standings);
    for (const StandingPtr& row : all) {
        if (const std::optional<StandingsList> list = listOf(*row))
            lists[static_cast<size_t>(*list)].push_back(row);
        else if (isUnset(row->league) && isUnset(row->division))
            rankAll = true;
    }
    leftOut.clear();
    // leftOut is filled only when the whole list has no table: a row is left out when it fits no
    // list or its list is not shown.
    if (!shows(seasonLayout, StandingsList::standings))
        for (const StandingPtr& row : all)
            if (const std::optional<StandingsList> list = listOf(*row); !list || !shows(seasonLayout, *list))
                leftOut.push_back(row);
    // The whole list first, so the rows that also stand in a division end with their division's games back.
    if (rankAll)
        rankStandings(all);
    // Index 0 is the whole list, handled above. rankStandings rewrites games_back on the shared
    // rows, so the last ranking a row goes through sets the games back it shows.
    for (size_t list = 1; list < lists.size(); ++list)
        rankStandings(lists[list]);
}

void StandingsEngine::recompute(const RangeTest& range) {
    // groupAndRank appends to the lists without clearing them, so they must be empty before it
    // runs.
    for (StandingList& list : lists)
        list.clear();
    countGames(range);
    groupAndRank();
    for (size_t table = 0; table < tables.size(); ++table) {
        const std::optional<StandingsList>& shown = seasonLayout.tables[table].list;
        // A shown table copies the list's pointers, so a magic number written through a table
        // reaches the same row in its list.
        tables[table] = shown ? list(*shown) : StandingList();
    }
    // The wild-card lists held rows of the previous count.
    teamsForALWC.clear();
    teamsForNLWC.clear();
    totalWCTeams.clear();
}

void StandingsEngine::updateMagicNumbers() {
    // Hidden tables are empty, so they get no magic numbers.
    for (StandingList& table : tables)
        computeMagicNumbers(table, theSeason.games_in_season);
}

void StandingsEngine::buildWildCard() {
    using L = StandingsList;
    // wildCardRows makes new rows, so marking wild cards and their games back leaves the division
    // tables' rows untouched.
    teamsForALWC = leagueWildCardRows({L::al, L::alWest, L::alEast, L::alCentral});
    teamsForNLWC = leagueWildCardRows({L::nl, L::nlWest, L::nlEast, L::nlCentral});
    assignWildCards(teamsForALWC, theSeason.teams_in_wild_card);
    assignWildCards(teamsForNLWC, theSeason.teams_in_wild_card);
    // The National League comes first in the joined table.
    totalWCTeams = joinWildCardLists(teamsForNLWC, teamsForALWC);
}

StandingList StandingsEngine::leagueWildCardRows(std::initializer_list<StandingsList> leagueLists) const {
    // Only a list a table shows has a division leader; the teams of the others lead nothing.
    std::vector<const StandingList*> shown;
    std::vector<const StandingList*> hidden;
    for (const StandingsList which : leagueLists)
        (shows(seasonLayout, which) ? shown : hidden).push_back(&list(which));
    return wildCardRows(shown, hidden);
}
