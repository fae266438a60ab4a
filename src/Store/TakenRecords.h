#pragma once

#include "AppState.h"
#include "BoxScore.h"
#include "BoxScoreRuns.h"
#include "ContextSnapshot.h"
#include "FetchRequest.h"
#include "Game.h"
#include "HitterGame.h"
#include "PitcherGame.h"
#include "Player.h"
#include "PlayerRows.h"
#include "Season.h"
#include "TakenRow.h"
#include "Team.h"

#include <QString>
#include <optional>
#include <vector>

// Loads in two steps, so a page's load holds the main thread only for taking shared references.
// Either the main thread takes a snapshot of the store (takeStoreSnapshot), and a worker fetches its
// rows from it and builds the records; or the main thread runs the fetch itself and takes its rows
// (takeFetchedRows, takeListRows without a snapshot), and the worker builds the records.

// The store's state when rows were taken: while both numbers stay the same, the rows still hold the
// values taken, so records built from them may be installed.
struct TakenMoment {
    quint64 serial = 0;
    quint64 changes = 0;

    // Main thread: the state now (zeros without a store).
    static TakenMoment now();
    // The state a snapshot was taken at.
    static TakenMoment of(const ContextSnapshot& snapshot);
    bool operator==(const TakenMoment&) const = default;
};

// Main thread: every row as the store holds it now, unsaved changes included, for workers to read;
// it costs the rows changed since the last snapshot or save. Null without a store or when it cannot be
// taken: a failure prints one console line naming the caller.
ContextSnapshotPtr takeStoreSnapshot(const QString& caller);

// The rows themselves, for the lists of rows kept beside the records.
RowList rowsOfTaken(const std::vector<TakenRow>& rows);

// A fetch of the entity's rows the predicate selects (all without one), sorted by the key (unsorted
// without one).
FetchRequest sortedFetch(const QString& entity, const std::optional<Predicate>& predicate,
                         const QString& sortKey);

// Copies of the teams players are labelled from: a worker reads them while the main thread may
// change the app-wide records.
TeamsByID copiedTeams(const TeamsByID& teams);

// The lists the pages load, each fetched and sorted as its retrieval does it: teams by city, players by
// last name, games and hitting lines by game number, pitching lines by date.
enum class ListKind { Teams, Players, Games, Hitting, Pitching };
// Main thread: the rows of the list the predicate selects. A failed fetch prints the retrieval's
// console line and gives no rows.
std::vector<TakenRow> takeListRows(ListKind kind, const Predicate& which);
// Any thread: the same list as the snapshot holds it; none without a snapshot (its taking said why).
std::vector<TakenRow> takeListRows(const ContextSnapshotPtr& snapshot, ListKind kind, const Predicate& which);

// Main thread: the rows the request selects; nullopt after a failed fetch, which prints one console line:
// the caller, " Could not fetch ", what it fetched (when named) and the error.
std::optional<RowList> fetchedRowsOrReport(const FetchRequest& request, const QString& caller,
                                           const QString& what = {});

// Main thread. A failed fetch prints one console line naming the caller and gives no rows.
std::vector<TakenRow> takeFetchedRows(const FetchRequest& request, const QString& caller);
// The same, telling a failed fetch (false, `rows` emptied) from one that found nothing.
bool takeFetchedRows(const FetchRequest& request, const QString& caller, std::vector<TakenRow>& rows);
// Any thread: the fetch on a snapshot, likewise; false without a snapshot (its taking said why).
bool takeFetchedRows(const ContextSnapshotPtr& snapshot, const FetchRequest& request, const QString& caller,
                     std::vector<TakenRow>& rows);

// Any thread: records in the order of the rows, each remembering its row.
std::vector<SeasonPtr> seasonsFromTakenRows(const std::vector<TakenRow>& rows);
std::vector<TeamPtr> teamsFromTakenRows(const std::vector<TakenRow>& rows);
// Players labelled from the given teams, as RetrievePlayersCD labels them from the loaded teams.
std::vector<PlayerPtr> playersFromTakenRows(const std::vector<TakenRow>& rows, const TeamsByID& teams);
// Partial players, as the Schedule page names the pitchers of record: names, "pitcher" and "id".
std::vector<PlayerPtr> pitchersFromTakenRows(const std::vector<TakenRow>& rows);
std::vector<GamePtr> gamesFromTakenRows(const std::vector<TakenRow>& rows);
std::vector<BoxScorePtr> boxScoresFromTakenRows(const std::vector<TakenRow>& rows);
std::vector<BoxScoreRunsPtr> boxScoreRunsFromTakenRows(const std::vector<TakenRow>& rows);
