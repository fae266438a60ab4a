/*
 * Tests the Top Five engine at three levels: rankedList, which cuts an ordered list at fifteen
 * names and gathers the rows tied at the cut into one summary row; the games-field rule with the
 * at-bat minimum derived from it; and computeLists over a small two-team league. The league tests
 * build a TestLeague in the fixture, add players and lines, and call run(), which wraps the mode,
 * row kind, games minimum and league filter into a TopFiveRequest over sharedLoadedSeasonOf. Table
 * indexes are positions among the mode's columns, 23 for hitters and 24 for pitchers, as the
 * columnTitles test confirms. The shared-season test checks that computing team totals leaves the
 * stored player records unchanged.
 */
#include "TopFiveEngine.h"

#include "CaseNames.h"
#include "Innings.h"
#include "LoadedSeasonOf.h"
#include "Support/QStringPrinter.h"
#include "TestLeague.h"

#include <gtest/gtest.h>
#include <vector>

namespace {

using CaseNames::PrintTo;
using namespace TopFive;

// ---- ranking one list and the tie row ---------------------------------------------------------------

// Rows P0, P1, … of team ABC whose runs are the given values, already in ranked order.
std::vector<TopFiveRow> rowsWithRuns(const std::vector<qint64>& runs) {
    std::vector<TopFiveRow> rows;
    for (size_t i = 0; i < runs.size(); ++i) {
        TopFiveRow row;
        // Predictable names let the test expect "P<i> (ABC)" at each ranked position.
        row.lastName = QStringLiteral("P%1").arg(i);
        row.teamAbbr = QStringLiteral("ABC");
        row.hitting.r = runs[i];
        rows.push_back(row);
    }
    return rows;
}

// Builds a strictly descending list with one run of equal values: indexes before first count down
// from 100, indexes first..last hold tiedValue, and later indexes fall below it. For example, (16,
// 14, 15, 12) gives 100 … 87, then 12, 12. A first of count or more, as in (16, 16, 16, 0), gives
// no run at all: 100 … 85.
std::vector<qint64> descendingWithRun(size_t count, size_t first, size_t last, qint64 tiedValue) {
    std::vector<qint64> values;
    for (size_t i = 0; i < count; ++i)
        values.push_back(i < first   ? 100 - static_cast<qint64>(i)
                         : i <= last ? tiedValue
                                     : tiedValue - 1 - static_cast<qint64>(i));
    return values;
}

// rankedList receives addresses of the caller's rows, so rows must stay alive and unmoved for the
// call; rows are ranked by runs and shown as plain numbers.
LeaderList rankRuns(const std::vector<TopFiveRow>& rows, TopFiveRowKind kind = TopFiveRowKind::Players) {
    std::vector<const TopFiveRow*> pointers;
    for (const TopFiveRow& row : rows)
        pointers.push_back(&row);
    return rankedList(
        pointers, kind, [](const TopFiveRow& row) { return row.hitting.r; },
        [](qint64 value) { return QString::number(value); });
}

struct RankCase {
    const char* label;
    std::vector<qint64> runs;
    qsizetype namedRows; // rows listed by name before the tie row
    QString tieRow;      // empty: no tie row
};
class RankedListTest : public testing::TestWithParam<RankCase> {};

TEST_P(RankedListTest, CutsAtFifteenAndGathersTheTiedRows) {
    const RankCase& c = GetParam();
    const LeaderList list = rankRuns(rowsWithRuns(c.runs));
    // A tie row, when expected, is one extra entry after the named rows.
    const qsizetype expected = c.namedRows + (c.tieRow.isEmpty() ? 0 : 1);
    ASSERT_EQ(list.names.size(), expected);
    ASSERT_EQ(list.values.size(), expected);
    for (qsizetype i = 0; i < c.namedRows; ++i) {
        EXPECT_EQ(list.names[i], QStringLiteral("P%1 (ABC)").arg(i));
        EXPECT_EQ(list.values[i], QString::number(c.runs[static_cast<size_t>(i)]));
    }
    if (!c.tieRow.isEmpty()) {
        EXPECT_EQ(list.names.last(), c.tieRow);
        // The tie row's value is the last word of its text, e.g. "12" from "2 players tied with
        // 12".
        EXPECT_EQ(list.values.last(), c.tieRow.section(QLatin1Char(' '), -1));
    }
}

// With more than fifteen rows, every row sharing the fifteenth value collapses into the tie row,
// even when the whole tie would fit: in SixteenTiedAboveTheCut, places 14 and 15 hold 12 and are
// gathered, leaving 13 names. With exactly fifteen rows, nothing is cut, so no tie row appears. In
// ThirtyTiedFromTheCutDown, indexes 14 to 29 hold 4, giving 16 tied rows.
INSTANTIATE_TEST_SUITE_P(
    TopFive, RankedListTest,
    testing::Values(
        RankCase{"Empty", {}, 0, {}}, RankCase{"OneRow", {3}, 1, {}},
        RankCase{"SevenRows", {9, 8, 7, 6, 5, 4, 3}, 7, {}},
        RankCase{"FifteenRowsTiedAtTheEndAreAllListed", descendingWithRun(15, 13, 14, 12), 15, {}},
        RankCase{"SixteenTiedBelowTheCut", descendingWithRun(16, 14, 15, 12), 14, "2 players tied with 12"},
        RankCase{"SixteenTiedAboveTheCut", descendingWithRun(16, 13, 14, 12), 13, "2 players tied with 12"},
        RankCase{"SixteenUntiedShowFifteen", descendingWithRun(16, 16, 16, 0), 15, {}},
        RankCase{"TwentyTiedAcrossTheCut", descendingWithRun(20, 12, 16, 9), 12, "5 players tied with 9"},
        RankCase{"SixteenAllTied", std::vector<qint64>(16, 0), 0, "16 players tied with 0"},
        RankCase{"ThirtyTiedFromTheCutDown", descendingWithRun(30, 14, 29, 4), 14,
                 "16 players tied with 4"}));

TEST(TopFiveRankedList, TeamRowsSayTeams) {
    // Sixteen rows with 85 at the last two places; only the kind changes the tie row's wording to
    // "teams".
    std::vector<TopFiveRow> rows = rowsWithRuns(descendingWithRun(16, 14, 15, 85));
    rows[0].lastName = QStringLiteral("Eagles");
    const LeaderList list = rankRuns(rows, TopFiveRowKind::Teams);
    EXPECT_EQ(list.names.first(), QStringLiteral("Eagles (ABC)"));
    EXPECT_EQ(list.names.last(), QStringLiteral("2 teams tied with 85"));
}

// ---- the games field and the qualifier -----------------------------------------------------------

struct MinGamesCase {
    const char* label;
    QString text;
    std::optional<qint64> minGames;
    qint64 atBats;
};
class MinGamesTest : public testing::TestWithParam<MinGamesCase> {};

// The rule accepts only ASCII digits up to 10000, with leading zeros allowed and empty text read
// as 0. The minimum is 3.1 at-bats per game rounded half up: 5 → 15.5 → 16, 6 → 18.6 → 19, 162 →
// 502.2 → 502.
TEST_P(MinGamesTest, DigitsUpToTheLargestAndAtBatsRoundedHalfUp) {
    const MinGamesCase& c = GetParam();
    EXPECT_EQ(minGamesRule().valueOf(c.text), c.minGames);
    // The at-bat minimum is checked only for texts the rule accepts.
    if (c.minGames) {
        EXPECT_EQ(minimumAtBats(*c.minGames), c.atBats);
    }
}

INSTANTIATE_TEST_SUITE_P(
    TopFive, MinGamesTest,
    testing::Values(MinGamesCase{"Empty", "", 0, 0}, MinGamesCase{"Five", "5", 5, 16},
                    MinGamesCase{"Six", "6", 6, 19}, MinGamesCase{"Ten", "010", 10, 31},
                    MinGamesCase{"FullSeason", "162", 162, 502},
                    MinGamesCase{"Largest", "10000", 10000, 31000},
                    MinGamesCase{"AboveLargest", "10001", std::nullopt, 0},
                    MinGamesCase{"Beyond64Bits", "99999999999999999999999", std::nullopt, 0},
                    MinGamesCase{"Letter", "12a", std::nullopt, 0},
                    MinGamesCase{"Sign", "-3", std::nullopt, 0}, MinGamesCase{"Blank", " 3", std::nullopt, 0},
                    MinGamesCase{"OtherScriptDigit", QString::fromUtf8("\u0663"), std::nullopt, 0}));

// ---- totals and lists over a small league --------------------------------------------------------------

class TopFiveLeagueTest : public testing::Test {
protected:
    // The two teams are in different leagues (al and nl), so league filters can split them; the
    // game numbers 1, 2 and 5 leave a gap, so counts of distinct game numbers are visible.
    TopFiveLeagueTest() {
        gulls = league.addTeam("Harbor City", "Gulls", "al", "east");
        foxes = league.addTeam("Red Hill", "Foxes", "nl", "west");
        opener = league.addGame(1, QDate(1927, 4, 12), gulls, foxes);
        second = league.addGame(2, QDate(1927, 4, 13), foxes, gulls);
        fifth = league.addGame(5, QDate(1927, 4, 16), gulls, foxes);
    }

    // Defaults: player rows, no games minimum, and the "mlb" filter, which lists both al and nl
    // teams in these tests.
    TopFiveLists run(TopFiveMode mode, TopFiveRowKind kind = TopFiveRowKind::Players, qint64 minGames = 0,
                     const QString& filter = QStringLiteral("mlb")) {
        TopFiveRequest request;
        request.season = sharedLoadedSeasonOf(league);
        request.mode = mode;
        request.rowKind = kind;
        request.minGames = minGames;
        request.leagueFilter = filter;
        return computeLists(request);
    }

    TestLeague league;
    TeamPtr gulls, foxes;
    GamePtr opener, second, fifth;
};

TEST_F(TopFiveLeagueTest, HittingTotalsAndExactRates) {
    const PlayerPtr quill = league.addPlayer(gulls, "Ada", "Quill");
    // Quill totals 10 AB, 3 H, one double, one home run, 2 BB and 1 SF: 7 total bases over 10
    // at-bats, and 3 + 2 on base over 10 + 2 + 1.
    league.addHitting(opener, quill, {.ab = 6, .h = 2, .dou = 1, .bb = 2, .sf = 1});
    league.addHitting(second, quill, {.ab = 4, .h = 1, .hr = 1});
    const PlayerPtr walker = league.addPlayer(foxes, "Bo", "Walker");
    // Walker has no at-bats, yet he is still listed with 0 in the counting table and .000 in the
    // average table.
    league.addHitting(opener, walker, {.ab = 0, .bb = 2});

    const TopFiveLists lists = run(TopFiveMode::Hitters);
    // One table per hitting column.
    ASSERT_EQ(lists.tables.size(), 23u);
    EXPECT_TRUE(lists.tables[0].names.isEmpty());
    EXPECT_EQ(lists.tables[1].names, QStringList({"Quill (GUL)", "Walker (FOX)"}));
    EXPECT_EQ(lists.tables[1].values, QStringList({"10", "0"}));
    EXPECT_EQ(lists.tables[18].values, QStringList({"2", "1"})); // games
    // AVG .300, SLG 7/10, OBP 5/13, OPS 7/10 + 5/13 = 141/130 = 1.0846...
    EXPECT_EQ(lists.tables[19].values, QStringList({".300", ".000"}));
    EXPECT_EQ(lists.tables[20].values, QStringList({".700", ".000"}));
    // Walker's two walks in two plate appearances give 1.000, which ranks above Quill's 5/13.
    EXPECT_EQ(lists.tables[21].names, QStringList({"Walker (FOX)", "Quill (GUL)"}));
    EXPECT_EQ(lists.tables[21].values, QStringList({"1.000", ".385"}));
    // OPS is OBP + SLG also without at-bats.
    EXPECT_EQ(lists.tables[22].values, QStringList({"1.085", "1.000"}));
}

TEST_F(TopFiveLeagueTest, AtBatMinimumRoundsHalfUp) {
    const PlayerPtr fifteen = league.addPlayer(gulls, "Ada", "Fifteen");
    const PlayerPtr sixteen = league.addPlayer(gulls, "Bo", "Sixteen");
    league.addHitting(opener, fifteen, {.ab = 15, .h = 9});
    league.addHitting(opener, sixteen, {.ab = 16, .h = 1});
    // A minimum of 5 games means 16 at-bats: Fifteen's .600 over 15 at-bats is left out of the
    // rate tables 19 to 22.
    const TopFiveLists lists = run(TopFiveMode::Hitters, TopFiveRowKind::Players, 5);
    for (int table = 19; table <= 22; ++table)
        EXPECT_EQ(lists.tables[table].names, QStringList({"Sixteen (GUL)"})) << table;
    EXPECT_EQ(lists.tables[1].names.size(), 2); // counting lists have no qualifier
}

TEST_F(TopFiveLeagueTest, PitchingTotalsInOutsAndQualityStarts) {
    const PlayerPtr hollis = league.addPlayer(gulls, "Cy", "Hollis", 1);
    // 6.2 + 2.1 + 5.2 innings are 20 + 7 + 17 = 44 outs, shown as 14.2 innings; only the first and
    // third lines are starts.
    league.addPitching(opener, hollis, {.ip = 6.2f, .h = 5, .er = 3, .w = 1, .gs = 1});
    league.addPitching(second, hollis, {.ip = 2.1f, .h = 1, .bb = 1});
    league.addPitching(fifth, hollis, {.ip = 5.2f, .er = 1, .gs = 1});
    const PlayerPtr batter = league.addPlayer(gulls, "Al", "Batter"); // not a pitcher: not listed
    league.addPitching(fifth, batter, {.ip = 1.0f});

    const TopFiveLists lists = run(TopFiveMode::Pitchers);
    ASSERT_EQ(lists.tables.size(), 24u);
    EXPECT_EQ(lists.tables[1].names, QStringList({"Hollis (GUL)"}));
    EXPECT_EQ(lists.tables[1].values, QStringList({inningsText(14.2f)}));
    EXPECT_EQ(lists.tables[20].values, QStringList({"3"})); // appearances
    EXPECT_EQ(lists.tables[23].values, QStringList({"1"})); // 6.2 with 3 ER starts; 5.2 does not
    // 4 ER in 44 outs: 108/44 = 2.4545 -> 2.45; (6 H + 1 BB) × 3 / 44 = 0.477 -> 0.48
    EXPECT_EQ(lists.tables[21].values, QStringList({"2.45"}));
    EXPECT_EQ(lists.tables[22].values, QStringList({"0.48"}));
}

TEST_F(TopFiveLeagueTest, EraAndWhipRoundExactlyAndNeedAnOut) {
    const PlayerPtr even = league.addPlayer(gulls, "Ed", "Even", 1);
    // Even has no hits or walks, so he leads WHIP at 0.00; Half has no earned runs, so he leads
    // ERA.
    league.addPitching(opener, even, {.ip = 30.0f, .er = 7}); // 7 × 27 / 90 = 2.1
    const PlayerPtr half = league.addPlayer(gulls, "Hal", "Half", 1);
    // 1.275 lies exactly on a half, so the expected "1.28" demands rounding the exact ratio half
    // up.
    league.addPitching(opener, half, {.ip = 13.1f, .h = 15, .bb = 2}); // 17 × 3 / 40 = 1.275
    const PlayerPtr none = league.addPlayer(foxes, "No", "Outs", 1);
    // Zero outs: this pitcher is absent from the ERA and WHIP tables but still counted in table 5,
    // which lists three names.
    league.addPitching(opener, none, {.ip = 0.0f, .h = 3, .er = 3});

    const TopFiveLists lists = run(TopFiveMode::Pitchers);
    EXPECT_EQ(lists.tables[21].names, QStringList({"Half (GUL)", "Even (GUL)"}));
    EXPECT_EQ(lists.tables[21].values, QStringList({"0.00", "2.10"}));
    EXPECT_EQ(lists.tables[22].names, QStringList({"Even (GUL)", "Half (GUL)"}));
    EXPECT_EQ(lists.tables[22].values, QStringList({"0.00", "1.28"}));
    EXPECT_EQ(lists.tables[5].names.first(), QStringLiteral("Even (GUL)")); // counted all the same
    EXPECT_EQ(lists.tables[5].names.size(), 3);
}

TEST_F(TopFiveLeagueTest, InningsMinimumComparesOuts) {
    const PlayerPtr short_ = league.addPlayer(gulls, "Sy", "Short", 1);
    league.addPitching(opener, short_, {.ip = 49.2f});
    const PlayerPtr enough = league.addPlayer(gulls, "Ed", "Enough", 1);
    league.addPitching(opener, enough, {.ip = 50.0f});
    // With 50 games, the ERA table needs 50 innings, that is 150 outs; 49.2 innings is 149 outs
    // and is left out.
    const TopFiveLists lists = run(TopFiveMode::Pitchers, TopFiveRowKind::Players, 50);
    EXPECT_EQ(lists.tables[21].names, QStringList({"Enough (GUL)"}));
}

TEST_F(TopFiveLeagueTest, EraTiedAtTheCutComparesShownValues) {
    // Twelve pitchers at 0.00 to 0.11, then ERAs of 3.447 (shows 3.45), 3.456, 3.456 and 3.4615 (all
    // three show 3.46): the fifteenth place is shared by the three rows that show 3.46.
    for (int i = 0; i < 12; ++i) {
        const PlayerPtr p = league.addPlayer(gulls, "P", QStringLiteral("Low%1").arg(i), 1);
        // 900 innings are 2700 outs, so i earned runs give an ERA of i/100: 0.00 to 0.11.
        league.addPitching(opener, p, {.ip = 900.0f, .er = i});
    }
    const struct {
        const char* name;
        float ip;
        qint64 er;
    } rest[] = {
        {"Below", 1000.0f, 383}, {"EqualA", 1000.0f, 384}, {"EqualB", 1000.0f, 384}, {"Above", 1001.0f, 385}};
    for (const auto& r : rest) {
        const PlayerPtr p = league.addPlayer(gulls, "P", r.name, 1);
        league.addPitching(opener, p, {.ip = r.ip, .er = r.er});
    }
    // By exact value, Above ranks last. Below (3.447) is thirteenth, and the fifteenth place is
    // decided on the shown text "3.46", so EqualA, EqualB and Above form the tie row: 12 + 1 names
    // plus the tie row make 14 entries.
    const LeaderList era = run(TopFiveMode::Pitchers).tables[21];
    ASSERT_EQ(era.names.size(), 14);
    EXPECT_EQ(era.names[12], QStringLiteral("Below (GUL)"));
    EXPECT_EQ(era.values[12], QStringLiteral("3.45"));
    EXPECT_EQ(era.names.last(), QStringLiteral("3 players tied with 3.46"));
    EXPECT_EQ(era.values.last(), QStringLiteral("3.46"));
}

TEST_F(TopFiveLeagueTest, TeamRowsSumTheirPlayersAndQualifyByDecisions) {
    const PlayerPtr quill = league.addPlayer(gulls, "Ada", "Quill");
    const PlayerPtr tarn = league.addPlayer(gulls, "Cal", "Tarn");
    const PlayerPtr pike = league.addPlayer(foxes, "Di", "Pike");
    league.addHitting(opener, quill, {.ab = 4, .h = 2});
    league.addHitting(opener, tarn, {.ab = 4, .h = 1});
    league.addHitting(second, quill, {.ab = 3, .h = 1});
    league.addHitting(fifth, tarn, {.ab = 5, .h = 2});
    // Pike alone gives the Foxes 30 AB in one game.
    league.addHitting(opener, pike, {.ab = 30, .h = 10});
    const PlayerPtr hollis = league.addPlayer(gulls, "Cy", "Hollis", 1);
    const PlayerPtr vance = league.addPlayer(foxes, "Vi", "Vance", 1);
    // Hollis's first two 9-inning starts allow at most 3 ER and count as quality starts; the third
    // allows 5 ER and is not a start. Vance pitched 9 innings with 3 ER without a start, so the
    // Foxes have none.
    league.addPitching(opener, hollis, {.ip = 9.0f, .er = 1, .w = 1, .gs = 1});
    league.addPitching(second, hollis, {.ip = 9.0f, .er = 2, .w = 1, .gs = 1});
    league.addPitching(fifth, hollis, {.ip = 9.0f, .er = 5, .l = 1});
    league.addPitching(opener, vance, {.ip = 9.0f, .er = 3, .l = 1});

    // Team rows qualify by decisions: with 3 games, the Gulls' 2 wins and 1 loss qualify, while
    // the Foxes' single loss does not, so their .333 is absent from the average table.
    const TopFiveLists hitting = run(TopFiveMode::Hitters, TopFiveRowKind::Teams, 3);
    EXPECT_EQ(hitting.tables[1].names, QStringList({"Foxes (FOX)", "Gulls (GUL)"}));
    EXPECT_EQ(hitting.tables[1].values, QStringList({"30", "16"}));
    EXPECT_EQ(hitting.tables[18].values, QStringList({"3", "1"})); // distinct game numbers 1, 2, 5
    // Gulls: 3 decisions reach 3 games, 16 AB reach round-half-up(9.3) = 9; Foxes have 1 decision.
    EXPECT_EQ(hitting.tables[19].names, QStringList({"Gulls (GUL)"}));
    EXPECT_EQ(hitting.tables[19].values, QStringList({".375"}));

    const TopFiveLists pitching = run(TopFiveMode::Pitchers, TopFiveRowKind::Teams, 3);
    EXPECT_EQ(pitching.tables[20].values, QStringList({"3", "1"})); // w + l
    EXPECT_EQ(pitching.tables[23].values, QStringList({"2", "0"}));
    EXPECT_EQ(pitching.tables[21].names, QStringList({"Gulls (GUL)"}));
    // 8 ER × 27 / 81 outs = 2.666…, shown "2.67".
    EXPECT_EQ(pitching.tables[21].values, QStringList({"2.67"})); // 8 ER in 27 innings

    const TopFiveLists alOnly = run(TopFiveMode::Hitters, TopFiveRowKind::Teams, 0, QStringLiteral("al"));
    EXPECT_EQ(alOnly.tables[1].names, QStringList({"Gulls (GUL)"}));
}

TEST_F(TopFiveLeagueTest, LeagueFilterKeepsTheLeaguesPlayersPitchersIncluded) {
    const PlayerPtr quill = league.addPlayer(gulls, "Ada", "Quill");
    const PlayerPtr hollis = league.addPlayer(gulls, "Cy", "Hollis", 1);
    const PlayerPtr pike = league.addPlayer(foxes, "Di", "Pike");
    for (const PlayerPtr& p : {quill, hollis, pike})
        league.addHitting(opener, p, {.ab = 3});
    // Filtering by league follows the player's team; Hollis's pitcher mark does not remove him
    // from the hitting lists.
    const TopFiveLists nl = run(TopFiveMode::Hitters, TopFiveRowKind::Players, 0, QStringLiteral("nl"));
    EXPECT_EQ(nl.tables[1].names, QStringList({"Pike (FOX)"}));
    const TopFiveLists al = run(TopFiveMode::Hitters, TopFiveRowKind::Players, 0, QStringLiteral("al"));
    // Both players have 3 at-bats; the expected order is the order in which they were added.
    EXPECT_EQ(al.tables[1].names, QStringList({"Quill (GUL)", "Hollis (GUL)"}));
}

TEST_F(TopFiveLeagueTest, NoLinesOfTheModeGiveEmptyTables) {
    const PlayerPtr hollis = league.addPlayer(gulls, "Cy", "Hollis", 1);
    league.addPitching(opener, hollis, {.ip = 9.0f});
    // Only pitching lines exist, so hitter mode still gives all 23 tables, each empty.
    const TopFiveLists lists = run(TopFiveMode::Hitters);
    ASSERT_EQ(lists.tables.size(), 23u);
    for (const LeaderList& list : lists.tables)
        EXPECT_TRUE(list.names.isEmpty() && list.values.isEmpty());
}

TEST_F(TopFiveLeagueTest, RateListsShowFifteenWithoutTieRow) {
    for (int i = 0; i < 20; ++i) {
        const PlayerPtr p =
            league.addPlayer(gulls, "P", QStringLiteral("H%1").arg(i, 2, 10, QLatin1Char('0')));
        league.addHitting(opener, p, {.ab = 10, .h = 3});
        const PlayerPtr q = league.addPlayer(gulls, "Q", QStringLiteral("Arm%1").arg(i), 1);
        league.addPitching(opener, q, {.ip = 5.0f});
    }
    const TopFiveLists hitting = run(TopFiveMode::Hitters);
    EXPECT_EQ(hitting.tables[19].names.size(), 15);
    EXPECT_EQ(hitting.tables[19].names.last(), QStringLiteral("H14 (GUL)"));
    const TopFiveLists pitching = run(TopFiveMode::Pitchers);
    // Twenty equal innings totals still show fifteen names with no tie row, while table 2, all
    // zero, collapses into the tie row.
    EXPECT_EQ(pitching.tables[1].names.size(), 15); // innings: no tie row
    EXPECT_EQ(pitching.tables[2].names, QStringList({"20 players tied with 0"}));
}

// Pages showing the same season share its records with the run: the totals land in the rows only.
TEST(TopFiveSharedSeason, ComputingLeavesTheRecordsAsTheyWere) {
    const TestLeague league = TestLeague::twoLeagues();
    const SharedSeasonRecords season = sharedLoadedSeasonOf(league);
    // A copy taken before the run, since the records are shared and a pointer would follow any
    // change.
    const Player before = *season->players.front();
    for (const TopFiveMode mode : {TopFiveMode::Hitters, TopFiveMode::Pitchers}) {
        TopFiveRequest request;
        request.season = season;
        request.mode = mode;
        request.rowKind = TopFiveRowKind::Teams;
        // A non-empty team table shows the totals were computed, so an unchanged player record is
        // meaningful.
        EXPECT_FALSE(computeLists(request).tables[1].names.isEmpty());
    }
    const Player& after = *season->players.front();
    EXPECT_EQ(after.teamAbbr, before.teamAbbr);
    EXPECT_EQ(after.hitting, before.hitting);
    // Compares the values inside the hitting and pitching records, since an equal pointer alone
    // would not show that their contents were left alone.
    EXPECT_EQ(after.hitting ? after.hitting->ab : 0, before.hitting ? before.hitting->ab : 0);
    EXPECT_EQ(after.pitching ? after.pitching->ip : 0, before.pitching ? before.pitching->ip : 0);
}

TEST(TopFiveColumnTitles, FollowTheMode) {
    // These counts match the table counts that the league tests assert for each mode.
    EXPECT_EQ(columnTitles(TopFiveMode::Hitters).size(), 23);
    EXPECT_EQ(columnTitles(TopFiveMode::Hitters)[22], QStringLiteral("OPS*"));
    EXPECT_EQ(columnTitles(TopFiveMode::Pitchers).size(), 24);
    EXPECT_EQ(columnTitles(TopFiveMode::Pitchers)[1], QStringLiteral("IP"));
    EXPECT_EQ(columnTitles(TopFiveMode::Pitchers)[23], QStringLiteral("QS"));
}

} // namespace
