#include "ConsoleLine.h"
#include "LineRows.h"
#include "TakenRecords.h"
#include "myCoreData.h"

namespace {

const QString kDateKey = QStringLiteral("date");
const QString kNotFetchedPitching = QStringLiteral(" Could not fetch pitchingGames: ");

FetchRequest seasonPitchingRequest(const QString& seasonID) {
    return FetchRequest(kPitchingGameEntity).where(keyEquals(QStringLiteral("season_id"), seasonID));
}

// The current season's lines of one pitcher dated at or before the date, narrowed by `condition`.
Predicate pitcherLinesUpTo(const QString& playerID, const QDateTime& game_date, const Predicate& condition) {
    return keyEquals(QStringLiteral("season_id"), currentSeasonID) &&
           keyEquals(QStringLiteral("player_id"), playerID) && condition &&
           keyLessOrEqual(kDateKey, game_date);
}

} // namespace

void myCoreData::RetrievePitchingGamesCD(const QString& retrievalType, bool validation) {
    startTiming();
    FetchRequest request(kPitchingGameEntity);
    request.sortedBy(kDateKey);
    const LineModeFilter filter = lineModeFilter(retrievalType, true);
    if (!filter.known)
        printConsoleLine(
            {QStringLiteral("RetrivePlayersCD: Case "), retrievalType, QStringLiteral(" not found")});
    request.predicate = filter.predicate;

    StoreError error;
    RowList rows = managedContext->fetch(request, &error);
    if (error.isSet())
        printConsoleLine({QStringLiteral("RetrievePitchingGamesCD(retrievalType:validation:)"),
                          kNotFetchedPitching + errorText(error)});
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
    row->setValue(QStringLiteral("id"), line.ID);
    return true;
}

void myCoreData::DeletePitchingGameCD(const QString& lineID) {
    DeleteGameLineByID(lineID, kPitchingGameEntity, QStringLiteral("DeletePitchingGameCD"));
}

void myCoreData::DeletePitchingGamesCD(const QString& gameID) {
    DeleteGameLinesByGameID(gameID, kPitchingGameEntity, QStringLiteral("DeletePitchingGamesCD"));
}

std::pair<qint64, qint64> myCoreData::RetrievePitchersDecisionsCD(const QString& playerID,
                                                                  const QDateTime& game_date) {
    startTiming();
    const Predicate decision = keyEquals(QStringLiteral("w"), 1) || keyEquals(QStringLiteral("l"), 1);
    StoreError error;
    const RowList rows = managedContext->fetch(
        FetchRequest(kPitchingGameEntity).where(pitcherLinesUpTo(playerID, game_date, decision)), &error);
    if (error.isSet())
        printConsoleLine({QStringLiteral("RetrievePitchersDecisionsCD(playerID:game_date:)"),
                          kNotFetchedPitching + errorText(error)});
    qint64 wins = 0;
    qint64 losses = 0;
    for (const auto& row : rows) {
        // A line may carry both a win and a loss; it counts for each.
        wins += row->intValue(QStringLiteral("w")) == 1 ? 1 : 0;
        losses += row->intValue(QStringLiteral("l")) == 1 ? 1 : 0;
    }
    stopTiming(QStringLiteral("RetrievePitchersDecisionsCD"));
    return {wins, losses};
}

// Loads full records, each with its own row, into both lists of the pair, so a later write-back of
// one of them can neither zero the fields of its row nor land in another line's row.
void myCoreData::RetrievePitchersDecisionsCD(const QString& season_id) {
    startTiming();
    StoreError error;
    RowList rows = managedContext->fetch(
        FetchRequest(kPitchingGameEntity).where(decisionLinesPredicate(season_id)).sortedBy(kDateKey),
        &error);
    if (error.isSet())
        printConsoleLine({QStringLiteral("RetrievePitchersDecisionsCD(season_id:)"),
                          kNotFetchedPitching + errorText(error)});
    loadedPitcherGames = pitcherGamesFromRows(rows);
    pitchingGamesCD = std::move(rows);
    stopTiming(QStringLiteral("RetrievePitchersDecisionsCD"));
}

qint64 myCoreData::RetrieveSaves(const QString& playerID, const QDateTime& game_date) {
    return CountPitchingGames(pitcherLinesUpTo(playerID, game_date, keyEquals(QStringLiteral("sv"), 1)),
                              QStringLiteral("RetrieveSaves"),
                              QStringLiteral("RetrieveSaves(playerID:game_date:)"));
}

qint64 myCoreData::RetrieveHolds(const QString& playerID, const QDateTime& game_date) {
    return CountPitchingGames(pitcherLinesUpTo(playerID, game_date, keyEquals(QStringLiteral("hld"), 1)),
                              QStringLiteral("RetrieveHolds"),
                              QStringLiteral("RetrieveHolds(playerID:game_date:)"));
}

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

void myCoreData::RetrievePitchersCD(const QString& seasonID) {
    startTiming();
    const Predicate predicate =
        keyEquals(QStringLiteral("season_id"), seasonID) && keyEquals(QStringLiteral("pitcher"), 1);
    StoreError error;
    RowList rows = managedContext->fetch(FetchRequest(QStringLiteral("Player")).where(predicate), &error);
    if (error.isSet())
        printConsoleLine({QStringLiteral("RetrievePitchersCD(seasonID:)"),
                          QStringLiteral(" Could not fetch ") + errorText(error)});
    else
        pitchersCD = std::move(rows);
    loadedPitchers = pitchersFromTakenRows(takeRows(pitchersCD));
    stopTiming(QStringLiteral("RetrievePitchersCD"));
}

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
