/*
 * Checks WholeNumberRule. valueOf gives a number only for plain digits within the rule's bounds.
 * refusal words a message naming the bounds with thousands grouped. An optional third constructor
 * value is what empty text reads as. The parameterised cases send every text through one rule from
 * 1 to 999.
 */
#include "WholeNumberRule.h"

#include "QStringPrinter.h"

#include <gtest/gtest.h>

namespace {

struct ReadingCase {
    const char* name;
    const char* text;
    std::optional<qint64> expected;
};

class WholeNumberRuleReading : public testing::TestWithParam<ReadingCase> {};

TEST_P(WholeNumberRuleReading, AcceptsDigitsWithinTheBoundsOnly) {
    const WholeNumberRule rule(1, 999);
    // The texts are read as UTF-8, so the byte escapes of otherScriptDigits reach the rule as one
    // UTF-8-decoded string.
    EXPECT_EQ(rule.valueOf(QString::fromUtf8(GetParam().text)), GetParam().expected);
}

// The lambda names each instance after its case, so a failure reads as e.g.
// Texts/WholeNumberRuleReading.AcceptsDigitsWithinTheBoundsOnly/leadingZeros.
INSTANTIATE_TEST_SUITE_P(
    Texts, WholeNumberRuleReading,
    testing::Values(ReadingCase{"lowest", "1", 1}, ReadingCase{"highest", "999", 999},
                    ReadingCase{"leadingZeros", "0162", 162}, ReadingCase{"belowLowest", "0", std::nullopt},
                    ReadingCase{"aboveHighest", "1000", std::nullopt},
                    ReadingCase{"negative", "-5", std::nullopt}, ReadingCase{"plusSign", "+5", std::nullopt},
                    ReadingCase{"trailingLetters", "12abc", std::nullopt},
                    ReadingCase{"letters", "abc", std::nullopt}, ReadingCase{"blank", " 5", std::nullopt},
                    ReadingCase{"otherScriptDigits", "\xd9\xa5", std::nullopt},
                    ReadingCase{"beyond64Bits", "99999999999999999999", std::nullopt},
                    ReadingCase{"empty", "", std::nullopt}),
    [](const testing::TestParamInfo<ReadingCase>& info) { return std::string(info.param.name); });

TEST(WholeNumberRule, EmptyTextStandsForItsValueWhenTheRuleGivesOne) {
    EXPECT_EQ(WholeNumberRule(0, 10, 0).valueOf(QString()), 0);
    EXPECT_EQ(WholeNumberRule(0, 10).valueOf(QString()), std::nullopt);
}

TEST(WholeNumberRule, RefusalNamesTheBoundsGrouped) {
    EXPECT_EQ(WholeNumberRule(0, 99999).refusal(), QStringLiteral("Enter a whole number from 0 to 99,999."));
    EXPECT_EQ(WholeNumberRule(1, 999).refusal(), QStringLiteral("Enter a whole number from 1 to 999."));
    // With both bounds equal the message names the single value instead of a range.
    EXPECT_EQ(WholeNumberRule(0, 0).refusal(), QStringLiteral("Enter 0."));
}

TEST(WholeNumberRule, AHighestBelowTheLowestAcceptsTheLowestOnly) {
    // With highest -3 below lowest 0, "0" is still accepted and "1" is refused.
    const WholeNumberRule rule(0, -3);
    EXPECT_EQ(rule.valueOf(QStringLiteral("0")), 0);
    EXPECT_EQ(rule.valueOf(QStringLiteral("1")), std::nullopt);
}

} // namespace
