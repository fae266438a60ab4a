/*
 * Drives the seasons page through its real widgets the way a user would (typing, pressing,
 * clicking rows, headers and segment tabs, pressing keys) and checks both what the page shows and
 * what ends up in the managed context and the store file. SeasonsPageTest adds helpers to
 * StorePageFixture in layers: finders for controls, the user's hands, readers of table columns,
 * whole user steps built from those, and static lookups in the loaded seasons, the loaded teams
 * and the managed context. Alerts are scripted: a test primes answers or a file before the press
 * that brings up a question, clears the record when only later alerts matter, and reads
 * Alerts::shown() afterwards. Value-parameterized suites cover segments, name and number checks,
 * the remembered season, copies, team checks, column sorts and schedule imports, and StepCase lets
 * one test body run over several user steps. Before reading the store file with rowsInFile, tests
 * call viewWillDisappear or reopen so the page has left first.
 */
#include "PageFactory.h"
#include "PageTable.h"
#include "SeasonsScheduleImport.h"
#include "SeasonsTableOrder.h"
#include "SeasonsViewController.h"
#include "StorePageFixture.h"
#include "Support/QStringPrinter.h"
#include "TextNumbers.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QTabBar>
#include <QTemporaryDir>
#include <functional>
#include <memory>

namespace {

// Built from the QV_SOURCE_DIR macro when the test is compiled, so the shipped schedule is found
// wherever the tests run; the tests that import a whole real file use this one.
const QString scheduleFile2019 = QStringLiteral(QV_SOURCE_DIR "/tests/data/2019SKED.TXT");
// The number of game lines the shipped file holds. ImportNamingOtherClubs checks this value
// against readSchedule on the same file, so a changed data file fails there first and not in every
// count below.
constexpr int gamesIn2019File = 2428;
// Five lines: a good one, one with a code the team list lacks, a short one, one without a usable
// date, and one with a team the season lacks.
const QByteArray mixedLines =
    "\"20190328\",\"0\",\"Thu\",\"NYA\",\"AL\",1,\"BOS\",\"AL\",1,\"d\",\"\",\"\"\n"
    "\"20190329\",\"0\",\"Fri\",\"XYZ\",\"AL\",2,\"BOS\",\"AL\",2,\"d\",\"\",\"\"\n"
    "too short\n"
    "\"2019-03-30\",\"0\",\"Sat\",\"NYA\",\"AL\",3,\"BOS\",\"AL\",3,\"d\",\"\",\"\"\n"
    "\"20190331\",\"0\",\"Sun\",\"SEA\",\"AL\",4,\"NYA\",\"AL\",4,\"d\",\"\",\"\"\n";

// One row of the table below. league and division hold the object names of grouping buttons, not
// league names, so addTeam can pass them straight on as the groupings to switch on.
struct TeamEntry {
    const char* code;
    const char* city;
    const char* name;
    const char* league;
    const char* division;
};

// The thirty teams of the 2019 schedule, under the names a user would type.
const TeamEntry teams2019[] = {
    {"ANA", "Los Angeles", "Angels", "ALButton", "westButton"},
    {"ARI", "Arizona", "Diamondbacks", "NLButton", "westButton"},
    {"ATL", "Atlanta", "Braves", "NLButton", "eastButton"},
    {"BAL", "Baltimore", "Orioles", "ALButton", "eastButton"},
    {"BOS", "Boston", "Red Sox", "ALButton", "eastButton"},
    {"CHA", "Chicago", "White Sox", "ALButton", "centralButton"},
    {"CHN", "Chicago", "Cubs", "NLButton", "centralButton"},
    {"CIN", "Cincinnati", "Reds", "NLButton", "centralButton"},
    {"CLE", "Cleveland", "Indians", "ALButton", "centralButton"},
    {"COL", "Colorado", "Rockies", "NLButton", "westButton"},
    {"DET", "Detroit", "Tigers", "ALButton", "centralButton"},
    {"HOU", "Houston", "Astros", "ALButton", "westButton"},
    {"KCA", "Kansas City", "Royals", "ALButton", "centralButton"},
    {"LAN", "Los Angeles", "Dodgers", "NLButton", "westButton"},
    {"MIA", "Miami", "Marlins", "NLButton", "eastButton"},
    {"MIL", "Milwaukee", "Brewers", "NLButton", "centralButton"},
    {"MIN", "Minnesota", "Twins", "ALButton", "centralButton"},
    {"NYA", "New York", "Yankees", "ALButton", "eastButton"},
    {"NYN", "New York", "Mets", "NLButton", "eastButton"},
    {"OAK", "Oakland", "Athletics", "ALButton", "westButton"},
    {"PHI", "Philadelphia", "Phillies", "NLButton", "eastButton"},
    {"PIT", "Pittsburgh", "Pirates", "NLButton", "centralButton"},
    {"SDN", "San Diego", "Padres", "NLButton", "westButton"},
    {"SEA", "Seattle", "Mariners", "ALButton", "westButton"},
    {"SFN", "San Francisco", "Giants", "NLButton", "westButton"},
    {"SLN", "St. Louis", "Cardinals", "NLButton", "centralButton"},
    {"TBA", "Tampa Bay", "Rays", "ALButton", "eastButton"},
    {"TEX", "Texas", "Rangers", "ALButton", "westButton"},
    {"TOR", "Toronto", "Blue Jays", "ALButton", "eastButton"},
    {"WAS", "Washington", "Nationals", "NLButton", "eastButton"},
};

// The six toggle buttons in a fixed order, leagues first and then divisions. buttonsOn reports
// them in this order, so every expected list of buttons has to follow it: {"ALButton",
// "westButton"}, never west first.
const QStringList groupingButtons = {"ALButton",   "NLButton",      "NegroButton",
                                     "eastButton", "centralButton", "westButton"};

using CaseNames::PrintTo;

// The test name of a table case: its name.
const auto caseName = [](const auto& info) { return std::string(info.param.name); };

// The page starts with no store set up: it sets the store up itself when it first shows.
class SeasonsPageTest : public StorePageFixture<SeasonsViewController> {
public:
    // The store is left for the page to set up itself, as the class comment says, so openPage is
    // the first step of almost every test.
    SeasonsPageTest() : StorePageFixture({1100, 760}, StoreAtStart::LeftToThePage) {}

    // ---- controls ----
    PageTable* table(const QString& name) const { return find<PageTable>(name); }
    QLabel* label(const QString& name) const { return find<QLabel>(name); }
    // QAbstractButton also covers the check boxes and push buttons, so one finder reads the titles
    // of Update, Add and Delete as well as any toggle.
    QAbstractButton* button(const QString& name) const { return find<QAbstractButton>(name); }

    // Collects the grouping buttons that are on, in groupingButtons order; an empty list means
    // none is on, which several tests expect after a reset.
    QStringList buttonsOn() const {
        QStringList result;
        for (const QString& name : groupingButtons)
            if (on(name))
                result.append(name);
        return result;
    }

    // ---- the user's hands ----
    // Sets the six league and division buttons by clicking those that differ.
    void setGroupings(const QStringList& wanted) {
        // Presses only the buttons whose state differs from the wish, because a press toggles:
        // pressing every wanted button would switch off those already on. Names in wanted that are
        // not grouping buttons are ignored. In the teams segment a group is exclusive, so asking
        // for both AL and NL there presses AL on, then NL, which turns AL off again.
        for (const QString& name : groupingButtons)
            if (on(name) != wanted.contains(name))
                press(name);
    }
    // Clicks the centre of the tab's rectangle instead of setting currentIndex, so the page reacts
    // as to a real click. The ASSERT inside this void helper only returns from the helper; the
    // calling test carries on after a failed switch.
    void switchToSegment(int segment) {
        auto* bar = find<QTabBar>(QStringLiteral("segmentedControl"));
        QTest::mouseClick(bar, Qt::LeftButton, {}, bar->tabRect(segment).center());
        ASSERT_EQ(bar->currentIndex(), segment);
    }
    // Clicks the centre of the first cell of the row in the table's viewport, as a mouse would, so
    // the table's own selection handling runs and not a direct model change.
    void clickRow(const QString& tableName, int row) {
        PageTable* t = table(tableName);
        ASSERT_LT(row, t->rowCount());
        QTest::mouseClick(t->viewport(), Qt::LeftButton, {},
                          t->visualRect(t->model()->index(row, 0)).center());
    }
    // Looks the row up by name at the moment of the click, so it keeps working after a column sort
    // has moved the seasons around.
    void clickSeason(const QString& name) { clickRow(QStringLiteral("SeasonsTable"), rowOf(name)); }
    // Escape in the seasons table: no season row chosen.
    void dropSeasonRow() { QTest::keyClick(table("SeasonsTable"), Qt::Key_Escape); }
    // The x position is the middle of the section in viewport coordinates (sectionViewportPosition
    // already subtracts any scroll), and y is half the header's height. A missing identifier fails
    // with the identifier printed instead of clicking at a wrong place.
    void clickHeader(const QString& tableName, const QString& identifier) {
        PageTable* t = table(tableName);
        QHeaderView* header = t->horizontalHeader();
        const int column = t->columnOf(identifier);
        ASSERT_GE(column, 0) << identifier.toStdString();
        const int x = header->sectionViewportPosition(column) + header->sectionSize(column) / 2;
        QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, QPoint(x, header->height() / 2));
    }

    // ---- what the tables show ----
    QStringList column(const QString& tableName, const QString& identifier) const {
        PageTable* t = table(tableName);
        QStringList texts;
        const int c = t->columnOf(identifier);
        for (int row = 0; row < t->rowCount(); ++row)
            texts.append(t->item(row, c) ? t->item(row, c)->text() : QStringLiteral("(no cell)"));
        return texts;
    }
    QStringList seasonNames() const {
        return column(QStringLiteral("SeasonsTable"), QStringLiteral("nameID"));
    }
    // The teams table's name column, which the tests expect to show the city and the team name
    // joined by one blank.
    QStringList teamNames() const { return column(QStringLiteral("LeagueTable"), QStringLiteral("nameID")); }
    // -1 when the name is not shown; with two seasons of one name it gives the first of them,
    // which is why the duplicate-name test picks popup items by position instead.
    int rowOf(const QString& seasonName) const { return static_cast<int>(seasonNames().indexOf(seasonName)); }

    // ---- steps a user takes ----
    // In the seasons segment with no row chosen.
    void addSeason(const QString& name, const QStringList& groupings = {}, const QString& games = QString()) {
        // The name is typed first, the groupings set after it and the games typed only when given,
        // so an empty games argument leaves whatever the field already holds; Add is pressed last,
        // after every control is set.
        type(QStringLiteral("seasonNameField"), name);
        setGroupings(groupings);
        if (!games.isEmpty())
            type(QStringLiteral("gamesInSeasonField"), games);
        press(QStringLiteral("addButtonState"));
    }
    // In the teams segment, with the season chosen.
    void addTeam(const QString& city, const QString& name, const QString& abbr,
                 const QStringList& groupings) {
        // Same order as addSeason: the three text fields, then the groupings, then Add. The
        // stadium field is left as it is.
        type(QStringLiteral("teamCityField"), city);
        type(QStringLiteral("teamNameField"), name);
        type(QStringLiteral("teamAbbrField"), abbr);
        setGroupings(groupings);
        press(QStringLiteral("addButtonState"));
    }
    // The teams segment showing the season picked in its popup.
    void showTeamsOf(const QString& seasonName) {
        // Switches only when not already in the teams segment. The item is rowOf + 1 because item
        // 0 of the popup is the "Season" placeholder; this takes the popup's order to match the
        // table's, which holds until a column sort reorders the table and not the popups.
        if (find<QTabBar>(QStringLiteral("segmentedControl"))->currentIndex() != 1)
            switchToSegment(1);
        chooseItem(QStringLiteral("seasonPopupMenu"), rowOf(seasonName) + 1);
    }
    // The season chosen in the seasons table, then the teams segment: the way the team checks apply.
    void showTeamsAfterChoosingRow(const QString& seasonName) {
        // Choosing the row in the seasons table first is what makes the teams segment apply the
        // league and division checks; choosing the season only in the popup skips them, as the
        // AddTeam cases show.
        if (find<QTabBar>(QStringLiteral("segmentedControl"))->currentIndex() != 0)
            switchToSegment(0);
        clickSeason(seasonName);
        switchToSegment(1);
    }
    // Primes the path the next file dialog hands back, then presses the button that opens it.
    // Without a primed file the dialog reads as cancelled (see
    // CancellingTheFileChoiceKeepsWhatWasChosenBefore).
    void chooseScheduleFile(const QString& path) {
        Alerts::primeFile(path);
        press(QStringLiteral("fileSelectionButton"));
    }
    // A schedule file of the test, in its temporary folder.
    QString scheduleFileWith(const QString& name, const QByteArray& content) {
        // Writes into this test's temporary folder. out is closed by its destructor at the return,
        // so the bytes are on disk before the caller hands the path on; a failed open is reported
        // but the path is still returned.
        const QString path = files.filePath(name);
        QFile out(path);
        EXPECT_TRUE(out.open(QIODevice::WriteOnly));
        out.write(content);
        return path;
    }

    // ---- the data ----
    static SeasonPtr season(const QString& name) {
        // Linear search of the loaded seasons by exact name; nullptr when none matches and the
        // first match when two share the name. Static because it reads only the shared loaded
        // lists.
        for (const SeasonPtr& s : loadedSeasons)
            if (s->name == name)
                return s;
        return nullptr;
    }
    // Same search over loadedTeams by the team name alone, so it finds a team of whichever
    // season's teams are loaded at the time.
    static TeamPtr loadedTeam(const QString& name) {
        for (const TeamPtr& t : loadedTeams)
            if (t->name == name)
                return t;
        return nullptr;
    }
    // Counts objects of the entity whose key equals value in the managed context, not in the store
    // file that rowsInFile reads.
    static qint64 countInContext(const QString& entity, const QString& key, const QString& value) {
        return managedContext->count(FetchRequest(entity).where(keyEquals(key, value)));
    }
    // Without a sortKey the order is whatever the fetch gives, so tests that compare game order
    // pass "game_number".
    static std::vector<ManagedObjectPtr> rowsInContext(const QString& entity, const QString& key,
                                                       const QString& value, const QString& sortKey = {}) {
        FetchRequest request(entity);
        request.where(keyEquals(key, value));
        if (!sortKey.isEmpty())
            request.sortedBy(sortKey);
        return managedContext->fetch(request);
    }
    // Stores a player, one hitting line and one pitching line for the team through globalDatabase,
    // around the page. Each record gets a new ID and copies the team's ID and season ID, so the
    // page's delete questions count one player, one hitting line and one pitching line per call,
    // and season and team deletes can find them by either key.
    static void savePlayerWithLines(const TeamPtr& team, const QString& lastName) {
        auto player = std::make_shared<Player>();
        player->ID = newRecordID();
        player->lastName = lastName;
        player->teamID = team->ID;
        player->seasonID = team->seasonID;
        globalDatabase.SavePlayerCD(player);
        auto hitting = std::make_shared<HitterGame>();
        hitting->ID = newRecordID();
        hitting->playerID = player->ID;
        hitting->teamID = team->ID;
        hitting->seasonID = team->seasonID;
        globalDatabase.SaveHittingGameCD(hitting);
        auto pitching = std::make_shared<PitcherGame>();
        pitching->ID = newRecordID();
        pitching->playerID = player->ID;
        pitching->teamID = team->ID;
        pitching->seasonID = team->seasonID;
        globalDatabase.SavePitchingGameCD(pitching);
    }
    // Message and informative text of the last alert joined by " | ", or an empty string when no
    // alert was shown, which keeps shown().last() from being called on an empty list.
    static QString lastQuestionText() {
        const auto& shown = Alerts::shown();
        return shown.isEmpty() ? QString()
                               : shown.last().question.message + " | " + shown.last().question.informative;
    }
    // -1 when no season has that name, so a season missing from the list never reads as one with
    // zero games.
    qint64 gamesOf(const QString& seasonName) const {
        const SeasonPtr s = season(seasonName);
        return s ? countInContext(QStringLiteral("Game"), QStringLiteral("season_id"), s->ID) : -1;
    }

    // The folder for the schedule and team-list files each test writes; every test gets a fresh
    // one with the fixture.
    QTemporaryDir files;
};

// A table case that is one step of the user's.
struct StepCase {
    const char* name;
    // Takes the fixture by reference so a case's lambda can call its helpers, including protected
    // ones such as openPage's relatives used through press and type.
    std::function<void(SeasonsPageTest&)> step;
};

// ---------------------------------------------------------------------------------------------
// Segments

struct SegmentCase {
    const char* name;
    int segment;
    // The expected texts of the Update, Add and Delete buttons, in that order.
    QStringList titles;
    QStringList shownControls;
    QStringList hiddenControls;
};

class SegmentSetUp : public SeasonsPageTest, public testing::WithParamInterface<SegmentCase> {};

// The season added first, with AL on, gives the page something to reset from: after the add every
// grouping must be back to enabled and off.
TEST_P(SegmentSetUp, ShowsItsControlsWithOnlyAddEnabled) {
    const SegmentCase& c = GetParam();
    openPage();
    addSeason(QStringLiteral("1927"), {QStringLiteral("ALButton")});
    // For the seasons segment the test goes to the teams segment and back, so it checks the state
    // the page restores on returning, not just the one left by the add.
    if (c.segment == 1)
        switchToSegment(1);
    else {
        switchToSegment(1);
        switchToSegment(0);
    }

    // The three titles are read in the order Update, Add, Delete to match SegmentCase::titles;
    // only Add is usable until a row is chosen.
    EXPECT_EQ((QStringList{button("updateButtonState")->text(), button("addButtonState")->text(),
                           button("deleteButtonState")->text()}),
              c.titles);
    EXPECT_FALSE(enabled("updateButtonState"));
    EXPECT_TRUE(enabled("addButtonState"));
    EXPECT_FALSE(enabled("deleteButtonState"));
    for (const QString& name : c.shownControls)
        EXPECT_TRUE(shown(name)) << name.toStdString();
    for (const QString& name : c.hiddenControls)
        EXPECT_FALSE(shown(name)) << name.toStdString();
    for (const QString& name : groupingButtons) {
        EXPECT_TRUE(enabled(name)) << name.toStdString();
        EXPECT_FALSE(on(name)) << name.toStdString();
    }
    EXPECT_FALSE(shown("updateDot"));
}

// Each case names its test after SegmentCase::name, so a failure reads as
// Segments/SegmentSetUp.ShowsItsControlsWithOnlyAddEnabled/Teams.
INSTANTIATE_TEST_SUITE_P(
    Segments, SegmentSetUp,
    testing::Values(SegmentCase{"Seasons",
                                0,
                                {"Update Season", "Add Season", "Delete Season"},
                                {"seasonNameBox", "seasonNameField", "copySeasonPopupMenu", "wcBox",
                                 "gamesInSeasonField", "wildCardButtonState", "SeasonsTable", "groupingsBox"},
                                {"teamNameBox", "seasonPopupMenu", "teamCityField", "LeagueTable",
                                 "scheduleInputBox", "copyTeamsButton", "wildCardTeamsField",
                                 "nameBoxErrorLabel", "groupingsBoxErrorLabel"}},
                    SegmentCase{"Teams",
                                1,
                                {"Update Team", "Add Team", "Delete Team"},
                                {"teamNameBox", "seasonPopupMenu", "teamCityField", "teamNameField",
                                 "teamAbbrField", "teamStadiumField", "LeagueTable", "groupingsBox"},
                                {"seasonNameBox", "copySeasonPopupMenu", "wcBox", "gamesInSeasonField",
                                 "SeasonsTable", "scheduleInputBox"}}),
    [](const testing::TestParamInfo<SegmentCase>& info) { return std::string(info.param.name); });

// ---------------------------------------------------------------------------------------------
// Seasons

TEST_F(SeasonsPageTest, NewSeasonsTakeTheirPlaceByNameInTheTableAndBothPopups) {
    // Seasons are added out of name order ("1961" before "1950") so the check proves the table and
    // both popups insert by name, each popup behind its own placeholder item.
    openPage();
    addSeason(QStringLiteral("1927"));
    addSeason(QStringLiteral("1961"));
    addSeason(QStringLiteral("1950"), {QStringLiteral("ALButton")});

    EXPECT_EQ(seasonNames(), (QStringList{"1927", "1950", "1961"}));
    EXPECT_EQ(itemsOf(popup("seasonPopupMenu")), (QStringList{"Season", "1927", "1950", "1961"}));
    EXPECT_EQ(itemsOf(popup("copySeasonPopupMenu")), (QStringList{"Copy Season", "1927", "1950", "1961"}));
    EXPECT_EQ(field("seasonNameField")->text(), QString());
    EXPECT_TRUE(buttonsOn().isEmpty());
    // After an add the name field is cleared and takes the focus again, ready for the next season.
    EXPECT_EQ(focused(), QStringLiteral("seasonNameField"));
    // Each stored row sits at its season's position.
    ASSERT_EQ(seasonsCD.size(), loadedSeasons.size());
    // seasonsCD and loadedSeasons are parallel lists: the i-th stored row belongs to the i-th
    // loaded season. Inserting "1950" in the middle must shift both alike.
    for (size_t i = 0; i < loadedSeasons.size(); ++i)
        EXPECT_EQ(seasonsCD[i], loadedSeasons[i]->row) << i;

    clickSeason(QStringLiteral("1950"));
    type(QStringLiteral("gamesInSeasonField"), QStringLiteral("154"));
    press(QStringLiteral("updateButtonState"));

    // After reopening, the order and the update survive: the two untouched seasons show games "0",
    // and only "1950" shows a check mark in the AL column from its add.
    reopen();
    EXPECT_EQ(seasonNames(), (QStringList{"1927", "1950", "1961"}));
    EXPECT_EQ(column(QStringLiteral("SeasonsTable"), QStringLiteral("gmsID")),
              (QStringList{"0", "154", "0"}));
    EXPECT_EQ(column(QStringLiteral("SeasonsTable"), QStringLiteral("alID")), (QStringList{"", "✓", ""}));
}

struct NameCase {
    // typed is what goes into the name field; created, duplicateAlert and emptyNameMessage say
    // which of the three outcomes the case expects.
    const char* name;
    QString typed;
    bool created;
    bool duplicateAlert;
    bool emptyNameMessage;
};

class AddSeasonName : public SeasonsPageTest, public testing::WithParamInterface<NameCase> {};

// Two names exist before the add under test: digits only ("1927") and letters ("Spring"), so the
// duplicate check is tried on both kinds.
TEST_P(AddSeasonName, IsCheckedForEmptinessAndExactDuplicates) {
    const NameCase& c = GetParam();
    openPage();
    addSeason(QStringLiteral("1927"));
    addSeason(QStringLiteral("Spring"));
    // Clears the alert record so shown() holds only what the add under test brings up.
    Alerts::clearScript();

    addSeason(c.typed);

    EXPECT_EQ(loadedSeasons.size(), c.created ? 3u : 2u);
    // The typed name is shown once when it was created, or once as the season that already had it;
    // it is absent after an empty add, since no season has an empty name.
    EXPECT_EQ(seasonNames().count(c.typed), c.created || c.duplicateAlert ? 1 : 0);
    ASSERT_EQ(Alerts::shown().size(), c.duplicateAlert ? 1 : 0);
    if (c.duplicateAlert) {
        EXPECT_EQ(Alerts::shown()[0].question.message, QStringLiteral("Warning"));
        EXPECT_EQ(Alerts::shown()[0].question.informative,
                  QStringLiteral("This name already exists. Duplicate names are not allowed."));
    }
    EXPECT_EQ(shown("nameBoxErrorLabel"), c.emptyNameMessage);
    if (c.emptyNameMessage) {
        EXPECT_EQ(focused(), QStringLiteral("seasonNameField"));
    }
}

// The duplicate check is exact: a trailing blank ("1927 ") and other capitals ("spring") both
// count as new names and are created next to "1927" and "Spring".
INSTANTIATE_TEST_SUITE_P(Names, AddSeasonName,
                         testing::Values(NameCase{"Empty", "", false, false, true},
                                         NameCase{"SameDigits", "1927", false, true, false},
                                         NameCase{"DigitsAndABlank", "1927 ", true, false, false},
                                         NameCase{"SameName", "Spring", false, true, false},
                                         NameCase{"OtherCapitals", "spring", true, false, false}),
                         [](const testing::TestParamInfo<NameCase>& info) {
                             return std::string(info.param.name);
                         });

// Every control is set away from its default before Add, so each stored field proves it was taken
// from its own control.
TEST_F(SeasonsPageTest, ANewSeasonTakesEverySettingOfTheControls) {
    openPage();
    type(QStringLiteral("seasonNameField"), QStringLiteral("1995"));
    setGroupings({"ALButton", "NLButton", "eastButton", "westButton"});
    type(QStringLiteral("gamesInSeasonField"), QStringLiteral("144"));
    // The wild-card count field stays hidden until the wild-card button is on; turning it on shows
    // the field and its label.
    EXPECT_FALSE(shown("wildCardTeamsField"));
    press(QStringLiteral("wildCardButtonState"));
    EXPECT_TRUE(shown("wildCardTeamsField"));
    EXPECT_TRUE(shown("wildCardTeamsLabel"));
    // A new season has no teams yet; it takes its wild-card spots all the same.
    type(QStringLiteral("wildCardTeamsField"), QStringLiteral("3"));
    press(QStringLiteral("addButtonState"));
    // Leaving the page comes before rowsInFile reads the file.
    page->viewWillDisappear();

    const auto rows = rowsInFile(QStringLiteral("Season"));
    ASSERT_EQ(rows.size(), 1u);
    const ManagedObject& row = *rows[0];
    EXPECT_EQ(row.stringValue("name"), QStringLiteral("1995"));
    // The grouping and wild-card flags are stored as 1 or 0, so their values are compared as
    // integers.
    EXPECT_EQ(row.intValue("al"), 1);
    EXPECT_EQ(row.intValue("nl"), 1);
    EXPECT_EQ(row.intValue("negro"), 0);
    EXPECT_EQ(row.intValue("east"), 1);
    EXPECT_EQ(row.intValue("central"), 0);
    EXPECT_EQ(row.intValue("west"), 1);
    EXPECT_EQ(row.intValue("games_in_season"), 144);
    EXPECT_EQ(row.intValue("wild_card"), 1);
    EXPECT_EQ(row.intValue("teams_in_wild_card"), 3);
    // The stored id is a 36-character string, made by the page for the new season.
    EXPECT_EQ(row.stringValue("id").size(), 36);

    // One check mark per set flag in the order AL, NL, Negro, East, Central, West, wild card; the
    // expected list mirrors the settings typed above, with Negro and Central left empty.
    const QStringList marks = {column("SeasonsTable", "alID")[0],      column("SeasonsTable", "nlID")[0],
                               column("SeasonsTable", "negroID")[0],   column("SeasonsTable", "eastID")[0],
                               column("SeasonsTable", "centralID")[0], column("SeasonsTable", "westID")[0],
                               column("SeasonsTable", "wcID")[0]};
    EXPECT_EQ(marks, (QStringList{"✓", "✓", "", "✓", "", "✓", "✓"}));
    EXPECT_EQ(column("SeasonsTable", "wctID"), QStringList{"3"});
}

struct NumberCase {
    // text is read by leadingIntegerValue and value is what it must return.
    const char* text;
    qint64 value;
};

// googletest uses this to print a case in failure messages; quoting the text shows leading blanks
// such as in "  -3".
void PrintTo(const NumberCase& c, std::ostream* out) {
    *out << '"' << c.text << '"';
}

class NumberFieldReading : public testing::TestWithParam<NumberCase> {};

// leadingIntegerValue skips leading blanks, takes a sign only when a digit follows it at once,
// reads digits up to the first non-digit and gives 0 when there is none. "- 5" gives 0 because a
// blank parts the sign from the digits, "1.5" stops at the point and gives 1, and a run of digits
// past the range gives the largest qint64, 9223372036854775807.
TEST_P(NumberFieldReading, TakesTheLeadingWholeNumber) {
    EXPECT_EQ(leadingIntegerValue(QString::fromUtf8(GetParam().text)), GetParam().value);
}

INSTANTIATE_TEST_SUITE_P(Texts, NumberFieldReading,
                         testing::Values(NumberCase{"162", 162}, NumberCase{"162 games", 162},
                                         NumberCase{"  -3", -3}, NumberCase{"+7x", 7}, NumberCase{"abc", 0},
                                         NumberCase{"", 0}, NumberCase{"- 5", 0}, NumberCase{"1.5", 1},
                                         NumberCase{"99999999999999999999", 9223372036854775807LL}));

// "1969" gets a team and "1961" none, so choosing each row shows the page loading that season's
// teams and no others.
TEST_F(SeasonsPageTest, ChoosingASeasonRowFillsTheControlsAndLoadsItsTeams) {
    openPage();
    addSeason(QStringLiteral("1961"), {"ALButton", "centralButton"}, QStringLiteral("162"));
    addSeason(QStringLiteral("1969"));
    showTeamsOf(QStringLiteral("1969"));
    addTeam(QStringLiteral("Seattle"), QStringLiteral("Pilots"), QStringLiteral("SEP"), {});
    switchToSegment(0);

    clickSeason(QStringLiteral("1961"));
    EXPECT_EQ(field("seasonNameField")->text(), QStringLiteral("1961"));
    EXPECT_EQ(field("gamesInSeasonField")->text(), QStringLiteral("162"));
    EXPECT_EQ(field("wildCardTeamsField")->text(), QStringLiteral("0"));
    EXPECT_EQ(buttonsOn(), (QStringList{"ALButton", "centralButton"}));
    EXPECT_TRUE(enabled("updateButtonState"));
    EXPECT_FALSE(enabled("addButtonState"));
    EXPECT_TRUE(enabled("deleteButtonState"));
    // The copy popup is off while a row is chosen: copying only applies to a new season.
    EXPECT_FALSE(enabled("copySeasonPopupMenu"));
    // The schedule box is shown only with a season row chosen, since a file always goes into one
    // chosen season.
    EXPECT_TRUE(shown("scheduleInputBox"));
    EXPECT_EQ(focused(), QStringLiteral("seasonNameField"));
    EXPECT_EQ(currentSeasonID, season("1961")->ID);
    EXPECT_TRUE(page->teamsForSelectedSeason.empty());

    clickSeason(QStringLiteral("1969"));
    EXPECT_EQ(currentSeasonID, season("1969")->ID);
    ASSERT_EQ(page->teamsForSelectedSeason.size(), 1u);
    EXPECT_EQ(loadedTeams.size(), 1u);

    // Escape drops the row: the page returns to the seasons state and the teams are let go.
    QTest::keyClick(table("SeasonsTable"), Qt::Key_Escape);
    // Escape leaves selectedRowSeason at -1, the page's value for no row chosen.
    EXPECT_EQ(page->selectedRowSeason, -1);
    EXPECT_FALSE(shown("scheduleInputBox"));
    EXPECT_TRUE(enabled("addButtonState"));
    EXPECT_FALSE(enabled("updateButtonState"));
    EXPECT_TRUE(loadedTeams.empty());
    EXPECT_TRUE(teamsCD.empty());
    EXPECT_TRUE(page->teamsForSelectedSeason.empty());
    // currentSeasonID still names the last chosen season after Escape; only the loaded team lists
    // are emptied.
    EXPECT_EQ(currentSeasonID, season("1969")->ID);
}

TEST_F(SeasonsPageTest, SeasonNumbersAcceptDigitsWithinTheirBoundsOnly) {
    openPage();
    type(QStringLiteral("seasonNameField"), QStringLiteral("1995"));
    press(QStringLiteral("wildCardButtonState"));
    const QString games = QStringLiteral("Enter a whole number from 1 to 999.");
    const QString wildCard = QStringLiteral("Enter a whole number from 0 to 99.");
    // Each entry is the field to spoil, the text typed into it and the message expected. Games
    // must be 1 to 999, so "0" and "1000" are refused, and "12abc" is refused even though
    // leadingIntegerValue would read 12 from it: the field check asks for the whole text to be a
    // number.
    const std::tuple<const char*, const char*, QString> refused[] = {
        {"gamesInSeasonField", "-5", games},
        {"gamesInSeasonField", "12abc", games},
        {"gamesInSeasonField", "99999999999999999999", games},
        {"gamesInSeasonField", "1000", games},
        {"gamesInSeasonField", "0", games},
        {"wildCardTeamsField", "100", wildCard},
        {"wildCardTeamsField", "-1", wildCard},
        {"wildCardTeamsField", "2.5", wildCard}};
    // Both fields are reset to valid values before each entry, so only the one field under test is
    // wrong. Then the error label shows the range, Add stores no season, and the field keeps the
    // refused text as typed.
    for (const auto& [name, text, message] : refused) {
        SCOPED_TRACE(text);
        type(QStringLiteral("gamesInSeasonField"), QStringLiteral("162"));
        type(QStringLiteral("wildCardTeamsField"), QStringLiteral("0"));
        type(QString::fromLatin1(name), QString::fromLatin1(text));
        EXPECT_TRUE(shown("seasonNumbersErrorLabel"));
        EXPECT_EQ(label("seasonNumbersErrorLabel")->text(), message);
        press(QStringLiteral("addButtonState"));
        EXPECT_TRUE(seasonNames().isEmpty());
        EXPECT_EQ(field(QString::fromLatin1(name))->text(), QString::fromLatin1(text)) << "kept as typed";
    }
    // 999 is the top of the games range and is accepted; an empty wild-card field clears the
    // message and is stored as 0.
    type(QStringLiteral("gamesInSeasonField"), QStringLiteral("999"));
    type(QStringLiteral("wildCardTeamsField"), QString());
    EXPECT_FALSE(shown("seasonNumbersErrorLabel"));
    press(QStringLiteral("addButtonState"));
    page->viewWillDisappear();
    const auto rows = rowsInFile(QStringLiteral("Season"));
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0]->intValue("games_in_season"), 999);
    EXPECT_EQ(rows[0]->intValue("teams_in_wild_card"), 0);
}

// Wild-card spots are not bound by the teams a season has yet: a season without teams takes up to 99
// at Update, and its schedule file is imported with it; 100 is refused with the range, and a refused
// update imports nothing.
struct WildCardUpdateCase {
    // typed goes into the wild-card count field; accepted says whether Update takes it.
    const char* name;
    const char* typed;
    bool accepted;
};

class WildCardAtUpdate : public SeasonsPageTest, public testing::WithParamInterface<WildCardUpdateCase> {};

// The season has no teams, yet counts up to 99 are accepted, so the count is not checked against
// the teams of the season.
TEST_P(WildCardAtUpdate, AcceptsZeroTo99WhateverTheTeams) {
    const WildCardUpdateCase& c = GetParam();
    openPage();
    addSeason(QStringLiteral("2019"), {}, QStringLiteral("162"));
    clickSeason(QStringLiteral("2019"));
    // A one-line schedule file is chosen before the wild-card edit, so the test can also show that
    // a refused update leaves the file unimported and still chosen.
    chooseScheduleFile(scheduleFileWith(QStringLiteral("ONE.TXT"), "20190401,,,NYA,,,BOS\n"));
    // The wild-card button is pressed only when it is off; pressing it while on would hide the
    // field about to be typed into.
    if (!on(QStringLiteral("wildCardButtonState")))
        press(QStringLiteral("wildCardButtonState"));
    type(QStringLiteral("wildCardTeamsField"), QString::fromLatin1(c.typed));
    EXPECT_EQ(shown("seasonNumbersErrorLabel"), !c.accepted);
    if (!c.accepted) {
        EXPECT_EQ(label("seasonNumbersErrorLabel")->text(),
                  QStringLiteral("Enter a whole number from 0 to 99."));
    }
    // Update of a season with no teams asks before importing; answer 0 is "Import anyway".
    Alerts::primeAnswer(0); // Import anyway: the season has no teams
    press(QStringLiteral("updateButtonState"));

    // On acceptance the count is stored as typed and the flag set; on refusal both stay 0, no game
    // is stored and fileSelected is still true, so the file keeps waiting for a good update.
    EXPECT_EQ(season(QStringLiteral("2019"))->teams_in_wild_card,
              c.accepted ? QString::fromLatin1(c.typed).toLongLong() : 0);
    EXPECT_EQ(season(QStringLiteral("2019"))->wild_card, c.accepted ? 1 : 0);
    EXPECT_EQ(gamesOf("2019"), c.accepted ? 1 : 0);
    EXPECT_EQ(page->fileSelected, !c.accepted);
}

INSTANTIATE_TEST_SUITE_P(Numbers, WildCardAtUpdate,
                         testing::Values(WildCardUpdateCase{"Two", "2", true},
                                         WildCardUpdateCase{"NinetyNine", "99", true},
                                         WildCardUpdateCase{"OneHundred", "100", false}),
                         caseName);

// Three seasons, the middle one edited, so a write that reaches the wrong row would show up on
// either side.
TEST_F(SeasonsPageTest, UpdateRewritesOnlyTheChosenSeason) {
    openPage();
    addSeason(QStringLiteral("1927"));
    addSeason(QStringLiteral("1950"));
    addSeason(QStringLiteral("1961"));
    // The ID is kept before the rename, because after it the season can't be found by its old
    // name.
    const QString id1950 = season("1950")->ID;

    clickSeason(QStringLiteral("1950"));
    type(QStringLiteral("seasonNameField"), QStringLiteral("1999"));
    setGroupings({"NegroButton"});
    press(QStringLiteral("updateButtonState"));

    // Not re-ordered, not refused, and the page is back in its seasons state.
    EXPECT_EQ(seasonNames(), (QStringList{"1927", "1999", "1961"}));
    EXPECT_EQ(itemsOf(popup("seasonPopupMenu")), (QStringList{"Season", "1927", "1999", "1961"}));
    EXPECT_TRUE(Alerts::shown().isEmpty());
    EXPECT_FALSE(enabled("updateButtonState"));
    EXPECT_TRUE(enabled("addButtonState"));
    EXPECT_EQ(field("seasonNameField")->text(), QString());
    EXPECT_EQ(table("SeasonsTable")->selectedRowIndex(), -1);
    EXPECT_FALSE(shown("updateDot"));

    // The file is checked for the renamed row by ID, for exactly one season with negro set, and
    // for "1961" still stored once, so the other rows were not overwritten.
    page->viewWillDisappear();
    const auto updated = rowsInFile(QStringLiteral("Season"), QStringLiteral("id"), id1950);
    ASSERT_EQ(updated.size(), 1u);
    EXPECT_EQ(updated[0]->stringValue("name"), QStringLiteral("1999"));
    EXPECT_EQ(updated[0]->intValue("negro"), 1);
    EXPECT_EQ(rowsInFile(QStringLiteral("Season"), QStringLiteral("negro"), 1).size(), 1u);
    EXPECT_EQ(rowsInFile(QStringLiteral("Season"), QStringLiteral("name"), QStringLiteral("1961")).size(),
              1u);
}

// Update refuses the names Add refuses, and a refused update leaves the chosen schedule file waiting.
class UpdateSeasonName : public SeasonsPageTest, public testing::WithParamInterface<NameCase> {};

// A one-line schedule file is chosen for "1950" first, so each case also shows whether the update
// went on to import it.
TEST_P(UpdateSeasonName, IsCheckedAsAddChecksItAndARefusalImportsNothing) {
    const NameCase& c = GetParam();
    openPage();
    addSeason(QStringLiteral("1927"));
    addSeason(QStringLiteral("1950"));
    const QString id1950 = season("1950")->ID;
    clickSeason(QStringLiteral("1950"));
    chooseScheduleFile(scheduleFileWith(QStringLiteral("ONE.TXT"), "20190401,,,NYA,,,BOS\n"));
    type(QStringLiteral("seasonNameField"), c.typed);
    // Clears the alert record, then primes "Import anyway" only for the cases that pass the name
    // check, because only a passing update reaches the question about a season without teams.
    Alerts::clearScript();
    if (c.created)
        Alerts::primeAnswer(0); // Import anyway: the season has no teams

    press(QStringLiteral("updateButtonState"));

    // Games are counted by the ID kept beforehand, as the name may just have changed; one game
    // means the update passed and the file was imported.
    EXPECT_EQ(seasonNames().count(c.typed), c.created || c.duplicateAlert ? 1 : 0);
    EXPECT_EQ(rowsInContext(QStringLiteral("Game"), QStringLiteral("season_id"), id1950).size(),
              c.created ? 1u : 0u);
    // fileSelected is cleared by a successful update and stays set after a refusal.
    EXPECT_EQ(page->fileSelected, !c.created);
    if (c.duplicateAlert) {
        ASSERT_EQ(Alerts::shown().size(), 1);
        EXPECT_EQ(Alerts::shown()[0].question.informative,
                  QStringLiteral("This name already exists. Duplicate names are not allowed."));
    }
    EXPECT_EQ(shown("nameBoxErrorLabel"), c.emptyNameMessage);
    if (c.emptyNameMessage) {
        EXPECT_EQ(label("nameBoxErrorLabel")->text(), QStringLiteral("Please enter a Name"));
        EXPECT_EQ(focused(), QStringLiteral("seasonNameField"));
    }
}

// A season's own name is no duplicate of itself, so "1950" passes; another season's name is
// refused, and with a trailing blank it counts as new and passes.
INSTANTIATE_TEST_SUITE_P(Names, UpdateSeasonName,
                         testing::Values(NameCase{"Empty", "", false, false, true},
                                         NameCase{"AnotherSeasons", "1927", false, true, false},
                                         NameCase{"ItsOwn", "1950", true, false, false},
                                         NameCase{"AnothersWithABlank", "1927 ", true, false, false}),
                         [](const testing::TestParamInfo<NameCase>& info) {
                             return std::string(info.param.name);
                         });

// Both seasons get a team with one player and two lines under the same names, so the delete has to
// tell them apart by season ID.
TEST_F(SeasonsPageTest, DeleteAsksAndTakesTheSeasonsTeamsPlayersAndGamesWithIt) {
    openPage();
    addSeason(QStringLiteral("1927"));
    addSeason(QStringLiteral("1928"));
    for (const QString& name : {QStringLiteral("1927"), QStringLiteral("1928")}) {
        showTeamsOf(name);
        addTeam(QStringLiteral("New York"), QStringLiteral("Yankees"), QStringLiteral("NYA"), {});
        savePlayerWithLines(loadedTeams.back(), QStringLiteral("Ruth"));
    }
    switchToSegment(0);
    const QString doomed = season("1927")->ID;

    clickSeason(QStringLiteral("1927"));
    // Answer 1 is "No": the question is asked with its counts, the season stays and Delete stays
    // usable.
    Alerts::primeAnswer(1); // No
    press(QStringLiteral("deleteButtonState"));
    EXPECT_EQ(
        Alerts::shown().last().question.informative,
        QStringLiteral("Are you sure you want to delete the season 1927 and its 1 team, 1 player, 1 hitting "
                       "line and 1 pitching line?"));
    EXPECT_EQ(seasonNames(), (QStringList{"1927", "1928"}));
    EXPECT_TRUE(enabled("deleteButtonState"));

    // Answer 0 is "Yes": the season goes from the table and the copy popup, and with no row chosen
    // Update and Delete turn off.
    Alerts::primeAnswer(0); // Yes
    press(QStringLiteral("deleteButtonState"));
    EXPECT_EQ(seasonNames(), QStringList{"1928"});
    EXPECT_EQ(itemsOf(popup("copySeasonPopupMenu")), (QStringList{"Copy Season", "1928"}));
    EXPECT_FALSE(enabled("deleteButtonState"));
    EXPECT_FALSE(enabled("updateButtonState"));

    // The delete saves on its own: the file no longer holds the season or anything of it.
    for (const char* entity : {"Season", "Team", "Player", "HittingGame", "PitchingGame"}) {
        const QString key =
            QString::fromLatin1(entity) == "Season" ? QStringLiteral("id") : QStringLiteral("season_id");
        EXPECT_TRUE(rowsInFile(entity, key, doomed).empty()) << entity;
    }
    // The other season's team and player remain, one of each.
    EXPECT_EQ(rowsInFile(QStringLiteral("Team")).size(), 1u);
    EXPECT_EQ(rowsInFile(QStringLiteral("Player")).size(), 1u);
}

// The delete question names the season and counts what goes with it.
struct DeleteQuestionCase {
    const char* name;
    // (fields) informative is the exact text the delete question must show for the case.
    bool filled; // two teams, a player with a hitting and a pitching line, three games
    const char* informative;
};

class DeleteQuestion : public SeasonsPageTest, public testing::WithParamInterface<DeleteQuestionCase> {};

TEST_P(DeleteQuestion, NamesTheSeasonAndWhatGoesWithIt) {
    // A filled case imports mixedLines with "Import anyway" while the season has only BOS and NYA,
    // which stores three games: the good line and the two with codes the season can't match.
    openPage();
    addSeason(QStringLiteral("1950"));
    if (GetParam().filled) {
        showTeamsOf(QStringLiteral("1950"));
        addTeam(QStringLiteral("Boston"), QStringLiteral("Red Sox"), QStringLiteral("BOS"), {});
        addTeam(QStringLiteral("New York"), QStringLiteral("Yankees"), QStringLiteral("NYA"), {});
        savePlayerWithLines(loadedTeam(QStringLiteral("Yankees")), QStringLiteral("DiMaggio"));
        switchToSegment(0);
        clickSeason(QStringLiteral("1950"));
        chooseScheduleFile(scheduleFileWith(QStringLiteral("S.TXT"), mixedLines));
        Alerts::primeAnswer(0); // Import anyway
        press(QStringLiteral("updateButtonState"));
    }
    clickSeason(QStringLiteral("1950"));
    Alerts::clearScript();
    // Clears the record and answers "No", so exactly the delete question is recorded and the
    // season stays.
    Alerts::primeAnswer(1);
    press(QStringLiteral("deleteButtonState"));
    ASSERT_EQ(Alerts::shown().size(), 1);
    EXPECT_EQ(Alerts::shown().first().question.informative, QString::fromLatin1(GetParam().informative));
    EXPECT_EQ(Alerts::shown().first().question.icon, Alerts::Icon::Warning);
    EXPECT_EQ(seasonNames(), QStringList{"1950"});
}

// The question lists only counts above zero, in the order teams, players, games, hitting lines,
// pitching lines, plural for 2 teams and 3 games and singular for 1; a season with nothing under
// it gets the short question.
INSTANTIATE_TEST_SUITE_P(
    Seasons, DeleteQuestion,
    testing::Values(DeleteQuestionCase{"Empty", false, "Are you sure you want to delete the season 1950?"},
                    DeleteQuestionCase{
                        "Filled", true,
                        "Are you sure you want to delete the season 1950 and its 2 teams, 1 player, "
                        "3 games, 1 hitting line and 1 pitching line?"}),
    [](const testing::TestParamInfo<DeleteQuestionCase>& info) { return std::string(info.param.name); });

// ---------------------------------------------------------------------------------------------
// Remembered season

struct MemoryCase {
    const char* name;
    // stored is the value put under "Season" before the page appears, absent when nullopt;
    // remembered is the index the page must read and write back; title is the season name that
    // index must give.
    std::optional<qint64> stored;
    qint64 remembered;
    const char* title;
};

class RememberedSeason : public SeasonsPageTest, public testing::WithParamInterface<MemoryCase> {};

// Three seasons give the popup the items placeholder, "1901", "1902", "1903", so a stored index
// names one of them by position.
TEST_P(RememberedSeason, IsReadLoweredAndWrittenBackOnLeaving) {
    const MemoryCase& c = GetParam();
    openPage();
    for (const char* name : {"1901", "1902", "1903"})
        addSeason(QString::fromLatin1(name));
    // The page leaves first so its own setting is written, then "SeasonID" is removed, so only the
    // index under "Season" is left to read.
    page->viewWillDisappear();
    UserDefaults::remove(QStringLiteral("SeasonID")); // settings older than the season's ID
    if (c.stored)
        UserDefaults::setInteger(QStringLiteral("Season"), *c.stored);
    else
        UserDefaults::remove(QStringLiteral("Season"));

    // The page reads the setting as it appears; viewWillDisappear then writes back what it settled
    // on.
    page->viewWillAppear();
    EXPECT_EQ(page->storedSeason.index, c.remembered);
    EXPECT_EQ(page->selectedSeasonTitle, QString::fromLatin1(c.title));
    page->viewWillDisappear();
    EXPECT_EQ(UserDefaults::integer(QStringLiteral("Season")), c.remembered);
}

// With no stored value the index is 0 and the title empty; 3 names "1903"; 5 is past the last item
// and is lowered to 2, naming "1902"; 0 is the placeholder and gives an empty title.
INSTANTIATE_TEST_SUITE_P(Indexes, RememberedSeason,
                         testing::Values(MemoryCase{"Absent", std::nullopt, 0, ""},
                                         MemoryCase{"Third", 3, 3, "1903"},
                                         MemoryCase{"TooLargeBecomesCountMinusOne", 5, 2, "1902"},
                                         MemoryCase{"Placeholder", 0, 0, ""}),
                         [](const testing::TestParamInfo<MemoryCase>& info) {
                             return std::string(info.param.name);
                         });

// "1910" is the second season, so choosing it in the popup stores index 2 (the placeholder is item
// 0).
TEST_F(SeasonsPageTest, TheRememberedSeasonIsLoadedInTheTeamsSegmentAndFollowsItsSeason) {
    openPage();
    addSeason(QStringLiteral("1905"));
    addSeason(QStringLiteral("1910"));
    showTeamsOf(QStringLiteral("1910"));
    addTeam(QStringLiteral("Detroit"), QStringLiteral("Tigers"), QStringLiteral("DET"), {});
    EXPECT_EQ(page->storedSeason.index, 2);
    // SaveSeason is set to 1 before leaving; on return the teams segment shows the remembered
    // season and its team.
    UserDefaults::setInteger(QStringLiteral("SaveSeason"), 1);
    page->viewWillDisappear();

    page->viewWillAppear();
    // Switching to the seasons segment and back to teams is what loads the remembered season in
    // the teams segment here.
    switchToSegment(0);
    switchToSegment(1);
    EXPECT_EQ(popup("seasonPopupMenu")->currentIndex(), 2);
    EXPECT_EQ(teamNames(), QStringList{"Detroit Tigers"});

    // A season added before it moves the remembered item with it; deleting it forgets it.
    switchToSegment(0);
    // "1900" sorts before "1910" and moves it from index 2 to 3; deleting "1910" then drops the
    // index to 0, and 0 is written on leaving.
    addSeason(QStringLiteral("1900"));
    EXPECT_EQ(page->storedSeason.index, 3);
    clickSeason(QStringLiteral("1910"));
    Alerts::primeAnswer(0);
    press(QStringLiteral("deleteButtonState"));
    EXPECT_EQ(page->storedSeason.index, 0);
    page->viewWillDisappear();
    EXPECT_EQ(UserDefaults::integer(QStringLiteral("Season")), 0);
}

// "1910" is remembered at index 2 and then renamed "1911". Adding "1900" would move a season still
// found to index 3; the index is 0 instead, so the season is re-found by the remembered name,
// which no longer exists.
TEST_F(SeasonsPageTest, TheRememberedSeasonIsReFoundByItsNameSoRenamingItForgetsIt) {
    openPage();
    addSeason(QStringLiteral("1905"));
    addSeason(QStringLiteral("1910"));
    showTeamsOf(QStringLiteral("1910"));
    ASSERT_EQ(page->storedSeason.index, 2);
    switchToSegment(0);
    clickSeason(QStringLiteral("1910"));
    type(QStringLiteral("seasonNameField"), QStringLiteral("1911"));
    press(QStringLiteral("updateButtonState"));

    addSeason(QStringLiteral("1900"));
    EXPECT_EQ(page->storedSeason.index, 0);
}

// After a column sort the popups keep the order they were filled in, while the season list has a new
// one; what the season popup shows, loads and remembers must still be one and the same season.
TEST_F(SeasonsPageTest, TheSeasonPopupShowsLoadsAndRemembersOneSeasonAfterAColumnSort) {
    // Set before the page opens, so the remembered season is read on the first appearance.
    UserDefaults::setInteger(QStringLiteral("SaveSeason"), 1);
    openPage();
    addSeason(QStringLiteral("Abc"));
    addSeason(QStringLiteral("Zeta"), {"eastButton"});
    // Each season gets one team named after it, so the teams table shows which season is loaded.
    for (const QString& name : {QStringLiteral("Abc"), QStringLiteral("Zeta")}) {
        showTeamsOf(name);
        addTeam(QStringLiteral("Team of"), name, QStringLiteral("T"), {});
    }
    // "Abc" is first by name, so the remembered index is 1.
    showTeamsOf(QStringLiteral("Abc"));
    ASSERT_EQ(page->storedSeason.index, 1);

    switchToSegment(0);
    // Sorting by the East column puts "Zeta", the only season with east, first; the popups keep
    // their earlier order.
    clickHeader(QStringLiteral("SeasonsTable"), QStringLiteral("eastID"));
    ASSERT_EQ(seasonNames(), (QStringList{"Zeta", "Abc"}));
    switchToSegment(1);
    ASSERT_EQ(itemsOf(popup("seasonPopupMenu")), (QStringList{"Season", "Abc", "Zeta"}));
    // The remembered index now names the first season of the list; the popup shows that season.
    EXPECT_EQ(currentSeasonID, season(QStringLiteral("Zeta"))->ID);
    EXPECT_EQ(popup("seasonPopupMenu")->currentText(), QStringLiteral("Zeta"));
    EXPECT_EQ(teamNames(), QStringList{"Team of Zeta"});

    // Item 1 of the popup is "Abc", which now sits second in the sorted list, so the remembered
    // index becomes 2 and not 1.
    chooseItem(QStringLiteral("seasonPopupMenu"), 1);
    EXPECT_EQ(currentSeasonID, season(QStringLiteral("Abc"))->ID);
    EXPECT_EQ(page->selectedSeasonTitle, QStringLiteral("Abc"));
    EXPECT_EQ(page->storedSeason.index, 2);

    // 2 is written on leaving and read on return, and the popup, currentSeasonID and the teams
    // table all show "Abc" together.
    page->viewWillDisappear();
    EXPECT_EQ(UserDefaults::integer(QStringLiteral("Season")), 2);
    page->viewWillAppear();
    EXPECT_EQ(popup("seasonPopupMenu")->currentText(), QStringLiteral("Abc"));
    EXPECT_EQ(currentSeasonID, season(QStringLiteral("Abc"))->ID);
    EXPECT_EQ(teamNames(), QStringList{"Team of Abc"});
}

// ---------------------------------------------------------------------------------------------
// Copying a season

struct CopyCase {
    // copyTeams and copyPlayers are the copy options to set; teams and players are the counts the
    // new season must end up with.
    const char* name;
    bool copyTeams;
    bool copyPlayers;
    size_t teams;
    size_t players;
};

class CopySeason : public SeasonsPageTest, public testing::WithParamInterface<CopyCase> {};

// The source has five groupings, 162 games, two teams and a player with lines, so the copy can be
// checked field by field.
TEST_P(CopySeason, TakesTheSourcesSettingsAndOnRequestItsTeamsAndPlayers) {
    const CopyCase& c = GetParam();
    openPage();
    addSeason(QStringLiteral("2019"), {"ALButton", "NLButton", "eastButton", "centralButton", "westButton"},
              QStringLiteral("162"));
    showTeamsOf(QStringLiteral("2019"));
    addTeam(QStringLiteral("New York"), QStringLiteral("Yankees"), QStringLiteral("NYY"),
            {"ALButton", "eastButton"});
    addTeam(QStringLiteral("Boston"), QStringLiteral("Red Sox"), QStringLiteral("BOS"),
            {"ALButton", "eastButton"});
    savePlayerWithLines(loadedTeam(QStringLiteral("Yankees")), QStringLiteral("Judge"));
    switchToSegment(0);

    type(QStringLiteral("seasonNameField"), QStringLiteral("2020"));
    // Item 1 of the copy popup is the source. Choosing it turns Add into "Copy Season", shows the
    // copy options and disables the groupings and games, which come from the source.
    chooseItem(QStringLiteral("copySeasonPopupMenu"), 1);
    EXPECT_EQ(button("addButtonState")->text(), QStringLiteral("Copy Season"));
    EXPECT_TRUE(shown("copyTeamsButton"));
    EXPECT_TRUE(shown("copyPlayersButton"));
    EXPECT_FALSE(enabled("ALButton"));
    EXPECT_FALSE(enabled("gamesInSeasonField"));
    // Each option is pressed only when its state differs from the case; the players option is
    // touched only when teams are copied.
    if (on("copyTeamsButton") != c.copyTeams)
        press(QStringLiteral("copyTeamsButton"));
    if (c.copyTeams && on("copyPlayersButton") != c.copyPlayers)
        press(QStringLiteral("copyPlayersButton"));
    // Answer 0 confirms the copy question, whose text is checked right after the press.
    Alerts::primeAnswer(0);
    press(QStringLiteral("addButtonState"));

    EXPECT_EQ(Alerts::shown().last().question.informative,
              QStringLiteral("Copy teams, divisions, and leagues from 2019 to the new season called 2020?"));
    EXPECT_EQ(seasonNames(), (QStringList{"2019", "2020"}));
    // After the copy the page is back to a plain Add with an empty name field.
    EXPECT_EQ(button("addButtonState")->text(), QStringLiteral("Add"));
    EXPECT_FALSE(shown("copyTeamsButton"));
    EXPECT_EQ(field("seasonNameField")->text(), QString());

    reopen();
    const SeasonPtr copy = season(QStringLiteral("2020"));
    ASSERT_NE(copy, nullptr);
    // The copy gets its own ID, and its groupings and games match the source: AL, NL, east,
    // central and west set, Negro not, 162 games.
    EXPECT_NE(copy->ID, season(QStringLiteral("2019"))->ID);
    EXPECT_EQ((std::vector<qint64>{copy->AL, copy->NL, copy->Negro, copy->east, copy->central, copy->west,
                                   copy->games_in_season}),
              (std::vector<qint64>{1, 1, 0, 1, 1, 1, 162}));
    const auto teams = rowsInFile(QStringLiteral("Team"), QStringLiteral("season_id"), copy->ID);
    EXPECT_EQ(teams.size(), c.teams);
    EXPECT_EQ(rowsInFile(QStringLiteral("Player"), QStringLiteral("season_id"), copy->ID).size(), c.players);
    // Copies never carry lines or games.
    EXPECT_TRUE(rowsInFile(QStringLiteral("HittingGame"), QStringLiteral("season_id"), copy->ID).empty());
    // The file holds the source's two teams plus whatever the case copied.
    EXPECT_EQ(rowsInFile(QStringLiteral("Team")).size(), 2u + c.teams);
}

INSTANTIATE_TEST_SUITE_P(Choices, CopySeason,
                         testing::Values(CopyCase{"SeasonOnly", false, false, 0, 0},
                                         CopyCase{"TeamsWithoutPlayers", true, false, 2, 0},
                                         CopyCase{"TeamsAndPlayers", true, true, 2, 1}),
                         [](const testing::TestParamInfo<CopyCase>& info) {
                             return std::string(info.param.name);
                         });

// The copy is made first, then a plain season is added, to show the copy leaves no control
// disabled.
TEST_F(SeasonsPageTest, AfterACopyTheNextSeasonTakesItsOwnGamesAndWildCard) {
    openPage();
    addSeason(QStringLiteral("1930"), {"ALButton"}, QStringLiteral("154"));
    type(QStringLiteral("seasonNameField"), QStringLiteral("1931"));
    chooseItem(QStringLiteral("copySeasonPopupMenu"), 1);
    Alerts::primeAnswer(0);
    press(QStringLiteral("addButtonState"));
    ASSERT_EQ(seasonNames(), (QStringList{"1930", "1931"}));

    for (const char* name : {"gamesInSeasonField", "wildCardButtonState", "ALButton"})
        EXPECT_TRUE(enabled(name)) << name;
    type(QStringLiteral("seasonNameField"), QStringLiteral("1995"));
    type(QStringLiteral("gamesInSeasonField"), QStringLiteral("144"));
    press(QStringLiteral("wildCardButtonState"));
    ASSERT_TRUE(shown("wildCardTeamsField"));
    EXPECT_TRUE(enabled("wildCardTeamsField"));
    type(QStringLiteral("wildCardTeamsField"), QStringLiteral("0"));
    press(QStringLiteral("addButtonState"));
    const SeasonPtr added = season(QStringLiteral("1995"));
    ASSERT_NE(added, nullptr);
    // The new season takes 144 games, the wild-card flag and 0 spots from the controls, none of
    // them from the copied source.
    EXPECT_EQ((std::vector<qint64>{added->games_in_season, added->wild_card, added->teams_in_wild_card}),
              (std::vector<qint64>{144, 1, 0}));
}

// Answering "No" to the copy question stores nothing, and the source stays chosen in the copy
// popup.
TEST_F(SeasonsPageTest, AnsweringNoCopiesNothingAndThePlaceholderMakesAddPlainAgain) {
    openPage();
    addSeason(QStringLiteral("1930"), {"ALButton"});
    type(QStringLiteral("seasonNameField"), QStringLiteral("1931"));
    chooseItem(QStringLiteral("copySeasonPopupMenu"), 1);
    Alerts::primeAnswer(1);
    press(QStringLiteral("addButtonState"));
    EXPECT_EQ(seasonNames(), QStringList{"1930"});

    // Item 0 is the "Copy Season" placeholder: it restores the plain Add title, hides the copy
    // options and turns the groupings and games back on.
    chooseItem(QStringLiteral("copySeasonPopupMenu"), 0);
    EXPECT_EQ(button("addButtonState")->text(), QStringLiteral("Add"));
    EXPECT_FALSE(shown("copyTeamsButton"));
    EXPECT_TRUE(enabled("ALButton"));
    EXPECT_TRUE(enabled("gamesInSeasonField"));
    Alerts::clearScript();
    // The plain add asks nothing and stores "1931" with AL off, so the source's AL did not carry
    // over into the controls.
    press(QStringLiteral("addButtonState"));
    EXPECT_TRUE(Alerts::shown().isEmpty());
    EXPECT_EQ(seasonNames(), (QStringList{"1930", "1931"}));
    EXPECT_EQ(season(QStringLiteral("1931"))->AL, 0);
}

// ---------------------------------------------------------------------------------------------
// Teams

struct TeamCheckCase {
    const char* name;
    const char* season;
    // (fields) groupingsMessage, nameMessage, focus and league use "" for hidden, unchecked or not
    // created; league and division are the strings the team must be stored with.
    bool chosenInTable; // else only in the popup, so the league and division checks do not apply
    const char* city;
    const char* teamName;
    const char* abbr;
    QStringList groupings;
    const char* groupingsMessage; // "" when hidden
    const char* nameMessage;      // "" when hidden
    const char* focus;            // "" when not checked
    const char* league;           // "" when no team is created
    const char* division;
};

class AddTeam : public SeasonsPageTest, public testing::WithParamInterface<TeamCheckCase> {};

TEST_P(AddTeam, ChecksTheFieldsAndTheSeasonsGroupings) {
    const TeamCheckCase& c = GetParam();
    openPage();
    // The three seasons differ in groupings: "1927" has the three leagues and no divisions, "1969"
    // two leagues and two divisions, "Open" none at all.
    addSeason(QStringLiteral("1927"), {"ALButton", "NLButton", "NegroButton"});
    addSeason(QStringLiteral("1969"), {"ALButton", "NLButton", "eastButton", "westButton"});
    addSeason(QStringLiteral("Open"));
    if (c.chosenInTable)
        showTeamsAfterChoosingRow(QString::fromLatin1(c.season));
    else
        showTeamsOf(QString::fromLatin1(c.season));
    // The popup names the season the teams go to, however it was chosen.
    EXPECT_EQ(popup("seasonPopupMenu")->currentText(), QString::fromLatin1(c.season));

    addTeam(QString::fromLatin1(c.city), QString::fromLatin1(c.teamName), QString::fromLatin1(c.abbr),
            c.groupings);

    // An empty expected message means the label must be hidden; a non-empty one must be shown with
    // exactly that text.
    EXPECT_EQ(shown("groupingsBoxErrorLabel"), *c.groupingsMessage != '\0');
    if (*c.groupingsMessage != '\0') {
        EXPECT_EQ(label("groupingsBoxErrorLabel")->text(), QString::fromLatin1(c.groupingsMessage));
    }
    EXPECT_EQ(shown("nameBoxErrorLabel"), *c.nameMessage != '\0');
    if (*c.nameMessage != '\0') {
        EXPECT_EQ(label("nameBoxErrorLabel")->text(), QString::fromLatin1(c.nameMessage));
    }
    if (*c.focus != '\0') {
        EXPECT_EQ(focused(), QString::fromLatin1(c.focus));
    }

    // A case creates a team exactly when it names a league; otherwise no team may be loaded for
    // the season.
    const bool created = *c.league != '\0';
    ASSERT_EQ(page->teamsForSelectedSeason.size(), created ? 1u : 0u);
    if (!created)
        return;
    const TeamPtr team = page->teamsForSelectedSeason[0];
    EXPECT_EQ(team->league, QString::fromLatin1(c.league));
    EXPECT_EQ(team->division, QString::fromLatin1(c.division));
    EXPECT_EQ(team->seasonID, season(QString::fromLatin1(c.season))->ID);
    // The teams table shows the city and name joined by one blank.
    EXPECT_EQ(teamNames(), QStringList{QString::fromLatin1(c.city) + " " + c.teamName});
    // Ready for the next team: fields empty, focus in the city field, the buttons as they were.
    EXPECT_EQ(field("teamCityField")->text(), QString());
    EXPECT_EQ(focused(), QStringLiteral("teamCityField"));
    // The grouping buttons stay as set, ready for the next team of the same league and division.
    EXPECT_EQ(buttonsOn(), c.groupings);

    // After leaving, the stored team carries the same league, division and abbreviation as the
    // loaded one.
    page->viewWillDisappear();
    const auto rows = rowsInFile(QStringLiteral("Team"), QStringLiteral("id"), team->ID);
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0]->stringValue("league"), QString::fromLatin1(c.league));
    EXPECT_EQ(rows[0]->stringValue("division"), QString::fromLatin1(c.division));
    EXPECT_EQ(rows[0]->stringValue("abbr"), QString::fromLatin1(c.abbr));
}

// Worked outcomes: with nothing given both boxes report at once and the focus goes to the
// abbreviation field; with only an abbreviation the city is asked for; a division without a league
// is refused. A full entry is stored as "al" and "west". Chosen only in the popup, nothing is
// checked and both fields read "Undefined". In "1927", which has no divisions, an AL team gets
// division "empty" while a Negro team keeps "Undefined"; a season without groupings stores
// "Undefined" twice.
INSTANTIATE_TEST_SUITE_P(Cases, AddTeam,
                         testing::Values(TeamCheckCase{"NothingGiven",
                                                       "1969",
                                                       true,
                                                       "",
                                                       "",
                                                       "",
                                                       {},
                                                       "Please select a Division",
                                                       "Please enter an Abbreviation",
                                                       "teamAbbrField",
                                                       "",
                                                       ""},
                                         TeamCheckCase{"OnlyAnAbbreviation",
                                                       "1969",
                                                       true,
                                                       "",
                                                       "",
                                                       "SEP",
                                                       {"ALButton", "westButton"},
                                                       "",
                                                       "Please enter a City",
                                                       "teamCityField",
                                                       "",
                                                       ""},
                                         TeamCheckCase{"NoLeague",
                                                       "1969",
                                                       true,
                                                       "Seattle",
                                                       "Pilots",
                                                       "SEP",
                                                       {"westButton"},
                                                       "Please select a League",
                                                       "",
                                                       "",
                                                       "",
                                                       ""},
                                         TeamCheckCase{"LeagueAndDivision",
                                                       "1969",
                                                       true,
                                                       "Seattle",
                                                       "Pilots",
                                                       "SEP",
                                                       {"ALButton", "westButton"},
                                                       "",
                                                       "",
                                                       "",
                                                       "al",
                                                       "west"},
                                         TeamCheckCase{"ChosenOnlyInThePopupSkipsTheGroupingChecks",
                                                       "1969",
                                                       false,
                                                       "Seattle",
                                                       "Pilots",
                                                       "SEP",
                                                       {},
                                                       "",
                                                       "",
                                                       "",
                                                       "Undefined",
                                                       "Undefined"},
                                         TeamCheckCase{"ALWithoutDivisionIsEmpty",
                                                       "1927",
                                                       true,
                                                       "New York",
                                                       "Yankees",
                                                       "NYA",
                                                       {"ALButton"},
                                                       "",
                                                       "",
                                                       "",
                                                       "al",
                                                       "empty"},
                                         TeamCheckCase{"NegroWithoutDivisionStaysUndefined",
                                                       "1927",
                                                       true,
                                                       "Kansas City",
                                                       "Monarchs",
                                                       "KCM",
                                                       {"NegroButton"},
                                                       "",
                                                       "",
                                                       "",
                                                       "negro",
                                                       "Undefined"},
                                         TeamCheckCase{"SeasonWithoutGroupings",
                                                       "Open",
                                                       true,
                                                       "Boston",
                                                       "Beaneaters",
                                                       "BSN",
                                                       {},
                                                       "",
                                                       "",
                                                       "",
                                                       "Undefined",
                                                       "Undefined"}),
                         [](const testing::TestParamInfo<TeamCheckCase>& info) {
                             return std::string(info.param.name);
                         });

// With the season popup on its placeholder no season is chosen, whatever season was loaded before:
// Add Team says so and stores nothing, keeping what was typed. Each step ends in the teams segment
// with the popup on "Season".
class AddTeamWithoutSeason : public SeasonsPageTest, public testing::WithParamInterface<StepCase> {};

// Each step leaves the teams segment on the placeholder; the test then asserts that before trying
// to add.
TEST_P(AddTeamWithoutSeason, IsRefusedAndStoresNothing) {
    openPage();
    addSeason(QStringLiteral("2019"), {"ALButton", "eastButton"});
    GetParam().step(*this);
    ASSERT_EQ(popup("seasonPopupMenu")->currentIndex(), 0);

    addTeam(QStringLiteral("Boston"), QStringLiteral("Red Sox"), QStringLiteral("BOS"),
            {"ALButton", "eastButton"});
    // The refusal names the missing season, puts the focus on the popup and keeps the typed
    // fields.
    EXPECT_TRUE(shown("nameBoxErrorLabel"));
    EXPECT_EQ(label("nameBoxErrorLabel")->text(), QStringLiteral("Please choose a Season"));
    EXPECT_EQ(focused(), QStringLiteral("seasonPopupMenu"));
    EXPECT_EQ(field("teamNameField")->text(), QStringLiteral("Red Sox"));
    EXPECT_TRUE(teamNames().isEmpty());
    // Counted in the whole context, not per season, so no team was stored anywhere.
    EXPECT_EQ(managedContext->count(FetchRequest(QStringLiteral("Team"))), 0);

    // Choosing the season keeps what was typed (the groupings follow the season), and Add stores the
    // team there.
    chooseItem(QStringLiteral("seasonPopupMenu"), 1);
    EXPECT_EQ((QStringList{field("teamCityField")->text(), field("teamNameField")->text(),
                           field("teamAbbrField")->text()}),
              (QStringList{"Boston", "Red Sox", "BOS"}));
    setGroupings({"ALButton", "eastButton"});
    press(QStringLiteral("addButtonState"));
    EXPECT_FALSE(shown("nameBoxErrorLabel"));
    EXPECT_EQ(teamNames(), QStringList{"Boston Red Sox"});
    EXPECT_EQ(countInContext(QStringLiteral("Team"), QStringLiteral("season_id"), season("2019")->ID), 1);
}

// Four ways to arrive at the placeholder: never choosing a season, choosing it back in the popup,
// choosing and then dropping a table row, and choosing a row before the placeholder.
INSTANTIATE_TEST_SUITE_P(Steps, AddTeamWithoutSeason,
                         testing::Values(StepCase{"NoSeasonEverChosen",
                                                  [](SeasonsPageTest& t) { t.switchToSegment(1); }},
                                         StepCase{"PlaceholderAfterASeason",
                                                  [](SeasonsPageTest& t) {
                                                      t.showTeamsOf(QStringLiteral("2019"));
                                                      t.chooseItem(QStringLiteral("seasonPopupMenu"), 0);
                                                  }},
                                         StepCase{"RowChosenThenDropped",
                                                  [](SeasonsPageTest& t) {
                                                      t.clickSeason(QStringLiteral("2019"));
                                                      QTest::keyClick(t.table("SeasonsTable"),
                                                                      Qt::Key_Escape);
                                                      t.switchToSegment(1);
                                                  }},
                                         StepCase{"RowChosenThenPlaceholder",
                                                  [](SeasonsPageTest& t) {
                                                      t.showTeamsAfterChoosingRow(QStringLiteral("2019"));
                                                      t.chooseItem(QStringLiteral("seasonPopupMenu"), 0);
                                                  }}),
                         caseName);

// "1969" lacks the Negro league and the central division, so exactly those two buttons are
// disabled and the other four enabled.
TEST_F(SeasonsPageTest, TheTeamsSegmentOffersOnlyTheSeasonsGroupings) {
    openPage();
    addSeason(QStringLiteral("1969"), {"ALButton", "NLButton", "eastButton", "westButton"});
    showTeamsOf(QStringLiteral("1969"));
    for (const QString& name : groupingButtons)
        EXPECT_EQ(enabled(name), name != "NegroButton" && name != "centralButton") << name.toStdString();
}

struct ExclusiveCase {
    const char* name;
    int segment;
    // clicks are the buttons pressed in turn; on is what buttonsOn must report afterwards.
    QStringList clicks;
    QStringList on;
};

class GroupingClicks : public SeasonsPageTest, public testing::WithParamInterface<ExclusiveCase> {};

// Worked outcomes: in the seasons segment two leagues or two divisions may be on together. In the
// teams segment a second click in a group turns the first off, so AL then NL leaves NL; Negro
// counts as a league, so Negro, west, AL leaves AL and west.
TEST_P(GroupingClicks, AreExclusiveWithinAGroupOnlyForTeams) {
    const ExclusiveCase& c = GetParam();
    openPage();
    if (c.segment == 1)
        switchToSegment(1);
    for (const QString& name : c.clicks)
        press(name);
    EXPECT_EQ(buttonsOn(), c.on);
}

INSTANTIATE_TEST_SUITE_P(
    Clicks, GroupingClicks,
    testing::Values(
        ExclusiveCase{"SeasonLeagues", 0, {"ALButton", "NLButton"}, {"ALButton", "NLButton"}},
        ExclusiveCase{"SeasonDivisions", 0, {"eastButton", "westButton"}, {"eastButton", "westButton"}},
        ExclusiveCase{"TeamLeague", 1, {"ALButton", "NLButton"}, {"NLButton"}},
        ExclusiveCase{"TeamDivision", 1, {"eastButton", "centralButton"}, {"centralButton"}},
        ExclusiveCase{
            "TeamGroupsApart", 1, {"NegroButton", "westButton", "ALButton"}, {"ALButton", "westButton"}}),
    [](const testing::TestParamInfo<ExclusiveCase>& info) { return std::string(info.param.name); });

// The team is added through a chosen row so its AL and west pass the grouping checks.
TEST_F(SeasonsPageTest, UpdatingATeamKeepsALeagueOrDivisionLeftUnchosen) {
    openPage();
    addSeason(QStringLiteral("1969"), {"ALButton", "NLButton", "eastButton", "westButton"});
    showTeamsAfterChoosingRow(QStringLiteral("1969"));
    addTeam(QStringLiteral("Seattle"), QStringLiteral("Pilots"), QStringLiteral("SEP"),
            {"ALButton", "westButton"});

    // Choosing the team row fills the fields and buttons from it, turns Update on and Add off, and
    // takes a snapshot, so the change dot is off.
    clickRow(QStringLiteral("LeagueTable"), 0);
    EXPECT_EQ(field("teamCityField")->text(), QStringLiteral("Seattle"));
    EXPECT_EQ(field("teamAbbrField")->text(), QStringLiteral("SEP"));
    EXPECT_EQ(buttonsOn(), (QStringList{"ALButton", "westButton"}));
    EXPECT_TRUE(enabled("updateButtonState"));
    EXPECT_FALSE(enabled("addButtonState"));
    EXPECT_EQ(focused(), QStringLiteral("teamCityField"));
    EXPECT_FALSE(shown("updateDot"));

    type(QStringLiteral("teamCityField"), QStringLiteral("Milwaukee"));
    type(QStringLiteral("teamNameField"), QStringLiteral("Brewers"));
    type(QStringLiteral("teamStadiumField"), QStringLiteral("County Stadium"));
    // West is pressed off, leaving no division chosen, and NL replaces AL in the exclusive league
    // group; these are changes against the snapshot, so the dot shows.
    press(QStringLiteral("westButton")); // off: no division chosen
    press(QStringLiteral("NLButton"));
    EXPECT_TRUE(shown("updateDot"));
    press(QStringLiteral("updateButtonState"));

    // The league becomes NL while the division stays west: a group left with nothing on keeps the
    // team's stored value.
    EXPECT_EQ(teamNames(), QStringList{"Milwaukee Brewers"});
    EXPECT_EQ(column("LeagueTable", "nlID"), QStringList{"✓"});
    EXPECT_EQ(column("LeagueTable", "westID"), QStringList{"✓"});
    // Back to no chosen team: fields empty and off, buttons off, no action but the popup.
    EXPECT_FALSE(enabled("updateButtonState"));
    EXPECT_FALSE(enabled("addButtonState"));
    EXPECT_FALSE(enabled("teamCityField"));
    EXPECT_TRUE(enabled("seasonPopupMenu"));
    EXPECT_TRUE(buttonsOn().isEmpty());
    EXPECT_FALSE(enabled("ALButton"));
    EXPECT_FALSE(shown("updateDot"));

    // Reopening reads the team back from the file with its new city, stadium, league "nl" and kept
    // division "west".
    reopen();
    const auto rows = rowsInFile(QStringLiteral("Team"));
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0]->stringValue("city"), QStringLiteral("Milwaukee"));
    EXPECT_EQ(rows[0]->stringValue("stadium"), QStringLiteral("County Stadium"));
    EXPECT_EQ(rows[0]->stringValue("league"), QStringLiteral("nl"));
    EXPECT_EQ(rows[0]->stringValue("division"), QStringLiteral("west"));
}

// Three teams, with a player and lines for the middle one and for the last, so the delete must
// take only the middle team's records.
TEST_F(SeasonsPageTest, DeletingATeamTakesItsPlayersAndLinesAndLeavesTheOthersRowsInPlace) {
    openPage();
    addSeason(QStringLiteral("1954"));
    showTeamsOf(QStringLiteral("1954"));
    addTeam(QStringLiteral("Brooklyn"), QStringLiteral("Dodgers"), QStringLiteral("BRO"), {});
    addTeam(QStringLiteral("Cleveland"), QStringLiteral("Indians"), QStringLiteral("CLE"), {});
    addTeam(QStringLiteral("New York"), QStringLiteral("Giants"), QStringLiteral("NY1"), {});
    const TeamPtr doomed = loadedTeam(QStringLiteral("Indians"));
    savePlayerWithLines(doomed, QStringLiteral("Doby"));
    savePlayerWithLines(loadedTeam(QStringLiteral("Giants")), QStringLiteral("Mays"));

    // Row 1 is the middle team. Answer 1 is "No", so only the question text is checked and all
    // three teams stay.
    clickRow(QStringLiteral("LeagueTable"), 1);
    Alerts::primeAnswer(1);
    press(QStringLiteral("deleteButtonState"));
    // The team's own player and lines go; the Giants' stay.
    EXPECT_EQ(Alerts::shown().last().question.informative,
              QStringLiteral("Are you sure you want to delete the team Cleveland Indians and its 1 player, 1 "
                             "hitting line and 1 pitching line?"));
    EXPECT_EQ(teamNames().size(), 3);

    // A team without players is named alone.
    clickRow(QStringLiteral("LeagueTable"), 0);
    Alerts::primeAnswer(1);
    press(QStringLiteral("deleteButtonState"));
    EXPECT_EQ(Alerts::shown().last().question.informative,
              QStringLiteral("Are you sure you want to delete the team Brooklyn Dodgers?"));
    EXPECT_EQ(teamNames().size(), 3);
    // Row 1 again, now answered "Yes"; afterwards teamsCD and loadedTeams must still line up row
    // for row.
    clickRow(QStringLiteral("LeagueTable"), 1);

    Alerts::primeAnswer(0);
    press(QStringLiteral("deleteButtonState"));
    EXPECT_EQ(teamNames(), (QStringList{"Brooklyn Dodgers", "New York Giants"}));
    ASSERT_EQ(teamsCD.size(), loadedTeams.size());
    for (size_t i = 0; i < loadedTeams.size(); ++i)
        EXPECT_EQ(teamsCD[i], loadedTeams[i]->row) << i;

    // The team after the deleted one still writes its own row.
    clickRow(QStringLiteral("LeagueTable"), 1);
    type(QStringLiteral("teamCityField"), QStringLiteral("San Francisco"));
    press(QStringLiteral("updateButtonState"));
    page->viewWillDisappear();

    EXPECT_TRUE(rowsInFile(QStringLiteral("Team"), QStringLiteral("id"), doomed->ID).empty());
    // The deleted team's player and lines are gone and exactly one of each, the other team's,
    // remains.
    for (const char* entity : {"Player", "HittingGame", "PitchingGame"}) {
        EXPECT_TRUE(rowsInFile(entity, QStringLiteral("team_id"), doomed->ID).empty()) << entity;
        EXPECT_EQ(rowsInFile(entity).size(), 1u) << entity;
    }
    EXPECT_EQ(
        rowsInFile(QStringLiteral("Team"), QStringLiteral("city"), QStringLiteral("San Francisco")).size(),
        1u);
    EXPECT_EQ(rowsInFile(QStringLiteral("Team"), QStringLiteral("city"), QStringLiteral("Brooklyn")).size(),
              1u);
}

// A damaged store holds a second team under the Indians' ID, stored after them: deleting it takes its
// own row, and the Indians stay.
TEST_F(SeasonsPageTest, DeletingATeamTakesThatTeamOnlyWhenAnotherSharesItsID) {
    openPage();
    addSeason(QStringLiteral("1954"));
    showTeamsOf(QStringLiteral("1954"));
    addTeam(QStringLiteral("Brooklyn"), QStringLiteral("Dodgers"), QStringLiteral("BRO"), {});
    addTeam(QStringLiteral("Cleveland"), QStringLiteral("Indians"), QStringLiteral("CLE"), {});
    const TeamPtr original = loadedTeam(QStringLiteral("Indians"));
    // The copy keeps the original's ID; clearing row leaves it without the original's row, and
    // SaveTeamCD followed by SaveMyDatabase stores it with city "Twin".
    auto twin = std::make_shared<Team>(*original);
    twin->row = nullptr;
    twin->city = QStringLiteral("Twin");
    globalDatabase.SaveTeamCD(twin);
    globalDatabase.SaveMyDatabase();
    // The placeholder and then the season again make the table load the teams anew, the copy among
    // them.
    chooseItem(QStringLiteral("seasonPopupMenu"), 0);
    showTeamsOf(QStringLiteral("1954"));
    // The copy's row is found by its shown name rather than assumed, since the table decides the
    // order.
    const int twinRow = static_cast<int>(teamNames().indexOf(QStringLiteral("Twin Indians")));
    ASSERT_GE(twinRow, 0);

    clickRow(QStringLiteral("LeagueTable"), twinRow);
    Alerts::primeAnswer(0);
    press(QStringLiteral("deleteButtonState"));
    // Only the copy goes: the table keeps the first two teams, and the file keeps one row under
    // the shared ID, the original with its own city.
    EXPECT_EQ(teamNames(), (QStringList{"Brooklyn Dodgers", "Cleveland Indians"}));
    page->viewWillDisappear();

    const auto rows = rowsInFile(QStringLiteral("Team"), QStringLiteral("id"), original->ID);
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0]->stringValue("city"), QStringLiteral("Cleveland"));
}

// Another season in the popup ends the choice of a team row: update and delete must not reach a
// team of the newly shown season that the user never chose.
class SeasonPopupWithATeamChosen : public SeasonsPageTest, public testing::WithParamInterface<int> {};

TEST_P(SeasonPopupWithATeamChosen, DropsTheTeamRow) {
    openPage();
    addSeason(QStringLiteral("1901"));
    addSeason(QStringLiteral("1902"));
    showTeamsOf(QStringLiteral("1901"));
    addTeam(QStringLiteral("Boston"), QStringLiteral("Americans"), QStringLiteral("BOS"), {});
    showTeamsOf(QStringLiteral("1902"));
    addTeam(QStringLiteral("Chicago"), QStringLiteral("Orphans"), QStringLiteral("CHN"), {});
    // A team of "1902" is chosen, so Update is on before the popup changes.
    clickRow(QStringLiteral("LeagueTable"), 0);
    ASSERT_TRUE(enabled("updateButtonState"));

    // The parameter is the popup item: 0 is the placeholder, 1 is "1901".
    chooseItem(QStringLiteral("seasonPopupMenu"), GetParam());
    EXPECT_EQ(table("LeagueTable")->selectedRowIndex(), -1);
    EXPECT_FALSE(enabled("updateButtonState"));
    EXPECT_FALSE(enabled("deleteButtonState"));
    EXPECT_TRUE(enabled("addButtonState"));

    // Update is pressed anyway after the choice; both teams must still be stored once each under
    // their names.
    press(QStringLiteral("updateButtonState"));
    page->viewWillDisappear();
    for (const char* name : {"Americans", "Orphans"})
        EXPECT_EQ(
            rowsInFile(QStringLiteral("Team"), QStringLiteral("name"), QString::fromLatin1(name)).size(), 1u)
            << name;
}

// Names the two cases by what item 0 and item 1 of the popup are.
INSTANTIATE_TEST_SUITE_P(Items, SeasonPopupWithATeamChosen, testing::Values(0, 1),
                         [](const testing::TestParamInfo<int>& info) {
                             return info.param == 0 ? std::string("Placeholder") : std::string("OtherSeason");
                         });

// ---------------------------------------------------------------------------------------------
// Column sorts

struct SeasonSortCase {
    const char* name;
    QStringList columnsClicked;
    // columnsClicked are clicked in turn; order is the expected list of names afterwards.
    QStringList order;
};

class SeasonColumnSort : public SeasonsPageTest, public testing::WithParamInterface<SeasonSortCase> {};

// The names mix capitals and small letters, and the starting order ("Abc", "Zeta", "abc", "alpha")
// shows that names sort with every capital before every small letter.
TEST_P(SeasonColumnSort, OrdersStablyByTheChosenColumn) {
    const SeasonSortCase& c = GetParam();
    openPage();
    addSeason(QStringLiteral("Zeta"), {"eastButton"});
    addSeason(QStringLiteral("alpha"), {"ALButton"});
    addSeason(QStringLiteral("Abc"));
    addSeason(QStringLiteral("abc"), {"eastButton"});
    ASSERT_EQ(seasonNames(), (QStringList{"Abc", "Zeta", "abc", "alpha"}));
    // A row is chosen before the header clicks, so each case also shows that a header click drops
    // it.
    clickSeason(QStringLiteral("abc"));

    for (const QString& identifier : c.columnsClicked)
        clickHeader(QStringLiteral("SeasonsTable"), identifier);

    EXPECT_EQ(seasonNames(), c.order);
    // The header click dropped the chosen row first.
    EXPECT_EQ(table("SeasonsTable")->selectedRowIndex(), -1);
    EXPECT_TRUE(enabled("addButtonState"));
    EXPECT_FALSE(shown("scheduleInputBox"));
    // After the sort the stored rows are reordered with the loaded seasons and still line up index
    // by index.
    for (size_t i = 0; i < loadedSeasons.size(); ++i)
        EXPECT_EQ(seasonsCD[i], loadedSeasons[i]->row) << i;
}

// Worked orders: East puts "Zeta" and "abc" first in their name order, then the rest; AL puts
// "alpha" first. East then AL is stable, so after "alpha" the East order (Zeta, abc, Abc) stays.
// Clicking the name column, or a column past the flag columns such as games, goes back to name
// order.
INSTANTIATE_TEST_SUITE_P(
    Columns, SeasonColumnSort,
    testing::Values(
        SeasonSortCase{"East", {"eastID"}, {"Zeta", "abc", "Abc", "alpha"}},
        SeasonSortCase{"AL", {"alID"}, {"alpha", "Abc", "Zeta", "abc"}},
        SeasonSortCase{"EastThenALKeepsTheEastOrder", {"eastID", "alID"}, {"alpha", "Zeta", "abc", "Abc"}},
        SeasonSortCase{"EastThenName", {"eastID", "nameID"}, {"Abc", "Zeta", "abc", "alpha"}},
        SeasonSortCase{"PastTheFlagsIsByName", {"eastID", "gmsID"}, {"Abc", "Zeta", "abc", "alpha"}}),
    [](const testing::TestParamInfo<SeasonSortCase>& info) { return std::string(info.param.name); });

TEST_F(SeasonsPageTest, TheOrderingColumnIsMarkedWithoutWideningTheOthers) {
    openPage();
    addSeason(QStringLiteral("1927"), {"eastButton"});
    PageTable* seasons = table(QStringLiteral("SeasonsTable"));
    const int east = seasons->columnOf(QStringLiteral("eastID"));
    // Every column but the marked one and the last, which takes the room left over.
    auto otherWidths = [seasons, east] {
        QList<int> widths;
        for (int c = 0; c < seasons->columnCount() - 1; ++c)
            if (c != east)
                widths.append(seasons->horizontalHeader()->sectionSize(c));
        return widths;
    };
    const QList<int> before = otherWidths();
    // No horizontal scrolling before the click, so the later check shows the marking did not push
    // columns out of view.
    ASSERT_EQ(seasons->horizontalScrollBar()->maximum(), 0);

    clickHeader(QStringLiteral("SeasonsTable"), QStringLiteral("eastID"));
    // Lets the table finish laying out before widths and the scroll range are read.
    QApplication::processEvents();

    // The ordering column's header is set in bold; other headers are not.
    EXPECT_TRUE(seasons->horizontalHeaderItem(east)->font().bold());
    EXPECT_FALSE(seasons->horizontalHeaderItem(seasons->columnOf(QStringLiteral("alID")))->font().bold());
    EXPECT_EQ(otherWidths(), before);
    // Every column, the schedule file's among them, is still in view.
    EXPECT_EQ(seasons->horizontalScrollBar()->maximum(), 0);
}

// Four teams with different groupings and a lowercase city, so each header click shows both the
// flagged teams moving up and the rest keeping their order.
TEST_F(SeasonsPageTest, TeamColumnsPutTheirLeagueOrDivisionFirstAndKeepTheRestInOrder) {
    openPage();
    addSeason(QStringLiteral("1901"), {"ALButton", "NLButton", "eastButton"});
    showTeamsOf(QStringLiteral("1901"));
    addTeam(QStringLiteral("A town"), QStringLiteral("As"), QStringLiteral("A"), {"NLButton"});
    addTeam(QStringLiteral("B town"), QStringLiteral("Bs"), QStringLiteral("B"), {"ALButton", "eastButton"});
    addTeam(QStringLiteral("C town"), QStringLiteral("Cs"), QStringLiteral("C"), {"NLButton", "eastButton"});
    addTeam(QStringLiteral("abc"), QStringLiteral("Ds"), QStringLiteral("D"), {});

    // Clicking NL puts the two NL teams first, in their previous order, then the rest: A, C, B,
    // abc.
    clickHeader(QStringLiteral("LeagueTable"), QStringLiteral("nlID"));
    EXPECT_EQ(column("LeagueTable", "nlID"), (QStringList{"✓", "✓", "", ""}));
    EXPECT_EQ(teamNames(), (QStringList{"A town As", "C town Cs", "B town Bs", "abc Ds"}));
    // Clicking East puts the east teams first in the order they had (C before B), then A and abc;
    // clicking the name column restores name order, with "abc" last after the capitals.
    clickHeader(QStringLiteral("LeagueTable"), QStringLiteral("eastID"));
    EXPECT_EQ(teamNames(), (QStringList{"C town Cs", "B town Bs", "A town As", "abc Ds"}));
    clickHeader(QStringLiteral("LeagueTable"), QStringLiteral("nameID"));
    EXPECT_EQ(teamNames(), (QStringList{"A town As", "B town Bs", "C town Cs", "abc Ds"}));
}

// ---------------------------------------------------------------------------------------------
// The schedule file

TEST_F(SeasonsPageTest, ANewUserBuildsThe2019SeasonAndImportsItsSchedule) {
    openPage();
    addSeason(QStringLiteral("2019"), {"ALButton", "NLButton", "eastButton", "centralButton", "westButton"},
              QStringLiteral("162"));
    showTeamsAfterChoosingRow(QStringLiteral("2019"));
    // All thirty teams are entered with their league and division through the checked path (the
    // row was chosen in the table first).
    for (const TeamEntry& team : teams2019)
        addTeam(QString::fromUtf8(team.city), QString::fromUtf8(team.name), QString::fromUtf8(team.code),
                {QString::fromLatin1(team.league), QString::fromLatin1(team.division)});
    ASSERT_EQ(teamNames().size(), 30);
    // Maps each code to the ID of the team added for it, to check the stored games' home and
    // visitor IDs.
    QHash<QString, QString> teamIDByCode;
    for (const TeamEntry& team : teams2019)
        teamIDByCode.insert(QString::fromLatin1(team.code), loadedTeam(QString::fromUtf8(team.name))->ID);

    switchToSegment(0);
    clickSeason(QStringLiteral("2019"));
    chooseScheduleFile(scheduleFile2019);
    // The file dialog is asked for with its title and a txt filter; after the choice the field
    // shows the file's base name and the change dot shows a pending import.
    ASSERT_EQ(Alerts::shown().last().kind, QStringLiteral("file"));
    EXPECT_EQ(Alerts::shown().last().question.message, QStringLiteral("Select a Schedule"));
    EXPECT_EQ(Alerts::shown().last().extensions, QStringList{"txt"});
    EXPECT_EQ(field("filenameTextField")->text(), QStringLiteral("2019SKED.TXT"));
    EXPECT_TRUE(shown("updateDot"));
    EXPECT_TRUE(page->fileSelected);
    // The team list of codes is in place once the file is chosen, and no game is stored until
    // Update.
    EXPECT_FALSE(page->abbreviations.empty());
    EXPECT_EQ(gamesOf("2019"), 0); // nothing before Update

    // Update imports: the dot and fileSelected clear, and an information alert with one OK button
    // reports the count written with a group separator.
    press(QStringLiteral("updateButtonState"));
    EXPECT_FALSE(shown("updateDot"));
    EXPECT_FALSE(page->fileSelected);
    EXPECT_EQ(Alerts::shown().last().question.message, QStringLiteral("Schedule imported"));
    EXPECT_EQ(Alerts::shown().last().question.informative,
              QStringLiteral("2,428 games were created from 2019SKED.TXT."));
    EXPECT_EQ(Alerts::shown().last().question.buttons, QStringList{"OK"});
    EXPECT_EQ(Alerts::shown().last().question.icon, Alerts::Icon::Information);
    // The Schedule column now names the imported file.
    EXPECT_EQ(column("SeasonsTable", "scheduleID"), QStringList{"2019SKED.TXT"});

    // Fetched in game_number order: numbers run from 1 without gaps, and every game names two
    // teams of the season on both sides.
    const auto games = rowsInContext(QStringLiteral("Game"), QStringLiteral("season_id"), season("2019")->ID,
                                     QStringLiteral("game_number"));
    ASSERT_EQ(games.size(), size_t(gamesIn2019File));
    const QSet<QString> ids(teamIDByCode.cbegin(), teamIDByCode.cend());
    for (size_t i = 0; i < games.size(); ++i) {
        ASSERT_EQ(games[i]->intValue("game_number"), qint64(i + 1));
        ASSERT_TRUE(ids.contains(games[i]->stringValue("home_id"))) << i;
        ASSERT_TRUE(ids.contains(games[i]->stringValue("visitor_id"))) << i;
    }
    // The first game's date, visitor and home and the last game's date are checked against the
    // file.
    EXPECT_EQ(games.front()->dateValue("date"), QDate(2019, 3, 28).startOfDay());
    EXPECT_EQ(games.front()->stringValue("visitor_id"), teamIDByCode.value("ANA"));
    EXPECT_EQ(games.front()->stringValue("home_id"), teamIDByCode.value("OAK"));
    EXPECT_EQ(games.back()->dateValue("date"), QDate(2019, 9, 29).startOfDay());

    // A second update imports nothing more.
    clickSeason(QStringLiteral("2019"));
    press(QStringLiteral("updateButtonState"));
    EXPECT_EQ(gamesOf("2019"), gamesIn2019File);

    // After reopening the file name, the games and the thirty teams are all read back from the
    // store.
    reopen();
    EXPECT_EQ(column("SeasonsTable", "scheduleID"), QStringList{"2019SKED.TXT"});
    EXPECT_EQ(rowsInFile(QStringLiteral("Game"), QStringLiteral("season_id"), season("2019")->ID).size(),
              size_t(gamesIn2019File));
    EXPECT_EQ(rowsInFile(QStringLiteral("Team")).size(), 30u);
    switchToSegment(1);
    chooseItem(QStringLiteral("seasonPopupMenu"), 1);
    EXPECT_EQ(teamNames().size(), 30);
    EXPECT_EQ(teamNames().first(), QStringLiteral("Arizona Diamondbacks"));
}

struct ImportCase {
    const char* name;
    // content is the schedule file's bytes; games, message and informativeParts are what the
    // import must store and report; icon is the alert's icon.
    QByteArray content;
    qint64 games;
    const char* message;
    QStringList informativeParts;
    QStringList visitorIDs; // by game number; team names stand for their IDs
    Alerts::Icon icon;      // information only for a clean success
};

class ScheduleImport : public SeasonsPageTest, public testing::WithParamInterface<ImportCase> {};

TEST_P(ScheduleImport, StoresEveryUsableLineAndTellsWhatItDid) {
    const ImportCase& c = GetParam();
    // The schedule file is written and closed before the page opens.
    const QString path = files.filePath(QStringLiteral("SCHED.TXT"));
    QFile out(path);
    ASSERT_TRUE(out.open(QIODevice::WriteOnly));
    out.write(c.content);
    out.close();

    openPage();
    addSeason(QStringLiteral("2019"), {"ALButton", "eastButton"});
    showTeamsOf(QStringLiteral("2019"));
    // The season has only the BOS and NYA teams, so other codes in the file can't be matched.
    addTeam(QStringLiteral("Boston"), QStringLiteral("Red Sox"), QStringLiteral("BOS"), {});
    addTeam(QStringLiteral("New York"), QStringLiteral("Yankees"), QStringLiteral("NYA"), {});
    switchToSegment(0);
    clickSeason(QStringLiteral("2019"));
    chooseScheduleFile(path);
    // Primed in case the import asks about unmatched codes; with every code matched, no question
    // is asked.
    Alerts::primeAnswer(0); // Import anyway, when the file names codes without a team
    press(QStringLiteral("updateButtonState"));

    EXPECT_EQ(gamesOf("2019"), c.games);
    // The last alert is the import's report, of kind "ask".
    ASSERT_EQ(Alerts::shown().last().kind, QStringLiteral("ask"));
    EXPECT_EQ(Alerts::shown().last().question.message, QString::fromLatin1(c.message));
    EXPECT_EQ(Alerts::shown().last().question.icon, c.icon);
    // Each expected part must occur in the informative text; a failure prints the whole text and
    // the missing part.
    for (const QString& part : c.informativeParts)
        EXPECT_TRUE(Alerts::shown().last().question.informative.contains(part))
            << Alerts::shown().last().question.informative.toStdString() << " lacks " << part.toStdString();

    const auto games = rowsInContext(QStringLiteral("Game"), QStringLiteral("season_id"), season("2019")->ID,
                                     QStringLiteral("game_number"));
    QStringList visitors;
    // Team IDs are replaced by team names so the expected visitors read as names; values that are
    // not team IDs ("XYZ does not match", "Not found") stay as stored.
    for (const ManagedObjectPtr& game : games) {
        QString visitor = game->stringValue("visitor_id");
        for (const TeamPtr& team : loadedTeams)
            visitor.replace(team->ID, team->name);
        visitors.append(visitor);
    }
    EXPECT_EQ(visitors, c.visitorIDs);
}

// The argument is taken by value, so replace changes only this copy; every line feed becomes a
// carriage return and line feed.
QByteArray withCarriageReturns(QByteArray text) {
    return text.replace("\n", "\r\n");
}

INSTANTIATE_TEST_SUITE_P(
    Files, ScheduleImport,
    testing::Values(ImportCase{"MatchedAndUnmatchedCodes",
                               mixedLines,
                               3,
                               "Schedule imported with unmatched teams",
                               {"3 games were created from SCHED.TXT. 2 lines were skipped.",
                                "Team codes not in the team list: XYZ.",
                                "Team codes with no team of this season: SEA."},
                               {"Yankees", "XYZ does not match", "Not found"},
                               Alerts::Icon::Warning},
                    ImportCase{"CarriageReturnLineFeed",
                               withCarriageReturns(mixedLines),
                               3,
                               "Schedule imported with unmatched teams",
                               {"3 games were created from SCHED.TXT. 2 lines were skipped."},
                               {"Yankees", "XYZ does not match", "Not found"},
                               Alerts::Icon::Warning},
                    ImportCase{"OneGame",
                               "20190401,,,NYA,,,BOS\n2019040,,,NYA\n",
                               1,
                               "Schedule imported",
                               {"1 game was created from SCHED.TXT. 1 line was skipped."},
                               {"Yankees"},
                               Alerts::Icon::Information},
                    ImportCase{"NoUsableLine",
                               "short\nnot a schedule line at all\n",
                               0,
                               "No games were imported",
                               {"SCHED.TXT has no usable game lines. 2 lines were skipped."},
                               {},
                               Alerts::Icon::Warning},
                    ImportCase{"NotUtf8",
                               "\xff\xfe\xfd 20190401",
                               0,
                               "No games were imported",
                               {"could not be read"},
                               {},
                               Alerts::Icon::Warning}),
    [](const testing::TestParamInfo<ImportCase>& info) { return std::string(info.param.name); });

// The same file imported twice numbers each import from 1, so the sorted numbers come out as 1, 1,
// 2, 2, 3, 3.
TEST_F(SeasonsPageTest, ImportingTheSameFileAgainNumbersFromOneAgain) {
    openPage();
    addSeason(QStringLiteral("2019"));
    clickSeason(QStringLiteral("2019"));
    const QString path = files.filePath(QStringLiteral("two.txt"));
    QFile out(path);
    ASSERT_TRUE(out.open(QIODevice::WriteOnly));
    out.write(mixedLines);
    out.close();
    for (int round = 0; round < 2; ++round) {
        clickSeason(QStringLiteral("2019"));
        chooseScheduleFile(path);
        // In the second round the season already has games, so a question about adding to them
        // comes first and takes the first primed answer.
        if (round == 1)
            Alerts::primeAnswer(0); // the second import asks first
        Alerts::primeAnswer(0);     // Import anyway: the season has no teams
        press(QStringLiteral("updateButtonState"));
    }
    QList<qint64> numbers;
    for (const ManagedObjectPtr& game :
         rowsInContext(QStringLiteral("Game"), QStringLiteral("season_id"), season("2019")->ID))
        numbers.append(game->intValue("game_number"));
    std::sort(numbers.begin(), numbers.end());
    EXPECT_EQ(numbers, (QList<qint64>{1, 1, 2, 2, 3, 3}));
}

// Importing into a season that already has games asks first; only Yes stores the file's games.
class ImportIntoSeasonWithGames : public SeasonsPageTest, public testing::WithParamInterface<bool> {};

TEST_P(ImportIntoSeasonWithGames, AsksFirst) {
    const bool yes = GetParam();
    openPage();
    addSeason(QStringLiteral("2019"));
    addSeason(QStringLiteral("2020"));
    // The seasons have no teams: each import is answered "Import anyway".
    clickSeason(QStringLiteral("2019"));
    // The first import stores three games in "2019", answered "Import anyway" since the season has
    // no teams.
    chooseScheduleFile(scheduleFileWith(QStringLiteral("FIRST.TXT"), mixedLines));
    Alerts::primeAnswer(0);
    press(QStringLiteral("updateButtonState"));
    ASSERT_EQ(gamesOf("2019"), 3);

    // A season without games is not asked about adding to them.
    clickSeason(QStringLiteral("2020"));
    chooseScheduleFile(scheduleFileWith(QStringLiteral("OTHER.TXT"), mixedLines));
    Alerts::clearScript();
    Alerts::primeAnswer(0);
    press(QStringLiteral("updateButtonState"));
    ASSERT_EQ(Alerts::shown().size(), 2);
    EXPECT_EQ(Alerts::shown().first().question.buttons, (QStringList{"Import anyway", "Cancel"}));
    EXPECT_EQ(Alerts::shown().last().question.message,
              QStringLiteral("Schedule imported with unmatched teams"));

    clickSeason(QStringLiteral("2019"));
    // A one-line file into "2019", which has three games: first the question about adding to them,
    // answered by the case, then the unmatched-codes question, answered "Import anyway".
    chooseScheduleFile(scheduleFileWith(QStringLiteral("ONE.TXT"), "20190401,,,NYA,,,BOS\n"));
    Alerts::clearScript();
    Alerts::primeAnswer(yes ? 0 : 1);
    Alerts::primeAnswer(0);
    press(QStringLiteral("updateButtonState"));

    ASSERT_FALSE(Alerts::shown().isEmpty());
    const Alerts::Question& asked = Alerts::shown().first().question;
    EXPECT_EQ(asked.message, QStringLiteral("Import ONE.TXT into 2019?"));
    EXPECT_EQ(asked.informative,
              QStringLiteral("This season already has 3 games. Importing adds another 1."));
    EXPECT_EQ(asked.buttons, (QStringList{"Yes", "No"}));
    // With Yes the season has 3 + 1 = 4 games and the Schedule column names the new file; with No
    // it keeps 3 games and the old name. "2020" is untouched either way.
    EXPECT_EQ(gamesOf("2019"), yes ? 4 : 3);
    EXPECT_EQ(gamesOf("2020"), 3);
    EXPECT_EQ(Alerts::shown().size(), yes ? 3 : 1); // Yes: the codes' question and the import's message
    EXPECT_EQ(column("SeasonsTable", "scheduleID"),
              (QStringList{yes ? "ONE.TXT" : "FIRST.TXT", "OTHER.TXT"}));
    // Either answer ends the pending choice: fileSelected and the change dot are cleared.
    EXPECT_FALSE(page->fileSelected);
    EXPECT_FALSE(shown("updateDot"));
}

INSTANTIATE_TEST_SUITE_P(Answers, ImportIntoSeasonWithGames, testing::Bool(),
                         [](const testing::TestParamInfo<bool>& info) {
                             return info.param ? std::string("Yes") : std::string("No");
                         });

// A schedule naming clubs the season does not have asks before it stores anything: with no teams
// entered yet, and for a user who keeps one club (New York Yankees). "Import anyway" stores the games
// as before; "Cancel", the default, stores none and keeps the season's schedule file name, and once the
// season's teams are in the same file imports with every club matched.
struct UnmatchedImportCase {
    const char* name;
    bool oneClub;
    bool importAnyway;
};

class ImportNamingOtherClubs : public SeasonsPageTest,
                               public testing::WithParamInterface<UnmatchedImportCase> {
protected:
    // The 2019 file's codes in order of first appearance (the visiting club first), and its games.
    static QStringList codesOf2019File(qint64* games) {
        // Reads the file through readSchedule directly, without the page, and collects each code
        // once in order of first appearance, the visitor before the home club of each game; the
        // game count goes out through games.
        QFile file(scheduleFile2019);
        EXPECT_TRUE(file.open(QIODevice::ReadOnly));
        const std::vector<ScheduleGame> lines = readSchedule(QString::fromUtf8(file.readAll())).games;
        *games = static_cast<qint64>(lines.size());
        QStringList codes;
        for (const ScheduleGame& game : lines)
            for (const QString& code : {game.visitorCode, game.homeCode})
                if (!codes.contains(code))
                    codes.append(code);
        return codes;
    }
    // With yankees true only the NYA team is added; with false every other team of the table is.
    void addClubs(bool yankees) {
        showTeamsOf(QStringLiteral("2019"));
        for (const TeamEntry& team : teams2019)
            if ((QLatin1String(team.code) == QLatin1String("NYA")) == yankees)
                addTeam(QString::fromUtf8(team.city), QString::fromUtf8(team.name),
                        QString::fromLatin1(team.code), {});
        switchToSegment(0);
    }
};

TEST_P(ImportNamingOtherClubs, AsksFirstAndCancelStoresNothing) {
    const UnmatchedImportCase& c = GetParam();
    openPage();
    // The season starts with an earlier schedule file name stored, so a cancelled import can be
    // shown to keep it.
    storeSeason(QStringLiteral("2019"), QStringLiteral("2018SKED.TXT"));
    reopen();
    if (c.oneClub)
        addClubs(true);
    qint64 fileGames = 0;
    QStringList codes = codesOf2019File(&fileGames);
    ASSERT_EQ(fileGames, gamesIn2019File);
    ASSERT_EQ(codes.size(), 30);
    if (c.oneClub)
        codes.removeAll(QStringLiteral("NYA"));

    clickSeason(QStringLiteral("2019"));
    chooseScheduleFile(scheduleFile2019);
    Alerts::clearScript();
    if (c.importAnyway)
        Alerts::primeAnswer(0);
    press(QStringLiteral("updateButtonState"));

    ASSERT_FALSE(Alerts::shown().isEmpty());
    const Alerts::Question& asked = Alerts::shown().first().question;
    EXPECT_EQ(asked.message, QStringLiteral("Import 2019SKED.TXT into 2019?"));
    // Every game of the file names at least one club the season lacks.
    EXPECT_EQ(asked.informative,
              QStringLiteral("All 2,428 games of 2019SKED.TXT name teams that are not teams of this season.\n"
                             "Team codes with no team of this season: %1.\n\n"
                             "Imported anyway, those games are stored without those teams. To have them "
                             "matched, cancel, enter the season's teams, then choose the file again.")
                  .arg(codes.join(QStringLiteral(", "))));
    EXPECT_EQ(asked.buttons, (QStringList{"Import anyway", "Cancel"}));
    // The answer that changes nothing is button 1, "Cancel", the default.
    EXPECT_EQ(answerThatChangesNothing(asked), 1);
    // Either answer clears the pending file and the change dot.
    EXPECT_FALSE(page->fileSelected);
    EXPECT_FALSE(shown("updateDot"));

    if (c.importAnyway) {
        EXPECT_EQ(gamesOf("2019"), gamesIn2019File);
        ASSERT_EQ(Alerts::shown().size(), 2);
        EXPECT_EQ(Alerts::shown().last().question.message,
                  QStringLiteral("Schedule imported with unmatched teams"));
        EXPECT_EQ(column("SeasonsTable", "scheduleID"), QStringList{"2019SKED.TXT"});
        // The one club's games name it; the other side is "Not found".
        const auto games = rowsInContext(QStringLiteral("Game"), QStringLiteral("season_id"),
                                         season("2019")->ID, QStringLiteral("game_number"));
        const QString yankees = c.oneClub ? loadedTeam(QStringLiteral("Yankees"))->ID : QString();
        qint64 clubSides = 0;
        // Every side of every game is either "Not found" or the one club's ID, and that club's ID
        // appears on exactly 162 sides; with no club entered it appears on none.
        for (const ManagedObjectPtr& game : games)
            for (const char* side : {"home_id", "visitor_id"}) {
                const QString id = game->stringValue(side);
                clubSides += !yankees.isEmpty() && id == yankees ? 1 : 0;
                ASSERT_TRUE(id == QStringLiteral("Not found") || (!yankees.isEmpty() && id == yankees))
                    << side;
            }
        EXPECT_EQ(clubSides, c.oneClub ? 162 : 0);
        return;
    }

    // Cancel stores nothing and reports nothing more; the earlier file name stays, also after
    // reopening.
    ASSERT_EQ(Alerts::shown().size(), 1); // nothing imported, nothing to report
    EXPECT_EQ(gamesOf("2019"), 0);
    EXPECT_EQ(column("SeasonsTable", "scheduleID"), QStringList{"2018SKED.TXT"});
    reopen();
    EXPECT_TRUE(rowsInFile(QStringLiteral("Game")).empty());
    EXPECT_EQ(column("SeasonsTable", "scheduleID"), QStringList{"2018SKED.TXT"});

    // With the season's clubs entered, the same file is chosen again and imports without a question.
    addClubs(false);
    if (!c.oneClub)
        addClubs(true);
    clickSeason(QStringLiteral("2019"));
    chooseScheduleFile(scheduleFile2019);
    Alerts::clearScript();
    // With every code matched the import asks nothing and shows only its report.
    press(QStringLiteral("updateButtonState"));
    ASSERT_EQ(Alerts::shown().size(), 1);
    EXPECT_EQ(Alerts::shown().first().question.message, QStringLiteral("Schedule imported"));
    EXPECT_EQ(gamesOf("2019"), gamesIn2019File);
    EXPECT_EQ(column("SeasonsTable", "scheduleID"), QStringList{"2019SKED.TXT"});
}

INSTANTIATE_TEST_SUITE_P(Answers, ImportNamingOtherClubs,
                         testing::Values(UnmatchedImportCase{"NoTeamsImportAnyway", false, true},
                                         UnmatchedImportCase{"NoTeamsCancel", false, false},
                                         UnmatchedImportCase{"OneClubImportAnyway", true, true},
                                         UnmatchedImportCase{"OneClubCancel", true, false}),
                         caseName);

// Codes missing from the team list are named apart from those whose club the season lacks, and a
// question counts only the games that name one of them.
TEST_F(SeasonsPageTest, TheQuestionNamesCodesMissingFromTheTeamList) {
    openPage();
    addSeason(QStringLiteral("2019"));
    showTeamsOf(QStringLiteral("2019"));
    addTeam(QStringLiteral("Boston"), QStringLiteral("Red Sox"), QStringLiteral("BOS"), {});
    addTeam(QStringLiteral("New York"), QStringLiteral("Yankees"), QStringLiteral("NYA"), {});
    switchToSegment(0);
    clickSeason(QStringLiteral("2019"));
    chooseScheduleFile(scheduleFileWith(QStringLiteral("SCHED.TXT"), mixedLines));
    Alerts::clearScript();
    // No answer is primed, and the import stores no game.
    press(QStringLiteral("updateButtonState"));
    ASSERT_EQ(Alerts::shown().size(), 1);
    EXPECT_EQ(Alerts::shown().first().question.informative,
              QStringLiteral("2 of the 3 games of SCHED.TXT name teams that are not teams of this season.\n"
                             "Team codes not in the team list: XYZ.\n"
                             "Team codes with no team of this season: SEA.\n\n"
                             "Imported anyway, those games are stored without those teams. To have them "
                             "matched, cancel, enter the season's teams, then choose the file again."));
    EXPECT_EQ(gamesOf("2019"), 0);
}

// Every count of an import is written the one way the user's locale writes counts.
TEST_F(SeasonsPageTest, ImportCountsAreWrittenTheLocalesWay) {
    // The default locale is kept and set back at the end; US English writes 1200 as "1,200".
    const QLocale saved;
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    openPage();
    addSeason(QStringLiteral("2019"));
    const QString path =
        scheduleFileWith(QStringLiteral("BIG.TXT"), QByteArray("20190401,,,NYA,,,BOS\n").repeated(1200));
    clickSeason(QStringLiteral("2019"));
    chooseScheduleFile(path);
    Alerts::clearScript();
    Alerts::primeAnswer(0); // Import anyway: the season has no teams
    press(QStringLiteral("updateButtonState"));
    // The first import brings two alerts, the unmatched-codes question and the report, and both
    // write the count the locale's way.
    ASSERT_EQ(Alerts::shown().size(), 2);
    EXPECT_TRUE(Alerts::shown().first().question.informative.startsWith(
        QStringLiteral("All 1,200 games of BIG.TXT name teams")))
        << Alerts::shown().first().question.informative.toStdString();
    EXPECT_TRUE(Alerts::shown().last().question.informative.startsWith(
        QStringLiteral("1,200 games were created from BIG.TXT.")))
        << Alerts::shown().last().question.informative.toStdString();

    clickSeason(QStringLiteral("2019"));
    chooseScheduleFile(path);
    Alerts::clearScript();
    // Importing again first asks about the existing games; answer 1 stops there.
    Alerts::primeAnswer(1);
    press(QStringLiteral("updateButtonState"));
    ASSERT_FALSE(Alerts::shown().isEmpty());
    EXPECT_EQ(Alerts::shown().first().question.informative,
              QStringLiteral("This season already has 1,200 games. Importing adds another 1,200."));
    QLocale::setDefault(saved);
}

TEST_F(SeasonsPageTest, CancellingTheFileChoiceKeepsWhatWasChosenBefore) {
    openPage();
    addSeason(QStringLiteral("2019"));
    clickSeason(QStringLiteral("2019"));
    // No file is primed, so the dialog reads as cancelled: nothing is pending and the field stays
    // empty.
    press(QStringLiteral("fileSelectionButton")); // cancelled: no file primed
    EXPECT_FALSE(page->fileSelected);
    EXPECT_FALSE(shown("updateDot"));
    EXPECT_EQ(field("filenameTextField")->text(), QString());

    // A file is chosen, then the dialog is opened again with nothing primed; the first choice is
    // kept and still imports.
    chooseScheduleFile(scheduleFile2019);
    press(QStringLiteral("fileSelectionButton"));
    EXPECT_TRUE(page->fileSelected);
    EXPECT_TRUE(shown("updateDot"));
    EXPECT_EQ(field("filenameTextField")->text(), QStringLiteral("2019SKED.TXT"));
    Alerts::primeAnswer(0); // Import anyway: the season has no teams
    press(QStringLiteral("updateButtonState"));
    EXPECT_EQ(gamesOf("2019"), gamesIn2019File);
}

// A schedule file chosen for one season is never imported into another. Each step comes between the
// choice and the update.
class PendingScheduleFile : public SeasonsPageTest, public testing::WithParamInterface<StepCase> {};

// The file is chosen for "2019", then the step changes which season is chosen.
TEST_P(PendingScheduleFile, IsForgottenWhenTheChosenSeasonChanges) {
    openPage();
    addSeason(QStringLiteral("1999"));
    addSeason(QStringLiteral("2019"));
    clickSeason(QStringLiteral("2019"));
    chooseScheduleFile(scheduleFile2019);
    ASSERT_TRUE(page->fileSelected);

    GetParam().step(*this);
    EXPECT_FALSE(page->fileSelected);

    // Each season is updated with "Import anyway" primed, so a file still waiting would be
    // imported; neither season gets a game.
    for (const QString& name : {QStringLiteral("1999"), QStringLiteral("2019")}) {
        clickSeason(name);
        Alerts::primeAnswer(0); // a forgotten file would be imported anyway
        press(QStringLiteral("updateButtonState"));
    }
    EXPECT_EQ(gamesOf("1999"), 0);
    EXPECT_EQ(gamesOf("2019"), 0);
}

// Four ways the chosen season changes: another row, Escape, adding a season after dropping the
// row, and another season in the teams popup.
INSTANTIATE_TEST_SUITE_P(
    Changes, PendingScheduleFile,
    testing::Values(StepCase{"AnotherRowChosen",
                             [](SeasonsPageTest& t) { t.clickSeason(QStringLiteral("1999")); }},
                    StepCase{"RowDropped", [](SeasonsPageTest& t) { t.dropSeasonRow(); }},
                    StepCase{"SeasonAdded",
                             [](SeasonsPageTest& t) {
                                 t.dropSeasonRow();
                                 t.addSeason(QStringLiteral("2020"));
                             }},
                    StepCase{"OtherSeasonInTheTeamsPopup",
                             [](SeasonsPageTest& t) {
                                 t.showTeamsOf(QStringLiteral("1999"));
                                 t.switchToSegment(0);
                             }}),
    caseName);

// With no season row chosen there is no season to tie a schedule file to: the box is hidden and the
// file choice (reached however it is reached) offers no file. Each step goes from the 2019 row chosen
// to no row chosen.
class NoSeasonRow : public SeasonsPageTest, public testing::WithParamInterface<StepCase> {};

// The box is shown while "2019" is chosen; each step then leaves no row chosen.
TEST_P(NoSeasonRow, HidesTheScheduleBoxAndOffersNoFile) {
    openPage();
    addSeason(QStringLiteral("1999"));
    addSeason(QStringLiteral("2019"));
    clickSeason(QStringLiteral("2019"));
    ASSERT_TRUE(shown("scheduleInputBox"));

    GetParam().step(*this);
    EXPECT_EQ(table("SeasonsTable")->selectedRowIndex(), -1);
    EXPECT_FALSE(shown("scheduleInputBox"));
    Alerts::clearScript();
    Alerts::primeFile(scheduleFile2019);
    // Calls the button's handler directly with a file primed; no file dialog may be shown and
    // nothing becomes pending.
    page->handleScheduleInputButton(); // a stray click on the hidden button
    for (const Alerts::Shown& asked : Alerts::shown())
        EXPECT_NE(asked.kind, QStringLiteral("file"));
    EXPECT_FALSE(page->fileSelected);
    EXPECT_FALSE(shown("updateDot"));

    // Choosing either season afterwards and updating it imports nothing.
    Alerts::clearScript();
    // Choosing either season afterwards shows no file name and no change dot, and updating it with
    // "Import anyway" primed stores no game.
    for (const QString& name : {QStringLiteral("1999"), QStringLiteral("2019")}) {
        clickSeason(name);
        EXPECT_EQ(field("filenameTextField")->text(), QString()) << name.toStdString();
        EXPECT_FALSE(shown("updateDot")) << name.toStdString();
        Alerts::primeAnswer(0); // a forgotten file would be imported anyway
        press(QStringLiteral("updateButtonState"));
    }
    EXPECT_EQ(gamesOf("1999"), 0);
    EXPECT_EQ(gamesOf("2019"), 0);
}

// Five ways to lose the chosen row: Update, Escape, a column sort, a confirmed delete (with "2019"
// added again so both names exist for the loop above) and a trip to the teams segment and back.
INSTANTIATE_TEST_SUITE_P(
    Steps, NoSeasonRow,
    testing::Values(StepCase{"UpdateSeason",
                             [](SeasonsPageTest& t) { t.press(QStringLiteral("updateButtonState")); }},
                    StepCase{"Escape", [](SeasonsPageTest& t) { t.dropSeasonRow(); }},
                    StepCase{"ColumnSort",
                             [](SeasonsPageTest& t) {
                                 t.clickHeader(QStringLiteral("SeasonsTable"), QStringLiteral("alID"));
                             }},
                    StepCase{"DeleteAnswered",
                             [](SeasonsPageTest& t) {
                                 Alerts::primeAnswer(0);
                                 t.press(QStringLiteral("deleteButtonState"));
                                 t.addSeason(QStringLiteral("2019"));
                             }},
                    StepCase{"BackFromTheTeamsSegment",
                             [](SeasonsPageTest& t) {
                                 t.switchToSegment(1);
                                 t.switchToSegment(0);
                             }}),
    caseName);

// A chosen file stays shown as pending, with the change dot, until it is imported or forgotten: undoing
// an edit of the season's fields does not hide it.
class PendingFileDot : public SeasonsPageTest, public testing::WithParamInterface<StepCase> {};

// The season has 162 games so that typing "162" back restores its snapshot value.
TEST_P(PendingFileDot, StaysUntilTheImport) {
    openPage();
    addSeason(QStringLiteral("2019"), {}, QStringLiteral("162"));
    clickSeason(QStringLiteral("2019"));
    chooseScheduleFile(scheduleFile2019);
    ASSERT_TRUE(shown("updateDot"));

    GetParam().step(*this);
    EXPECT_TRUE(shown("updateDot"));
    EXPECT_EQ(field("filenameTextField")->text(), QStringLiteral("2019SKED.TXT"));
    EXPECT_TRUE(page->fileSelected);

    Alerts::primeAnswer(0); // Import anyway: the season has no teams
    press(QStringLiteral("updateButtonState"));
    EXPECT_FALSE(shown("updateDot"));
    EXPECT_EQ(gamesOf("2019"), gamesIn2019File);
}

// Each step either changes a control and restores it, or answers No to a delete; none imports or
// forgets the file.
INSTANTIATE_TEST_SUITE_P(Edits, PendingFileDot,
                         testing::Values(StepCase{"NoEdit", [](SeasonsPageTest&) {}},
                                         StepCase{"GamesTypedAndRestored",
                                                  [](SeasonsPageTest& t) {
                                                      t.type(QStringLiteral("gamesInSeasonField"),
                                                             QStringLiteral("154"));
                                                      t.type(QStringLiteral("gamesInSeasonField"),
                                                             QStringLiteral("162"));
                                                  }},
                                         StepCase{"LeagueClickedTwice",
                                                  [](SeasonsPageTest& t) {
                                                      t.press(QStringLiteral("ALButton"));
                                                      t.press(QStringLiteral("ALButton"));
                                                  }},
                                         StepCase{"DeleteAnsweredNo",
                                                  [](SeasonsPageTest& t) {
                                                      Alerts::primeAnswer(1);
                                                      t.press(QStringLiteral("deleteButtonState"));
                                                  }}),
                         caseName);

// A season's Schedule column names only a file whose import into that season stored games.
struct ScheduleNameCase {
    const char* name;
    // (fields) step runs after GOOD.TXT was imported into "2019"; scheduleColumn is what the
    // Schedule column must then show, one entry per season.
    std::function<void(SeasonsPageTest&)> step; // after GOOD.TXT was imported into 2019
    QStringList scheduleColumn;                 // the seasons in name order
};

class ScheduleFileName : public SeasonsPageTest, public testing::WithParamInterface<ScheduleNameCase> {};

// The expected column is checked right after the step and again after reopening, so the name must
// also be stored.
TEST_P(ScheduleFileName, IsStoredOnlyWithASuccessfulImportIntoThatSeason) {
    openPage();
    addSeason(QStringLiteral("2019"), {"ALButton"}, QStringLiteral("162"));
    clickSeason(QStringLiteral("2019"));
    chooseScheduleFile(scheduleFileWith(QStringLiteral("GOOD.TXT"), mixedLines));
    Alerts::primeAnswer(0); // Import anyway: the season has no teams
    press(QStringLiteral("updateButtonState"));
    ASSERT_EQ(column("SeasonsTable", "scheduleID"), QStringList{"GOOD.TXT"});

    GetParam().step(*this);
    EXPECT_EQ(column("SeasonsTable", "scheduleID"), GetParam().scheduleColumn);
    reopen();
    EXPECT_EQ(column("SeasonsTable", "scheduleID"), GetParam().scheduleColumn);
}

// Primes two answers: the first for the question about adding to the season's games, the second
// for "Import anyway" since the season has no teams.
void importInto2019(SeasonsPageTest& t, const QString& name, const QByteArray& content) {
    t.clickSeason(QStringLiteral("2019"));
    t.chooseScheduleFile(t.scheduleFileWith(name, content));
    Alerts::primeAnswer(0); // add to the season's games
    Alerts::primeAnswer(0); // Import anyway: the season has no teams
    t.press(QStringLiteral("updateButtonState"));
}

// Only a successful import into "2019" changes its file name (MORE.TXT); an update without a file,
// an unreadable file or a file without usable lines keeps GOOD.TXT. New and copied seasons start
// with an empty name, even right after a file was chosen or a season was imported.
INSTANTIATE_TEST_SUITE_P(
    Steps, ScheduleFileName,
    testing::Values(
        ScheduleNameCase{"UpdateWithoutAFile",
                         [](SeasonsPageTest& t) {
                             t.clickSeason(QStringLiteral("2019"));
                             t.press(QStringLiteral("updateButtonState"));
                         },
                         {"GOOD.TXT"}},
        ScheduleNameCase{
            "AnotherFileImported",
            [](SeasonsPageTest& t) { importInto2019(t, QStringLiteral("MORE.TXT"), mixedLines); },
            {"MORE.TXT"}},
        ScheduleNameCase{
            "UnreadableFile",
            [](SeasonsPageTest& t) { importInto2019(t, QStringLiteral("BAD.TXT"), "\xff\xfe 20190401"); },
            {"GOOD.TXT"}},
        ScheduleNameCase{"NoUsableLine",
                         [](SeasonsPageTest& t) { importInto2019(t, QStringLiteral("NONE.TXT"), "short\n"); },
                         {"GOOD.TXT"}},
        ScheduleNameCase{"NewSeasonAfterAForgottenFile",
                         [](SeasonsPageTest& t) {
                             t.clickSeason(QStringLiteral("2019"));
                             t.chooseScheduleFile(t.scheduleFileWith(QStringLiteral("MORE.TXT"), mixedLines));
                             t.dropSeasonRow();
                             t.addSeason(QStringLiteral("2020"));
                         },
                         {"GOOD.TXT", ""}},
        ScheduleNameCase{"NewSeasonAfterChoosingTheImportedOne",
                         [](SeasonsPageTest& t) {
                             t.clickSeason(QStringLiteral("2019"));
                             t.dropSeasonRow();
                             t.addSeason(QStringLiteral("2020"));
                         },
                         {"GOOD.TXT", ""}},
        ScheduleNameCase{"CopiedSeason",
                         [](SeasonsPageTest& t) {
                             t.type(QStringLiteral("seasonNameField"), QStringLiteral("2020"));
                             t.chooseItem(QStringLiteral("copySeasonPopupMenu"), 1);
                             Alerts::primeAnswer(0);
                             t.press(QStringLiteral("addButtonState"));
                         },
                         {"GOOD.TXT", ""}}),
    [](const testing::TestParamInfo<ScheduleNameCase>& info) { return std::string(info.param.name); });

TEST_F(SeasonsPageTest, ReadingTheTeamListAgainReplacesItAndAFailedReadKeepsIt) {
    openPage();
    // Reads the team list from the application's resources; more than thirty entries are expected.
    page->readAbbreviations(QStringLiteral(":/Abbr.txt"));
    const size_t shipped = page->abbreviations.size();
    ASSERT_GT(shipped, 30u);

    const QString twoLines = files.filePath(QStringLiteral("abbr.txt"));
    QFile out(twoLines);
    ASSERT_TRUE(out.open(QIODevice::WriteOnly));
    // One quoted line ending in a carriage return and line feed and one plain line ending in a
    // line feed; both must be read, the quoted one first with its quotes gone.
    out.write(
        "\"NYA\",\"AL\",\"New York\",\"Yankees\",\"1903\",\"2026\"\r\nBOS,AL,Boston,Red Sox,1901,2026\n");
    out.close();
    page->readAbbreviations(twoLines);
    ASSERT_EQ(page->abbreviations.size(), 2u);
    EXPECT_EQ(page->abbreviations[0].name, QStringLiteral("Yankees"));

    // A missing file writes a line starting "Error: " to standard output and keeps the two entries
    // read before; rfind at position 0 is a starts-with test.
    testing::internal::CaptureStdout();
    page->readAbbreviations(files.filePath(QStringLiteral("missing.txt")));
    const std::string console = testing::internal::GetCapturedStdout();
    EXPECT_EQ(console.rfind("Error: ", 0), 0u) << console;
    EXPECT_EQ(page->abbreviations.size(), 2u);
}

// ---------------------------------------------------------------------------------------------
// The teams table and the popups

TEST_F(SeasonsPageTest, TheTeamsTableCountsTheListItShowsWhenTheAppWideListChangesUnderIt) {
    openPage();
    addSeason(QStringLiteral("1901"));
    addSeason(QStringLiteral("1902"));
    showTeamsOf(QStringLiteral("1902"));
    for (const char* name : {"Bees", "Cubs", "Doves", "Elks"})
        addTeam(QStringLiteral("Town"), QString::fromLatin1(name), QStringLiteral("T"), {});
    showTeamsOf(QStringLiteral("1901"));
    addTeam(QStringLiteral("Boston"), QStringLiteral("Americans"), QStringLiteral("BOS"), {});

    // Another page makes 1902 current and loads every team, while this table shows 1901.
    currentSeasonID = season(QStringLiteral("1902"))->ID;
    globalDatabase.RetrieveTeamsCD(QStringLiteral("All"));
    ASSERT_EQ(loadedTeams.size(), 5u);

    // A header click makes the table redraw; it must count and show only its own season's single
    // team.
    clickHeader(QStringLiteral("LeagueTable"), QStringLiteral("nameID"));
    EXPECT_EQ(page->numberOfRowsInTableView(table("LeagueTable")), 1);
    EXPECT_EQ(teamNames(), QStringList{"Boston Americans"});
}

TEST_F(SeasonsPageTest, PopupChoicesFollowTheirPositionNotTheirTitle) {
    // The page refuses a second name, but a store written elsewhere may hold one.
    openPage();
    // The page refuses a duplicate name, so the second "Twin" is stored directly and the page
    // reopened.
    addSeason(QStringLiteral("Twin"));
    storeSeason(QStringLiteral("Twin"));
    reopen();
    ASSERT_EQ(seasonNames(), (QStringList{"Twin", "Twin"}));
    const QString secondID = loadedSeasons[1]->ID;

    switchToSegment(1);
    // Item 2 is the second "Twin": the choice must follow the position, so its team is stored and
    // shown only under that season.
    chooseItem(QStringLiteral("seasonPopupMenu"), 2);
    EXPECT_EQ(currentSeasonID, secondID);
    addTeam(QStringLiteral("Second"), QStringLiteral("Team"), QStringLiteral("SEC"), {});
    chooseItem(QStringLiteral("seasonPopupMenu"), 1);
    EXPECT_TRUE(teamNames().isEmpty());
    chooseItem(QStringLiteral("seasonPopupMenu"), 2);
    EXPECT_EQ(teamNames(), QStringList{"Second Team"});

    switchToSegment(0);
    type(QStringLiteral("seasonNameField"), QStringLiteral("Copy"));
    // Copying item 2 copies the second "Twin", which is the one with the team.
    chooseItem(QStringLiteral("copySeasonPopupMenu"), 2);
    Alerts::primeAnswer(0);
    press(QStringLiteral("addButtonState"));
    const SeasonPtr copy = season(QStringLiteral("Copy"));
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(countInContext(QStringLiteral("Team"), QStringLiteral("season_id"), copy->ID), 1);
}

// ---------------------------------------------------------------------------------------------
// Change dot and keyboard

TEST_F(SeasonsPageTest, TheChangeDotComparesTheControlsWithTheirSnapshot) {
    openPage();
    addSeason(QStringLiteral("1927"), {"ALButton"});

    // With no row chosen the text fields mark changes, the buttons do not (update is off).
    type(QStringLiteral("seasonNameField"), QStringLiteral("19"));
    EXPECT_TRUE(shown("updateDot"));
    type(QStringLiteral("seasonNameField"), QString());
    EXPECT_FALSE(shown("updateDot"));
    press(QStringLiteral("NLButton"));
    EXPECT_FALSE(shown("updateDot"));
    // The second NL press restores the button before the row is chosen.
    press(QStringLiteral("NLButton"));

    // Choosing the row takes a snapshot: games typed and cleared, east pressed twice, each back at
    // the snapshot hides the dot; Negro then shows it until Update.
    clickSeason(QStringLiteral("1927"));
    EXPECT_FALSE(shown("updateDot"));
    type(QStringLiteral("gamesInSeasonField"), QStringLiteral("154"));
    EXPECT_TRUE(shown("updateDot"));
    type(QStringLiteral("gamesInSeasonField"), QString());
    EXPECT_FALSE(shown("updateDot"));
    press(QStringLiteral("eastButton"));
    EXPECT_TRUE(shown("updateDot"));
    press(QStringLiteral("eastButton"));
    EXPECT_FALSE(shown("updateDot"));
    press(QStringLiteral("NegroButton"));
    EXPECT_TRUE(shown("updateDot"));
    press(QStringLiteral("updateButtonState"));
    EXPECT_FALSE(shown("updateDot"));
}

// A new snapshot is what the controls are compared with, so taking one leaves nothing changed.
struct SnapshotCase {
    const char* name;
    // (fields) segment is where typing happens, typedInto is the field typed into, and step takes
    // a new snapshot.
    int segment;
    const char* typedInto;
    std::function<void(SeasonsPageTest&)> step;
};

class ChangeDotAfterSnapshot : public SeasonsPageTest, public testing::WithParamInterface<SnapshotCase> {};

// A team exists so that choosing a team row is possible; typing makes the dot show before the
// step.
TEST_P(ChangeDotAfterSnapshot, IsOff) {
    const SnapshotCase& c = GetParam();
    openPage();
    addSeason(QStringLiteral("1954"), {"ALButton"});
    showTeamsOf(QStringLiteral("1954"));
    addTeam(QStringLiteral("Cleveland"), QStringLiteral("Indians"), QStringLiteral("CLE"), {"ALButton"});
    switchToSegment(c.segment);
    type(QString::fromLatin1(c.typedInto), QStringLiteral("Typed"));
    ASSERT_TRUE(shown("updateDot"));

    c.step(*this);
    EXPECT_FALSE(shown("updateDot"));
}

// Choosing a team row, choosing a season row, switching segments and showing the page again each
// take a snapshot that turns the dot off.
INSTANTIATE_TEST_SUITE_P(
    Snapshots, ChangeDotAfterSnapshot,
    testing::Values(SnapshotCase{"TeamRowChosen", 1, "teamCityField",
                                 [](SeasonsPageTest& t) { t.clickRow(QStringLiteral("LeagueTable"), 0); }},
                    SnapshotCase{"SeasonRowChosen", 0, "seasonNameField",
                                 [](SeasonsPageTest& t) { t.clickSeason(QStringLiteral("1954")); }},
                    SnapshotCase{"SegmentSwitched", 0, "gamesInSeasonField",
                                 [](SeasonsPageTest& t) { t.switchToSegment(1); }},
                    SnapshotCase{"PageShownAgain", 1, "teamNameField",
                                 [](SeasonsPageTest& t) {
                                     t.page->viewWillDisappear();
                                     t.page->viewWillAppear();
                                 }}),
    [](const testing::TestParamInfo<SnapshotCase>& info) { return std::string(info.param.name); });

// A line edit that is none of the page's fields is reported on standard output with "None of the
// above" and never shows the dot.
TEST_F(SeasonsPageTest, AnyOtherTextFieldIsReportedOnTheConsole) {
    openPage();
    QLineEdit stranger;
    testing::internal::CaptureStdout();
    page->controlTextDidChange(&stranger);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "None of the above\n");
    EXPECT_FALSE(shown("updateDot"));
}

TEST_F(SeasonsPageTest, WorksFromTheKeyboard) {
    openPage();
    addSeason(QStringLiteral("1927"), {}, QStringLiteral("154"));
    addSeason(QStringLiteral("1961"));
    // The window must be active for focus and key presses to reach the widgets.
    page->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(page.get()));

    // The editor's fields in reading order.
    field("seasonNameField")->setFocus();
    // Tab order from the name field: copy popup, the six grouping buttons, games, wild-card
    // button, then Add.
    const QStringList expected = {"copySeasonPopupMenu", "ALButton",      "NLButton",   "NegroButton",
                                  "eastButton",          "centralButton", "westButton", "gamesInSeasonField",
                                  "wildCardButtonState", "addButtonState"};
    for (const QString& name : expected) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        EXPECT_EQ(QApplication::focusWidget()->objectName(), name);
    }

    // Arrow keys choose rows; the chosen season's name field takes the focus for editing.
    PageTable* seasons = table("SeasonsTable");
    seasons->setFocus();
    // Down chooses the first row and fills the name field, which takes the focus; a second Down
    // chooses "1961"; Escape drops the row.
    QTest::keyClick(seasons, Qt::Key_Down);
    EXPECT_EQ(field("seasonNameField")->text(), QStringLiteral("1927"));
    EXPECT_EQ(QApplication::focusWidget()->objectName(), QStringLiteral("seasonNameField"));
    QTest::keyClick(seasons, Qt::Key_Down);
    EXPECT_EQ(field("seasonNameField")->text(), QStringLiteral("1961"));
    QTest::keyClick(seasons, Qt::Key_Escape);
    EXPECT_EQ(page->selectedRowSeason, -1);

    // Space toggles a league; typing a name and pressing the focused Add button adds the season.
    type(QStringLiteral("seasonNameField"), QStringLiteral("1970"));
    QWidget* al = find<QWidget>(QStringLiteral("ALButton"));
    al->setFocus();
    // Space toggles the focused AL button on, and Space on the focused Add button adds "1970" with
    // AL set.
    QTest::keyClick(al, Qt::Key_Space);
    QWidget* add = find<QWidget>(QStringLiteral("addButtonState"));
    add->setFocus();
    QTest::keyClick(add, Qt::Key_Space);
    EXPECT_EQ(seasonNames(), (QStringList{"1927", "1961", "1970"}));
    EXPECT_EQ(season(QStringLiteral("1970"))->AL, 1);

    // The segments switch with the arrow keys.
    auto* segments = find<QTabBar>(QStringLiteral("segmentedControl"));
    segments->setFocus();
    // Right moves the segment bar to the teams segment, which retitles Add to "Add Team".
    QTest::keyClick(segments, Qt::Key_Right);
    EXPECT_EQ(button("addButtonState")->text(), QStringLiteral("Add Team"));
}

TEST_F(SeasonsPageTest, IsThePageMadeForPageThree) {
    // The page factory makes page 3 as a SeasonsViewController named "SeasonsID"; the unique_ptr
    // owns and deletes it at the end of the test.
    std::unique_ptr<Page> made(makePage(3, nullptr));
    ASSERT_NE(dynamic_cast<SeasonsViewController*>(made.get()), nullptr);
    EXPECT_EQ(made->objectName(), QStringLiteral("SeasonsID"));
}

} // namespace
