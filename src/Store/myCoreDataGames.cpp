/*
 * Loads, counts, inserts, deletes and writes back Game rows. RetrieveGamesCD fills gamesCD and
 * loadedGames together, choosing its filter by retrieval type and sorting by game number.
 * RetrieveGamesCoreData returns a season's games without touching those lists. Updates write
 * loadedGames[position] to the row rowForUpdate gives for that position, so they rely on the two
 * lists being filled side by side. Deletes and the season count hand off to shared helpers, given
 * the Game entity and their own labels.
 */
#include "ConsoleLine.h"
#include "GameRows.h"
#include "RowForUpdate.h"
#include "myCoreData.h"

namespace {

// When rowForUpdate finds no row, nothing is written and nothing is reported.
void writeGameAt(qsizetype position) {
    if (const ManagedObjectPtr row = rowForUpdate(loadedGames, gamesCD, position))
        writeGameToRow(*loadedGames[position], *row);
}

// "Team" matches any game the current team was home, visitor, winner or loser in, and "Season"
// matches the current season. "All" and any unknown type give no predicate, so every game is
// fetched; an unknown type is also printed. Example: "Year" prints its line and then loads all
// games.
std::optional<Predicate> predicateForGameRetrieval(const QString& retrievalType) {
    if (retrievalType == QStringLiteral("Team"))
        return keyEquals(QStringLiteral("home_id"), currentTeamID) ||
               keyEquals(QStringLiteral("visitor_id"), currentTeamID) ||
               keyEquals(QStringLiteral("winner_id"), currentTeamID) ||
               keyEquals(QStringLiteral("loser_id"), currentTeamID);
    if (retrievalType == QStringLiteral("Season"))
        return keyEquals(QStringLiteral("season_id"), currentSeasonID);
    if (retrievalType != QStringLiteral("All"))
        printConsoleLine(
            {QStringLiteral("RetriveGamesCD: Case "), retrievalType, QStringLiteral(" not found")});
    return std::nullopt;
}

} // namespace

void myCoreData::RetrieveGamesCD(const QString& retrievalType) {
    startTiming();
    FetchRequest request(QStringLiteral("Game"));
    request.predicate = predicateForGameRetrieval(retrievalType);
    request.sortedBy(QStringLiteral("game_number"));
    StoreError error;
    auto rows = managedContext->fetch(request, &error);
    // A failed fetch keeps the previous gamesCD, and loadedGames is still rebuilt from it below,
    // so the two stay paired.
    if (error.isSet())
        printConsoleLine({QStringLiteral("RetrieveGamesCD(retrievalType:)"),
                          QStringLiteral(" Could not fetch Games: ") + errorText(error)});
    else
        gamesCD = std::move(rows);
    loadedGames.clear();
    loadedGames.reserve(gamesCD.size());
    for (const ManagedObjectPtr& row : gamesCD)
        loadedGames.push_back(gameFromRow(row));
    stopTiming(QStringLiteral("RetrieveGamesCD"));
}

std::vector<GamePtr> myCoreData::RetrieveGamesCoreData(const QString& season_id) {
    startTiming();
    FetchRequest request(QStringLiteral("Game"));
    request.where(keyEquals(QStringLiteral("season_id"), season_id)).sortedBy(QStringLiteral("game_number"));
    StoreError error;
    const auto rows = managedContext->fetch(request, &error);
    std::vector<GamePtr> games;
    if (error.isSet()) {
        printConsoleLine({QStringLiteral("RetrieveGamesCoreData(season_id:)"),
                          QStringLiteral(" Could not fetch Games: ") + errorText(error)});
    } else {
        games.reserve(rows.size());
        for (const ManagedObjectPtr& row : rows)
            games.push_back(gameFromRow(row));
    }
    stopTiming(QStringLiteral("RetrieveGamesCoreData"));
    return games;
}

qint64 myCoreData::GamesInSeason(const QString& season_id) {
    return CountRecordsInSeason(season_id, QStringLiteral("Game"), QStringLiteral("GamesInSeason"),
                                QStringLiteral("GamesInSeason(season_id:)"));
}

// The row goes into gamesCD only, not loadedGames, and no database save happens here.
void myCoreData::SaveGameCD(const GamePtr& game) {
    startTiming();
    ManagedObjectPtr row = managedContext->insertNewObject(QStringLiteral("Game"));
    writeGameToRow(*game, *row);
    gamesCD.push_back(row);
    game->row = row;
    stopTiming(QStringLiteral("SaveGameCD"));
}

// Deletes by the stored ID, while the overload below deletes the record's own row. A null game
// there does nothing.
void myCoreData::DeleteGameCD(const QString& gameID) {
    DeleteRecordByID(gameID, QStringLiteral("Game"), QStringLiteral("DeleteGameCD"));
}

void myCoreData::DeleteGameCD(const GamePtr& game) {
    if (game)
        DeleteOwnRow(*game, QStringLiteral("Game"), QStringLiteral("DeleteGameCD"));
}

void myCoreData::DeleteGamesCD(const QString& seasonID) {
    DeleteRecordsBySeason(seasonID, QStringLiteral("Game"), QStringLiteral("DeleteGamesCD"),
                          QStringLiteral("Could not remove Game "));
}

void myCoreData::UpdateGameCD(qsizetype position) {
    startTiming();
    writeGameAt(position);
    stopTiming(QStringLiteral("UpdateGameCD"));
}

// Writes every loaded game, changed or not, one position at a time.
void myCoreData::UpdateAllGamesCD() {
    startTiming();
    for (qsizetype position = 0; position < qsizetype(loadedGames.size()); ++position)
        writeGameAt(position);
    stopTiming(QStringLiteral("UpdateAllGamesCD"));
}
