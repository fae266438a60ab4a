/*
 * Reads, counts, inserts, writes back and deletes HittingGame rows. RetrieveHittingGamesCD loads
 * either the main or the validation pair of row and record lists, filtered by a retrieval mode and
 * sorted by game number. The other fetches return records or a count without touching those lists.
 * The two update methods find a loaded record's row with writableLineRow and write its result
 * fields; updateHittingLineCD also writes the ID. Deleting a game's lines goes through
 * DeleteGameLinesByGameID, which takes any entity name.
 */
#include "ConsoleLine.h"
#include "LineRows.h"
#include "myCoreData.h"

namespace {

const QString kGameNumberKey = QStringLiteral("game_number");
const QString kNotFetchedHitting = QStringLiteral(" Could not fetch hittingGames: ");

// Printed when lineModeFilter does not know the mode. The fetch still runs, with whatever
// predicate that filter carries.
void printUnknownMode(const QString& mode) {
    printConsoleLine({QStringLiteral("RetrivePlayersCD: Case "), mode, QStringLiteral(" not found")});
}

// The season filter shared by the season fetch and the season count.
FetchRequest seasonHittingRequest(const QString& seasonID) {
    return FetchRequest(kHittingGameEntity).where(keyEquals(QStringLiteral("season_id"), seasonID));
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
    // Unlike the game and box-score retrievals, the lists here are replaced even after a failed
    // fetch, with the rows it returned, rather than kept.
    if (error.isSet())
        printConsoleLine({QStringLiteral("RetrieveHittingGamesCD(retrievalType:validation:)"),
                          kNotFetchedHitting + errorText(error)});
    // The rows and their records go to the same pair chosen by validation, so a position in one
    // list matches the other.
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
    // Counts without loading the rows, and gives 0 when the count fails.
    const qint64 count = managedContext->count(seasonHittingRequest(season_id), &error);
    if (error.isSet())
        printConsoleLine({QStringLiteral("HittingGamesInSeason(season_id:)"),
                          QStringLiteral(" Could not fetch ") + errorText(error)});
    stopTiming(QStringLiteral("HittingGamesInSeason"));
    return error.isSet() ? 0 : count;
}

void myCoreData::SaveHittingGameCD(const HitterGamePtr& line) {
    startTiming();
    // A null line, or an insert that gives no row, leaves everything unchanged. A new row goes
    // only into hittingGamesCD.
    if (line) {
        if (ManagedObjectPtr row = managedContext->insertNewObject(kHittingGameEntity)) {
            writeHitterGameToRow(*line, *row);
            line->row = row;
            hittingGamesCD.push_back(row);
        }
    }
    stopTiming(QStringLiteral("SaveHittingGameCD"));
}

// Returns whether a row was found and written. The timing wraps a single line.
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
    // Unlike updateHittingGameCD, this also writes the record's ID, so an edited line's ID reaches
    // its row.
    row->setValue(QStringLiteral("id"), line.ID);
    return true;
}

void myCoreData::DeleteHittingGamesCD(const QString& gameID) {
    DeleteGameLinesByGameID(gameID, kHittingGameEntity, QStringLiteral("DeleteHittingGamesCD"));
}

// A failed fetch is printed, and the loop then deletes whatever rows came back. No database save
// happens here.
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

// Returns one game's records, in fetch order, without touching the loaded lists.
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
