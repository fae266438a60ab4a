#include "LaunchUpgrades.h"

#include "AppState.h"
#include "ConsoleLine.h"
#include "GameBookkeeping.h"
#include "LineRows.h"
#include "UserDefaults.h"
#include "myCoreData.h"

#include <QHash>
#include <QSet>
#include <algorithm>
#include <functional>
#include <map>
#include <optional>
#include <vector>

namespace {

const QString kGameIDKey = QStringLiteral("game_id");
const QString kIDKey = QStringLiteral("id");
const QString kSeasonIDKey = QStringLiteral("season_id");
const QString kSeason = QStringLiteral("Season");

// "Undefined" (or nothing at all) where an identifier or reference should be.
bool isUnset(const QString& text) {
    return text.isEmpty() || text.contains(kUndefined);
}

// ---- step 1: identifiers of their own, games from the pitching lines ----

QSet<QString> idsOfGames(const RowList& rows) {
    QSet<QString> ids;
    for (const ManagedObjectPtr& row : rows) {
        const QString id = row->stringValue(kIDKey);
        if (!id.isEmpty())
            ids.insert(id);
    }
    return ids;
}

// The IDs of every stored game of every season; nullopt when they cannot be read.
std::optional<QSet<QString>> storedGameIDs() {
    StoreError error;
    const auto rows = managedContext->fetch(FetchRequest(QStringLiteral("Game")), &error);
    if (error.isSet()) {
        printConsoleLine({QStringLiteral("moveGameIDsToLineIDs()"),
                          QStringLiteral(" Could not fetch Games: ") + errorText(error)});
        return std::nullopt;
    }
    return idsOfGames(rows);
}

// Old-layout lines keep their own identifier in "game_id" and no game exists for it. A reference to
// a stored game is the current layout; "Undefined" there means the identifier has already moved.
// A line with an identifier of its own is never old: rewriting it could only lose that identifier.
bool holdsOldIdentifier(const ManagedObject& row, const QSet<QString>& gameIDs) {
    const QString reference = row.stringValue(kGameIDKey);
    if (isUnset(reference) || gameIDs.contains(reference))
        return false;
    return isUnset(row.stringValue(kIDKey));
}

void moveOldIdentifiers(const RowList& rows, const QSet<QString>& gameIDs) {
    for (const ManagedObjectPtr& row : rows) {
        if (!holdsOldIdentifier(*row, gameIDs))
            continue;
        row->setValue(kIDKey, row->stringValue(kGameIDKey));
        row->setValue(kGameIDKey, kUndefined);
    }
}

// The first loaded game of each game number, as the linking steps look games up.
QHash<qint64, GamePtr> firstGameByNumber() {
    QHash<qint64, GamePtr> games;
    for (const GamePtr& game : loadedGames) {
        if (!games.contains(game->game_number))
            games.insert(game->game_number, game);
    }
    return games;
}

template <typename LinePtr>
std::map<qint64, std::vector<size_t>> unlinkedLinesByNumber(const std::vector<LinePtr>& lines) {
    std::map<qint64, std::vector<size_t>> positions;
    for (size_t i = 0; i < lines.size(); ++i) {
        if (isUnset(lines[i]->gameID))
            positions[lines[i]->game_number].push_back(i);
    }
    return positions;
}

// A new game joins loadedGames and the store (unsaved), so later lines of its number find it.
GamePtr storeNewGame(const GamePtr& game) {
    loadedGames.push_back(game);
    globalDatabase.SaveGameCD(game);
    return game;
}

void linkPitchingLines(const GamePtr& game, const std::vector<size_t>& positions) {
    for (size_t position : positions) {
        loadedPitcherGames[position]->gameID = game->ID;
        globalDatabase.updatePitchingLineCD(static_cast<qsizetype>(position));
    }
}

void linkHittingLinesWithNewIDs(const GamePtr& game, const std::vector<size_t>& positions) {
    for (size_t position : positions) {
        const HitterGamePtr& line = loadedHitterGames[position];
        line->ID = newRecordID();
        line->gameID = game->ID;
        globalDatabase.updateHittingLineCD(static_cast<qsizetype>(position));
    }
}

// Lines that already belong to a game keep their identifiers, and a game number that already has a
// game in the season gets no second one: run again on an upgraded store, this changes nothing.
void buildSeasonGames(const QString& seasonID) {
    currentSeasonID = seasonID;
    globalDatabase.RetrievePlayersCD(kSeason, false);
    globalDatabase.RetrieveHittingGamesCD(kSeason, false);
    globalDatabase.RetrievePitchingGamesCD(kSeason, false);
    globalDatabase.RetrieveGamesCD(kSeason);

    const auto pitchingByNumber = unlinkedLinesByNumber(loadedPitcherGames);
    const auto hittingByNumber = unlinkedLinesByNumber(loadedHitterGames);
    QHash<qint64, GamePtr> games = firstGameByNumber();
    for (const auto& [gameNumber, positions] : pitchingByNumber) {
        for (size_t position : positions)
            loadedPitcherGames[position]->ID = newRecordID();
        GamePtr game = games.value(gameNumber);
        if (!game) // dated by the last of its pitching lines
            game = storeNewGame(
                makeGameForLine(seasonID, gameNumber, loadedPitcherGames[positions.back()]->game_date));
        linkPitchingLines(game, positions);
        if (const auto hitting = hittingByNumber.find(gameNumber); hitting != hittingByNumber.end())
            linkHittingLinesWithNewIDs(game, hitting->second);
    }
}

// ---- step 2: every line linked, every result derived ----

// The season's game of that number; made from the line when the season has none yet.
GamePtr gameForLine(QHash<qint64, GamePtr>& games, qint64 gameNumber, const QDateTime& date) {
    GamePtr& game = games[gameNumber];
    if (!game)
        game = storeNewGame(makeGameForLine(currentSeasonID, gameNumber, date));
    return game;
}

// Only lines without any game reference: a reference to a game that no longer exists is an orphan,
// left for the Validation page rather than given a new game here.
template <typename LinePtr>
void linkUnlinkedLines(const std::vector<LinePtr>& lines, QHash<qint64, GamePtr>& games,
                       bool (myCoreData::*writeBack)(qsizetype)) {
    for (size_t i = 0; i < lines.size(); ++i) {
        const LinePtr& line = lines[i];
        if (!isUnset(line->gameID))
            continue;
        line->gameID = gameForLine(games, line->game_number, line->game_date)->ID;
        (globalDatabase.*writeBack)(static_cast<qsizetype>(i));
    }
}

void linkSeasonLines(const QString& seasonID) {
    currentSeasonID = seasonID;
    globalDatabase.RetrieveTeamsCD(kSeason);
    globalDatabase.RetrievePitchingGamesCD(kSeason, false);
    globalDatabase.RetrieveHittingGamesCD(kSeason, false);
    globalDatabase.RetrieveGamesCD(kSeason);

    QHash<qint64, GamePtr> games = firstGameByNumber();
    linkUnlinkedLines(loadedPitcherGames, games, &myCoreData::updatePitchingGameCD);
    linkUnlinkedLines(loadedHitterGames, games, &myCoreData::updateHittingGameCD);
}

// Both sides at once: side A is the first line's team, side B its opponent; each side's pitchers'
// runs allowed are the other side's score. Date and changed mark stay as they are.
void deriveFromBothSides(Game& game, const std::vector<PitcherGamePtr>& lines) {
    QString sideA;
    QString sideB;
    qint64 runsA = 0;
    qint64 runsB = 0;
    for (const PitcherGamePtr& line : lines) {
        if (sideA.isEmpty())
            sideA = line->teamID;
        if (sideB.isEmpty())
            sideB = line->opponentID;
        if (referenceNames(line->teamID, sideA))
            runsA += line->r;
        if (referenceNames(line->teamID, sideB))
            runsB += line->r;
        applyPitchingDecision(game, *line);
    }
    setScoresOfSides(game, sideA, runsA, runsB);
}

// A game built from lines by the steps above names no team until its result is derived here. A game
// the pages made names its teams, and its result is the one the bookkeeping keeps: deriving it again
// by this batch rule could change it (a game without decisions), so it is left as it is. A game that
// names no team and carries no decision gains nothing from the derivation, so it is safe either way.
bool awaitsDerivedResult(const Game& game) {
    return isUnset(game.homeID) && isUnset(game.visitorID) && isUnset(game.winnerID) && isUnset(game.loserID);
}

void deriveSeasonResults(const QString& seasonID) {
    currentSeasonID = seasonID;
    globalDatabase.RetrieveTeamsCD(kSeason);
    globalDatabase.RetrievePlayersCD(kSeason, false);
    globalDatabase.RetrievePitchingGamesCD(kSeason, false);
    globalDatabase.RetrieveGamesCD(kSeason);
    if (!loadedPitcherGames.empty()) {
        const auto linesByGame = pitchingLinesByGame();
        for (const GamePtr& game : loadedGames)
            if (awaitsDerivedResult(*game))
                deriveFromBothSides(*game, linesByGame.value(game->ID));
    }
    globalDatabase.UpdateAllGamesCD();
}

// ---- step 3: players without a season ----

bool hasSeason(const ManagedObject& row) {
    return !row.stringValue(kSeasonIDKey).isEmpty();
}

// Player rows whose "season_id" is absent or empty, into playersCD.
void retrievePlayersWithoutSeason() {
    StoreError error;
    const auto rows = managedContext->fetch(FetchRequest(QStringLiteral("Player")), &error);
    playersCD.clear();
    if (error.isSet()) {
        printConsoleLine({QStringLiteral("fillPlayerSeasonIDs()"),
                          QStringLiteral(" Could not fetch ") + errorText(error)});
        return;
    }
    for (const ManagedObjectPtr& row : rows) {
        if (!hasSeason(*row))
            playersCD.push_back(row);
    }
}

// ---- step 4: inactive players ----

// Players made inactive by the user only exist once some player is active; a store whose players
// are all inactive was written before the flag existed.
bool storeHoldsActivePlayer() {
    StoreError error;
    const qint64 active = managedContext->count(
        FetchRequest(QStringLiteral("Player")).where(keyEquals(QStringLiteral("active"), 1)), &error);
    return error.isSet() || active > 0;
}

// ---- the steps ----

void addGameIDs() {
    moveGameIDsToLineIDs();
    buildGamesFromLines();
}

void fillGames() {
    FillGameFromLines();
    FillGameResults();
}

void addSeasonIDs() {
    retrievePlayersWithoutSeason();
    if (playersCD.empty())
        return;
    globalDatabase.RetrieveTeamsCD(QStringLiteral("All"));
    fillPlayerSeasonIDs();
}

void addActive() {
    if (RetrieveNonActivePlayersCD() < 1 || storeHoldsActivePlayer()) {
        printConsoleLine({QStringLiteral("No players need updating")});
        return;
    }
    activateAllFetchedPlayers();
}

// ---- deciding before the context is handed over ----

// Rows of one entity read straight from a context nobody else sees yet; nullopt when they cannot be
// read, which leaves the decision to the step itself.
std::optional<RowList> allRows(ManagedObjectContext& context, const QString& entity) {
    StoreError error;
    RowList rows = context.fetch(FetchRequest(entity), &error);
    if (error.isSet())
        return std::nullopt;
    return rows;
}

bool anyRow(const std::optional<RowList>& rows, const std::function<bool(const ManagedObject&)>& test) {
    return !rows ||
           std::any_of(rows->begin(), rows->end(), [&](const ManagedObjectPtr& row) { return test(*row); });
}

bool hasNoGame(const ManagedObject& row) {
    return isUnset(row.stringValue(kGameIDKey));
}

// Step 1 changes something when a line holds its own identifier in "game_id", or a pitching line
// of any season is not linked to a game yet.
bool addGameIDsWouldChange(ManagedObjectContext& context) {
    const std::optional<RowList> games = allRows(context, QStringLiteral("Game"));
    const std::optional<RowList> pitching = allRows(context, kPitchingGameEntity);
    const std::optional<RowList> hitting = allRows(context, kHittingGameEntity);
    if (!games)
        return true;
    const QSet<QString> gameIDs = idsOfGames(*games);
    const auto holdsOld = [&](const ManagedObject& row) { return holdsOldIdentifier(row, gameIDs); };
    return anyRow(hitting, holdsOld) || anyRow(pitching, holdsOld) || anyRow(pitching, hasNoGame);
}

// The keys a game is written back with; a row that lacks one gains it when the step writes the
// season's games back.
const QStringList& writtenGameKeys() {
    static const QStringList keys{
        QStringLiteral("id"),           QStringLiteral("season_id"),     QStringLiteral("game_number"),
        QStringLiteral("date"),         QStringLiteral("home_id"),       QStringLiteral("visitor_id"),
        QStringLiteral("home_score"),   QStringLiteral("visitor_score"), QStringLiteral("winner_id"),
        QStringLiteral("loser_id"),     QStringLiteral("winner_score"),  QStringLiteral("loser_score"),
        QStringLiteral("w_pitcher_id"), QStringLiteral("l_pitcher_id")};
    return keys;
}

bool gameWouldChange(const ManagedObject& row) {
    const auto lacks = [&](const QString& key) { return !row.hasValue(key); };
    if (std::any_of(writtenGameKeys().begin(), writtenGameKeys().end(), lacks))
        return true;
    return isUnset(row.stringValue(QStringLiteral("home_id"))) &&
           isUnset(row.stringValue(QStringLiteral("visitor_id"))) &&
           isUnset(row.stringValue(QStringLiteral("winner_id"))) &&
           isUnset(row.stringValue(QStringLiteral("loser_id")));
}

// Step 2 changes something when a line of any season has no game yet, or a game would be written
// back differently: it awaits a derived result, or lacks one of the keys the step writes.
bool fillGamesWouldChange(ManagedObjectContext& context) {
    return anyRow(allRows(context, kPitchingGameEntity), hasNoGame) ||
           anyRow(allRows(context, kHittingGameEntity), hasNoGame) ||
           anyRow(allRows(context, QStringLiteral("Game")), gameWouldChange);
}

struct UpgradeStep {
    const char* flag;
    void (*work)();
};

const UpgradeStep kSteps[] = {{"AddGameID", addGameIDs},
                              {"FillGame", fillGames},
                              {"AddSeasonID", addSeasonIDs},
                              {"AddActive", addActive}};

// A flag says that its step's work is in the file: it is recorded once a save holding the step's
// changes has been written (the step's own or a later one), so a program ended before that runs the
// step again at the next launch. A step that changed nothing records it at once, or right after the
// flags of earlier steps still waiting for their saves: the flags keep the steps' order.
void recordFlagOnceWritten(const QString& flag) {
    const auto record = [flag] { UserDefaults::setInteger(flag, 1); };
    if (managedContext == nullptr)
        record(); // no step set the store up, so none changed it
    else
        managedContext->whenWritten(record);
}

} // namespace

QStringList pendingStartupUpgrades() {
    QStringList pending;
    for (const UpgradeStep& step : kSteps) {
        const QString flag = QString::fromLatin1(step.flag);
        if (!UserDefaults::contains(flag))
            pending << flag;
    }
    return pending;
}

LaunchUpgradePlan planStartupUpgrades(ManagedObjectContext& context, const QStringList& pending) {
    LaunchUpgradePlan plan;
    // Decided in order: once a step may change the store, the later ones see what it leaves.
    if (pending.contains(QStringLiteral("AddGameID"))) {
        if (addGameIDsWouldChange(context))
            return plan;
        plan.unchangingSteps << QStringLiteral("AddGameID");
    }
    if (pending.contains(QStringLiteral("FillGame"))) {
        if (fillGamesWouldChange(context))
            return plan;
        plan.unchangingSteps << QStringLiteral("FillGame");
    }
    return plan;
}

void runStartupUpgrades(myCoreData& myDatabase) {
    runStartupUpgrades(myDatabase, LaunchUpgradePlan());
}

void runStartupUpgrades(myCoreData& myDatabase, const LaunchUpgradePlan& plan) {
    for (const UpgradeStep& step : kSteps) {
        const QString flag = QString::fromLatin1(step.flag);
        if (UserDefaults::contains(flag))
            continue;
        if (!plan.unchangingSteps.contains(flag)) {
            if (managedContext == nullptr)
                myDatabase.SetupMyDatabase();
            step.work();
        }
        recordFlagOnceWritten(flag);
    }
    if (!UserDefaults::contains(QStringLiteral("ListFormat")))
        UserDefaults::setInteger(QStringLiteral("ListFormat"), 2);
}

void moveGameIDsToLineIDs() {
    const auto gameIDs = storedGameIDs();
    globalDatabase.RetrieveHittingGamesCD(QStringLiteral("All"), false);
    if (gameIDs)
        moveOldIdentifiers(hittingGamesCD, *gameIDs);
    globalDatabase.RetrievePitchingGamesCD(QStringLiteral("All"), false);
    if (gameIDs)
        moveOldIdentifiers(pitchingGamesCD, *gameIDs);
    globalDatabase.SaveMyDatabase();
}

void buildGamesFromLines() {
    globalDatabase.RetrieveSeasonsCD();
    globalDatabase.RetrieveTeamsCD(QStringLiteral("All"));
    const std::vector<SeasonPtr> seasons = loadedSeasons;
    for (const SeasonPtr& season : seasons)
        buildSeasonGames(season->ID);
    globalDatabase.SaveMyDatabase();
}

void FillGameFromLines() {
    globalDatabase.RetrieveSeasonsCD();
    const std::vector<SeasonPtr> seasons = loadedSeasons;
    for (const SeasonPtr& season : seasons)
        linkSeasonLines(season->ID);
}

void FillGameResults() {
    globalDatabase.RetrieveSeasonsCD();
    const std::vector<SeasonPtr> seasons = loadedSeasons;
    for (const SeasonPtr& season : seasons)
        deriveSeasonResults(season->ID);
    globalDatabase.SaveMyDatabase();
}

void fillPlayerSeasonIDs() {
    // Among all teams, the last one with an ID wins, as a walk over the list would leave it.
    QHash<QString, QString> seasonOfTeam;
    for (const TeamPtr& team : loadedTeams)
        seasonOfTeam.insert(team->ID, team->seasonID);
    for (const ManagedObjectPtr& row : playersCD) {
        if (hasSeason(*row))
            continue;
        const auto team = seasonOfTeam.constFind(row->stringValue(QStringLiteral("team_id")));
        if (team != seasonOfTeam.constEnd())
            row->setValue(kSeasonIDKey, *team);
    }
    globalDatabase.SaveMyDatabase();
}

void activateAllFetchedPlayers() {
    for (const ManagedObjectPtr& row : playersCD)
        row->setValue(QStringLiteral("active"), 1);
    globalDatabase.SaveMyDatabase();
}
