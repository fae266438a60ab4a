/*
 * Carries store rows from the shared context to record builders in two stages. First the main
 * thread either takes a snapshot of the store or runs a fetch itself and takes its rows. Then any
 * thread turns the taken rows into records. The fetch paths share one failure pattern: a console
 * line naming the caller, then empty rows, nullopt or false. ListKind selects an entity, a sort
 * key and a console name from a fixed table. TakenMoment pairs the store's serial with its change
 * count, so that two moments can be compared.
 */
#include "TakenRecords.h"

#include "BoxScoreRows.h"
#include "ConsoleLine.h"
#include "GameRows.h"
#include "LineRows.h"
#include "SeasonRows.h"
#include "TeamRows.h"
#include "myCoreData.h"

namespace {

// Builds one record per taken row, in row order, so the result always has rows.size() entries;
// whatever build returns is pushed as it is.
template <class Record, class Build>
std::vector<std::shared_ptr<Record>> recordsFrom(const std::vector<TakenRow>& rows, Build build) {
    std::vector<std::shared_ptr<Record>> records;
    records.reserve(rows.size());
    for (const TakenRow& taken : rows)
        records.push_back(build(taken));
    return records;
}

} // namespace

TakenMoment TakenMoment::now() {
    // Without a context the moment is two zeros, so it equals any other moment taken without a
    // store.
    return managedContext ? TakenMoment{managedContext->storeSerial(), managedContext->changeCount()}
                          : TakenMoment{};
}

TakenMoment TakenMoment::of(const ContextSnapshot& snapshot) {
    return {snapshot.storeSerial(), snapshot.changeCount()};
}

ContextSnapshotPtr takeStoreSnapshot(const QString& caller) {
    StoreError error;
    // A missing context and a failed snapshot take the same path: one console line and a null
    // result.
    ContextSnapshotPtr snapshot = managedContext ? managedContext->snapshot(&error) : nullptr;
    if (!snapshot)
        printConsoleLine({caller, QStringLiteral(" Could not fetch ") + errorText(error)});
    return snapshot;
}

// Keeps each row handle and drops its values, with the same order and count.
RowList rowsOfTaken(const std::vector<TakenRow>& rows) {
    RowList list;
    list.reserve(rows.size());
    for (const TakenRow& row : rows)
        list.push_back(row.row);
    return list;
}

FetchRequest sortedFetch(const QString& entity, const std::optional<Predicate>& predicate,
                         const QString& sortKey) {
    FetchRequest request(entity);
    request.predicate = predicate;
    // An empty key leaves the request in its default order; a nullopt predicate selects every row
    // of the entity.
    if (!sortKey.isEmpty())
        request.sortedBy(sortKey);
    return request;
}

TeamsByID copiedTeams(const TeamsByID& teams) {
    TeamsByID copies;
    copies.reserve(teams.size());
    for (auto it = teams.cbegin(); it != teams.cend(); ++it)
        copies.insert(it.key(), it.value() ? std::make_shared<Team>(*it.value()) : nullptr);
    return copies;
}

namespace {

// One of the lists the pages load: its entity, its order and its retrieval's console name.
struct List {
    QString entity, sortKey, retrieval;

    FetchRequest request(const Predicate& which) const { return sortedFetch(entity, which, sortKey); }
};

const List& listOf(ListKind kind) {
    // Indexed by the enum's value, so these entries must stay in ListKind's order: Teams, Players,
    // Games, Hitting, Pitching.
    static const List lists[] = {
        {QStringLiteral("Team"), QStringLiteral("city"), QStringLiteral("RetrieveTeamsCD(retrievalType:)")},
        {QStringLiteral("Player"), QStringLiteral("last_name"),
         QStringLiteral("RetrievePlayersCD(retrievalType:validation:)")},
        {QStringLiteral("Game"), QStringLiteral("game_number"),
         QStringLiteral("RetrieveGamesCD(retrievalType:)")},
        {kHittingGameEntity, QStringLiteral("game_number"),
         QStringLiteral("RetrieveHittingGamesCD(retrievalType:validation:)")},
        {kPitchingGameEntity, QStringLiteral("date"),
         QStringLiteral("RetrievePitchingGamesCD(retrievalType:validation:)")},
    };
    return lists[static_cast<int>(kind)];
}

} // namespace

std::vector<TakenRow> takeListRows(ListKind kind, const Predicate& which) {
    const List& list = listOf(kind);
    // The fetch runs on the live context now, and its rows are taken before returning.
    return takeFetchedRows(list.request(which), list.retrieval);
}

std::vector<TakenRow> takeListRows(const ContextSnapshotPtr& snapshot, ListKind kind,
                                   const Predicate& which) {
    const List& list = listOf(kind);
    std::vector<TakenRow> rows;
    // The bool is dropped: a failure has already printed its line and left rows empty.
    takeFetchedRows(snapshot, list.request(which), list.retrieval, rows);
    return rows;
}

std::vector<TakenRow> takeFetchedRows(const FetchRequest& request, const QString& caller) {
    std::vector<TakenRow> rows;
    // Without a context no fetch is tried and nothing is printed, unlike the three-argument form,
    // which reports the failure through fetchedRowsOrReport.
    if (managedContext)
        takeFetchedRows(request, caller, rows);
    return rows;
}

std::optional<RowList> fetchedRowsOrReport(const FetchRequest& request, const QString& caller,
                                           const QString& what) {
    StoreError error;
    RowList fetched = managedContext ? managedContext->fetch(request, &error) : RowList{};
    // Success needs both a context and an unset error, so an empty list without an error is still
    // returned, telling "found nothing" apart from a failure.
    if (managedContext && !error.isSet())
        return fetched;
    // With what = "teams" the line reads caller, " Could not fetch teams: ", then the error text;
    // an empty what drops both the name and the colon.
    const QString named = what.isEmpty() ? QString() : what + QStringLiteral(": ");
    printConsoleLine({caller, QStringLiteral(" Could not fetch ") + named + errorText(error)});
    return std::nullopt;
}

bool takeFetchedRows(const FetchRequest& request, const QString& caller, std::vector<TakenRow>& rows) {
    const std::optional<RowList> fetched = fetchedRowsOrReport(request, caller);
    // takeRows runs only on success; on failure rows is replaced by an empty vector, so rows left
    // from an earlier call never remain.
    rows = fetched ? takeRows(*fetched) : std::vector<TakenRow>{};
    return fetched.has_value();
}

bool takeFetchedRows(const ContextSnapshotPtr& snapshot, const FetchRequest& request, const QString& caller,
                     std::vector<TakenRow>& rows) {
    // Cleared first, so a null snapshot returns with rows empty and prints nothing: the snapshot's
    // taking has already reported why.
    rows.clear();
    if (!snapshot)
        return false;
    StoreError error;
    rows = snapshot->fetch(request, &error);
    if (error.isSet())
        printConsoleLine({caller, QStringLiteral(" Could not fetch ") + errorText(error)});
    return !error.isSet();
}

std::vector<SeasonPtr> seasonsFromTakenRows(const std::vector<TakenRow>& rows) {
    return recordsFrom<Season>(rows, [](const TakenRow& taken) { return seasonFromTakenRow(taken); });
}

std::vector<TeamPtr> teamsFromTakenRows(const std::vector<TakenRow>& rows) {
    return recordsFrom<Team>(rows, [](const TakenRow& taken) { return teamFromTakenRow(taken); });
}

// teams is captured by reference and only read during the call, so a copiedTeams result can be
// passed while the main thread changes the originals.
std::vector<PlayerPtr> playersFromTakenRows(const std::vector<TakenRow>& rows, const TeamsByID& teams) {
    return recordsFrom<Player>(rows,
                               [&teams](const TakenRow& taken) { return playerFromTakenRow(taken, teams); });
}

// The Schedule page shows only the names of the pitchers of record, so these records stay partial.
std::vector<PlayerPtr> pitchersFromTakenRows(const std::vector<TakenRow>& rows) {
    return recordsFrom<Player>(rows, [](const TakenRow& taken) {
        auto player = std::make_shared<Player>();
        // Names and ID fall back to a new Player's defaults when the row lacks them; every field
        // not set here keeps its default.
        player->lastName = taken.values.stringValue(QStringLiteral("last_name"), player->lastName);
        player->firstName = taken.values.stringValue(QStringLiteral("first_name"), player->firstName);
        player->pitcher = taken.values.intValue(QStringLiteral("pitcher"));
        player->ID = taken.values.stringValue(QStringLiteral("id"), player->ID);
        player->row = taken.row;
        return player;
    });
}

std::vector<GamePtr> gamesFromTakenRows(const std::vector<TakenRow>& rows) {
    return recordsFrom<Game>(rows, [](const TakenRow& taken) { return gameFromTakenRow(taken); });
}

std::vector<BoxScorePtr> boxScoresFromTakenRows(const std::vector<TakenRow>& rows) {
    return recordsFrom<BoxScore>(rows, [](const TakenRow& taken) { return boxScoreFromTakenRow(taken); });
}

std::vector<BoxScoreRunsPtr> boxScoreRunsFromTakenRows(const std::vector<TakenRow>& rows) {
    // Copies of one blank record: a new record draws a fresh ID, which only a row without one needs.
    static const BoxScoreRuns blank;
    return recordsFrom<BoxScoreRuns>(rows, [](const TakenRow& taken) {
        auto runs = std::make_shared<BoxScoreRuns>(blank);
        if (!taken.values.hasValue(QStringLiteral("id")))
            runs->ID = newRecordID();
        // This read always starts from a copy of the same blank record, so every record begins
        // with the same defaults before the row's values are read in.
        readBoxScoreRunsFromTakenRow(taken, *runs);
        return runs;
    });
}
