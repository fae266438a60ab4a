#pragma once

#include "ManagedObject.h"
#include "Season.h"
#include "TakenRow.h"

// A Season from its stored row; "schedule_filename" only when the row holds it as text.
SeasonPtr seasonFromRow(const ManagedObjectPtr& row);
// The same from a row taken on the main thread; safe on a worker.
SeasonPtr seasonFromTakenRow(const TakenRow& taken);
// All twelve stored keys of a season.
void writeSeasonToRow(const Season& season, ManagedObject& row);
