/*
 * Loads, counts, inserts, updates and deletes pitching-game line rows, turning fetched rows into
 * PitcherGame records through pitcherGamesFromRows. RetrievePitchingGamesCD fills one of two
 * row/record list pairs from a single fetch: pitchingGamesCD with loadedPitcherGames, or the
 * validation pair. The update methods then reach both lists of the main pair at the same position
 * through writableLineRow. Every operation except updatePitchingLineCD brackets its work with
 * startTiming and stopTiming under its own label. A failed store call prints the operation's name
 * with kNotFetchedPitching and the error text, and the method goes on.
 */
#include "ConsoleLine.h"
#include "LineRows.h"
#include "myCoreData.h"

namespace {

// The sort key shared by the full and the per-season retrievals, so their lines come back in date
// order.
const QString kDateKey = QStringLiteral("date");
const QString kNotFetchedPitching = QStringLiteral(" Could not fetch pitchingGames: ");

// Unsorted on purpose: the season retrieval adds the date sort itself, while the season count
// needs no order.
FetchRequest seasonPitchingRequest(const QString& seasonID) {
    return FetchRequest(kPitchingGameEntity).where(keyEquals(QStringLiteral("season_id"), seasonID));
}

} // namespace

// When validation is true, the fetched rows and records go to the validation pair and the main
// pair is left as it was; otherwise the reverse.
void myCoreData::RetrievePitchingGamesCD(const QString& retrievalType, bool validation) {
    startTiming();
    FetchRequest request(kPitchingGameEntity);
    request.sortedBy(kDateKey);
    // The filter's predicate is applied whether or not the mode is known; an unknown mode is only
    // reported.
    const LineModeFilter filter = lineModeFilter(retrievalType, true);
    if (!filter.known)
        printConsoleLine(
            {QStringLiteral("RetrivePlayersCD: Case "), retrievalType, QStringLiteral(" not found")});
    request.predicate = filter.predicate;

    StoreError error;
    RowList rows = managedContext->fetch(request, &error);
    // A failed fetch is reported, but the method still goes on with whatever rows the call
    // returned.
    if (error.isSet())
        printConsoleLine({QStringLiteral("RetrievePitchingGamesCD(retrievalType:validation:)"),
                          kNotFetchedPitching + errorText(error)});
    // Records must be built before the rows are moved into the member list, because the move
    // leaves rows empty.
    auto records = pitcherGamesFromRows(rows);
    (validation ? validationPitchingGamesCD : pitchingGamesCD) = std::move(rows);
    (validation ? validationPitcherGames : loadedPitcherGames) = std::move(records);
    stopTiming(QStringLiteral("RetrievePitchingGamesCD"));
}

std::vector<PitcherGamePtr> myCoreData::RetrievePitchingGamesCoreData(const QString& season_id) {
    startTiming();
    StoreError error;
    const RowList rows = managedContext->fetch(seasonPitchingRequest(season_id).sortedBy(kDateKey), &error);
    if (error.isSet())
        printConsoleLine({QStringLiteral("RetrievePitchingGamesCoreData(season_id:)"),
                          kNotFetchedPitching + errorText(error)});
    auto records = pitcherGamesFromRows(rows);
    stopTiming(QStringLiteral("RetrievePitchingGamesCoreData"));
    return records;
}

// A failed count is reported and returns 0, so callers see it the same way as a season with no
// pitching lines.
qint64 myCoreData::PitchingGamesInSeason(const QString& season_id) {
    startTiming();
    StoreError error;
    const qint64 count = managedContext->count(seasonPitchingRequest(season_id), &error);
    if (error.isSet())
        printConsoleLine({QStringLiteral("PitchingGamesInSeason(season_id:)"),
                          QStringLiteral(" Could not fetch ") + errorText(error)});
    stopTiming(QStringLiteral("PitchingGamesInSeason"));
    return error.isSet() ? 0 : count;
}

// A null record or a failed insert adds nothing. Otherwise the new row is filled from the record,
// linked back to it, and appended to pitchingGamesCD only; loadedPitcherGames is not extended
// here.
void myCoreData::SavePitchingGameCD(const PitcherGamePtr& line) {
    startTiming();
    if (line) {
        if (ManagedObjectPtr row = managedContext->insertNewObject(kPitchingGameEntity)) {
            writePitcherGameToRow(*line, *row);
            line->row = row;
            pitchingGamesCD.push_back(row);
        }
    }
    stopTiming(QStringLiteral("SavePitchingGameCD"));
}

// writableLineRow yields the row at this position of the main pair, or null, and only then are the
// record's result fields written. The return value says whether a row was written.
bool myCoreData::updatePitchingGameCD(qsizetype position) {
    startTiming();
    const ManagedObjectPtr row = writableLineRow(loadedPitcherGames, pitchingGamesCD, position);
    if (row)
        writePitcherGameResultToRow(*loadedPitcherGames[position], *row);
    stopTiming(QStringLiteral("updatePitchingGameCD"));
    return row != nullptr;
}

// Prints no timing line: the Edit Games page calls it once per changed line.
bool myCoreData::updatePitchingLineCD(qsizetype index) {
    const ManagedObjectPtr row = writableLineRow(loadedPitcherGames, pitchingGamesCD, index);
    if (!row)
        return false;
    const PitcherGame& line = *loadedPitcherGames[index];
    writePitcherGameResultToRow(line, *row);
    // Unlike updatePitchingGameCD, this also copies the record's ID into the row's id field.
    row->setValue(QStringLiteral("id"), line.ID);
    return true;
}

// Lines are removed by game_id through the shared game-line deletion, under this label.
void myCoreData::DeletePitchingGamesCD(const QString& gameID) {
    DeleteGameLinesByGameID(gameID, kPitchingGameEntity, QStringLiteral("DeletePitchingGamesCD"));
}

// The caller supplies the predicate, a timing label and a separate console name. A failed count is
// reported and returns 0.
qint64 myCoreData::CountPitchingGames(const Predicate& predicate, const QString& label,
                                      const QString& operationName) {
    startTiming();
    StoreError error;
    const qint64 count = managedContext->count(FetchRequest(kPitchingGameEntity).where(predicate), &error);
    if (error.isSet())
        printConsoleLine({operationName, kNotFetchedPitching + errorText(error)});
    stopTiming(label);
    return error.isSet() ? 0 : count;
}

// No sort is requested, so lines come back in the store's order. The records are returned without
// touching the loaded lists.
std::vector<PitcherGamePtr> myCoreData::RetrieveGamePitchingLinesCD(const QString& game_id) {
    startTiming();
    StoreError error;
    const RowList rows = managedContext->fetch(
        FetchRequest(kPitchingGameEntity).where(keyEquals(QStringLiteral("game_id"), game_id)), &error);
    if (error.isSet())
        printConsoleLine({QStringLiteral("RetrieveGamePitchingLinesCD(game_id:)"),
                          kNotFetchedPitching + errorText(error)});
    auto records = pitcherGamesFromRows(rows);
    stopTiming(QStringLiteral("RetrieveGamePitchingLinesCD"));
    return records;
}
