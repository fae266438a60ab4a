/*
 * Tests the stat-line form's helpers: parsing count, game-number, innings and several-lines
 * game-number fields, then the sums, running averages and distinct choices shown beside the lines.
 * Each parsing suite pairs a case table with one TEST_P that checks every expected field of a
 * case, and gtest prints the cases through CaseNames::PrintTo. The summing tests build bare lines
 * with only the fields a sum reads, so each expected figure can be worked by hand from the listed
 * pairs.
 */
#include "LineForm.h"
#include "CaseNames.h"
#include "GamesSeason.h"
#include "LineListing.h"
#include "Support/QStringPrinter.h"

#include <gtest/gtest.h>
#include <limits>

namespace {

using CaseNames::PrintTo;

// One field text and what each parser should make of it, where nullopt means the text is refused.
struct CountCase {
    const char* name;
    QString text;
    std::optional<qint64> count;
    std::optional<qint64> gameNumber;
};
class CountFields : public testing::TestWithParam<CountCase> {};

// Both parsers read the same text, so one table shows where their ranges part: "0" is a count but
// no game number, and "10000" a game number but no count.
TEST_P(CountFields, ReadWholeNumbersOnly) {
    const CountCase& c = GetParam();
    EXPECT_EQ(parseCount(c.text), c.count);
    EXPECT_EQ(parseGameNumber(c.text), c.gameNumber);
}

// Blanks around the digits are skipped, while any sign, point, letter, non-ASCII digit or value
// past the page's bound is refused.
const CountCase kCountCases[] = {
    {"Zero", "0", 0, std::nullopt},
    {"Number", "12", 12, 12},
    {"BlanksAround", " 7 ", 7, 7},
    {"Empty", "", std::nullopt, std::nullopt},
    {"Negative", "-3", std::nullopt, std::nullopt},
    {"Fraction", "2.5", std::nullopt, std::nullopt},
    {"Letter", "4a", std::nullopt, std::nullopt},
    {"PlusSign", "+4", std::nullopt, std::nullopt},
    {"OtherScriptDigit", "\u0664", std::nullopt, std::nullopt},
    {"BeyondSixtyFourBits", "99999999999999999999", std::nullopt, std::nullopt},
    // The bounds of the Entry page: counts up to 9,999, game numbers up to 99,999.
    {"LargestCount", "9999", 9999, 9999},
    {"CountTooLarge", "10000", std::nullopt, 10000},
    {"LargestGameNumber", "99999", std::nullopt, 99999},
    {"GameNumberTooLarge", "100000", std::nullopt, std::nullopt},
    {"LargestSixtyFourBitNumber", "9223372036854775807", std::nullopt, std::nullopt},
};
INSTANTIATE_TEST_SUITE_P(Texts, CountFields, testing::ValuesIn(kCountCases));

// badThirds is set only for text with a point whose part after it is not a single 0, 1 or 2; other
// unreadable text just gives no innings.
struct InningsCase {
    const char* name;
    QString text;
    std::optional<float> innings;
    bool badThirds;
};
class InningsField : public testing::TestWithParam<InningsCase> {};

TEST_P(InningsField, ReadsThirdsNotation) {
    const InningsCase& c = GetParam();
    const InningsReading reading = parseInnings(c.text);
    EXPECT_EQ(reading.innings, c.innings);
    EXPECT_EQ(reading.badThirds, c.badThirds);
}

// "6.1" reads as the float 6.1, six innings and one out, not 6.333; "6.3" would be a whole inning
// written as thirds, so it is refused as bad thirds, while "-6.1" and "6a" are refused without
// that flag.
const InningsCase kInningsCases[] = {
    {"Whole", "7", 7.0f, false},
    {"WholeWithZero", "7.0", 7.0f, false},
    {"OneThird", "6.1", 6.1f, false},
    {"TwoThirds", "6.2", 6.2f, false},
    {"ThirdsAlone", ".2", 0.2f, false},
    {"ThreeThirds", "6.3", std::nullopt, true},
    {"TwoDigits", "6.12", std::nullopt, true},
    {"TrailingPoint", "6.", std::nullopt, true},
    {"TwoPoints", "6.1.5", std::nullopt, true},
    {"PointsAlone", "..", std::nullopt, true},
    {"Negative", "-6.1", std::nullopt, false},
    {"Empty", "", std::nullopt, false},
    {"Letter", "6a", std::nullopt, false},
    {"LargestInnings", "9999.2", 9999.2f, false},
    {"InningsTooLarge", "10000", std::nullopt, false},
    {"LargestSixtyFourBitInnings", "9223372036854775807", std::nullopt, false},
};
INSTANTIATE_TEST_SUITE_P(Texts, InningsField, testing::ValuesIn(kInningsCases));

// The game-number field shown when several lines are edited together: valid with no number means
// each line keeps its own game.
struct ChoiceCase {
    const char* name;
    QString text;
    bool valid;
    std::optional<qint64> number;
};
class SeveralLinesGameNumber : public testing::TestWithParam<ChoiceCase> {};

TEST_P(SeveralLinesGameNumber, KeepsOnlyOnMinusOne) {
    const ChoiceCase& c = GetParam();
    const GameNumberChoice choice = parseGameNumberChoice(c.text);
    EXPECT_EQ(choice.valid, c.valid);
    EXPECT_EQ(choice.number, c.number);
}

// "-1" and "-01" both read as minus one and keep; zero, other negatives, a lone minus and numbers
// past 99,999 are refused.
const ChoiceCase kChoiceCases[] = {
    {"MinusOneKeeps", "-1", true, std::nullopt},
    {"MinusOneAsValue", "-01", true, std::nullopt},
    {"NumberMoves", "14", true, 14},
    {"Zero", "0", false, std::nullopt},
    {"MinusTwo", "-2", false, std::nullopt},
    {"Empty", "", false, std::nullopt},
    {"Letters", "none", false, std::nullopt},
    {"MinusAlone", "-", false, std::nullopt},
    {"GameNumberTooLarge", "100000", false, std::nullopt},
};
INSTANTIATE_TEST_SUITE_P(Texts, SeveralLinesGameNumber, testing::ValuesIn(kChoiceCases));

// ---- sums beside the lines -------------------------------------------------------------------

std::vector<HitterGamePtr> hittingLines(std::initializer_list<std::pair<qint64, qint64>> abAndHits) {
    std::vector<HitterGamePtr> lines;
    for (const auto& [ab, h] : abAndHits) {
        lines.push_back(std::make_shared<HitterGame>());
        lines.back()->ab = ab;
        lines.back()->h = h;
    }
    return lines;
}

// Each pair gives one line's innings, in thirds notation, and earned runs.
std::vector<PitcherGamePtr> pitchingLines(std::initializer_list<std::pair<float, qint64>> ipAndEr) {
    std::vector<PitcherGamePtr> lines;
    for (const auto& [ip, er] : ipAndEr) {
        lines.push_back(std::make_shared<PitcherGame>());
        lines.back()->ip = ip;
        lines.back()->er = er;
    }
    return lines;
}

// Compares rates as the page shows them, through the given formatter.
std::vector<std::string> texts(const std::vector<Ratio>& rates, QString (*text)(const Ratio&)) {
    std::vector<std::string> shown;
    for (const Ratio& rate : rates)
        shown.push_back(text(rate).toStdString());
    return shown;
}

// Each row averages itself and every row above: row two is 3 hits in 3 at-bats, 1.000; row three 3
// in 8, .375. For the ERA, row two is 7 outs with 2 earned runs: 2 × 27 / 7 = 7.71.
TEST(RunningAverages, CoverEachRowAndThoseAbove) {
    EXPECT_EQ(texts(runningBattingAverages(hittingLines({{0, 0}, {3, 3}, {5, 0}})), threeDecimalText),
              (std::vector<std::string>{".000", "1.000", ".375"}));
    // 2.1 and 0.2 innings are 9 outs, three innings; without an out there is no ERA to show.
    EXPECT_EQ(
        texts(runningEarnedRunAverages(pitchingLines({{0.0f, 2}, {2.1f, 0}, {0.2f, 1}})), twoDecimalText),
        (std::vector<std::string>{"-", "7.71", "9.00"}));
}

// A single row totals from the first row through it, so {2} gives 4 + 3 + 5 = 12 at-bats; several
// rows total only themselves, so {0, 2} gives 4 + 5 = 9.
TEST(LineTotals, OneRowTotalsThroughItSeveralRowsJustThose) {
    const auto lines = hittingLines({{4, 1}, {3, 2}, {5, 3}});
    EXPECT_EQ(hittingTotals(lines, rowsToTotal({2}))[0], 12);
    EXPECT_EQ(hittingTotals(lines, rowsToTotal({0, 2}))[0], 9);
    EXPECT_EQ(hittingTotals(lines, rowsToTotal({7}))[0], 12); // rows past the list are left out
    // 6.2 is 20 outs and 2.2 is 8, so 28 outs, which inningsFromOuts shows as 9.1.
    const auto pitched = pitchingLines({{6.2f, 1}, {2.2f, 2}});
    const PitchingTotals totals = pitchingTotals(pitched, rowsToTotal({0, 1}));
    EXPECT_EQ(totals.outs, 28);
    EXPECT_EQ(inningsFromOuts(totals.outs), 9.1f);
    EXPECT_EQ(totals.counts[3], 3); // earned runs
}

// A store edited by hand may hold any count: two lines of the largest 64-bit count total the largest,
// never a wrapped-round negative figure.
TEST(LineTotals, LargestCountsOnTwoLinesStopAtTheLargest) {
    constexpr qint64 largest = std::numeric_limits<qint64>::max();
    // At-bats sum to twice the largest and hits to the largest plus one; both must stop at the
    // largest, so the last running average equals largest over largest.
    const auto hit = hittingLines({{largest, largest}, {largest, 1}});
    EXPECT_EQ(hittingTotals(hit, rowsToTotal({1}))[0], largest);
    EXPECT_EQ(texts(runningBattingAverages(hit), threeDecimalText).back(),
              threeDecimalText(battingAverage(largest, largest)).toStdString());
    // The ERA sum would overflow the same way; the list must still hold one entry for each of the
    // two lines.
    const auto pitched = pitchingLines({{1.0f, largest}, {1.0f, largest}});
    EXPECT_EQ(pitchingTotals(pitched, rowsToTotal({1})).counts[3], largest);
    EXPECT_EQ(runningEarnedRunAverages(pitched).size(), 2u);
}

// Lines of games 3, 1, 3 give the numbers 3 then 1, each once; line c moved five hours later stays
// on April 3 by local day, so the days are April 3 then April 1 and the April 3 filter keeps a and
// c.
TEST(LineChoices, NumbersAndDaysInOrderOfFirstAppearance) {
    GamesSeason season;
    season.addHitting("a", 3);
    season.addHitting("b", 1);
    season.addHitting("c", 3)->game_date = GamesSeason::day(3).addSecs(5 * 3600); // later that day
    std::span<const HitterGamePtr> lines(season.hitting);
    EXPECT_EQ(distinctGameNumbers(lines), (std::vector<qint64>{3, 1}));
    EXPECT_EQ(distinctDays(lines), (std::vector<QDate>{QDate(2024, 4, 3), QDate(2024, 4, 1)}));
    const auto ofDay =
        linesWhere(lines, [](const HitterGame& l) { return localDay(l.game_date) == QDate(2024, 4, 3); });
    EXPECT_EQ(ofDay.size(), 2u);
}

} // namespace
