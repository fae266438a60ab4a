// The load behind a season choice: rows taken on the main thread, records built on a worker, the
// records installed and the list made on delivery.
#include "BoxScoreViewController.h"

#include "SeasonLoading.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QTableView>

// ---- what a load takes and what it delivers ----

struct TakenBoxScoreSeason {
    SeasonPtr season;
    ContextSnapshotPtr snapshot;
};

struct LoadedBoxScoreSeason {
    SeasonPtr season;
    RowList playerRows, teamRows, gameRows;
    std::vector<PlayerPtr> players;
    std::vector<TeamPtr> teams;
    std::vector<GamePtr> games;
};

namespace {

// The box scores fetch their own lines by game: only the names and the games are needed here, with the
// fetches and orders of the season retrievals (players by last name, teams by city, games by game
// number), on the snapshot the main thread took.
LoadedBoxScoreSeason buildSeason(const TakenBoxScoreSeason& taken, const BackgroundRun::Progress&) {
    const Predicate ofSeason = rowsOfSeason(taken.season->ID);
    const std::vector<TakenRow> players = takeListRows(taken.snapshot, ListKind::Players, ofSeason);
    const std::vector<TakenRow> teams = takeListRows(taken.snapshot, ListKind::Teams, ofSeason);
    const std::vector<TakenRow> games = takeListRows(taken.snapshot, ListKind::Games, ofSeason);
    LoadedBoxScoreSeason loaded;
    loaded.season = taken.season;
    loaded.teams = teamsFromTakenRows(teams);
    // Labelled from the season's teams of this load, whatever teams another page left loaded.
    loaded.players = playersFromTakenRows(players, firstTeamByID(loaded.teams));
    loaded.games = gamesFromTakenRows(games);
    loaded.playerRows = rowsOfTaken(players);
    loaded.teamRows = rowsOfTaken(teams);
    loaded.gameRows = rowsOfTaken(games);
    return loaded;
}

} // namespace

bool BoxScoreViewController::isLoadingSeason() const {
    return loading->isRunning();
}

void BoxScoreViewController::startSeasonLoad(const SeasonPtr& season) {
    // The main thread only takes the snapshot; the worker fetches and sorts.
    const auto takeSeason = [season] { return TakenBoxScoreSeason{season, takeSeasonSnapshot()}; };
    loading->start({QStringLiteral("Loading the season's games..."), seasonPopup, {teamPopup}}, takeSeason,
                   buildSeason, [this](LoadedBoxScoreSeason loaded) { installSeason(std::move(loaded)); });
}

void BoxScoreViewController::installSeason(LoadedBoxScoreSeason loaded) {
    playersCD = std::move(loaded.playerRows);
    loadedPlayers = std::move(loaded.players);
    teamsCD = std::move(loaded.teamRows);
    loadedTeams = std::move(loaded.teams);
    gamesCD = std::move(loaded.gameRows);
    loadedGames = std::move(loaded.games);
    shownSeasonID = loaded.season->ID;
    seasonTeams = loadedTeams;
    playerLookup = BoxScoreEngine::playersByID(loadedPlayers);
    gameNames = BoxScoreEngine::makeGameNames(seasonTeams, loadedPlayers);

    buildGameListing();
    teamPopup->setEnabled(true);
    fillTeamPopup();
    reloadTable(false);
}

// While a season loads, the list and the controls that narrow it are off; the team popup offers teams
// only with a season shown.
std::unique_ptr<SeasonLoading> BoxScoreViewController::makeSeasonLoading() {
    return std::make_unique<SeasonLoading>(
        SeasonLoading::Controls{this,
                                loadProgressLabel,
                                {scheduleTableView, onlyShowButton, tableListingBox},
                                // The game shown belongs to the season left; its changed rows are written
                                // before the rows are taken.
                                [this] { closeShownGame(); },
                                [this] { teamPopup->setEnabled(!shownSeasonID.isEmpty()); }});
}
