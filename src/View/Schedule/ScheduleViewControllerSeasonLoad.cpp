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
    std::vector<TakenRow> pitchers, teams, games, hitting, pitching;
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

LoadedScheduleSeason buildSeason(const TakenScheduleSeason& taken, const BackgroundRun::Progress&) {
    LoadedScheduleSeason loaded;
    loaded.season = taken.season;
    loaded.pitchers = pitchersFromTakenRows(taken.pitchers);
    loaded.teams = teamsFromTakenRows(taken.teams);
    loaded.games = gamesFromTakenRows(taken.games);
    loaded.hitting = hitterGamesFromTakenRows(taken.hitting);
    loaded.pitching = pitcherGamesFromTakenRows(taken.pitching);
    loaded.pitcherRows = rowsOfTaken(taken.pitchers);
    loaded.teamRows = rowsOfTaken(taken.teams);
    loaded.gameRows = rowsOfTaken(taken.games);
    loaded.hittingRows = rowsOfTaken(taken.hitting);
    loaded.pitchingRows = rowsOfTaken(taken.pitching);
    return loaded;
}

} // namespace

bool ScheduleViewController::isLoadingSeason() const {
    return loading->isRunning();
}

void ScheduleViewController::startSeasonLoad(const SeasonPtr& season) {
    // The fetches, orders and filters of the season retrievals (pitchers unordered, teams by city, games
    // and hitting lines by game number, pitching lines by date).
    const auto takeSeason = [season] {
        const Predicate ofSeason = rowsOfSeason(season->ID);
        TakenScheduleSeason taken;
        taken.season = season;
        taken.pitchers = takeFetchedRows(
            sortedFetch(QStringLiteral("Player"), ofSeason && keyEquals(QStringLiteral("pitcher"), 1), {}),
            QStringLiteral("RetrievePitchersCD(seasonID:)"));
        taken.teams = takeListRows(ListKind::Teams, ofSeason);
        taken.games = takeListRows(ListKind::Games, ofSeason);
        taken.hitting = takeListRows(ListKind::Hitting, ofSeason);
        taken.pitching = takeListRows(ListKind::Pitching, ofSeason);
        return taken;
    };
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
