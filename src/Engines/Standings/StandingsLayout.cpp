/*
 * Maps a season's league and division flags onto the nine table slots. divisionsOf collects the
 * season's divisions, fillColumn writes one column of slots for one league from them, and
 * standingsLayout chooses which columns to fill from the number of leagues. A slot that is never
 * written keeps an empty list and stays hidden.
 */
#include "StandingsLayout.h"

#include <vector>

namespace {

struct DivisionOfSeason {
    QString title;
    // The list a division maps to when the season has no league, and its National and American
    // League lists.
    StandingsList withoutLeague, nl, al;
};

// West, Central, East: the order the tables show them top to bottom.
std::vector<DivisionOfSeason> divisionsOf(const Season& season) {
    std::vector<DivisionOfSeason> divisions;
    // A flag counts only when it is exactly 1.
    if (season.west == 1)
        divisions.push_back(
            {QStringLiteral("West"), StandingsList::west, StandingsList::nlWest, StandingsList::alWest});
    if (season.central == 1)
        divisions.push_back({QStringLiteral("Central"), StandingsList::central, StandingsList::nlCentral,
                             StandingsList::alCentral});
    if (season.east == 1)
        divisions.push_back(
            {QStringLiteral("East"), StandingsList::east, StandingsList::nlEast, StandingsList::alEast});
    return divisions;
}

enum class League { none, nl, al };

StandingsList divisionList(const DivisionOfSeason& division, League league) {
    switch (league) {
    case League::nl:
        return division.nl;
    case League::al:
        return division.al;
    case League::none:
        break;
    }
    // League::none falls through to the division's leagueless list.
    return division.withoutLeague;
}

// Fills one column (its tables numbered firstTable, firstTable + step, …) with a league's lists: its
// divisions in order, or its one ranked list when the season has no divisions.
void fillColumn(StandingsLayout& layout, int firstTable, int step, League league, StandingsList wholeLeague,
                const std::vector<DivisionOfSeason>& divisions) {
    if (divisions.empty()) {
        // With no divisions, the whole league fills the first table of the column, without a
        // division title; the other tables of the column stay hidden.
        layout.tables[static_cast<size_t>(firstTable - 1)].list = wholeLeague;
        return;
    }
    int table = firstTable;
    // Example: a season with West and East, National League column (first table 1, step 2): table
    // 1 shows nlWest titled "West", table 3 shows nlEast titled "East", and table 5 stays hidden.
    for (const DivisionOfSeason& division : divisions) {
        StandingsTableSlot& slot = layout.tables[static_cast<size_t>(table - 1)];
        slot.list = divisionList(division, league);
        slot.divisionTitle = division.title;
        table += step;
    }
}

} // namespace

StandingsLayout standingsLayout(const Season& season) {
    StandingsLayout layout;
    const std::vector<DivisionOfSeason> divisions = divisionsOf(season);
    const bool nl = season.NL == 1;
    const bool al = season.AL == 1;
    const bool negro = season.Negro == 1;
    const QString nlTitle = QStringLiteral("National League");
    const QString alTitle = QStringLiteral("American League");
    const QString negroTitle = QStringLiteral("Negro League");
    // The Negro league counts here. With the National and Negro leagues, leagues is 2, so the
    // National League takes column 1 and the Negro league table 7. With the Negro league alone,
    // leagues is 1 but neither one-league branch matches, so only table 7 is filled.
    const int leagues = int(nl) + int(al) + int(negro);

    // The Negro league is always one ranked list, whatever its teams' divisions.
    if (negro) {
        layout.tables[6].list = StandingsList::negro;
        layout.leagueTitles[2] = negroTitle;
    }
    if (leagues == 0) {
        // With no league, the leagueless division lists, or else the whole list, fill tables 7 to
        // 9 without a league title.
        fillColumn(layout, 7, 1, League::none, StandingsList::standings, divisions);
    } else if (leagues == 1 && nl) {
        fillColumn(layout, 7, 1, League::nl, StandingsList::nl, divisions);
        layout.leagueTitles[2] = nlTitle;
    } else if (leagues == 1 && al) {
        fillColumn(layout, 7, 1, League::al, StandingsList::al, divisions);
        layout.leagueTitles[2] = alTitle;
    } else {
        if (nl) {
            fillColumn(layout, 1, 2, League::nl, StandingsList::nl, divisions);
            layout.leagueTitles[0] = nlTitle;
        }
        if (al) {
            fillColumn(layout, 2, 2, League::al, StandingsList::al, divisions);
            layout.leagueTitles[1] = alTitle;
        }
    }
    return layout;
}
