// The player operations: load, count, insert, update, delete and copy "Player" rows, and remove a
// player's hitting and pitching lines.
#include "ConsoleLine.h"
#include "PlayerRows.h"
#include "myCoreData.h"

#include <optional>

namespace {

// Entity names used by the fetches and deletions below.
const QString kPlayerEntity = QStringLiteral("Player");
const QString kHittingEntity = QStringLiteral("HittingGame");
const QString kPitchingEntity = QStringLiteral("PitchingGame");

// The predicate of a player retrieval mode; an unknown mode says so and loads every player.
std::optional<Predicate> playerRetrievalPredicate(const QString& retrievalType) {
    // The current team and season IDs are read when the predicate is built, so the filter follows
    // whatever they hold at that moment.
    if (retrievalType == QStringLiteral("Team"))
        return keyEquals(QStringLiteral("team_id"), currentTeamID);
    if (retrievalType == QStringLiteral("Season"))
        return keyEquals(QStringLiteral("season_id"), currentSeasonID);
    if (retrievalType != QStringLiteral("All"))
        printConsoleLine(
            {QStringLiteral("RetrivePlayersCD: Case "), retrievalType, QStringLiteral(" not found")});
    // No predicate means an unfiltered fetch, which is how "All" and unknown modes both load every
    // player.
    return std::nullopt;
}

// The team lookup is built once per call rather than once per row. One record is pushed for each
// row, in row order.
std::vector<PlayerPtr> playersFromRows(const RowList& rows) {
    const TeamsByID teams = firstLoadedTeamByID();
    std::vector<PlayerPtr> players;
    players.reserve(rows.size());
    for (const ManagedObjectPtr& row : rows)
        players.push_back(playerFromRow(row, teams));
    return players;
}

// Fetches the entity's rows matching the predicate and deletes them all. A failed fetch prints the
// operation's line and deletes nothing of that entity.
void deleteRowsWhere(const QString& entityName, const Predicate& predicate, const QString& operationName,
                     const QString& failurePhrase) {
    StoreError error;
    const auto rows = managedContext->fetch(FetchRequest(entityName).where(predicate), &error);
    if (error.isSet()) {
        printConsoleLine({operationName, failurePhrase + errorText(error)});
        return;
    }
    // Rows are only marked deleted in the context; nothing is saved here.
    for (const ManagedObjectPtr& row : rows)
        managedContext->deleteObject(row);
}

// "Season" matches season_id and "Team" matches team_id. DeletePlayersCD applies the same
// predicate to player, hitting and pitching rows.
std::optional<Predicate> playerDeletionPredicate(const QString& id, const QString& type) {
    if (type == QStringLiteral("Season"))
        return keyEquals(QStringLiteral("season_id"), id);
    if (type == QStringLiteral("Team"))
        return keyEquals(QStringLiteral("team_id"), id);
    return std::nullopt;
}

// Only the names and the pitcher and active flags come from the old row, and a missing key keeps
// the fresh Player's default. The team and season come from teamInfo, and a new ID is drawn so the
// copy never shares the old player's.
PlayerPtr playerCopiedIntoTeam(const ManagedObject& oldRow, const CopyPlayers& teamInfo) {
    auto copy = std::make_shared<Player>();
    copy->firstName = oldRow.stringValue(QStringLiteral("first_name"), copy->firstName);
    copy->lastName = oldRow.stringValue(QStringLiteral("last_name"), copy->lastName);
    copy->pitcher = oldRow.intValue(QStringLiteral("pitcher"), copy->pitcher);
    copy->active = oldRow.intValue(QStringLiteral("active"), copy->active);
    copy->teamID = teamInfo.newTeamID;
    copy->seasonID = teamInfo.newSeasonID;
    copy->ID = newRecordID();
    return copy;
}

} // namespace

// Players are sorted by last name. validation chooses which row/record pair is replaced, and the
// other pair is left as it was.
void myCoreData::RetrievePlayersCD(const QString& retrievalType, bool validation) {
    startTiming();
    FetchRequest request(kPlayerEntity);
    request.sortedBy(QStringLiteral("last_name"));
    request.predicate = playerRetrievalPredicate(retrievalType);
    StoreError error;
    RowList rows = managedContext->fetch(request, &error);
    if (error.isSet()) {
        printConsoleLine({QStringLiteral("RetrievePlayersCD(retrievalType:validation:)"),
                          QStringLiteral(" Could not fetch ") + errorText(error)});
        // After a failed fetch the rows are cleared, so the chosen pair becomes empty.
        rows.clear();
    }
    std::vector<PlayerPtr> players = playersFromRows(rows);
    (validation ? validationPlayersCD : playersCD) = std::move(rows);
    (validation ? validationPlayers : loadedPlayers) = std::move(players);
    stopTiming(QStringLiteral("RetrievePlayersCD"));
}

// Counts players by season_id through the shared counter, which returns 0 on a failed count.
qint64 myCoreData::PlayersInSeason(const QString& season_id) {
    return CountRecordsInSeason(season_id, kPlayerEntity, QStringLiteral("PlayersInSeason"),
                                QStringLiteral("PlayersInSeason(season_id:)"));
}

// Returns players of one season without touching the loaded lists. A failed fetch is reported and
// returns an empty list.
std::vector<PlayerPtr> myCoreData::RetrievePlayersCoreData(const QString& season_id) {
    startTiming();
    FetchRequest request(kPlayerEntity);
    request.where(keyEquals(QStringLiteral("season_id"), season_id)).sortedBy(QStringLiteral("last_name"));
    StoreError error;
    const RowList rows = managedContext->fetch(request, &error);
    std::vector<PlayerPtr> players;
    if (error.isSet())
        printConsoleLine({QStringLiteral("RetrievePlayersCoreData(season_id:)"),
                          QStringLiteral(" Could not fetch ") + errorText(error)});
    else
        players = playersFromRows(rows);
    stopTiming(QStringLiteral("RetrievePlayersCoreData"));
    return players;
}

void myCoreData::DeletePlayersCD(const QString& id, const QString& type) {
    startTiming();
    // Only seasons and teams delete their players; any other type deletes nothing rather than all.
    if (const auto predicate = playerDeletionPredicate(id, type)) {
        const QString operation = QStringLiteral("DeletePlayersCD(_:_:)");
        // Player rows go first, then hitting lines, then pitching lines. Each deletion reports its
        // own failure and does not stop the next.
        deleteRowsWhere(kPlayerEntity, *predicate, operation, QStringLiteral(" Could not remove Player "));
        deleteRowsWhere(kHittingEntity, *predicate, operation,
                        QStringLiteral(" Could not remove HittingGame Record "));
        deleteRowsWhere(kPitchingEntity, *predicate, operation,
                        QStringLiteral(" Could not remove PitchingGame record "));
    }
    stopTiming(QStringLiteral("DeletePlayersCD"));
}

// Only the first row with this ID is deleted. No match, or a failed fetch, deletes nothing.
void myCoreData::DeletePlayerCD(const QString& playerID) {
    startTiming();
    StoreError error;
    const auto rows = managedContext->fetch(
        FetchRequest(kPlayerEntity).where(keyEquals(QStringLiteral("id"), playerID)), &error);
    if (error.isSet())
        printConsoleLine({QStringLiteral("DeletePlayerCD(_:)"),
                          QStringLiteral(" Could not remove Player ") + errorText(error)});
    else if (!rows.empty())
        managedContext->deleteObject(rows.front());
    stopTiming(QStringLiteral("DeletePlayerCD"));
}

// Deletes the row linked to the record, and only if it is a Player row. A null player does
// nothing, and the result is not passed on.
void myCoreData::DeletePlayerCD(const PlayerPtr& player) {
    if (player)
        DeleteOwnRow(*player, kPlayerEntity, QStringLiteral("DeletePlayerCD"));
}

// Players are matched by the old team ID alone. One new Player row is inserted per old row, under
// the new team and season. A null teamInfo only records the timing.
void myCoreData::CopyPlayerCD(const CopyPlayersPtr& teamInfo) {
    startTiming();
    if (teamInfo) {
        StoreError error;
        const auto oldPlayers = managedContext->fetch(
            FetchRequest(kPlayerEntity).where(keyEquals(QStringLiteral("team_id"), teamInfo->oldTeamID)),
            &error);
        if (error.isSet())
            printConsoleLine({QStringLiteral("CopyPlayerCD(teamInfo:)"),
                              QStringLiteral(" Could not fetch ") + errorText(error)});
        else
            for (const ManagedObjectPtr& oldRow : oldPlayers)
                writePlayerToRow(*playerCopiedIntoTeam(*oldRow, *teamInfo),
                                 *managedContext->insertNewObject(kPlayerEntity));
    }
    stopTiming(QStringLiteral("CopyPlayerCD"));
}

void myCoreData::SavePlayerCD(const PlayerPtr& player) {
    startTiming();
    if (player) {
        // The new row is linked back to the player and appended to playersCD, so the player's
        // later updates and deletes reach this row.
        ManagedObjectPtr row = managedContext->insertNewObject(kPlayerEntity);
        writePlayerToRow(*player, *row);
        player->row = row;
        playersCD.push_back(row);
    }
    stopTiming(QStringLiteral("SavePlayerCD"));
}

void myCoreData::updatePlayerCD(qsizetype position) {
    startTiming();
    // A row is written only when playerRowForUpdate yields one for this position. The link is then
    // reset so the record keeps pointing at that row.
    if (ManagedObjectPtr row = playerRowForUpdate(position)) {
        const PlayerPtr& player = loadedPlayers[position];
        writePlayerToRow(*player, *row);
        player->row = row;
    }
    stopTiming(QStringLiteral("updatePlayerCD"));
}

// Removes every hitting and pitching line with this player_id. The Player row itself is left in
// place.
void RemovePlayerGameData(const QString& playerID) {
    const Predicate ofPlayer = keyEquals(QStringLiteral("player_id"), playerID);
    const QString operation = QStringLiteral("RemovePlayerGameData(_:)");
    deleteRowsWhere(kHittingEntity, ofPlayer, operation,
                    QStringLiteral(" Could not remove HittingGame Record "));
    deleteRowsWhere(kPitchingEntity, ofPlayer, operation,
                    QStringLiteral(" Could not remove PitchingGame record "));
}

// Serves the launch upgrade that activates every inactive player: it works on the rows alone, so no
// records are built and loadedPlayers is left as it was. Updates of loaded players write into each
// record's own row, so the two lists being out of step cannot send a player into another's row.
qint64 RetrieveNonActivePlayersCD() {
    StoreError error;
    RowList rows = managedContext->fetch(
        FetchRequest(kPlayerEntity).where(keyEquals(QStringLiteral("active"), qint64(0))), &error);
    if (error.isSet())
        printConsoleLine({QStringLiteral("RetrieveNonActivePlayersCD()"),
                          QStringLiteral(" Could not fetch ") + errorText(error)});
    else
        playersCD = std::move(rows);
    // A failed fetch leaves playersCD as it was, so the returned size is that of the previous
    // list.
    return static_cast<qint64>(playersCD.size());
}
