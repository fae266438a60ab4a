/*
 * Tests the game-check engine with parameterized Google Test suites. Each case builds a
 * GamesSeason, switches on some check boxes, runs runGameChecks over a SeasonIndex of the season's
 * records, and compares the findings as "type|name|message|game number" texts. The suites cover
 * line checks, game-level checks, pitching decision rules, hitting-against-pitching totals, the
 * order and counts of a whole run, and stable sorting of findings by a table column. Every suite
 * shares the helpers boxesOn, summaries and run, and every box is indexed by its GameCheck value
 * cast to size_t.
 */
#include "GameChecks.h"
#include "CaseNames.h"
#include "FindingOrder.h"
#include "GamesSeason.h"
#include "Support/QStringPrinter.h"

#include <functional>
#include <gtest/gtest.h>
#include <limits>
#include <string>
#include <vector>

namespace {

using CaseNames::PrintTo;

// Starts from a value-initialized box set, so every check not listed stays off; listing a check
// twice only sets it again.
GameCheckBoxes boxesOn(std::initializer_list<GameCheck> checks) {
    GameCheckBoxes on{};
    for (GameCheck check : checks)
        on[static_cast<size_t>(check)] = true;
    return on;
}

// One finding as "type|name|message|game number".
std::vector<std::string> summaries(const std::vector<Validation>& findings) {
    std::vector<std::string> texts;
    // The game number goes into each text, so a comparison also checks which game a finding was
    // filed under.
    for (const Validation& f : findings)
        texts.push_back(QStringLiteral("%1|%2|%3|%4")
                            .arg(f.type, f.name, f.message, QString::number(f.game_number))
                            .toStdString());
    return texts;
}

// A fresh SeasonIndex is built on every call, so a second run sees any edits made to the season
// after the first.
GameCheckRun run(const GamesSeason& season, const GameCheckBoxes& on) {
    return runGameChecks(SeasonIndex(season.records()), on);
}

// build fills an empty season, on lists the boxes to switch on, and findings holds the expected
// summaries in their exact order.
struct CheckCase {
    const char* name;
    std::function<void(GamesSeason&)> build;
    std::vector<GameCheck> on;
    std::vector<std::string> findings;
};

class GameCheckCases : public testing::TestWithParam<CheckCase> {};

TEST_P(GameCheckCases, FindWhatIsWrong) {
    const CheckCase& c = GetParam();
    GamesSeason season;
    c.build(season);
    GameCheckBoxes on{};
    for (GameCheck check : c.on)
        on[static_cast<size_t>(check)] = true;
    // Comparing whole vectors checks the order of the findings as well as their content.
    EXPECT_EQ(summaries(run(season, on).findings), c.findings);
}

using enum GameCheck;

// Hitting lines print as "Adams, Ann" and pitching lines as "Baker, Bob"; Opponent findings put no
// space before the team, unlike the others.
const CheckCase kLineChecks[] = {
    {"OpponentMissingInThreeSpellingsButNotFoundWithCapital",
     [](GamesSeason& s) {
         // One game per line, so each finding carries its own game number from 1 to 4.
         for (int n = 1; n <= 4; ++n)
             s.addGame(n);
         // The empty opponent, "Undefined" and "Not found" are each flagged, but "Not Found" with
         // a capital F passes, so the match is case-sensitive.
         s.addPitching("p1", 1, "ALB", "");
         s.addHitting("h2", 2, "ALB", "Undefined");
         s.addHitting("h3", 3, "ALB", "Not found");
         s.addHitting("h4", 4, "ALB", "Not Found");
     },
     {Opponent},
     {"Opponent|Baker, Bob(ALB)|Missing opponent|1", "Opponent|Adams, Ann(ALB)|Missing opponent|2",
      "Opponent|Adams, Ann(ALB)|Missing opponent|3"}},
    {"HittingConditionsJoinedInRuleOrder",
     [](GamesSeason& s) {
         s.addGame(1);
         // With H at 0, doubles 1 and home runs 1 both exceed hits; for the second line AB 3 is
         // below H 4 and SO 4, while Dou 1 stays under H, and the third line of zeros passes.
         auto a = s.addHitting("h1", 1);
         a->dou = 1;
         a->hr = 1;
         auto b = s.addHitting("h2", 1);
         b->ab = 3;
         b->h = 4;
         b->so = 4;
         b->dou = 1;
         s.addHitting("h3", 1);
     },
     {Hitting},
     {"Hitting|Adams, Ann (ALB)|Dou > H, HR > H|1", "Hitting|Adams, Ann (ALB)|H > AB, SO > AB|1"}},
    {"UnknownPlayerAndTeamGetFallbackTexts",
     [](GamesSeason& s) {
         s.addGame(1);
         // A team and player ID the season doesn't know print as "Not found (XXX)", and the
         // Hitting check still runs on the line.
         s.addHitting("h1", 1, "ZZZ", "BUF", "P9")->dou = 1;
     },
     {Hitting},
     {"Hitting|Not found (XXX)|Dou > H|1"}},
    // The first line of a game is tested like every other: against the game's own teams.
    {"NameCheckTestsEachLineAgainstItsOwnGame",
     [](GamesSeason& s) {
         // The Pitching box also name-checks hitting lines, yet the finding is typed Hitting; only
         // CAM fails, as it is neither of game 1's clubs.
         s.addGame(1);
         s.addHitting("h1", 1, "CAM", "BUF");
         s.addHitting("h2", 1, "ALB", "BUF");
         s.addHitting("h3", 1, "BUF", "ALB", "P3");
     },
     {Pitching},
     {"Hitting|Adams, Ann (CAM)|Incorrect team name. (Camden Cats)|1"}},
    {"NameCheckReportsTeamBeforeOpponent",
     [](GamesSeason& s) {
         s.addGame(1);
         // A line with both names wrong yields two findings, the team's first.
         s.addPitching("p1", 1, "CAM", "DOV");
     },
     {Pitching},
     {"Pitching|Baker, Bob (CAM)|Incorrect team name. (Camden Cats)|1",
      "Pitching|Baker, Bob (CAM)|Incorrect opponent name. (Dover Ducks)|1"}},
    {"NameCheckAcceptsUnsetMarkers",
     [](GamesSeason& s) {
         s.addGame(1);
         // "Undefined" as an opponent and "Not found" as a team are taken as unset and pass.
         s.addHitting("h1", 1, "ALB", "Undefined");
         s.addHitting("h2", 1, "Not found", "BUF");
     },
     {Pitching},
     {}},
    {"NameCheckFallsBackToWinnerAndLoser",
     [](GamesSeason& s) {
         // With the home club "Undefined", the game's clubs come from winner ALB and loser BUF, so
         // ALB passes as the team and CAM fails as the opponent.
         s.addGame(1, "Undefined", "BUF", "ALB", "BUF", 2, 1);
         s.addHitting("h1", 1, "ALB", "CAM");
     },
     {Pitching},
     {"Hitting|Adams, Ann (ALB)|Incorrect opponent name. (Camden Cats)|1"}},
    {"NameCheckSkipsGamesOfUnknownClubsAndLinesWithoutGame",
     [](GamesSeason& s) {
         // A game whose home and visitor are both "Undefined" is skipped, and so is the line of
         // game 9, which has no game at all.
         s.addGame(1, "Undefined", "Undefined");
         s.addHitting("h1", 1, "ALB", "CAM");
         s.addHitting("h9", 9, "ALB", "CAM");
     },
     {Pitching},
     {}},
};
INSTANTIATE_TEST_SUITE_P(LineChecks, GameCheckCases, testing::ValuesIn(kLineChecks));

const CheckCase kGameChecks[] = {
    {"TieOfEqualScores",
     [](GamesSeason& s) { s.addGame(1, "ALB", "BUF", "ALB", "BUF", 3, 3); },
     {Tie},
     {"Tie| |Albany 3 Buffalo 3|1"}},
    {"ScorelessGameIsATieOnlyWithLines",
     [](GamesSeason& s) {
         // Game 1, scoreless and without lines, isn't reported; game 2, scoreless with one line,
         // is.
         s.addGame(1);
         s.addGame(2);
         s.addHitting("h2", 2);
     },
     {Tie},
     {"Tie| |Not Found 0 Not Found 0|2"}},
    // "G1" stands inside "G10", yet the line belongs to another game.
    {"LineOfAnotherGameWhoseIDHoldsTheGamesID",
     [](GamesSeason& s) {
         // Game 1 has no lines of its own, so a tie there could only come from wrongly matching
         // p10 by substring.
         s.addGame(1);
         s.addPitching("p10", 10);
     },
     {Tie, Pitching},
     {}},
    {"HomeOrVisitorUndefinedOnceAGame",
     [](GamesSeason& s) {
         // Games 1 to 3 each give one finding, however many sides are unset; "xUndefinedx" in game
         // 4 doesn't count, since only the exact marker or an empty text does.
         s.addGame(1, "Undefined", "BUF");
         s.addGame(2, "ALB", "");
         s.addGame(3, "Undefined", "Undefined");
         s.addGame(4, "xUndefinedx", "BUF");
     },
     {Game},
     {"Game|Undefined|Missing Home and/or Visitor designation|1",
      "Game|Undefined|Missing Home and/or Visitor designation|2",
      "Game|Undefined|Missing Home and/or Visitor designation|3"}},
    // Runs are what the other club's pitchers allowed; only where both clubs pitched can the winner's
    // runs be told to fall short. Equal runs are the tie check's.
    {"WinnerWithFewerRunsOnlyWhereBothClubsPitched",
     [](GamesSeason& s) {
         // Sets the line's opponent to the other club, so each line's runs count as allowed to
         // that club.
         const auto pitched = [&s](const char* id, qint64 game, const char* team, qint64 runs) {
             const QString club = QString::fromLatin1(team);
             s.addPitching(id, game, club, club == QLatin1String("ALB") ? "BUF" : "ALB")->r = runs;
         };
         // Albany's 3 and 1 give Buffalo 4, and Buffalo's 2 give Albany 2, so winner Albany falls
         // short, 2 against 4.
         s.addGame(1, "ALB", "BUF", "ALB", "BUF", 0, 2); // Albany's pitchers allowed 4, Buffalo's 2
         pitched("a1", 1, "ALB", 3);
         pitched("a2", 1, "ALB", 1);
         pitched("b1", 1, "BUF", 2);
         s.addGame(2, "ALB", "BUF", "ALB", "BUF", 1, 4); // from Albany's side only
         pitched("a3", 2, "ALB", 4);
         // A hitting line's runs don't stand in for Buffalo's missing pitching.
         s.addHitting("h3", 2)->r = 1;
         // Winner Buffalo scored 5 to Albany's 2, so nothing is reported.
         s.addGame(3, "ALB", "BUF", "BUF", "ALB", 5, 2);
         pitched("a4", 3, "ALB", 5);
         pitched("b2", 3, "BUF", 2);
         s.addGame(4, "ALB", "BUF", "ALB", "BUF", 3, 3);
         pitched("a5", 4, "ALB", 3);
         pitched("b3", 4, "BUF", 3);
         s.addGame(5); // undecided
         // Albany allowed 6 to Buffalo's 1, but with no winner set there is nothing to compare.
         pitched("a6", 5, "ALB", 6);
         pitched("b4", 5, "BUF", 1);
     },
     {Game},
     {"Game|Undefined|Winner has fewer runs than loser (Albany 2, Buffalo 4)|1"}},
    // Game 1 has a hitting line a day late, game 2 lines of both kinds on other days, game 3 lines of
    // its own day at another hour.
    {"LinesOnAnotherDayThanTheirGame",
     [](GamesSeason& s) {
         for (int n = 1; n <= 3; ++n)
             s.addGame(n);
         s.addHitting("h1", 1);
         // Game 1 is dated day 1, so only this day-2 line is reported.
         s.addHitting("h1late", 1)->game_date = GamesSeason::day(2);
         s.addHitting("h2", 2)->game_date = GamesSeason::day(9);
         s.addPitching("p2", 2)->game_date = GamesSeason::day(8);
         // Day 9 is listed once though two lines hold it, and before day 8, in the order the lines
         // were added.
         s.addPitching("p2b", 2)->game_date = GamesSeason::day(9);
         // Same day as game 3 at another hour, so it passes: the test compares the day only.
         s.addHitting("h3", 3)->game_date = GamesSeason::day(3).addSecs(13 * 3600);
     },
     {Game},
     {"Game|Undefined|Line on another day than the game (Apr 2, 2024)|1",
      "Game|Undefined|Line on another day than the game (Apr 9, 2024, Apr 8, 2024)|2"}},
};
INSTANTIATE_TEST_SUITE_P(GameLevel, GameCheckCases, testing::ValuesIn(kGameChecks));

// ---- pitching decisions ----------------------------------------------------------------------

struct DecisionLine {
    const char* team;
    qint64 w, l, gs, sv, cg, sh;
    // Defaults to game number 1, the number of the game the lines are added to.
    qint64 number = 1;
};

struct DecisionCase {
    const char* name;
    std::vector<DecisionLine> lines;
    // Without a hitting line the game's decisions aren't checked at all.
    bool withHittingLine;
    std::vector<std::string> messages;
};

class PitchingDecisions : public testing::TestWithParam<DecisionCase> {};

TEST_P(PitchingDecisions, FollowTheRules) {
    const DecisionCase& c = GetParam();
    GamesSeason season;
    // Albany wins at home, 4 to 2, so the messages name "Albany vs Buffalo".
    season.addGame(1, "ALB", "BUF", "ALB", "BUF", 4, 2);
    int n = 0;
    for (const DecisionLine& d : c.lines) {
        auto line = season.addPitching(QStringLiteral("p%1").arg(++n), 1, QString::fromLatin1(d.team));
        // Overwrites the number addPitching gave, so a line can sit under G1 yet carry another
        // game number.
        line->game_number = d.number;
        std::tie(line->w, line->l, line->gs, line->sv, line->cg, line->sh) =
            std::tie(d.w, d.l, d.gs, d.sv, d.cg, d.sh);
    }
    if (c.withHittingLine)
        season.addHitting("h1", 1);
    std::vector<std::string> messages;
    for (const Validation& f : run(season, boxesOn({Pitching})).findings) {
        EXPECT_EQ(f.type, QStringLiteral("Pitching"));
        // Decision findings name nobody and carry the game's ID rather than a line's.
        EXPECT_EQ(f.name, QStringLiteral(" "));
        EXPECT_EQ(f.gameID, QStringLiteral("G1"));
        messages.push_back(f.message.toStdString());
    }
    EXPECT_EQ(messages, c.messages);
}

const DecisionCase kDecisionCases[] = {
    {"WinLossAndTwoStarters", {{"ALB", 1, 0, 1, 0, 0, 0}, {"BUF", 0, 1, 1, 0, 0, 0}}, true, {}},
    {"NoHittingLineNoCheck", {{"ALB", 1, 0, 0, 0, 0, 0}}, false, {}},
    {"MissingLossAndOneStarter",
     {{"ALB", 1, 0, 1, 0, 0, 0}, {"ALB", 1, 0, 0, 0, 0, 0}},
     true,
     {"Missing Win or Loss (Albany vs Buffalo)", "Must have 2 starting pitchers (Albany vs Buffalo)"}},
    {"OneLineWithTwoSavesCountsOnce", {{"ALB", 1, 0, 1, 2, 0, 0}, {"BUF", 0, 1, 1, 0, 0, 0}}, true, {}},
    {"TwoSavesTwoShutoutsThreeCompleteGames",
     {{"ALB", 1, 0, 1, 1, 1, 1}, {"BUF", 0, 1, 1, 1, 1, 1}, {"BUF", 0, 0, 0, 0, 1, 0}},
     true,
     {"More than 1 save (Albany vs Buffalo)", "More than 1 shutout (Albany vs Buffalo)",
      "More than 2 complete games (Albany vs Buffalo)"}},
    {"WinAndLossToOneClub",
     {{"ALB", 1, 0, 1, 0, 0, 0}, {"ALB", 0, 1, 0, 0, 0, 0}, {"BUF", 0, 0, 1, 0, 0, 0}},
     true,
     {"Win and loss to one club (Albany)"}},
    {"LinesOfAnotherGameNumberCountNothing",
     {{"ALB", 1, 0, 1, 0, 0, 0, 2}, {"BUF", 0, 1, 1, 0, 0, 0, 2}},
     true,
     {"Missing Win or Loss (Albany vs Buffalo)", "Must have 2 starting pitchers (Albany vs Buffalo)"}},
};
INSTANTIATE_TEST_SUITE_P(Rules, PitchingDecisions, testing::ValuesIn(kDecisionCases));

// ---- totals --------------------------------------------------------------------------------------

struct TotalsCase {
    const char* name;
    // Club codes for the game's four sides; "Undefined" marks one unset.
    QString home, visitor, winner, loser;
    qint64 albanyHits, albanyAllowed, buffaloHits, buffaloAllowed; // runs, or home runs when homeRuns
    bool homeRuns;
    std::vector<std::string> findings;
};

class GameTotals : public testing::TestWithParam<TotalsCase> {};

// Albany's hitting is checked against Buffalo's pitching and the reverse, each mismatch one
// finding.
TEST_P(GameTotals, PairHittingWithTheOtherClubsPitching) {
    const TotalsCase& c = GetParam();
    GamesSeason season;
    season.addGame(1, c.home, c.visitor, c.winner, c.loser, 1, 0);
    // Member pointers let one test cover runs and home runs through the same code.
    auto field = c.homeRuns ? &HitterGame::hr : &HitterGame::r;
    auto allowed = c.homeRuns ? &PitcherGame::hr : &PitcherGame::r;
    (*season.addHitting("hA", 1, "ALB", "BUF")).*field = c.albanyHits;
    (*season.addPitching("pA", 1, "ALB", "BUF")).*allowed = c.albanyAllowed;
    (*season.addHitting("hB", 1, "BUF", "ALB")).*field = c.buffaloHits;
    (*season.addPitching("pB", 1, "BUF", "ALB")).*allowed = c.buffaloAllowed;
    const GameCheck box = c.homeRuns ? GameHR : GameRuns;
    const GameCheckRun result = run(season, boxesOn({box}));
    EXPECT_EQ(summaries(result.findings), c.findings);
    // The count kept for the box equals the number of findings it gave.
    EXPECT_EQ(result.counts[static_cast<size_t>(box)], qint64(c.findings.size()));
    for (const Validation& f : result.findings) {
        // Game-level findings carry the game's ID in ID and "Undefined" in gameID.
        EXPECT_EQ(f.ID, QStringLiteral("G1"));
        EXPECT_EQ(f.gameID, QStringLiteral("Undefined"));
    }
}

const TotalsCase kTotalsCases[] = {
    {"Agreeing", "ALB", "BUF", "ALB", "BUF", 5, 2, 2, 5, false, {}},
    {"WinnersHittingDiffers",
     "ALB",
     "BUF",
     "ALB",
     "BUF",
     5,
     2,
     2,
     4,
     false,
     {"Game Runs|Albany vs Buffalo|Albany hitting 5 \u2260 Buffalo pitching 4|1"}},
    {"BothDifferWinnerFirst",
     "ALB",
     "BUF",
     "BUF",
     "ALB",
     5,
     3,
     2,
     4,
     false,
     {"Game Runs|Buffalo vs Albany|Buffalo hitting 2 \u2260 Albany pitching 3|1",
      "Game Runs|Buffalo vs Albany|Albany hitting 5 \u2260 Buffalo pitching 4|1"}},
    {"PairsHomeAndVisitorWithoutResult",
     "BUF",
     "ALB",
     "Undefined",
     "Undefined",
     5,
     2,
     2,
     4,
     false,
     {"Game Runs|Buffalo vs Albany|Albany hitting 5 \u2260 Buffalo pitching 4|1"}},
    {"FallsBackToWinnerAndLoser",
     "ALB",
     "Undefined",
     "ALB",
     "BUF",
     5,
     2,
     2,
     4,
     false,
     {"Game Runs|Albany vs Buffalo|Albany hitting 5 \u2260 Buffalo pitching 4|1"}},
    // Nothing is compared against an "Undefined" club's empty totals.
    {"SkipsAGameOfUnknownClubs", "ALB", "Undefined", "ALB", "Undefined", 5, 2, 2, 4, false, {}},
    {"HomeRunsHaveTheirOwnType",
     "ALB",
     "BUF",
     "ALB",
     "BUF",
     2,
     0,
     0,
     1,
     true,
     {"Game Home Runs|Albany vs Buffalo|Albany hitting 2 \u2260 Buffalo pitching 1|1"}},
};
INSTANTIATE_TEST_SUITE_P(Pairs, GameTotals, testing::ValuesIn(kTotalsCases));

// A store edited by hand may hold any count: the sums stop at the largest count, never wrap round.
TEST(GameTotals, LargestCountsOnTwoLinesDoNotOverflow) {
    GamesSeason season;
    season.addGame(1, "ALB", "BUF", "ALB", "BUF", 1, 0);
    // Two lines of the largest count would wrap if added plainly; the expected total is that same
    // largest value.
    constexpr qint64 largest = std::numeric_limits<qint64>::max();
    season.addHitting("h1", 1)->r = largest;
    season.addHitting("h2", 1)->r = largest;
    season.addPitching("p1", 1, "BUF", "ALB")->r = 1;
    EXPECT_EQ(summaries(run(season, boxesOn({GameRuns})).findings),
              std::vector<std::string>{"Game Runs|Albany vs Buffalo|Albany hitting 9223372036854775807 "
                                       "\u2260 Buffalo pitching 1|1"});
}

TEST(GameTotals, BoxesOffCompareNothing) {
    GamesSeason season;
    season.addGame(1, "ALB", "BUF", "ALB", "BUF", 1, 0);
    season.addHitting("h", 1)->r = 5;
    // A mismatch in runs, Albany 5 against no Buffalo pitching, is found only by the GameRuns box.
    EXPECT_TRUE(run(season, boxesOn({GameHits})).findings.empty());
    EXPECT_EQ(run(season, boxesOn({GameRuns})).findings.size(), 1u);
}

// ---- the run ---------------------------------------------------------------------------------

TEST(GameCheckRun, OrdersByGameNumberAndKeepsCheckOrderWithinAGame) {
    GamesSeason season;
    // Game 2 is added first, yet sorts after game 1; its visitor is unset, while the tie names
    // still come from winner and loser.
    season.addGame(2, "ALB", "Undefined", "ALB", "BUF", 4, 4);
    season.addGame(1, "ALB", "BUF", "ALB", "BUF", 5, 5);
    season.addHitting("h2", 2, "ALB", "Undefined")->dou = 1;
    season.addHitting("h1", 1, "ALB", "BUF");
    // Within game 2 the findings follow the check order: Opponent, Tie, Hitting, Game.
    const GameCheckRun result = run(season, boxesOn({Opponent, Tie, Hitting, Game}));
    EXPECT_EQ(
        summaries(result.findings),
        (std::vector<std::string>{"Tie| |Albany 5 Buffalo 5|1", "Opponent|Adams, Ann(ALB)|Missing opponent|2",
                                  "Tie| |Albany 4 Buffalo 4|2", "Hitting|Adams, Ann (ALB)|Dou > H|2",
                                  "Game|Undefined|Missing Home and/or Visitor designation|2"}));
}

TEST(GameCheckRun, NameCheckOfHittingLinesCountsUnderHittingWhateverItsBox) {
    GamesSeason season;
    season.addGame(1);
    season.addHitting("h1", 1, "CAM", "BUF");
    // The hitting line's bad team counts under Hitting though only Pitching is on.
    const GameCheckRun result = run(season, boxesOn({Pitching}));
    EXPECT_EQ(result.counts[static_cast<size_t>(Hitting)], 1);
    EXPECT_EQ(result.counts[static_cast<size_t>(Pitching)], 0);
    // checkTitle adds the count in brackets only when its second argument is true, even if the
    // count is 0.
    EXPECT_EQ(checkTitle(Hitting, false, 1), QStringLiteral("Hitting"));
    EXPECT_EQ(checkTitle(Pitching, true, 0), QStringLiteral("Pitching (0)"));
}

TEST(GameCheckRun, AllBoxesOffFindNothing) {
    GamesSeason season;
    // Holds a tie, unset clubs and a bad line, so any box left on would find something.
    season.addGame(1, "Undefined", "Undefined", "ALB", "BUF", 3, 3);
    season.addHitting("h1", 1, "ALB", "")->dou = 1;
    const GameCheckRun result = run(season, GameCheckBoxes{});
    EXPECT_TRUE(result.findings.empty());
    EXPECT_EQ(result.counts, GameCheckCounts{});
    EXPECT_EQ(checkTitle(GameHR, false, 0), QStringLiteral("Game HR"));
    EXPECT_EQ(checkTitle(GameStrikeouts, true, 2), QStringLiteral("Game Strikeouts (2)"));
}

TEST(GameCheckRun, LineFindingsCarryTheLineGameFindingsTheGame) {
    GamesSeason season;
    season.addGame(1, "Undefined", "BUF");
    // Dated day 9 with an empty opponent, against a game with an unset home club.
    season.addHitting("h1", 1, "ALB", "")->game_date = GamesSeason::day(9);
    const GameCheckRun result = run(season, boxesOn({Opponent, Game}));
    // The line's finding, the game's, and the game's with a line on another day.
    ASSERT_EQ(result.findings.size(), 3u);
    const Validation& line = result.findings[0];
    EXPECT_EQ(line.ID, QStringLiteral("h1"));
    EXPECT_EQ(line.gameID, QStringLiteral("G1"));
    // A line's finding takes the line's own date and ID, with the game's ID in gameID.
    EXPECT_EQ(line.date, GamesSeason::day(9));
    EXPECT_EQ(line.dateString, formatGameDate(GamesSeason::day(9)));
    const Validation& game = result.findings[1];
    EXPECT_EQ(game.ID, QStringLiteral("G1"));
    EXPECT_EQ(game.gameID, QStringLiteral("Undefined"));
    // A game's finding shows "day 1" and puts "Undefined" in both gameID and playerID.
    EXPECT_EQ(game.dateString, QStringLiteral("day 1"));
    EXPECT_EQ(game.playerID, QStringLiteral("Undefined"));
}

// ---- sorting by a column ---------------------------------------------------------------------

Validation finding(int day, qint64 number, const char* type, const char* message = "m") {
    // Only date, game number, type and message are set, enough for the columns sorted here.
    Validation f;
    f.date = GamesSeason::day(day);
    f.dateString = formatGameDate(f.date);
    f.game_number = number;
    f.type = QString::fromLatin1(type);
    f.message = QString::fromLatin1(message);
    return f;
}

std::vector<std::string> messagesOf(const std::vector<Validation>& findings) {
    std::vector<std::string> texts;
    for (const Validation& f : findings)
        texts.push_back(f.message.toStdString());
    return texts;
}

struct OrderCase {
    const char* name;
    int column;
    bool ascending;
    std::vector<std::string> order;
};
class FindingColumnOrder : public testing::TestWithParam<OrderCase> {};

TEST_P(FindingColumnOrder, IsStable) {
    const OrderCase& c = GetParam();
    // Equal keys sit apart: a and c share day 10 and number 3, b and e day 9, d and e number 2.
    std::vector<Validation> findings{finding(10, 3, "Hitting", "a"), finding(9, 1, "Game Runs", "b"),
                                     finding(10, 3, "Opponent", "c"), finding(2, 2, "Game", "d"),
                                     finding(9, 2, "Game HBP", "e")};
    // Column 0 sorts by date, 1 by game number and 3 by type; the others tested leave the order
    // alone.
    sortFindingsByColumn(findings, c.column, c.ascending);
    EXPECT_EQ(messagesOf(findings), c.order);
}

const OrderCase kOrderCases[] = {
    // April 9 before April 10, whatever the date texts say alphabetically.
    {"DateAscendingByTheDay", 0, true, {"d", "b", "e", "a", "c"}},
    {"DateDescendingKeepsEqualDaysInOrder", 0, false, {"a", "c", "b", "e", "d"}},
    {"GameNumberDescending", 1, false, {"a", "c", "d", "e", "b"}},
    {"TypeInCodePointOrder", 3, true, {"d", "e", "b", "a", "c"}},
    {"NoColumnKeepsTheOrder", -1, true, {"a", "b", "c", "d", "e"}},
    {"ColumnPastTheTableKeepsTheOrder", 5, false, {"a", "b", "c", "d", "e"}},
};
INSTANTIATE_TEST_SUITE_P(Columns, FindingColumnOrder, testing::ValuesIn(kOrderCases));

} // namespace
