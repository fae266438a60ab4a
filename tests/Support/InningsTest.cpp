/*
 * Checks innings-pitched arithmetic, where the digit after the point counts outs: .1 is one third
 * of an inning and .2 is two thirds. shortestFloatText makes the text that callers feed back into
 * addInnings. addInnings adds a line onto a running total, carrying thirds into whole innings. It
 * prints a console line and leaves the total as it was when the line's fraction digits read above
 * 2. inningsText shows a value with a fraction sign. Standard output is captured to check for that
 * console line.
 */
#include "Innings.h"

#include "QStringPrinter.h"

#include <gtest/gtest.h>

#include <QStringList>

namespace {

struct FloatTextCase {
    float value;
    const char* text;
};

void PrintTo(const FloatTextCase& c, std::ostream* out) {
    *out << c.value << " -> " << c.text;
}

class ShortestFloatText : public testing::TestWithParam<FloatTextCase> {};

// Whole values keep ".0", and no value is ever written with an exponent.
TEST_P(ShortestFloatText, IsShortestPlainDecimalWithPointZeroForWholeValues) {
    EXPECT_EQ(shortestFloatText(GetParam().value), QString::fromUtf8(GetParam().text));
}

INSTANTIATE_TEST_SUITE_P(Values, ShortestFloatText,
                         testing::Values(FloatTextCase{7.0f, "7.0"}, FloatTextCase{0.0f, "0.0"},
                                         FloatTextCase{0.5f, "0.5"}, FloatTextCase{6.1f, "6.1"},
                                         FloatTextCase{6.02f, "6.02"}, FloatTextCase{12.2f, "12.2"},
                                         FloatTextCase{0.1f, "0.1"}, FloatTextCase{1000.2f, "1000.2"},
                                         // Never an exponent, however large.
                                         FloatTextCase{10000000.0f, "10000000.0"}));

struct TextCase {
    float innings;
    const char* text;
};

void PrintTo(const TextCase& c, std::ostream* out) {
    *out << c.innings << " -> " << c.text;
}

class InningsText : public testing::TestWithParam<TextCase> {};

// Only .1, .2 and .5 get a fraction sign, and any other fraction shows nothing: 7.25 and 6.02 give
// just the whole innings, and 0.25 gives empty text, while 0.0 still gives "0".
TEST_P(InningsText, ShowsWholeInningsAndFractionSign) {
    EXPECT_EQ(inningsText(GetParam().innings), QString::fromUtf8(GetParam().text));
}

INSTANTIATE_TEST_SUITE_P(Values, InningsText,
                         testing::Values(TextCase{0.0f, "0"}, TextCase{0.1f, "⅓"}, TextCase{0.2f, "⅔"},
                                         TextCase{0.5f, "½"}, TextCase{6.0f, "6"}, TextCase{6.1f, "6⅓"},
                                         TextCase{12.2f, "12⅔"}, TextCase{2.5f, "2½"}, TextCase{0.25f, ""},
                                         TextCase{7.25f, "7"}, TextCase{6.02f, "6"}));

struct AddCase {
    const char* line;
    const char* total;
    float sum;
};

void PrintTo(const AddCase& c, std::ostream* out) {
    *out << "line " << c.line << " onto " << c.total << " -> " << c.sum;
}

class AddInnings : public testing::TestWithParam<AddCase> {};

// Checks that nothing is printed, then compares the float sum exactly.
TEST_P(AddInnings, AddsLineOntoTotalCarryingThirds) {
    testing::internal::CaptureStdout();
    const float sum = addInnings(QString::fromUtf8(GetParam().line), QString::fromUtf8(GetParam().total));
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
    EXPECT_EQ(sum, GetParam().sum);
}

// Tracing "0.2" onto "6.2": 2 + 2 = 4 thirds, which carries one inning and leaves 1, giving 7.1.
// "6.02" reads its fraction digits "02" as two thirds, giving 6.2. The last three cases clamp at
// the largest qint64, whose float form is 2^63.
INSTANTIATE_TEST_SUITE_P(
    Values, AddInnings,
    testing::Values(AddCase{"0.1", "6.2", 7.0f}, AddCase{"0.2", "6.2", 7.1f}, AddCase{"0.2", "0.2", 1.1f},
                    AddCase{"0.0", "0.0", 0.0f}, AddCase{"6.02", "0.0", 6.2f}, AddCase{"6.2", "3.1", 10.0f},
                    AddCase{"7.0", "2.1", 9.1f},
                    // Missing parts of the line count as zero.
                    AddCase{".1", "1.1", 1.2f}, AddCase{"3", "1.2", 4.2f}, AddCase{"3.", "1.2", 4.2f},
                    AddCase{"", "1.2", 1.2f},
                    // A total without a fraction has no thirds.
                    AddCase{"0.2", "5", 5.2f},
                    // Whole innings past the 64-bit range stop at its limit.
                    AddCase{"5000000000000000000.0", "5000000000000000000.0", 9223372036854775807.0f},
                    AddCase{"9223372036854775807.2", "0.1", 9223372036854775807.0f},
                    AddCase{"1.0", "100000002004087734272.0", 9223372036854775807.0f}));

class AddBadInnings : public testing::TestWithParam<AddCase> {};

// On a bad line the returned value equals the total passed in, so a caller's running total is left
// as it was.
TEST_P(AddBadInnings, PrintsConsoleLineAndLeavesTotalUnchanged) {
    testing::internal::CaptureStdout();
    const float sum = addInnings(QString::fromUtf8(GetParam().line), QString::fromUtf8(GetParam().total));
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "Can't have number bigger than 2\n");
    EXPECT_EQ(sum, GetParam().sum);
}

INSTANTIATE_TEST_SUITE_P(Values, AddBadInnings,
                         testing::Values(AddCase{"6.5", "4.1", 4.1f}, AddCase{"0.3", "0.0", 0.0f},
                                         AddCase{"0.25", "12.2", 12.2f}));

// A total of 6.5 is taken as it stands, with no message, and adding "0.1" gives 6.6 with no carry.
TEST(AddInningsRunningTotal, OnlyTheLinesThirdsAreChecked) {
    testing::internal::CaptureStdout();
    const float sum = addInnings("0.1", "6.5");
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
    EXPECT_EQ(sum, 6.6f);
}

// Passes each sum back through shortestFloatText, as callers keep a season total. 6.5 prints the
// message once and leaves the total unchanged.
TEST(AddInningsRunningTotal, SumsASeasonOfLinesAsCallersDo) {
    const QList<float> lines = {6.2f, 0.1f, 2.2f, 9.0f, 0.2f, 6.5f, 1.1f};
    float total = 0.0f;
    testing::internal::CaptureStdout();
    for (float line : lines)
        total = addInnings(shortestFloatText(line), shortestFloatText(total));
    // 6.2 + 0.1 = 7.0; + 2.2 = 9.2; + 9.0 = 18.2; + 0.2 = 19.1; 6.5 skipped; + 1.1 = 20.2
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "Can't have number bigger than 2\n");
    EXPECT_EQ(total, 20.2f);
    // The total 20.2 means 20 innings and two thirds.
    EXPECT_EQ(inningsText(total), QString::fromUtf8("20⅔"));
}

} // namespace
