// The team operations: load, count, insert, update, delete and copy "Team" rows.
#include "ConsoleLine.h"
#include "TeamRows.h"
#include "myCoreData.h"

#include <optional>

namespace {

// Entity name used by every team fetch, insert and delete here.
const QString kTeamEntity = QStringLiteral("Team");

// The predicate of a team retrieval mode; an unknown mode (teams have no "Team" mode) says so and
// loads every team.
std::optional<Predicate> teamRetrievalPredicate(const QString& retrievalType) {
    // Filters on the current season ID as it stands when the predicate is built.
    if (retrievalType == QStringLiteral("Season"))
        return keyEquals(QStringLiteral("season_id"), currentSeasonID);
    if (retrievalType != QStringLiteral("All"))
        printConsoleLine(
            {QStringLiteral("RetriveTeamsCD: Case "), retrievalType, QStringLiteral(" not found")});
    return std::nullopt;
}

// Rebuilt from teamsCD after every retrieval, even a failed one, so loadedTeams always holds one
// record per row of teamsCD, in the same order.
void rebuildLoadedTeamsFromRows() {
    loadedTeams.clear();
    loadedTeams.reserve(teamsCD.size());
    for (const ManagedObjectPtr& row : teamsCD)
        loadedTeams.push_back(teamFromRow(row));
}

// A copy of a stored team for the new season, under a fresh ID.
TeamPtr teamCopiedIntoSeason(const ManagedObjectPtr& row, const QString& newSeasonID) {
    TeamPtr copy = teamFromRow(row);
    // The link is cleared so the copy is not tied to the source row; it is written into a newly
    // inserted row instead.
    copy->row = nullptr;
    copy->ID = newRecordID();
    copy->seasonID = newSeasonID;
    return copy;
}

} // namespace

// Teams are sorted by city. A failed fetch keeps the old teamsCD, and the loaded records are
// rebuilt from those rows.
void myCoreData::RetrieveTeamsCD(const QString& retrievalType) {
    startTiming();
    FetchRequest request(kTeamEntity);
    request.sortedBy(QStringLiteral("city"));
    request.predicate = teamRetrievalPredicate(retrievalType);
    StoreError error;
    auto rows = managedContext->fetch(request, &error);
    if (error.isSet())
        printConsoleLine({QStringLiteral("RetrieveTeamsCD(retrievalType:)"),
                          QStringLiteral(" Could not fetch ") + errorText(error)});
    else
        teamsCD = std::move(rows);
    rebuildLoadedTeamsFromRows();
    stopTiming(QStringLiteral("RetrieveTeamsCD"));
}

// Returns one season's teams, unsorted, without touching the loaded lists. A failed fetch is
// reported and returns an empty list.
std::vector<TeamPtr> myCoreData::RetrieveTeamsCoreData(const QString& season_id) {
    startTiming();
    StoreError error;
    const auto rows = managedContext->fetch(
        FetchRequest(kTeamEntity).where(keyEquals(QStringLiteral("season_id"), season_id)), &error);
    std::vector<TeamPtr> teams;
    if (error.isSet()) {
        printConsoleLine({QStringLiteral("RetrieveTeamsCoreData(season_id:)"),
                          QStringLiteral(" Could not fetch ") + errorText(error)});
    } else {
        teams.reserve(rows.size());
        for (const ManagedObjectPtr& row : rows)
            teams.push_back(teamFromRow(row));
    }
    stopTiming(QStringLiteral("RetrieveTeamsCoreData"));
    return teams;
}

// Counts teams by season_id through the shared counter, which returns 0 on a failed count.
qint64 myCoreData::TeamsInSeason(const QString& season_id) {
    return CountRecordsInSeason(season_id, kTeamEntity, QStringLiteral("TeamsInSeason"),
                                QStringLiteral("TeamsInSeason(season_id:)"));
}

// A null team adds nothing. Otherwise the new row is linked to the record and appended to teamsCD.
void myCoreData::SaveTeamCD(const TeamPtr& team) {
    startTiming();
    if (team) {
        ManagedObjectPtr row = managedContext->insertNewObject(kTeamEntity);
        writeTeamToRow(*team, *row);
        team->row = row;
        teamsCD.push_back(row);
    }
    stopTiming(QStringLiteral("SaveTeamCD"));
}

// Marks every team of the season deleted in the context, and reports a failed fetch with this
// text.
void myCoreData::DeleteTeamsCD(const QString& seasonID) {
    DeleteRecordsBySeason(seasonID, kTeamEntity, QStringLiteral("DeleteTeamsCD"),
                          QStringLiteral("Could not remove Team "));
}

void myCoreData::DeleteTeamCD(const QString& teamID) {
    DeleteRecordByID(teamID, kTeamEntity, QStringLiteral("DeleteTeamCD"));
}

// Deletes the team's own row only if it is a Team row. A null team does nothing.
void myCoreData::DeleteTeamCD(const TeamPtr& team) {
    if (team)
        DeleteOwnRow(*team, kTeamEntity, QStringLiteral("DeleteTeamCD"));
}

void myCoreData::UpdateTeamCD(qsizetype position) {
    startTiming();
    // Writes only when teamRowForUpdate yields a row for this position, then resets the record's
    // link to that row.
    if (ManagedObjectPtr row = teamRowForUpdate(position)) {
        const TeamPtr& team = loadedTeams[position];
        writeTeamToRow(*team, *row);
        team->row = row;
    }
    stopTiming(QStringLiteral("UpdateTeamCD"));
}

// Only copyPlayers equal to 1 copies players. For example, an old season with two teams and
// copyPlayers 1 yields two new Team rows and two mappings, and each mapping's players are then
// copied into its new team.
void myCoreData::CopyTeamsCD(const QString& newSeasonID, const QString& oldSeasonID, qint64 copyPlayers) {
    startTiming();
    FetchRequest request(kTeamEntity);
    request.where(keyEquals(QStringLiteral("season_id"), oldSeasonID)).sortedBy(QStringLiteral("name"));
    StoreError error;
    const auto oldTeams = managedContext->fetch(request, &error);
    if (error.isSet())
        printConsoleLine({QStringLiteral("Could not fetch ") + errorText(error)});
    std::vector<CopyPlayersPtr> mappings;
    for (const ManagedObjectPtr& oldRow : oldTeams) {
        const TeamPtr copy = teamCopiedIntoSeason(oldRow, newSeasonID);
        if (copyPlayers == 1) {
            auto mapping = std::make_shared<CopyPlayers>();
            mapping->oldSeasonID = oldSeasonID;
            mapping->newSeasonID = newSeasonID;
            // The old ID is read from the stored row and the new one from the copy, so each
            // mapping pairs a team with its own copy.
            mapping->oldTeamID = oldRow->stringValue(QStringLiteral("id"));
            mapping->newTeamID = copy->ID;
            mappings.push_back(mapping);
        }
        // The copied teams are inserted into the context only; teamsCD and loadedTeams are not
        // extended.
        writeTeamToRow(*copy, *managedContext->insertNewObject(kTeamEntity));
    }
    // The team copies are timed on their own; each player copy times and reports itself.
    stopTiming(QStringLiteral("CopyTeamsCD"));
    // Player copies run after all team rows exist, each fetching players by its old team ID.
    for (const CopyPlayersPtr& mapping : mappings)
        CopyPlayerCD(mapping);
}
