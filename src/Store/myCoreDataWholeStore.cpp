// Whole-store reads into the caller's own lists, and deletes by ID (all or none) or by row, for work that
// must not act on a partial picture of the store (the orphan search and its removal).
#include "BoxScoreRows.h"
#include "ConsoleLine.h"
#include "GameRows.h"
#include "LineRows.h"
#include "PlayerRows.h"
#include "SeasonRows.h"
#include "TeamRows.h"
#include "myCoreData.h"

namespace {

// The caller's list is cleared first, so a failure leaves it empty. A missing context counts as a
// failure. The fetch is unfiltered and unsorted, and one record is pushed per row in fetch order.
template <typename Record, typename FromRow>
bool fetchAll(const QString& entityName, std::vector<std::shared_ptr<Record>>& records, FromRow fromRow,
              const QString& operationName) {
    records.clear();
    StoreError error;
    const auto rows = managedContext ? managedContext->fetch(FetchRequest(entityName), &error)
                                     : std::vector<ManagedObjectPtr>{};
    if (!managedContext || error.isSet()) {
        printConsoleLine({operationName, QStringLiteral(" Could not fetch ") + errorText(error)});
        return false;
    }
    records.reserve(rows.size());
    for (const ManagedObjectPtr& row : rows)
        records.push_back(fromRow(row));
    return true;
}

} // namespace

bool myCoreData::FetchAllSeasonsCD(std::vector<SeasonPtr>& records) {
    return fetchAll(QStringLiteral("Season"), records, seasonFromRow, QStringLiteral("FetchAllSeasonsCD"));
}

bool myCoreData::FetchAllTeamsCD(std::vector<TeamPtr>& records) {
    return fetchAll(QStringLiteral("Team"), records, teamFromRow, QStringLiteral("FetchAllTeamsCD"));
}

// playerFromRow is wrapped in a lambda so that it is called with the row alone, giving fetchAll a
// single callable.
bool myCoreData::FetchAllPlayersCD(std::vector<PlayerPtr>& records) {
    return fetchAll(
        QStringLiteral("Player"), records, [](const ManagedObjectPtr& row) { return playerFromRow(row); },
        QStringLiteral("FetchAllPlayersCD"));
}

bool myCoreData::FetchAllHittingGamesCD(std::vector<HitterGamePtr>& records) {
    return fetchAll(kHittingGameEntity, records, hitterGameFromRow, QStringLiteral("FetchAllHittingGamesCD"));
}

bool myCoreData::FetchAllPitchingGamesCD(std::vector<PitcherGamePtr>& records) {
    return fetchAll(kPitchingGameEntity, records, pitcherGameFromRow,
                    QStringLiteral("FetchAllPitchingGamesCD"));
}

bool myCoreData::FetchAllGamesCD(std::vector<GamePtr>& records) {
    return fetchAll(QStringLiteral("Game"), records, gameFromRow, QStringLiteral("FetchAllGamesCD"));
}

bool myCoreData::FetchAllBoxScoresCD(std::vector<BoxScorePtr>& records) {
    return fetchAll(QStringLiteral("BoxScore"), records, boxScoreFromRow,
                    QStringLiteral("FetchAllBoxScoresCD"));
}

bool myCoreData::FetchAllBoxScoreRunsCD(std::vector<BoxScoreRunsPtr>& records) {
    return fetchAll(QStringLiteral("BoxScoreRuns"), records, boxScoreRunsFromRow,
                    QStringLiteral("FetchAllBoxScoreRunsCD"));
}

// Fills one column per key, where column k holds key k's text for every row in fetch order, or
// kUndefined if the row lacks it. For example, keys {"id","name"} and three rows give two columns
// of three strings. The season filter applies only when seasonID is given.
bool myCoreData::FetchTextsCD(const QString& entityName, const QStringList& keys,
                              std::vector<QStringList>& columns, const std::optional<QString>& seasonID) {
    startTiming();
    columns.assign(size_t(keys.size()), QStringList());
    FetchRequest request(entityName);
    if (seasonID)
        request.where(keyEquals(QStringLiteral("season_id"), *seasonID));
    StoreError error;
    const auto rows =
        managedContext ? managedContext->fetch(request, &error) : std::vector<ManagedObjectPtr>{};
    if (!managedContext || error.isSet()) {
        // After a failure the columns are cleared entirely, rather than left as one empty list per
        // key.
        columns.clear();
        printConsoleLine(
            {QStringLiteral("FetchTextsCD"), QStringLiteral(" Could not fetch ") + errorText(error)});
        return false;
    }
    for (qsizetype k = 0; k < keys.size(); ++k) {
        QStringList& column = columns[size_t(k)];
        column.reserve(qsizetype(rows.size()));
        for (const ManagedObjectPtr& row : rows)
            column.append(row->stringValue(keys[k], kUndefined));
    }
    stopTiming(QStringLiteral("FetchTextsCD"));
    return true;
}

// Works in two passes: it first collects the first match of each entity and ID, then deletes only
// if no fetch failed. An ID with no row is skipped without counting as a failure.
bool myCoreData::DeleteRecordsByIDCD(const std::vector<std::pair<QString, QString>>& entityAndIDs) {
    startTiming();
    std::vector<ManagedObjectPtr> rows;
    bool found = managedContext != nullptr;
    for (const auto& [entityName, id] : entityAndIDs) {
        // After a failed fetch the remaining pairs are not fetched, and nothing collected is
        // deleted.
        if (!found)
            break;
        StoreError error;
        const auto matches = managedContext->fetch(
            FetchRequest(entityName).where(keyEquals(QStringLiteral("id"), id)), &error);
        if (error.isSet()) {
            printConsoleLine({QStringLiteral("DeleteRecordsByIDCD Could not remove ") + errorText(error)});
            found = false;
        } else if (!matches.empty()) {
            rows.push_back(matches.front());
        }
    }
    if (found)
        for (const ManagedObjectPtr& row : rows)
            managedContext->deleteObject(row);
    stopTiming(QStringLiteral("DeleteRecordsByIDCD"));
    // False with no context or after any failed fetch; in both cases no row has been deleted.
    return found;
}

// Null rows, rows already deleted, and all rows when there is no context are skipped. Only rows
// that report deleted after the call are counted, so for three rows, one of them null and one
// already deleted, the result is at most 1.
qsizetype myCoreData::DeleteRowsCD(const std::vector<ManagedObjectPtr>& rows) {
    startTiming();
    qsizetype deleted = 0;
    for (const ManagedObjectPtr& row : rows) {
        if (!managedContext || !row || row->isDeleted())
            continue;
        managedContext->deleteObject(row);
        deleted += row->isDeleted() ? 1 : 0;
    }
    stopTiming(QStringLiteral("DeleteRowsCD"));
    return deleted;
}
