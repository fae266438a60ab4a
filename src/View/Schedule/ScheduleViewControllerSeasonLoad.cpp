// The load behind a season choice: rows taken on the main thread, records built on a worker, the
// records installed and the listing made on delivery.
#include "ScheduleViewController.h"

#include "BackgroundRun.h"
#include "LineRows.h"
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

struct TakenScheduleSeason {
    TakenMoment moment;
    SeasonPtr season;
    std::vector<TakenRow> pitchers, teams, games, hitting, pitching;
};

struct LoadedScheduleSeason {
    TakenMoment moment;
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
    loaded.moment = taken.moment;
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
    return loadRun->isRunning();
}

void ScheduleViewController::startSeasonLoad(const SeasonPtr& season) {
    beginLoading();
    // The fetches, orders and filters of the season retrievals (pitchers unordered, teams by city, games
    // and hitting lines by game number, pitching lines by date).
    const auto takeSeason = [season] {
        const Predicate ofSeason = keyEquals(kSeasonID, season->ID);
        TakenScheduleSeason taken;
        taken.moment = TakenMoment::now();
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
    loadRun->start(takeSeason, buildSeason,
                   [this](LoadedScheduleSeason loaded) { installSeason(std::move(loaded)); });
}

void ScheduleViewController::installSeason(LoadedScheduleSeason loaded) {
    // The store changed while the records were built: they would not be the rows' values any more.
    if (!(loaded.moment == TakenMoment::now())) {
        startSeasonLoad(loaded.season);
        return;
    }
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
    endLoading();

    teamPopup->setEnabled(true);
    // The team popup first: it leaves no team chosen, and the listing is then made and shown once.
    fillTeamPopup();
    buildScheduleListing();
    refreshListing();
}

// ---- while loading ----

void ScheduleViewController::beginLoading() {
    loadProgressLabel->setText(QStringLiteral("Loading the season's games..."));
    loadProgressLabel->show();
    hideGameInformation();
    // The focus stays on the season popup rather than passing along the tab order to a button.
    const QWidget* focus = focusWidget();
    if (focus != nullptr && focus != seasonPopup && !seasonPopup->isAncestorOf(focus))
        seasonPopup->setFocus(Qt::OtherFocusReason);
    for (QWidget* control : std::initializer_list<QWidget*>{scheduleTableView, teamPopup, onlyShowButton,
                                                            tableListingBox, actionsBox})
        control->setEnabled(false);
}

void ScheduleViewController::endLoading() {
    loadProgressLabel->hide();
    for (QWidget* control :
         std::initializer_list<QWidget*>{scheduleTableView, onlyShowButton, tableListingBox, actionsBox})
        control->setEnabled(true);
    // The team popup offers teams only with a season shown.
    teamPopup->setEnabled(!shownSeasonID.isEmpty());
}

void ScheduleViewController::cancelLoading() {
    if (!loadRun->isRunning())
        return;
    loadRun->cancel();
    endLoading();
}
