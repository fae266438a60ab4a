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
    QString seasonID;
    ContextSnapshotPtr snapshot;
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
    QString seasonID, teamID;
    ContextSnapshotPtr snapshot;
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

// The fetches, orders and filters of the season retrievals (teams by city, games and hitting lines by game
// number, players by last name, pitching lines by date), on the snapshot the main thread took.
LoadedGamesSeason buildSeason(const TakenGamesSeason& taken, const BackgroundRun::Progress& progress) {
    const Predicate ofSeason = rowsOfSeason(taken.seasonID);
    const std::vector<TakenRow> teams = takeListRows(taken.snapshot, ListKind::Teams, ofSeason);
    const std::vector<TakenRow> games = takeListRows(taken.snapshot, ListKind::Games, ofSeason);
    const std::vector<TakenRow> players = takeListRows(taken.snapshot, ListKind::Players, ofSeason);
    const std::vector<TakenRow> hitting = takeListRows(taken.snapshot, ListKind::Hitting, ofSeason);
    const std::vector<TakenRow> pitching = takeListRows(taken.snapshot, ListKind::Pitching, ofSeason);
    LoadedGamesSeason loaded;
    loaded.on = taken.on;
    loaded.teams = teamsFromTakenRows(teams);
    loaded.games = gamesFromTakenRows(games);
    // Labelled from the season's teams, as the season retrieval labels them from the teams it loaded.
    loaded.players = playersFromTakenRows(players, firstTeamByID(loaded.teams));
    loaded.hitting = hitterGamesFromTakenRows(hitting);
    loaded.pitching = pitcherGamesFromTakenRows(pitching);
    loaded.teamRows = rowsOfTaken(teams);
    loaded.gameRows = rowsOfTaken(games);
    loaded.playerRows = rowsOfTaken(players);
    loaded.hittingRows = rowsOfTaken(hitting);
    loaded.pitchingRows = rowsOfTaken(pitching);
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

// The fetches, orders and filters of the team retrievals; the season's games as the season retrieval
// gives them; on the snapshot the main thread took.
LoadedGamesTeam buildTeam(const TakenGamesTeam& taken, const BackgroundRun::Progress& progress) {
    const Predicate ofTeam = keyEquals(QStringLiteral("team_id"), taken.teamID);
    const std::vector<TakenRow> players = takeListRows(taken.snapshot, ListKind::Players, ofTeam);
    const std::vector<TakenRow> hitting = takeListRows(taken.snapshot, ListKind::Hitting, ofTeam);
    const std::vector<TakenRow> pitching = takeListRows(taken.snapshot, ListKind::Pitching, ofTeam);
    const std::vector<TakenRow> games =
        takeListRows(taken.snapshot, ListKind::Games, rowsOfSeason(taken.seasonID));
    LoadedGamesTeam loaded;
    loaded.players = playersFromTakenRows(players, taken.teams);
    loaded.hitting = hitterGamesFromTakenRows(hitting);
    loaded.pitching = pitcherGamesFromTakenRows(pitching);
    loaded.games = gamesFromTakenRows(games);
    loaded.playerRows = rowsOfTaken(players);
    loaded.hittingRows = rowsOfTaken(hitting);
    loaded.pitchingRows = rowsOfTaken(pitching);
    loaded.gameRows = rowsOfTaken(games);
    if (progress.cancelled())
        return loaded;
    loaded.hittingChoices = gameChoicesOf(loaded.hitting);
    loaded.pitchingChoices = gameChoicesOf(loaded.pitching);
    return loaded;
}

} // namespace

// ---- the season ----

void GamesViewController::startSeasonLoad() {
    // The main thread only takes the snapshot; the worker fetches and sorts.
    const auto takeSeason = [this] {
        return TakenGamesSeason{checkBoxStates(), currentSeasonID, takeSeasonSnapshot()};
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
    // The main thread only takes the snapshot; the worker fetches and sorts.
    const auto takeTeam = [this] {
        // Labelled from the season's teams this page loaded, whatever another page left loaded.
        return TakenGamesTeam{
            copiedTeams(firstTeamByID(seasonTeams)), currentSeasonID, currentTeamID,
            takeStoreSnapshot(QStringLiteral("RetrievePlayersCD(retrievalType:validation:)"))};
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
