#include "ConsoleLine.h"
#include "LineRows.h"
#include "myCoreData.h"

namespace {

const QString kGameNumberKey = QStringLiteral("game_number");
const QString kNotFetchedHitting = QStringLiteral(" Could not fetch hittingGames: ");

void printUnknownMode(const QString& mode) {
    printConsoleLine({QStringLiteral("RetrivePlayersCD: Case "), mode, QStringLiteral(" not found")});
}

FetchRequest seasonHittingRequest(const QString& seasonID) {
    return FetchRequest(kHittingGameEntity).where(keyEquals(QStringLiteral("season_id"), seasonID));
}

// The first row of the entity with the ID, or null (also when the fetch failed: *error tells).
ManagedObjectPtr firstRowWithID(const QString& id, const QString& entityName, StoreError* error) {
    auto rows =
        managedContext->fetch(FetchRequest(entityName).where(keyEquals(QStringLiteral("id"), id)), error);
    return rows.empty() ? nullptr : rows.front();
}

} // namespace

void myCoreData::RetrieveHittingGamesCD(const QString& retrievalType, bool validation) {
    startTiming();
    FetchRequest request(kHittingGameEntity);
    request.sortedBy(kGameNumberKey);
    const LineModeFilter filter = lineModeFilter(retrievalType, false);
    if (!filter.known)
        printUnknownMode(retrievalType);
    request.predicate = filter.predicate;

    StoreError error;
    RowList rows = managedContext->fetch(request, &error);
    if (error.isSet())
        printConsoleLine({QStringLiteral("RetrieveHittingGamesCD(retrievalType:validation:)"),
                          kNotFetchedHitting + errorText(error)});
    auto records = hitterGamesFromRows(rows);
    (validation ? validationHittingGamesCD : hittingGamesCD) = std::move(rows);
    (validation ? validationHitterGames : loadedHitterGames) = std::move(records);
    stopTiming(QStringLiteral("RetrieveHittingGamesCD"));
}

std::vector<HitterGamePtr> myCoreData::RetrieveHittingGamesCoreData(const QString& season_id) {
    startTiming();
    StoreError error;
    const RowList rows =
        managedContext->fetch(seasonHittingRequest(season_id).sortedBy(kGameNumberKey), &error);
    if (error.isSet())
        printConsoleLine({QStringLiteral("RetrieveHittingGamesCoreData(season_id:)"),
                          kNotFetchedHitting + errorText(error)});
    auto records = hitterGamesFromRows(rows);
    stopTiming(QStringLiteral("RetrieveHittingGamesCoreData"));
    return records;
}

qint64 myCoreData::HittingGamesInSeason(const QString& season_id) {
    startTiming();
    StoreError error;
    const qint64 count = managedContext->count(seasonHittingRequest(season_id), &error);
    if (error.isSet())
        printConsoleLine({QStringLiteral("HittingGamesInSeason(season_id:)"),
                          QStringLiteral(" Could not fetch ") + errorText(error)});
    stopTiming(QStringLiteral("HittingGamesInSeason"));
    return error.isSet() ? 0 : count;
}

void myCoreData::SaveHittingGameCD(const HitterGamePtr& line) {
    startTiming();
    if (line) {
        if (ManagedObjectPtr row = managedContext->insertNewObject(kHittingGameEntity)) {
            writeHitterGameToRow(*line, *row);
            line->row = row;
            hittingGamesCD.push_back(row);
        }
    }
    stopTiming(QStringLiteral("SaveHittingGameCD"));
}

bool myCoreData::updateHittingGameCD(qsizetype position) {
    startTiming();
    const ManagedObjectPtr row = writableLineRow(loadedHitterGames, hittingGamesCD, position);
    if (row)
        writeHitterGameResultToRow(*loadedHitterGames[position], *row);
    stopTiming(QStringLiteral("updateHittingGameCD"));
    return row != nullptr;
}

// Prints no timing line: the Edit Games page calls it once per changed line.
bool myCoreData::updateHittingLineCD(qsizetype index) {
    const ManagedObjectPtr row = writableLineRow(loadedHitterGames, hittingGamesCD, index);
    if (!row)
        return false;
    const HitterGame& line = *loadedHitterGames[index];
    writeHitterGameResultToRow(line, *row);
    row->setValue(QStringLiteral("id"), line.ID);
    return true;
}

void myCoreData::DeleteHittingGameCD(const QString& lineID) {
    DeleteGameLineByID(lineID, kHittingGameEntity, QStringLiteral("DeleteHittingGameCD"));
}

void myCoreData::DeleteHittingGamesCD(const QString& gameID) {
    DeleteGameLinesByGameID(gameID, kHittingGameEntity, QStringLiteral("DeleteHittingGamesCD"));
}

// Counts games with a home run, not home runs; prints no timing line.
qint64 myCoreData::RetrieveHomeRuns(const QString& playerID, const QDateTime& game_date) {
    const Predicate predicate = keyEquals(QStringLiteral("season_id"), currentSeasonID) &&
                                keyEquals(QStringLiteral("player_id"), playerID) &&
                                keyGreater(QStringLiteral("hr"), 0) &&
                                keyLessOrEqual(QStringLiteral("date"), game_date);
    StoreError error;
    const qint64 count = managedContext->count(FetchRequest(kHittingGameEntity).where(predicate), &error);
    if (!error.isSet())
        return count;
    printConsoleLine(
        {QStringLiteral("RetrieveHomeRuns(playerID:game_date:)"), kNotFetchedHitting + errorText(error)});
    return 0;
}

void myCoreData::DeleteHPGameCD(const QString& recordID, const QString& entityName) {
    startTiming();
    StoreError error;
    if (ManagedObjectPtr row = firstRowWithID(recordID, entityName, &error))
        managedContext->deleteObject(row);
    if (error.isSet())
        printConsoleLine({QStringLiteral("DeleteHPGameCD(_:_:)"),
                          QStringLiteral(" Could not remove Game ") + errorText(error)});
    stopTiming(QStringLiteral("DeleteHPGameCD"));
}

void myCoreData::DeleteGameLineByID(const QString& id, const QString& entityName, const QString& label) {
    startTiming();
    StoreError error;
    if (ManagedObjectPtr row = firstRowWithID(id, entityName, &error))
        managedContext->deleteObject(row);
    if (error.isSet())
        printConsoleLine({QStringLiteral("Could not remove ") + errorText(error)});
    stopTiming(label);
}

void myCoreData::DeleteGameLinesByGameID(const QString& gameID, const QString& entityName,
                                         const QString& label) {
    startTiming();
    StoreError error;
    const RowList rows = managedContext->fetch(
        FetchRequest(entityName).where(keyEquals(QStringLiteral("game_id"), gameID)), &error);
    if (error.isSet())
        printConsoleLine({QStringLiteral("Could not remove ") + errorText(error)});
    for (const auto& row : rows)
        managedContext->deleteObject(row);
    stopTiming(label);
}

std::vector<HitterGamePtr> myCoreData::RetrieveGameHittingLinesCD(const QString& game_id) {
    startTiming();
    StoreError error;
    const RowList rows = managedContext->fetch(
        FetchRequest(kHittingGameEntity).where(keyEquals(QStringLiteral("game_id"), game_id)), &error);
    if (error.isSet())
        printConsoleLine(
            {QStringLiteral("RetrieveGameHittingLinesCD(game_id:)"), kNotFetchedHitting + errorText(error)});
    auto records = hitterGamesFromRows(rows);
    stopTiming(QStringLiteral("RetrieveGameHittingLinesCD"));
    return records;
}
