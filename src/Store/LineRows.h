#pragma once

#include "RowForUpdate.h"

#include "AppState.h"
#include "HitterGame.h"
#include "ManagedObject.h"
#include "PitcherGame.h"
#include "Predicate.h"
#include "TakenRow.h"

#include <QString>
#include <algorithm>
#include <optional>
#include <vector>

// Row <-> record mapping of the hitting and pitching lines ("HittingGame", "PitchingGame").

inline const QString kHittingGameEntity = QStringLiteral("HittingGame");
inline const QString kPitchingGameEntity = QStringLiteral("PitchingGame");

// A record with every stored value of the row; absent texts leave "Undefined". The record remembers
// the row.
HitterGamePtr hitterGameFromRow(const ManagedObjectPtr& row);
std::vector<HitterGamePtr> hitterGamesFromRows(const RowList& rows);
// The same from rows taken on the main thread; safe on a worker.
std::vector<HitterGamePtr> hitterGamesFromTakenRows(const std::vector<TakenRow>& rows);
// Every stored key, as an insert writes them.
void writeHitterGameToRow(const HitterGame& line, ManagedObject& row);
// The keys a write-back changes: counts, game number, date, opponent and game. The row keeps its
// "id", "player_id", "team_id" and "season_id".
void writeHitterGameResultToRow(const HitterGame& line, ManagedObject& row);

PitcherGamePtr pitcherGameFromRow(const ManagedObjectPtr& row);
std::vector<PitcherGamePtr> pitcherGamesFromRows(const RowList& rows);
std::vector<PitcherGamePtr> pitcherGamesFromTakenRows(const std::vector<TakenRow>& rows);
void writePitcherGameToRow(const PitcherGame& line, ManagedObject& row);
// As for hitting lines: "ip", the counts, game number, date, opponent and game.
void writePitcherGameResultToRow(const PitcherGame& line, ManagedObject& row);

// The filter of a line retrieval mode. "All" and unknown modes have no predicate; `known` tells
// them apart so the caller can report an unknown one. "Decision" exists only for pitching lines.
struct LineModeFilter {
    bool known = false;
    std::optional<Predicate> predicate;
};
LineModeFilter lineModeFilter(const QString& mode, bool withDecisionMode);

// A season's lines of winning and losing pitchers.
Predicate decisionLinesPredicate(const QString& seasonID);
