/*
 * Tests the leaderboard engine against totals worked out by hand. Fixture builds two clubs, three
 * games and their lines through TestLeague. It then copies everything into a LoadedSeason and
 * labels each player with a club abbreviation and a league. Each test fills a LeaderboardChoice
 * (kind, style, range, filters, minimums), calls buildLeaderRows on that season and turns the
 * chosen columns of a row into a "|"-joined string to compare. The tests further down use no
 * fixture: they call the engine's parsing, name-formatting, sorting and category-mask functions
 * directly.
 */
#include "LeaderboardEngine.h"

#include "Support/QStringPrinter.h"
#include "TestLeague.h"

#include <gtest/gtest.h>
#include <vector>

namespace {

// Two clubs, three games, every total worked out by hand:
//
//   hitting   game 1 (Apr 12)       game 2 (Apr 13)              game 3 (Apr 14)
//   Lopez     4 AB 2 H 1 2B         3 AB 1 H 1 HR 1 BB 1 SF      9 AB 2 H
//   Marsh     0 AB 2 BB
//   Ortiz     4 AB 1 H              4 AB
//   Diaz      4 AB 2 H 1 HR         4 AB 1 H
//
//   pitching  game 1                             game 2
//   Marsh     6.0 IP 5 H 1 BB 3 ER GS W (QS)     5.2 IP 4 H 2 BB 1 ER GS L (no QS)
//   Ortiz                                        1.0 IP 3 H 1 BB 2 ER (not marked a pitcher)
//   Pell      8.0 IP 6 H 2 BB 1 ER GS L (QS)
//   Vale                                         0.0 IP 2 H 1 BB 2 ER (no out)
//
// Gulls (AL): Lopez, Marsh, Ortiz. Owls (NL): Diaz, Pell, Vale.
struct Fixture {
    // The games below and the day() helper use 1927 dates as well.
    TestLeague league{"1927"};
    // The season buildLeaderRows reads. It is filled at the end of the constructor, after every
    // line exists.
    LoadedSeason season;

    Fixture() {
        const TeamPtr gulls = league.addTeam("Harbor City", "Gulls", "al", "east");
        const TeamPtr owls = league.addTeam("Lake Town", "Owls", "nl", "west");
        const PlayerPtr lopez = league.addPlayer(gulls, "Maria", "Lopez");
        // The trailing 1 marks a pitcher. Only Marsh, Pell and Vale have it, which is why the
        // "only marked pitchers" case leaves Ortiz out.
        const PlayerPtr marsh = league.addPlayer(gulls, "Bob", "Marsh", 1);
        const PlayerPtr ortiz = league.addPlayer(gulls, "Ned", "Ortiz");
        const PlayerPtr diaz = league.addPlayer(owls, "Omar", "Diaz");
        const PlayerPtr pell = league.addPlayer(owls, "Cy", "Pell", 1);
        const PlayerPtr vale = league.addPlayer(owls, "Rex", "Vale", 1);
        const GamePtr g1 = league.addGame(1, QDate(1927, 4, 12), gulls, owls);
        // Game 2 is at the Owls, so the Gulls are the visitors here.
        const GamePtr g2 = league.addGame(2, QDate(1927, 4, 13), owls, gulls);
        const GamePtr g3 = league.addGame(3, QDate(1927, 4, 14), gulls, owls);
        // Fields not named in the initializer keep their defaults; dou is the doubles column.
        league.addHitting(g1, lopez, {.ab = 4, .h = 2, .dou = 1});
        league.addHitting(g2, lopez, {.ab = 3, .h = 1, .hr = 1, .bb = 1, .sf = 1});
        league.addHitting(g3, lopez, {.ab = 9, .h = 2});
        league.addHitting(g1, marsh, {.bb = 2});
        league.addHitting(g1, ortiz, {.ab = 4, .h = 1});
        league.addHitting(g2, ortiz, {.ab = 4});
        league.addHitting(g1, diaz, {.ab = 4, .h = 2, .hr = 1});
        league.addHitting(g2, diaz, {.ab = 4, .h = 1});
        league.addPitching(g1, marsh, {.ip = 6.0f, .h = 5, .bb = 1, .er = 3, .w = 1, .gs = 1});
        // 5.2 means five innings and two outs: 17 outs. Added to game 1's 18, that makes the 35
        // outs Marsh's ERA and WHIP divide by.
        league.addPitching(g2, marsh, {.ip = 5.2f, .h = 4, .bb = 2, .er = 1, .l = 1, .gs = 1});
        league.addPitching(g2, ortiz, {.ip = 1.0f, .h = 3, .bb = 1, .er = 2});
        league.addPitching(g1, pell, {.ip = 8.0f, .h = 6, .bb = 2, .er = 1, .l = 1, .gs = 1});
        league.addPitching(g2, vale, {.ip = 0.0f, .h = 2, .bb = 1, .er = 2});
        // The teams, hitting and pitching vectors share the league's pointers. Only the players
        // are copied, so the labels never touch league.players.
        season.teams = league.teams;
        for (const PlayerPtr& player : league.players) {
            auto labelled = std::make_shared<Player>(*player);
            // GUL/OWL and AL/NL are what the name cells and the league filter see for each player.
            labelled->teamAbbr = player->teamID == gulls->ID ? "GUL" : "OWL";
            labelled->league = player->teamID == gulls->ID ? "AL" : "NL";
            season.players.push_back(labelled);
        }
        season.hitting = league.hitting;
        season.pitching = league.pitching;
    }
    // Index into league.teams in addTeam order: 0 is the Gulls, 1 the Owls.
    QString teamID(int i) const { return league.teams[static_cast<size_t>(i)]->ID; }
};

// Midnight, to match the dates of the fixture's games.
QDateTime day(int month, int dayOfMonth) {
    return QDateTime(QDate(1927, month, dayOfMonth), QTime(0, 0));
}

// checkBox switches the range on. In these tests radios 1 selects dates, 2 selects game numbers,
// and any other value counts every line.
StoredRange byDates(qint64 checkBox, const QDateTime& first, const QDateTime& last) {
    StoredRange range;
    range.checkBox = checkBox;
    range.radios = 1;
    range.startDate = first;
    range.endDate = last;
    return range;
}

// checkBox is always on. radios is passed through so the "on, neither kind" case can give 0.
StoredRange byGames(qint64 radios, qint64 first, qint64 last) {
    StoredRange range;
    range.checkBox = 1;
    range.radios = radios;
    range.startGame = first;
    range.endGame = last;
    return range;
}

// Every other field keeps its default: no range, team, name, league or minimum.
LeaderboardChoice choice(LeaderKind kind, LeaderStyle style) {
    LeaderboardChoice c;
    c.kind = kind;
    c.style = style;
    return c;
}

// Returns the first row with that last name, or null when none matches. The pointer points into
// rows and is only valid while rows lives.
const LeaderRow* rowNamed(const std::vector<LeaderRow>& rows, const QString& lastName) {
    for (const LeaderRow& row : rows)
        if (row.lastName == lastName)
            return &row;
    return nullptr;
}

// Keeps the row order, so one comparison checks both which rows passed and how they are ordered.
QStringList lastNames(const std::vector<LeaderRow>& rows) {
    QStringList names;
    for (const LeaderRow& row : rows)
        names << row.lastName;
    return names;
}

// The cells of the named row for the given codes, joined by "|".
QString cells(const std::vector<LeaderRow>& rows, const QString& lastName, LeaderKind kind,
              const std::vector<int>& codes) {
    const LeaderRow* row = rowNamed(rows, lastName);
    // A missing row becomes the text "missing", so the comparison fails and shows it instead of
    // dereferencing null.
    if (!row)
        return QStringLiteral("missing");
    QStringList texts;
    for (const int code : codes)
        texts << leaderCellText(*row, kind, code);
    return texts.join(u'|');
}

// ---- totals and rates ----------------------------------------------------------------------------

const std::vector<int> kHittingCells{1,  3,  5,  7,  8, 13,
                                     18, 19, 20, 21, 22}; // AB H 2B HR BB SF G Avg SLG OBP OPS
// Marsh's row in this order is "11⅔|9|3|4|1|1|2|1|3.09|1.03": 35 outs, 5+4 H, 1+2 BB, 3+1 ER, one
// win, one loss, two games, one quality start, then ERA and WHIP.
const std::vector<int> kPitchingCells{1, 2, 3, 5, 12, 13, 20, 23, 21, 22}; // IP H BB ER W L G QS ERA WHIP

TEST(LeaderboardTotals, EveryModeShowsTheHandComputedFigures) {
    const Fixture f;
    struct Case {
        const char* name;
        LeaderKind kind;
        LeaderStyle style;
        // Team rows carry the club name in lastName, so "Gulls" and "Owls" find team rows the same
        // way a surname finds a player.
        const char* row;
        const char* expected;
    };
    const Case cases[] = {
        // 5 for 16 is .3125 exactly: half away from zero gives .313.
        {"Lopez", LeaderKind::Hitters, LeaderStyle::Players, "Lopez", "16|5|1|1|1|1|3|.313|.563|.333|.896"},
        // Only walks: OBP 1.000 and OPS = OBP + SLG = 1.000.
        {"Marsh walks", LeaderKind::Hitters, LeaderStyle::Players, "Marsh",
         "0|0|0|0|2|0|1|.000|.000|1.000|1.000"},
        {"Diaz", LeaderKind::Hitters, LeaderStyle::Players, "Diaz", "8|3|0|1|0|0|2|.375|.750|.375|1.125"},
        // Gulls: 24 AB 6 H, TB 10, OBP 9/28; three distinct games.
        {"Gulls", LeaderKind::Hitters, LeaderStyle::Teams, "Gulls", "24|6|1|1|3|1|3|.250|.417|.321|.738"},
        {"Owls", LeaderKind::Hitters, LeaderStyle::Teams, "Owls", "8|3|0|1|0|0|2|.375|.750|.375|1.125"},
        // 35 outs: ERA 108/35, WHIP 36/35.
        {"Marsh", LeaderKind::Pitchers, LeaderStyle::Players, "Marsh", "11⅔|9|3|4|1|1|2|1|3.09|1.03"},
        // 1 ER in 8.0 innings: 1.125 shows 1.13.
        {"Pell", LeaderKind::Pitchers, LeaderStyle::Players, "Pell", "8|6|2|1|0|1|1|1|1.13|1.00"},
        {"Vale no out", LeaderKind::Pitchers, LeaderStyle::Players, "Vale", "0|2|1|2|0|0|1|0|-|-"},
        // Ortiz is not marked a pitcher, yet his inning counts for the Gulls: 38 outs, 6 ER.
        {"Gulls", LeaderKind::Pitchers, LeaderStyle::Teams, "Gulls", "12⅔|12|4|6|1|1|2|1|4.26|1.26"},
        // 27 × 3 / 24 = 3.375 exactly: 3.38; WHIP 33/24 = 1.375: 1.38.
        {"Owls", LeaderKind::Pitchers, LeaderStyle::Teams, "Owls", "8|8|3|3|0|1|1|1|3.38|1.38"},
    };
    // Lopez traced: TB 3+4+2 = 9, SLG 9/16 = .5625 → .563; OBP (5 H + 1 BB)/(16 AB + 1 BB + 1 SF)
    // = 6/18 = .333.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The rows are built again for each case, so nothing carries over from one case to the
        // next.
        const auto rows = buildLeaderRows(f.season, choice(c.kind, c.style));
        // The kind picks which column list is compared, and it must match the cells' kind for the
        // codes to mean the listed columns.
        EXPECT_EQ(cells(rows, c.row, c.kind, c.kind == LeaderKind::Hitters ? kHittingCells : kPitchingCells),
                  QString::fromUtf8(c.expected));
    }
}

// Ranges are inclusive at both ends and are not swapped when reversed. For example, April 13 to 14
// gives Lopez 3+9 = 12 AB, 1+2 = 3 H and 2 games, while April 14 to 12 counts nothing.
TEST(LeaderboardTotals, RangeCountsTheLinesOfItsDaysOrGameNumbers) {
    const Fixture f;
    struct Case {
        const char* name;
        StoredRange range;
        // AB|H|G, the same columns as codes 1, 3 and 18.
        const char* lopez; // AB|H|G
    };
    const Case cases[] = {
        {"off", byDates(0, day(4, 13), day(4, 13)), "16|5|3"},
        {"one day", byDates(1, day(4, 13), day(4, 13)), "3|1|1"},
        {"both ends inclusive", byDates(1, day(4, 13), day(4, 14)), "12|3|2"},
        {"dates reversed", byDates(1, day(4, 14), day(4, 12)), "0|0|0"},
        {"game numbers", byGames(2, 1, 2), "7|3|2"},
        {"game numbers reversed", byGames(2, 3, 1), "0|0|0"},
        {"on, neither kind", byGames(0, 3, 1), "16|5|3"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        LeaderboardChoice hitters = choice(LeaderKind::Hitters, LeaderStyle::Players);
        // The range is the only thing that differs from the plain hitters choice.
        hitters.range = c.range;
        const auto rows = buildLeaderRows(f.season, hitters);
        EXPECT_EQ(cells(rows, "Lopez", LeaderKind::Hitters, {1, 3, 18}), c.lopez);
    }
}

TEST(LeaderboardTotals, TeamGamesAndPitchingCountOnlyTheRange) {
    const Fixture f;
    LeaderboardChoice teams = choice(LeaderKind::Hitters, LeaderStyle::Teams);
    // Games 2 and 3 only; game 1's lines must drop out of the team totals.
    teams.range = byGames(2, 2, 3);
    // Lopez 3+9, Ortiz 4 at-bats over games 2 and 3.
    EXPECT_EQ(cells(buildLeaderRows(f.season, teams), "Gulls", LeaderKind::Hitters, {1, 18}), "16|2");
    // The same range now applies to pitching. Only game 2 has pitching lines, so code 20, the
    // games column, shows 1, and ERA is 3 × 27 / 20 = 4.05.
    teams.kind = LeaderKind::Pitchers;
    // Marsh's 5.2 and Ortiz's 1.0 of game 2: 20 outs, 3 ER; one loss.
    EXPECT_EQ(cells(buildLeaderRows(f.season, teams), "Gulls", LeaderKind::Pitchers, {1, 5, 20, 21}),
              "6⅔|3|1|4.05");
}

TEST(LeaderboardTotals, NoRowsWithoutAStyleOrWithoutLinesOfTheKind) {
    // Not const, because the test clears the hitting lines halfway through.
    Fixture f;
    // LeaderStyle::Neither gives no rows even though lines exist.
    EXPECT_TRUE(buildLeaderRows(f.season, choice(LeaderKind::Hitters, LeaderStyle::Neither)).empty());
    f.season.hitting.clear();
    EXPECT_TRUE(buildLeaderRows(f.season, choice(LeaderKind::Hitters, LeaderStyle::Players)).empty());
    EXPECT_TRUE(buildLeaderRows(f.season, choice(LeaderKind::Hitters, LeaderStyle::Teams)).empty());
    // With no hitting lines, the pitching kind still gives one row per club.
    EXPECT_EQ(buildLeaderRows(f.season, choice(LeaderKind::Pitchers, LeaderStyle::Teams)).size(), 2u);
}

// ---- filters and qualifiers -----------------------------------------------------------------------

TEST(LeaderboardFilters, RowsPassTeamLeagueNameAndMinimum) {
    const Fixture f;
    struct Case {
        const char* name;
        LeaderKind kind;
        LeaderStyle style;
        QString team;
        QString league;
        QString search;
        qint64 minimumAB;
        qint64 minimumIP;
        QStringList expected;
    };
    // Used to show that the team filter narrows player rows ("team") but not team rows ("league of
    // teams").
    const QString gulls = f.teamID(0);
    const Case cases[] = {
        {"all hitters",
         LeaderKind::Hitters,
         LeaderStyle::Players,
         "",
         "mlb",
         "",
         0,
         0,
         {"Lopez", "Marsh", "Ortiz", "Diaz", "Pell", "Vale"}},
        {"only marked pitchers",
         LeaderKind::Pitchers,
         LeaderStyle::Players,
         "",
         "mlb",
         "",
         0,
         0,
         {"Marsh", "Pell", "Vale"}},
        {"team",
         LeaderKind::Hitters,
         LeaderStyle::Players,
         gulls,
         "mlb",
         "",
         0,
         0,
         {"Lopez", "Marsh", "Ortiz"}},
        {"league", LeaderKind::Pitchers, LeaderStyle::Players, "", "nl", "", 0, 0, {"Pell", "Vale"}},
        {"league of teams", LeaderKind::Hitters, LeaderStyle::Teams, gulls, "nl", "Mar", 99, 0, {"Owls"}},
        {"at-bat minimum",
         LeaderKind::Hitters,
         LeaderStyle::Players,
         "",
         "mlb",
         "",
         8,
         0,
         {"Lopez", "Ortiz", "Diaz"}},
        // 35 outs reach 11 innings, not 12.
        {"innings minimum", LeaderKind::Pitchers, LeaderStyle::Players, "", "mlb", "", 0, 11, {"Marsh"}},
        {"innings minimum missed", LeaderKind::Pitchers, LeaderStyle::Players, "", "mlb", "", 0, 12, {}},
        // Case-sensitive, first or last name for hitters; the minimum does not apply.
        {"name", LeaderKind::Hitters, LeaderStyle::Players, "", "mlb", "Mar", 99, 0, {"Lopez", "Marsh"}},
        {"pitcher by last name only", LeaderKind::Pitchers, LeaderStyle::Players, "", "mlb", "Bob", 0, 0, {}},
    };
    // In "all hitters", Pell and Vale appear although they have no hitting lines. In "league of
    // teams", only the league filter changes team rows: the team, the name "Mar" and a 99 minimum
    // leave the Owls in.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        LeaderboardChoice chosen = choice(c.kind, c.style);
        chosen.teamID = c.team;
        chosen.leagueFilter = c.league;
        chosen.name = c.search;
        chosen.minimumAB = c.minimumAB;
        chosen.minimumIP = c.minimumIP;
        EXPECT_EQ(lastNames(buildLeaderRows(f.season, chosen)), c.expected);
    }
}

// Expected AB minimums match the whole part of games × 3.1: 162 → 502.2 → 502, 999 → 3096.9 →
// 3096, 5 → 15.5 → 15. The IP minimum equals the game count.
TEST(LeaderboardFilters, MinimumFieldReadsDigitsUpTo999Games) {
    struct Case {
        const char* name;
        QString text;
        bool valid;
        qint64 ab;
        qint64 ip;
    };
    const Case cases[] = {
        {"10", "10", true, 31, 10},
        {"1", "1", true, 3, 1},
        {"5", "5", true, 15, 5},
        {"9", "9", true, 27, 9},
        {"162", "162", true, 502, 162},
        {"0", "0", true, 0, 0},
        {"999", "999", true, 3096, 999},
        {"1000", "1000", false, -1, -1},
        {"huge", "99999999999999999999", false, -1, -1},
        {"1a", "1a", false, -1, -1},
        {"empty is no minimum", "", true, 0, 0},
        {"sign", "-1", false, -1, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Only plain digits up to 999 parse. A sign, letters, 1000 and a value too big for qint64
        // are refused, and empty text is accepted as 0.
        const std::optional<qint64> games = minimumGamesRule().valueOf(c.text);
        EXPECT_EQ(games.has_value(), c.valid);
        // A refused text gets the -1/-1 sentinel, so the expected values of refused cases compare
        // like any others.
        const LeaderMinimum minimum = games ? minimumOfGames(*games) : LeaderMinimum{-1, -1};
        EXPECT_EQ(minimum.ab, c.ab);
        EXPECT_EQ(minimum.ip, c.ip);
    }
}

// ---- names and sorting -----------------------------------------------------------------------------

TEST(LeaderboardCells, NamesFollowTheFormats) {
    LeaderRow player;
    player.firstName = "Jan";
    player.lastName = "Doe";
    player.teamAbbr = "ABC";
    LeaderRow team;
    team.firstName = "Harbor City";
    team.lastName = "Gulls";
    team.isTeam = true;
    // The second argument picks the player format (1 first-last, 2 last-comma-first), with the
    // abbreviation always in parentheses. The third picks the team format: 1 city and name, 2 city
    // only, 3 name only.
    EXPECT_EQ(leaderNameText(player, 1, 1), "Jan Doe (ABC)");
    EXPECT_EQ(leaderNameText(player, 2, 1), "Doe, Jan (ABC)");
    EXPECT_EQ(leaderNameText(team, 1, 1), "Harbor City Gulls");
    EXPECT_EQ(leaderNameText(team, 1, 2), "Harbor City");
    EXPECT_EQ(leaderNameText(team, 1, 3), "Gulls");
    EXPECT_EQ(leaderNameHeader(LeaderKind::Pitchers, LeaderStyle::Players), "Pitcher");
    EXPECT_EQ(leaderNameHeader(LeaderKind::Hitters, LeaderStyle::Players), "Hitter");
    EXPECT_EQ(leaderNameHeader(LeaderKind::Pitchers, LeaderStyle::Teams), "Team");
    // Code 0 and code 23 give a single space as a hitting cell. Sorting uses 0 for the name
    // column, and QS is a pitching category.
    EXPECT_EQ(leaderCellText(player, LeaderKind::Hitters, 0), " ");
    EXPECT_EQ(leaderCellText(player, LeaderKind::Hitters, 23), " ");
}

// stable_sort, so rows that compare equal keep buildLeaderRows' order, which the tie cases below
// depend on.
std::vector<LeaderRow> sorted(std::vector<LeaderRow> rows, LeaderKind kind, int code, bool ascending) {
    std::stable_sort(rows.begin(), rows.end(), [&](const LeaderRow& a, const LeaderRow& b) {
        return leaderSortsBefore(a, b, kind, code, ascending);
    });
    return rows;
}

TEST(LeaderboardSort, EachColumnOrdersBothWaysWithMissingRatesLast) {
    const Fixture f;
    const auto hitters = buildLeaderRows(f.season, choice(LeaderKind::Hitters, LeaderStyle::Players));
    const auto pitchers = buildLeaderRows(f.season, choice(LeaderKind::Pitchers, LeaderStyle::Players));
    struct Case {
        const char* name;
        LeaderKind kind;
        int code;
        bool ascending;
        QStringList expected;
    };
    // Vale records no out, so his ERA cell shows "-" and he sorts last whichever way ERA is
    // ordered. Pell's 1.13 and Marsh's 3.09 swap between the two ERA cases.
    const Case cases[] = {
        {"name A to Z", LeaderKind::Hitters, 0, true, {"Diaz", "Lopez", "Marsh", "Ortiz", "Pell", "Vale"}},
        {"name Z to A", LeaderKind::Hitters, 0, false, {"Vale", "Pell", "Ortiz", "Marsh", "Lopez", "Diaz"}},
        // Ties keep the retrieval order.
        {"HR highest first",
         LeaderKind::Hitters,
         7,
         false,
         {"Lopez", "Diaz", "Marsh", "Ortiz", "Pell", "Vale"}},
        {"AVG highest first",
         LeaderKind::Hitters,
         19,
         false,
         {"Diaz", "Lopez", "Ortiz", "Marsh", "Pell", "Vale"}},
        {"OBP lowest first",
         LeaderKind::Hitters,
         21,
         true,
         {"Pell", "Vale", "Ortiz", "Lopez", "Diaz", "Marsh"}},
        {"IP by outs", LeaderKind::Pitchers, 1, false, {"Marsh", "Pell", "Vale"}},
        {"ERA lowest first, no out last", LeaderKind::Pitchers, 21, true, {"Pell", "Marsh", "Vale"}},
        {"ERA highest first, no out last", LeaderKind::Pitchers, 21, false, {"Marsh", "Pell", "Vale"}},
        {"QS", LeaderKind::Pitchers, 23, false, {"Marsh", "Pell", "Vale"}},
        {"unknown code keeps the order",
         LeaderKind::Hitters,
         23,
         true,
         {"Lopez", "Marsh", "Ortiz", "Diaz", "Pell", "Vale"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(lastNames(sorted(c.kind == LeaderKind::Hitters ? hitters : pitchers, c.kind, c.code,
                                   c.ascending)),
                  c.expected);
    }
}

// ---- categories --------------------------------------------------------------------------------------

TEST(LeaderboardCategories, MasksDecodeToTheFirstTwelveCodesOfTheKind) {
    struct Case {
        const char* name;
        qint64 mask;
        LeaderKind kind;
        std::vector<int> codes;
    };
    const Case cases[] = {
        {"default hitting",
         kDefaultCategoryMask,
         LeaderKind::Hitters,
         {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12}},
        {"rates", 0x1 + 0x40000 + 0x200000, LeaderKind::Hitters, {1, 19, 21}},
        {"bit 20 is no code", 0x100000, LeaderKind::Hitters, {}},
        {"nothing", 0, LeaderKind::Pitchers, {}},
        {"QS is pitching only", 0x800000 + 0x1, LeaderKind::Pitchers, {1, 23}},
        {"no QS for hitters", 0x800000 + 0x1, LeaderKind::Hitters, {1}},
        {"every bit: first twelve", -1, LeaderKind::Pitchers, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12}},
        {"more than twelve",
         0xE000FF + 0x1F00,
         LeaderKind::Pitchers,
         {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // In "more than twelve", the set bits cover more than twelve codes, and decoding keeps
        // codes 1 to 12.
        const CategorySelection selection = decodeCategoryMask(c.mask, c.kind);
        EXPECT_EQ(selection.codes, c.codes);
        // Encoding keeps exactly the codes decoded.
        EXPECT_EQ(decodeCategoryMask(selection.mask(), c.kind).codes, c.codes);
    }
    // Mask bit values for codes are taken as the engine reports them; the cases above depend on
    // these two.
    EXPECT_EQ(categoryMaskValue(23), 0x800000);
    EXPECT_EQ(categoryMaskValue(21), 0x200000);
    EXPECT_EQ(categoryHeader(LeaderKind::Pitchers, 11), "Bk");
    EXPECT_EQ(categoryTitle(LeaderKind::Pitchers, 11), "Balks");
    EXPECT_EQ(categoryTitle(LeaderKind::Hitters, 23), "");
}

TEST(LeaderboardCategories, TogglesKeepAtMostTwelve) {
    // The comment counts eleven codes; adding one more makes the selection full.
    CategorySelection selection = decodeCategoryMask(0x7FF, LeaderKind::Hitters); // eleven
    // Codes stay in ascending order: 22 lands last here, and re-adding 1 below brings back the
    // same full selection.
    selection = toggledCategory(selection, LeaderKind::Hitters, 22, true);
    EXPECT_EQ(selection.codes.size(), 12u);
    EXPECT_EQ(selection.codes.back(), 22);
    const CategorySelection full = selection;
    // A full selection is returned unchanged when another code is added.
    EXPECT_EQ(toggledCategory(full, LeaderKind::Hitters, 13, true), full);
    selection = toggledCategory(full, LeaderKind::Hitters, 1, false);
    EXPECT_EQ(selection.codes.front(), 2);
    EXPECT_EQ(toggledCategory(selection, LeaderKind::Hitters, 1, true), full);
    // Adding 23 to a full hitting selection also leaves it unchanged.
    EXPECT_EQ(toggledCategory(full, LeaderKind::Hitters, 23, true), full);
}

} // namespace
