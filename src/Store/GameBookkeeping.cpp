#include "GameBookkeeping.h"

#include "AppState.h"
#include "ConsoleLine.h"
#include "GameDayRule.h"
#include "NameLookups.h"
#include "myCoreData.h"

#include <QHash>
#include <QSet>
#include <optional>
#include <tuple>
#include <vector>

namespace {

qsizetype positionOfGame(const QString& gameID) {
    for (size_t i = 0; i < loadedGames.size(); ++i) {
        if (loadedGames[i]->ID == gameID)
            return static_cast<qsizetype>(i);
    }
    return -1;
}

QSet<QString> gamesWithHittingLines() {
    QSet<QString> gameIDs;
    for (const HitterGamePtr& line : loadedHitterGames) {
        if (!line->gameID.isEmpty())
            gameIDs.insert(line->gameID);
    }
    return gameIDs;
}

std::vector<PitcherGamePtr> pitchingLinesOf(const QString& gameID) {
    std::vector<PitcherGamePtr> lines;
    for (const PitcherGamePtr& line : loadedPitcherGames) {
        if (referenceNames(line->gameID, gameID))
            lines.push_back(line);
    }
    return lines;
}

// The runs allowed by the game's stored pitching lines (unsaved work included) of every team but
// team A: team A's own score. The page may hold team A's lines only, so the other side's are read
// from the store; a line deleted a moment ago counts no more. nullopt when they cannot be read.
std::optional<qint64> runsAllowedByOtherSide(const QString& gameID, const QString& teamA) {
    StoreError error;
    const auto rows = managedContext->fetch(
        FetchRequest(QStringLiteral("PitchingGame")).where(keyEquals(QStringLiteral("game_id"), gameID)),
        &error);
    if (error.isSet()) {
        printConsoleLine({QStringLiteral("updateChangedGames()"),
                          QStringLiteral(" Could not fetch pitchingGames: ") + errorText(error)});
        return std::nullopt;
    }
    qint64 runs = 0;
    for (const ManagedObjectPtr& row : rows)
        if (!referenceNames(row->stringValue(QStringLiteral("team_id")), teamA))
            runs += row->intValue(QStringLiteral("r"));
    return runs;
}

// The dates of every stored line of the game, both clubs, hitting and pitching (unsaved work
// included); nullopt when they cannot be read.
std::optional<std::vector<QDateTime>> storedLineDatesOf(const QString& gameID) {
    std::vector<QDateTime> dates;
    for (const QString& entity : {QStringLiteral("HittingGame"), QStringLiteral("PitchingGame")}) {
        StoreError error;
        const auto rows = managedContext->fetch(
            FetchRequest(entity).where(keyEquals(QStringLiteral("game_id"), gameID)), &error);
        if (error.isSet()) {
            printConsoleLine({QStringLiteral("updateChangedGames()"),
                              QStringLiteral(" Could not fetch ") + errorText(error)});
            return std::nullopt;
        }
        for (const ManagedObjectPtr& row : rows)
            dates.push_back(row->dateValue(QStringLiteral("date")));
    }
    return dates;
}

// The page holds one club's lines only, so the game's day is judged from the store's lines of both.
void dateGameByItsLines(Game& game) {
    if (managedContext == nullptr)
        return;
    const std::optional<std::vector<QDateTime>> dates = storedLineDatesOf(game.ID);
    if (!dates)
        return;
    game.date = gameDateFollowingLines(game.date, *dates);
    game.dateString = formatGameDate(game.date);
}

// lines: the game's loaded pitching lines in list order.
void deriveGameResult(Game& game, const std::vector<PitcherGamePtr>& lines) {
    QString teamA;
    qint64 runsAllowed = 0;
    for (const PitcherGamePtr& line : lines) {
        if (teamA.isEmpty())
            teamA = line->teamID;
        // Only team A's pitchers: with both teams' lines loaded, the other side's runs would turn the
        // opponent's score into the sum of both scores.
        if (referenceNames(line->teamID, teamA))
            runsAllowed += line->r;
        applyPitchingDecision(game, *line);
    }
    if (!teamA.isEmpty())
        setScoresOfSides(game, teamA, runsAllowed, runsAllowedByOtherSide(game.ID, teamA));
    dateGameByItsLines(game);
    game.dirty_flag = false;
}

void rederiveGame(qsizetype position, const std::vector<PitcherGamePtr>& lines) {
    deriveGameResult(*loadedGames[static_cast<size_t>(position)], lines);
    globalDatabase.UpdateGameCD(position);
}

GamePtr createGame(qint64 gameNumber, const QString& teamID, const QString& opponentID,
                   const QString& seasonID) {
    auto game = std::make_shared<Game>();
    game->game_number = gameNumber;
    game->seasonID = seasonID;
    // The recording team stands as the winner until a decision says otherwise.
    game->winnerID = teamID;
    game->dirty_flag = true;
    game->homeID = askHomeTeam(teamID, opponentID);
    game->visitorID = referenceNames(game->homeID, teamID) ? opponentID : teamID;
    return game;
}

} // namespace

// Counts the context's unsaved inserts and deletes too. When the check fails the game is kept:
// deleting a game that still has lines would be far worse than keeping an empty one.
bool storeHoldsLinesOf(const QString& gameID) {
    if (managedContext == nullptr)
        return true;
    for (const QString& entity : {QStringLiteral("HittingGame"), QStringLiteral("PitchingGame")}) {
        StoreError error;
        const qint64 count = managedContext->count(
            FetchRequest(entity).where(keyEquals(QStringLiteral("game_id"), gameID)), &error);
        if (error.isSet()) {
            printConsoleLine({QStringLiteral("updateChangedGames()"),
                              QStringLiteral(" Could not fetch ") + errorText(error)});
            return true;
        }
        if (count > 0)
            return true;
    }
    return false;
}

void deleteGameAt(qsizetype position, const QString& gameID) {
    globalDatabase.DeleteGameCD(gameID);
    loadedGames.erase(loadedGames.begin() + position);
    if (position < static_cast<qsizetype>(gamesCD.size()))
        gamesCD.erase(gamesCD.begin() + position);
}

void setScoresOfSides(Game& game, const QString& teamA, qint64 allowedByA,
                      std::optional<qint64> allowedByOther) {
    // Each place the game may name team A, with the score of the side opposite and its own score.
    const std::tuple<const QString&, qint64&, qint64&> places[] = {
        {game.winnerID, game.loser_score, game.winner_score},
        {game.loserID, game.winner_score, game.loser_score},
        {game.homeID, game.visitor_score, game.home_score},
        {game.visitorID, game.home_score, game.visitor_score}};
    for (const auto& [named, opposite, own] : places) {
        if (!referenceNames(named, teamA))
            continue;
        opposite = allowedByA;
        if (allowedByOther)
            own = *allowedByOther;
    }
}

PitchingLinesByGame pitchingLinesByGame() {
    PitchingLinesByGame lines;
    for (const PitcherGamePtr& line : loadedPitcherGames) {
        if (!line->gameID.isEmpty())
            lines[line->gameID].push_back(line);
    }
    return lines;
}

void findOrCreateGame(qint64 gameNumber, const QString& teamID, const QString& opponentID,
                      const QString& seasonID) {
    for (const GamePtr& game : loadedGames) {
        if (game->game_number == gameNumber) {
            game->dirty_flag = true;
            changedGameIDs.insert(game->ID);
            return;
        }
    }
    const GamePtr game = createGame(gameNumber, teamID, opponentID, seasonID);
    loadedGames.push_back(game);
    changedGameIDs.insert(game->ID);
    globalDatabase.SaveGameCD(game);
}

void updateChangedGames() {
    // One pass over the loaded lines per run instead of one per changed game.
    const PitchingLinesByGame pitchingLines = pitchingLinesByGame();
    const QSet<QString> hittingGameIDs = gamesWithHittingLines();
    const QSet<QString> gameIDs = changedGameIDs;
    for (const QString& gameID : gameIDs) {
        const qsizetype position = positionOfGame(gameID);
        const bool hasLoadedLines = hittingGameIDs.contains(gameID) || pitchingLines.contains(gameID);
        if (position < 0 || (!hasLoadedLines && storeHoldsLinesOf(gameID)))
            continue;
        if (hasLoadedLines)
            rederiveGame(position, pitchingLines.value(gameID));
        else
            deleteGameAt(position, gameID);
    }
    changedGameIDs.clear();
    // One save for the whole run: the file ends the same as with a save per game.
    globalDatabase.SaveMyDatabase();
}

void FillGameResult(const QString& gameID) {
    const qsizetype position = positionOfGame(gameID);
    if (position >= 0)
        rederiveGame(position, pitchingLinesOf(gameID));
    globalDatabase.SaveMyDatabase();
}

GamePtr makeGameForLine(const QString& seasonID, qint64 gameNumber, const QDateTime& date) {
    auto game = std::make_shared<Game>(); // fresh ID; teams, results and pitchers "Undefined" and 0
    game->seasonID = seasonID;
    game->date = date;
    game->dateString = formatGameDate(date);
    game->game_number = gameNumber;
    return game;
}
