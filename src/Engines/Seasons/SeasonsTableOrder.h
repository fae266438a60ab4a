#pragma once

#include "Season.h"
#include "Team.h"

#include <QString>

// The orders of the Seasons page's tables. Texts compare by their characters' code values
// (case-sensitive, capitals before small letters, not locale-aware).

// Seasons by the chosen column: 1 AL, 2 NL, 3 Negro, 4 East, 5 Central, 6 West put the seasons with
// the flag first; any other column (none, the name, or past West) orders by name.
bool seasonGoesBefore(const Season& a, const Season& b, int column);

// Teams by the chosen column: 1 AL, 2 NL, 3 Negro put that league's teams first, 4 East, 5 Central,
// 6 West that division's; any other column orders by city.
bool teamGoesBefore(const Team& a, const Team& b, int column);
