#pragma once

#include "Validation.h"

#include <vector>

// The two orders of the findings list; both are stable, so findings with equal keys keep the order
// they stood in (a descending sort does not reverse them).

// Ascending game number: after a check run one game's findings stay in the order of the checks.
void sortFindingsByGameNumber(std::vector<Validation>& findings);

// By a column of the findings table: 0 the date (by the day, not by its text), 1 the game number,
// 2 the name, 3 the type, 4 the message (texts in plain code-point order). Any other column leaves the
// list as it is.
void sortFindingsByColumn(std::vector<Validation>& findings, int column, bool ascending);
