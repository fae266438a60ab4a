#include "DataScalingEngine.h"

#include "CaseNames.h"
#include "Support/QStringPrinter.h"
#include "TestLeague.h"

#include <gtest/gtest.h>

namespace {

using CaseNames::PrintTo;

TEST(DataScalingEngine, HitterSumsAndRatesOfOnePlayer) {
    const TestLeague league = TestLeague::twoLeagues();
    const PlayerPtr quill = league.players[0];
    const HitterSums sums = scalingHitterSums(quill->ID, league.hitting);
    EXPECT_EQ(sums.totals.ab, 7);
    EXPECT_EQ(sums.totals.h, 3);
    EXPECT_EQ(sums.totals.g, 2);
    EXPECT_EQ(threeDecimalText(sums.rates.avg), QStringLiteral(".429"));
    EXPECT_EQ(threeDecimalText(sums.rates.ops), QStringLiteral("1.357"));
    const HitterSums none = scalingHitterSums(QStringLiteral("NOBODY"), league.hitting);
    EXPECT_EQ(none.totals.g, 0);
    EXPECT_EQ(threeDecimalText(none.rates.avg), QStringLiteral(".000")); // no at-bat: .000, as shown
}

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
        league.addPitching(league.addGame(number, QDate(1927, 5, int(number)), a, b), p, counts);
    }
    const PitcherSums sums = scalingPitcherSums(p->ID, league.pitching);
    EXPECT_FLOAT_EQ(sums.totals.ip, c.ip);
    EXPECT_EQ(sums.totals.qs, c.qs);
    EXPECT_EQ(sums.totals.g, qint64(c.lines.size()));
    EXPECT_EQ(twoDecimalText(sums.rates.era), c.era);
}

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

INSTANTIATE_TEST_SUITE_P(
    DataScaling, TargetTest,
    testing::Values(TargetCase{"Whole", "600", 600, 1800}, TargetCase{"TwoThirds", "45.2", std::nullopt, 137},
                    TargetCase{"ThirdsDigitAboveTwo", "45.3", std::nullopt, std::nullopt},
                    TargetCase{"Fraction", "600.7", std::nullopt, std::nullopt},
                    TargetCase{"Zero", "0", std::nullopt, std::nullopt},
                    TargetCase{"Negative", "-5", std::nullopt, std::nullopt},
                    TargetCase{"Text", "abc", std::nullopt, std::nullopt},
                    TargetCase{"Empty", "", std::nullopt, std::nullopt}),
    [](const auto& info) { return std::string(info.param.label); });

struct ScaleCase {
    const char* label;
    qint64 count, target, base, expected;
};
class ScaledCountTest : public testing::TestWithParam<ScaleCase> {};

TEST_P(ScaledCountTest, TruncatesTowardZero) {
    const ScaleCase& c = GetParam();
    EXPECT_EQ(scaledCount(c.count, c.target, c.base), c.expected);
}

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

} // namespace
