#pragma once

#include "BoxScore.h"
#include "BoxScoreRuns.h"
#include "ManagedObject.h"
#include "TakenRow.h"

// Mapping between stored "BoxScore" / "BoxScoreRuns" rows and their records. A value the row
// lacks leaves the record's default.

// A new record (dirty flag clear) with the row's nine values; the record remembers the row.
BoxScorePtr boxScoreFromRow(const ManagedObjectPtr& row);
// The same from a row taken on the main thread; safe on a worker.
BoxScorePtr boxScoreFromTakenRow(const TakenRow& taken);
void writeBoxScoreToRow(const BoxScore& boxScore, ManagedObject& row);

// Overwrites the six stored fields of runs with the row's values and makes it the record's row.
void readBoxScoreRunsFromRow(const ManagedObjectPtr& row, BoxScoreRuns& runs);
void readBoxScoreRunsFromTakenRow(const TakenRow& taken, BoxScoreRuns& runs);
BoxScoreRunsPtr boxScoreRunsFromRow(const ManagedObjectPtr& row);
void writeBoxScoreRunsToRow(const BoxScoreRuns& runs, ManagedObject& row);
