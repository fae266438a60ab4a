/*
 * Keeps the store's BoxScore rows and the loaded box-score records in step, and answers
 * season-to-date questions from the hitting and pitching lines. The retrievals fetch rows sorted
 * by pitcher, then order, and build records from them; RetrieveBoxScoresCD also replaces
 * boxScoresCD and loadedBoxScores together. SaveBoxScoreCD inserts a row and links it to its
 * record. The player deletes save the database once, and only when a row went; DeleteBoxScoresCD
 * never saves. UpdateDirtyBoxScoresCD writes back only records marked dirty. The so-far counts
 * share one predicate that stops at the given game on its day.
 */
#include "BoxScoreRows.h"
#include "ConsoleLine.h"
#include "GameDate.h"
#include "LineRows.h"
#include "RowForUpdate.h"
#include "myCoreData.h"

namespace {

const QString kBoxScore = QStringLiteral("BoxScore");

// A game's batting rows first, in batting order, then its pitching rows, in pitching order.
FetchRequest& sortedByPitcherThenOrder(FetchRequest& request) {
    // Pitcher is the first sort key and order breaks ties within it. The request is changed in
    // place and returned, so it can be passed straight to a fetch.
    return request.sortedBy(QStringLiteral("pitcher")).sortedBy(QStringLiteral("order"));
}

// After a failed fetch, boxScoresCD keeps its previous rows, and loadedBoxScores is still rebuilt
// from them.
void replaceLoadedBoxScores(const FetchRequest& request, const QString& operationName) {
    StoreError error;
    auto rows = managedContext->fetch(request, &error);
    if (error.isSet())
        printConsoleLine({operationName, QStringLiteral(" Could not fetch Games: ") + errorText(error)});
    else
        boxScoresCD = std::move(rows);
    // Rebuilding even after a failure keeps loadedBoxScores[i] built from boxScoresCD[i].
    // UpdateDirtyBoxScoresCD hands these two lists, with a position, to rowForUpdate.
    loadedBoxScores.clear();
    loadedBoxScores.reserve(boxScoresCD.size());
    for (const ManagedObjectPtr& row : boxScoresCD)
        loadedBoxScores.push_back(boxScoreFromRow(row));
}

// Deletes every matching row; true when one went. Its caller then saves once: one save leaves the
// file as a save per row would, without rewriting a full store for every row.
bool deleteBoxScores(const FetchRequest& request, const QString& operationName) {
    StoreError error;
    const auto rows = managedContext->fetch(request, &error);
    // A failed fetch deletes nothing and returns false, so the caller does not save.
    if (error.isSet()) {
        printConsoleLine({operationName, QStringLiteral(" Could not fetch Games: ") + errorText(error)});
        return false;
    }
    for (const ManagedObjectPtr& row : rows)
        managedContext->deleteObject(row);
    // An empty match also returns false: with no row gone, there is nothing to save.
    return !rows.empty();
}

} // namespace

// Replaces both loaded lists with one game's rows, batting and pitching together, in the sort
// order above.
void myCoreData::RetrieveBoxScoresCD(const QString& game_id) {
    startTiming();
    FetchRequest request(kBoxScore);
    request.where(keyEquals(QStringLiteral("game_id"), game_id));
    replaceLoadedBoxScores(sortedByPitcherThenOrder(request),
                           QStringLiteral("RetrieveBoxScoresCD(game_id:)"));
    stopTiming(QStringLiteral("RetrieveBoxScoresCD"));
}

// Returns a season's records without touching boxScoresCD or loadedBoxScores. A failed fetch is
// printed and gives an empty vector.
std::vector<BoxScorePtr> myCoreData::RetrieveBoxScoresCoreData(const QString& season_id) {
    startTiming();
    FetchRequest request(kBoxScore);
    request.where(keyEquals(QStringLiteral("season_id"), season_id));
    StoreError error;
    const auto rows = managedContext->fetch(sortedByPitcherThenOrder(request), &error);
    std::vector<BoxScorePtr> boxScores;
    if (error.isSet()) {
        printConsoleLine({QStringLiteral("RetrieveBoxScoresCoreData(season_id:)"),
                          QStringLiteral(" Could not fetch Games: ") + errorText(error)});
    } else {
        boxScores.reserve(rows.size());
        for (const ManagedObjectPtr& row : rows)
            boxScores.push_back(boxScoreFromRow(row));
    }
    stopTiming(QStringLiteral("RetrieveBoxScoresCoreData"));
    return boxScores;
}

// The new row is appended to boxScoresCD only, not to loadedBoxScores. SaveMyDatabase is not
// called here, so the file changes only at a later save.
void myCoreData::SaveBoxScoreCD(const BoxScorePtr& boxScore) {
    startTiming();
    ManagedObjectPtr row = managedContext->insertNewObject(kBoxScore);
    writeBoxScoreToRow(*boxScore, *row);
    boxScoresCD.push_back(row);
    boxScore->row = row;
    stopTiming(QStringLiteral("SaveBoxScoreCD"));
}

// A row must match all three keys (game, player and the pitcher value) to go; any other player's
// rows, or the same player's rows of the other pitcher value, stay.
void myCoreData::DeleteBoxScoreForDeletedPlayerGameCD(const QString& player_id, const QString& game_id,
                                                      qint64 pitcher_flag) {
    startTiming();
    FetchRequest request(kBoxScore);
    request.where(keyEquals(QStringLiteral("game_id"), game_id) &&
                  keyEquals(QStringLiteral("player_id"), player_id) &&
                  keyEquals(QStringLiteral("pitcher"), pitcher_flag));
    const bool deleted = deleteBoxScores(
        request, QStringLiteral("DeleteBoxScoreForDeletedPlayerGameCD(player_id:game_id:pitcher_flag:)"));
    stopTiming(QStringLiteral("DeleteBoxScoreForDeletedPlayerGameCD"));
    if (deleted)
        SaveMyDatabase();
}

// Takes the player's box-score rows from every game and season, then saves once if any went.
void myCoreData::RemovePlayerBoxScoresCD(const QString& player_id) {
    startTiming();
    FetchRequest request(kBoxScore);
    request.where(keyEquals(QStringLiteral("player_id"), player_id));
    const bool deleted = deleteBoxScores(request, QStringLiteral("RemovePlayerBoxScoresCD(player_id:)"));
    stopTiming(QStringLiteral("RemovePlayerBoxScoresCD"));
    if (deleted)
        SaveMyDatabase();
}

// Unlike the two deletes above, this one never calls SaveMyDatabase and leaves the loaded lists as
// they are. A failed fetch is printed and deletes nothing.
void myCoreData::DeleteBoxScoresCD(const QString& gameID) {
    startTiming();
    FetchRequest request(kBoxScore);
    request.where(keyEquals(QStringLiteral("game_id"), gameID));
    StoreError error;
    const auto rows = managedContext->fetch(request, &error);
    if (error.isSet())
        printConsoleLine({QStringLiteral("Could not remove Game ") + errorText(error)});
    else
        for (const ManagedObjectPtr& row : rows)
            managedContext->deleteObject(row);
    stopTiming(QStringLiteral("DeleteBoxScoresCD"));
}

void myCoreData::UpdateDirtyBoxScoresCD() {
    startTiming();
    // The size is read again on every pass, and each record is looked up by its position.
    for (qsizetype position = 0; position < qsizetype(loadedBoxScores.size()); ++position) {
        const BoxScorePtr& boxScore = loadedBoxScores[position];
        if (!boxScore->dirty_flag)
            continue;
        // rowForUpdate pairs the record at this position with a store row, or gives null when it
        // finds none.
        const ManagedObjectPtr row = rowForUpdate(loadedBoxScores, boxScoresCD, position);
        // A change with nowhere to go stays marked rather than being dropped silently.
        if (!row)
            continue;
        writeBoxScoreToRow(*boxScore, *row);
        // The flag is cleared only after the write, so a record whose row was missing is tried
        // again on the next call.
        boxScore->dirty_flag = false;
    }
    stopTiming(QStringLiteral("UpdateDirtyBoxScoresCD"));
}

namespace {

// A player's lines of the season up to and including a game, narrowed by `condition`: those of an earlier
// day, and those of the game's day whose game number is not above the game's (the second game of a
// doubleheader is not yet played in the first). Days are game days (gameDay).
Predicate linesSoFarInSeason(const QString& player_id, const QString& season_id, const QDateTime& game_date,
                             qint64 game_number, const Predicate& condition) {
    // Both bounds are the stored instants of game days. Example: for a game on day D with game
    // number 2, a line counts if it is dated before the start of D, or if it is dated before the
    // start of D+1 with game number 1 or 2.
    const QDate day = gameDay(game_date);
    const QDateTime dayStart = storedInstantOfDay(day);
    const QDateTime nextDayStart = storedInstantOfDay(day.addDays(1));
    const QString dateKey = QStringLiteral("date");
    return keyEquals(QStringLiteral("season_id"), season_id) &&
           keyEquals(QStringLiteral("player_id"), player_id) && condition &&
           (keyLess(dateKey, dayStart) ||
            (keyLess(dateKey, nextDayStart) && keyLessOrEqual(QStringLiteral("game_number"), game_number)));
}

// Example: "HomeRunsSoFarInSeason" becomes
// "HomeRunsSoFarInSeason(player_id:season_id:game_date:game_number:)", the label the fetch error
// is printed under.
QString soFarOperationName(const QString& name) {
    return name + QStringLiteral("(player_id:season_id:game_date:game_number:)");
}

// The matching rows; none after a failed fetch, which prints its line.
RowList linesSoFar(const QString& entity, const Predicate& predicate, const QString& operationName) {
    StoreError error;
    RowList rows = managedContext->fetch(FetchRequest(entity).where(predicate), &error);
    if (error.isSet()) {
        printConsoleLine({operationName, QStringLiteral(" Could not fetch ") + errorText(error)});
        // Clearing makes a failure count as zero, whatever the fetch left in rows.
        rows.clear();
    }
    return rows;
}

} // namespace

// The hr > 0 condition keeps lines without a home run out of the fetch, and the rest are summed.
// Example: lines with 1, 0 and 2 home runs fetch two rows and return 3.
qint64 myCoreData::HomeRunsSoFarInSeason(const QString& player_id, const QString& season_id,
                                         const QDateTime& game_date, qint64 game_number) {
    startTiming();
    const QString hr = QStringLiteral("hr");
    qint64 homeRuns = 0;
    for (const ManagedObjectPtr& row :
         linesSoFar(kHittingGameEntity,
                    linesSoFarInSeason(player_id, season_id, game_date, game_number, keyGreater(hr, 0)),
                    soFarOperationName(QStringLiteral("HomeRunsSoFarInSeason"))))
        homeRuns += row->intValue(hr);
    stopTiming(QStringLiteral("HomeRunsSoFarInSeason"));
    return homeRuns;
}

// Only lines with w or l equal to 1 are fetched, and each adds at most one win and one loss.
// Example: lines (w 1, l 0), (w 0, l 1), (w 1, l 0) give {2, 1}.
std::pair<qint64, qint64> myCoreData::DecisionsSoFarInSeason(const QString& player_id,
                                                             const QString& season_id,
                                                             const QDateTime& game_date, qint64 game_number) {
    startTiming();
    const QString w = QStringLiteral("w");
    const QString l = QStringLiteral("l");
    qint64 wins = 0;
    qint64 losses = 0;
    for (const ManagedObjectPtr& row :
         linesSoFar(kPitchingGameEntity,
                    linesSoFarInSeason(player_id, season_id, game_date, game_number,
                                       keyEquals(w, 1) || keyEquals(l, 1)),
                    soFarOperationName(QStringLiteral("DecisionsSoFarInSeason")))) {
        wins += row->intValue(w) == 1 ? 1 : 0;
        losses += row->intValue(l) == 1 ? 1 : 0;
    }
    stopTiming(QStringLiteral("DecisionsSoFarInSeason"));
    return {wins, losses};
}

// Counts the pitching lines with sv equal to 1 up to and including the game, through
// CountPitchingGames.
qint64 myCoreData::SavesSoFarInSeason(const QString& player_id, const QString& season_id,
                                      const QDateTime& game_date, qint64 game_number) {
    return CountPitchingGames(
        linesSoFarInSeason(player_id, season_id, game_date, game_number, keyEquals(QStringLiteral("sv"), 1)),
        QStringLiteral("SavesSoFarInSeason"), soFarOperationName(QStringLiteral("SavesSoFarInSeason")));
}

// The same count as for saves, on lines whose hld is 1.
qint64 myCoreData::HoldsSoFarInSeason(const QString& player_id, const QString& season_id,
                                      const QDateTime& game_date, qint64 game_number) {
    return CountPitchingGames(
        linesSoFarInSeason(player_id, season_id, game_date, game_number, keyEquals(QStringLiteral("hld"), 1)),
        QStringLiteral("HoldsSoFarInSeason"), soFarOperationName(QStringLiteral("HoldsSoFarInSeason")));
}
