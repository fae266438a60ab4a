// A line belongs only in a game of its own two clubs: the moves of Edit Games and the typed game
// numbers of the Entry page, over the imported 2019 schedule.
#include "GamePairing.h"
#include "CaseNames.h"
#include "EntryEngine.h"
#include "League2019.h"
#include "LineUpdatePlan.h"
#include "Support/QStringPrinter.h"

#include <gtest/gtest.h>

namespace {

using ::PrintTo;
using CaseNames::PrintTo;

const QString kUnset = QStringLiteral("Undefined");

class Pairing2019 : public testing::Test {
protected:
    // The schedule is read once; each test changes copies of its games.
    static const League2019& imported() {
        static const League2019 season;
        return season;
    }

    Pairing2019() : league(imported()) {
        for (GamePtr& game : league.league.games)
            game = std::make_shared<Game>(*game);
        for (const char* code : {"DET", "TOR", "MIN", "OAK"})
            players.insert(QString::fromLatin1(code),
                           league.league.addPlayer(league.club(code), QStringLiteral("Pat"),
                                                   QString::fromLatin1(code) + QStringLiteral(" Arm"), 1));
    }

    // A club's ID by its code; any other text as it is.
    QString id(const QString& code) const {
        const TeamPtr club = league.clubs.value(code);
        return club ? club->ID : code;
    }
    QString id(const char* code) const { return id(QString::fromLatin1(code)); }

    // Overwrites sides of the game, as a schedule imported before its teams, or a game entered without
    // one, leaves them: "home=Undefined,winner=MIN" (a club by its code).
    void overwriteSides(qint64 number, const char* overwrites) {
        const GamePtr& game = league.game(number);
        const std::pair<const char*, QString Game::*> fields[] = {{"home", &Game::homeID},
                                                                  {"visitor", &Game::visitorID},
                                                                  {"winner", &Game::winnerID},
                                                                  {"loser", &Game::loserID}};
        for (const QString& overwrite :
             QString::fromLatin1(overwrites).split(QLatin1Char(','), Qt::SkipEmptyParts)) {
            const QString side = overwrite.section(QLatin1Char('='), 0, 0);
            for (const auto& [name, field] : fields) {
                if (side == QLatin1String(name))
                    (*game).*field = id(overwrite.section(QLatin1Char('='), 1));
            }
        }
    }

    // "MIN/DET/Undefined/Undefined": home, visitor, winner and loser, clubs by their codes.
    std::vector<QString> sidesNamed(const char* codes) const {
        std::vector<QString> ids;
        for (const QString& code : QString::fromLatin1(codes).split(QLatin1Char('/')))
            ids.push_back(id(code));
        return ids;
    }

    // A line of the club's player in the game, its opponent as given (the game's other club unless the
    // user entered another).
    template <class Line> LineKeys lineIn(qint64 number, const char* team, const char* opponent) {
        const PlayerPtr& player = players.value(QString::fromLatin1(team));
        std::shared_ptr<Line> line;
        if constexpr (std::is_same_v<Line, HitterGame>)
            line = league.league.addHitting(league.game(number), player, {.ab = 4, .r = 1, .h = 1});
        else
            line = league.league.addPitching(league.game(number), player, {.ip = 6, .r = 2});
        line->ID = QStringLiteral("L%1").arg(++lineCount);
        line->opponentID = id(opponent);
        return keysOf(*line);
    }

    UpdatePlan plan(LineKind kind, std::vector<LineRequest> requests) const {
        UpdateInput input;
        input.kind = kind;
        input.requests = std::move(requests);
        input.games = league.league.games;
        input.teams = league.league.teams;
        input.players = league.league.players;
        for (const HitterGamePtr& line : league.league.hitting)
            input.seasonLines.push_back(seasonLineOf(LineKind::Hitting, *line));
        for (const PitcherGamePtr& line : league.league.pitching)
            input.seasonLines.push_back(seasonLineOf(LineKind::Pitching, *line));
        return planLineUpdate(input);
    }

    std::vector<QString> teamsOfGame(const UpdatePlan& result, qint64 number) const {
        const GamePtr& game = league.game(number);
        for (const GameTeams& teams : result.teamChanges) {
            if (teams.gameID == game->ID)
                return {teams.homeID, teams.visitorID, teams.winnerID, teams.loserID};
        }
        return {game->homeID, game->visitorID, game->winnerID, game->loserID};
    }

    League2019 league;
    QHash<QString, PlayerPtr> players; // a pitcher of each club a case uses, by code
    int lineCount = 0;
};

// ---- Edit Games: a line moved by its game number ----

struct MoveCase {
    const char* name;
    LineKind kind;
    const char* team;
    const char* opponent; // as the line names it
    qint64 from, to;
    const char* newOpponent; // "" keeps the line's
    const char* overwrites;  // sides of the game moved to, overwritten before the move (overwriteSides)
    QString refusal;         // empty: allowed
    const char* sidesAfter;  // the joined game's sides after an allowed move (sidesNamed)
};

class LineMove : public Pairing2019, public testing::WithParamInterface<MoveCase> {};

TEST_P(LineMove, JoinsOnlyAGameOfItsOwnClubs) {
    const MoveCase& c = GetParam();
    if (c.to <= qint64(league.league.games.size()))
        overwriteSides(c.to, c.overwrites);
    const LineKeys line = c.kind == LineKind::Hitting ? lineIn<HitterGame>(c.from, c.team, c.opponent)
                                                      : lineIn<PitcherGame>(c.from, c.team, c.opponent);
    LineRequest request{line};
    request.gameNumber = c.to;
    if (*c.newOpponent)
        request.opponentID = id(c.newOpponent);
    const UpdatePlan result = plan(c.kind, {request});
    EXPECT_EQ(result.refusal, c.refusal);
    if (!c.refusal.isEmpty()) {
        EXPECT_TRUE(result.lines.empty());
        EXPECT_TRUE(result.markedGameIDs.isEmpty());
        EXPECT_TRUE(result.teamChanges.empty());
        EXPECT_TRUE(result.newGames.empty());
        return;
    }
    ASSERT_EQ(result.lines.size(), 1u);
    EXPECT_EQ(result.lines[0].game_number, c.to);
    EXPECT_TRUE(result.markedGameIDs.contains(league.game(c.from)->ID));
    if (c.to > qint64(league.league.games.size())) {
        ASSERT_EQ(result.newGames.size(), 1u);
        EXPECT_EQ(result.newGames[0].teamID, id(c.team));
        EXPECT_EQ(result.newGames[0].opponentID, id(c.opponent));
        return;
    }
    EXPECT_EQ(teamsOfGame(result, c.to), sidesNamed(c.sidesAfter));
}

constexpr LineKind kHitting = LineKind::Hitting;
constexpr LineKind kPitching = LineKind::Pitching;
const QString kSetMinnesota = QStringLiteral(
    "Game 570 is between Detroit Tigers and Minnesota Twins: set the opponent to Minnesota Twins as well");
const QString kOnlyMinnesotaKnown = QStringLiteral("Game 570 is between Minnesota Twins and a club not yet "
                                                   "known: set the opponent to Minnesota Twins as well");
const QString kSetTexas = QStringLiteral(
    "Game 200 is between Oakland Athletics and Texas Rangers: set the opponent to Texas Rangers as well");
const QString kTwoOtherClubs =
    QStringLiteral("Game 34 is between Tampa Bay Rays and Houston Astros: choose another game number");
const MoveCase kMoveCases[] = {
    // The second game of the May 11 double-header at Minnesota.
    {"DoubleHeaderOfTheSameClubs", kPitching, "DET", "MIN", 585, 196, "", "", "",
     "MIN/DET/Undefined/Undefined"},
    {"GameAgainstAThirdClub", kPitching, "DET", "TOR", 33, 570, "", "", kSetMinnesota, ""},
    {"HittingLineAgainstAThirdClub", kHitting, "OAK", "BAL", 147, 200, "", "", kSetTexas, ""},
    {"WithTheFittingOpponent", kPitching, "DET", "TOR", 33, 570, "MIN", "", "",
     "MIN/DET/Undefined/Undefined"},
    {"WithAThirdOpponent", kPitching, "DET", "TOR", 33, 570, "CLE", "", kSetMinnesota, ""},
    {"OwnClubAsOpponent", kHitting, "DET", "DET", 33, 570, "", "", kSetMinnesota, ""},
    {"GameOfTwoOtherClubs", kPitching, "DET", "TOR", 33, 34, "TBA", "", kTwoOtherClubs, ""},
    {"ANumberNoGameHas", kPitching, "DET", "TOR", 33, 2500, "", "", "", ""},
    // A side that holds no team of the season: the game is judged on its other side only.
    {"UndefinedSideBesideTheTeam", kPitching, "DET", "TOR", 33, 570, "", "home=Undefined", "",
     "Undefined/DET/Undefined/Undefined"},
    {"UndefinedSideBesideAnotherClub", kPitching, "DET", "TOR", 33, 570, "", "visitor=Undefined",
     kOnlyMinnesotaKnown, ""},
    {"UndefinedSideBesideTheNewOpponent", kPitching, "DET", "TOR", 33, 570, "MIN", "visitor=Undefined", "",
     "MIN/Undefined/Undefined/Undefined"},
    {"NotFoundSideTakesTheNewOpponent", kHitting, "DET", "TOR", 33, 570, "MIN", "home=Not found", "",
     "MIN/DET/Undefined/Undefined"},
    {"NotFoundSideBesideTheOpponent", kHitting, "TOR", "DET", 33, 570, "", "home=Not found", "",
     "Not found/DET/Undefined/Undefined"},
    {"UnmatchedCodeBesideAnotherClub", kHitting, "DET", "TOR", 33, 570, "", "visitor=DTT does not match",
     kOnlyMinnesotaKnown, ""},
};
INSTANTIATE_TEST_SUITE_P(Schedule2019, LineMove, testing::ValuesIn(kMoveCases));

// Two Detroit lines of game 33: one names Toronto, the other was entered against Minnesota. Moved
// together to game 570, the first does not fit: nothing moves. With Minnesota as the opponent of both,
// they go, and game 570 stays Detroit at Minnesota.
TEST_F(Pairing2019, SeveralLinesMoveOnlyWhenEveryOneFits) {
    std::vector<LineRequest> requests{{lineIn<HitterGame>(33, "DET", "TOR")},
                                      {lineIn<HitterGame>(33, "DET", "MIN")}};
    for (LineRequest& request : requests)
        request.gameNumber = 570;
    const UpdatePlan refused = plan(LineKind::Hitting, requests);
    EXPECT_EQ(refused.refusal, kSetMinnesota);
    EXPECT_TRUE(refused.lines.empty());
    EXPECT_TRUE(refused.markedGameIDs.isEmpty());
    EXPECT_TRUE(refused.boxScoreMoves.empty());

    for (LineRequest& request : requests)
        request.opponentID = id("MIN");
    const UpdatePlan moved = plan(LineKind::Hitting, requests);
    EXPECT_EQ(moved.refusal, QString());
    ASSERT_EQ(moved.lines.size(), 2u);
    for (const PlannedLine& line : moved.lines) {
        EXPECT_EQ(line.gameID, league.game(570)->ID);
        EXPECT_EQ(line.opponentID, id("MIN"));
    }
    EXPECT_TRUE(moved.teamChanges.empty());
    EXPECT_EQ(changedGameNumbers(moved, league.league.games), (std::vector<qint64>{33, 570}));
}

// Game 570 entered with its home side unknown: the first of Detroit's lines fills it with Minnesota,
// and the second is judged on the game as the first leaves it.
TEST_F(Pairing2019, SeveralLinesAreJudgedOnTheGameAsTheWholeEditLeavesIt) {
    overwriteSides(570, "home=Undefined");
    std::vector<LineRequest> requests{{lineIn<PitcherGame>(33, "DET", "TOR")},
                                      {lineIn<PitcherGame>(20, "DET", "TOR")}};
    for (LineRequest& request : requests) {
        request.gameNumber = 570;
        request.opponentID = id("MIN");
    }
    const UpdatePlan result = plan(LineKind::Pitching, requests);
    EXPECT_EQ(result.refusal, QString());
    EXPECT_EQ(teamsOfGame(result, 570), (std::vector<QString>{id("MIN"), id("DET"), kUnset, kUnset}));
}

// ---- the Entry page of a season without a schedule: a typed game number ----

struct TypedNumberCase {
    const char* name;
    const char* team;
    const char* opponent;
    qint64 number;
    const char* overwrites; // sides of the game overwritten first (overwriteSides)
    QString refusal;        // empty: recorded
};

class TypedNumber : public Pairing2019, public testing::WithParamInterface<TypedNumberCase> {};

TEST_P(TypedNumber, JoinsOnlyAGameOfTheTeamAndItsOpponent) {
    const TypedNumberCase& c = GetParam();
    if (c.number <= qint64(league.league.games.size()))
        overwriteSides(c.number, c.overwrites);
    EXPECT_EQ(
        typedGameRefusal(league.league.games, league.league.teams, c.number, id(c.team), id(c.opponent)),
        c.refusal);
}

const QString kAnotherNumber = QStringLiteral(": choose another game number or opponent");
const QString kDetroitMinnesota = "Game 570 is between Detroit Tigers and Minnesota Twins" + kAnotherNumber;
const TypedNumberCase kTypedNumberCases[] = {
    {"TheGamesClubs", "DET", "MIN", 570, "", ""},
    {"TheOtherClubsSide", "MIN", "DET", 570, "", ""},
    {"AThirdOpponent", "DET", "CLE", 570, "", kDetroitMinnesota},
    {"TwoOtherClubs", "CLE", "KCA", 570, "",
     "Game 570 is between Minnesota Twins and Detroit Tigers" + kAnotherNumber},
    {"ANumberNoGameHas", "CLE", "KCA", 2500, "", ""},
    {"KnownByItsResultOnly", "DET", "CLE", 570, "home=Undefined,visitor=Undefined,winner=MIN,loser=DET",
     kDetroitMinnesota},
    {"UndefinedSideBesideTheTeam", "MIN", "CLE", 570, "visitor=Undefined", ""},
    {"NotFoundSideBesideTheOpponent", "CLE", "MIN", 570, "visitor=Not found", ""},
    {"NotFoundSideBesideTwoOthers", "CLE", "TOR", 570, "visitor=Not found",
     "Game 570 is between Minnesota Twins and a club not yet known" + kAnotherNumber},
};
INSTANTIATE_TEST_SUITE_P(Schedule2019, TypedNumber, testing::ValuesIn(kTypedNumberCases));

} // namespace
