// The load behind a season choice: rows taken on the main thread, records built on a worker, the
// records installed and the listing made on delivery.
#include "ScheduleViewController.h"

#include "LineRows.h"
#include "SeasonLoading.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QTableView>

// ---- what a load takes and what it delivers ----

struct TakenScheduleSeason {
    SeasonPtr season;
    ContextSnapshotPtr snapshot;
};

struct LoadedScheduleSeason {
    SeasonPtr season;
    RowList pitcherRows, teamRows, gameRows, hittingRows, pitchingRows;
    std::vector<PlayerPtr> pitchers;
    std::vector<TeamPtr> teams;
    std::vector<GamePtr> games;
    std::vector<HitterGamePtr> hitting;
    std::vector<PitcherGamePtr> pitching;
};

namespace {

// The fetches, orders and filters of the season retrievals (pitchers unordered, teams by city, games and
// hitting lines by game number, pitching lines by date), on the snapshot the main thread took.
LoadedScheduleSeason buildSeason(const TakenScheduleSeason& taken, const BackgroundRun::Progress&) {
    const Predicate ofSeason = rowsOfSeason(taken.season->ID);
    std::vector<TakenRow> pitchers;
    takeFetchedRows(
        taken.snapshot,
        sortedFetch(QStringLiteral("Player"), ofSeason && keyEquals(QStringLiteral("pitcher"), 1), {}),
        QStringLiteral("RetrievePitchersCD(seasonID:)"), pitchers);
    const std::vector<TakenRow> teams = takeListRows(taken.snapshot, ListKind::Teams, ofSeason);
    const std::vector<TakenRow> games = takeListRows(taken.snapshot, ListKind::Games, ofSeason);
    const std::vector<TakenRow> hitting = takeListRows(taken.snapshot, ListKind::Hitting, ofSeason);
    const std::vector<TakenRow> pitching = takeListRows(taken.snapshot, ListKind::Pitching, ofSeason);
    LoadedScheduleSeason loaded;
    loaded.season = taken.season;
    loaded.pitchers = pitchersFromTakenRows(pitchers);
    loaded.teams = teamsFromTakenRows(teams);
    loaded.games = gamesFromTakenRows(games);
    loaded.hitting = hitterGamesFromTakenRows(hitting);
    loaded.pitching = pitcherGamesFromTakenRows(pitching);
    loaded.pitcherRows = rowsOfTaken(pitchers);
    loaded.teamRows = rowsOfTaken(teams);
    loaded.gameRows = rowsOfTaken(games);
    loaded.hittingRows = rowsOfTaken(hitting);
    loaded.pitchingRows = rowsOfTaken(pitching);
    return loaded;
}

} // namespace

bool ScheduleViewController::isLoadingSeason() const {
    return loading->isRunning();
}

void ScheduleViewController::startSeasonLoad(const SeasonPtr& season) {
    // The main thread only takes the snapshot; the worker fetches and sorts.
    const auto takeSeason = [season] { return TakenScheduleSeason{season, takeSeasonSnapshot()}; };
    loading->start({QStringLiteral("Loading the season's games..."), seasonPopup, {teamPopup}}, takeSeason,
                   buildSeason, [this](LoadedScheduleSeason loaded) { installSeason(std::move(loaded)); });
}

void ScheduleViewController::installSeason(LoadedScheduleSeason loaded) {
    pitchersCD = std::move(loaded.pitcherRows);
    loadedPitchers = std::move(loaded.pitchers);
    teamsCD = std::move(loaded.teamRows);
    loadedTeams = std::move(loaded.teams);
    gamesCD = std::move(loaded.gameRows);
    loadedGames = std::move(loaded.games);
    hittingGamesCD = std::move(loaded.hittingRows);
    loadedHitterGames = std::move(loaded.hitting);
    pitchingGamesCD = std::move(loaded.pitchingRows);
    loadedPitcherGames = std::move(loaded.pitching);
    seasonTeams = loadedTeams;
    seasonPitchers = loadedPitchers;
    shownSeasonID = loaded.season->ID;
    seasonFilename = loaded.season->schedule_filename.size();

    teamPopup->setEnabled(true);
    // The team popup first: it leaves no team chosen, and the listing is then made and shown once.
    fillTeamPopup();
    buildScheduleListing();
    refreshListing();
}

// While a season loads, the controls that act on the loaded games and lines are off; the team popup
// offers teams only with a season shown.
std::unique_ptr<SeasonLoading> ScheduleViewController::makeSeasonLoading() {
    return std::make_unique<SeasonLoading>(
        SeasonLoading::Controls{this,
                                loadProgressLabel,
                                {scheduleTableView, onlyShowButton, tableListingBox, actionsBox},
                                [this] { hideGameInformation(); },
                                [this] { teamPopup->setEnabled(!shownSeasonID.isEmpty()); }});
}
