/*
 * Tests planLineUpdate, which turns edit requests on stored stat lines into one plan: the
 * rewritten lines, the IDs of games to mark, games to create, team changes to games, box-score row
 * moves, or a refusal that leaves all of these empty. It also checks changedGameNumbers on a plan
 * and planLineDelete. The LinePlanning fixture builds one small season and a helper that fills an
 * UpdateInput from it; the parameterised suites derive from that fixture so every case plans
 * against the same five games. Game IDs are "G" and the game number, and "Undefined" stands for a
 * side no club fills yet.
 */
#include "LineUpdatePlan.h"
#include "CaseNames.h"
#include "GamesSeason.h"
#include "Support/QStringPrinter.h"

#include <gtest/gtest.h>

namespace {

using CaseNames::PrintTo;

// The season every plan works on: Albany's games 1 and 2 against Buffalo, game 3 between Camden and
// Dover, game 4 of Albany against a club not yet named, and game 5 of no clubs at all.
class LinePlanning : public testing::Test {
protected:
    // Game 1 lists home, visitor, winner and loser (Albany won), which the team-change cases read
    // back in that order.
    LinePlanning() {
        season.addGame(1, "ALB", "BUF", "ALB", "BUF", 3, 2);
        season.addGame(2, "BUF", "ALB");
        season.addGame(3, "CAM", "DOV");
        season.addGame(4, "ALB", "Undefined");
        season.addGame(5, "Undefined", "Undefined");
    }

    // Keys of an Albany hitting line in the given game, by default P1's against Buffalo.
    LineKeys hitter(const char* id, qint64 number, const char* player = "P1",
                    const char* opponent = "BUF") const {
        return keysOf(*GamesSeason::line<HitterGame>(id, number, "ALB", opponent, player));
    }

    // playersLines are the edited player's lines of the kind; the plan reads them to decide
    // whether box-score rows move.
    UpdatePlan plan(std::vector<LineRequest> requests, std::vector<LineKeys> playersLines = {},
                    LineKind kind = LineKind::Hitting) const {
        UpdateInput input;
        input.kind = kind;
        input.requests = std::move(requests);
        input.games = season.games;
        input.teams = season.teams;
        input.playersLines = std::move(playersLines);
        return planLineUpdate(input);
    }

    // Looks a game up by position, so the season must hold its games in number order from 1.
    const Game& game(int number) const { return *season.games[size_t(number - 1)]; }

    GamesSeason season;
};

// A request that names no new game, opponent, date or result keeps the line in G1 and marks,
// creates and changes no game.
TEST_F(LinePlanning, CountsAloneChangeNoGame) {
    const UpdatePlan result = plan({{hitter("h", 1)}});
    EXPECT_TRUE(result.refusal.isEmpty());
    ASSERT_EQ(result.lines.size(), 1u);
    EXPECT_EQ(result.lines[0].gameID, QStringLiteral("G1"));
    EXPECT_TRUE(result.markedGameIDs.isEmpty());
    EXPECT_TRUE(result.teamChanges.empty());
}

// The moved line takes game 2's ID, number and date, and both the game it leaves and the one it
// joins are marked.
TEST_F(LinePlanning, MovedLineMarksBothGamesByIDAndTakesTheGamesDate) {
    LineRequest request{hitter("h", 1)};
    request.gameNumber = 2;
    const UpdatePlan result = plan({request});
    ASSERT_EQ(result.lines.size(), 1u);
    EXPECT_EQ(result.lines[0].gameID, QStringLiteral("G2"));
    EXPECT_EQ(result.lines[0].game_number, 2);
    EXPECT_EQ(result.lines[0].game_date, game(2).date);
    EXPECT_EQ(result.markedGameIDs, (QSet<QString>{"G1", "G2"}));
    EXPECT_TRUE(result.newGames.empty());
}

TEST_F(LinePlanning, MovedLineKeepsADateTheUserSet) {
    LineRequest request{hitter("h", 1)};
    request.gameNumber = 2;
    request.date = GamesSeason::day(20);
    EXPECT_EQ(plan({request}).lines[0].game_date, GamesSeason::day(20));
}

// The game a line leaves is named by its ID; a number no game has is never looked up for it.
TEST_F(LinePlanning, TheGameALineLeavesIsNeverCreated) {
    // Number 40 matches no game and the game ID is unset, so only the game joined, G2, is marked.
    LineKeys line = hitter("h", 40);
    line.gameID = kUndefined;
    LineRequest request{line};
    request.gameNumber = 2;
    const UpdatePlan result = plan({request});
    EXPECT_EQ(result.markedGameIDs, QSet<QString>{"G2"});
    EXPECT_TRUE(result.newGames.empty());
}

// Game number 9 has no game, so both requests share one new game built from the line's team and
// the requested opponent, dated day 1; its ID is marked beside G1 and G2, the games the lines
// leave.
TEST_F(LinePlanning, ANumberWithoutGameGetsOneNewGameForAllItsLines) {
    LineRequest first{hitter("h1", 1)};
    first.gameNumber = 9;
    first.opponentID = QStringLiteral("CAM");
    LineRequest second{hitter("h2", 2, "P2")};
    second.gameNumber = 9;
    second.opponentID = QStringLiteral("CAM");
    const UpdatePlan result = plan({first, second});
    ASSERT_EQ(result.newGames.size(), 1u);
    const NewGame& created = result.newGames[0];
    EXPECT_EQ(created.game_number, 9);
    EXPECT_EQ(created.teamID, QStringLiteral("ALB"));
    EXPECT_EQ(created.opponentID, QStringLiteral("CAM"));
    EXPECT_EQ(created.date, GamesSeason::day(1));
    ASSERT_EQ(result.lines.size(), 2u);
    for (const PlannedLine& line : result.lines) {
        EXPECT_EQ(line.gameID, created.ID);
        EXPECT_EQ(line.opponentID, QStringLiteral("CAM"));
        EXPECT_EQ(line.game_date, GamesSeason::day(1));
    }
    EXPECT_EQ(result.markedGameIDs, (QSet<QString>{"G1", "G2", created.ID}));
}

// refusal holds the expected message, empty when the move is allowed.
struct RefusalCase {
    const char* name;
    qint64 gameNumber;
    const char* opponent; // "" keeps it
    QString refusal;
};
class LinePlanRefusals : public LinePlanning, public testing::WithParamInterface<RefusalCase> {};

// The allowed request comes first, so a refused second one must also drop it: a plan is applied
// whole or not at all.
TEST_P(LinePlanRefusals, ChangeNothing) {
    const RefusalCase& c = GetParam();
    LineRequest moved{hitter("h1", 1)};
    moved.gameNumber = c.gameNumber;
    if (*c.opponent)
        moved.opponentID = QString::fromLatin1(c.opponent);
    LineRequest fine{hitter("h2", 1, "P2")};
    const UpdatePlan result = plan({fine, moved}, {hitter("h1", 1)});
    EXPECT_EQ(result.refusal, c.refusal);
    if (!c.refusal.isEmpty()) {
        EXPECT_TRUE(result.lines.empty());
        EXPECT_TRUE(result.markedGameIDs.isEmpty());
        EXPECT_TRUE(result.newGames.empty());
        EXPECT_TRUE(result.boxScoreMoves.empty());
    }
}

// Game 3 has no Albany side and is refused; game 2 holds Albany as visitor and game 5 has open
// sides, so both are allowed; Albany cannot face itself.
const RefusalCase kRefusalCases[] = {
    {"GameOfTwoOtherClubs", 3, "",
     "Game 3 is between Camden Cats and Dover Ducks: choose another game number"},
    {"GameOfTheTeamAsVisitor", 2, "", ""},
    {"GameWithASideToFill", 5, "", ""},
    {"OwnTeamAsOpponent", 1, "ALB", "A team cannot be its own opponent"},
};
INSTANTIATE_TEST_SUITE_P(Targets, LinePlanRefusals, testing::ValuesIn(kRefusalCases));

// A line whose opponent alone changes, and the game's four team IDs the plan should give
// afterwards.
struct OpponentCase {
    const char* name;
    int gameNumber;          // the line's game
    const char* oldOpponent; // the line's opponent before
    const char* newOpponent;
    std::vector<QString> teamsAfter; // home, visitor, winner, loser; empty: unchanged
};
class OpponentChange : public LinePlanning, public testing::WithParamInterface<OpponentCase> {};

// An opponent change alone marks just the line's game, whatever it does to the game's teams.
TEST_P(OpponentChange, FillsTheGamesTeams) {
    const OpponentCase& c = GetParam();
    LineRequest request{hitter("h", c.gameNumber, "P1", c.oldOpponent)};
    request.opponentID = QString::fromLatin1(c.newOpponent);
    const UpdatePlan result = plan({request});
    ASSERT_TRUE(result.refusal.isEmpty());
    EXPECT_EQ(result.lines[0].opponentID, QString::fromLatin1(c.newOpponent));
    EXPECT_EQ(result.markedGameIDs, QSet<QString>{game(c.gameNumber).ID});
    if (c.teamsAfter.empty()) {
        EXPECT_TRUE(result.teamChanges.empty());
        return;
    }
    ASSERT_EQ(result.teamChanges.size(), 1u);
    const GameTeams& teams = result.teamChanges[0];
    EXPECT_EQ((std::vector<QString>{teams.homeID, teams.visitorID, teams.winnerID, teams.loserID}),
              c.teamsAfter);
}

// In game 1 Buffalo is replaced in the visitor and loser slots; in game 4 the unset visitor is
// filled; in game 5 only the home side is filled; Albany, the line's own team, stays even when
// named as the old opponent; Buffalo, already in game 1, changes no team.
const OpponentCase kOpponentCases[] = {
    {"ReplacesTheOldOpponentWherePlaced", 1, "BUF", "CAM", {"ALB", "CAM", "ALB", "CAM"}},
    {"FillsTheOneUnsetSide", 4, "Undefined", "CAM", {"ALB", "CAM", "Undefined", "Undefined"}},
    {"FillsOnlyOneOfTwoUnsetSides", 5, "Undefined", "CAM", {"CAM", "Undefined", "Undefined", "Undefined"}},
    {"NeverReplacesTheLinesOwnTeam", 4, "ALB", "CAM", {"ALB", "CAM", "Undefined", "Undefined"}},
    {"AnOpponentAlreadyInTheGameChangesNoTeam", 1, "CAM", "BUF", {}},
};
INSTANTIATE_TEST_SUITE_P(Teams, OpponentChange, testing::ValuesIn(kOpponentCases));

// A pitching line's runs and decisions count for the game's result; any line's date for its date.
TEST_F(LinePlanning, ResultsAndDatesMarkTheLinesGame) {
    LineRequest dated{hitter("h", 1)};
    dated.date = GamesSeason::day(9);
    EXPECT_EQ(plan({dated}).markedGameIDs, QSet<QString>{"G1"});
    EXPECT_EQ(plan({dated}, {}, LineKind::Pitching).markedGameIDs, QSet<QString>{"G1"});
    LineRequest decided{hitter("p", 2)};
    decided.resultChanged = true;
    EXPECT_EQ(plan({decided}, {}, LineKind::Pitching).markedGameIDs, QSet<QString>{"G2"});
}

// A pitching plan sets pitcher on the move. Line h7 in game 7 does not hold P1's rows in game 1;
// only another of P1's own lines still in that game does.
TEST_F(LinePlanning, BoxScoreRowsFollowThePlayersLastLineOfTheKind) {
    LineRequest moved{hitter("h1", 1)};
    moved.gameNumber = 2;
    // Alone in game 1: his rows go along.
    auto result = plan({moved}, {hitter("h1", 1), hitter("h7", 7)}, LineKind::Pitching);
    ASSERT_EQ(result.boxScoreMoves.size(), 1u);
    const BoxScoreMove& move = result.boxScoreMoves[0];
    EXPECT_EQ(move.playerID, QStringLiteral("P1"));
    EXPECT_EQ(move.fromGameID, QStringLiteral("G1"));
    EXPECT_EQ(move.toGameID, QStringLiteral("G2"));
    EXPECT_TRUE(move.pitcher);
    // A second line of his stays in game 1 and keeps the rows.
    EXPECT_TRUE(plan({moved}, {hitter("h1", 1), hitter("h1b", 1)}).boxScoreMoves.empty());
    // Both lines leave together: the rows go once.
    LineRequest alsoMoved{hitter("h1b", 1)};
    alsoMoved.gameNumber = 2;
    EXPECT_EQ(plan({moved, alsoMoved}, {hitter("h1", 1), hitter("h1b", 1)}).boxScoreMoves.size(), 1u);
    // Another player's line in game 1 does not keep his rows there.
    EXPECT_EQ(plan({moved}, {hitter("h1", 1), hitter("h2", 1, "P2")}).boxScoreMoves.size(), 1u);
}

// ---- an opponent changed in a game both clubs' lines describe ----

// Game 1 (Albany against Buffalo) as the season holds it: Albany's hitters Ann (h1) and Bob (h2), and
// the lines of the season the case adds, each "kind:team:opponent".
struct OpponentRuleCase {
    // Albany's hitters h1 and h2 are always in game 1; edited lists those of them whose opponent
    // is changed.
    const char* name;
    std::vector<const char*> edited; // Albany hitting lines whose opponent becomes the new one
    const char* oldOpponent;         // theirs before
    const char* newOpponent;
    // Each entry is "kind:team:opponent", where kind "p" is pitching and anything else hitting.
    std::vector<const char*> otherLines; // more lines of game 1
    QString refusal;                     // empty: allowed
    std::vector<QString> teamsAfter;     // home, visitor, winner, loser; empty: unchanged
};
class OpponentRule : public LinePlanning, public testing::WithParamInterface<OpponentRuleCase> {};

// Builds the season's lines directly: an edited hitter carries the old opponent and gets a
// request, and an unedited one keeps Buffalo.
TEST_P(OpponentRule, ChangesAGamesTeamsOnlyWhenNoLineNamesTheOldOne) {
    const OpponentRuleCase& c = GetParam();
    UpdateInput input;
    input.kind = LineKind::Hitting;
    input.games = season.games;
    input.teams = season.teams;
    for (const char* id : {"h1", "h2"}) {
        const bool edited = std::find_if(c.edited.begin(), c.edited.end(), [id](const char* e) {
                                return std::string_view(e) == id;
                            }) != c.edited.end();
        const LineKeys keys = hitter(id, 1, "P1", edited ? c.oldOpponent : "BUF");
        input.seasonLines.push_back({LineKind::Hitting, keys});
        if (!edited)
            continue;
        LineRequest request{keys};
        request.opponentID = QString::fromLatin1(c.newOpponent);
        input.requests.push_back(request);
    }
    // Numbers the added lines o1, o2 and so on so no two share an ID.
    int n = 0;
    for (const char* other : c.otherLines) {
        const QStringList parts = QString::fromLatin1(other).split(QLatin1Char(':'));
        LineKeys keys = hitter("x", 1);
        keys.ID = QStringLiteral("o%1").arg(++n);
        keys.teamID = parts[1];
        keys.opponentID = parts[2];
        input.seasonLines.push_back(
            {parts[0] == QLatin1String("p") ? LineKind::Pitching : LineKind::Hitting, keys});
    }
    const UpdatePlan result = planLineUpdate(input);
    EXPECT_EQ(result.refusal, c.refusal);
    if (!c.refusal.isEmpty()) {
        EXPECT_TRUE(result.lines.empty());
        EXPECT_TRUE(result.teamChanges.empty());
        return;
    }
    if (c.teamsAfter.empty()) {
        EXPECT_TRUE(result.teamChanges.empty());
        return;
    }
    ASSERT_EQ(result.teamChanges.size(), 1u);
    const GameTeams& teams = result.teamChanges[0];
    EXPECT_EQ((std::vector<QString>{teams.homeID, teams.visitorID, teams.winnerID, teams.loserID}),
              c.teamsAfter);
}

const QString kMoveToCamden = QStringLiteral(
    "Game 1 is between Albany Owls and Buffalo Bisons: move the line to a game against Camden Cats");
// The game's teams change only when no line left in game 1 still names Buffalo: another hitter,
// Albany's pitching line or Buffalo's own line blocks it. Buffalo is always allowed as it is
// already in the game, and with both sides filled an unset old opponent leaves no side for Camden.
const OpponentRuleCase kOpponentRuleCases[] = {
    {"AnotherHitterStillFacesTheOldClub", {"h1"}, "BUF", "CAM", {}, kMoveToCamden, {}},
    {"ThePitchingLinesStillFaceIt", {"h1", "h2"}, "BUF", "CAM", {"p:ALB:BUF"}, kMoveToCamden, {}},
    {"TheOldClubsOwnLinesAreInTheGame", {"h1", "h2"}, "BUF", "CAM", {"h:BUF:ALB"}, kMoveToCamden, {}},
    {"EveryLineOfTheGameChanges", {"h1", "h2"}, "BUF", "CAM", {}, "", {"ALB", "CAM", "ALB", "CAM"}},
    {"TheGamesOtherClubIsAlwaysAllowed", {"h1"}, "CAM", "BUF", {"h:BUF:ALB", "p:DOV:ALB"}, "", {}},
    {"NoSideLeftForANewClub", {"h1"}, "Undefined", "CAM", {}, kMoveToCamden, {}},
};
INSTANTIATE_TEST_SUITE_P(Games, OpponentRule, testing::ValuesIn(kOpponentRuleCases));

// ---- the win and the loss of a game ----

// Game 1 of Albany against Buffalo, its pitchers as the case gives them: "team:player:w:l".
struct DecisionRuleCase {
    // Each stored entry is "team:player:w:l"; the players' names in the refusals come from the
    // season's players.
    const char* name;
    std::vector<const char*> stored;
    qint64 win, loss;   // what the edit gives the first stored line (P1's)
    qint64 movedTo = 0; // or: the first line, as stored, moves from game 2 to game 1
    QString refusal;
};
class DecisionRule : public LinePlanning, public testing::WithParamInterface<DecisionRuleCase> {};

// The request edits the first stored line, P1's: it either sets its win and loss or, when movedTo
// is set, only moves it into game 1 with the decisions it had in game 2.
TEST_P(DecisionRule, NeverGivesBothToOneClub) {
    const DecisionRuleCase& c = GetParam();
    UpdateInput input;
    input.kind = LineKind::Pitching;
    input.games = season.games;
    input.teams = season.teams;
    input.players = season.players;
    int n = 0;
    for (const char* stored : c.stored) {
        const QStringList parts = QString::fromLatin1(stored).split(QLatin1Char(':'));
        const qint64 number = n == 0 && c.movedTo ? 2 : 1;
        // Albany's lines face Buffalo and any other club's lines face Albany.
        LineKeys keys = keysOf(*GamesSeason::line<PitcherGame>(
            QStringLiteral("p%1").arg(n++), number, parts[0], parts[0] == "ALB" ? "BUF" : "ALB", parts[1]));
        input.seasonLines.push_back({LineKind::Pitching, keys, parts[2].toLongLong(), parts[3].toLongLong()});
    }
    LineRequest request{input.seasonLines.front().keys};
    if (c.movedTo) {
        request.gameNumber = c.movedTo;
    } else {
        request.win = c.win;
        request.loss = c.loss;
    }
    input.requests.push_back(request);
    EXPECT_EQ(planLineUpdate(input).refusal, c.refusal);
}

// Albany's win beside Buffalo's loss is allowed; a win or loss beside its own club's other
// decision, both on one line, or a winner moved into a game where its club has the loss is
// refused; taking a decision away always passes.
const DecisionRuleCase kDecisionRuleCases[] = {
    {"WinBesideTheOtherClubsLoss", {"ALB:P1:0:0", "BUF:P3:0:1"}, 1, 0, 0, ""},
    {"WinBesideItsClubsLoss",
     {"ALB:P1:0:0", "ALB:P3:0:1"},
     1,
     0,
     0,
     "Cy Cole has the loss in game 1: the win must go to the other club"},
    {"LossBesideItsClubsWin",
     {"ALB:P1:0:0", "ALB:P2:1:0"},
     0,
     1,
     0,
     "Bob Baker has the win in game 1: the loss must go to the other club"},
    {"BothOnOneLine", {"ALB:P1:0:0"}, 1, 1, 0, "A pitcher cannot have both the win and the loss"},
    {"DecisionTakenAway", {"ALB:P1:1:0", "ALB:P3:0:1"}, 0, 0, 0, ""},
    {"AWinnerMovedBesideItsClubsLoss",
     {"ALB:P1:1:0", "ALB:P3:0:1"},
     0,
     0,
     1,
     "Cy Cole has the loss in game 1: the win must go to the other club"},
};
INSTANTIATE_TEST_SUITE_P(Games, DecisionRule, testing::ValuesIn(kDecisionRuleCases));

// Game 1 is left for a new game 9 and game 4 for game 2, so the numbers touched, in order, are 1,
// 2, 4 and 9.
TEST_F(LinePlanning, ChangedGameNumbersNameOldNewAndCreatedGames) {
    LineRequest first{hitter("h1", 1)};
    first.gameNumber = 9;
    LineRequest second{hitter("h2", 4)};
    second.gameNumber = 2;
    EXPECT_EQ(changedGameNumbers(plan({first, second}), season.games), (std::vector<qint64>{1, 2, 4, 9}));
}

// others lists, for each further line, its player and the game ID it sits in.
struct DeleteCase {
    const char* name;
    QString gameID;
    std::vector<std::pair<const char*, const char*>> others; // player, game of the player's other lines
    QString marked;
    bool removeRows;
};
class LineDeletePlan : public testing::TestWithParam<DeleteCase> {};

// A deletion marks the line's game and removes the player's box-score rows only when no other line
// of that player is in the same game.
TEST_P(LineDeletePlan, MarksTheGameAndRemovesRowsOfTheLastLine) {
    const DeleteCase& c = GetParam();
    LineKeys line{"L", "P1", "ALB", c.gameID, "BUF", 1, {}};
    std::vector<LineKeys> lines{line};
    for (const auto& [player, gameID] : c.others)
        lines.push_back({"other", player, "ALB", gameID, "BUF", 1, {}});
    const DeletePlan plan = planLineDelete(line, lines);
    EXPECT_EQ(plan.markedGameID, c.marked);
    EXPECT_EQ(plan.removeBoxScoreRows, c.removeRows);
}

// P1's line in G2 and P2's line in G1 keep no rows; a second P1 line in G1 does; a line of no game
// marks nothing.
const DeleteCase kDeleteCases[] = {
    {"LastLineOfThePlayerInTheGame", "G1", {{"P1", "G2"}, {"P2", "G1"}}, "G1", true},
    {"ADuplicateStays", "G1", {{"P1", "G1"}}, "G1", false},
    {"LineOfNoGame", "Undefined", {}, "", false},
};
INSTANTIATE_TEST_SUITE_P(Lines, LineDeletePlan, testing::ValuesIn(kDeleteCases));

} // namespace
