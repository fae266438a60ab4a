#include "OrphanSearchRows.h"

#include "LineRows.h"
#include "TakenRecords.h"

#include <QCoreApplication>
#include <QSet>
#include <functional>

namespace {

// One kind of record: its entity, the console name of its fetch, how the failure names it, the page's
// status text while its records are built, and where its rows go.
struct Kind {
    const char* entity;
    const char* operation;
    const char* name;
    const char* status;
    std::vector<TakenRow> TakenStoreRows::*rows;
};

// In the order the page has always read them, so that a failing fetch is named as before.
const Kind kKinds[] = {
    {"Season", "FetchAllSeasonsCD", "season", nullptr, &TakenStoreRows::seasons},
    {"Team", "FetchAllTeamsCD", "team", "Retrieving Team Data", &TakenStoreRows::teams},
    {"Player", "FetchAllPlayersCD", "player", "Retrieving Player Data", &TakenStoreRows::players},
    {"HittingGame", "FetchAllHittingGamesCD", "hitting", "Retrieving Hitting Data", &TakenStoreRows::hitting},
    {"PitchingGame", "FetchAllPitchingGamesCD", "pitching", "Retrieving Pitching Data",
     &TakenStoreRows::pitching},
    {"Game", "FetchAllGamesCD", "game", "Retrieving Game Data", &TakenStoreRows::games},
    {"BoxScore", "FetchAllBoxScoresCD", "box score", "Retrieving Box Score Data", &TakenStoreRows::boxScores},
    {"BoxScoreRuns", "FetchAllBoxScoreRunsCD", "box score runs", "Retrieving Box Score Runs Data",
     &TakenStoreRows::runs},
};

QString readFailure(const char* kind) {
    return QCoreApplication::translate(
               "ValidationViewController",
               "The %1 records could not be read, so the search stopped. Nothing will be removed.")
        .arg(QString::fromLatin1(kind));
}

// Builds one kind's records into the snapshot.
void buildKind(const TakenStoreRows& rows, const Kind& kind, StoreSnapshot& s) {
    const std::vector<TakenRow>& taken = rows.*kind.rows;
    if (kind.rows == &TakenStoreRows::seasons)
        s.seasons = seasonsFromTakenRows(taken);
    else if (kind.rows == &TakenStoreRows::teams)
        s.teams = teamsFromTakenRows(taken);
    else if (kind.rows == &TakenStoreRows::players)
        s.players = playersFromTakenRows(taken, firstTeamByID(s.teams));
    else if (kind.rows == &TakenStoreRows::hitting)
        s.hitting = hitterGamesFromTakenRows(taken);
    else if (kind.rows == &TakenStoreRows::pitching)
        s.pitching = pitcherGamesFromTakenRows(taken);
    else if (kind.rows == &TakenStoreRows::games)
        s.games = gamesFromTakenRows(taken);
    else if (kind.rows == &TakenStoreRows::boxScores)
        s.boxScores = boxScoresFromTakenRows(taken);
    else
        s.runs = boxScoreRunsFromTakenRows(taken);
}

// The orphans whose own rows are among the confirmed findings' rows.
std::vector<Orphan> onlyConfirmed(std::vector<Orphan> found, const std::vector<Orphan>& confirmed) {
    const auto rowOf = [](const Orphan& orphan) -> const ManagedObject* {
        return orphan.record ? orphan.record->row.get() : nullptr;
    };
    QSet<const ManagedObject*> rows;
    rows.reserve(qsizetype(confirmed.size()));
    for (const Orphan& orphan : confirmed)
        if (const ManagedObject* row = rowOf(orphan))
            rows.insert(row);
    std::erase_if(found, [&](const Orphan& orphan) {
        const ManagedObject* row = rowOf(orphan);
        return !row || !rows.contains(row);
    });
    return found;
}

} // namespace

TakenStoreRows takeStoreRows() {
    TakenStoreRows rows;
    for (const Kind& kind : kKinds) {
        if (!takeFetchedRows(FetchRequest(QString::fromLatin1(kind.entity)),
                             QString::fromLatin1(kind.operation), rows.*kind.rows)) {
            rows.failure = readFailure(kind.name);
            return rows;
        }
    }
    return rows;
}

TakenStoreRows takeSurveyRows() {
    TakenStoreRows rows;
    for (const Kind& kind : kKinds)
        if (kind.rows != &TakenStoreRows::runs)
            takeFetchedRows(FetchRequest(QString::fromLatin1(kind.entity)), QStringLiteral("FetchTextsCD"),
                            rows.*kind.rows);
    return rows;
}

namespace {

// The text of `key` of each row, in row order.
QStringList textsOf(const std::vector<TakenRow>& rows, const QString& key) {
    QStringList texts;
    texts.reserve(qsizetype(rows.size()));
    for (const TakenRow& taken : rows)
        texts.append(taken.values.stringValue(key, kUndefined));
    return texts;
}

} // namespace

StoreKeys surveyKeysFromTakenRows(const TakenStoreRows& rows) {
    const QString season = QStringLiteral("season_id");
    const QString game = QStringLiteral("game_id");
    StoreKeys k;
    k.seasons = seasonsFromTakenRows(rows.seasons);
    k.teamSeasons = textsOf(rows.teams, season);
    k.playerSeasons = textsOf(rows.players, season);
    k.boxScoreSeasons = textsOf(rows.boxScores, season);
    k.gameIDs = textsOf(rows.games, QStringLiteral("id"));
    k.gameSeasons = textsOf(rows.games, season);
    k.hittingSeasons = textsOf(rows.hitting, season);
    k.hittingGames = textsOf(rows.hitting, game);
    k.pitchingSeasons = textsOf(rows.pitching, season);
    k.pitchingGames = textsOf(rows.pitching, game);
    return k;
}

StoreSnapshot snapshotFromTakenRows(const TakenStoreRows& rows, const OrphanStep& step,
                                    const OrphanCancelled& cancelled) {
    StoreSnapshot s;
    if (!rows.failure.isEmpty()) {
        s.failure = rows.failure;
        return s;
    }
    int value = 0;
    for (const Kind& kind : kKinds) {
        if (cancelled && cancelled())
            return s;
        if (step && kind.status)
            step(QString::fromLatin1(kind.status), value++);
        buildKind(rows, kind, s);
    }
    if (step)
        step(QStringLiteral("Done Retrieving Data"), -1);
    return s;
}

OrphanFindings searchTakenRows(const TakenStoreRows& rows, const OrphanStep& step,
                               const OrphanCancelled& cancelled, const std::vector<Orphan>* confirmed) {
    OrphanFindings findings;
    findings.search = findOrphans(snapshotFromTakenRows(rows, step, cancelled), step, cancelled);
    if (confirmed)
        findings.search.orphans = onlyConfirmed(std::move(findings.search.orphans), *confirmed);
    findings.countsBySeason = orphanCountsBySeason(findings.search.orphans);
    return findings;
}
