#pragma once

#include "Season.h"

#include <QString>

#include <array>
#include <optional>

// The lists the standings are ranked in: every team of the season, then one list per league and division.
enum class StandingsList {
    standings,
    east,
    central,
    west,
    nl,
    al,
    nlCentral,
    nlWest,
    nlEast,
    alCentral,
    alWest,
    alEast,
    negro,
};
inline constexpr int standingsListCount = static_cast<int>(StandingsList::negro) + 1;

// Which list each of the nine division tables shows and the titles above them. Tables 1, 3 and 5 are the
// National League's column, tables 2, 4 and 6 the American League's, tables 7 to 9 the column of a season
// with one league or none (and the Negro league's beside the other two). Each division title names the
// list its own table shows.
struct StandingsTableSlot {
    std::optional<StandingsList> list; // none: the table is hidden
    QString divisionTitle;             // empty: no title above the table
};
struct StandingsLayout {
    std::array<QString, 3> leagueTitles; // above the three columns; empty: no title
    std::array<StandingsTableSlot, 9> tables;
};

// From the season's league and division flags (each counts when it is 1).
StandingsLayout standingsLayout(const Season& season);
