#pragma once

#include "Game.h"
#include "ManagedObject.h"
#include "TakenRow.h"

// Mapping between a stored "Game" row and a Game record.

// A record with every stored value of the row; ID keys the row lacks read as "Undefined", and the
// date text is derived from the row's date. The record remembers the row.
GamePtr gameFromRow(const ManagedObjectPtr& row);
// The same from a row taken on the main thread; safe on a worker.
GamePtr gameFromTakenRow(const TakenRow& taken);
// All fourteen stored keys of the game, its ID included.
void writeGameToRow(const Game& game, ManagedObject& row);
