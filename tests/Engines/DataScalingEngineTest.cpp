/*
 * Tests the scaling engine, which sums one player's hitting or pitching lines, reads a target of
 * at-bats or innings from typed text, and projects each total to that target as count × target /
 * base, truncated toward zero. Innings are handled as outs, the digit after the point counting
 * thirds, so 45.2 is 45 × 3 + 2 = 137 outs. Most cases build a small TestLeague of their own. The
 * field-text functions show the totals in field order, the projected totals when given a usable
 * target, and the plain totals when the target is refused.
 */
#include "DataScalingEngine.h"

#include "CaseNames.h"
#include "Support/QStringPrinter.h"
#include "TestLeague.h"

#include <gtest/gtest.h>

namespace {

using CaseNames::PrintTo;

// Quill has 7 at-bats and 3 hits over two games: 3 / 7 = 0.4286, shown as .429.
TEST(DataScalingEngine, HitterSumsAndRatesOfOnePlayer) {
    const TestLeague league = TestLeague::twoLeagues();
    const PlayerPtr quill = league.players[0];
    const HitterSums sums = scalingHitterSums(quill->ID, league.hitting);
    EXPECT_EQ(sums.totals.ab, 7);
    EXPECT_EQ(sums.totals.h, 3);
    EXPECT_EQ(sums.totals.g, 2);
    EXPECT_EQ(threeDecimalText(sums.rates.avg), QStringLiteral(".429"));
    EXPECT_EQ(threeDecimalText(sums.rates.ops), QStringLiteral("1.357"));
    // An ID with no lines gives zero games and an average of .000, not an error.
    const HitterSums none = scalingHitterSums(QStringLiteral("NOBODY"), league.hitting);
    EXPECT_EQ(none.totals.g, 0);
    EXPECT_EQ(threeDecimalText(none.rates.avg), QStringLiteral(".000")); // no at-bat: .000, as shown
}

// Innings are given in thirds notation, the ERA as the text twoDecimalText produces.
struct PitchingCase {
    const char* label;
    std::vector<PitchingCounts> lines;
    float ip;
    qint64 qs;
    QString era;
};
class PitcherSumsTest : public testing::TestWithParam<PitchingCase> {};

TEST_P(PitcherSumsTest, AddsInningsAsOutsAndCountsQualityStarts) {
    const PitchingCase& c = GetParam();
    TestLeague league;
    const TeamPtr a = league.addTeam(QStringLiteral("A"), QStringLiteral("Aces"));
    const TeamPtr b = league.addTeam(QStringLiteral("B"), QStringLiteral("Bees"));
    const PlayerPtr p = league.addPlayer(a, QStringLiteral("Pat"), QStringLiteral("Arm"), 1);
    qint64 number = 0;
    for (const PitchingCounts& counts : c.lines) {
        ++number;
        // Each line gets its own game, numbered from 1 and dated by that number, so no two lines
        // share a game.
        league.addPitching(league.addGame(number, QDate(1927, 5, int(number)), a, b), p, counts);
    }
    const PitcherSums sums = scalingPitcherSums(p->ID, league.pitching);
    EXPECT_FLOAT_EQ(sums.totals.ip, c.ip);
    EXPECT_EQ(sums.totals.qs, c.qs);
    EXPECT_EQ(sums.totals.g, qint64(c.lines.size()));
    EXPECT_EQ(twoDecimalText(sums.rates.era), c.era);
}

// ThirdsCarry: 6.2 + 6.1 are 20 + 19 = 39 outs, which is 13.0 innings, and 3 earned runs × 9 / 13
// = 2.077 gives 2.08. ThirdsStayThirds: 40 outs are 13 1/3, shown as 13.1.
INSTANTIATE_TEST_SUITE_P(
    DataScaling, PitcherSumsTest,
    testing::Values(
        PitchingCase{"ThirdsCarry", {{.ip = 6.2f, .er = 2}, {.ip = 6.1f, .er = 1}}, 13.0f, 0, "2.08"},
        PitchingCase{"ThirdsStayThirds", {{.ip = 6.2f}, {.ip = 6.2f}}, 13.1f, 0, "0.00"},
        PitchingCase{"QualityStartsOnlyForLongGoodStarts",
                     {{.ip = 6.0f, .er = 3, .gs = 1},
                      {.ip = 6.2f, .er = 2, .gs = 1},
                      {.ip = 5.2f, .er = 0, .gs = 1},
                      {.ip = 6.0f, .er = 4, .gs = 1},
                      {.ip = 7.0f, .er = 0, .gs = 0}},
                     31.1f,
                     2,
                     "2.59"},
        PitchingCase{"NoOutHasNoEra", {{.ip = 0.0f, .er = 2}}, 0.0f, 0, "-"}),
    [](const auto& info) { return std::string(info.param.label); });

// nullopt means the text is refused as that kind of target.
struct TargetCase {
    const char* label;
    QString text;
    std::optional<qint64> hitting;
    std::optional<qint64> pitchingOuts;
};
class TargetTest : public testing::TestWithParam<TargetCase> {};

TEST_P(TargetTest, ReadsOnlyWholeAtBatsAndTrueInnings) {
    const TargetCase& c = GetParam();
    EXPECT_EQ(hittingTarget(c.text), c.hitting);
    EXPECT_EQ(pitchingTargetOuts(c.text), c.pitchingOuts);
}

// "600" reads as 600 at-bats and 600 × 3 = 1800 outs. "45.2" is not whole, so it is refused as
// at-bats, but as innings it is 137 outs. 9999 is the largest value accepted, 29997 outs; 10000
// and 9999.1 are refused, as are zero, negatives, words and empty text.
INSTANTIATE_TEST_SUITE_P(
    DataScaling, TargetTest,
    testing::Values(TargetCase{"Whole", "600", 600, 1800}, TargetCase{"TwoThirds", "45.2", std::nullopt, 137},
                    TargetCase{"ThirdsDigitAboveTwo", "45.3", std::nullopt, std::nullopt},
                    TargetCase{"Fraction", "600.7", std::nullopt, std::nullopt},
                    TargetCase{"Largest", "9999", 9999, 29997},
                    TargetCase{"LargestInnings", "9999.0", std::nullopt, 29997},
                    TargetCase{"AboveLargest", "10000", std::nullopt, std::nullopt},
                    TargetCase{"InningsAboveLargest", "9999.1", std::nullopt, std::nullopt},
                    TargetCase{"Zero", "0", std::nullopt, std::nullopt},
                    TargetCase{"Negative", "-5", std::nullopt, std::nullopt},
                    TargetCase{"Text", "abc", std::nullopt, std::nullopt},
                    TargetCase{"Empty", "", std::nullopt, std::nullopt}),
    [](const auto& info) { return std::string(info.param.label); });

// expected is count × target / base, truncated toward zero.
struct ScaleCase {
    const char* label;
    qint64 count, target, base, expected;
};
class ScaledCountTest : public testing::TestWithParam<ScaleCase> {};

TEST_P(ScaledCountTest, TruncatesTowardZero) {
    const ScaleCase& c = GetParam();
    EXPECT_EQ(scaledCount(c.count, c.target, c.base), c.expected);
}

// 25 × 600 / 400 = 37.5 gives 37; 50 × 600 / 137 = 218.98 gives 218; 7 × 600 / 137 = 30.66 gives
// 30. A base of 0 returns the count unchanged, and kMost × 3 stops at kMost.
INSTANTIATE_TEST_SUITE_P(DataScaling, ScaledCountTest,
                         testing::Values(ScaleCase{"DoublesToSixHundredAtBats", 25, 600, 400, 37},
                                         ScaleCase{"GamesToSixHundredAtBats", 100, 600, 400, 150},
                                         // 45 2/3 innings are 137 outs; 200 innings 600 outs.
                                         ScaleCase{"StrikeoutsOverTrueInnings", 50, 600, 137, 218},
                                         ScaleCase{"SevenOverTrueInnings", 7, 600, 137, 30},
                                         ScaleCase{"ZeroStaysZero", 0, 600, 137, 0},
                                         ScaleCase{"NoBase", 9, 600, 0, 9},
                                         ScaleCase{"Clamped", std::numeric_limits<qint64>::max(), 3, 1,
                                                   std::numeric_limits<qint64>::max()}),
                         [](const auto& info) { return std::string(info.param.label); });

TEST(DataScalingEngine, ListsPlayersByPitcherFlag) {
    TestLeague league;
    const TeamPtr a = league.addTeam(QStringLiteral("A"), QStringLiteral("Aces"));
    const TeamPtr b = league.addTeam(QStringLiteral("B"), QStringLiteral("Bees"));
    const PlayerPtr hitter = league.addPlayer(a, QStringLiteral("Hal"), QStringLiteral("Bat"), 0);
    const PlayerPtr pitcher = league.addPlayer(a, QStringLiteral("Pat"), QStringLiteral("Arm"), 1);
    // Only flags 0 and 1 select a table, so flag 2 shows the player appears in neither list.
    league.addPlayer(a, QStringLiteral("Odd"), QStringLiteral("Flag"), 2); // listed in neither table
    const GamePtr game = league.addGame(1, QDate(1927, 5, 1), a, b);
    league.addHitting(game, hitter, {.ab = 4, .h = 1});
    league.addHitting(game, pitcher, {.ab = 2, .h = 1});
    league.addPitching(game, pitcher, {.ip = 9.0f, .so = 5});

    const auto lastNamesOf = [](const auto& rows) {
        QStringList names;
        for (const auto& row : rows)
            names.append(row.player->lastName);
        return names;
    };
    // Passing true adds the pitchers after the hitters, in the order the players were added.
    EXPECT_EQ(lastNamesOf(scalingHitterRows(league.players, league.hitting, false)), QStringList({"Bat"}));
    const auto withPitchers = scalingHitterRows(league.players, league.hitting, true);
    EXPECT_EQ(lastNamesOf(withPitchers), QStringList({"Bat", "Arm"}));
    EXPECT_EQ(withPitchers[1].sums.totals.ab, 2); // a pitcher's own hitting lines
    const auto pitchers = scalingPitcherRows(league.players, league.pitching);
    EXPECT_EQ(lastNamesOf(pitchers), QStringList({"Arm"}));
    EXPECT_EQ(pitchers[0].sums.totals.so, 5);
}

struct TargetReadingCase {
    const char* label;
    bool pitching;
    QString text;
    qint64 units;
    QString typed;
    // Only the start of the error text is compared, so a refusal's wording can continue freely.
    QString errorStart; // empty: usable
};
class TargetReadingTest : public testing::TestWithParam<TargetReadingCase> {};

TEST_P(TargetReadingTest, KeepsTheTypedTextAndSaysWhyARefusal) {
    const TargetReadingCase& c = GetParam();
    const ScalingTarget target = c.pitching ? readPitchingTarget(c.text) : readHittingTarget(c.text);
    // An empty errorStart means the target should be usable; left(0) is empty, so the last check
    // then always passes.
    EXPECT_EQ(target.usable(), c.errorStart.isEmpty());
    EXPECT_EQ(target.units, c.units);
    EXPECT_EQ(target.typed, c.typed);
    EXPECT_EQ(target.error.left(c.errorStart.size()), c.errorStart) << target.error.toStdString();
}

// " 600 " is kept trimmed. Refused targets keep 0 units but keep the typed text. "45.10" is
// refused for having two fraction digits, even though "45.1" would be read as thirds.
INSTANTIATE_TEST_SUITE_P(
    DataScaling, TargetReadingTest,
    testing::Values(TargetReadingCase{"AtBats", false, " 600 ", 600, "600", ""},
                    TargetReadingCase{"AtBatsWithFraction", false, "600.7", 0, "600.7", "Type the at-bats"},
                    TargetReadingCase{"Innings", true, "200", 600, "200", ""},
                    TargetReadingCase{"InningsWithThirds", true, "45.2", 137, "45.2", ""},
                    TargetReadingCase{"ThirdsDigitAboveTwo", true, "45.3", 0, "45.3", "Use .1 for 1/3"},
                    TargetReadingCase{"TwoFractionDigits", true, "45.10", 0, "45.10", "Use .1 for 1/3"},
                    TargetReadingCase{"NoInnings", true, "0.0", 0, "0.0", "Type the innings"},
                    TargetReadingCase{"InningsAsText", true, "lots", 0, "lots", "Type the innings"}),
    [](const auto& info) { return std::string(info.param.label); });

TEST(DataScalingEngine, HittingFieldsShowTotalsInFieldOrderAndProjectThem) {
    Hitter totals;
    // Every count different, so a field showing the wrong count shows.
    totals.ab = 400, totals.r = 61, totals.h = 120, totals.rbi = 73, totals.dou = 25, totals.tri = 3;
    totals.hr = 14, totals.bb = 41, totals.so = 77, totals.e = 5, totals.hbp = 2, totals.dp = 9;
    totals.sf = 4, totals.sac = 6, totals.sb = 11, totals.cs = 7, totals.pb = 1, totals.g = 100;
    // Totals come out in field order, games last.
    EXPECT_EQ(hittingFieldTexts(totals), QStringList({"400", "61", "120", "73", "25", "3", "14", "41", "77",
                                                      "5", "2", "9", "4", "6", "11", "7", "1", "100"}));
    // Factor 1.5, truncated toward zero: 2B 37.5 -> 37; G is projected too.
    EXPECT_EQ(hittingFieldTexts(totals, readHittingTarget(QStringLiteral("600"))),
              QStringList({"600", "91", "180", "109", "37", "4", "21", "61", "115", "7", "3", "13", "6", "9",
                           "16", "10", "1", "150"}));
    // A refused target leaves the totals.
    EXPECT_EQ(hittingFieldTexts(totals, readHittingTarget(QStringLiteral("600.7"))),
              hittingFieldTexts(totals));
}

TEST(DataScalingEngine, PitchingFieldsProjectOverTrueInnings) {
    PitcherSums sums;
    Pitcher& t = sums.totals;
    // The outs are set directly, apart from ip, because projection divides by the outs and not by
    // the shown 45.2.
    sums.outs = 137; // 45 2/3 innings
    t.ip = 45.2f;
    t.h = 40, t.bb = 12, t.so = 50, t.er = 7, t.r = 9, t.hr = 3, t.wp = 2, t.hbp = 1, t.e = 0, t.balks = 1;
    t.w = 4, t.l = 2, t.hld = 0, t.sv = 0, t.bs = 0, t.gs = 8, t.cg = 1, t.sh = 1, t.qs = 5, t.g = 8;
    EXPECT_EQ(pitchingFieldTexts(sums),
              QStringList({"45.2", "40", "12", "50", "7", "9", "3", "2", "1", "0", "1",
                           "4",    "2",  "0",  "0",  "0", "8", "1", "1", "5", "8"}));
    // 200 innings over 45 2/3: 50 strikeouts become 218 (not 221, as over a base of 45.2).
    EXPECT_EQ(pitchingFieldTexts(sums, readPitchingTarget(QStringLiteral("200"))),
              QStringList({"200", "175", "52", "218", "30", "39", "13", "8", "4",  "0", "4",
                           "17",  "8",   "0",  "0",   "0",  "35", "4",  "4", "21", "35"}));
    // To its own innings: the totals again, the target as typed.
    EXPECT_EQ(pitchingFieldTexts(sums, readPitchingTarget(QStringLiteral("45.2"))), pitchingFieldTexts(sums));
    // A default PitcherSums has zero outs, so as in the NoBase scaling case a projection leaves
    // every field as it was.
    PitcherSums none;
    EXPECT_EQ(pitchingFieldTexts(none).first(), QStringLiteral("0.0"));
    EXPECT_EQ(pitchingFieldTexts(none, readPitchingTarget(QStringLiteral("200"))), pitchingFieldTexts(none));
}

} // namespace
