/*
 * Checks the rate helpers from StatRates.h with googletest, mostly as parameterized tables. Each
 * row feeds a Ratio, Hitter or Pitcher totals, or a float innings value into a helper, then
 * compares the text or out count that comes back. Rates are turned into text by threeDecimalText
 * or twoDecimalText, so most expectations are the strings a stat table would show. The cases aim
 * at exact halves built from integer counts. Separate tests cover locale, the innings and outs
 * round trip, winning percentage, and sorting, where missing rates go last in both directions.
 */
#include "StatRates.h"

#include "CaseNames.h"
#include "Support/QStringPrinter.h"

#include <QLocale>
#include <algorithm>
#include <gtest/gtest.h>
#include <limits>
#include <vector>

namespace {

using CaseNames::PrintTo;

// ---- texts --------------------------------------------------------------------------------------

struct TextCase {
    // Becomes the test name through the lambda passed to each suite, so it may hold only letters,
    // digits and underscores.
    const char* label;
    // Written as {numerator, denominator}, so {5, 16} is 0.3125. An empty {} is a rate that does
    // not exist, and it prints as "-".
    Ratio rate;
    QString three; // threeDecimalText
    QString two;   // twoDecimalText
};
class RateTextTest : public testing::TestWithParam<TextCase> {};

// 51/40 is exactly 1.275, but as a double it sits just below the half. Expecting "1.28" therefore
// checks that the tie is settled on the exact fraction.
TEST_P(RateTextTest, RoundsHalfAwayFromZeroFromTheIntegers) {
    const TextCase& c = GetParam();
    EXPECT_EQ(threeDecimalText(c.rate), c.three);
    EXPECT_EQ(twoDecimalText(c.rate), c.two);
}

// Three-decimal texts drop the leading zero below one, but a negative keeps it ("-0.313").
// Two-decimal texts keep it. -4/10000 rounds to zero and loses its sign. 9996/10000 reaches
// "1.000", while .9994 stays ".999". 9e18/3 puts a numerator near the qint64 limit.
INSTANTIATE_TEST_SUITE_P(
    StatRates, RateTextTest,
    testing::Values(
        TextCase{"FiveForSixteenIsHalfAtTheFourthPlace", {5, 16}, ".313", "0.31"},
        TextCase{"NineOfSixteenStandings", {9, 16}, ".563", "0.56"},
        TextCase{"ExactlyOnePointTwoSevenFive", {51, 40}, "1.275", "1.28"},
        TextCase{"JustBelowOne", {9996, 10000}, "1.000", "1.00"},
        TextCase{"StaysBelowOne", {9994, 10000}, ".999", "1.00"}, TextCase{"Zero", {0, 7}, ".000", "0.00"},
        TextCase{"Whole", {3, 1}, "3.000", "3.00"}, TextCase{"TenAndMore", {125, 10}, "12.500", "12.50"},
        TextCase{"OneThird", {1, 3}, ".333", "0.33"}, TextCase{"TwoThirds", {2, 3}, ".667", "0.67"},
        TextCase{"NegativeKeepsItsZero", {-5, 16}, "-0.313", "-0.31"},
        TextCase{"NegativeRoundsToZero", {-4, 10000}, ".000", "0.00"}, TextCase{"DoesNotExist", {}, "-", "-"},
        TextCase{"HugeCounts",
                 {9'000'000'000'000'000'000, 3},
                 "3000000000000000000.000",
                 "3000000000000000000.00"}),
    [](const auto& info) { return std::string(info.param.label); });

// German uses a comma as its decimal separator, so a point here shows the texts ignore the default
// locale. EXPECT does not return on failure, so the restore below still runs.
TEST(StatRateTexts, UseAPointWhateverTheLocale) {
    // A default-constructed QLocale copies the current default, which is what gets restored.
    const QLocale saved;
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    EXPECT_EQ(threeDecimalText({3, 10}), ".300");
    EXPECT_EQ(twoDecimalText({27, 10}), "2.70");
    QLocale::setDefault(saved);
}

// Scales by ten to the given places and rounds half away from zero: 51/40 × 100 = 127.5 → 128, and
// 5/16 × 1000 = 312.5 → 313, mirrored for the negative. A missing rate yields 0.
TEST(StatRateTexts, RoundedUnitsAreTheDigitsShown) {
    EXPECT_EQ(roundedUnits({51, 40}, 2), 128);
    EXPECT_EQ(roundedUnits({5, 16}, 3), 313);
    EXPECT_EQ(roundedUnits({-5, 16}, 3), -313);
    EXPECT_EQ(roundedUnits({}, 3), 0);
    // Two rates that show the same text rank as equal.
    EXPECT_EQ(roundedUnits({1, 3}, 3), roundedUnits({333, 1000}, 3));
}

// ---- hitting ------------------------------------------------------------------------------------

struct HittingCase {
    const char* label;
    // Per the expected texts, SLG is bases over ab, with h − dou − tri − hr singles, and OBP is (h
    // + bb + hbp) / (ab + bb + hbp + sf).
    qint64 ab, h, dou, tri, hr, bb, hbp, sf;
    QStringList texts; // AVG, SLG, OBP, OPS
};
class HittingRatiosTest : public testing::TestWithParam<HittingCase> {};

// OPS is checked in the same three-decimal text. In EveryBase, OBP 5/12 plus SLG 10/10 is 17/12 =
// 1.4167 → "1.417".
TEST_P(HittingRatiosTest, OpsIsObpPlusSlug) {
    const HittingCase& c = GetParam();
    Hitter totals;
    totals.ab = c.ab;
    totals.h = c.h;
    totals.dou = c.dou;
    totals.tri = c.tri;
    totals.hr = c.hr;
    totals.bb = c.bb;
    totals.hbp = c.hbp;
    totals.sf = c.sf;
    const HittingRatios rates = hittingRatios(totals);
    EXPECT_EQ(QStringList({threeDecimalText(rates.avg), threeDecimalText(rates.slg),
                           threeDecimalText(rates.obp), threeDecimalText(rates.ops)}),
              c.texts);
}

// A zero denominator gives ".000", not "-". With two walks and nothing else, OBP is 2/2. A lone
// sacrifice fly makes OBP 0/1. With a hit by pitch, OBP is (1 + 1)/(3 + 1) = .500.
INSTANTIATE_TEST_SUITE_P(
    StatRates, HittingRatiosTest,
    testing::Values(
        HittingCase{"ThreeForTenWithADouble", 10, 3, 1, 0, 0, 0, 0, 0, {".300", ".400", ".300", ".700"}},
        HittingCase{"Nothing", 0, 0, 0, 0, 0, 0, 0, 0, {".000", ".000", ".000", ".000"}},
        HittingCase{"NoAtBatsTwoWalks", 0, 0, 0, 0, 0, 2, 0, 0, {".000", ".000", "1.000", "1.000"}},
        HittingCase{"SacrificeFlyOnly", 0, 0, 0, 0, 0, 0, 0, 1, {".000", ".000", ".000", ".000"}},
        HittingCase{"HitByPitch", 3, 1, 0, 0, 0, 0, 1, 0, {".333", ".333", ".500", ".833"}},
        HittingCase{"SlugAboveOne", 4, 2, 0, 0, 1, 0, 0, 0, {".500", "1.250", ".500", "1.750"}},
        HittingCase{"EveryBase", 10, 4, 1, 1, 1, 1, 0, 1, {".400", "1.000", ".417", "1.417"}},
        // .3125 + .3125 rounded as one sum, not as two rounded parts (.313 + .313).
        HittingCase{"SumRoundedOnce", 16, 5, 0, 0, 0, 0, 0, 0, {".313", ".313", ".313", ".625"}}),
    [](const auto& info) { return std::string(info.param.label); });

// ---- pitching -----------------------------------------------------------------------------------

struct PitchingCase {
    const char* label;
    // Written in thirds notation: the digit after the point is outs, so 4.2 is four innings and
    // two outs, 14 outs.
    float ip;
    qint64 er, h, bb;
    qint64 outs;
    QString era, whip;
};
class PitchingRatiosTest : public testing::TestWithParam<PitchingCase> {};

TEST_P(PitchingRatiosTest, CountsInningsAsOuts) {
    const PitchingCase& c = GetParam();
    Pitcher totals;
    totals.ip = c.ip;
    totals.er = c.er;
    totals.h = c.h;
    totals.bb = c.bb;
    EXPECT_EQ(outsFromInnings(c.ip), c.outs);
    const PitchingRatios rates = pitchingRatios(totals);
    EXPECT_EQ(twoDecimalText(rates.era), c.era);
    EXPECT_EQ(twoDecimalText(rates.whip), c.whip);
}

INSTANTIATE_TEST_SUITE_P(
    StatRates, PitchingRatiosTest,
    testing::Values(PitchingCase{"ThirdsCountAsThirds", 4.2f, 2, 3, 1, 14, "3.86", "0.86"},
                    PitchingCase{"SevenInThirtyInnings", 30.0f, 7, 0, 0, 90, "2.10", "0.00"},
                    PitchingCase{"OneInEightInnings", 8.0f, 1, 0, 0, 24, "1.13", "0.00"},
                    PitchingCase{"HalvesRoundUp", 13.1f, 3, 40, 11, 40, "2.03", "3.83"},
                    PitchingCase{"OneThird", 0.1f, 1, 1, 0, 1, "27.00", "3.00"},
                    PitchingCase{"TwoThirds", 0.2f, 0, 0, 0, 2, "0.00", "0.00"},
                    PitchingCase{"NoOutRecorded", 0.0f, 3, 2, 1, 0, "-", "-"},
                    PitchingCase{"BadThirdsDigitCountsNothing", 5.5f, 0, 0, 0, 15, "0.00", "0.00"}),
    [](const auto& info) { return std::string(info.param.label); });

// Floats that hold innings only nearly (8.2f is 8.19999980926...), where a float holds no tenths any
// more, and values too large for outs: the thirds are the digit the value is written with.
struct AwkwardInningsCase {
    const char* label;
    float ip;
    qint64 outs;
};
class AwkwardInningsTest : public testing::TestWithParam<AwkwardInningsCase> {};

// The thirds are the tenths digit of the float's shortest written form. 8.2f → 24 + 2. 6.15f has
// two digits, so it adds none. 5000000.1f is stored as 5000000.0. 8388607.5 has the bad digit 5.
// 30000000000.0f is 30000001024, times 3. A negative counts toward zero: -(18 + 1). Counts too
// large for outs, infinity and NaN give 0.
TEST_P(AwkwardInningsTest, ReadsTheWrittenDigits) {
    EXPECT_EQ(outsFromInnings(GetParam().ip), GetParam().outs);
}

INSTANTIATE_TEST_SUITE_P(
    StatRates, AwkwardInningsTest,
    testing::Values(AwkwardInningsCase{"JustBelowTwoThirds", 8.2f, 26},
                    AwkwardInningsCase{"JustAboveOneThird", 45.1f, 136},
                    AwkwardInningsCase{"SeasonTotal", 199.2f, 599},
                    AwkwardInningsCase{"TwoDigitsCountNoThird", 6.15f, 18},
                    AwkwardInningsCase{"EighthsStillHoldATenth", 1234567.1f, 3703702},
                    // 3000000.3f is 3000000.25, half-way between .2 and .3: written with the even digit.
                    AwkwardInningsCase{"QuartersTieToTheEvenDigit", 3000000.3f, 9000002},
                    AwkwardInningsCase{"HalvesHoldNoTenth", 5000000.1f, 15000000},
                    AwkwardInningsCase{"LargestHalf", 8388607.5f, 25165821},
                    // Written with every digit of the float, 30000001024.
                    AwkwardInningsCase{"WholeBeyondTheTenDigits", 30000000000.0f, 90000003072},
                    AwkwardInningsCase{"NegativeCountsTowardZero", -6.1f, -17},
                    AwkwardInningsCase{"TooLargeForOuts", 1e30f, 0},
                    AwkwardInningsCase{"Infinite", std::numeric_limits<float>::infinity(), 0},
                    AwkwardInningsCase{"NotANumber", std::numeric_limits<float>::quiet_NaN(), 0}),
    [](const auto& info) { return std::string(info.param.label); });

// Each out count must survive the trip to thirds notation and back. 20 outs is 6 innings and 2
// outs, 6.2.
TEST(StatRatesInnings, OutsGoBackToThirdsNotation) {
    for (qint64 outs : {0, 1, 2, 3, 20, 4374}) {
        EXPECT_EQ(outsFromInnings(inningsFromOuts(outs)), outs) << outs;
    }
    EXPECT_FLOAT_EQ(inningsFromOuts(20), 6.2f);
    // (40 + 11) × 3 / 120 = 153/120, an exact tie that rounds up.
    EXPECT_EQ(twoDecimalText(walksAndHitsPerInning(40, 11, 120)), "1.28"); // exactly 1.275
}

// Wins over decided games: 9/16 = .5625 → ".563". With no games decided the result is zero, not
// missing.
TEST(StatRatesStandings, PercentageOfDecidedGames) {
    EXPECT_EQ(threeDecimalText(winningPercentage(9, 7)), ".563");
    EXPECT_EQ(threeDecimalText(winningPercentage(5, 0)), "1.000");
    EXPECT_EQ(threeDecimalText(winningPercentage(0, 0)), ".000");
}

// ---- comparing ----------------------------------------------------------------------------------

TEST(StatRatesComparing, ComparesExactlyAndPutsMissingRatesLast) {
    // Equal fractions compare equal, and 1/3 stays above 333/1000. A missing rate compares above
    // every real one but equal to another missing rate.
    EXPECT_TRUE(compareRates({1, 3}, {2, 6}) == 0);
    EXPECT_TRUE(compareRates({1, 3}, {333, 1000}) > 0);
    // Two values a double holds as the same number still compare by the integers.
    EXPECT_TRUE(compareRates({1'000'000'000'000'001, 3'000'000'000'000'000}, {1, 3}) > 0);
    EXPECT_TRUE(compareRates({}, {0, 1}) > 0);
    EXPECT_TRUE(compareRates({}, {}) == 0);

    // Both sort orders must keep the two missing rates at the end. stable_sort needs
    // rateSortsBefore to be a strict weak ordering, with missing rates tied with each other.
    const std::vector<Ratio> rates = {{}, {3, 10}, {1, 10}, {}, {2, 10}};
    for (bool ascending : {true, false}) {
        std::vector<Ratio> sorted = rates;
        std::stable_sort(sorted.begin(), sorted.end(),
                         [&](const Ratio& a, const Ratio& b) { return rateSortsBefore(a, b, ascending); });
        QStringList texts;
        for (const Ratio& rate : sorted)
            texts << threeDecimalText(rate);
        EXPECT_EQ(texts, ascending ? QStringList({".100", ".200", ".300", "-", "-"})
                                   : QStringList({".300", ".200", ".100", "-", "-"}));
    }
}

} // namespace
