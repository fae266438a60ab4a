/*
 * Parameterized tests of three free functions of the roster code: playerGoesBefore, a comparison
 * of two players by a column index; playersFollowColumn, which tells whether a whole list already
 * stands in a column's order; and rosterPlayerName, which builds the shown name for a name-format
 * setting. Each suite builds bare Player values with playerWith and names every case by the name
 * field of its case struct, so a failure reports the case rather than an index.
 */
#include "Support/QStringPrinter.h"
#include "TeamsRoster.h"
#include "ViewFixture.h"

#include <gtest/gtest.h>

namespace {

using CaseNames::PrintTo;

// One comparison: the column index, the last name and the pitcher and active flags of players a
// and b, and whether a must come before b.
struct OrderCase {
    const char* name;
    int column;
    QString aLast;
    qint64 aPitcher;
    qint64 aActive;
    QString bLast;
    qint64 bPitcher;
    qint64 bActive;
    bool aFirst;
};

// Sets only the three fields the orderings read; every other field keeps the default a fresh
// Player has.
Player playerWith(const QString& lastName, qint64 pitcher, qint64 active) {
    Player player;
    player.lastName = lastName;
    player.pitcher = pitcher;
    player.active = active;
    return player;
}

class PlayerColumnOrder : public testing::TestWithParam<OrderCase> {};

TEST_P(PlayerColumnOrder, PutsThePlayerFirstWhenTheColumnSaysSo) {
    const OrderCase& c = GetParam();
    const Player a = playerWith(c.aLast, c.aPitcher, c.aActive);
    const Player b = playerWith(c.bLast, c.bPitcher, c.bActive);
    // The cases expect a strict comparison, so equal keys give false in both directions.
    EXPECT_EQ(playerGoesBefore(a, b, c.column), c.aFirst);
}

// Column 0 compares last names with capitals before small letters ("Zimmer" before "de Vries") and
// treats a composed and a decomposed accent as equal. Columns 1 and 2 put the larger flag first,
// so pitcher 2 goes before pitcher 1. Column -1 and the unknown column 7 fall back to names,
// whatever the flags.
INSTANTIATE_TEST_SUITE_P(
    Columns, PlayerColumnOrder,
    testing::Values(OrderCase{"NameAlphabetical", 0, "Adams", 0, 1, "Baker", 0, 1, true},
                    OrderCase{"NameReversed", 0, "Baker", 0, 1, "Adams", 0, 1, false},
                    OrderCase{"NameCapitalsBeforeSmallLetters", 0, "Zimmer", 0, 1, "de Vries", 0, 1, true},
                    OrderCase{"NameEqualIsNotBefore", 0, "Smith", 1, 1, "Smith", 0, 0, false},
                    OrderCase{"NameCanonicalSpellingsAreEqual", 0, QString::fromUtf16(u"Pe\u0301rez"), 0, 1,
                              QStringLiteral("P\u00e9rez"), 0, 1, false},
                    OrderCase{"NameIgnoresFlags", 0, "Baker", 1, 1, "Adams", 0, 0, false},
                    OrderCase{"PitcherFirst", 1, "Zimmer", 1, 1, "Adams", 0, 1, true},
                    OrderCase{"NonPitcherNotFirst", 1, "Adams", 0, 1, "Zimmer", 1, 1, false},
                    OrderCase{"TwoPitchersKeepTheirOrder", 1, "Zimmer", 1, 1, "Adams", 1, 1, false},
                    OrderCase{"PitcherFlagByNumericValue", 1, "Zimmer", 2, 1, "Adams", 1, 1, true},
                    OrderCase{"ActiveFirst", 2, "Zimmer", 0, 1, "Adams", 0, 0, true},
                    OrderCase{"InactiveNotFirst", 2, "Adams", 0, 0, "Zimmer", 0, 1, false},
                    OrderCase{"TwoActiveKeepTheirOrder", 2, "Zimmer", 0, 1, "Adams", 1, 1, false},
                    OrderCase{"NoColumnOrdersByName", -1, "Adams", 0, 0, "Baker", 1, 1, true},
                    OrderCase{"UnknownColumnOrdersByName", 7, "Baker", 1, 1, "Adams", 0, 0, false}),
    [](const testing::TestParamInfo<OrderCase>& info) { return std::string(info.param.name); });

struct FollowCase {
    const char* name;
    int column;
    // Held by value in the case; the test copies each one into a shared pointer because
    // playersFollowColumn takes a list of PlayerPtr.
    std::vector<Player> players;
    bool follows;
};

class PlayersFollowColumn : public testing::TestWithParam<FollowCase> {};

TEST_P(PlayersFollowColumn, TellsWhetherTheRowsStandInTheColumnsOrder) {
    std::vector<PlayerPtr> players;
    for (const Player& player : GetParam().players)
        players.push_back(std::make_shared<Player>(player));
    // An empty list counts as in order, and so do equal neighbours, which agrees with the strict
    // comparison the order cases expect.
    EXPECT_EQ(playersFollowColumn(players, GetParam().column), GetParam().follows);
}

INSTANTIATE_TEST_SUITE_P(
    Columns, PlayersFollowColumn,
    testing::Values(
        FollowCase{"NoPlayers", 0, {}, true},
        FollowCase{"ByName", 0, {playerWith("Adams", 0, 1), playerWith("Baker", 1, 0)}, true},
        FollowCase{"NotByName", 0, {playerWith("Baker", 0, 1), playerWith("Adams", 1, 0)}, false},
        FollowCase{"EqualNamesEitherWay", 0, {playerWith("Smith", 1, 1), playerWith("Smith", 0, 0)}, true},
        FollowCase{"PitchersFirstWhateverTheNames",
                   1,
                   {playerWith("Zimmer", 1, 1), playerWith("Adams", 1, 0), playerWith("Baker", 0, 1)},
                   true},
        FollowCase{"APitcherAfterAHitter", 1, {playerWith("Adams", 0, 1), playerWith("Zimmer", 1, 1)}, false},
        FollowCase{"AnInactivePlayerBeforeAnActiveOne",
                   2,
                   {playerWith("Adams", 0, 1), playerWith("Baker", 0, 0), playerWith("Cole", 0, 1)},
                   false}),
    [](const testing::TestParamInfo<FollowCase>& info) { return std::string(info.param.name); });

struct NameCase {
    const char* name;
    qint64 nameFormat;
    QString shown;
};

class RosterPlayerName : public testing::TestWithParam<NameCase> {};

TEST_P(RosterPlayerName, FollowsTheNameFormat) {
    Player player;
    player.firstName = QStringLiteral("John");
    player.lastName = QStringLiteral("Smith");
    // Only format 1 puts the first name first; 2, 0 and the unknown 5 all give "last, first".
    EXPECT_EQ(rosterPlayerName(player, GetParam().nameFormat), GetParam().shown);
}

INSTANTIATE_TEST_SUITE_P(
    Formats, RosterPlayerName,
    testing::Values(NameCase{"FirstNameFirst", 1, "John Smith"}, NameCase{"LastNameFirst", 2, "Smith, John"},
                    NameCase{"Zero", 0, "Smith, John"}, NameCase{"Unknown", 5, "Smith, John"}),
    [](const testing::TestParamInfo<NameCase>& info) { return std::string(info.param.name); });

} // namespace
