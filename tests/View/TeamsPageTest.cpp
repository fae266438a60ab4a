/*
 * UI tests of the teams page (TeamsViewController), built on StorePageFixture. Each test stores a
 * league, relaunches so the page loads everything from the store file, opens the page and drives
 * its popups, player table, name fields, check boxes and buttons by object name. It then checks
 * the widgets, the loaded globals (loadedPlayers, playersCD, currentSeasonID, currentTeamID,
 * changedGameIDs) and, through a second reading context, what the file holds. Reading the file
 * apart from the loaded objects shows when a change is saved: Add and Update wait for the page to
 * be left, while deleting a player who has game data saves at once.
 */
#include "PageFactory.h"
#include "PageTable.h"
#include "StorePageFixture.h"
#include "Support/QStringPrinter.h"
#include "TeamsViewController.h"

#include <QCheckBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <functional>
#include <memory>
#include <optional>

namespace {

using CaseNames::PrintTo;

// Midnight start of the day; newGame adds the game number in days, so game n is dated n days after
// it.
const QDateTime openingDay = QDateTime(QDate(1927, 4, 12), QTime(0, 0));

// The stored data every test starts from: two seasons; in 1927 four teams, two of them in one city,
// and five Yankees whose last names cover capitals, small letters and an accent.
struct League {
    SeasonPtr s1927;
    SeasonPtr s1961;
    TeamPtr whiteSox;
    TeamPtr cubs;
    TeamPtr yankees;
    TeamPtr athletics;
    TeamPtr tigers;
    // The five players of l.yankees; each other 1927 team gets one player of its own.
    PlayerPtr smith;
    PlayerPtr jones;
    PlayerPtr hurler;
    PlayerPtr deVries;
    PlayerPtr perez;
    PlayerPtr sox;
    PlayerPtr cub;
    PlayerPtr mack;
};

// Item of each 1927 team in the team popup: the teams come by city, equal cities in store order.
constexpr int whiteSoxItem = 1;
// Item 0 is the "Team" placeholder, so the first team is item 1. whiteSox was stored before cubs,
// so it comes first of the two Chicago items.
constexpr int cubsItem = 2;
constexpr int yankeesItem = 3;
constexpr int athleticsItem = 4;

// The Yankees as the table shows them by last name, names first.
const QStringList yankeesByLastName = {"Walt Hurler", "Bob Jones", QStringLiteral("Jos\u00e9 P\u00e9rez"),
                                       "John Smith", "Hans de Vries"};

// Every test here starts with the store already set up and a page size of 1280 by 800.
class TeamsPageTest : public StorePageFixture<TeamsViewController> {
public:
    TeamsPageTest() : StorePageFixture({1280, 800}, StoreAtStart::SetUp) {}

    // ---- stored data ----
    static TeamPtr storeTeam(const SeasonPtr& season, const QString& city, const QString& name) {
        // Hides the fixture's storeTeam so that every team of these tests is stored with league
        // "al" and division "empty".
        return StorePageFixture::storeTeam(season, city, name, QStringLiteral("al"), QStringLiteral("empty"));
    }

    // Teams are stored in the order yankees, whiteSox, athletics, cubs, so the popup's city order
    // differs from store order. The flags (pitcher, active) are smith (0,1), jones (1,1), hurler
    // (0,0), deVries (1,0) and perez (0,1), which the sort cases below rely on.
    League storeLeague() {
        League l;
        l.s1927 = storeSeason(QStringLiteral("1927"));
        l.s1961 = storeSeason(QStringLiteral("1961"));
        l.yankees = storeTeam(l.s1927, QStringLiteral("New York"), QStringLiteral("Yankees"));
        l.whiteSox = storeTeam(l.s1927, QStringLiteral("Chicago"), QStringLiteral("White Sox"));
        l.athletics = storeTeam(l.s1927, QStringLiteral("Philadelphia"), QStringLiteral("Athletics"));
        l.cubs = storeTeam(l.s1927, QStringLiteral("Chicago"), QStringLiteral("Cubs"));
        l.tigers = storeTeam(l.s1961, QStringLiteral("Detroit"), QStringLiteral("Tigers"));
        l.smith = storePlayer(l.yankees, QStringLiteral("John"), QStringLiteral("Smith"), 0, 1);
        l.jones = storePlayer(l.yankees, QStringLiteral("Bob"), QStringLiteral("Jones"), 1, 1);
        l.hurler = storePlayer(l.yankees, QStringLiteral("Walt"), QStringLiteral("Hurler"), 0, 0);
        l.deVries = storePlayer(l.yankees, QStringLiteral("Hans"), QStringLiteral("de Vries"), 1, 0);
        l.perez = storePlayer(l.yankees, QStringLiteral("Jos\u00e9"), QStringLiteral("P\u00e9rez"), 0, 1);
        l.sox = storePlayer(l.whiteSox, QStringLiteral("Sam"), QStringLiteral("Sox"), 0, 1);
        l.cub = storePlayer(l.cubs, QStringLiteral("Carl"), QStringLiteral("Cub"), 0, 1);
        l.mack = storePlayer(l.athletics, QStringLiteral("Lou"), QStringLiteral("Mack"), 1, 1);
        // Not kept in League, yet loaded: 5 + 1 + 1 + 1 + 1 gives the 9 players the tests expect
        // in loadedPlayers across both seasons.
        storePlayer(l.tigers, QStringLiteral("Tom"), QStringLiteral("Tiger"), 0, 1);
        return l;
    }

    // ---- launches ----
    // Saves what was stored so far and starts over from the store file, as a new launch does.
    void relaunch() {
        // Writes everything stored so far to the file, then closes the reading contexts before the
        // store stack is replaced.
        globalDatabase.SaveMyDatabase();
        fileReading.closeFileContexts();
        restartStoreStack();
    }

    // The stored league, 1927 remembered as the season, the page showing the Yankees.
    League openYankees() {
        // With SaveSeason 1 and Season 1 the page opens on season item 1 (1927), so the team popup
        // is on and choosing yankeesItem fills the table.
        League l = storeLeague();
        UserDefaults::setInteger(QStringLiteral("SaveSeason"), 1);
        UserDefaults::setInteger(QStringLiteral("Season"), 1);
        relaunch();
        openPage();
        chooseItem(QStringLiteral("teamPopup"), yankeesItem);
        return l;
    }

    // ---- controls ----
    PageTable* table() const { return find<PageTable>(QStringLiteral("playerTable")); }

    // Update, Add, Delete.
    std::array<bool, 3> buttons() const {
        // The order matches the literal arrays the tests compare with: {update, add, delete}.
        return {enabled("updateButton"), enabled("addButton"), enabled("deleteButton")};
    }
    // Checked field by field, so a mixed state fails both this and playerFieldsDisabled; the two
    // are not each other's negation.
    bool playerFieldsEnabled() const {
        return enabled("firstNameField") && enabled("lastNameField") && enabled("pitcherCheckBox") &&
               enabled("activeCheckBox");
    }
    bool playerFieldsDisabled() const {
        return !enabled("firstNameField") && !enabled("lastNameField") && !enabled("pitcherCheckBox") &&
               !enabled("activeCheckBox");
    }

    // ---- the user's hands ----
    void typeNames(const QString& first, const QString& last) {
        // Goes through type, which sends key events instead of setting the text, so the page
        // reacts to each edit as it would to a user's typing.
        type(QStringLiteral("firstNameField"), first);
        type(QStringLiteral("lastNameField"), last);
    }
    // Chooses the player's row, types the text over the field and presses Update.
    void updatePlayer(const QString& shownName, const QString& fieldName, const QString& text) {
        // The row must be chosen first, because that loads the player the Update applies to.
        clickPlayer(shownName);
        type(fieldName, text);
        press(QStringLiteral("updateButton"));
    }
    void clickRow(int row) {
        PageTable* t = table();
        // A fatal assertion in a void helper returns only from the helper; the calling test goes
        // on and is marked failed.
        ASSERT_LT(row, t->rowCount());
        // Clicks the centre of the row's first cell in viewport coordinates, as a mouse would.
        QTest::mouseClick(t->viewport(), Qt::LeftButton, {},
                          t->visualRect(t->model()->index(row, 0)).center());
    }
    void clickPlayer(const QString& shownName) {
        // indexOf gives -1 for a name the table does not show, and the assertion below catches
        // that.
        const int row = static_cast<int>(names().indexOf(shownName));
        ASSERT_GE(row, 0) << shownName.toStdString();
        clickRow(row);
    }
    void clickHeader(const QString& identifier) {
        PageTable* t = table();
        QHeaderView* header = t->horizontalHeader();
        // columnOf maps the identifier to the current column index; -1 means the table has no such
        // column.
        const int column = t->columnOf(identifier);
        ASSERT_GE(column, 0) << identifier.toStdString();
        // The middle of the section in the header's viewport: for a section starting at 200 and
        // 100 wide, x is 250.
        const int x = header->sectionViewportPosition(column) + header->sectionSize(column) / 2;
        QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, QPoint(x, header->height() / 2));
    }
    void deleteAnswering(int button) {
        // The alert is answered by index within the press, so the answer is primed beforehand; 0
        // is "Yes" and 1 is "No", as the confirmation's button list reads.
        Alerts::primeAnswer(button);
        press(QStringLiteral("deleteButton"));
    }

    // ---- what the page shows ----
    QStringList column(const QString& identifier) const {
        PageTable* t = table();
        const int c = t->columnOf(identifier);
        QStringList texts;
        for (int row = 0; row < t->rowCount(); ++row)
            texts.append(t->item(row, c) ? t->item(row, c)->text() : QStringLiteral("(no cell)"));
        return texts;
    }
    QStringList names() const { return column(QStringLiteral("nameID")); }
    // The identifier of the column whose title is marked as the sort column; empty for none.
    QString markedColumn() const {
        PageTable* t = table();
        QString marked;
        // A bold title marks the sort column; the identifiers of bold titles are joined, so two
        // marks give a string that matches no single identifier.
        for (const QString identifier : {"nameID", "pitcherID", "activeID"}) {
            const QTableWidgetItem* title = t->horizontalHeaderItem(t->columnOf(identifier));
            if (title != nullptr && title->font().bold())
                marked += identifier;
        }
        return marked;
    }
    QString markOf(const QString& identifier, const QString& shownName) const {
        const qsizetype row = names().indexOf(shownName);
        // "(no row)" stands in for a name the table lacks, so a comparison fails readably.
        return row < 0 ? QStringLiteral("(no row)") : column(identifier).at(row);
    }

    // ---- the data ----
    ManagedObjectPtr playerInFile(const QString& id) {
        // Read through the second context, so nullptr means the player is not in the file yet,
        // even when he is loaded.
        const auto rows = rowsInFile(QStringLiteral("Player"), QStringLiteral("id"), id);
        return rows.empty() ? nullptr : rows.front();
    }
    static PlayerPtr loadedPlayerWithID(const QString& id) {
        // Returns the first match; IDs can repeat, as in the test with two players under one ID.
        for (const PlayerPtr& player : loadedPlayers)
            if (player->ID == id)
                return player;
        return nullptr;
    }
    static PlayerPtr loadedPlayer(const QString& lastName) {
        // Returns the first loaded player with that last name, across every team and season.
        for (const PlayerPtr& player : loadedPlayers)
            if (player->lastName == lastName)
                return player;
        return nullptr;
    }
    // Every loaded player sits at the position of his own row.
    static void expectPlayerRowsParallel() {
        // Sizes are asserted first so the loop below never indexes past the shorter list;
        // playersCD and loadedPlayers must hold the same rows at the same positions.
        ASSERT_EQ(playersCD.size(), loadedPlayers.size());
        for (size_t i = 0; i < loadedPlayers.size(); ++i)
            EXPECT_EQ(playersCD[i], loadedPlayers[i]->row) << i;
    }
};

// ---------------------------------------------------------------------------------------------
// Stored choices

struct StoredChoiceCase {
    const char* name;
    // nullopt leaves that default unset, so the page meets it absent.
    std::optional<qint64> saveSeason;
    std::optional<qint64> season;
    bool storeSeasons;
    int shownItem; // -1: no item
    QString currentSeason;
    bool teamPopupEnabled;
    // What "Season" holds after the page is left.
    qint64 storedOnLeaving;
};

class TeamsStoredChoices : public TeamsPageTest, public testing::WithParamInterface<StoredChoiceCase> {};

TEST_P(TeamsStoredChoices, SelectTheRememberedSeasonOnlyWhenAsked) {
    const StoredChoiceCase& c = GetParam();
    if (c.storeSeasons)
        storeLeague();
    if (c.saveSeason)
        UserDefaults::setInteger(QStringLiteral("SaveSeason"), *c.saveSeason);
    if (c.season)
        UserDefaults::setInteger(QStringLiteral("Season"), *c.season);
    // Relaunched after the defaults are set, so the page reads them as a new launch does.
    relaunch();
    openPage();

    EXPECT_EQ(popup("seasonPopup")->currentIndex(), c.shownItem);
    EXPECT_EQ(itemsOf(popup("seasonPopup")),
              c.storeSeasons ? QStringList({"Season", "1927", "1961"}) : QStringList({"Season"}));
    QString current;
    // Turns currentSeasonID into a season name; it stays empty when no loaded season is current.
    for (const SeasonPtr& season : loadedSeasons)
        if (season->ID == currentSeasonID)
            current = season->name;
    EXPECT_EQ(current, c.currentSeason);
    EXPECT_TRUE(enabled("seasonPopup"));
    EXPECT_EQ(enabled("teamPopup"), c.teamPopupEnabled);
    EXPECT_EQ(popup("teamPopup")->currentText(), QStringLiteral("Team"));
    EXPECT_EQ(table()->rowCount(), 0);
    EXPECT_TRUE(playerFieldsDisabled());
    EXPECT_EQ(buttons(), (std::array<bool, 3>{false, false, false}));
    EXPECT_FALSE(shown("firstNameErrorLabel"));
    EXPECT_FALSE(shown("lastNameErrorLabel"));

    // Leaving the page writes the season choice back into "Season".
    page->viewWillDisappear();
    EXPECT_EQ(UserDefaults::integer(QStringLiteral("Season")), c.storedOnLeaving);
}

// Without SaveSeason, or with it at 0, the page stays on the placeholder yet writes the stored 2
// back unchanged. With two seasons a stored 3 is lowered to 2 - 1 = 1, so item 1 ("1927") is shown
// and 1 is written back. With no seasons nothing is chosen (-1), and -1 is written back.
INSTANTIATE_TEST_SUITE_P(
    Defaults, TeamsStoredChoices,
    testing::Values(StoredChoiceCase{"SaveSeasonAbsent", std::nullopt, 2, true, 0, "", false, 2},
                    StoredChoiceCase{"SaveSeasonOff", 0, 2, true, 0, "", false, 2},
                    StoredChoiceCase{"SecondSeason", 1, 2, true, 2, "1961", true, 2},
                    // Past the list: lowered to the number of seasons minus one.
                    StoredChoiceCase{"PastTheListPulledBack", 1, 3, true, 1, "1927", true, 1},
                    StoredChoiceCase{"Placeholder", 1, 0, true, 0, "", false, 0},
                    StoredChoiceCase{"SeasonAbsent", 1, std::nullopt, true, 0, "", false, 0},
                    StoredChoiceCase{"NoSeasonsAtAll", 1, 1, false, -1, "", false, -1}),
    [](const testing::TestParamInfo<StoredChoiceCase>& info) { return std::string(info.param.name); });

// ---------------------------------------------------------------------------------------------
// Season and team choice

TEST_F(TeamsPageTest, ChoosingASeasonAndATeamListsTheTeamsPlayers) {
    const League l = storeLeague();
    relaunch();
    openPage();
    ASSERT_FALSE(enabled("teamPopup"));

    // Item 1 is the first season, 1927; the team popup then lists its teams but stays on the
    // placeholder, so every button is off.
    chooseItem(QStringLiteral("seasonPopup"), 1);
    EXPECT_EQ(currentSeasonID, l.s1927->ID);
    EXPECT_TRUE(enabled("teamPopup"));
    EXPECT_EQ(itemsOf(popup("teamPopup")), (QStringList{"Team", "Chicago White Sox", "Chicago Cubs",
                                                        "New York Yankees", "Philadelphia Athletics"}));
    EXPECT_EQ(popup("teamPopup")->currentIndex(), 0);
    EXPECT_EQ(buttons(), (std::array<bool, 3>{false, false, false}));

    chooseItem(QStringLiteral("teamPopup"), yankeesItem);
    EXPECT_EQ(currentTeamID, l.yankees->ID);
    EXPECT_EQ(names(), yankeesByLastName);
    // Flag 1 shows a check mark and 0 an empty cell, in name order: Hurler (0,0), Jones (1,1),
    // Pérez (0,1), Smith (0,1), de Vries (1,0).
    EXPECT_EQ(column(QStringLiteral("pitcherID")), (QStringList{"", "✓", "", "", "✓"}));
    EXPECT_EQ(column(QStringLiteral("activeID")), (QStringList{"", "✓", "✓", "✓", ""}));
    EXPECT_TRUE(playerFieldsEnabled());
    // No row is chosen yet, so only Add is on.
    EXPECT_EQ(buttons(), (std::array<bool, 3>{false, true, false}));

    // The team placeholder empties the table and leaves nothing to edit.
    chooseItem(QStringLiteral("teamPopup"), 0);
    EXPECT_EQ(table()->rowCount(), 0);
    EXPECT_TRUE(playerFieldsDisabled());
    EXPECT_EQ(buttons(), (std::array<bool, 3>{false, false, false}));

    chooseItem(QStringLiteral("teamPopup"), athleticsItem);
    EXPECT_EQ(names(), QStringList{"Lou Mack"});
    // A new season rebuilds the team popup on its placeholder and empties the table.
    chooseItem(QStringLiteral("seasonPopup"), 2);
    EXPECT_EQ(currentSeasonID, l.s1961->ID);
    EXPECT_EQ(itemsOf(popup("teamPopup")), (QStringList{"Team", "Detroit Tigers"}));
    EXPECT_EQ(table()->rowCount(), 0);
}

TEST_F(TeamsPageTest, TheSeasonPlaceholderKeepsTheSeasonAndTheRememberedIndex) {
    const League l = openYankees();
    // The typed text shows that the placeholder clears the fields as well.
    type(QStringLiteral("firstNameField"), QStringLiteral("Zed"));

    chooseItem(QStringLiteral("seasonPopup"), 0);

    EXPECT_EQ(currentSeasonID, l.s1927->ID);
    EXPECT_FALSE(enabled("teamPopup"));
    // The team popup is off but keeps its item, and leaving still writes 1, not 0, into "Season".
    EXPECT_EQ(popup("teamPopup")->currentIndex(), yankeesItem);
    EXPECT_EQ(table()->rowCount(), 0);
    EXPECT_TRUE(playerFieldsDisabled());
    EXPECT_EQ(field("firstNameField")->text(), QString());
    EXPECT_EQ(buttons(), (std::array<bool, 3>{false, false, false}));
    page->viewWillDisappear();
    EXPECT_EQ(UserDefaults::integer(QStringLiteral("Season")), 1);
}

TEST_F(TeamsPageTest, WithoutAChosenTeamNothingCanBeAdded) {
    openYankees();
    // A season chosen anew offers its teams but no team yet.
    chooseItem(QStringLiteral("seasonPopup"), 2);
    EXPECT_TRUE(playerFieldsDisabled());
    clickHeader(QStringLiteral("nameID"));
    EXPECT_TRUE(playerFieldsDisabled());
    EXPECT_EQ(buttons(), (std::array<bool, 3>{false, false, false}));

    // First a team, then the placeholder, reaches the no-team state by the other route; a header
    // click must not turn the fields on in either state.
    chooseItem(QStringLiteral("teamPopup"), 1);
    chooseItem(QStringLiteral("teamPopup"), 0);
    clickHeader(QStringLiteral("pitcherID"));
    EXPECT_EQ(buttons(), (std::array<bool, 3>{false, false, false}));
    // Called directly, as if the button were on; the count stays at the 9 stored players.
    page->addButtonClicked();
    EXPECT_EQ(loadedPlayers.size(), 9u);
}

TEST_F(TeamsPageTest, ASeasonNamedLikeThePlaceholderIsStillASeason) {
    // Its name equals the placeholder text of item 0; the test expects the choice to follow the
    // item, not its text.
    const SeasonPtr season = storeSeason(QStringLiteral("Season"));
    storeTeam(season, QStringLiteral("Boston"), QStringLiteral("Braves"));
    relaunch();
    openPage();

    chooseItem(QStringLiteral("seasonPopup"), 1);

    EXPECT_EQ(currentSeasonID, season->ID);
    EXPECT_EQ(itemsOf(popup("teamPopup")), (QStringList{"Team", "Boston Braves"}));
}

struct TeamTextCase {
    const char* name;
    std::optional<qint64> format;
    QStringList items;
};

class TeamsTeamText : public TeamsPageTest, public testing::WithParamInterface<TeamTextCase> {};

TEST_P(TeamsTeamText, FollowsTheFormatAndEachItemStandsForItsOwnTeam) {
    const League l = storeLeague();
    if (GetParam().format)
        UserDefaults::setInteger(QStringLiteral("TeamNameFormat"), *GetParam().format);
    relaunch();
    openPage();
    chooseItem(QStringLiteral("seasonPopup"), 1);

    // With format 2 the two Chicago items read alike, so the checks below tell them apart by
    // currentTeamID and their players.
    EXPECT_EQ(itemsOf(popup("teamPopup")), GetParam().items);
    // Two teams of one city may read alike; each item still lists its own team.
    chooseItem(QStringLiteral("teamPopup"), whiteSoxItem);
    EXPECT_EQ(currentTeamID, l.whiteSox->ID);
    EXPECT_EQ(names(), QStringList{"Sam Sox"});
    chooseItem(QStringLiteral("teamPopup"), cubsItem);
    EXPECT_EQ(currentTeamID, l.cubs->ID);
    EXPECT_EQ(names(), QStringList{"Carl Cub"});
}

// An absent format, 1 and the unknown 9 all give "city name"; 2 gives the city alone and 3 the
// name alone.
INSTANTIATE_TEST_SUITE_P(
    Formats, TeamsTeamText,
    testing::Values(TeamTextCase{"Absent",
                                 std::nullopt,
                                 {"Team", "Chicago White Sox", "Chicago Cubs", "New York Yankees",
                                  "Philadelphia Athletics"}},
                    TeamTextCase{"CityAndName",
                                 1,
                                 {"Team", "Chicago White Sox", "Chicago Cubs", "New York Yankees",
                                  "Philadelphia Athletics"}},
                    TeamTextCase{"City", 2, {"Team", "Chicago", "Chicago", "New York", "Philadelphia"}},
                    TeamTextCase{"Name", 3, {"Team", "White Sox", "Cubs", "Yankees", "Athletics"}},
                    TeamTextCase{"Unknown",
                                 9,
                                 {"Team", "Chicago White Sox", "Chicago Cubs", "New York Yankees",
                                  "Philadelphia Athletics"}}),
    [](const testing::TestParamInfo<TeamTextCase>& info) { return std::string(info.param.name); });

// ---------------------------------------------------------------------------------------------
// The player table

struct NameFormatCase {
    const char* name;
    std::optional<qint64> format;
    QStringList shown;
};

class TeamsNameFormat : public TeamsPageTest, public testing::WithParamInterface<NameFormatCase> {};

TEST_P(TeamsNameFormat, ShowsNamesByTheFormatAndSortsByLastName) {
    if (GetParam().format)
        UserDefaults::setInteger(QStringLiteral("NameFormat"), *GetParam().format);
    openYankees();
    EXPECT_EQ(names(), GetParam().shown);

    // Sorting by pitcher and then by name again must bring back the same last-name order, whatever
    // form the names are shown in.
    clickHeader(QStringLiteral("pitcherID"));
    clickHeader(QStringLiteral("nameID"));
    EXPECT_EQ(names(), GetParam().shown);
}

const QStringList lastNamesFirst = {"Hurler, Walt", "Jones, Bob", QStringLiteral("P\u00e9rez, Jos\u00e9"),
                                    "Smith, John", "de Vries, Hans"};

// Absent and 1 show the first name first, while 2 and the unknown 4 show the last name first. Both
// sort by last name, with "de Vries" last because capitals come before small letters.
INSTANTIATE_TEST_SUITE_P(Formats, TeamsNameFormat,
                         testing::Values(NameFormatCase{"Absent", std::nullopt, yankeesByLastName},
                                         NameFormatCase{"FirstNameFirst", 1, yankeesByLastName},
                                         NameFormatCase{"LastNameFirst", 2, lastNamesFirst},
                                         NameFormatCase{"Unknown", 4, lastNamesFirst}),
                         [](const testing::TestParamInfo<NameFormatCase>& info) {
                             return std::string(info.param.name);
                         });

struct SortCase {
    const char* name;
    QStringList headers; // clicked in this order
    QStringList shown;
};

class TeamsColumnSort : public TeamsPageTest, public testing::WithParamInterface<SortCase> {};

// Header clicks sort stably. For PitchersThenActive, the pitcher sort gives Jones, de Vries,
// Hurler, Pérez, Smith; the active sort then keeps that order within each group: Jones, Pérez,
// Smith, then de Vries, Hurler. A second click on the same header does not reverse the order.
TEST_P(TeamsColumnSort, HeaderClicksSortStablyByTheirColumn) {
    openYankees();
    for (const QString& header : GetParam().headers)
        clickHeader(header);
    EXPECT_EQ(names(), GetParam().shown);
    // A header click chooses no row: the page is ready to add.
    EXPECT_EQ(buttons(), (std::array<bool, 3>{false, true, false}));
    // -1 means no row is chosen.
    EXPECT_EQ(page->selectedRowPlayer, -1);
}

INSTANTIATE_TEST_SUITE_P(
    Orders, TeamsColumnSort,
    testing::Values(SortCase{"Pitchers",
                             {"pitcherID"},
                             {"Bob Jones", "Hans de Vries", "Walt Hurler", "José Pérez", "John Smith"}},
                    SortCase{"PitchersTwice",
                             {"pitcherID", "pitcherID"},
                             {"Bob Jones", "Hans de Vries", "Walt Hurler", "José Pérez", "John Smith"}},
                    SortCase{"Active",
                             {"activeID"},
                             {"Bob Jones", "José Pérez", "John Smith", "Walt Hurler", "Hans de Vries"}},
                    SortCase{"PitchersThenActive",
                             {"pitcherID", "activeID"},
                             {"Bob Jones", "José Pérez", "John Smith", "Hans de Vries", "Walt Hurler"}},
                    SortCase{"BackToNames", {"activeID", "pitcherID", "nameID"}, yankeesByLastName}),
    [](const testing::TestParamInfo<SortCase>& info) { return std::string(info.param.name); });

TEST_F(TeamsPageTest, ChoosingARowLoadsThePlayerAndClearingItEmptiesTheFields) {
    openYankees();
    // Choosing a row loads the player, puts the focus in the first-name field and turns on Delete
    // alone, because nothing differs from the player yet.
    clickPlayer(QStringLiteral("Hans de Vries"));

    EXPECT_EQ(field("firstNameField")->text(), QStringLiteral("Hans"));
    EXPECT_EQ(field("lastNameField")->text(), QStringLiteral("de Vries"));
    EXPECT_TRUE(on("pitcherCheckBox"));
    EXPECT_FALSE(on("activeCheckBox"));
    EXPECT_EQ(focused(), QStringLiteral("firstNameField"));
    EXPECT_EQ(buttons(), (std::array<bool, 3>{false, false, true}));
    EXPECT_FALSE(shown("updateDot"));

    // Escape in the table clears the choice and the fields and goes back to the add state.
    QTest::keyClick(table(), Qt::Key_Escape);
    EXPECT_EQ(field("firstNameField")->text(), QString());
    EXPECT_EQ(field("lastNameField")->text(), QString());
    EXPECT_FALSE(on("pitcherCheckBox"));
    EXPECT_EQ(buttons(), (std::array<bool, 3>{false, true, false}));
}

TEST_F(TeamsPageTest, ATeamWithoutPlayersShowsAnEmptyTableReadyToAdd) {
    const League l = storeLeague();
    storeTeam(l.s1927, QStringLiteral("St. Louis"), QStringLiteral("Browns"));
    UserDefaults::setInteger(QStringLiteral("SaveSeason"), 1);
    UserDefaults::setInteger(QStringLiteral("Season"), 1);
    relaunch();
    openPage();
    // The new team's city sorts after "Philadelphia", so it is the item after athleticsItem; the
    // assertion below guards that assumption.
    chooseItem(QStringLiteral("teamPopup"), athleticsItem + 1);
    ASSERT_EQ(popup("teamPopup")->currentText(), QStringLiteral("St. Louis Browns"));

    EXPECT_EQ(table()->rowCount(), 0);
    EXPECT_EQ(buttons(), (std::array<bool, 3>{false, true, false}));
    // With no players there is no duplicate to turn Add off, whatever name is typed.
    type(QStringLiteral("firstNameField"), QStringLiteral("Any"));
    EXPECT_TRUE(enabled("addButton"));
    type(QStringLiteral("lastNameField"), QStringLiteral("Name"));
    EXPECT_TRUE(enabled("addButton"));
}

struct SortMarkCase {
    const char* name;
    // Runs on the fixture after the header click; the mark is read once it returns.
    std::function<void(TeamsPageTest&)> afterSorting;
    QString header; // clicked first
    QString mark;   // the column marked at the end; empty for none
};

class TeamsSortMark : public TeamsPageTest, public testing::WithParamInterface<SortMarkCase> {};

// The marked column tells the user how the rows stand: it goes when they no longer stand so, and
// stays while they do.
TEST_P(TeamsSortMark, FollowsTheOrderTheRowsStandIn) {
    const SortMarkCase& c = GetParam();
    openYankees();
    EXPECT_EQ(markedColumn(), QString());
    clickHeader(c.header);
    ASSERT_EQ(markedColumn(), c.header);

    c.afterSorting(*this);

    EXPECT_EQ(markedColumn(), c.mark);
}

// Reloading a team, even the same team, comes in name order, so a non-name mark goes. In pitcher
// order (Jones, de Vries, Hurler, Pérez, Smith) a non-pitcher appended last keeps the order, while
// in name order "Adams" appended last breaks it. Renaming Smith "Adams" breaks name order.
// Choosing a row, updating a first name or deleting a row keeps the order, so the mark stays.
INSTANTIATE_TEST_SUITE_P(
    Orders, TeamsSortMark,
    testing::Values(
        SortMarkCase{"AnotherTeamComesInNameOrder",
                     [](TeamsPageTest& t) { t.chooseItem("teamPopup", cubsItem); }, "pitcherID", ""},
        SortMarkCase{"TheSameTeamChosenAgain",
                     [](TeamsPageTest& t) {
                         t.chooseItem("teamPopup", 0);
                         t.chooseItem("teamPopup", yankeesItem);
                     },
                     "activeID", ""},
        SortMarkCase{"ARowChosen", [](TeamsPageTest& t) { t.clickPlayer("John Smith"); }, "pitcherID",
                     "pitcherID"},
        SortMarkCase{"UpdateKeepingTheOrder",
                     [](TeamsPageTest& t) { t.updatePlayer("John Smith", "firstNameField", "Johnny"); },
                     "pitcherID", "pitcherID"},
        SortMarkCase{"UpdateBreakingTheOrder",
                     [](TeamsPageTest& t) { t.updatePlayer("John Smith", "lastNameField", "Adams"); },
                     "nameID", ""},
        SortMarkCase{"AddAppendingOutOfOrder",
                     [](TeamsPageTest& t) {
                         t.typeNames("Zed", "Adams");
                         t.press("addButton");
                     },
                     "nameID", ""},
        SortMarkCase{"AddAppendingInOrder",
                     [](TeamsPageTest& t) {
                         t.typeNames("Zed", "Adams");
                         t.press("addButton");
                     },
                     "pitcherID", "pitcherID"},
        SortMarkCase{"Delete",
                     [](TeamsPageTest& t) {
                         t.clickPlayer("John Smith");
                         t.deleteAnswering(0);
                     },
                     "activeID", "activeID"}),
    [](const testing::TestParamInfo<SortMarkCase>& info) { return std::string(info.param.name); });

// ---------------------------------------------------------------------------------------------
// Adding

struct DuplicateCase {
    const char* name;
    QString first;
    QString last;
    bool addEnabled;
};

class TeamsDuplicateName : public TeamsPageTest, public testing::WithParamInterface<DuplicateCase> {};

TEST_P(TeamsDuplicateName, OnlyOnePlayerWithBothNamesTurnsAddOff) {
    openYankees();
    typeNames(GetParam().first, GetParam().last);
    ASSERT_EQ(field("firstNameField")->text(), GetParam().first);
    ASSERT_EQ(field("lastNameField")->text(), GetParam().last);
    EXPECT_EQ(enabled("addButton"), GetParam().addEnabled);
    EXPECT_EQ(shown("duplicateNameLabel"), !GetParam().addEnabled);
    EXPECT_FALSE(enabled("updateButton"));
    EXPECT_FALSE(shown("updateDot"));
}

// Add goes off only when both names match one player of the chosen team: a different case counts
// as new, composed and decomposed accents count as equal, and names taken from two players or from
// another team's player do not count.
INSTANTIATE_TEST_SUITE_P(Names, TeamsDuplicateName,
                         testing::Values(DuplicateCase{"BothNamesOfOnePlayer", "John", "Smith", false},
                                         DuplicateCase{"NamesOfTwoPlayers", "John", "Jones", true},
                                         DuplicateCase{"NewLastName", "John", "Miller", true},
                                         DuplicateCase{"NewFirstName", "Jim", "Smith", true},
                                         DuplicateCase{"CaseDiffers", "john", "Smith", true},
                                         DuplicateCase{"CanonicalSpelling", QString::fromUtf16(u"Jose\u0301"),
                                                       QString::fromUtf16(u"Pe\u0301rez"), false},
                                         DuplicateCase{"PlayerOfAnotherTeam", "Sam", "Sox", true}),
                         [](const testing::TestParamInfo<DuplicateCase>& info) {
                             return std::string(info.param.name);
                         });

struct MissingNameCase {
    const char* name;
    QString first;
    QString last;
    bool firstLabel;
    bool lastLabel;
    // The field expected to hold the focus afterwards: the first missing one in reading order.
    QString focus;
};

class TeamsMissingName : public TeamsPageTest, public testing::WithParamInterface<MissingNameCase> {};

TEST_P(TeamsMissingName, ShowsWhatIsMissingAndStoresNothing) {
    const MissingNameCase& c = GetParam();
    openYankees();
    typeNames(c.first, c.last);
    press(QStringLiteral("addButton"));

    EXPECT_EQ(shown("firstNameErrorLabel"), c.firstLabel);
    EXPECT_EQ(shown("lastNameErrorLabel"), c.lastLabel);
    EXPECT_EQ(focused(), c.focus);
    EXPECT_EQ(field("firstNameField")->text(), c.first);
    EXPECT_EQ(field("lastNameField")->text(), c.last);
    EXPECT_EQ(names(), yankeesByLastName);
    // Neither the loaded list nor the main context gains a player: both stay at 9.
    EXPECT_EQ(loadedPlayers.size(), 9u);
    EXPECT_EQ(managedContext->count(FetchRequest(QStringLiteral("Player"))), 9);
}

// Both names missing puts the focus in the first-name field, the first in reading order.
const MissingNameCase missingNameCases[] = {
    {"Both", "", "", true, true, "firstNameField"},
    {"Last", "Zed", "", false, true, "lastNameField"},
    {"First", "", "Adams", true, false, "firstNameField"},
};

INSTANTIATE_TEST_SUITE_P(Names, TeamsMissingName, testing::ValuesIn(missingNameCases),
                         [](const testing::TestParamInfo<MissingNameCase>& info) {
                             return std::string(info.param.name);
                         });

TEST_F(TeamsPageTest, AddAppendsThePlayerAndLeavesTheSaveToLeaving) {
    const League l = openYankees();
    // Sorting by pitcher first shows that the new row is appended last rather than placed by the
    // sort.
    clickHeader(QStringLiteral("pitcherID"));
    typeNames(QStringLiteral("Zed"), QStringLiteral("Adams"));
    press(QStringLiteral("pitcherCheckBox"));
    press(QStringLiteral("addButton"));

    // Last row whatever the order, until the next sort.
    EXPECT_EQ(names().last(), QStringLiteral("Zed Adams"));
    EXPECT_EQ(markOf(QStringLiteral("pitcherID"), QStringLiteral("Zed Adams")), QStringLiteral("✓"));
    EXPECT_EQ(field("firstNameField")->text(), QString());
    EXPECT_EQ(field("lastNameField")->text(), QString());
    EXPECT_EQ(focused(), QStringLiteral("firstNameField"));
    // After Add the names are cleared but the pitcher box stays on, ready for the next player.
    EXPECT_TRUE(on("pitcherCheckBox"));
    EXPECT_TRUE(enabled("addButton"));
    expectPlayerRowsParallel();
    const PlayerPtr added = loadedPlayer(QStringLiteral("Adams"));
    ASSERT_NE(added, nullptr);
    EXPECT_EQ(added->teamID, l.yankees->ID);
    EXPECT_EQ(added->seasonID, l.s1927->ID);
    // 36 characters, the length of a UUID written in hyphenated form.
    EXPECT_EQ(added->ID.size(), 36);
    EXPECT_EQ(playerInFile(added->ID), nullptr) << "Add does not save";

    // Leaving saves; the reload then sorts by last name, which puts "Adams" first.
    reopen();
    chooseItem(QStringLiteral("teamPopup"), yankeesItem);
    EXPECT_EQ(names().first(), QStringLiteral("Zed Adams"));
    const PlayerPtr stored = loadedPlayer(QStringLiteral("Adams"));
    ASSERT_NE(stored, nullptr);
    EXPECT_EQ(stored->ID, added->ID);
    EXPECT_EQ(stored->pitcher, 1);
    // The active box was never pressed, so the player is stored inactive.
    EXPECT_EQ(stored->active, 0);
    EXPECT_EQ(stored->teamID, l.yankees->ID);
}

TEST_F(TeamsPageTest, AFirstNameOfBlanksIsAName) {
    openYankees();
    typeNames(QStringLiteral("  "), QStringLiteral("Miller"));
    press(QStringLiteral("addButton"));
    EXPECT_FALSE(shown("firstNameErrorLabel"));
    // Two blanks, the separating space and the last name: "   Miller".
    EXPECT_EQ(names().last(), QStringLiteral("   Miller"));
}

TEST_F(TeamsPageTest, AddRefusesADuplicateHoweverItIsReached) {
    openYankees();
    typeNames(QStringLiteral("John"), QStringLiteral("Smith"));
    ASSERT_FALSE(enabled("addButton"));

    // Called directly with the button off: the action itself must refuse the duplicate and leave
    // the fields and the label as they were.
    page->addButtonClicked();

    EXPECT_EQ(names(), yankeesByLastName);
    EXPECT_EQ(loadedPlayers.size(), 9u);
    EXPECT_EQ(field("firstNameField")->text(), QStringLiteral("John"));
    EXPECT_EQ(field("lastNameField")->text(), QStringLiteral("Smith"));
    EXPECT_FALSE(enabled("addButton"));
    EXPECT_TRUE(shown("duplicateNameLabel"));
}

// ---------------------------------------------------------------------------------------------
// Updating

TEST_F(TeamsPageTest, TheDotFollowsEachChangeAgainstTheRememberedValues) {
    openYankees();
    clickPlayer(QStringLiteral("John Smith"));

    // The dot compares the fields with the values remembered when the row was chosen, so typing
    // the original text back hides it again.
    type(QStringLiteral("lastNameField"), QStringLiteral("Smithers"));
    EXPECT_TRUE(shown("updateDot"));
    EXPECT_TRUE(enabled("updateButton"));
    EXPECT_FALSE(enabled("addButton"));

    type(QStringLiteral("lastNameField"), QStringLiteral("Smith"));
    EXPECT_FALSE(shown("updateDot"));
    EXPECT_FALSE(enabled("updateButton"));

    press(QStringLiteral("pitcherCheckBox"));
    EXPECT_TRUE(shown("updateDot"));
    EXPECT_TRUE(enabled("updateButton"));
    press(QStringLiteral("pitcherCheckBox"));
    EXPECT_FALSE(shown("updateDot"));
    EXPECT_FALSE(enabled("updateButton"));

    press(QStringLiteral("activeCheckBox"));
    EXPECT_TRUE(shown("updateDot"));
    // Another row is remembered afresh: nothing differs there yet.
    clickPlayer(QStringLiteral("Bob Jones"));
    EXPECT_FALSE(shown("updateDot"));
    EXPECT_FALSE(enabled("updateButton"));
}

struct ForgottenChangeCase {
    const char* name;
    std::function<void(TeamsPageTest&)> leaveTheRow;
};

class TeamsForgottenChange : public TeamsPageTest, public testing::WithParamInterface<ForgottenChangeCase> {};

// Once the chosen row is gone, Update is off and the change can no longer be kept: no dot says otherwise.
TEST_P(TeamsForgottenChange, HidesTheDotWithTheRow) {
    openYankees();
    clickPlayer(QStringLiteral("John Smith"));
    type(QStringLiteral("lastNameField"), QStringLiteral("Smithers"));
    ASSERT_TRUE(shown("updateDot"));

    // Each case leaves the chosen row in its own way; Update and the dot must both be off
    // afterwards.
    GetParam().leaveTheRow(*this);

    EXPECT_FALSE(enabled("updateButton"));
    EXPECT_FALSE(shown("updateDot"));
}

INSTANTIATE_TEST_SUITE_P(
    Events, TeamsForgottenChange,
    testing::Values(
        ForgottenChangeCase{"AnotherTeam",
                            [](TeamsPageTest& t) { t.chooseItem("teamPopup", athleticsItem); }},
        ForgottenChangeCase{"TeamPlaceholder", [](TeamsPageTest& t) { t.chooseItem("teamPopup", 0); }},
        ForgottenChangeCase{"AnotherSeason", [](TeamsPageTest& t) { t.chooseItem("seasonPopup", 2); }},
        ForgottenChangeCase{"PageShownAgain",
                            [](TeamsPageTest& t) {
                                // Disappearing and appearing again, as when the user leaves the
                                // page and comes back.
                                t.page->viewWillDisappear();
                                t.page->viewWillAppear();
                            }}),
    [](const testing::TestParamInfo<ForgottenChangeCase>& info) { return std::string(info.param.name); });

TEST_F(TeamsPageTest, UpdateWritesThePlayerIntoHisOwnRow) {
    const League l = openYankees();
    clickPlayer(QStringLiteral("John Smith"));
    type(QStringLiteral("firstNameField"), QStringLiteral("Johnny"));
    press(QStringLiteral("pitcherCheckBox"));
    press(QStringLiteral("updateButton"));

    // The changed player is found by his new shown name, with his new pitcher mark.
    EXPECT_EQ(markOf(QStringLiteral("pitcherID"), QStringLiteral("Johnny Smith")), QStringLiteral("✓"));
    EXPECT_FALSE(shown("updateDot"));
    EXPECT_TRUE(playerFieldsDisabled());
    EXPECT_EQ(buttons(), (std::array<bool, 3>{false, false, false}));
    EXPECT_TRUE(enabled("seasonPopup"));
    EXPECT_TRUE(enabled("teamPopup"));
    // Update closes the row: the fields are off and every button is off, yet the typed text stays
    // in the field.
    EXPECT_EQ(field("firstNameField")->text(), QStringLiteral("Johnny"));
    // No row stays chosen, so choosing one again goes on.
    clickPlayer(QStringLiteral("Johnny Smith"));
    EXPECT_EQ(buttons(), (std::array<bool, 3>{false, false, true}));

    // Leaving saves; the reload shows the change kept under the same ID, with the other players
    // untouched.
    reopen();
    const PlayerPtr stored = loadedPlayer(QStringLiteral("Smith"));
    ASSERT_NE(stored, nullptr);
    EXPECT_EQ(stored->ID, l.smith->ID);
    EXPECT_EQ(stored->firstName, QStringLiteral("Johnny"));
    EXPECT_EQ(stored->pitcher, 1);
    EXPECT_EQ(stored->active, 1);
    EXPECT_EQ(loadedPlayer(QStringLiteral("Jones"))->firstName, QStringLiteral("Bob"));
}

class TeamsMissingNameOnUpdate : public TeamsPageTest, public testing::WithParamInterface<MissingNameCase> {};

// A player without a name could no longer be told apart in any list: Update refuses it as Add does.
TEST_P(TeamsMissingNameOnUpdate, ShowsWhatIsMissingAndStoresNothing) {
    const MissingNameCase& c = GetParam();
    const League l = openYankees();
    clickPlayer(QStringLiteral("John Smith"));
    typeNames(c.first, c.last);
    // Names emptied differ from the remembered ones, so Update is on and the refusal must come
    // from the action itself.
    ASSERT_TRUE(enabled("updateButton"));
    press(QStringLiteral("updateButton"));

    EXPECT_EQ(shown("firstNameErrorLabel"), c.firstLabel);
    EXPECT_EQ(shown("lastNameErrorLabel"), c.lastLabel);
    EXPECT_EQ(focused(), c.focus);
    EXPECT_EQ(field("firstNameField")->text(), c.first);
    EXPECT_EQ(field("lastNameField")->text(), c.last);
    // The row stays chosen with its change pending, for the user to mend.
    EXPECT_TRUE(shown("updateDot"));
    EXPECT_TRUE(playerFieldsEnabled());
    EXPECT_EQ(names(), yankeesByLastName);
    // Leaving saves, yet the stored names are unchanged, so the refused update never reached the
    // player.
    reopen();
    const PlayerPtr stored = loadedPlayerWithID(l.smith->ID);
    ASSERT_NE(stored, nullptr);
    EXPECT_EQ(stored->firstName, QStringLiteral("John"));
    EXPECT_EQ(stored->lastName, QStringLiteral("Smith"));
}

INSTANTIATE_TEST_SUITE_P(Names, TeamsMissingNameOnUpdate, testing::ValuesIn(missingNameCases),
                         [](const testing::TestParamInfo<MissingNameCase>& info) {
                             return std::string(info.param.name);
                         });

struct UpdateNameCase {
    const char* name;
    QString first;
    QString last;
    bool kept; // Update is on and keeps the names
};

class TeamsDuplicateNameOnUpdate : public TeamsPageTest,
                                   public testing::WithParamInterface<UpdateNameCase> {};

// John Smith renamed as another player of the team: refused as Add refuses that name, even when the
// action is reached with the button off.
TEST_P(TeamsDuplicateNameOnUpdate, OnlyAnotherPlayerWithBothNamesRefusesIt) {
    const UpdateNameCase& c = GetParam();
    const League l = openYankees();
    clickPlayer(QStringLiteral("John Smith"));
    typeNames(c.first, c.last);
    EXPECT_TRUE(shown("updateDot"));
    EXPECT_EQ(enabled("updateButton"), c.kept);
    EXPECT_EQ(shown("duplicateNameLabel"), !c.kept);

    // Called whatever the button's state, so the action is checked on its own.
    page->updateButtonClicked();

    const PlayerPtr smith = loadedPlayerWithID(l.smith->ID);
    ASSERT_NE(smith, nullptr);
    EXPECT_EQ(smith->firstName, c.kept ? c.first : QStringLiteral("John"));
    EXPECT_EQ(smith->lastName, c.kept ? c.last : QStringLiteral("Smith"));
    // A refused update keeps the row open for mending; a kept one closes it, with Update off in
    // both cases.
    EXPECT_EQ(playerFieldsEnabled(), !c.kept);
    EXPECT_FALSE(enabled("updateButton"));
    if (!c.kept) {
        EXPECT_EQ(field("firstNameField")->text(), c.first);
        EXPECT_EQ(field("lastNameField")->text(), c.last);
        EXPECT_EQ(names(), yankeesByLastName);
    }
}

// His own names, or names taken from two other players, are no duplicate; only one other player of
// the team with both names refuses the update.
INSTANTIATE_TEST_SUITE_P(
    Names, TeamsDuplicateNameOnUpdate,
    testing::Values(UpdateNameCase{"BothNamesOfAnotherPlayer", "Bob", "Jones", false},
                    UpdateNameCase{"CanonicalSpellingOfAnotherPlayer", QString::fromUtf16(u"Jose\u0301"),
                                   QString::fromUtf16(u"Pe\u0301rez"), false},
                    UpdateNameCase{"NamesOfTwoPlayers", "Walt", "Jones", true},
                    UpdateNameCase{"HisOwnLastName", "Johnny", "Smith", true},
                    UpdateNameCase{"PlayerOfAnotherTeam", "Sam", "Sox", true}),
    [](const testing::TestParamInfo<UpdateNameCase>& info) { return std::string(info.param.name); });

TEST_F(TeamsPageTest, UpdateOfAFlagAloneKeepsThePlayersOwnName) {
    const League l = openYankees();
    clickPlayer(QStringLiteral("John Smith"));
    press(QStringLiteral("pitcherCheckBox"));
    // Only a flag changed, and his unchanged names do not count as a duplicate of himself.
    press(QStringLiteral("updateButton"));
    EXPECT_EQ(loadedPlayerWithID(l.smith->ID)->pitcher, 1);
    EXPECT_FALSE(shown("firstNameErrorLabel"));
    EXPECT_TRUE(playerFieldsDisabled());
}

TEST_F(TeamsPageTest, DeactivatingAPlayerClearsHisActiveMark) {
    openYankees();
    clickPlayer(QStringLiteral("Bob Jones"));
    press(QStringLiteral("activeCheckBox"));
    press(QStringLiteral("updateButton"));
    // Clearing active removes the check mark at once and, after reopening, in the stored data,
    // while the pitcher mark stays.
    EXPECT_EQ(markOf(QStringLiteral("activeID"), QStringLiteral("Bob Jones")), QString());

    reopen();
    chooseItem(QStringLiteral("teamPopup"), yankeesItem);
    EXPECT_EQ(markOf(QStringLiteral("activeID"), QStringLiteral("Bob Jones")), QString());
    EXPECT_EQ(markOf(QStringLiteral("pitcherID"), QStringLiteral("Bob Jones")), QStringLiteral("✓"));
    EXPECT_EQ(loadedPlayer(QStringLiteral("Jones"))->active, 0);
}

// ---------------------------------------------------------------------------------------------
// Deleting

TEST_F(TeamsPageTest, NoInTheConfirmationKeepsThePlayer) {
    openYankees();
    clickPlayer(QStringLiteral("John Smith"));
    // Answer 1 is "No": the question is asked once and nothing is deleted.
    deleteAnswering(1);

    ASSERT_EQ(Alerts::shown().size(), 1);
    EXPECT_EQ(Alerts::shown().first().question.message, QStringLiteral("Warning"));
    EXPECT_EQ(Alerts::shown().first().question.informative,
              QStringLiteral("Are you sure you want to delete the player John Smith?"));
    EXPECT_EQ(Alerts::shown().first().question.buttons, (QStringList{"Yes", "No"}));
    EXPECT_EQ(names(), yankeesByLastName);
    EXPECT_NE(loadedPlayer(QStringLiteral("Smith")), nullptr);
    // The row stays chosen, so Delete stays on.
    EXPECT_EQ(buttons(), (std::array<bool, 3>{false, false, true}));
}

TEST_F(TeamsPageTest, UpdateAndDeleteIgnoreARowOutsideTheList) {
    openYankees();
    // -1, 5 (one past the last of the five rows) and 99 are all outside the list; no question is
    // asked and nothing changes, though "Yes" is primed each time.
    for (const int row : {-1, 5, 99}) {
        page->selectedRowPlayer = row;
        page->updateButtonClicked();
        Alerts::primeAnswer(0);
        page->deleteButtonClicked();
        EXPECT_TRUE(Alerts::shown().isEmpty()) << row;
        // Cleared so each row starts with no alerts shown and no primed answer left.
        Alerts::clearScript();
    }
    EXPECT_EQ(names(), yankeesByLastName);
    EXPECT_EQ(loadedPlayers.size(), 9u);
    EXPECT_EQ(loadedPlayer(QStringLiteral("Smith"))->firstName, QStringLiteral("John"));
}

// A damaged store holds a second Yankee under Smith's ID: deleting him takes his own row, and Smith
// stays, in the table and in the store.
TEST_F(TeamsPageTest, DeletingAPlayerTakesOnlyHimWhenAnotherPlayerSharesHisID) {
    const League l = storeLeague();
    // A copy of smith, ID included.
    auto twin = std::make_shared<Player>(*l.smith);
    // Cleared so the save makes a row of its own instead of writing into smith's.
    twin->row = nullptr;
    twin->lastName = QStringLiteral("Twin");
    globalDatabase.SavePlayerCD(twin);
    UserDefaults::setInteger(QStringLiteral("SaveSeason"), 1);
    UserDefaults::setInteger(QStringLiteral("Season"), 1);
    relaunch();
    openPage();
    chooseItem(QStringLiteral("teamPopup"), yankeesItem);
    ASSERT_TRUE(names().contains(QStringLiteral("John Twin")));

    clickPlayer(QStringLiteral("John Twin"));
    deleteAnswering(0);
    EXPECT_TRUE(names().contains(QStringLiteral("John Smith")));
    EXPECT_FALSE(names().contains(QStringLiteral("John Twin")));
    expectPlayerRowsParallel();
    // Leaving saves; the file must then hold one player row with that ID, and it is smith's.
    page->viewWillDisappear();

    const auto rows = rowsInFile(QStringLiteral("Player"), QStringLiteral("id"), l.smith->ID);
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0]->stringValue("last_name"), QStringLiteral("Smith"));
}

TEST_F(TeamsPageTest, DeletingAPlayerWithoutGameDataLeavesTheSaveToLeaving) {
    const League l = openYankees();
    clickPlayer(QStringLiteral("John Smith"));
    // A player without game data is only dropped from the loaded data; the file keeps him until
    // the page is left.
    deleteAnswering(0);

    // Nothing of the deleted player stays in the fields.
    EXPECT_EQ(field("firstNameField")->text(), QString());
    EXPECT_EQ(field("lastNameField")->text(), QString());
    EXPECT_FALSE(on("pitcherCheckBox"));
    EXPECT_FALSE(on("activeCheckBox"));
    EXPECT_EQ(names(), (QStringList{"Walt Hurler", "Bob Jones", "José Pérez", "Hans de Vries"}));
    EXPECT_EQ(loadedPlayer(QStringLiteral("Smith")), nullptr);
    expectPlayerRowsParallel();
    EXPECT_TRUE(playerFieldsDisabled());
    EXPECT_EQ(buttons(), (std::array<bool, 3>{false, false, false}));
    EXPECT_TRUE(enabled("seasonPopup"));
    EXPECT_TRUE(enabled("teamPopup"));
    EXPECT_NE(playerInFile(l.smith->ID), nullptr);

    reopen();
    EXPECT_EQ(loadedPlayer(QStringLiteral("Smith")), nullptr);
    EXPECT_EQ(playerInFile(l.smith->ID), nullptr);
}

// Three games of the Yankees and the Athletics: Jones pitched and hit alone in game 1, won game 2
// with de Vries in relief against Mack, and had no part in game 3.
class TeamsPlayerDeletion : public TeamsPageTest {
public:
    // One pitcher's line: runs allowed and the win and loss flags as stored.
    struct PitchingLine {
        PlayerPtr player;
        TeamPtr team;
        TeamPtr opponent;
        qint64 runs;
        qint64 win;
        qint64 loss;
    };

    // A game at the Yankees' park; stored once its result is set.
    static GamePtr newGame(const League& l, qint64 number) {
        // Not saved here; storeWithResult saves it once the result is set.
        auto game = std::make_shared<Game>();
        game->seasonID = l.s1927->ID;
        game->game_number = number;
        game->date = openingDay.addDays(number);
        game->homeID = l.yankees->ID;
        game->visitorID = l.athletics->ID;
        return game;
    }
    // Every line gets 3 innings and as many earned runs as runs allowed.
    static void storePitching(const GamePtr& game, const PitchingLine& p) {
        auto line = lineInGame<PitcherGame>(game);
        line->playerID = p.player->ID;
        line->teamID = p.team->ID;
        line->opponentID = p.opponent->ID;
        line->seasonID = game->seasonID;
        line->ip = 3;
        line->r = p.runs;
        line->er = p.runs;
        line->w = p.win;
        line->l = p.loss;
        globalDatabase.SavePitchingGameCD(line);
    }
    // Every line gets 4 at-bats and 2 hits; only the runs vary.
    static void storeHitting(const GamePtr& game, const PlayerPtr& player, const TeamPtr& team,
                             const TeamPtr& opponent, qint64 runs = 0) {
        auto line = lineInGame<HitterGame>(game);
        line->playerID = player->ID;
        line->teamID = team->ID;
        line->opponentID = opponent->ID;
        line->seasonID = game->seasonID;
        line->ab = 4;
        line->h = 2;
        line->r = runs;
        globalDatabase.SaveHittingGameCD(line);
    }
    static void storeBoxScoreRow(const GamePtr& game, const PlayerPtr& player, const TeamPtr& team) {
        auto row = std::make_shared<BoxScore>();
        row->seasonID = game->seasonID;
        row->gameID = game->ID;
        row->teamID = team->ID;
        row->playerID = player->ID;
        row->position = QStringLiteral("P");
        row->pitcher_flag = true;
        globalDatabase.SaveBoxScoreCD(row);
    }
    // The winner's score is written as the home score because newGame always makes l.yankees the
    // home team and every call here passes them as winner. A null pitcher is stored as kUndefined.
    static void storeWithResult(const GamePtr& game, const TeamPtr& winner, const TeamPtr& loser,
                                qint64 winnerScore, qint64 loserScore, const PlayerPtr& wPitcher,
                                const PlayerPtr& lPitcher) {
        game->winnerID = winner->ID;
        game->loserID = loser->ID;
        game->winner_score = winnerScore;
        game->loser_score = loserScore;
        game->home_score = winnerScore;
        game->visitor_score = loserScore;
        game->wPitcherID = wPitcher ? wPitcher->ID : kUndefined;
        game->lPitcherID = lPitcher ? lPitcher->ID : kUndefined;
        globalDatabase.SaveGameCD(game);
    }

    void SetUp() override {
        // The base SetUp must run first, since it sets up the store the league is saved into.
        TeamsPageTest::SetUp();
        l = storeLeague();
        // Set by the subclass constructor, which runs before SetUp.
        if (scheduled)
            l.s1927->row->setValue(QStringLiteral("schedule_filename"), QStringLiteral("1927SKED.TXT"));
        game1 = newGame(l, 1);
        // Game 1: jones alone, pitching and hitting, with a box-score row, and the winning pitcher
        // of a 0 to 0 result.
        storePitching(game1, {l.jones, l.yankees, l.athletics, 0, 1, 0});
        storeHitting(game1, l.jones, l.yankees, l.athletics);
        storeBoxScoreRow(game1, l.jones, l.yankees);
        storeWithResult(game1, l.yankees, l.athletics, 0, 0, l.jones, nullptr);

        game2 = newGame(l, 2);
        // Game 2: jones allows 2 and deVries 1, so the stored loss is 2 + 1 = 3; mack allows 5,
        // the runs smith scores.
        storePitching(game2, {l.jones, l.yankees, l.athletics, 2, 1, 0});
        storePitching(game2, {l.deVries, l.yankees, l.athletics, 1, 0, 0});
        storePitching(game2, {l.mack, l.athletics, l.yankees, 5, 0, 1});
        storeHitting(game2, l.smith, l.yankees, l.athletics, 5);
        storeBoxScoreRow(game2, l.jones, l.yankees);
        storeBoxScoreRow(game2, l.mack, l.athletics);
        storeWithResult(game2, l.yankees, l.athletics, 5, 3, l.jones, l.mack);

        // Stored with a result its lines would not give, to show that only Jones's games are derived.
        game3 = newGame(l, 3);
        storePitching(game3, {l.mack, l.athletics, l.yankees, 0, 1, 0});
        storeHitting(game3, l.smith, l.yankees, l.athletics);
        storeWithResult(game3, l.yankees, l.athletics, 4, 0, nullptr, nullptr);

        UserDefaults::setInteger(QStringLiteral("SaveSeason"), 1);
        UserDefaults::setInteger(QStringLiteral("Season"), 1);
        // Saves everything to the file before the page opens on it.
        relaunch();
        openPage();
        // The deletion tests start with the Yankees shown and no row chosen.
        chooseItem(QStringLiteral("teamPopup"), yankeesItem);
    }

    ManagedObjectPtr gameInFile(const GamePtr& game) {
        const auto rows = rowsInFile(QStringLiteral("Game"), QStringLiteral("id"), game->ID);
        return rows.empty() ? nullptr : rows.front();
    }
    qint64 linesInFile(const QString& key, const QString& value) {
        // Sums the hitting and pitching lines that match the key, for one count of both.
        return static_cast<qint64>(rowsInFile(QStringLiteral("HittingGame"), key, value).size() +
                                   rowsInFile(QStringLiteral("PitchingGame"), key, value).size());
    }

    // Set only by the subclass, before SetUp stores the season.
    bool scheduled = false; // the season's games come from an imported schedule
    League l;
    GamePtr game1;
    GamePtr game2;
    GamePtr game3;
};

class TeamsPlayerDeletionInScheduledSeason : public TeamsPlayerDeletion {
public:
    // Runs before SetUp, so the season is stored with its schedule file.
    TeamsPlayerDeletionInScheduledSeason() { scheduled = true; }
};

TEST_F(TeamsPlayerDeletion, RemovesHisLinesAndBoxScoreRowsAndSettlesHisGames) {
    clickPlayer(QStringLiteral("Bob Jones"));
    deleteAnswering(0);

    EXPECT_EQ(names(), (QStringList{"Walt Hurler", "José Pérez", "John Smith", "Hans de Vries"}));
    EXPECT_EQ(loadedPlayer(QStringLiteral("Jones")), nullptr);
    expectPlayerRowsParallel();
    // The page still works on the season it shows.
    EXPECT_EQ(currentSeasonID, l.s1927->ID);
    EXPECT_EQ(currentTeamID, l.yankees->ID);
    for (const PitcherGamePtr& line : loadedPitcherGames)
        EXPECT_NE(line->playerID, l.jones->ID);
    // The games this deletion settles are not left marked as changed.
    EXPECT_TRUE(changedGameIDs.isEmpty());

    // Saved at once: the player had box-score rows and lines.
    EXPECT_EQ(playerInFile(l.jones->ID), nullptr);
    EXPECT_EQ(linesInFile(QStringLiteral("player_id"), l.jones->ID), 0);
    EXPECT_TRUE(rowsInFile(QStringLiteral("BoxScore"), QStringLiteral("player_id"), l.jones->ID).empty());
    EXPECT_EQ(rowsInFile(QStringLiteral("BoxScore"), QStringLiteral("player_id"), l.mack->ID).size(), 1u);

    // Game 1 had only his lines: it is gone.
    EXPECT_EQ(gameInFile(game1), nullptr);
    // Game 2 is derived from the lines left: de Vries allowed one run, Mack still lost.
    const ManagedObjectPtr second = gameInFile(game2);
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(second->stringValue(QStringLiteral("winner_id")), l.yankees->ID);
    EXPECT_EQ(second->stringValue(QStringLiteral("loser_id")), l.athletics->ID);
    EXPECT_EQ(second->stringValue(QStringLiteral("w_pitcher_id")), kUndefined);
    EXPECT_EQ(second->stringValue(QStringLiteral("l_pitcher_id")), l.mack->ID);
    // Only deVries's 1 run allowed is left, so the loser's (visitor's) score drops from 3 to 1;
    // the winner's 5 still comes from mack's line.
    EXPECT_EQ(second->intValue(QStringLiteral("loser_score")), 1);
    EXPECT_EQ(second->intValue(QStringLiteral("visitor_score")), 1);
    EXPECT_EQ(second->intValue(QStringLiteral("winner_score")), 5);
    // Three lines are left in game 2: the pitching lines of deVries and mack and smith's hitting
    // line.
    EXPECT_EQ(linesInFile(QStringLiteral("game_id"), game2->ID), 3);
    // Game 3 was not his and keeps its stored result.
    const ManagedObjectPtr third = gameInFile(game3);
    ASSERT_NE(third, nullptr);
    EXPECT_EQ(third->stringValue(QStringLiteral("winner_id")), l.yankees->ID);
    EXPECT_EQ(third->intValue(QStringLiteral("winner_score")), 4);

    reopen();
    chooseItem(QStringLiteral("teamPopup"), yankeesItem);
    EXPECT_EQ(names(), (QStringList{"Walt Hurler", "José Pérez", "John Smith", "Hans de Vries"}));
}

// The question counts what goes with the player: his lines and box-score rows, whatever their team.
TEST_F(TeamsPlayerDeletion, QuestionNamesThePlayerAndCountsWhatGoesWithHim) {
    // jones has 1 hitting line (game 1), 2 pitching lines (games 1 and 2) and 2 box-score rows;
    // smith has 2 hitting lines (games 2 and 3); hurler has none, so the question names him alone.
    // A count of 1 takes the singular.
    const std::pair<const char*, const char*> cases[] = {
        {"Bob Jones", "Are you sure you want to delete the player Bob Jones and their 1 hitting line, 2 "
                      "pitching lines and 2 box-score rows?"},
        {"John Smith", "Are you sure you want to delete the player John Smith and their 2 hitting lines?"},
        {"Walt Hurler", "Are you sure you want to delete the player Walt Hurler?"},
    };
    for (const auto& [name, informative] : cases) {
        clickPlayer(QString::fromUtf8(name));
        // Clears earlier alerts so the check below sees only this question.
        Alerts::clearScript();
        deleteAnswering(1);
        ASSERT_EQ(Alerts::shown().size(), 1) << name;
        EXPECT_EQ(Alerts::shown().first().question.informative, QString::fromUtf8(informative));
        EXPECT_EQ(Alerts::shown().first().question.buttons, (QStringList{"Yes", "No"}));
    }
    EXPECT_EQ(names().size(), 5);
    // Every answer was "No": all five players and jones's 3 lines remain.
    EXPECT_EQ(linesInFile(QStringLiteral("player_id"), l.jones->ID), 3);
}

// A game another page marked as changed is that page's to settle: deleting a player leaves it marked.
TEST_F(TeamsPlayerDeletion, LeavesOtherChangedGamesMarked) {
    // A fresh ID that belongs to no stored game.
    const QString markedElsewhere = newRecordID();
    changedGameIDs.insert(markedElsewhere);
    clickPlayer(QStringLiteral("Bob Jones"));
    deleteAnswering(0);

    EXPECT_EQ(changedGameIDs, QSet<QString>{markedElsewhere});
    EXPECT_EQ(gameInFile(game1), nullptr);
}

TEST_F(TeamsPlayerDeletion, ALosingPitcherOfRecordIsDroppedAsWell) {
    // mack plays for the athletics, so their team item must be chosen before his row can be.
    chooseItem(QStringLiteral("teamPopup"), athleticsItem);
    clickPlayer(QStringLiteral("Lou Mack"));
    deleteAnswering(0);

    // Game 2 keeps Jones's win; game 3, whose only pitching line was Mack's, keeps Smith's hitting line.
    const ManagedObjectPtr second = gameInFile(game2);
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(second->stringValue(QStringLiteral("w_pitcher_id")), l.jones->ID);
    EXPECT_EQ(second->stringValue(QStringLiteral("l_pitcher_id")), kUndefined);
    EXPECT_EQ(second->stringValue(QStringLiteral("winner_id")), l.yankees->ID);
    // No Athletics pitching line is left: the Yankees' own hitters' five runs are their score.
    EXPECT_EQ(second->intValue(QStringLiteral("winner_score")), 5);
    EXPECT_EQ(second->intValue(QStringLiteral("home_score")), 5);
    EXPECT_EQ(second->intValue(QStringLiteral("loser_score")), 3); // Jones 2, de Vries 1
    EXPECT_EQ(second->intValue(QStringLiteral("visitor_score")), 3);
    EXPECT_NE(gameInFile(game3), nullptr);
    // Game 1 had no line of mack's and stays untouched.
    EXPECT_NE(gameInFile(game1), nullptr);
    EXPECT_EQ(linesInFile(QStringLiteral("player_id"), l.mack->ID), 0);
}

// A scheduled game stays in the schedule when its last lines go: unplayed, in its place, for both clubs.
TEST_F(TeamsPlayerDeletionInScheduledSeason, KeepsAGameLeftWithoutLinesUnplayed) {
    clickPlayer(QStringLiteral("Bob Jones"));
    deleteAnswering(0);

    // All three games of the season remain, game 1 among them.
    EXPECT_EQ(rowsInFile(QStringLiteral("Game"), QStringLiteral("season_id"), l.s1927->ID).size(), 3u);
    const ManagedObjectPtr first = gameInFile(game1);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->intValue(QStringLiteral("game_number")), 1);
    // Game 1 keeps its number, date and clubs, with undefined winner, loser and pitchers and zero
    // scores.
    EXPECT_EQ(first->dateValue(QStringLiteral("date")), openingDay.addDays(1));
    EXPECT_EQ(first->stringValue(QStringLiteral("home_id")), l.yankees->ID);
    EXPECT_EQ(first->stringValue(QStringLiteral("visitor_id")), l.athletics->ID);
    for (const char* key : {"winner_id", "loser_id", "w_pitcher_id", "l_pitcher_id"})
        EXPECT_EQ(first->stringValue(QString::fromLatin1(key)), kUndefined) << key;
    for (const char* key : {"home_score", "visitor_score", "winner_score", "loser_score"})
        EXPECT_EQ(first->intValue(QString::fromLatin1(key)), 0) << key;
    EXPECT_EQ(linesInFile(QStringLiteral("game_id"), game1->ID), 0);
    // The game both clubs played is derived from the lines left, as in a season without a schedule.
    const ManagedObjectPtr second = gameInFile(game2);
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(second->stringValue(QStringLiteral("winner_id")), l.yankees->ID);
    EXPECT_EQ(second->stringValue(QStringLiteral("l_pitcher_id")), l.mack->ID);
    EXPECT_EQ(second->intValue(QStringLiteral("winner_score")), 5);
    EXPECT_EQ(second->intValue(QStringLiteral("loser_score")), 1);
    EXPECT_TRUE(changedGameIDs.isEmpty());

    reopen();
    // After saving and reloading, the emptied game is still in the file.
    EXPECT_NE(gameInFile(game1), nullptr);
}

struct RowActionCase {
    const char* name;
    std::function<void(TeamsPageTest&)> act; // on the chosen row of John Smith
};

class TeamsFocusAfterRowAction : public TeamsPageTest, public testing::WithParamInterface<RowActionCase> {};

// As in the program's window, the page sits beside a menu that takes the focus: when the focused
// button goes off, the focus must not leave the page for the menu (nor rest on Delete on its way).
TEST_P(TeamsFocusAfterRowAction, StaysOnThePageInTheTable) {
    openYankees();
    QWidget window;
    // A focusable list beside the page, to which the focus could move when the focused button goes
    // off.
    auto* menu = new QListWidget(&window);
    menu->setObjectName(QStringLiteral("menu"));
    menu->addItems({QStringLiteral("Seasons"), QStringLiteral("Teams")});
    auto* layout = new QHBoxLayout(&window);
    layout->addWidget(menu);
    // The window is made the page's parent so the two share one focus chain.
    page->setParent(&window);
    layout->addWidget(page.get());
    window.resize(1400, 800);
    window.show();
    clickPlayer(QStringLiteral("John Smith"));

    GetParam().act(*this);

    const QWidget* focus = window.focusWidget();
    EXPECT_NE(focus, nullptr);
    EXPECT_EQ(focus ? focus->objectName() : QString(), QStringLiteral("playerTable"));
    // The page belongs to the fixture, not to this window.
    layout->removeWidget(page.get());
    page->setParent(nullptr);
}

INSTANTIATE_TEST_SUITE_P(
    Actions, TeamsFocusAfterRowAction,
    testing::Values(RowActionCase{"Update",
                                  [](TeamsPageTest& t) {
                                      t.type("firstNameField", "Johnny");
                                      t.press("updateButton");
                                  }},
                    RowActionCase{"Delete", [](TeamsPageTest& t) { t.deleteAnswering(0); }}),
    [](const testing::TestParamInfo<RowActionCase>& info) { return std::string(info.param.name); });

// ---------------------------------------------------------------------------------------------
// The page in the program

TEST_F(TeamsPageTest, TheMenuBuildsTheTeamsPage) {
    // The test expects the menu's factory to build a TeamsViewController with the identifier
    // "TeamsID".
    std::unique_ptr<Page> made(makePage(4, nullptr));
    ASSERT_NE(dynamic_cast<TeamsViewController*>(made.get()), nullptr);
    EXPECT_EQ(made->identifier(), QStringLiteral("TeamsID"));
}

TEST_F(TeamsPageTest, TheKeyboardReachesEveryControlInReadingOrder) {
    openYankees();
    const QStringList expected = {"seasonPopup",   "teamPopup",       "playerTable",    "firstNameField",
                                  "lastNameField", "pitcherCheckBox", "activeCheckBox", "addButton"};
    // The walk starts on the season popup; each Tab is sent to whichever widget holds the focus at
    // that moment.
    popup(QStringLiteral("seasonPopup"))->setFocus();
    QStringList reached{focused()};
    for (qsizetype i = 1; i < expected.size(); ++i) {
        QTest::keyClick(page->focusWidget(), Qt::Key_Tab);
        reached.append(focused());
    }
    // Update and Delete are off with no row chosen, so Tab passes them by; passing through the table
    // chooses no player.
    EXPECT_EQ(reached, expected);
    // Passing through the table chooses no row, which is why Update and Delete stay off and out of
    // the chain.
    EXPECT_EQ(page->selectedRowPlayer, -1);
}

} // namespace
