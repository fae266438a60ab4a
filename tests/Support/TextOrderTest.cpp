/*
 * Checks plainTextLess and plainTextEqual: names are compared by Unicode code point after
 * canonical normalisation, and case is kept, so "smith" and "Smith" differ.
 */
#include "TextOrder.h"

#include <gtest/gtest.h>

namespace {

struct OrderCase {
    const char16_t* a;
    const char16_t* b;
    bool less;
};

class PlainTextOrder : public ::testing::TestWithParam<OrderCase> {};

// U+FB01 sorts before U+1F600 by code point, although the emoji's first UTF-16 unit, 0xD83D, is
// lower than 0xFB01. The decomposed and precomposed spellings of Pérez are equal, so neither is
// less.
TEST_P(PlainTextOrder, ComparesCodePointsAfterNormalisation) {
    const OrderCase& c = GetParam();
    EXPECT_EQ(plainTextLess(QString::fromUtf16(c.a), QString::fromUtf16(c.b)), c.less);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, PlainTextOrder,
    ::testing::Values(OrderCase{u"Adams", u"Baker", true}, OrderCase{u"Baker", u"Adams", false},
                      OrderCase{u"Zimmer", u"adams", true},            // capitals before small letters
                      OrderCase{u"Smith", u"Smith", false},            // equal is not less
                      OrderCase{u"Smit", u"Smith", true},              // a prefix goes first
                      OrderCase{u"Pe\u0301rez", u"P\u00e9rez", false}, // the same name, two spellings
                      OrderCase{u"\uFB01", u"\U0001F600", true}));     // code points, not UTF-16 units

TEST(PlainTextEqual, TreatsCanonicalSpellingsAsOneName) {
    EXPECT_TRUE(plainTextEqual(QStringLiteral("Jos\u00e9"), QString::fromUtf16(u"Jose\u0301")));
    EXPECT_FALSE(plainTextEqual(QStringLiteral("smith"), QStringLiteral("Smith")));
}

} // namespace
