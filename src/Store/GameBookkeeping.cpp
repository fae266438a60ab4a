#include "GameBookkeeping.h"

#include "AppState.h"
#include "ConsoleLine.h"
#include "CountSum.h"
#include "GameDayRule.h"
#include "GameResult.h"
#include "GameRows.h"
#include "LineRows.h"
#include "NameLookups.h"
#include "SeasonRows.h"
#include "SeasonSchedule.h"
#include "TakenRecords.h"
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

// The team of each game's first loaded hitting line: team A of a game whose loaded lines are all
// hitting lines.
using FirstTeamByGame = QHash<QString, QString>;

FirstTeamByGame firstHittingTeamByGame() {
    FirstTeamByGame teams;
    for (const HitterGamePtr& line : loadedHitterGames) {
        if (!line->gameID.isEmpty() && !teams.contains(line->gameID))
            teams.insert(line->gameID, line->teamID);
    }
    return teams;
}

std::optional<RowList> storedLinesOf(const QString& entity, const QString& gameID, const QString& what) {
    return fetchedRowsOrReport(FetchRequest(entity).where(keyEquals(QStringLiteral("game_id"), gameID)),
                               QStringLiteral("updateChangedGames()"), what);
}

// What the game's stored lines (unsaved work included) hold of both sides: team A's hitting runs, and
// the other side's pitching and hitting. The page may hold team A's lines only, so the other side is read
// from the store; a line deleted a moment ago counts no more. nullopt when they cannot be read.
struct StoredSides {
    ClubRuns teamA; // its hitting runs only: its pitching is read from the loaded lines
    ClubRuns other;
};

std::optional<StoredSides> storedSidesOf(const QString& gameID, const QString& teamA) {
    const auto pitching =
        storedLinesOf(QStringLiteral("PitchingGame"), gameID, QStringLiteral("pitchingGames"));
    if (!pitching)
        return std::nullopt;
    const auto hitting = storedLinesOf(QStringLiteral("HittingGame"), gameID, QStringLiteral("hittingGames"));
    if (!hitting)
        return std::nullopt;
    StoredSides sides;
    for (const ManagedObjectPtr& row : *pitching) {
        if (referenceNames(row->stringValue(QStringLiteral("team_id")), teamA))
            continue;
        addCountInto(sides.other.allowedByPitchers, row->intValue(QStringLiteral("r")));
        sides.other.hasPitching = true;
    }
    for (const ManagedObjectPtr& row : *hitting) {
        const bool ofTeamA = referenceNames(row->stringValue(QStringLiteral("team_id")), teamA);
        addCountInto((ofTeamA ? sides.teamA : sides.other).scoredByHitters,
                     row->intValue(QStringLiteral("r")));
    }
    return sides;
}

// Both scores by the common rule. Team A's pitching comes from the loaded lines; when the store cannot
// be read, the score against team A still follows its pitchers and the rest of the game stays as it is.
void setScoresByTheRule(Game& game, const QString& teamA, const ClubRuns& loadedA) {
    const std::optional<StoredSides> stored = storedSidesOf(game.ID, teamA);
    if (!stored) {
        if (loadedA.hasPitching)
            setScoresOfSides(game, teamA, loadedA.allowedByPitchers, std::nullopt);
        return;
    }
    ClubRuns clubA = stored->teamA;
    clubA.allowedByPitchers = loadedA.allowedByPitchers;
    clubA.hasPitching = loadedA.hasPitching;
    setScoresOfSides(game, teamA, clubScore(stored->other, clubA), clubScore(clubA, stored->other));
}

// The dates of every stored line of the game, both clubs, hitting and pitching (unsaved work
// included); nullopt when they cannot be read.
std::optional<std::vector<QDateTime>> storedLineDatesOf(const QString& gameID) {
    std::vector<QDateTime> dates;
    for (const auto& [entity, what] :
         {std::pair{QStringLiteral("HittingGame"), QStringLiteral("hittingGames")},
          std::pair{QStringLiteral("PitchingGame"), QStringLiteral("pitchingGames")}}) {
        const auto rows = storedLinesOf(entity, gameID, what);
        if (!rows)
            return std::nullopt;
        for (const ManagedObjectPtr& row : *rows)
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

// lines: the game's loaded pitching lines in list order. hittingTeam: the team of its first loaded
// hitting line, team A when no pitching line is loaded.
void deriveGameResult(Game& game, const std::vector<PitcherGamePtr>& lines, const QString& hittingTeam) {
    QString teamA;
    ClubRuns loadedA;
    for (const PitcherGamePtr& line : lines) {
        if (teamA.isEmpty())
            teamA = line->teamID;
        // Only team A's pitchers: with both teams' lines loaded, the other side's runs would turn the
        // opponent's score into the sum of both scores.
        if (referenceNames(line->teamID, teamA)) {
            addCountInto(loadedA.allowedByPitchers, line->r);
            loadedA.hasPitching = true;
        }
        applyPitchingDecision(game, *line);
    }
    if (teamA.isEmpty())
        teamA = hittingTeam;
    if (!teamA.isEmpty())
        setScoresByTheRule(game, teamA, loadedA);
    dateGameByItsLines(game);
    game.dirty_flag = false;
}

void rederiveGame(qsizetype position, const std::vector<PitcherGamePtr>& lines, const QString& hittingTeam) {
    deriveGameResult(*loadedGames[static_cast<size_t>(position)], lines, hittingTeam);
    globalDatabase.UpdateGameCD(position);
}

// A scheduled game belongs to its season's schedule, played or not: without lines it is only unplayed.
// When the season cannot be read the game is kept too: a lost game cannot be brought back.
bool seasonKeepsItsGames(const QString& seasonID) {
    const std::optional<RowList> rows = fetchedRowsOrReport(
        FetchRequest(QStringLiteral("Season")).where(keyEquals(QStringLiteral("id"), seasonID)),
        QStringLiteral("updateChangedGames()"), QStringLiteral("seasons"));
    if (!rows)
        return true;
    return !rows->empty() && hasScheduleFile(*seasonFromRow(rows->front()));
}

void keepAsUnplayed(qsizetype position) {
    Game& game = *loadedGames[static_cast<size_t>(position)];
    clearGameResult(game);
    game.dirty_flag = false;
    globalDatabase.UpdateGameCD(position);
}

// Null when the user cancels the home-team question.
GamePtr createGame(qint64 gameNumber, const QString& teamID, const QString& opponentID,
                   const QString& seasonID) {
    const QString homeID = askHomeTeam(teamID, opponentID);
    if (homeID.isEmpty())
        return nullptr;
    auto game = std::make_shared<Game>();
    game->game_number = gameNumber;
    game->seasonID = seasonID;
    // No winner or loser: only a pitching decision names them (GameResult.h), whoever records first.
    game->dirty_flag = true;
    game->homeID = homeID;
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

void deleteGameAt(qsizetype position) {
    // The loaded game's own row: in a damaged store another game may hold the same ID.
    globalDatabase.DeleteGameCD(loadedGames[size_t(position)]);
    loadedGames.erase(loadedGames.begin() + position);
    if (position < static_cast<qsizetype>(gamesCD.size()))
        gamesCD.erase(gamesCD.begin() + position);
}

void setScoresOfSides(Game& game, const QString& teamA, std::optional<qint64> againstA,
                      std::optional<qint64> ofA) {
    // Each place the game may name team A, with the score of the side opposite and its own score.
    const std::tuple<const QString&, qint64&, qint64&> places[] = {
        {game.winnerID, game.loser_score, game.winner_score},
        {game.loserID, game.winner_score, game.loser_score},
        {game.homeID, game.visitor_score, game.home_score},
        {game.visitorID, game.home_score, game.visitor_score}};
    for (const auto& [named, opposite, own] : places) {
        if (!referenceNames(named, teamA))
            continue;
        if (againstA)
            opposite = *againstA;
        if (ofA)
            own = *ofA;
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

bool findOrCreateGame(qint64 gameNumber, const QString& teamID, const QString& opponentID,
                      const QString& seasonID) {
    for (const GamePtr& game : loadedGames) {
        if (game->game_number == gameNumber) {
            game->dirty_flag = true;
            changedGameIDs.insert(game->ID);
            return true;
        }
    }
    const GamePtr game = createGame(gameNumber, teamID, opponentID, seasonID);
    if (!game)
        return false;
    loadedGames.push_back(game);
    changedGameIDs.insert(game->ID);
    globalDatabase.SaveGameCD(game);
    return true;
}

void rederiveChangedGames() {
    // One pass over the loaded lines per run instead of one per changed game.
    const PitchingLinesByGame pitchingLines = pitchingLinesByGame();
    const FirstTeamByGame hittingTeams = firstHittingTeamByGame();
    const QSet<QString> gameIDs = changedGameIDs;
    for (const QString& gameID : gameIDs) {
        const qsizetype position = positionOfGame(gameID);
        const bool hasLoadedLines = hittingTeams.contains(gameID) || pitchingLines.contains(gameID);
        if (position < 0 || (!hasLoadedLines && storeHoldsLinesOf(gameID)))
            continue;
        if (hasLoadedLines)
            rederiveGame(position, pitchingLines.value(gameID), hittingTeams.value(gameID));
        else if (seasonKeepsItsGames(loadedGames[static_cast<size_t>(position)]->seasonID))
            keepAsUnplayed(position);
        else
            deleteGameAt(position);
    }
    changedGameIDs.clear();
}

void updateChangedGames() {
    rederiveChangedGames();
    // One save for the whole run: the file ends the same as with a save per game.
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

namespace {

// A game's lines as the store holds them, each kind in the store's order.
struct StoredLines {
    std::vector<PitcherGamePtr> pitching;
    std::vector<ManagedObjectPtr> hitting;
    std::vector<QDateTime> dates;
};

bool sameResult(const Game& a, const Game& b) {
    return a.winnerID == b.winnerID && a.loserID == b.loserID && a.wPitcherID == b.wPitcherID &&
           a.lPitcherID == b.lPitcherID && a.home_score == b.home_score && a.visitor_score == b.visitor_score &&
           a.winner_score == b.winner_score && a.loser_score == b.loser_score && a.date == b.date;
}

// As the Entry page settles a game, from every line of it: team A is the club of its first pitching line
// (of its first hitting line where it has none).
void deriveFromStoredLines(Game& game, const StoredLines& lines) {
    QString teamA = !lines.pitching.empty() ? lines.pitching.front()->teamID
                                             : lines.hitting.front()->stringValue(QStringLiteral("team_id"));
    ClubRuns clubA;
    ClubRuns other;
    for (const PitcherGamePtr& line : lines.pitching) {
        ClubRuns& club = referenceNames(line->teamID, teamA) ? clubA : other;
        addCountInto(club.allowedByPitchers, line->r);
        club.hasPitching = true;
        applyPitchingDecision(game, *line);
    }
    for (const ManagedObjectPtr& line : lines.hitting) {
        ClubRuns& club = referenceNames(line->stringValue(QStringLiteral("team_id")), teamA) ? clubA : other;
        addCountInto(club.scoredByHitters, line->intValue(QStringLiteral("r")));
    }
    setScoresOfSides(game, teamA, clubScore(other, clubA), clubScore(clubA, other));
    game.date = gameDateFollowingLines(game.date, lines.dates);
    game.dateString = formatGameDate(game.date);
}

} // namespace

namespace {

// Which games a settling of the context's rows looks at, and what becomes of one without lines.
enum class GamesWithoutLines {
    // Every game; one without lines that still holds a result (its last line deleted) goes as leaving the
    // page takes it: out of a season without a schedule file (where games are made for lines alone), its
    // result cleared in one with.
    GoAsLeavingThePage,
    // The marked games only, which a page still holds and may record into once its question is answered:
    // a game without lines keeps its row, its result cleared.
    KeepTheirRows,
};

// The seasons whose scheduled games stay without lines, by ID; nullopt where the rows cannot be read.
std::optional<QSet<QString>> seasonsKeepingTheirGames(ManagedObjectContext& context) {
    StoreError error;
    const RowList seasons = context.fetch(FetchRequest(QStringLiteral("Season")), &error);
    if (error.isSet())
        return std::nullopt;
    QSet<QString> keeping;
    for (const ManagedObjectPtr& row : seasons)
        if (hasScheduleFile(*seasonFromRow(row)))
            keeping.insert(row->stringValue(QStringLiteral("id")));
    return keeping;
}

// The context's games whose stored result or day disagrees with their lines, derived again from them;
// `marked`, where given, limits it to those games. The number of games changed; -1 where the rows
// cannot be read.
// The rows of an entity, every one or, where `marked` is given, those whose `key` names a marked game
// (a few games under an open question: the window's thread reads no whole season for them).
RowList rowsOfGames(ManagedObjectContext& context, const QString& entity, const QString& key,
                    const QSet<QString>* marked, StoreError* error) {
    if (marked == nullptr)
        return context.fetch(FetchRequest(entity), error);
    RowList rows;
    for (const QString& gameID : *marked) {
        const RowList ofGame = context.fetch(FetchRequest(entity).where(keyEquals(key, gameID)), error);
        if (error->isSet())
            return {};
        rows.insert(rows.end(), ofGame.begin(), ofGame.end());
    }
    return rows;
}

int settleGamesByTheirRows(ManagedObjectContext& context, const QSet<QString>* marked,
                           GamesWithoutLines withoutLines) {
    StoreError error;
    const QString lineKey = QStringLiteral("game_id");
    const RowList pitching = rowsOfGames(context, kPitchingGameEntity, lineKey, marked, &error);
    const RowList hitting =
        error.isSet() ? RowList() : rowsOfGames(context, kHittingGameEntity, lineKey, marked, &error);
    const RowList games = error.isSet() ? RowList()
                                        : rowsOfGames(context, QStringLiteral("Game"), QStringLiteral("id"), marked, &error);
    if (error.isSet())
        return -1;
    QHash<QString, StoredLines> linesByGame;
    for (const ManagedObjectPtr& row : pitching) {
        StoredLines& lines = linesByGame[row->stringValue(QStringLiteral("game_id"))];
        lines.pitching.push_back(pitcherGameFromRow(row));
        lines.dates.push_back(row->dateValue(QStringLiteral("date")));
    }
    for (const ManagedObjectPtr& row : hitting) {
        StoredLines& lines = linesByGame[row->stringValue(QStringLiteral("game_id"))];
        lines.hitting.push_back(row);
        lines.dates.push_back(row->dateValue(QStringLiteral("date")));
    }
    std::optional<QSet<QString>> keeping;
    int settled = 0;
    for (const ManagedObjectPtr& row : games) {
        const QString gameID = row->stringValue(QStringLiteral("id"));
        if (marked != nullptr && !marked->contains(gameID))
            continue;
        const GamePtr stored = gameFromRow(row);
        Game derived = *stored;
        const auto lines = linesByGame.constFind(gameID);
        if (lines != linesByGame.constEnd()) {
            deriveFromStoredLines(derived, *lines);
        } else {
            clearGameResult(derived);
            // A game without lines and without a result contradicts nothing: a game made on the Seasons
            // or Schedule page before any line, or one settled already, is left as it stands.
            if (sameResult(derived, *stored))
                continue;
            if (withoutLines == GamesWithoutLines::GoAsLeavingThePage) {
                if (!keeping)
                    keeping = seasonsKeepingTheirGames(context);
                // A season that cannot be read keeps its games: a lost game cannot be brought back.
                if (keeping && !keeping->contains(stored->seasonID)) {
                    context.deleteObject(row);
                    ++settled;
                    continue;
                }
            }
        }
        if (sameResult(derived, *stored))
            continue;
        writeGameToRow(derived, *row);
        ++settled;
    }
    return settled;
}

} // namespace

int settleGamesDisagreeingWithTheirLines(ManagedObjectContext& context) {
    return settleGamesByTheirRows(context, nullptr, GamesWithoutLines::GoAsLeavingThePage);
}

int settleMarkedGamesInTheStore() {
    if (managedContext == nullptr || changedGameIDs.isEmpty())
        return 0;
    return settleGamesByTheirRows(*managedContext, &changedGameIDs, GamesWithoutLines::KeepTheirRows);
}
