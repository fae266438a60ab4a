#include "ValidationViewController.h"

#include "Alerts.h"
#include "ConsoleLine.h"
#include "PageTable.h"

#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QSet>
#include <optional>

// ---- survey ----

namespace {

// The columns of `keys` of the entity's rows, or empty columns when the read failed: the survey shows
// what it gets.
std::vector<QStringList> textsOf(myCoreData& database, const QString& entityName, const QStringList& keys,
                                 const std::optional<QString>& seasonID = std::nullopt) {
    std::vector<QStringList> columns;
    if (!database.FetchTextsCD(entityName, keys, columns, seasonID))
        columns.assign(size_t(keys.size()), QStringList());
    return columns;
}

const QString kSeasonKey = QStringLiteral("season_id");
const QString kGameKey = QStringLiteral("game_id");

} // namespace

StoreKeys ValidationViewController::readStoreKeys() {
    StoreKeys k;
    myDatabase.FetchAllSeasonsCD(k.seasons);
    k.teamSeasons = textsOf(myDatabase, QStringLiteral("Team"), {kSeasonKey})[0];
    k.playerSeasons = textsOf(myDatabase, QStringLiteral("Player"), {kSeasonKey})[0];
    k.boxScoreSeasons = textsOf(myDatabase, QStringLiteral("BoxScore"), {kSeasonKey})[0];
    auto games = textsOf(myDatabase, QStringLiteral("Game"), {QStringLiteral("id"), kSeasonKey});
    k.gameIDs = std::move(games[0]);
    k.gameSeasons = std::move(games[1]);
    auto hitting = textsOf(myDatabase, QStringLiteral("HittingGame"), {kSeasonKey, kGameKey});
    k.hittingSeasons = std::move(hitting[0]);
    k.hittingGames = std::move(hitting[1]);
    auto pitching = textsOf(myDatabase, QStringLiteral("PitchingGame"), {kSeasonKey, kGameKey});
    k.pitchingSeasons = std::move(pitching[0]);
    k.pitchingGames = std::move(pitching[1]);
    return k;
}

void ValidationViewController::showSeasonSummary() {
    seasonData = seasonSummary(readStoreKeys());
    fillSummaryTable();
}

void ValidationViewController::showSeasonDetail(const QString& seasonID) {
    shownSeasonID = seasonID;
    std::vector<GameKey> games;
    QStringList hittingGames, pitchingGames, boxScoreGames;
    // Only the keys the counts need: a season has too many lines and box-score rows to build as
    // records each time a row is chosen.
    if (!seasonID.isEmpty()) {
        const auto game = textsOf(myDatabase, QStringLiteral("Game"),
                                  {QStringLiteral("id"), QStringLiteral("game_number")}, seasonID);
        games = gamesInNumberOrder(game[0], game[1]);
        hittingGames = textsOf(myDatabase, QStringLiteral("HittingGame"), {kGameKey}, seasonID)[0];
        pitchingGames = textsOf(myDatabase, QStringLiteral("PitchingGame"), {kGameKey}, seasonID)[0];
        boxScoreGames = textsOf(myDatabase, QStringLiteral("BoxScore"), {kGameKey}, seasonID)[0];
    }
    detailRecord = seasonDetail(games, hittingGames, pitchingGames, boxScoreGames);
    fillDetailTable();
}

void ValidationViewController::tableViewSelectionDidChange(const QObject* table, int row) {
    if (table == seasonsTableView) {
        selectedSeasonRow = row;
        if (row < 0 || row >= int(seasonData.size())) {
            setDetailFieldsHidden(true);
            return;
        }
        // By the row's season ID: two seasons may share a name.
        showSeasonDetail(seasonData[size_t(row)].id);
    } else if (table == detailDataTableView) {
        selectedDetailRow = row;
    }
}

void ValidationViewController::buttonClicked(int tag) {
    switch (tag) {
    case 1:
        teamsData = myDatabase.RetrieveTeamsCoreData(currentSeasonID);
        break;
    case 2:
        playersData = myDatabase.RetrievePlayersCoreData(currentSeasonID);
        break;
    case 3:
        gamesData = myDatabase.RetrieveGamesCoreData(currentSeasonID);
        break;
    case 4:
        hittingGamesData = myDatabase.RetrieveHittingGamesCoreData(currentSeasonID);
        break;
    case 5:
        pitchingGamesData = myDatabase.RetrievePitchingGamesCoreData(currentSeasonID);
        break;
    case 6:
        boxscoresData = myDatabase.RetrieveBoxScoresCoreData(currentSeasonID);
        break;
    default:
        printConsoleLine({QStringLiteral("Button Tag:"), QString::number(tag), QStringLiteral("not found")});
    }
}

// ---- snapshot ----

StoreSnapshot ValidationViewController::readStoreSnapshot(bool withStatus) {
    StoreSnapshot s;
    struct Retrieval {
        const char* status;
        const char* kind;
        std::function<bool()> read;
    };
    const Retrieval retrievals[] = {
        {nullptr, "season", [&] { return myDatabase.FetchAllSeasonsCD(s.seasons); }},
        {"Retrieving Team Data", "team", [&] { return myDatabase.FetchAllTeamsCD(s.teams); }},
        {"Retrieving Player Data", "player", [&] { return myDatabase.FetchAllPlayersCD(s.players); }},
        {"Retrieving Hitting Data", "hitting", [&] { return myDatabase.FetchAllHittingGamesCD(s.hitting); }},
        {"Retrieving Pitching Data", "pitching",
         [&] { return myDatabase.FetchAllPitchingGamesCD(s.pitching); }},
        {"Retrieving Game Data", "game", [&] { return myDatabase.FetchAllGamesCD(s.games); }},
        {"Retrieving Box Score Data", "box score",
         [&] { return myDatabase.FetchAllBoxScoresCD(s.boxScores); }},
        {"Retrieving Box Score Runs Data", "box score runs",
         [&] { return myDatabase.FetchAllBoxScoreRunsCD(s.runs); }},
    };
    int step = 0;
    for (const Retrieval& r : retrievals) {
        if (withStatus && r.status)
            setOrphanStatus(QString::fromLatin1(r.status), step++);
        if (!r.read()) {
            s.failure =
                tr("The %1 records could not be read, so the search stopped. Nothing will be removed.")
                    .arg(QString::fromLatin1(r.kind));
            return s;
        }
    }
    if (withStatus)
        setOrphanStatusText(QStringLiteral("Done Retrieving Data"));
    return s;
}

// ---- orphan search ----

void ValidationViewController::checkForOrphans() {
    if (!orphanRun.isRunning())
        startOrphanSearch();
}

void ValidationViewController::startOrphanSearch() {
    statusMessageLabel->setToolTip(QString());
    statusMessageLabel->show();
    progressBar->show();
    orphanSearchRunning = true;
    setSearchControlsEnabled(false);
    orphanRun.start([this] { return readStoreSnapshot(true); },
                    [](const StoreSnapshot& snapshot, const BackgroundRun::Progress& progress) {
                        return findOrphans(
                            snapshot, [&](const QString& text, int value) { progress.report(text, value); },
                            [&] { return progress.cancelled(); });
                    },
                    [this](OrphanSearch search) { deliverOrphanSearch(std::move(search)); });
}

void ValidationViewController::setOrphanStatus(const QString& text, int step) {
    statusMessageLabel->setText(text);
    if (step >= 0)
        progressBar->setValue(step);
}

void ValidationViewController::setOrphanStatusText(const QString& text) {
    statusMessageLabel->setText(text);
}

void ValidationViewController::deliverOrphanSearch(OrphanSearch search) {
    finishOrphanSearch();
    // Each search replaces the findings of the one before.
    takeFindings(std::move(search));
}

void ValidationViewController::finishOrphanSearch() {
    progressBar->hide();
    orphanSearchRunning = false;
    setSearchControlsEnabled(true);
}

namespace {

QString recordCount(qsizetype count) {
    return count == 1 ? QStringLiteral("1 record") : QStringLiteral("%1 records").arg(count);
}

} // namespace

bool ValidationViewController::takeFindings(OrphanSearch search) {
    orphans = std::move(search.orphans);
    if (!search.problem.isEmpty()) {
        showOrphanResult(tr("The orphan search stopped."));
        Alerts::showError(tr("The orphan search stopped."), search.problem);
        return false;
    }
    if (orphans.empty()) {
        showOrphanResult(tr("No orphans found"));
        return false;
    }
    const QStringList counts = orphanCountsBySeason(orphans);
    const QString found =
        orphans.size() == 1 ? tr("Found 1 orphan record") : tr("Found %1 orphan records").arg(orphans.size());
    showOrphanResult(found + QStringLiteral(" — ") + counts.join(QStringLiteral("; ")),
                     counts.join(QLatin1Char('\n')));
    return true;
}

void ValidationViewController::showOrphanResult(const QString& text, const QString& details) {
    statusMessageLabel->setText(text);
    statusMessageLabel->setToolTip(details.isEmpty() ? text : details);
    statusMessageLabel->show();
}

void ValidationViewController::cancelOrphanSearch() {
    if (!orphanRun.isRunning())
        return;
    orphanRun.cancel();
    orphans.clear();
    finishOrphanSearch();
}

// ---- removal ----

namespace {

// The stored row of the record a search found; null for a record without one.
const ManagedObject* rowOf(const Orphan& orphan) {
    return orphan.record ? orphan.record->row.get() : nullptr;
}

} // namespace

void ValidationViewController::removeAllOrphans() {
    if (orphanRun.isRunning())
        return;
    // Nothing found yet is not a clean store: no search may have run since the store last changed.
    std::optional<OrphanSearch> searchedNow;
    if (orphans.empty()) {
        searchedNow = findOrphans(readStoreSnapshot(false));
        if (!takeFindings(*searchedNow))
            return;
    }
    const int answer =
        Alerts::ask({tr("Remove the orphan records found?"),
                     tr("Orphans per season:\n") + orphanCountsBySeason(orphans).join(QLatin1Char('\n')),
                     {tr("Remove"), tr("Cancel")}});
    if (answer != 0)
        return;
    // The store may have changed since the search: only what the user confirmed and a search on a
    // fresh snapshot still finds goes.
    const OrphanSearch fresh = searchedNow ? *searchedNow : findOrphans(readStoreSnapshot(false));
    if (!fresh.problem.isEmpty()) {
        showOrphanResult(tr("Nothing was removed."));
        Alerts::showError(tr("Nothing was removed."), fresh.problem);
        return;
    }
    // By row, not by ID: in a damaged store an orphan may share its ID with a record that is kept.
    QSet<const ManagedObject*> confirmed;
    for (const Orphan& orphan : orphans)
        if (const ManagedObject* row = rowOf(orphan))
            confirmed.insert(row);
    std::vector<ManagedObjectPtr> doomed;
    for (const Orphan& orphan : fresh.orphans)
        if (confirmed.contains(rowOf(orphan)))
            doomed.push_back(orphan.record->row);
    const qsizetype removed = myDatabase.DeleteRowsCD(doomed);
    myDatabase.SaveMyDatabase();
    orphans.clear();
    showSeasonSummary();
    showSeasonDetail(shownSeasonID);
    showOrphanResult(tr("Removed %1").arg(recordCount(removed)));
}
