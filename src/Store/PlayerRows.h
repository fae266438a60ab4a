#pragma once

#include "AppState.h"
#include "ManagedObject.h"
#include "Player.h"
#include "TakenRow.h"

#include <QHash>
#include <QString>
#include <QtGlobal>

// The first loaded team for each team ID, as loadedTeams is now: built once per retrieval so that
// labelling many players does not scan the team list for each of them.
using TeamsByID = QHash<QString, TeamPtr>;
TeamsByID firstLoadedTeamByID();

// A Player record built from a stored "Player" row; it remembers that row. teamAbbr and league come
// from the player's team in the lookup ("XXX" and "XX" when that team is not loaded), the league
// in capitals. A key the row lacks keeps the record's default.
PlayerPtr playerFromRow(const ManagedObjectPtr& row, const TeamsByID& teams);
// The same from a row taken on the main thread; safe on a worker.
PlayerPtr playerFromTakenRow(const TakenRow& taken, const TeamsByID& teams);
// The first team of each ID among these teams.
TeamsByID firstTeamByID(const std::vector<TeamPtr>& teams);
// The same, labelled from loadedTeams as it is now.
PlayerPtr playerFromRow(const ManagedObjectPtr& row);

// Writes the seven stored keys of the player into the row.
void writePlayerToRow(const Player& player, ManagedObject& row);

// The row an update of the player at this position of loadedPlayers may write into: the record's
// own row; for a record never stored, the row at the same position of playersCD when no other
// loaded player owns it and it holds no other player's ID (playersCD may hold other rows, such as
// the inactive players fetched by the launch upgrade). Null when there is none.
ManagedObjectPtr playerRowForUpdate(qsizetype position);
