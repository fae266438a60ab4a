#include "TakenRecords.h"

#include "BoxScoreRows.h"
#include "ConsoleLine.h"
#include "GameRows.h"
#include "TeamRows.h"
#include "myCoreData.h"

namespace {

template <class Record, class Build>
std::vector<std::shared_ptr<Record>> recordsFrom(const std::vector<TakenRow>& rows, Build build) {
    std::vector<std::shared_ptr<Record>> records;
    records.reserve(rows.size());
    for (const TakenRow& taken : rows)
        records.push_back(build(taken));
    return records;
}

} // namespace

std::vector<TakenRow> takeFetchedRows(const FetchRequest& request, const QString& caller) {
    if (!managedContext)
        return {};
    StoreError error;
    const RowList rows = managedContext->fetch(request, &error);
    if (error.isSet()) {
        printConsoleLine({caller, QStringLiteral(" Could not fetch ") + errorText(error)});
        return {};
    }
    return takeRows(rows);
}

std::vector<TeamPtr> teamsFromTakenRows(const std::vector<TakenRow>& rows) {
    return recordsFrom<Team>(rows, [](const TakenRow& taken) { return teamFromTakenRow(taken); });
}

std::vector<PlayerPtr> playersFromTakenRows(const std::vector<TakenRow>& rows, const TeamsByID& teams) {
    return recordsFrom<Player>(rows,
                               [&teams](const TakenRow& taken) { return playerFromTakenRow(taken, teams); });
}

std::vector<GamePtr> gamesFromTakenRows(const std::vector<TakenRow>& rows) {
    return recordsFrom<Game>(rows, [](const TakenRow& taken) { return gameFromTakenRow(taken); });
}

std::vector<BoxScorePtr> boxScoresFromTakenRows(const std::vector<TakenRow>& rows) {
    return recordsFrom<BoxScore>(rows, [](const TakenRow& taken) { return boxScoreFromTakenRow(taken); });
}
