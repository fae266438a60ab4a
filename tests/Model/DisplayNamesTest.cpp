/*
 * Tests the display-name and roster helpers: team names by a numeric format, player names by a
 * numeric format, lookup of a player by both names, and a stable sort by last name. Each helper is
 * driven by parameterized cases whose labels become the test names. makePlayer builds the shared
 * Player values the player helpers take.
 */
#include "DisplayNames.h"
#include "CaseNames.h"
#include "Support/QStringPrinter.h"

#include <QStringList>
#include <gtest/gtest.h>
#include <ostream>

namespace {

using CaseNames::PrintTo;

// The id defaults to empty; only the sort tests set it, to track where each player ends up.
PlayerPtr makePlayer(const QString& firstName, const QString& lastName, const QString& id = QString()) {
    auto player = std::make_shared<Player>();
    player->ID = id;
    player->firstName = firstName;
    player->lastName = lastName;
    return player;
}

struct TeamNameCase {
    const char* label;
    qint64 format;
    QString name;
};
class TeamDisplayNameTest : public testing::TestWithParam<TeamNameCase> {};

TEST_P(TeamDisplayNameTest, FollowsTheTeamNameFormat) {
    Team team;
    team.city = "New York";
    team.name = "Harbors";
    EXPECT_EQ(teamDisplayName(team, GetParam().format), GetParam().name);
}

// Formats 1, 2 and 3 select city and name, city only, and name only; 0 and 7 both fall back to
// city and name.
INSTANTIATE_TEST_SUITE_P(DisplayNamesNames, TeamDisplayNameTest,
                         testing::Values(TeamNameCase{"CityAndName", 1, "New York Harbors"},
                                         TeamNameCase{"City", 2, "New York"},
                                         TeamNameCase{"Name", 3, "Harbors"},
                                         TeamNameCase{"UnsetIsCityAndName", 0, "New York Harbors"},
                                         TeamNameCase{"UnknownIsCityAndName", 7, "New York Harbors"}),
                         [](const auto& info) { return std::string(info.param.label); });

struct PlayerNameCase {
    const char* label;
    qint64 format;
    QString name;
};
class PlayerDisplayNameTest : public testing::TestWithParam<PlayerNameCase> {};

TEST_P(PlayerDisplayNameTest, FollowsTheNameFormat) {
    EXPECT_EQ(playerDisplayName(*makePlayer("John", "Smith"), GetParam().format), GetParam().name);
}

// Format 2 puts the last name first with a comma; 1, 0 and -1 all give the first name first.
INSTANTIATE_TEST_SUITE_P(DisplayNamesNames, PlayerDisplayNameTest,
                         testing::Values(PlayerNameCase{"LastNameFirst", 2, "Smith, John"},
                                         PlayerNameCase{"FirstNameFirst", 1, "John Smith"},
                                         PlayerNameCase{"Unset", 0, "John Smith"},
                                         PlayerNameCase{"Unknown", -1, "John Smith"}),
                         [](const auto& info) { return std::string(info.param.label); });

struct DuplicateCase {
    const char* label;
    QString firstName;
    QString lastName;
    bool duplicate;
};
class HasPlayerNamedTest : public testing::TestWithParam<DuplicateCase> {};

// A match needs both names on the same player, with exact case and no trimming. A decomposed "e"
// plus combining accent matches the composed letter, so canonically equivalent forms compare
// equal. Empty names match nobody.
TEST_P(HasPlayerNamedTest, NeedsBothNamesOnOnePlayer) {
    const std::vector<PlayerPtr> roster{makePlayer("John", "Smith"), makePlayer("Mike", "Jones"),
                                        makePlayer(QString::fromUtf16(u"Jos\u00E9"), "Cruz")};
    const DuplicateCase& c = GetParam();
    EXPECT_EQ(hasPlayerNamed(roster, c.firstName, c.lastName), c.duplicate);
}

INSTANTIATE_TEST_SUITE_P(DisplayNamesDuplicates, HasPlayerNamedTest,
                         testing::Values(DuplicateCase{"SamePlayer", "John", "Smith", true},
                                         DuplicateCase{"NamesOfTwoPlayers", "John", "Jones", false},
                                         DuplicateCase{"OtherCase", "john", "Smith", false},
                                         DuplicateCase{"TrailingBlank", "John", "Smith ", false},
                                         DuplicateCase{"DecomposedAccent", QString::fromUtf16(u"Jose\u0301"),
                                                       "Cruz", true},
                                         DuplicateCase{"EmptyNames", "", "", false}),
                         [](const auto& info) { return std::string(info.param.label); });

TEST(DisplayNamesHasPlayerNamed, EmptyListHasNoDuplicate) {
    // An empty roster never matches.
    EXPECT_FALSE(hasPlayerNamed({}, "John", "Smith"));
}

// Lists the ids in roster order, so the sort tests can compare orders.
QStringList idsOf(const std::vector<PlayerPtr>& players) {
    QStringList ids;
    for (const PlayerPtr& player : players)
        ids << player->ID;
    return ids;
}

struct SortCase {
    const char* label;
    std::vector<std::pair<QString, QString>> lastNamesAndIDs;
    QStringList sortedIDs;
};
class SortPlayersByLastNameTest : public testing::TestWithParam<SortCase> {};

TEST_P(SortPlayersByLastNameTest, StablePlainTextOrder) {
    std::vector<PlayerPtr> players;
    for (const auto& [lastName, id] : GetParam().lastNamesAndIDs)
        players.push_back(makePlayer("First", lastName, id));
    sortPlayersByLastName(players);
    EXPECT_EQ(idsOf(players), GetParam().sortedIDs);
}

// Traced: "A"(2) and "A"(4) keep their input order and come before "a"(3), then "b"(1). "Zeta"
// precedes "ant" because comparison is by character code, not locale. The decomposed name sorts
// after "F" as the composed "É" would, even though it starts with a plain "E".
INSTANTIATE_TEST_SUITE_P(
    DisplayNamesSorting, SortPlayersByLastNameTest,
    testing::Values(SortCase{"CapitalsFirstEqualNamesKeepOrder",
                             {{"b", "1"}, {"A", "2"}, {"a", "3"}, {"A", "4"}},
                             {"2", "4", "3", "1"}},
                    SortCase{"AppendedPlayerAfterEqualNames",
                             {{"Smith", "old1"}, {"Jones", "j"}, {"Smith", "old2"}, {"Smith", "new"}},
                             {"j", "old1", "old2", "new"}},
                    SortCase{"NotLocaleAware", {{"ant", "a"}, {"Zeta", "z"}}, {"z", "a"}},
                    SortCase{"AccentAfterPlainLetters",
                             {{QString::fromUtf16(u"\u00C9mile"), "accent"}, {"Ezra", "plain"}},
                             {"plain", "accent"}},
                    SortCase{
                        "DecomposedSortsLikeComposed",
                        {{QString::fromUtf16(u"E\u0301mile"), "decomposed"}, {"Ezra", "plain"}, {"F", "f"}},
                        {"plain", "f", "decomposed"}},
                    SortCase{"Empty", {}, {}}),
    [](const auto& info) { return std::string(info.param.label); });

} // namespace
