// The loads behind a season choice and a team choice: rows taken on the main thread, records built and
// the checks and popup contents computed on a worker, the records installed on delivery.
#include "GamesViewController.h"

#include "LineListing.h"
#include "LineRows.h"
#include "PlayerRows.h"
#include "TakenRecords.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QTableView>

namespace {

const QString kSeasonID = QStringLiteral("season_id");

} // namespace

// ---- what a load takes and what it delivers ----

struct TakenGamesSeason {
    TakenMoment moment;
    GameCheckBoxes on{};
    std::vector<TakenRow> teams, games, players, hitting, pitching;
};

struct LoadedGamesSeason {
    TakenMoment moment;
    RowList teamRows, gameRows, playerRows, hittingRows, pitchingRows;
    std::vector<TeamPtr> teams;
    std::vector<GamePtr> games;
    std::vector<PlayerPtr> players;
    std::vector<HitterGamePtr> hitting;
    std::vector<PitcherGamePtr> pitching;
    GameCheckBoxes on{};
    GameCheckRun checks;
};

struct TakenGamesTeam {
    TakenMoment moment;
    TeamsByID teams;
    std::vector<TakenRow> players, hitting, pitching, games;
};

struct LoadedGamesTeam {
    // The game numbers and days of one kind of lines, for the popups.
    struct GameChoices {
        std::vector<qint64> numbers;
        std::vector<QDate> days;
    };
    TakenMoment moment;
    RowList playerRows, hittingRows, pitchingRows, gameRows;
    std::vector<PlayerPtr> players;
    std::vector<HitterGamePtr> hitting;
    std::vector<PitcherGamePtr> pitching;
    std::vector<GamePtr> games;
    GameChoices hittingChoices, pitchingChoices;
};

namespace {

// ---- on the worker ----

LoadedGamesSeason buildSeason(const TakenGamesSeason& taken, const BackgroundRun::Progress& progress) {
    LoadedGamesSeason loaded;
    loaded.moment = taken.moment;
    loaded.on = taken.on;
    loaded.teams = teamsFromTakenRows(taken.teams);
    loaded.games = gamesFromTakenRows(taken.games);
    // Labelled from the season's teams, as the season retrieval labels them from the teams it loaded.
    loaded.players = playersFromTakenRows(taken.players, firstTeamByID(loaded.teams));
    loaded.hitting = hitterGamesFromTakenRows(taken.hitting);
    loaded.pitching = pitcherGamesFromTakenRows(taken.pitching);
    loaded.teamRows = rowsOfTaken(taken.teams);
    loaded.gameRows = rowsOfTaken(taken.games);
    loaded.playerRows = rowsOfTaken(taken.players);
    loaded.hittingRows = rowsOfTaken(taken.hitting);
    loaded.pitchingRows = rowsOfTaken(taken.pitching);
    if (progress.cancelled())
        return loaded;
    progress.report(QStringLiteral("Checking the season's games..."), 1);
    const SeasonIndex season(
        SeasonRecordsView{loaded.games, loaded.hitting, loaded.pitching, loaded.teams, loaded.players});
    loaded.checks = runGameChecks(season, loaded.on);
    return loaded;
}

template <class Line>
LoadedGamesTeam::GameChoices gameChoicesOf(const std::vector<std::shared_ptr<Line>>& lines) {
    const std::span<const std::shared_ptr<Line>> all(lines);
    return {distinctGameNumbers(all), distinctDays(all)};
}

LoadedGamesTeam buildTeam(const TakenGamesTeam& taken, const BackgroundRun::Progress& progress) {
    LoadedGamesTeam loaded;
    loaded.moment = taken.moment;
    loaded.players = playersFromTakenRows(taken.players, taken.teams);
    loaded.hitting = hitterGamesFromTakenRows(taken.hitting);
    loaded.pitching = pitcherGamesFromTakenRows(taken.pitching);
    loaded.games = gamesFromTakenRows(taken.games);
    loaded.playerRows = rowsOfTaken(taken.players);
    loaded.hittingRows = rowsOfTaken(taken.hitting);
    loaded.pitchingRows = rowsOfTaken(taken.pitching);
    loaded.gameRows = rowsOfTaken(taken.games);
    if (progress.cancelled())
        return loaded;
    loaded.hittingChoices = gameChoicesOf(loaded.hitting);
    loaded.pitchingChoices = gameChoicesOf(loaded.pitching);
    return loaded;
}

} // namespace

// ---- the season ----

void GamesViewController::startSeasonLoad() {
    beginLoading(QStringLiteral("Loading the season's games and lines..."), true);
    // The fetches, orders and filters of the season retrievals (teams by city, games and hitting lines by
    // game number, players by last name, pitching lines by date).
    const auto takeSeason = [this] {
        const Predicate ofSeason = keyEquals(kSeasonID, currentSeasonID);
        TakenGamesSeason taken;
        taken.moment = TakenMoment::now();
        taken.on = checkBoxStates();
        taken.teams = takeListRows(ListKind::Teams, ofSeason);
        taken.games = takeListRows(ListKind::Games, ofSeason);
        taken.players = takeListRows(ListKind::Players, ofSeason);
        taken.hitting = takeListRows(ListKind::Hitting, ofSeason);
        taken.pitching = takeListRows(ListKind::Pitching, ofSeason);
        return taken;
    };
    loadRun->start(takeSeason, buildSeason,
                   [this](LoadedGamesSeason loaded) { installSeason(std::move(loaded)); });
}

void GamesViewController::installSeason(LoadedGamesSeason loaded) {
    // The store changed while the records were built: they would not be the rows' values any more.
    if (!(loaded.moment == TakenMoment::now())) {
        startSeasonLoad();
        return;
    }
    teamsCD = std::move(loaded.teamRows);
    loadedTeams = std::move(loaded.teams);
    seasonTeams = loadedTeams;
    gamesCD = std::move(loaded.gameRows);
    loadedGames = std::move(loaded.games);
    validationPlayersCD = std::move(loaded.playerRows);
    validationPlayers = std::move(loaded.players);
    seasonPlayers = validationPlayers;
    validationHittingGamesCD = std::move(loaded.hittingRows);
    validationHitterGames = std::move(loaded.hitting);
    validationPitchingGamesCD = std::move(loaded.pitchingRows);
    validationPitcherGames = std::move(loaded.pitching);
    endLoading();
    FillTeamPopups();
    teamPopup->setEnabled(true);
    // A box ticked while the checks ran keeps its dot: Redraw runs them with it.
    showCheckRun(loaded.on, std::move(loaded.checks));
}

// ---- the team ----

void GamesViewController::startTeamLoad() {
    beginLoading(QStringLiteral("Loading the team's lines..."), false);
    // The fetches, orders and filters of the team retrievals; the season's games as the season
    // retrieval gives them.
    const auto takeTeam = [this] {
        const Predicate ofTeam = keyEquals(QStringLiteral("team_id"), currentTeamID);
        TakenGamesTeam taken;
        taken.moment = TakenMoment::now();
        // Labelled from the season's teams this page loaded, whatever another page left loaded.
        taken.teams = copiedTeams(firstTeamByID(seasonTeams));
        taken.players = takeListRows(ListKind::Players, ofTeam);
        taken.hitting = takeListRows(ListKind::Hitting, ofTeam);
        taken.pitching = takeListRows(ListKind::Pitching, ofTeam);
        taken.games = takeListRows(ListKind::Games, keyEquals(kSeasonID, currentSeasonID));
        return taken;
    };
    loadRun->start(takeTeam, buildTeam, [this](LoadedGamesTeam loaded) { installTeam(std::move(loaded)); });
}

void GamesViewController::installTeam(LoadedGamesTeam loaded) {
    if (!(loaded.moment == TakenMoment::now())) {
        startTeamLoad();
        return;
    }
    playersCD = std::move(loaded.playerRows);
    loadedPlayers = std::move(loaded.players);
    hittingGamesCD = std::move(loaded.hittingRows);
    loadedHitterGames = std::move(loaded.hitting);
    pitchingGamesCD = std::move(loaded.pitchingRows);
    loadedPitcherGames = std::move(loaded.pitching);
    gamesCD = std::move(loaded.gameRows);
    loadedGames = std::move(loaded.games);
    endLoading();
    for (QWidget* control : std::initializer_list<QWidget*>{playerPopup, gameNumberPopup, gameDatePopup,
                                                            hittingButton, pitchingButton})
        control->setEnabled(true);
    FillPlayerPopup();
    const LoadedGamesTeam::GameChoices& choices =
        hittingOrPitching == QLatin1String("Pitching") ? loaded.pitchingChoices : loaded.hittingChoices;
    showGameNumberChoices(choices.numbers);
    showGameDateChoices(choices.days);
}

// ---- while loading ----

void GamesViewController::beginLoading(const QString& text, bool season) {
    loadProgressLabel->setText(text);
    loadProgressLabel->show();
    resetLineForm();
    std::vector<QWidget*> locked{hitterTableView,
                                 gameNumberDateHitterTableView,
                                 pitcherTableView,
                                 gameNumberDatePitcherTableView,
                                 redrawButton,
                                 playerPopup,
                                 gameNumberPopup,
                                 gameDatePopup,
                                 hittingButton,
                                 pitchingButton,
                                 includePitchersCheckBox,
                                 includeInactivePlayersCheckBox};
    if (season)
        locked.push_back(teamPopup);
    for (QWidget* control : locked)
        control->setEnabled(false);
}

void GamesViewController::endLoading() {
    // A run of the checks started before a team's load may still be going.
    if (checkRun->isRunning())
        loadProgressLabel->setText(QStringLiteral("Checking the season's games..."));
    else
        loadProgressLabel->hide();
    // The choices of lines come back with the lines they choose from (a team's delivery); the team
    // popup with the season's teams.
    for (QWidget* control : std::initializer_list<QWidget*>{
             hitterTableView, gameNumberDateHitterTableView, pitcherTableView, gameNumberDatePitcherTableView,
             redrawButton, includePitchersCheckBox, includeInactivePlayersCheckBox})
        control->setEnabled(true);
}

void GamesViewController::cancelLoading() {
    if (!loadRun->isRunning())
        return;
    loadRun->cancel();
    endLoading();
}
