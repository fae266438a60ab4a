#pragma once

#include "Standing.h"

#include <QString>

// The texts of a standings row's cells.

// By the "TeamNameFormat" preference: 2 the city, 3 the name, any other value city, a blank and name.
QString standingTeamName(const Standing& row, qint64 teamNameFormat);
// Wins over decided games with three decimals and "." (9-7 is ".563", 0-0 ".000", 5-0 "1.000").
QString standingPctText(const Standing& row);
// "-" for the leader's 0, otherwise whole games and "½" ("2½", "½", "3").
QString standingGamesBackText(const Standing& row);
// The wild-card table's games back: "-" for a division leader; for a wild-card row "+" and the games it
// leads by, or "-" when 0; " " for the separator row (both marks); other rows the games they trail.
QString wildCardGamesBackText(const Standing& row);
// The separator between the leagues of the wild-card table: no team, so no figures either.
bool isWildCardSeparator(const Standing& row);
// What the page says of the teams no table shows: "" when there are none.
QString leftOutTeamsText(const StandingList& teams, qint64 teamNameFormat);
