/*
 * Tests the standings page end to end. Each test builds seasons of clubs and scored games with
 * TestLeague, writes them to the store, sets the UserDefaults keys the page reads, and only then
 * opens the page through StorePageFixture. It then checks the page through its widgets: model
 * cells joined by "|", label text that counts only when visible, and foreground colours. The tests
 * cover which tables and titles appear, number formats, game-number and date ranges and how they
 * persist, the pennant race with its wild-card table, a season typed in through the Entry page,
 * fitting the window, and tab order.
 */
#include "EntryViewController.h"
#include "StandingsViewController.h"
#include "StorePageFixture.h"
#include "StoredTestLeague.h"
#include "Support/QStringPrinter.h"

#include <QCheckBox>
#include <QDateEdit>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QTableView>
#include <memory>

namespace {

using CaseNames::PrintTo;

// Name generator for INSTANTIATE_TEST_SUITE_P: it uses each case's name field as the test-name
// suffix, so every name must be a valid test identifier, such as "oneLeagueNoDivision".
struct CaseName {
    template <typename Info> std::string operator()(const Info& info) const { return info.param.name; }
};

// Clubs of a league: city and name, league and division.
struct Club {
    const char* city;
    const char* name;
    // League and division are read as Latin-1 codes such as "al", "nl", "negro" or "Undefined"; a
    // division of "empty" gives a league without division titles.
    const char* league;
    const char* division;
};

// Opens a StandingsViewController at 1100 × 800, with the store set up at the start of each test.
class StandingsPageTest : public StorePageFixture<StandingsViewController> {
public:
    StandingsPageTest() : StorePageFixture({1100, 800}, StoreAtStart::SetUp) {}

    // ---- the store ----
    // A season of the clubs; each game is listed as (home, visitor, home score, visitor score) by the
    // clubs' positions, numbered from 1, one a day from 1 May 1950.
    struct Score {
        // Despite the section comment above, home and visitor are indexes from 0 into league.teams
        // in the order the clubs were added. For example, {4, 6, 3, 1} against
        // twoLeaguesThreeDivisions means Easton at home beats Galena 3 to 1.
        int home;
        int visitor;
        qint64 homeRuns;
        qint64 visitorRuns;
    };
    // Builds the clubs first so the games can look them up by index. It then numbers the games
    // from 1 in list order, plays each one with its score, and sets the season length that the
    // pennant race uses for magic numbers.
    static TestLeague leagueOf(const QString& name, const std::vector<Club>& clubs,
                               const std::vector<Score>& scores, qint64 gamesInSeason = 10) {
        TestLeague league(name);
        for (const Club& club : clubs)
            league.addTeam(QString::fromUtf8(club.city), QString::fromUtf8(club.name),
                           QString::fromLatin1(club.league), QString::fromLatin1(club.division));
        // Counting from 1 makes the game number and the day offset agree: game 3 is played on 1
        // May plus 2 days, which is 3 May.
        qint64 number = 0;
        for (const Score& score : scores) {
            ++number;
            const GamePtr game = league.addGame(number, QDate(1950, 5, 1).addDays(number - 1),
                                                league.teams[static_cast<size_t>(score.home)],
                                                league.teams[static_cast<size_t>(score.visitor)]);
            league.play(game, score.homeRuns, score.visitorRuns);
        }
        // Ten games by default. Tests that need real magic numbers pass 20 or 162, and a value of
        // 0 turns the pennant race off.
        league.season->games_in_season = gamesInSeason;
        return league;
    }

    // Stores the seasons; then, as a new launch, nothing is loaded.
    static void storeLeagues(const std::vector<TestLeague>& leagues) {
        for (const TestLeague& league : leagues)
            storeTestLeague(league);
        // The reset runs only after every league is written, so each season is in the store before
        // the app state is cleared.
        resetAppState();
        appDelegate = nullptr;
        managedContext = nullptr;
    }
    // Stores the seasons and opens the page with the first of them chosen.
    void openWith(const std::vector<TestLeague>& leagues, int seasonItem = 1) {
        storeLeagues(leagues);
        // Both keys must be set before openPage: with SaveSeason at 1 the page selects the stored
        // Season item as it opens.
        UserDefaults::setInteger(QStringLiteral("SaveSeason"), 1);
        UserDefaults::setInteger(QStringLiteral("Season"), seasonItem);
        openPage();
    }

    // ---- what the page shows ----
    QTableView* table(int number) const {
        // Tables 1 to 9 share one naming pattern, and number 10 is the wild-card table "wcTable".
        return find<QTableView>(number == 10 ? QStringLiteral("wcTable")
                                             : QStringLiteral("table%1Table").arg(number));
    }
    // Each row's cells joined by "|", the hidden columns left out.
    QStringList rowsOf(int number) const {
        const QTableView* view = table(number);
        const QAbstractItemModel* model = view->model();
        QStringList rows;
        for (int row = 0; row < model->rowCount(); ++row) {
            QStringList cells;
            for (int column = 0; column < model->columnCount(); ++column)
                if (!view->isColumnHidden(column))
                    cells.append(model->index(row, column).data().toString());
            rows.append(cells.join(QLatin1Char('|')));
        }
        return rows;
    }
    // Checks visibility relative to the page rather than the screen, and lists object names in
    // number order from 1 to 10.
    QStringList shownTables() const {
        QStringList shownNames;
        for (int number = 1; number <= 10; ++number)
            if (table(number)->isVisibleTo(page.get()))
                shownNames.append(table(number)->objectName());
        return shownNames;
    }
    // A hidden label reads as an empty string, so a hidden title and an empty one compare the
    // same.
    QString titleOf(const QString& label) const {
        const QLabel* title = find<QLabel>(label);
        return title->isVisibleTo(page.get()) ? title->text() : QString();
    }
    // Reads the ForegroundRole. When the model gives no colour, value<QColor>() returns an invalid
    // colour, which the race test uses for teams out of the race.
    QColor colourOf(int number, int row, int column) const {
        return table(number)->model()->index(row, column).data(Qt::ForegroundRole).value<QColor>();
    }

    // ---- the user's hands ----
    void choose(const QString& name, int index) {
        QComboBox* box = popup(name);
        ASSERT_TRUE(box->isEnabled()) << name.toStdString();
        box->setCurrentIndex(index);
        emit box->activated(index);
    }
    void setBox(const QString& name, bool wanted) {
        if (on(name) != wanted)
            press(name);
    }
};

// Eight clubs that alternate National and American League, with one Central club in each league
// and two East clubs in each. With all three divisions present, tables 1 to 6 run NL West, AL
// West, NL Central, AL Central, NL East, AL East.
const std::vector<Club> twoLeaguesThreeDivisions{
    {"Albany", "Nl West One", "nl", "west"},       {"Boston", "Al West One", "al", "west"},
    {"Camden", "Nl Central One", "nl", "central"}, {"Dayton", "Al Central One", "al", "central"},
    {"Easton", "Nl East One", "nl", "east"},       {"Fresno", "Al East One", "al", "east"},
    {"Galena", "Nl East Two", "nl", "east"},       {"Helena", "Al East Two", "al", "east"},
};

// ---------------------------------------------------------------------------------------------
// Layout and titles

TEST_F(StandingsPageTest, TwoLeaguesWithDivisionsShowSixTablesUnderTheirTitles) {
    // Game 1: Easton (4) beats Galena (6) 3 to 1. Game 2: visiting Helena (7) beats Fresno (5) 4
    // to 2. Every other club has no games.
    openWith({leagueOf(QStringLiteral("1950"), twoLeaguesThreeDivisions, {{4, 6, 3, 1}, {5, 7, 2, 4}})});
    EXPECT_EQ(shownTables(), QStringList({"table1Table", "table2Table", "table3Table", "table4Table",
                                          "table5Table", "table6Table"}));
    EXPECT_EQ(titleOf(QStringLiteral("league1LeagueLabel")), QStringLiteral("National League"));
    EXPECT_EQ(titleOf(QStringLiteral("league2LeagueLabel")), QStringLiteral("American League"));
    // The single-column league title is hidden when two leagues are shown, so it reads as empty.
    EXPECT_EQ(titleOf(QStringLiteral("league3LeagueLabel")), QString());
    const QStringList divisions{"West", "West", "Central", "Central", "East", "East"};
    for (int number = 1; number <= 6; ++number)
        EXPECT_EQ(titleOf(QStringLiteral("label%1DivisionLabel").arg(number)), divisions[number - 1])
            << number;
    // A club without games shows .000 and "-", since it leads its one-club division.
    EXPECT_EQ(rowsOf(1), QStringList({"Albany Nl West One|0|0|.000|-"}));
    // Galena trails Easton by ((1 − 0) + (1 − 0)) / 2 = 1 game.
    EXPECT_EQ(rowsOf(5), QStringList({"Easton Nl East One|1|0|1.000|-", "Galena Nl East Two|0|1|.000|1"}));
    EXPECT_EQ(rowsOf(6), QStringList({"Helena Al East Two|1|0|1.000|-", "Fresno Al East One|0|1|.000|1"}));
}

// One layout: the clubs, the tables expected to be visible, the single-column league title, the
// division titles shown among labels 7 to 9, and the rows of table 7.
struct LayoutCase {
    const char* name;
    std::vector<Club> clubs;
    QStringList tables;
    QString leagueTitle; // above the single column
    QStringList divisionTitles;
    QStringList firstTableRows;
};

// Combines the page fixture with a LayoutCase parameter.
class StandingsLayoutTest : public StandingsPageTest, public testing::WithParamInterface<LayoutCase> {};

TEST_P(StandingsLayoutTest, TitlesFollowTheListsShown) {
    const LayoutCase& c = GetParam();
    // One game in which the first club beats the second 5 to 4, so the first club always leads
    // table 7.
    openWith({leagueOf(QStringLiteral("1950"), c.clubs, {{0, 1, 5, 4}})});
    EXPECT_EQ(shownTables(), c.tables);
    EXPECT_EQ(titleOf(QStringLiteral("league3LeagueLabel")), c.leagueTitle);
    QStringList divisionTitles;
    // Labels 7 to 9 title the divisions of the single column. Hidden ones read as empty and are
    // skipped, so only the shown titles are collected, in label order.
    for (int number = 7; number <= 9; ++number)
        if (const QString title = titleOf(QStringLiteral("label%1DivisionLabel").arg(number));
            !title.isEmpty())
            divisionTitles.append(title);
    EXPECT_EQ(divisionTitles, c.divisionTitles);
    EXPECT_EQ(rowsOf(7), c.firstTableRows);
}

// The cases are: American League clubs in two divisions give two tables; a "empty" division gives
// one untitled table; Negro League clubs with divisions still give one untitled table; and
// "Undefined" leagues give no league title.
INSTANTIATE_TEST_SUITE_P(
    Standings, StandingsLayoutTest,
    testing::Values(LayoutCase{"oneLeagueWithoutWest",
                               {{"Akron", "Central", "al", "central"}, {"Bristol", "East", "al", "east"}},
                               {"table7Table", "table8Table"},
                               "American League",
                               {"Central", "East"},
                               {"Akron Central|1|0|1.000|-"}},
                    LayoutCase{"oneLeagueNoDivision",
                               {{"Akron", "Aces", "nl", "empty"}, {"Bristol", "Bees", "nl", "empty"}},
                               {"table7Table"},
                               "National League",
                               {},
                               {"Akron Aces|1|0|1.000|-", "Bristol Bees|0|1|.000|1"}},
                    LayoutCase{"negroLeagueWithDivisions",
                               {{"Akron", "Aces", "negro", "east"}, {"Bristol", "Bees", "negro", "west"}},
                               {"table7Table"},
                               "Negro League",
                               {},
                               {"Akron Aces|1|0|1.000|-", "Bristol Bees|0|1|.000|1"}},
                    LayoutCase{"noLeagueNoDivision",
                               {{"Akron", "Aces", "Undefined", "Undefined"},
                                {"Bristol", "Bees", "Undefined", "Undefined"}},
                               {"table7Table"},
                               "",
                               {},
                               {"Akron Aces|1|0|1.000|-", "Bristol Bees|0|1|.000|1"}}),
    CaseName());

// ---------------------------------------------------------------------------------------------
// Cells

TEST_F(StandingsPageTest, PercentagesAndGamesBackAsPublishedStandingsShowThem) {
    // Aces 9-7 (.563, three decimals rounded half away from zero from the counts), Bees 8-7 (½ back),
    // Cubs 6-9 (2½ back).
    const std::vector<Club> clubs{{"Akron", "Aces", "al", "east"},
                                  {"Bristol", "Bees", "al", "east"},
                                  {"Camden", "Cubs", "al", "east"},
                                  {"Outside", "Club", "nl", "east"}};
    // Every game is against the National League club at index 3, so only the three American League
    // East clubs share a table.
    std::vector<Score> scores;
    // Each win is a 2 to 1 home game and each loss a 1 to 2 home game, both against club 3.
    const auto record = [&scores](int team, int wins, int losses) {
        for (int i = 0; i < wins; ++i)
            scores.push_back({team, 3, 2, 1});
        for (int i = 0; i < losses; ++i)
            scores.push_back({team, 3, 1, 2});
    };
    // Aces at 9 wins and 7 losses give 9 / 16 = .5625, shown as .563.
    record(0, 9, 7);
    // Bees at 8 and 7 give 8 / 15 = .5333, shown as .533, and ((9 − 8) + (7 − 7)) / 2 = ½ game
    // back.
    record(1, 8, 7);
    // Cubs at 6 and 9 give .400 and ((9 − 6) + (9 − 7)) / 2 = 2½ back.
    record(2, 6, 9);
    openWith({leagueOf(QStringLiteral("1950"), clubs, scores, 162)});
    EXPECT_EQ(rowsOf(2),
              QStringList({"Akron Aces|9|7|.563|-", "Bristol Bees|8|7|.533|½", "Camden Cubs|6|9|.400|2½"}));
}

TEST_F(StandingsPageTest, TeamNamesFollowTheTeamNameFormat) {
    // Set before opening so the page reads it at load. Format 3 shows the team name alone, without
    // the city.
    UserDefaults::setInteger(QStringLiteral("TeamNameFormat"), 3);
    openWith(
        {leagueOf(QStringLiteral("1950"),
                  {{"Akron", "Aces", "al", "empty"}, {"Bristol", "Bees", "al", "empty"}}, {{0, 1, 2, 1}})});
    EXPECT_EQ(rowsOf(7), QStringList({"Aces|1|0|1.000|-", "Bees|0|1|.000|1"}));
}

// ---------------------------------------------------------------------------------------------
// The range

// Aces beat Bees in games 1 to 3 (1 to 3 May), Bees beat Aces in games 4 and 5 (4 and 5 May).
TestLeague rangeLeague() {
    // All five games are Aces home games, which makes game-number and date ranges easy to count.
    return StandingsPageTest::leagueOf(
        QStringLiteral("1950"), {{"Akron", "Aces", "al", "empty"}, {"Bristol", "Bees", "al", "empty"}},
        {{0, 1, 2, 1}, {0, 1, 2, 1}, {0, 1, 2, 1}, {0, 1, 1, 2}, {0, 1, 1, 2}});
}

TEST_F(StandingsPageTest, ARangeOfGameNumbersCountsOnlyItsGames) {
    openWith({rangeLeague()});
    // With no range, all five games count: 3 to 2.
    EXPECT_EQ(rowsOf(7), QStringList({"Akron Aces|3|2|.600|-", "Bristol Bees|2|3|.400|1"}));
    press(QStringLiteral("rangeCheckBox"));
    EXPECT_TRUE(enabled(QStringLiteral("gameRadioButton")));
    // The text fields stay disabled until a radio button picks the kind of range.
    EXPECT_FALSE(enabled(QStringLiteral("gameStartTextField"))) << "no kind of range chosen yet";
    press(QStringLiteral("gameRadioButton"));
    EXPECT_TRUE(enabled(QStringLiteral("gameStartTextField")));
    EXPECT_FALSE(enabled(QStringLiteral("dateStartDatePicker")));
    type(QStringLiteral("gameStartTextField"), QStringLiteral("3"));
    // From game 3 on, games 3, 4 and 5 count: Aces win one and lose two.
    EXPECT_EQ(rowsOf(7), QStringList({"Bristol Bees|2|1|.667|-", "Akron Aces|1|2|.333|1"}));
    type(QStringLiteral("gameEndTextField"), QStringLiteral("3"));
    // Games 3 to 3 leave one game, which the Aces won.
    EXPECT_EQ(rowsOf(7), QStringList({"Akron Aces|1|0|1.000|-", "Bristol Bees|0|1|.000|1"}));
    // Text that is not a game number changes nothing and says what is accepted; so does an empty end.
    type(QStringLiteral("gameStartTextField"), QStringLiteral("x"));
    // The rejected text leaves the stored start at 3 but stays in the field for the user to
    // correct.
    EXPECT_EQ(page->UDgameStart, 3);
    EXPECT_TRUE(shown(QStringLiteral("gameNumberErrorLabel")));
    EXPECT_EQ(find<QLabel>(QStringLiteral("gameNumberErrorLabel"))->text(),
              QStringLiteral("Enter a whole number from 0 to 99,999."));
    EXPECT_EQ(find<QLineEdit>(QStringLiteral("gameStartTextField"))->text(), QStringLiteral("x"));
    // While the end is empty, the start of 4 is not applied: the error stays and the rows still
    // count game 3 alone.
    type(QStringLiteral("gameEndTextField"), QString());
    type(QStringLiteral("gameStartTextField"), QStringLiteral("4"));
    EXPECT_TRUE(shown(QStringLiteral("gameNumberErrorLabel")));
    EXPECT_EQ(rowsOf(7), QStringList({"Akron Aces|1|0|1.000|-", "Bristol Bees|0|1|.000|1"}));
    // With a valid end, both bounds apply together and the error label hides.
    type(QStringLiteral("gameEndTextField"), QStringLiteral("4"));
    EXPECT_FALSE(shown(QStringLiteral("gameNumberErrorLabel")));
    EXPECT_EQ(page->UDgameStart, 4);
    // Switching the range off counts every game again.
    press(QStringLiteral("rangeCheckBox"));
    EXPECT_EQ(rowsOf(7), QStringList({"Akron Aces|3|2|.600|-", "Bristol Bees|2|3|.400|1"}));
    // Turning the range off also disables the kind-of-range buttons.
    EXPECT_FALSE(enabled(QStringLiteral("gameRadioButton")));
}

TEST_F(StandingsPageTest, ARangeOfDatesCountsBothDays) {
    openWith({rangeLeague()});
    press(QStringLiteral("rangeCheckBox"));
    press(QStringLiteral("dateRadioButton"));
    // The end date is set before the start date. Start 3 May and end 4 May take games 3 and 4: the
    // Aces won one and the Bees the other, so the tie shows "-" for both.
    find<QDateEdit>(QStringLiteral("dateEndDatePicker"))->setDate(QDate(1950, 5, 4));
    find<QDateEdit>(QStringLiteral("dateStartDatePicker"))->setDate(QDate(1950, 5, 3));
    EXPECT_EQ(rowsOf(7), QStringList({"Akron Aces|1|1|.500|-", "Bristol Bees|1|1|.500|-"}));
}

TEST_F(StandingsPageTest, LeavingAndComingBackRestoresTheRangeAndSeason) {
    openWith({rangeLeague()});
    press(QStringLiteral("rangeCheckBox"));
    press(QStringLiteral("gameRadioButton"));
    type(QStringLiteral("gameStartTextField"), QStringLiteral("2"));
    type(QStringLiteral("gameEndTextField"), QStringLiteral("4"));
    // Leaving the page writes its range and season to UserDefaults, where game-number ranges are
    // stored as radio value 2.
    page->viewWillDisappear();
    EXPECT_EQ(UserDefaults::integer(QStringLiteral("RangeCheckBox")), 1);
    EXPECT_EQ(UserDefaults::integer(QStringLiteral("RangeRadioButtons")), 2);
    EXPECT_EQ(UserDefaults::integer(QStringLiteral("RangeStartGame")), 2);
    EXPECT_EQ(UserDefaults::integer(QStringLiteral("RangeEndGame")), 4);
    EXPECT_EQ(UserDefaults::integer(QStringLiteral("Season")), 1);

    // A new store stack followed by openPage acts as a relaunch, so everything shown must come
    // back from UserDefaults and the store.
    restartStoreStack();
    openPage();
    EXPECT_TRUE(on(QStringLiteral("rangeCheckBox")));
    EXPECT_TRUE(on(QStringLiteral("gameRadioButton")));
    EXPECT_EQ(field(QStringLiteral("gameStartTextField"))->text(), QStringLiteral("2"));
    EXPECT_EQ(field(QStringLiteral("gameEndTextField"))->text(), QStringLiteral("4"));
    EXPECT_EQ(popup(QStringLiteral("seasonPopup"))->currentIndex(), 1);
    // Games 2 to 4: the Aces won games 2 and 3 and lost game 4.
    EXPECT_EQ(rowsOf(7), QStringList({"Akron Aces|2|1|.667|-", "Bristol Bees|1|2|.333|1"}));
}

// Three seasons make popup items 0 to 3. A stored Season of 5 is past them, and the page settles
// on item 2, keeping its own index in step.
TEST_F(StandingsPageTest, AStoredSeasonPastTheListSelectsOneBelowTheLastSeason) {
    storeLeagues({leagueOf(QStringLiteral("1950"), {{"Akron", "Aces", "al", "empty"}}, {}),
                  leagueOf(QStringLiteral("1951"), {{"Akron", "Aces", "al", "empty"}}, {}),
                  leagueOf(QStringLiteral("1952"), {{"Akron", "Aces", "al", "empty"}}, {})});
    UserDefaults::setInteger(QStringLiteral("SaveSeason"), 1);
    UserDefaults::setInteger(QStringLiteral("Season"), 5);
    openPage();
    EXPECT_EQ(popup(QStringLiteral("seasonPopup"))->currentIndex(), 2);
    EXPECT_EQ(page->UDselectedSeasonIndex, 2);
}

// SaveSeason is left unset, so the page opens at item 0 and shows no rows. Choosing item 0 by hand
// shows nothing as well.
TEST_F(StandingsPageTest, WithoutTheSavedSeasonPreferenceNothingIsShownUntilASeasonIsChosen) {
    storeLeagues({rangeLeague()});
    openPage();
    EXPECT_EQ(popup(QStringLiteral("seasonPopup"))->currentIndex(), 0);
    EXPECT_TRUE(rowsOf(7).isEmpty());
    choose(QStringLiteral("seasonPopup"), 0);
    EXPECT_TRUE(rowsOf(7).isEmpty());
    choose(QStringLiteral("seasonPopup"), 1);
    EXPECT_EQ(rowsOf(7).size(), 2);
}

// ---------------------------------------------------------------------------------------------
// The season's own lists

TEST_F(StandingsPageTest, ARangeChangeAfterAnotherPageLoadedAnotherSeasonKeepsThisSeason) {
    // A second season with one club and no games, stored after rangeLeague, so it is item 2.
    TestLeague other = leagueOf(QStringLiteral("1960"), {{"Xenia", "Xylos", "al", "empty"}}, {});
    openWith({rangeLeague(), other});
    // Another page loads the other season's teams and games into the app-wide lists.
    currentSeasonID = other.season->ID;
    globalDatabase.RetrieveTeamsCD(QStringLiteral("Season"));
    globalDatabase.RetrieveGamesCD(QStringLiteral("Season"));
    ASSERT_EQ(loadedTeams.size(), 1U);
    press(QStringLiteral("rangeCheckBox"));
    press(QStringLiteral("gameRadioButton"));
    type(QStringLiteral("gameEndTextField"), QStringLiteral("3"));
    // The page still counts rangeLeague's games 1 to 3: Aces 3 to 0, with the Bees ((3 − 0) + (3 −
    // 0)) / 2 = 3 back.
    EXPECT_EQ(rowsOf(7), QStringList({"Akron Aces|3|0|1.000|-", "Bristol Bees|0|3|.000|3"}));
}

// ---------------------------------------------------------------------------------------------
// The pennant race

// Two leagues of two divisions, two wild-card spots, 20 games a season.
TestLeague wildCardLeague() {
    // The games are: Aces beat Bees twice, Bees beat Cubs, Cubs beat Doves twice, and Eels beat
    // Foxes. That gives Aces 2-0, Bees 1-2, Cubs 2-1, Doves 0-2, Eels 1-0 and Foxes 0-1.
    TestLeague league = StandingsPageTest::leagueOf(
        QStringLiteral("1950"),
        {{"Akron", "Aces", "al", "east"},
         {"Bristol", "Bees", "al", "east"},
         {"Camden", "Cubs", "al", "west"},
         {"Dover", "Doves", "al", "west"},
         {"Easton", "Eels", "nl", "east"},
         {"Fulton", "Foxes", "nl", "east"}},
        {{0, 1, 5, 1}, {0, 1, 5, 1}, {1, 2, 5, 1}, {2, 3, 5, 1}, {2, 3, 5, 1}, {4, 5, 1, 0}}, 20);
    // Turns the wild card on with one spot, which the wild-card table shows for each league.
    league.season->wild_card = 1;
    league.season->teams_in_wild_card = 1;
    return league;
}

TEST_F(StandingsPageTest, ThePennantRaceShowsMagicNumbersAndTheWildCardTable) {
    openWith({wildCardLeague()});
    EXPECT_TRUE(enabled(QStringLiteral("pennantRaceCheckBox")));
    EXPECT_FALSE(shown(QStringLiteral("wcTable")));
    // The race column, the wild-card table and the season-length label appear only while the race
    // box is on.
    EXPECT_FALSE(shown(QStringLiteral("gamesInSeasonNumber")));

    press(QStringLiteral("pennantRaceCheckBox"));
    EXPECT_TRUE(shown(QStringLiteral("wcTable")));
    EXPECT_EQ(titleOf(QStringLiteral("gamesInSeasonNumber")), QStringLiteral("(20 games in season)"));
    // AL East: Aces 2-0, Bees 1-2 (20 + 1 - 2 - 2 = 17). AL West: Cubs 2-1, Doves 0-2 (20 + 1 - 2 - 2).
    EXPECT_EQ(rowsOf(4), QStringList({"Akron Aces|2|0|1.000|-|-", "Bristol Bees|1|2|.333|1½|17"}));
    EXPECT_EQ(rowsOf(2), QStringList({"Camden Cubs|2|1|.667|-|-", "Dover Doves|0|2|.000|1½|17"}));
    // National League first (its leader, then its one spot, nobody behind), the separator, then the
    // American League: the leaders, the spot ½ game ahead of the Doves, the Doves ½ game behind it.
    EXPECT_EQ(rowsOf(10), QStringList({"Easton Eels|1|0|1.000|-", "Fulton Foxes|0|1|.000|-", "   ||||",
                                       "Akron Aces|2|0|1.000|-", "Camden Cubs|2|1|.667|-",
                                       "Bristol Bees|1|2|.333|+½", "Dover Doves|0|2|.000|½"}));
    // Row 0 is the National League leader and row 1 its wild-card spot. Their name colours must be
    // valid and different, and the later checks reuse them.
    const QColor green = colourOf(10, 0, 0);
    const QColor orange = colourOf(10, 1, 0);
    EXPECT_TRUE(green.isValid() && orange.isValid() && green != orange);
    // Row 5 is the Bees in the American League spot, whose "+½" cell takes the spot colour. Row 4,
    // the Cubs as a leader, takes the leader colour.
    EXPECT_EQ(colourOf(10, 5, 4), orange);
    EXPECT_EQ(colourOf(10, 4, 4), green);
    EXPECT_FALSE(colourOf(10, 6, 0).isValid()) << "a team out of the race keeps the table's colour";

    // A range change keeps the race up to date.
    press(QStringLiteral("rangeCheckBox"));
    press(QStringLiteral("gameRadioButton"));
    type(QStringLiteral("gameEndTextField"), QStringLiteral("1"));
    // After game 1 only, the Aces are 1-0 and the Bees 0-1, so the magic number is 20 + 1 − 1 − 1
    // = 19.
    EXPECT_EQ(rowsOf(4), QStringList({"Akron Aces|1|0|1.000|-|-", "Bristol Bees|0|1|.000|1|19"}));
    EXPECT_EQ(rowsOf(10).size(), 5) << "the National League has not played yet";

    // Turning the race off hides the magic-number column, so the rows drop back to five cells, and
    // the range still keeps game 1.
    press(QStringLiteral("pennantRaceCheckBox"));
    EXPECT_FALSE(shown(QStringLiteral("wcTable")));
    EXPECT_FALSE(shown(QStringLiteral("gamesInSeasonNumber")));
    EXPECT_EQ(rowsOf(4), QStringList({"Akron Aces|1|0|1.000|-", "Bristol Bees|0|1|.000|1"}));
}

TEST_F(StandingsPageTest, ASeasonWithoutGamesHasNoMagicNumbers) {
    // A copy that still holds all six games; only games_in_season becomes 0. This shows that the
    // race depends on the season length, not on games played.
    TestLeague noGames = wildCardLeague();
    noGames.season->name = QStringLiteral("1951");
    noGames.season->games_in_season = 0;
    openWith({wildCardLeague(), noGames});
    press(QStringLiteral("pennantRaceCheckBox"));
    // Item 2 is the second stored season, 1951.
    choose(QStringLiteral("seasonPopup"), 2);
    // No race without games: the box goes off with its magic numbers and wild-card table.
    EXPECT_FALSE(enabled(QStringLiteral("pennantRaceCheckBox")));
    EXPECT_FALSE(on(QStringLiteral("pennantRaceCheckBox")));
    EXPECT_FALSE(shown(QStringLiteral("wcTable")));
    EXPECT_FALSE(shown(QStringLiteral("gamesInSeasonNumber")));
    EXPECT_EQ(rowsOf(4), QStringList({"Akron Aces|2|0|1.000|-", "Bristol Bees|1|2|.333|1½"}));
}

// Without a wild card, the wild-card table stays hidden, but the magic-number column still
// appears.
TEST_F(StandingsPageTest, ASeasonWithoutAWildCardHidesTheWildCardTable) {
    TestLeague league = wildCardLeague();
    league.season->wild_card = 0;
    openWith({league});
    press(QStringLiteral("pennantRaceCheckBox"));
    EXPECT_FALSE(shown(QStringLiteral("wcTable")));
    EXPECT_EQ(rowsOf(4).first(), QStringLiteral("Akron Aces|2|0|1.000|-|-"));
}

// ---------------------------------------------------------------------------------------------
// A season recorded as a new user records it: a pitching line with its decision for each club of
// each game through the Entry page; the Standings page then shows the hand count.

class RecordedSeasonTest : public StandingsPageTest {
public:
    // The Entry page used to record games. It is reset before the Standings page opens.
    std::unique_ptr<EntryViewController> entry;

    // Picks an item by its text and emits activated, as choose does. Missing text fails the ASSERT
    // and returns before anything changes.
    void entryChoose(const QString& name, const QString& title) {
        auto* box = control<QComboBox>(entry.get(), name);
        const int index = box->findText(title);
        ASSERT_GE(index, 0) << name.toStdString() << " has no " << title.toStdString();
        box->setCurrentIndex(index);
        emit box->activated(index);
    }
    // Clears the field with select-all and backspace, then types real key events, so the field's
    // editing signals fire as they would for a user. Empty text leaves the field cleared.
    void entryType(const QString& name, const QString& text) {
        auto* edit = control<QLineEdit>(entry.get(), name);
        edit->setFocus();
        edit->selectAll();
        QTest::keyClick(edit, Qt::Key_Backspace);
        QTest::keyClicks(edit, text);
    }
    // Clicks only when the box differs from what is wanted, so a box that is already set is not
    // toggled back.
    void entryBox(const QString& name, bool wanted) {
        if (control(entry.get(), name)->isChecked() != wanted)
            click(entry.get(), name);
    }

    // The pitcher's line for his club in game `number` against the opponent: 9 innings, the runs the
    // opponent scored, a win or a loss. The first line of a new game answers the home-team question
    // with the recording club.
    void recordPitching(const QString& club, const QString& opponent, int number, const QString& pitcher,
                        int runsAllowed, bool win) {
        // The date is 1 May plus game number − 1, the same rule leagueOf uses, which is valid for
        // game numbers up to 31.
        entryChoose(QStringLiteral("teamPopup"), club);
        entryChoose(QStringLiteral("opponentPopup"), opponent);
        entryType(QStringLiteral("gameNumberTextField"), QString::number(number));
        control<QDateEdit>(entry.get(), QStringLiteral("gameDate"))->setDate(QDate(1950, 5, number));
        entryChoose(QStringLiteral("pitchersPopup"), pitcher);
        // Fields 1 to 11 in order. The fifth and sixth both take runsAllowed, and the rest are
        // fixed.
        const QStringList line{
            "9", "6", "2", "5", QString::number(runsAllowed), QString::number(runsAllowed), "0",
            "0", "0", "0", "0"};
        for (qsizetype i = 0; i < line.size(); ++i)
            entryType(QStringLiteral("TextField%1").arg(i + 1), line[i]);
        entryBox(win ? QStringLiteral("winCheckbox") : QStringLiteral("lossCheckbox"), true);
        // Primes answer 0 before the click, for the question the record button can ask.
        Alerts::primeAnswer(0);
        click(entry.get(), QStringLiteral("recordButton"));
    }
    void recordHitting(const QString& club, const QString& opponent, int number, const QString& hitter) {
        entryChoose(QStringLiteral("teamPopup"), club);
        entryChoose(QStringLiteral("opponentPopup"), opponent);
        entryType(QStringLiteral("gameNumberTextField"), QString::number(number));
        control<QDateEdit>(entry.get(), QStringLiteral("gameDate"))->setDate(QDate(1950, 5, number));
        entryChoose(QStringLiteral("hittersPopup"), hitter);
        // Seventeen fixed hitting fields, with no win or loss box set.
        const QStringList line{"4", "1", "2", "1", "0", "0", "0", "0", "1",
                               "0", "0", "0", "0", "0", "0", "0", "0"};
        for (qsizetype i = 0; i < line.size(); ++i)
            entryType(QStringLiteral("TextField%1").arg(i + 1), line[i]);
        Alerts::primeAnswer(0);
        click(entry.get(), QStringLiteral("recordButton"));
    }
};

TEST_F(RecordedSeasonTest, StandingsShowWhatAHandCountGives) {
    TestLeague league(QStringLiteral("1950"));
    const std::vector<std::pair<const char*, const char*>> clubs{
        {"Akron", "Aces"}, {"Bristol", "Bees"}, {"Camden", "Cubs"}, {"Dover", "Doves"}};
    for (const auto& [city, name] : clubs) {
        const TeamPtr team = league.addTeam(QString::fromLatin1(city), QString::fromLatin1(name),
                                            QStringLiteral("al"), QStringLiteral("empty"));
        // Each club gets one player whose name ends in "pitcher", passed 1, and one whose name
        // ends in "hitter", passed 0. The lambdas below rebuild these names from the club titles.
        league.addPlayer(team, QStringLiteral("Ace"), QString::fromLatin1(name) + QStringLiteral("pitcher"),
                         1);
        league.addPlayer(team, QStringLiteral("Bat"), QString::fromLatin1(name) + QStringLiteral("hitter"),
                         0);
    }
    league.season->games_in_season = 10;
    storeLeagues({league});
    UserDefaults::setInteger(QStringLiteral("SaveSeason"), 1);
    UserDefaults::setInteger(QStringLiteral("Season"), 1);

    // Runs the Entry page through load, will-appear, show and did-appear in that order before any
    // control is used.
    entry = std::make_unique<EntryViewController>();
    entry->resize(1100, 800);
    entry->loadViewIfNeeded();
    entry->viewWillAppear();
    entry->show();
    entry->viewDidAppear();
    entryChoose(QStringLiteral("seasonPopup"), QStringLiteral("1950"));
    const QString aces = QStringLiteral("Akron Aces");
    const QString bees = QStringLiteral("Bristol Bees");
    const QString cubs = QStringLiteral("Camden Cubs");
    const QString doves = QStringLiteral("Dover Doves");
    // Records a game as two pitching lines: the winner's, with 2 runs allowed and a win, then the
    // loser's, with 5 runs allowed and a loss.
    const auto game = [this](int number, const QString& winner, const QString& loser) {
        const auto pitcherOf = [](const QString& club) {
            // "Akron Aces" gives section 1 "Aces", so the pitcher is "Ace Acespitcher".
            return QStringLiteral("Ace ") + club.section(' ', 1) + "pitcher";
        };
        recordPitching(winner, loser, number, pitcherOf(winner), 2, true);
        recordPitching(loser, winner, number, pitcherOf(loser), 5, false);
    };
    game(1, aces, bees);
    game(2, cubs, doves);
    game(3, aces, cubs);
    game(4, bees, doves);
    game(5, doves, aces);
    // A game recorded with one hitting line only: no decision names its winner or loser, so it counts
    // for nobody.
    recordHitting(bees, cubs, 6, QStringLiteral("Bat Beeshitter"));
    // The Entry page goes through its leave step before it is destroyed, and before the store is
    // read.
    entry->viewWillDisappear();
    entry.reset();
    // Six games must be stored, one per game number, including the hitting-only game 6.
    const auto games = rowsInFile(QStringLiteral("Game"), QStringLiteral("season_id"), league.season->ID);
    ASSERT_EQ(games.size(), 6U);
    // Game 6 has neither a winner nor a loser.
    for (const ManagedObjectPtr& stored : games) {
        if (stored->value(QStringLiteral("game_number")).toLongLong() == 6) {
            for (const char* key : {"winner_id", "loser_id"}) {
                const QString side = stored->value(QString::fromLatin1(key)).toString();
                // A missing decision may be stored as empty or as kUndefined; both count for
                // nobody.
                EXPECT_TRUE(side.isEmpty() || side == kUndefined) << key << " " << side.toStdString();
            }
        }
    }

    // Opens the Standings page only after the Entry page is gone, so it reads the games from the
    // store.
    openPage();
    // By hand: Aces 2-1, Bees 1-1, Cubs 1-1, Doves 1-2; games back from the Aces' W−L of 1.
    EXPECT_EQ(rowsOf(7), QStringList({"Akron Aces|2|1|.667|-", "Bristol Bees|1|1|.500|½",
                                      "Camden Cubs|1|1|.500|½", "Dover Doves|1|2|.333|1"}));
}

// ---------------------------------------------------------------------------------------------
// The page fits its share of the window with a full two-league season; with
// QV_STANDINGS_SCREENSHOTS=<folder> it also leaves pictures there for a person to look at.

TEST_F(StandingsPageTest, AFullSeasonFitsTheWindow) {
    // Five city and name pairs, reused in each of the six divisions, give 30 clubs.
    const char* const cities[] = {"Philadelphia", "San Francisco", "Los Angeles", "St. Louis", "Milwaukee"};
    const char* const names[] = {"Phillies", "Giants", "Dodgers", "Cardinals", "Brewers"};
    std::vector<Club> clubs;
    for (const char* league : {"nl", "al"})
        for (const char* division : {"west", "central", "east"})
            for (int i = 0; i < 5; ++i)
                clubs.push_back({cities[i], names[i], league, division});
    std::vector<Score> scores;
    // Home is game % 30 and the visitor is (7 × game + 3) % 30, which never equals the home club
    // because 6 × game is never 27 mod 30. For example, game 1 is club 1 against club 10, scored 4
    // to 3.
    for (int game = 0; game < 300; ++game)
        scores.push_back({game % 30, (game * 7 + 3) % 30, 3 + game % 4, 2 + game % 5});
    TestLeague league = leagueOf(QStringLiteral("1950"), clubs, scores, 162);
    league.season->wild_card = 1;
    // Three wild-card spots add the most rows to the wild-card table.
    league.season->teams_in_wild_card = 3;
    openWith({league});
    // The page's share of the 1280 × 800 window, beside the page menu.
    page->resize(1080, 770);
    const QString folder = qEnvironmentVariable("QV_STANDINGS_SCREENSHOTS");
    const auto check = [&](const QString& picture) {
        // The page's minimum width must fit the 1080 pixels it is given.
        EXPECT_LE(page->minimumSizeHint().width(), 1080) << picture.toStdString();
        // Processes events so the layout and scroll-bar ranges are updated before they are read.
        QApplication::processEvents();
        for (int number = 1; number <= 10; ++number) {
            const QTableView* view = table(number);
            if (!view->isVisibleTo(page.get()))
                continue;
            // A maximum of 0 means every row and column fits without scrolling.
            EXPECT_EQ(view->verticalScrollBar()->maximum(), 0)
                << picture.toStdString() << " table " << number;
            EXPECT_EQ(view->horizontalScrollBar()->maximum(), 0)
                << picture.toStdString() << " table " << number;
            // Every name whole, with the margins of its cell.
            const int nameWidth = view->horizontalHeader()->sectionSize(0);
            for (const QString& row : rowsOf(number))
                EXPECT_LE(view->fontMetrics().horizontalAdvance(row.section(QLatin1Char('|'), 0, 0)) + 6,
                          nameWidth)
                    << picture.toStdString() << " table " << number << " " << row.toStdString();
        }
        // Pictures are saved only when the environment variable names a folder.
        if (!folder.isEmpty())
            page->grab().save(folder + QStringLiteral("/") + picture);
    };
    check(QStringLiteral("standings.png"));
    // The race adds a column and the wild-card table, so the fit is checked again.
    press(QStringLiteral("pennantRaceCheckBox"));
    check(QStringLiteral("standings-pennant-race.png"));
}

// ---------------------------------------------------------------------------------------------
// Keyboard

TEST_F(StandingsPageTest, TabFollowsTheControlsInReadingOrder) {
    openWith({rangeLeague()});
    // Turning on the range and game radio enables the two text fields, so the Tab key can reach
    // them.
    press(QStringLiteral("rangeCheckBox"));
    press(QStringLiteral("gameRadioButton"));
    // Keyboard focus and Tab need an active window, so the test waits for it before sending keys.
    page->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(page.get()));
    popup(QStringLiteral("seasonPopup"))->setFocus();
    QStringList visited;
    for (int i = 0; i < 5; ++i) {
        // Each Tab goes to the widget that has focus, and its object name is collected.
        QTest::keyClick(page->focusWidget(), Qt::Key_Tab);
        visited.append(focused());
    }
    EXPECT_EQ(visited, QStringList({"pennantRaceCheckBox", "rangeCheckBox", "gameRadioButton",
                                    "gameStartTextField", "gameEndTextField"}));
}

} // namespace
