// The load behind a season choice: rows taken on the main thread, records built on a worker, the
// records installed and the list made on delivery.
#include "BoxScoreViewController.h"

#include "BackgroundRun.h"
#include "TakenRecords.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QTableView>

namespace {

const QString kSeasonID = QStringLiteral("season_id");

} // namespace

// ---- what a load takes and what it delivers ----

struct TakenBoxScoreSeason {
    TakenMoment moment;
    SeasonPtr season;
    std::vector<TakenRow> players, teams, games;
};

struct LoadedBoxScoreSeason {
    TakenMoment moment;
    SeasonPtr season;
    RowList playerRows, teamRows, gameRows;
    std::vector<PlayerPtr> players;
    std::vector<TeamPtr> teams;
    std::vector<GamePtr> games;
};

namespace {

LoadedBoxScoreSeason buildSeason(const TakenBoxScoreSeason& taken, const BackgroundRun::Progress&) {
    LoadedBoxScoreSeason loaded;
    loaded.moment = taken.moment;
    loaded.season = taken.season;
    loaded.teams = teamsFromTakenRows(taken.teams);
    // Labelled from the season's teams of this load, whatever teams another page left loaded.
    loaded.players = playersFromTakenRows(taken.players, firstTeamByID(loaded.teams));
    loaded.games = gamesFromTakenRows(taken.games);
    loaded.playerRows = rowsOfTaken(taken.players);
    loaded.teamRows = rowsOfTaken(taken.teams);
    loaded.gameRows = rowsOfTaken(taken.games);
    return loaded;
}

} // namespace

bool BoxScoreViewController::isLoadingSeason() const {
    return loadRun->isRunning();
}

void BoxScoreViewController::startSeasonLoad(const SeasonPtr& season) {
    // The game shown belongs to the season left; its changed rows are written before the rows are taken.
    closeShownGame();
    beginLoading();
    // The box scores fetch their own lines by game: only the names and the games are needed here, with
    // the fetches and orders of the season retrievals (players by last name, teams by city, games by
    // game number).
    const auto takeSeason = [season] {
        const Predicate ofSeason = keyEquals(kSeasonID, season->ID);
        TakenBoxScoreSeason taken;
        taken.moment = TakenMoment::now();
        taken.season = season;
        taken.players = takeListRows(ListKind::Players, ofSeason);
        taken.teams = takeListRows(ListKind::Teams, ofSeason);
        taken.games = takeListRows(ListKind::Games, ofSeason);
        return taken;
    };
    loadRun->start(takeSeason, buildSeason,
                   [this](LoadedBoxScoreSeason loaded) { installSeason(std::move(loaded)); });
}

void BoxScoreViewController::installSeason(LoadedBoxScoreSeason loaded) {
    // The store changed while the records were built: they would not be the rows' values any more.
    if (!(loaded.moment == TakenMoment::now())) {
        startSeasonLoad(loaded.season);
        return;
    }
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
    endLoading();

    buildGameListing();
    teamPopup->setEnabled(true);
    fillTeamPopup();
    reloadTable(false);
}

// ---- while loading ----

void BoxScoreViewController::beginLoading() {
    loadProgressLabel->setText(QStringLiteral("Loading the season's games..."));
    loadProgressLabel->show();
    // The focus stays on the season popup rather than passing along the tab order.
    const QWidget* focus = focusWidget();
    if (focus != nullptr && focus != seasonPopup && !seasonPopup->isAncestorOf(focus))
        seasonPopup->setFocus(Qt::OtherFocusReason);
    for (QWidget* control :
         std::initializer_list<QWidget*>{scheduleTableView, teamPopup, onlyShowButton, tableListingBox})
        control->setEnabled(false);
}

void BoxScoreViewController::endLoading() {
    loadProgressLabel->hide();
    for (QWidget* control :
         std::initializer_list<QWidget*>{scheduleTableView, onlyShowButton, tableListingBox})
        control->setEnabled(true);
    // The team popup offers teams only with a season shown.
    teamPopup->setEnabled(!shownSeasonID.isEmpty());
}

void BoxScoreViewController::cancelLoading() {
    if (!loadRun->isRunning())
        return;
    loadRun->cancel();
    endLoading();
}
