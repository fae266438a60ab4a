/*
 * Tests the schedule listing helpers on a small set of shared Game records, together with the
 * home-team buttons. One group of tests covers filtering by game number, date and team. Another
 * covers listing by date and blanking repeated dates, and sorting by a column. The rest cover row
 * colouring, cell text per listing mode, column titles and identifiers, counting repeated game
 * numbers, renumbering by date, and choosing the home team through two buttons. Most tests build a
 * fresh fiveGames() listing because the helpers reorder and edit the shared records in place.
 */
#include "ScheduleListing.h"
#include "ScheduleTeamButtons.h"
#include "Support/QStringPrinter.h"
#include "ViewFixture.h"

#include <QDate>
#include <QTime>
#include <algorithm>
#include <functional>
#include <gtest/gtest.h>
#include <tuple>
#include <vector>

namespace {

using CaseNames::PrintTo;

// Names each parameterized case from the name field of its parameter.
struct CaseName {
    template <typename Info> std::string operator()(const Info& info) const { return info.param.name; }
};

// Fixed IDs for four teams and two pitchers. TeamIDPartOnly uses only the first eight characters
// of teamA.
const QString teamA = QStringLiteral("AAAAAAAA-0000-4000-8000-00000000000A");
const QString teamB = QStringLiteral("BBBBBBBB-0000-4000-8000-00000000000B");
const QString teamC = QStringLiteral("CCCCCCCC-0000-4000-8000-00000000000C");
const QString teamD = QStringLiteral("DDDDDDDD-0000-4000-8000-00000000000D");
const QString pitcherW = QStringLiteral("11111111-0000-4000-8000-000000000001");
const QString pitcherL = QStringLiteral("22222222-0000-4000-8000-000000000002");

// The year is fixed, so only month, day and time vary between games.
QDateTime at(int month, int day, int hour = 0, int minute = 0) {
    return QDateTime(QDate(2019, month, day), QTime(hour, minute));
}

// dateString is formatted from the date here, so tests can compare it with formatGameDate of the
// expected day.
GamePtr game(qint64 number, const QDateTime& date, const QString& home = teamA,
             const QString& visitor = teamB) {
    auto g = std::make_shared<Game>();
    g->game_number = number;
    g->date = date;
    g->dateString = formatGameDate(date);
    g->homeID = home;
    g->visitorID = visitor;
    return g;
}

std::vector<qint64> numbersOf(const std::vector<GamePtr>& games) {
    std::vector<qint64> numbers;
    for (const GamePtr& g : games)
        numbers.push_back(g->game_number);
    return numbers;
}

QStringList datesOf(const std::vector<GamePtr>& games) {
    QStringList dates;
    for (const GamePtr& g : games)
        dates.append(g->dateString);
    return dates;
}

// Five games in game-number order; their dates do not follow the numbers, and game 2 and game 4 are
// on one day at different times.
std::vector<GamePtr> fiveGames() {
    std::vector<GamePtr> games = {
        game(1, at(4, 3), teamA, teamB), game(2, at(4, 1, 19, 5), teamC, teamD),
        game(3, at(4, 2), teamB, teamC), game(4, at(4, 1, 23, 59), teamD, teamA),
        game(5, at(4, 5), teamC, teamA),
    };
    // Game 5 has no home or visitor, and teamA appears in it only as the loser. The team filter
    // still keeps it for teamA.
    games[4]->homeID = kUndefined; // a game whose team is known only as the winner
    games[4]->visitorID = kUndefined;
    games[4]->winnerID = teamC;
    games[4]->loserID = teamA;
    return games;
}

} // namespace

// ---------------------------------------------------------------------------------------------
// Filtering

struct FilterCase {
    const char* name;
    ListingFilter filter;
    std::vector<qint64> kept;
};

// Game numbers are compared inclusively at both ends, as GameNumbersInclusive and OneGameNumber
// show.
ListingFilter gameRange(qint64 first, qint64 last) {
    ListingFilter f;
    f.rangeOn = true;
    f.rangeMode = RangeMode::GameNumbers;
    f.gameStart = first;
    f.gameEnd = last;
    return f;
}

ListingFilter dateRange(const QDateTime& first, const QDateTime& last) {
    ListingFilter f;
    f.rangeOn = true;
    f.rangeMode = RangeMode::Dates;
    f.dateStart = first;
    f.dateEnd = last;
    return f;
}

// The filter starts from a given filter, so a team choice can be combined with a range.
ListingFilter team(const QString& id, ListingFilter f = {}) {
    f.onlyShowTeam = true;
    f.teamSelected = id;
    return f;
}

ListingFilter rangeSwitchedOff(ListingFilter f) {
    f.rangeOn = false;
    return f;
}

class ListingFilterCases : public testing::TestWithParam<FilterCase> {};

TEST_P(ListingFilterCases, KeepsTheGamesInRangeAndOfTheTeam) {
    std::vector<GamePtr> listing = fiveGames();
    // Passing true keeps number order and prevents date blanking, so the kept list can be compared
    // directly.
    filterListing(listing, GetParam().filter, true);
    EXPECT_EQ(numbersOf(listing), GetParam().kept);
}

// OneDayAnyTime has a start at 23:00 after an end at 0:00 on 4 April, yet it keeps game 2 at 19:05
// and game 4 at 23:59, so dates are compared by day only. An empty team ID or a prefix of an ID
// matches no game.
INSTANTIATE_TEST_SUITE_P(
    Filters, ListingFilterCases,
    testing::Values(FilterCase{"NoFilter", ListingFilter{}, {1, 2, 3, 4, 5}},
                    FilterCase{"AllGameNumbers", gameRange(1, 9999), {1, 2, 3, 4, 5}},
                    FilterCase{"GameNumbersInclusive", gameRange(2, 4), {2, 3, 4}},
                    FilterCase{"OneGameNumber", gameRange(3, 3), {3}},
                    FilterCase{"FirstAboveLast", gameRange(4, 2), {}},
                    FilterCase{"RangeSwitchedOff", rangeSwitchedOff(gameRange(4, 2)), {1, 2, 3, 4, 5}},
                    FilterCase{"OneDayAnyTime", dateRange(at(4, 1, 23, 0), at(4, 1, 0, 0)), {2, 4}},
                    FilterCase{"DatesInclusive", dateRange(at(4, 2), at(4, 3)), {1, 3}},
                    FilterCase{"DatesAfterTheSeason", dateRange(at(5, 1), at(6, 1)), {}},
                    FilterCase{"TeamAsHomeVisitorOrWinner", team(teamA), {1, 4, 5}},
                    FilterCase{"TeamWithinARange", team(teamA, gameRange(2, 9999)), {4, 5}},
                    FilterCase{"NoTeamChosen", team(QString()), {}},
                    FilterCase{"TeamIDPartOnly", team(QStringLiteral("AAAAAAAA")), {}}),
    CaseName());

TEST(ScheduleListing, TeamFilterShowsEveryDateInGameNumberOrder) {
    std::vector<GamePtr> listing = fiveGames();
    // Game 1's date is blanked as if by an earlier date listing; the expected dates show that the
    // team filter restores it.
    listing[0]->dateString = kBlankedDate; // blanked by an earlier listing by date
    ListingFilter filter = team(teamA);
    filter.listByDate = true;
    // With a team chosen, listByDate does not reorder: the games stay in number order 1, 4, 5.
    filterListing(listing, filter, false);
    EXPECT_EQ(numbersOf(listing), (std::vector<qint64>{1, 4, 5}));
    // Game 4 is at 23:59 but equals formatGameDate(at(4, 1)), so the formatted date carries the
    // day only.
    EXPECT_EQ(datesOf(listing),
              (QStringList{formatGameDate(at(4, 3)), formatGameDate(at(4, 1)), formatGameDate(at(4, 5))}));
}

TEST(ScheduleListing, ListByDateOrdersAndBlanksRepeatedDatesUnlessTheOrderIsKept) {
    ListingFilter byDate;
    byDate.listByDate = true;

    std::vector<GamePtr> listing = fiveGames();
    filterListing(listing, byDate, false);
    // Dates in order are 4/1 19:05 (game 2), 4/1 23:59 (game 4), 4/2, 4/3 and 4/5. Game 4 repeats
    // game 2's day, so its date is blanked.
    EXPECT_EQ(numbersOf(listing), (std::vector<qint64>{2, 4, 3, 1, 5}));
    EXPECT_EQ(datesOf(listing), (QStringList{formatGameDate(at(4, 1)), kBlankedDate, formatGameDate(at(4, 2)),
                                             formatGameDate(at(4, 3)), formatGameDate(at(4, 5))}));

    std::vector<GamePtr> kept = fiveGames();
    // With the third argument true, listByDate has no effect on the order.
    filterListing(kept, byDate, true);
    EXPECT_EQ(numbersOf(kept), (std::vector<qint64>{1, 2, 3, 4, 5}));

    std::vector<GamePtr> byNumber = fiveGames();
    filterListing(byNumber, ListingFilter{}, false);
    EXPECT_EQ(numbersOf(byNumber), (std::vector<qint64>{1, 2, 3, 4, 5}));
    EXPECT_FALSE(datesOf(byNumber).contains(kBlankedDate));
}

TEST(ScheduleListing, BlankingLeavesTheFirstGameOfEachDate) {
    std::vector<GamePtr> listing = {game(1, at(4, 1)), game(2, at(4, 1, 13)), game(3, at(4, 1, 19)),
                                    game(4, at(4, 2))};
    // Only the first game of each day keeps its date string; this assumes the games are already in
    // date order.
    blankRepeatedDates(listing);
    EXPECT_EQ(datesOf(listing),
              (QStringList{formatGameDate(at(4, 1)), kBlankedDate, kBlankedDate, formatGameDate(at(4, 2))}));
}

TEST(ScheduleListing, CopiesAreSeparateRecordsOfTheSameGames) {
    const std::vector<GamePtr> games = fiveGames();
    // The copies are new records: editing a copy leaves the source unchanged, while the ID is
    // carried over.
    const std::vector<GamePtr> copies = copyGames(games);
    ASSERT_EQ(copies.size(), games.size());
    copies[0]->homeID = teamD;
    EXPECT_EQ(games[0]->homeID, teamA);
    EXPECT_EQ(copies[1]->ID, games[1]->ID);
}

// ---------------------------------------------------------------------------------------------
// Sorting by column

struct SortCase {
    const char* name;
    int column;
    bool ascending;
    std::vector<qint64> order;
    bool blanked;
};

class ListingSortCases : public testing::TestWithParam<SortCase> {};

TEST_P(ListingSortCases, OrdersByDateOrGameNumberOnly) {
    const SortCase& c = GetParam();
    std::vector<GamePtr> listing = fiveGames();
    // Reversing and then ordering by game number starts every case from 1 to 5, so the expected
    // orders depend only on the column sort.
    std::reverse(listing.begin(), listing.end());
    orderByGameNumber(listing, true);
    sortListingByColumn(listing, c.column, c.ascending);
    EXPECT_EQ(numbersOf(listing), c.order);
    EXPECT_EQ(datesOf(listing).contains(kBlankedDate), c.blanked);
}

// Only the date and game columns reorder, and only the date sorts blank repeated days. Any other
// column, including -1, keeps number order with every date shown.
INSTANTIATE_TEST_SUITE_P(
    Columns, ListingSortCases,
    testing::Values(SortCase{"DateAscending", DateColumn, true, {2, 4, 3, 1, 5}, true},
                    // Dates are points in time: of two games on one day the later one comes first.
                    SortCase{"DateDescending", DateColumn, false, {5, 1, 3, 4, 2}, true},
                    SortCase{"GameDescending", GameColumn, false, {5, 4, 3, 2, 1}, false},
                    SortCase{"GameAscending", GameColumn, true, {1, 2, 3, 4, 5}, false},
                    SortCase{"TeamColumn", WinnerColumn, true, {1, 2, 3, 4, 5}, false},
                    SortCase{"PitcherColumn", LPitcherColumn, false, {1, 2, 3, 4, 5}, false},
                    SortCase{"NoColumn", -1, true, {1, 2, 3, 4, 5}, false}),
    CaseName());

// ---------------------------------------------------------------------------------------------
// Rows and cells

namespace {

// A finished game: C beat A 5 to 3 at C's park, with both pitchers of record.
Game finished() {
    // The game is copied out of the shared pointer so each case can edit its own value.
    Game g = *game(7, at(4, 1), teamC, teamA);
    g.winnerID = teamC;
    g.loserID = teamA;
    g.home_score = 5;
    g.visitor_score = 3;
    g.winner_score = 5;
    g.loser_score = 3;
    g.wPitcherID = pitcherW;
    g.lPitcherID = pitcherL;
    return g;
}

// The defaults are filter on, no team, a seasonFilename of 0 and the home-visitor mode.
RowRules rules(qint64 onlyShow = 1, const QString& teamSelected = QString(), qint64 seasonFilename = 0,
               qint64 mode = homeVisitorListing) {
    return RowRules{onlyShow, teamSelected, seasonFilename, mode};
}

} // namespace

struct ColourCase {
    const char* name;
    std::function<void(Game&)> change;
    RowRules rules;
    bool red;
};

class RowColourCases : public testing::TestWithParam<ColourCase> {};

TEST_P(RowColourCases, RedMarksTeamMissingResultsAndTies) {
    Game g = finished();
    if (GetParam().change)
        GetParam().change(g);
    EXPECT_EQ(rowIsRed(g, GetParam().rules), GetParam().red);
}

// A row turns red when the filter is off and the chosen team plays in the game. It also turns red
// when a winner or loser is kUndefined, "Not Found" or a single space, when a pitcher ID is empty,
// or when the scores tie in the pair the mode shows. Setting seasonFilename to 11, as in the
// WithSchedule cases, stops undefined teams, empty pitchers and 0-0 unplayed games from counting.
INSTANTIATE_TEST_SUITE_P(
    Colours, RowColourCases,
    testing::Values(
        ColourCase{"FinishedGame", {}, rules(), false},
        ColourCase{"ChosenTeamWithFilterOff", {}, rules(0, teamA), true},
        ColourCase{"ChosenTeamWithFilterOn", {}, rules(1, teamA), false},
        ColourCase{"OtherTeamChosen", {}, rules(0, teamB), false},
        ColourCase{"NoTeamChosenWithFilterOff", {}, rules(0, QString()), false},
        ColourCase{"UndefinedWinnerWithoutSchedule", [](Game& g) { g.winnerID = kUndefined; }, rules(), true},
        ColourCase{"UndefinedWinnerWithSchedule", [](Game& g) { g.winnerID = kUndefined; }, rules(1, {}, 11),
                   false},
        ColourCase{"NotFoundLoser", [](Game& g) { g.loserID = QStringLiteral("Not Found"); }, rules(), true},
        ColourCase{"BlankLoser", [](Game& g) { g.loserID = QStringLiteral(" "); }, rules(), true},
        ColourCase{"EmptyWinningPitcher", [](Game& g) { g.wPitcherID.clear(); }, rules(), true},
        ColourCase{"EmptyLosingPitcherWithSchedule", [](Game& g) { g.lPitcherID.clear(); }, rules(1, {}, 11),
                   false},
        ColourCase{"HomeVisitorTie", [](Game& g) { g.home_score = g.visitor_score = 4; }, rules(), true},
        ColourCase{"HomeVisitorTieInWinnerListing", [](Game& g) { g.home_score = g.visitor_score = 4; },
                   rules(1, {}, 0, winnerLoserListing), false},
        ColourCase{"WinnerLoserTie", [](Game& g) { g.winner_score = g.loser_score = 2; },
                   rules(1, {}, 0, winnerLoserListing), true},
        ColourCase{"UnplayedScheduledGame",
                   [](Game& g) {
                       // Both teams are undefined and the score is 0-0. With seasonFilename 11
                       // this is an unplayed game and the row is not red.
                       g.winnerID = g.loserID = kUndefined;
                       g.home_score = g.visitor_score = 0;
                   },
                   rules(1, {}, 11), false},
        ColourCase{"TieWithUndefinedLoser",
                   [](Game& g) {
                       // Only the loser is undefined, at 0-0; with seasonFilename 11 this row is
                       // not red either.
                       g.loserID = kUndefined;
                       g.home_score = g.visitor_score = 0;
                   },
                   rules(1, {}, 11), false}),
    CaseName());

struct CellCase {
    const char* name;
    qint64 mode;
    std::function<void(Game&)> change;
    // These are the texts of the game number, the first team, its score, the second team, its
    // score, the winning pitcher and the losing pitcher.
    QStringList texts; // columns 1 to 7
};

class CellTextCases : public testing::TestWithParam<CellCase> {};

TEST_P(CellTextCases, ShowTeamsScoresAndPitchersOfTheMode) {
    const CellCase& c = GetParam();
    auto teams = std::vector<TeamPtr>{};
    for (const auto& [id, city, name] :
         {std::tuple{teamA, "Alpha", "Ants"}, std::tuple{teamC, "Gamma", "Cats"},
          std::tuple{teamA, "Duplicate", "Ignored"}}) {
        auto t = std::make_shared<Team>();
        t->ID = id;
        t->city = QString::fromLatin1(city);
        t->name = QString::fromLatin1(name);
        teams.push_back(t);
    }
    auto pitcher = std::make_shared<Player>();
    pitcher->ID = pitcherW;
    pitcher->lastName = QStringLiteral("Walker");
    // Only pitcherW has a name, so pitcherL's cell reads "Not Found".
    const ListingNames names = makeListingNames(teams, {pitcher});
    Game g = finished();
    if (c.change)
        c.change(g);
    QStringList texts;
    for (int column = GameColumn; column < ScheduleColumnCount; ++column)
        texts.append(cellText(g, column, c.mode, names));
    EXPECT_EQ(texts, c.texts);
    EXPECT_EQ(cellText(g, DateColumn, c.mode, names), g.dateString);
}

// In the home-visitor mode the visitor comes first (A, 3) and then the home team (C, 5); in the
// winner-loser mode the winner (C, 5) comes first. An unknown team or pitcher ID shows "Not
// Found", and an empty pitcher ID does too. A kUndefined pitcher shows a single space, and an
// undefined team shows empty text.
INSTANTIATE_TEST_SUITE_P(
    Cells, CellTextCases,
    testing::Values(CellCase{"HomeVisitor",
                             homeVisitorListing,
                             {},
                             {"7", "Alpha Ants", "3", "Gamma Cats", "5", "Walker", "Not Found"}},
                    CellCase{"WinnerLoser",
                             winnerLoserListing,
                             {},
                             {"7", "Gamma Cats", "5", "Alpha Ants", "3", "Walker", "Not Found"}},
                    CellCase{"UnknownTeam",
                             homeVisitorListing,
                             [](Game& g) { g.visitorID = teamB; },
                             {"7", "Not Found", "3", "Gamma Cats", "5", "Walker", "Not Found"}},
                    CellCase{"OnePitcherUnset",
                             homeVisitorListing,
                             [](Game& g) { g.lPitcherID = kUndefined; },
                             {"7", "Alpha Ants", "3", "Gamma Cats", "5", "Walker", " "}},
                    CellCase{"NoPitchersNoScores",
                             winnerLoserListing,
                             [](Game& g) {
                                 g.wPitcherID = kUndefined;
                                 // The ID only contains kUndefined. Together with the undefined
                                 // winning pitcher, the expected texts show both pitchers and both
                                 // scores as a space in this mode.
                                 g.lPitcherID = QStringLiteral("x") + kUndefined;
                             },
                             {"7", "Gamma Cats", " ", "Alpha Ants", " ", " ", " "}},
                    // Not played yet: no winner, no loser, no scores, no pitchers.
                    CellCase{"Unplayed",
                             winnerLoserListing,
                             [](Game& g) {
                                 g.winnerID = g.loserID = kUndefined;
                                 // With no winner or loser, the team cells are empty and the
                                 // scores show a space even though the game still holds 5 and 3.
                                 g.wPitcherID = g.lPitcherID = kUndefined;
                             },
                             {"7", "", " ", "", " ", " ", " "}},
                    CellCase{"UnsetHomeAndVisitor",
                             homeVisitorListing,
                             [](Game& g) { g.homeID = g.visitorID = kUndefined; },
                             {"7", "", "3", "", "5", "Walker", "Not Found"}},
                    CellCase{"EmptyPitcherID",
                             homeVisitorListing,
                             [](Game& g) { g.wPitcherID.clear(); },
                             {"7", "Alpha Ants", "3", "Gamma Cats", "5", "Not Found", "Not Found"}}),
    CaseName());

TEST(ScheduleListing, ColumnTitlesFollowTheMode) {
    // The Winner and Loser columns carry the visitor and home titles in the home-visitor mode.
    EXPECT_EQ(columnTitle(WinnerColumn, homeVisitorListing), QStringLiteral("Visitor"));
    EXPECT_EQ(columnTitle(LoserColumn, homeVisitorListing), QStringLiteral("Home"));
    EXPECT_EQ(columnTitle(WinnerColumn, winnerLoserListing), QStringLiteral("Winner"));
    EXPECT_EQ(columnTitle(LoserColumn, winnerLoserListing), QStringLiteral("Loser"));
    EXPECT_EQ(cellIdentifier(WPitcherColumn), QStringLiteral("wPitcherCellID"));
    // Column numbers outside the schedule's columns give an empty identifier.
    EXPECT_TRUE(cellIdentifier(ScheduleColumnCount).isEmpty());
    EXPECT_TRUE(cellIdentifier(-1).isEmpty());
}

TEST(ScheduleListing, RepeatedGameNumbersAreCountedInTheListing) {
    std::vector<GamePtr> listing = fiveGames();
    // Games 1 and 3 now share number 1, while game 2 keeps a unique number.
    listing[2]->game_number = 1;
    ListingNames names;
    countGameNumbers(names, listing);
    EXPECT_TRUE(gameNumberIsRepeated(*listing[0], names));
    EXPECT_TRUE(gameNumberIsRepeated(*listing[2], names));
    EXPECT_FALSE(gameNumberIsRepeated(*listing[1], names));
    listing.erase(listing.begin());
    // After game 1 is removed, recounting drops its entry rather than adding to the old counts, so
    // game 3's number is no longer repeated.
    countGameNumbers(names, listing);
    EXPECT_FALSE(gameNumberIsRepeated(*listing[1], names));
}

// ---------------------------------------------------------------------------------------------
// Numbering

TEST(ScheduleListing, NumbersFollowTheDatesAndGamesOfOneDateKeepTheirOrder) {
    std::vector<GamePtr> games = fiveGames();
    const QString second = games[1]->ID;
    const QString fourth = games[3]->ID;
    // Games 2 and 4 now share one moment. The sort keeps their earlier relative order, so the IDs
    // read above show which record moved where.
    games[3]->date = games[1]->date; // the same moment: the order decides
    // The games are reordered by date and renumbered from 1: the old second and fourth games come
    // first, and game 5 on 4/5 stays last.
    numberGamesByDate(games);
    EXPECT_EQ(numbersOf(games), (std::vector<qint64>{1, 2, 3, 4, 5}));
    EXPECT_EQ(games[0]->ID, second);
    EXPECT_EQ(games[1]->ID, fourth);
    EXPECT_EQ(games[4]->date, at(4, 5));
}

// ---------------------------------------------------------------------------------------------
// The home-team choice

namespace {

// Maps team C to a name that sorts before team A's, so button order by name differs from
// home-then-visitor order.
QString nameOf(const QString& id) {
    if (id == teamA)
        return QStringLiteral("Zeta Zebras");
    if (id == teamC)
        return QStringLiteral("Alpha Ants");
    return QStringLiteral("Not Found");
}

} // namespace

TEST(ScheduleTeamButtons, HomeAndVisitorInNameOrderWithTheHomeTeamOn) {
    const Game g = finished(); // C (Alpha Ants) at home against A (Zeta Zebras)
    // The buttons are ordered by name: C ("Alpha Ants", score 5) comes before A. The home team's
    // button, C's, is the one switched on.
    const TeamButtons buttons = teamButtonsFor(g, nameOf);
    EXPECT_EQ(buttons[0].id, teamC);
    EXPECT_EQ(buttons[0].name, QStringLiteral("Alpha Ants"));
    EXPECT_EQ(buttons[0].score, 5);
    EXPECT_EQ(buttons[1].id, teamA);
    EXPECT_EQ(homeButtonStates(g, buttons), (std::array<bool, 2>{true, false}));
}

TEST(ScheduleTeamButtons, UndefinedHomeAndVisitorShowWinnerAndLoserWithNeitherOn) {
    Game g = finished();
    g.homeID = kUndefined;
    g.visitorID = kUndefined;
    g.winnerID = teamA;
    g.loserID = teamC;
    g.winner_score = 6;
    // With home and visitor undefined, the buttons show the winner and loser. The winner's score
    // of 6 goes with A, and no button is on because no home team is known.
    const TeamButtons buttons = teamButtonsFor(g, nameOf);
    EXPECT_EQ(buttons[0].id, teamC);
    EXPECT_EQ(buttons[1].id, teamA);
    EXPECT_EQ(buttons[1].score, 6);
    EXPECT_EQ(homeButtonStates(g, buttons), (std::array<bool, 2>{false, false}));
}

TEST(ScheduleTeamButtons, EqualNamesKeepWinnerFirst) {
    Game g = finished();
    g.homeID = g.visitorID = kUndefined;
    // With equal names, the order of winner C and then loser A is kept.
    const TeamButtons buttons = teamButtonsFor(g, [](const QString&) { return QStringLiteral("Same"); });
    EXPECT_EQ(buttons[0].id, teamC);
    EXPECT_EQ(buttons[1].id, teamA);
}

TEST(ScheduleTeamButtons, ChoosingTheOtherTeamExchangesHomeAndVisitorOnly) {
    Game g = finished();
    const TeamButtons buttons = teamButtonsFor(g, nameOf);
    // Buttons are numbered from 1: choosing button 2 makes A the home team. Home and visitor swap
    // together with their scores, while the winner and loser fields stay as they were.
    ASSERT_TRUE(setHomeTeam(g, 2, buttons));
    EXPECT_EQ(g.homeID, teamA);
    EXPECT_EQ(g.home_score, 3);
    EXPECT_EQ(g.visitorID, teamC);
    EXPECT_EQ(g.visitor_score, 5);
    EXPECT_EQ(g.winnerID, teamC);
    EXPECT_EQ(g.winner_score, 5);
    EXPECT_EQ(g.loserID, teamA);
    ASSERT_TRUE(setHomeTeam(g, 1, buttons));
    EXPECT_EQ(g.homeID, teamC);
    EXPECT_EQ(g.home_score, 5);
    // Numbers 0 and 3 are refused and leave the game unchanged.
    EXPECT_FALSE(setHomeTeam(g, 0, buttons));
    EXPECT_FALSE(setHomeTeam(g, 3, buttons));
    EXPECT_EQ(g.homeID, teamC);
}
