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
const QString kGameNumber = QStringLiteral("game_number");

// The store state rows were taken from: while both stay the same, the rows hold the values taken.
struct StoreMoment {
    quint64 serial = 0;
    quint64 changes = 0;

    static StoreMoment now() {
        return managedContext ? StoreMoment{managedContext->storeSerial(), managedContext->changeCount()}
                              : StoreMoment{};
    }
    bool operator==(const StoreMoment&) const = default;
};

RowList rowsOf(const std::vector<TakenRow>& taken) {
    RowList rows;
    rows.reserve(taken.size());
    for (const TakenRow& row : taken)
        rows.push_back(row.row);
    return rows;
}

FetchRequest sortedRequest(const QString& entity, const std::optional<Predicate>& predicate,
                           const QString& sortKey) {
    FetchRequest request(entity);
    request.predicate = predicate;
    request.sortedBy(sortKey);
    return request;
}

// The teams players are labelled from, copied: the worker reads them while the main thread may change
// the app-wide records.
TeamsByID copiedTeams(const TeamsByID& teams) {
    TeamsByID copies;
    copies.reserve(teams.size());
    for (auto it = teams.cbegin(); it != teams.cend(); ++it)
        copies.insert(it.key(), it.value() ? std::make_shared<Team>(*it.value()) : nullptr);
    return copies;
}

} // namespace

// ---- what a load takes and what it delivers ----

struct TakenGamesSeason {
    StoreMoment moment;
    GameCheckBoxes on{};
    std::vector<TakenRow> teams, games, players, hitting, pitching;
};

struct LoadedGamesSeason {
    StoreMoment moment;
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
    StoreMoment moment;
    TeamsByID teams;
    std::vector<TakenRow> players, hitting, pitching, games;
};

struct LoadedGamesTeam {
    // The game numbers and days of one kind of lines, for the popups.
    struct GameChoices {
        std::vector<qint64> numbers;
        std::vector<QDate> days;
    };
    StoreMoment moment;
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
    loaded.teamRows = rowsOf(taken.teams);
    loaded.gameRows = rowsOf(taken.games);
    loaded.playerRows = rowsOf(taken.players);
    loaded.hittingRows = rowsOf(taken.hitting);
    loaded.pitchingRows = rowsOf(taken.pitching);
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
    loaded.playerRows = rowsOf(taken.players);
    loaded.hittingRows = rowsOf(taken.hitting);
    loaded.pitchingRows = rowsOf(taken.pitching);
    loaded.gameRows = rowsOf(taken.games);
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
        taken.moment = StoreMoment::now();
        taken.on = checkBoxStates();
        taken.teams = takeFetchedRows(sortedRequest(QStringLiteral("Team"), ofSeason, QStringLiteral("city")),
                                      QStringLiteral("RetrieveTeamsCD(retrievalType:)"));
        taken.games = takeFetchedRows(sortedRequest(QStringLiteral("Game"), ofSeason, kGameNumber),
                                      QStringLiteral("RetrieveGamesCD(retrievalType:)"));
        taken.players =
            takeFetchedRows(sortedRequest(QStringLiteral("Player"), ofSeason, QStringLiteral("last_name")),
                            QStringLiteral("RetrievePlayersCD(retrievalType:validation:)"));
        taken.hitting = takeFetchedRows(sortedRequest(kHittingGameEntity, ofSeason, kGameNumber),
                                        QStringLiteral("RetrieveHittingGamesCD(retrievalType:validation:)"));
        taken.pitching =
            takeFetchedRows(sortedRequest(kPitchingGameEntity, ofSeason, QStringLiteral("date")),
                            QStringLiteral("RetrievePitchingGamesCD(retrievalType:validation:)"));
        return taken;
    };
    loadRun->start(takeSeason, buildSeason,
                   [this](LoadedGamesSeason loaded) { installSeason(std::move(loaded)); });
}

void GamesViewController::installSeason(LoadedGamesSeason loaded) {
    // The store changed while the records were built: they would not be the rows' values any more.
    if (!(loaded.moment == StoreMoment::now())) {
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
        taken.moment = StoreMoment::now();
        taken.teams = copiedTeams(firstLoadedTeamByID());
        taken.players =
            takeFetchedRows(sortedRequest(QStringLiteral("Player"), ofTeam, QStringLiteral("last_name")),
                            QStringLiteral("RetrievePlayersCD(retrievalType:validation:)"));
        taken.hitting = takeFetchedRows(sortedRequest(kHittingGameEntity, ofTeam, kGameNumber),
                                        QStringLiteral("RetrieveHittingGamesCD(retrievalType:validation:)"));
        taken.pitching =
            takeFetchedRows(sortedRequest(kPitchingGameEntity, ofTeam, QStringLiteral("date")),
                            QStringLiteral("RetrievePitchingGamesCD(retrievalType:validation:)"));
        taken.games = takeFetchedRows(
            sortedRequest(QStringLiteral("Game"), keyEquals(kSeasonID, currentSeasonID), kGameNumber),
            QStringLiteral("RetrieveGamesCD(retrievalType:)"));
        return taken;
    };
    loadRun->start(takeTeam, buildTeam, [this](LoadedGamesTeam loaded) { installTeam(std::move(loaded)); });
}

void GamesViewController::installTeam(LoadedGamesTeam loaded) {
    if (!(loaded.moment == StoreMoment::now())) {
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
