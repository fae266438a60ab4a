#pragma once

#include "AppState.h"
#include "ManagedObject.h"
#include "TakenRow.h"
#include "Team.h"

#include <QtGlobal>

// A Team record built from a stored "Team" row; it remembers that row. A key the row lacks keeps
// the record's default, so "stadium" stays the empty text when the row holds none.
TeamPtr teamFromRow(const ManagedObjectPtr& row);
// The same from a row taken on the main thread; safe on a worker.
TeamPtr teamFromTakenRow(const TakenRow& taken);

// Writes all eight stored keys of the team into the row (the empty stadium included, so the row
// holds a value from then on).
void writeTeamToRow(const Team& team, ManagedObject& row);

// The row an update of the team at this position of loadedTeams may write into: the record's own
// row; for a record never stored, the row at the same position of teamsCD when no other loaded
// team owns it and it holds no other team's ID. Null when there is none (or the position is invalid).
ManagedObjectPtr teamRowForUpdate(qsizetype position);
