/*
 * Checks the standings engine and its helpers. The areas covered are which games count, the game
 * range, ranking, grouping rows into league and division lists, the layout of numbered tables,
 * magic numbers, the wild-card table and the text of each cell. Most suites build a small season
 * through SeasonFixture and load it into a StandingsEngine with loadSeason, then call recompute
 * with a range and read rows back by team name. loadSeason must come before recompute, and magic
 * numbers and the wild-card table each need their own call after it. Pure helpers such as
 * computeMagicNumbers, assignWildCards, wildCardRows and the text functions are fed hand-made rows
 * directly.
 */
#include "StandingsEngine.h"
#include "CaseNames.h"
#include "PennantRace.h"
#include "StandingsTexts.h"
#include "Support/QStringPrinter.h"
#include "TestLeague.h"

#include <QTime>
#include <gtest/gtest.h>
#include <limits>

#include <vector>

namespace {

using CaseNames::PrintTo;

// Names each parameterized case after the case's name field.
struct CaseName {
    template <typename Info> std::string operator()(const Info& info) const { return info.param.name; }
};

// A small season over the test league: teams take their names as IDs ("A", "B", …) so games and rows
// read back by name; cities start with the name, so the season's order (ascending city) is the order of
// the names. A game's home and visitor play no part in the standings: only its winner and loser do.
class SeasonFixture {
public:
    TestLeague league;
    // Refers into the league's own season, so flags set on it in a test reach computed().
    Season& season = *league.season;

    // The city is the ID plus " City", so city order follows the ID; the ID is set afterwards so
    // games can name winners and losers by the same text.
    TeamPtr addTeam(const QString& id, const QString& leagueName = kUndefined,
                    const QString& division = kUndefined) {
        const TeamPtr team = league.addTeam(id + QStringLiteral(" City"), id, leagueName, division);
        team->ID = id;
        return team;
    }

    // A number of 0 takes the next in sequence, the game list's size plus one. Both sides are the
    // outsider, since only winnerID and loserID feed the standings.
    GamePtr addGame(const QString& winner, const QString& loser, qint64 number = 0,
                    const QDateTime& date = QDateTime(QDate(2019, 5, 1), QTime(19, 5))) {
        const GamePtr game = league.addGame(number == 0 ? qint64(league.games.size()) + 1 : number,
                                            date.date(), outsider, outsider);
        game->date = date;
        game->winnerID = winner;
        game->loserID = loser;
        return game;
    }

    // Wins and losses against a club outside the season, so only this team's record moves.
    void addRecord(const QString& id, int wins, int losses) {
        for (int i = 0; i < wins; ++i)
            addGame(id, outsider->ID);
        for (int i = 0; i < losses; ++i)
            addGame(outsider->ID, id);
    }

    // Loads before recomputing; a default RangeTest counts every game, as the allGames case shows
    // by including game 10000.
    StandingsEngine computed(const RangeTest& range = {}) const {
        StandingsEngine engine;
        engine.loadSeason(season, league.teams, league.games);
        engine.recompute(range);
        return engine;
    }

    // Never added to the league, so its ID names no row and its side of each game is dropped.
    const TeamPtr outsider = [] {
        auto team = std::make_shared<Team>();
        team->ID = QStringLiteral("OUTSIDE-CLUB");
        return team;
    }();
};

QStringList namesOf(const StandingList& list) {
    QStringList names;
    for (const StandingPtr& row : list)
        names.append(row->name);
    return names;
}

// "A 10-5 1.5": a row's name, record and games back.
QStringList recordsOf(const StandingList& list) {
    QStringList records;
    for (const StandingPtr& row : list)
        records.append(QStringLiteral("%1 %2-%3 %4")
                           .arg(row->name)
                           .arg(row->wins)
                           .arg(row->losses)
                           .arg(row->games_back));
    return records;
}

// Returns nullptr when no row carries the name.
StandingPtr rowOf(const StandingList& list, const QString& name) {
    for (const StandingPtr& row : list)
        if (row->name == name)
            return row;
    return nullptr;
}

// ---- which games count ----

struct CountCase {
    const char* name;
    QString winner;
    QString loser;
    QString expected; // "A 1-0, B 0-1"
};

class GameCounting : public testing::TestWithParam<CountCase> {};

TEST_P(GameCounting, WinsAndLossesOnlyFromDecidedGames) {
    const CountCase& c = GetParam();
    SeasonFixture f;
    f.addTeam(QStringLiteral("A"));
    f.addTeam(QStringLiteral("B"));
    f.addTeam(QStringLiteral("AB")); // an ID that contains both others: only equal IDs count
    f.addGame(c.winner, c.loser);
    const StandingsEngine engine = f.computed();
    QStringList records;
    // Only rows with a decided game are listed, so the rows left at 0-0 stay out of the expected
    // text.
    for (const StandingPtr& row : engine.standings())
        if (row->wins + row->losses > 0)
            records.append(QStringLiteral("%1 %2-%3").arg(row->name).arg(row->wins).arg(row->losses));
    EXPECT_EQ(records.join(QStringLiteral(", ")), c.expected);
    // The range count is 1 in every case, including those that move no record: a game is counted
    // by range, not by whether it has a result.
    EXPECT_EQ(engine.gamesInRange(), 1);
}

// A game counts only when winner and loser are both set, non-empty and different. When one side is
// outside the season, that side is dropped and the other still gets its win or loss.
INSTANTIATE_TEST_SUITE_P(Standings, GameCounting,
                         testing::Values(CountCase{"decided", "A", "B", "A 1-0, B 0-1"},
                                         CountCase{"equalIdsOnly", "AB", "A", "AB 1-0, A 0-1"},
                                         CountCase{"hittingLinesOnly", kUndefined, kUndefined, ""},
                                         CountCase{"winnerNotSet", kUndefined, "B", ""},
                                         CountCase{"loserNotSet", "A", kUndefined, ""},
                                         CountCase{"emptyWinner", "", "B", ""},
                                         CountCase{"tieSameTeam", "A", "A", ""},
                                         CountCase{"winnerOutsideSeason", "Z", "B", "B 0-1"},
                                         CountCase{"loserOutsideSeason", "A", "Z", "A 1-0"}),
                         CaseName());

// ---- the range ----

struct RangeCase {
    const char* name;
    RangeTest range;
    qint64 counted;
    int winsOfA;
};

// Both ends are whole days taken at local midnight; the oneDayWholeDay case shows the end day
// still includes a 23:59 game.
RangeTest dates(QDate first, QDate last) {
    return RangeTest(RangeBy::Dates, first.startOfDay(), last.startOfDay(), 1, 9999);
}

// The dates are left null for a range by game numbers.
RangeTest numbers(qint64 first, qint64 last) {
    return RangeTest(RangeBy::GameNumbers, QDateTime(), QDateTime(), first, last);
}

class GameRange : public testing::TestWithParam<RangeCase> {};

// Games 1 to 5 on 1, 2, 2, 3 and 4 May (the two of 2 May at 00:00 and 23:59); game 10000 on 5 May.
// Team A wins each, so its wins count the games in range.
TEST_P(GameRange, CountsGamesInsideBothEnds) {
    const RangeCase& c = GetParam();
    SeasonFixture f;
    f.addTeam(QStringLiteral("A"));
    f.addTeam(QStringLiteral("B"));
    const QString a = QStringLiteral("A");
    const QString b = QStringLiteral("B");
    f.addGame(a, b, 1, QDateTime(QDate(2019, 5, 1), QTime(13, 0)));
    f.addGame(a, b, 2, QDateTime(QDate(2019, 5, 2), QTime(0, 0)));
    f.addGame(a, b, 3, QDateTime(QDate(2019, 5, 2), QTime(23, 59)));
    f.addGame(a, b, 4, QDateTime(QDate(2019, 5, 3), QTime(19, 5)));
    f.addGame(a, b, 5, QDateTime(QDate(2019, 5, 4), QTime(19, 5)));
    f.addGame(a, b, 10000, QDateTime(QDate(2019, 5, 5), QTime(19, 5)));
    const StandingsEngine engine = f.computed(c.range);
    EXPECT_EQ(engine.gamesInRange(), c.counted);
    EXPECT_EQ(rowOf(engine.standings(), a)->wins, c.winsOfA);
    EXPECT_EQ(rowOf(engine.standings(), b)->losses, c.winsOfA);
}

// Date ends take whole days: 2 May to 2 May holds the 00:00 and 23:59 games (2), and 2 to 4 May
// holds games 2 to 5 (4). Number ends are inclusive, so 2 to 4 gives 3. Numbers 1 to 9999 leave
// out game 10000, giving 5, and a start after the end counts nothing.
INSTANTIATE_TEST_SUITE_P(
    Standings, GameRange,
    testing::Values(RangeCase{"allGames", RangeTest(), 6, 6},
                    RangeCase{"oneDayWholeDay", dates(QDate(2019, 5, 2), QDate(2019, 5, 2)), 2, 2},
                    RangeCase{"daysBothEnds", dates(QDate(2019, 5, 2), QDate(2019, 5, 4)), 4, 4},
                    RangeCase{"datesStartAfterEnd", dates(QDate(2019, 5, 4), QDate(2019, 5, 1)), 0, 0},
                    RangeCase{"oneGameNumber", numbers(3, 3), 1, 1},
                    RangeCase{"numbersBothEnds", numbers(2, 4), 3, 3},
                    RangeCase{"defaultNumbers", numbers(1, 9999), 5, 5},
                    RangeCase{"numbersStartAfterEnd", numbers(4, 2), 0, 0}),
    CaseName());

TEST(StandingsEngine, RecomputesFromItsOwnCopiesOfTheSeason) {
    SeasonFixture f;
    f.addTeam(QStringLiteral("A"));
    f.addTeam(QStringLiteral("B"));
    f.addRecord(QStringLiteral("A"), 3, 1);
    StandingsEngine engine;
    engine.loadSeason(f.season, f.league.teams, f.league.games);
    // Another page replaces the app-wide lists and re-derives a game: the loaded season stays as loaded.
    f.league.games.front()->winnerID = QStringLiteral("B");
    f.league.games.clear();
    f.league.teams.clear();
    engine.recompute(numbers(1, 9999));
    // B's games back of ((3 − 0) + (0 − 1)) / 2 = 1 from A's 3-1 shows the edited first game and
    // the cleared lists had no effect.
    EXPECT_EQ(recordsOf(engine.standings()), QStringList({"A 3-1 0", "B 0-0 1"}));
}

// ---- ranking ----

struct Record {
    const char* name;
    int wins;
    int losses;
};

struct RankCase {
    const char* name;
    std::vector<Record> records; // in the season's order
    QStringList expected;        // "name W-L games back", ranked
};

class Ranking : public testing::TestWithParam<RankCase> {};

TEST_P(Ranking, ByWinsMinusLossesThenExactPercentage) {
    const RankCase& c = GetParam();
    SeasonFixture f;
    for (const Record& record : c.records) {
        f.addTeam(QString::fromLatin1(record.name));
        f.addRecord(QString::fromLatin1(record.name), record.wins, record.losses);
    }
    EXPECT_EQ(recordsOf(f.computed().standings()), c.expected);
}

// Rows rank by wins minus losses, ties go to the exact percentage, and any remaining ties keep
// season order. Games back is half of the leader's win lead plus this row's extra losses: A 8-6
// behind B 10-5 gives (2 + 1) / 2 = 1.5, and C 2-1 behind B 6-3 gives (4 − 2) / 2 = 1. A row with
// no games ranks as percentage 0.
INSTANTIATE_TEST_SUITE_P(
    Standings, Ranking,
    testing::Values(
        RankCase{"halfGames", {{"A", 8, 6}, {"B", 10, 5}}, {"B 10-5 0", "A 8-6 1.5"}},
        RankCase{"levelOnWminusLHigherPctFirst", {{"A", 15, 10}, {"B", 10, 5}}, {"B 10-5 0", "A 15-10 0"}},
        // 2-1 (.667) goes ahead of 4-3 (.571), though the season lists B first.
        RankCase{"levelBelowTheLeader",
                 {{"A", 9, 3}, {"B", 4, 3}, {"C", 2, 1}},
                 {"A 9-3 0", "C 2-1 2.5", "B 4-3 2.5"}},
        RankCase{"noDecidedGameIsPctZero", {{"A", 0, 0}, {"B", 3, 3}}, {"B 3-3 0", "A 0-0 0"}},
        RankCase{"gamesBackInHalves",
                 {{"A", 4, 2}, {"B", 6, 3}, {"C", 2, 1}},
                 {"B 6-3 0", "A 4-2 0.5", "C 2-1 1"}},
        RankCase{"sameRecordKeepsSeasonOrder",
                 {{"A", 5, 5}, {"B", 5, 5}, {"C", 7, 1}},
                 {"C 7-1 0", "A 5-5 3", "B 5-5 3"}},
        RankCase{"noGamesAtAll", {{"A", 0, 0}, {"B", 0, 0}}, {"A 0-0 0", "B 0-0 0"}}),
    CaseName());

TEST(StandingsRanking, PercentageComparedExactlyFromTheCounts) {
    // 1/3 against 2/6 is equal; 333/1000 is below 1/3; pct 0 of no game is below any win.
    const auto row = [](qint64 wins, qint64 losses) {
        Standing s;
        s.wins = wins;
        s.losses = losses;
        return s;
    };
    EXPECT_FALSE(hasHigherPct(row(1, 2), row(2, 4)));
    EXPECT_FALSE(hasHigherPct(row(2, 4), row(1, 2)));
    EXPECT_TRUE(hasHigherPct(row(1, 2), row(333, 667)));
    EXPECT_TRUE(hasHigherPct(row(1, 99), row(0, 0)));
    // A winless row and a row with no games both sit at percentage zero, so neither is higher.
    EXPECT_FALSE(hasHigherPct(row(0, 0), row(0, 5)));
    EXPECT_FALSE(hasHigherPct(row(0, 5), row(0, 0)));
}

// ---- grouping ----

struct GroupCase {
    const char* name;
    QString league;
    QString division;
    // nullopt means the row should be in no list but the whole one; nullopt never equals a list,
    // so every list must be empty.
    std::optional<StandingsList> list;
};

class Grouping : public testing::TestWithParam<GroupCase> {};

TEST_P(Grouping, RowLandsInTheListOfItsLeagueAndDivision) {
    const GroupCase& c = GetParam();
    SeasonFixture f;
    f.addTeam(QStringLiteral("A"), c.league, c.division);
    const StandingsEngine engine = f.computed();
    // Starts at 1 to skip list 0, the whole standings, which holds every row.
    for (int i = 1; i < standingsListCount; ++i) {
        const auto list = static_cast<StandingsList>(i);
        EXPECT_EQ(engine.list(list).size(), c.list == list ? 1U : 0U) << "list " << i;
    }
}

// League and division names match only as exact lower-case text, so "AL" or "East" lands in no
// list; "empty" and kUndefined both mean none. A league with no division lands in its league list,
// and a division with no league lands in the bare division list. A negro team lands in the negro
// list whatever its division.
INSTANTIATE_TEST_SUITE_P(
    Standings, Grouping,
    testing::Values(GroupCase{"noLeagueEast", kUndefined, "east", StandingsList::east},
                    GroupCase{"emptyLeagueCentral", "empty", "central", StandingsList::central},
                    GroupCase{"noLeagueWest", kUndefined, "west", StandingsList::west},
                    GroupCase{"nlEast", "nl", "east", StandingsList::nlEast},
                    GroupCase{"nlCentral", "nl", "central", StandingsList::nlCentral},
                    GroupCase{"alWest", "al", "west", StandingsList::alWest},
                    GroupCase{"nlWithoutDivision", "nl", "empty", StandingsList::nl},
                    GroupCase{"nlUndefinedDivision", "nl", kUndefined, StandingsList::nl},
                    GroupCase{"alWithoutDivision", "al", "empty", StandingsList::al},
                    GroupCase{"negroAnyDivision", "negro", "east", StandingsList::negro},
                    GroupCase{"upperCaseLeague", "AL", "east", std::nullopt},
                    GroupCase{"upperCaseDivision", "nl", "East", std::nullopt},
                    GroupCase{"neither", kUndefined, kUndefined, std::nullopt}),
    CaseName());

TEST(StandingsEngine, TeamsWithoutLeagueOrDivisionRankTheWholeList) {
    // A mixed season: the division teams end with their division's games back, the others with the
    // whole list's.
    SeasonFixture f;
    f.season.AL = 1;
    f.season.east = 1;
    f.addTeam(QStringLiteral("A"), QStringLiteral("al"), QStringLiteral("east"));
    f.addTeam(QStringLiteral("B"), QStringLiteral("al"), QStringLiteral("east"));
    f.addTeam(QStringLiteral("C"));
    f.addRecord(QStringLiteral("A"), 2, 2);
    f.addRecord(QStringLiteral("B"), 1, 3);
    f.addRecord(QStringLiteral("C"), 5, 1);
    const StandingsEngine engine = f.computed();
    // A shows 0, not the (3 + 1) / 2 = 2 it trails C by, because it leads its division; B shows
    // its 1 behind A.
    EXPECT_EQ(recordsOf(engine.standings()), QStringList({"C 5-1 0", "A 2-2 0", "B 1-3 1"}));
    EXPECT_EQ(recordsOf(engine.list(StandingsList::alEast)), QStringList({"A 2-2 0", "B 1-3 1"}));
}

// ---- tables and titles ----

struct LayoutCase {
    const char* name;
    int al, nl, negro, west, central, east;
    // Titles of the three league places, compared as a whole, empty strings included.
    std::array<QString, 3> leagueTitles;
    // "7 West:west" per shown table: number, title (if any), list
    QStringList tables;
};

// Indexed by the enum's value, so the array must stay in StandingsList order for the printed names
// to fit.
const char* listName(StandingsList list) {
    static const char* const names[] = {"standings", "east",      "central", "west",   "nl",
                                        "al",        "nlCentral", "nlWest",  "nlEast", "alCentral",
                                        "alWest",    "alEast",    "negro"};
    return names[static_cast<int>(list)];
}

class Layout : public testing::TestWithParam<LayoutCase> {};

TEST_P(Layout, TablesShowTheListsTheirTitlesName) {
    const LayoutCase& c = GetParam();
    Season season;
    season.AL = c.al;
    season.NL = c.nl;
    season.Negro = c.negro;
    season.west = c.west;
    season.central = c.central;
    season.east = c.east;
    const StandingsLayout layout = standingsLayout(season);
    EXPECT_EQ(layout.leagueTitles, c.leagueTitles);
    QStringList tables;
    // Slot i prints as table i + 1, and a slot with no list must also carry no title.
    for (size_t i = 0; i < layout.tables.size(); ++i) {
        const StandingsTableSlot& slot = layout.tables[i];
        if (slot.list)
            tables.append(QStringLiteral("%1 %2:%3")
                              .arg(i + 1)
                              .arg(slot.divisionTitle, QLatin1String(listName(*slot.list))));
        else
            EXPECT_TRUE(slot.divisionTitle.isEmpty());
    }
    EXPECT_EQ(tables, c.tables);
}

const QString NL = QStringLiteral("National League");
const QString AL = QStringLiteral("American League");
const QString NEGRO = QStringLiteral("Negro League");

// Two leagues fill tables 1 to 6 in National-then-American pairs per division, in the order West,
// Central, East, skipping divisions the season lacks. One league, or none, uses tables 7 to 9 in
// that order. A Negro league always takes table 7 with no division. A lone league's title sits in
// the third place, two leagues take the first two, and a Negro league beside another takes the
// third. Only a flag of exactly 1 turns anything on, so AL = 2 gives the no-league layout.
INSTANTIATE_TEST_SUITE_P(
    Standings, Layout,
    testing::Values(
        LayoutCase{"noLeagueNoDivision", 0, 0, 0, 0, 0, 0, {}, {"7 :standings"}},
        LayoutCase{"noLeagueCentralEast", 0, 0, 0, 0, 1, 1, {}, {"7 Central:central", "8 East:east"}},
        LayoutCase{"alOnly", 1, 0, 0, 0, 0, 0, {"", "", AL}, {"7 :al"}},
        LayoutCase{"nlThreeDivisions",
                   0,
                   1,
                   0,
                   1,
                   1,
                   1,
                   {"", "", NL},
                   {"7 West:nlWest", "8 Central:nlCentral", "9 East:nlEast"}},
        LayoutCase{"alWithoutWest", 1, 0, 0, 0, 1, 1, {"", "", AL}, {"7 Central:alCentral", "8 East:alEast"}},
        LayoutCase{"negroAlone", 0, 0, 1, 1, 0, 1, {"", "", NEGRO}, {"7 :negro"}},
        LayoutCase{"twoLeaguesThreeDivisions",
                   1,
                   1,
                   0,
                   1,
                   1,
                   1,
                   {NL, AL, ""},
                   {"1 West:nlWest", "2 West:alWest", "3 Central:nlCentral", "4 Central:alCentral",
                    "5 East:nlEast", "6 East:alEast"}},
        LayoutCase{"twoLeaguesWithoutWest",
                   1,
                   1,
                   0,
                   0,
                   1,
                   1,
                   {NL, AL, ""},
                   {"1 Central:nlCentral", "2 Central:alCentral", "3 East:nlEast", "4 East:alEast"}},
        LayoutCase{"twoLeaguesNoDivision", 1, 1, 0, 0, 0, 0, {NL, AL, ""}, {"1 :nl", "2 :al"}},
        LayoutCase{"alAndNegro", 1, 0, 1, 0, 0, 1, {"", AL, NEGRO}, {"2 East:alEast", "7 :negro"}},
        LayoutCase{"allThreeLeagues", 1, 1, 1, 0, 0, 0, {NL, AL, NEGRO}, {"1 :nl", "2 :al", "7 :negro"}},
        LayoutCase{"flagsCountOnlyAsOne", 2, 0, 0, 0, 0, 0, {}, {"7 :standings"}}),
    CaseName());

// With only the National League and the Central and East divisions, Central takes table 7 and East
// table 8, leaving every other table empty.
TEST(StandingsEngine, TablesShareTheRowsOfTheirLists) {
    SeasonFixture f;
    f.season.NL = 1;
    f.season.central = 1;
    f.season.east = 1;
    f.addTeam(QStringLiteral("A"), QStringLiteral("nl"), QStringLiteral("east"));
    f.addTeam(QStringLiteral("B"), QStringLiteral("nl"), QStringLiteral("central"));
    f.addTeam(QStringLiteral("C"), QStringLiteral("nl"), QStringLiteral("east"));
    f.addRecord(QStringLiteral("C"), 2, 0);
    const StandingsEngine engine = f.computed();
    EXPECT_EQ(namesOf(engine.table(7)), QStringList({"B"}));
    EXPECT_EQ(namesOf(engine.table(8)), QStringList({"C", "A"}));
    // The same pointer, not an equal copy: a table holds the very rows of its list.
    EXPECT_EQ(engine.table(8).front(), engine.list(StandingsList::nlEast).front());
    for (int table : {1, 2, 3, 4, 5, 6, 9})
        EXPECT_TRUE(engine.table(table).empty()) << "table " << table;
}

// ---- magic numbers ----

struct MagicCase {
    const char* name;
    qint64 gamesInSeason;
    std::vector<Record> rows; // ranked
    QStringList expected;
};

class MagicNumbers : public testing::TestWithParam<MagicCase> {};

TEST_P(MagicNumbers, FromTheLeadersWinsAndEachTeamsLosses) {
    const MagicCase& c = GetParam();
    StandingList list;
    for (const Record& record : c.rows) {
        auto row = std::make_shared<Standing>();
        row->wins = record.wins;
        row->losses = record.losses;
        list.push_back(row);
    }
    computeMagicNumbers(list, c.gamesInSeason);
    QStringList texts;
    for (const StandingPtr& row : list)
        texts.append(row->magic_number);
    EXPECT_EQ(texts, c.expected);
}

// A row's number is season length + 1 − the leader's wins − the row's losses, shown as "E" once
// that reaches 0 or less: B gets 162 + 1 − 95 − 60 = 8, C gets 163 − 95 − 68 = 0. The leader shows
// "-". Every row stays empty when the leader is 0-0 or the season has no games, and at the largest
// qint64 length the result is max − 9 rather than a wrapped value.
INSTANTIATE_TEST_SUITE_P(
    Standings, MagicNumbers,
    testing::Values(MagicCase{"fullSeason",
                              162,
                              {{"A", 95, 50}, {"B", 80, 60}, {"C", 75, 68}, {"D", 70, 70}},
                              {"-", "8", "E", "E"}},
                    MagicCase{"one", 10, {{"A", 5, 0}, {"B", 0, 5}, {"C", 1, 6}}, {"-", "1", "E"}},
                    MagicCase{"oneRow", 10, {{"A", 1, 0}}, {"-"}},
                    MagicCase{"leaderHasNotPlayed", 10, {{"A", 0, 0}, {"B", 0, 0}}, {"", ""}},
                    MagicCase{"seasonOfNoGames", 0, {{"A", 3, 0}, {"B", 0, 3}}, {"", ""}},
                    // A hand-edited season length: the number stops short of wrapping round.
                    MagicCase{"seasonOfTheLargestCount",
                              std::numeric_limits<qint64>::max(),
                              {{"A", 5, 0}, {"B", 0, 5}},
                              {"-", "9223372036854775798"}}),
    CaseName());

TEST(StandingsEngine, MagicNumbersInEveryShownTableOnly) {
    SeasonFixture f;
    f.season.games_in_season = 10;
    f.season.AL = 1;
    f.season.NL = 1;
    f.season.east = 1;
    f.addTeam(QStringLiteral("A"), QStringLiteral("al"), QStringLiteral("east"));
    f.addTeam(QStringLiteral("B"), QStringLiteral("al"), QStringLiteral("east"));
    f.addTeam(QStringLiteral("C"), QStringLiteral("nl"), QStringLiteral("east"));
    f.addTeam(QStringLiteral("D"), QStringLiteral("nl"), QStringLiteral("east"));
    f.addGame(QStringLiteral("A"), QStringLiteral("B"));
    f.addGame(QStringLiteral("C"), QStringLiteral("D"));
    // computed() leaves magic numbers empty; they appear only after updateMagicNumbers.
    StandingsEngine engine = f.computed();
    EXPECT_EQ(engine.table(2).back()->magic_number, QString());
    engine.updateMagicNumbers();
    // Tables 1 and 2 are the two East divisions, and each last row at 0-1 gets 10 + 1 − 0 − 1...
    // with its leader at 1 win, 10 + 1 − 1 − 1 = 9.
    EXPECT_EQ(engine.table(1).back()->magic_number, QStringLiteral("9"));
    EXPECT_EQ(engine.table(2).back()->magic_number, QStringLiteral("9"));
    engine.recompute({});
    EXPECT_EQ(engine.table(2).back()->magic_number, QString()) << "fresh rows after a recomputation";
}

// ---- the wild card ----

struct WildCardCase {
    const char* name;
    qint64 spots;
    std::vector<float> gamesBack; // league games back of the teams that lead no division, in order
    QStringList expected;         // "*1.5" for a wild-card row, "2.5" for the others
};

class WildCardWalk : public testing::TestWithParam<WildCardCase> {};

TEST_P(WildCardWalk, MarksSpotsAndCountsFromTheCut) {
    const WildCardCase& c = GetParam();
    StandingList league;
    // Two division leaders head the league list, at 0 and 2 games back; only the rows after them
    // take part in the walk.
    for (float leaderBack : {0.0f, 2.0f}) {
        auto leader = std::make_shared<Standing>();
        leader->division_leader = true;
        leader->games_back = leaderBack;
        league.push_back(leader);
    }
    for (float back : c.gamesBack) {
        auto row = std::make_shared<Standing>();
        row->games_back = back;
        league.push_back(row);
    }
    assignWildCards(league, c.spots);
    EXPECT_FALSE(league[0]->wild_card || league[1]->wild_card);
    EXPECT_EQ(league[1]->games_back, 2.0f) << "leaders keep their league games back";
    QStringList walk;
    for (size_t i = 2; i < league.size(); ++i)
        walk.append((league[i]->wild_card ? QStringLiteral("*") : QString()) +
                    QString::number(league[i]->games_back));
    EXPECT_EQ(walk, c.expected);
}

// Spots go to the first rows after the leaders, and every row tied with the last spot gets one
// too. With one spot, its holder shows its lead over the first team out (4.5 − 3 = 1.5). With more
// spots, holders show their lead over the last spot and the rest their distance behind it: three
// spots over 3, 4, 5.5, 6, 8 give 2.5, 1.5, 0, then 0.5, 2.5. No spot marks nobody and leaves
// games back unchanged.
INSTANTIATE_TEST_SUITE_P(
    Standings, WildCardWalk,
    testing::Values(
        WildCardCase{"noSpotMarksNobody", 0, {0, 1.5, 3}, {"0", "1.5", "3"}},
        WildCardCase{"oneSpotAheadOfFirstOut", 1, {3, 4.5, 4.5, 6, 7}, {"*1.5", "1.5", "1.5", "3", "4"}},
        WildCardCase{"oneSpotLevelWithFirstOut", 1, {3, 3, 4}, {"*0", "*0", "1"}},
        WildCardCase{"oneSpotNobodyBehind", 1, {3}, {"*0"}},
        WildCardCase{"twoSpotsTieForSecond", 2, {3, 4.5, 4.5, 6, 7}, {"*1.5", "*0", "*0", "1.5", "2.5"}},
        WildCardCase{"twoSpotsOneTeam", 2, {1}, {"*0"}},
        WildCardCase{"threeSpotsAheadOfTheLast", 3, {3, 4, 5.5, 6, 8}, {"*2.5", "*1.5", "*0", "0.5", "2.5"}},
        WildCardCase{"threeSpotsTwoTeams", 3, {1, 2.5}, {"*1.5", "*0"}},
        WildCardCase{"fiveSpotsAllTaken", 5, {0.5, 1, 1}, {"*0.5", "*0", "*0"}}),
    CaseName());

TEST(StandingsWildCard, LeadersFirstThenTheOthersByRecord) {
    // A division leader with a poorer record than a non-leader still comes first; games back are
    // league-wide from the best row.
    StandingList west{std::make_shared<Standing>(), std::make_shared<Standing>()};
    StandingList east{std::make_shared<Standing>(), std::make_shared<Standing>()};
    const auto set = [](const StandingPtr& row, const char* name, qint64 wins, qint64 losses) {
        row->name = QString::fromLatin1(name);
        row->wins = wins;
        row->losses = losses;
    };
    set(west[0], "W1", 10, 10);
    set(west[1], "W2", 9, 11);
    set(east[0], "E1", 14, 6);
    set(east[1], "E2", 12, 8);
    const StandingList noTeams;
    // The empty first list contributes nothing, and each other list's first row becomes a division
    // leader.
    const StandingList rows = wildCardRows({&noTeams, &west, &east});
    // Games back from E1 at 14-6: W1 is (4 + 4) / 2 = 4, E2 is (2 + 2) / 2 = 2, and W2 is (5 + 5)
    // / 2 = 5.
    EXPECT_EQ(recordsOf(rows), QStringList({"E1 14-6 0", "W1 10-10 4", "E2 12-8 2", "W2 9-11 5"}));
    EXPECT_TRUE(rows[0]->division_leader && rows[1]->division_leader);
    EXPECT_FALSE(rows[2]->division_leader || rows[3]->division_leader);
    EXPECT_NE(rows[0], east[0]) << "new rows, not the division tables' rows";
}

TEST(StandingsWildCard, TableJoinsNationalSeparatorAmerican) {
    const auto played = [](const char* name) {
        auto row = std::make_shared<Standing>();
        row->name = QString::fromLatin1(name);
        row->wins = 1;
        return row;
    };
    const StandingList nl{played("N1"), played("N2")};
    const StandingList al{played("A1")};
    const StandingList notPlayed{std::make_shared<Standing>()};
    // National rows come first, then a separator row named " ", then the American rows. The
    // separator appears only when the American list has rows, and a National row with no decided
    // game is dropped.
    EXPECT_EQ(namesOf(joinWildCardLists(nl, al)), QStringList({"N1", "N2", " ", "A1"}));
    EXPECT_EQ(namesOf(joinWildCardLists({}, al)), QStringList({" ", "A1"}));
    EXPECT_EQ(namesOf(joinWildCardLists(nl, {})), QStringList({"N1", "N2"}));
    EXPECT_EQ(namesOf(joinWildCardLists(notPlayed, al)), QStringList({" ", "A1"}));
    const StandingPtr separator = joinWildCardLists({}, al).front();
    EXPECT_EQ(separator->city, QStringLiteral(" "));
    // The separator is flagged both as leader and as wild card, which the cell texts show as a
    // blank wild-card games-back cell.
    EXPECT_TRUE(separator->division_leader && separator->wild_card);
}

TEST(StandingsEngine, WildCardTableOfTwoLeaguesWithDivisions) {
    SeasonFixture f;
    f.season.AL = 1;
    f.season.NL = 1;
    f.season.east = 1;
    f.season.west = 1;
    f.season.wild_card = 1;
    f.season.teams_in_wild_card = 1;
    f.season.games_in_season = 20;
    const std::vector<std::tuple<const char*, const char*, const char*, int, int>> clubs{
        {"AE1", "al", "east", 12, 4}, {"AE2", "al", "east", 11, 5}, {"AW1", "al", "west", 8, 8},
        {"AW2", "al", "west", 7, 9},  {"NE1", "nl", "east", 9, 7},  {"NE2", "nl", "east", 9, 7},
        {"NW1", "nl", "west", 6, 10}, {"NW2", "nl", "west", 3, 13}};
    for (const auto& [name, league, division, wins, losses] : clubs) {
        f.addTeam(QString::fromLatin1(name), QString::fromLatin1(league), QString::fromLatin1(division));
        f.addRecord(QString::fromLatin1(name), wins, losses);
    }
    StandingsEngine engine = f.computed();
    engine.buildWildCard();
    QStringList rows;
    for (const StandingPtr& row : engine.wildCardTable())
        rows.append(QStringLiteral("%1%2%3 %4")
                        .arg(row->division_leader ? "L" : "", row->wild_card ? "*" : "", row->name)
                        .arg(row->games_back));
    // NE2 ties NE1 at 9-7 but does not lead, since season order keeps NE1 first. In the American
    // half, AE2 at 11-5 is 1 back and AW2 at 7-9 is 5 back, so AE2 takes the one spot and shows 5
    // − 1 = 4, and AW2 shows 4 behind it. "L*  " is the separator between the leagues.
    EXPECT_EQ(rows, QStringList({"LNE1 0", "LNW1 3", "*NE2 6", "NW2 6", "L*  0", "LAE1 0", "LAW1 4", "*AE2 4",
                                 "AW2 4"}));
}

TEST(StandingsEngine, TeamsOfAGroupTheSeasonLacksAreLeftOutAndLeadNothing) {
    // The season dropped its Central division, but a team still names it; another names no division.
    SeasonFixture f;
    f.season.AL = 1;
    f.season.east = 1;
    f.season.west = 1;
    f.season.wild_card = 1;
    f.season.teams_in_wild_card = 1;
    f.season.games_in_season = 20;
    const std::vector<std::tuple<const char*, const char*, const char*, int, int>> clubs{
        {"AC1", "al", "central", 15, 1},
        {"AE1", "al", "east", 12, 4},
        {"AW1", "al", "west", 8, 8},
        {"AX1", "al", "Undefined", 2, 14}};
    for (const auto& [name, league, division, wins, losses] : clubs) {
        f.addTeam(QString::fromLatin1(name), QString::fromLatin1(league), QString::fromLatin1(division));
        f.addRecord(QString::fromLatin1(name), wins, losses);
    }
    // Cleared after the teams are added, so AC1 still names a division the season no longer has.
    f.season.central = 0;
    StandingsEngine engine = f.computed();
    EXPECT_EQ(namesOf(engine.leftOutTeams()), QStringList({"AC1", "AX1"}));
    engine.buildWildCard();
    QStringList rows;
    for (const StandingPtr& row : engine.wildCardTable())
        rows.append(QStringLiteral("%1%2%3").arg(row->division_leader ? "L" : "", row->wild_card ? "*" : "",
                                                 row->name));
    // Left-out teams still join the wild-card walk: AC1 at 15-1 takes the spot but leads nothing,
    // and with no National rows the separator comes first.
    EXPECT_EQ(rows, QStringList({"L* ", "LAE1", "LAW1", "*AC1", "AX1"}));
    EXPECT_EQ(leftOutTeamsText(engine.leftOutTeams(), 3),
              QStringLiteral("Left out of the tables, as their league or division is not one of this "
                             "season's: AC1, AX1."));
}

TEST(StandingsEngine, NoTeamIsLeftOutOfASeasonThatShowsEveryone) {
    SeasonFixture f;
    f.addTeam(QStringLiteral("A"), QStringLiteral("al"), QStringLiteral("west"));
    f.addTeam(QStringLiteral("B"), QStringLiteral("al"), QStringLiteral("east"));
    EXPECT_TRUE(f.computed().leftOutTeams().empty());
    // An empty list of left-out teams gives empty text.
    EXPECT_EQ(leftOutTeamsText({}, 1), QString());
}

} // namespace

// ---- cell texts ----

namespace {

struct TextCase {
    const char* name;
    qint64 wins;
    qint64 losses;
    float gamesBack;
    bool leader;
    bool wildCard;
    QString pct;
    QString gamesBackText;
    QString wildCardText;
};

class CellTexts : public testing::TestWithParam<TextCase> {};

TEST_P(CellTexts, PercentageAndGamesBack) {
    const TextCase& c = GetParam();
    Standing row;
    row.wins = c.wins;
    row.losses = c.losses;
    row.games_back = c.gamesBack;
    row.division_leader = c.leader;
    row.wild_card = c.wildCard;
    EXPECT_EQ(standingPctText(row), c.pct);
    EXPECT_EQ(standingGamesBackText(row), c.gamesBackText);
    EXPECT_EQ(wildCardGamesBackText(row), c.wildCardText);
}

// The percentage has three decimals with no leading zero, except for 1.000. Games back uses ½ for
// halves and "-" for zero. The wild-card text adds "+" to a spot holder's lead and gives " " for
// the separator row, a leader and wild card at once. It shows "0", where the plain text shows "-",
// for a row level at zero that is neither leader nor spot holder.
INSTANTIATE_TEST_SUITE_P(Standings, CellTexts,
                         testing::Values(TextCase{"leader", 9, 7, 0, true, false, ".563", "-", "-"},
                                         TextCase{"halfBehind", 8, 7, 0.5f, false, false, ".533", "½", "½"},
                                         TextCase{"wholeAndHalf", 6, 9, 2.5f, false, false, ".400", "2½",
                                                  "2½"},
                                         TextCase{"wholeGames", 5, 9, 3, false, false, ".357", "3", "3"},
                                         TextCase{"spotAhead", 9, 6, 1.5f, false, true, ".600", "1½", "+1½"},
                                         TextCase{"spotLevel", 9, 6, 0, false, true, ".600", "-", "-"},
                                         TextCase{"separator", 0, 0, 0, true, true, ".000", "-", " "},
                                         TextCase{"unbeaten", 5, 0, 0, false, false, "1.000", "-", "0"},
                                         TextCase{"twoThirds", 2, 1, 0, false, false, ".667", "-", "0"}),
                         CaseName());

// Format 1 gives city and name, 2 the city and 3 the name; any other format, such as 7, falls back
// to city and name.
TEST(StandingsTexts, TeamNameByFormat) {
    Standing row;
    row.city = QStringLiteral("Akron");
    row.name = QStringLiteral("Aces");
    EXPECT_EQ(standingTeamName(row, 1), QStringLiteral("Akron Aces"));
    EXPECT_EQ(standingTeamName(row, 2), QStringLiteral("Akron"));
    EXPECT_EQ(standingTeamName(row, 3), QStringLiteral("Aces"));
    EXPECT_EQ(standingTeamName(row, 7), QStringLiteral("Akron Aces"));
}

} // namespace
