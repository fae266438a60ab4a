#pragma once

#include "ManagedObject.h"
#include "Season.h"

// A Season from its stored row; "schedule_filename" only when the row holds it as text.
SeasonPtr seasonFromRow(const ManagedObjectPtr& row);
// All twelve stored keys of a season.
void writeSeasonToRow(const Season& season, ManagedObject& row);
