// The loads behind a season choice and a team choice: rows taken on the main thread, records built and
// the checks and popup contents computed on a worker, the records installed on delivery.
#include "GamesViewController.h"

#include "LineListing.h"
#include "LineRows.h"
#include "PlayerRows.h"
#include "SeasonLoading.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QTableView>

// ---- what a load takes and what it delivers ----

struct TakenGamesSeason {
    GameCheckBoxes on{};
    std::vector<TakenRow> teams, games, players, hitting, pitching;
};

struct LoadedGamesSeason {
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
    TeamsByID teams;
    std::vector<TakenRow> players, hitting, pitching, games;
};

struct LoadedGamesTeam {
    // The game numbers and days of one kind of lines, for the popups.
    struct GameChoices {
        std::vector<qint64> numbers;
        std::vector<QDate> days;
    };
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
    // The fetches, orders and filters of the season retrievals (teams by city, games and hitting lines by
    // game number, players by last name, pitching lines by date).
    const auto takeSeason = [this] {
        const Predicate ofSeason = rowsOfSeason(currentSeasonID);
        TakenGamesSeason taken;
        taken.on = checkBoxStates();
        taken.teams = takeListRows(ListKind::Teams, ofSeason);
        taken.games = takeListRows(ListKind::Games, ofSeason);
        taken.players = takeListRows(ListKind::Players, ofSeason);
        taken.hitting = takeListRows(ListKind::Hitting, ofSeason);
        taken.pitching = takeListRows(ListKind::Pitching, ofSeason);
        return taken;
    };
    // The team popup waits for the season's teams.
    std::vector<QWidget*> waiting = choicesOfLines();
    waiting.push_back(teamPopup);
    loads->start({QStringLiteral("Loading the season's games and lines..."), seasonPopup, std::move(waiting)},
                 takeSeason, buildSeason,
                 [this](LoadedGamesSeason loaded) { installSeason(std::move(loaded)); });
}

void GamesViewController::installSeason(LoadedGamesSeason loaded) {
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
    FillTeamPopups();
    teamPopup->setEnabled(true);
    // A box ticked while the checks ran keeps its dot: Redraw runs them with it.
    showCheckRun(loaded.on, std::move(loaded.checks));
}

// ---- the team ----

void GamesViewController::startTeamLoad() {
    // The fetches, orders and filters of the team retrievals; the season's games as the season
    // retrieval gives them.
    const auto takeTeam = [this] {
        const Predicate ofTeam = keyEquals(QStringLiteral("team_id"), currentTeamID);
        TakenGamesTeam taken;
        // Labelled from the season's teams this page loaded, whatever another page left loaded.
        taken.teams = copiedTeams(firstTeamByID(seasonTeams));
        taken.players = takeListRows(ListKind::Players, ofTeam);
        taken.hitting = takeListRows(ListKind::Hitting, ofTeam);
        taken.pitching = takeListRows(ListKind::Pitching, ofTeam);
        taken.games = takeListRows(ListKind::Games, rowsOfSeason(currentSeasonID));
        return taken;
    };
    loads->start({QStringLiteral("Loading the team's lines..."), teamPopup, choicesOfLines()}, takeTeam,
                 buildTeam, [this](LoadedGamesTeam loaded) { installTeam(std::move(loaded)); });
}

void GamesViewController::installTeam(LoadedGamesTeam loaded) {
    playersCD = std::move(loaded.playerRows);
    loadedPlayers = std::move(loaded.players);
    hittingGamesCD = std::move(loaded.hittingRows);
    loadedHitterGames = std::move(loaded.hitting);
    pitchingGamesCD = std::move(loaded.pitchingRows);
    loadedPitcherGames = std::move(loaded.pitching);
    gamesCD = std::move(loaded.gameRows);
    loadedGames = std::move(loaded.games);
    for (QWidget* control : choicesOfLines())
        control->setEnabled(true);
    FillPlayerPopup();
    const LoadedGamesTeam::GameChoices& choices =
        hittingOrPitching == QLatin1String("Pitching") ? loaded.pitchingChoices : loaded.hittingChoices;
    showGameNumberChoices(choices.numbers);
    showGameDateChoices(choices.days);
}

// ---- while loading ----

std::vector<QWidget*> GamesViewController::choicesOfLines() const {
    return {playerPopup, gameNumberPopup, gameDatePopup, hittingButton, pitchingButton};
}

// While a load runs, nothing acts on lists half replaced: the lines, the form and Redraw are off; the
// choices of lines come back with the lines they choose from (a team's install), the team popup with the
// season's teams.
std::unique_ptr<SeasonLoading> GamesViewController::makeLoads() {
    return std::make_unique<SeasonLoading>(SeasonLoading::Controls{
        this,
        loadProgressLabel,
        {hitterTableView, gameNumberDateHitterTableView, pitcherTableView, gameNumberDatePitcherTableView,
         redrawButton, includePitchersCheckBox, includeInactivePlayersCheckBox},
        [this] { resetLineForm(); },
        [this] {
            // A run of the checks started before a team's load may still be going.
            if (checkRun->isRunning()) {
                loadProgressLabel->setText(QStringLiteral("Checking the season's games..."));
                loadProgressLabel->show();
            }
        }});
}
