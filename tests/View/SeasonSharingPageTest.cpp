/*
 * Drives the Top Five, Leaderboard and Data Scaling pages against a store holding two seasons and
 * checks how their season loads behave. One group checks that each page loads a season through its
 * own controls without touching the app-wide loaded lists. Another checks that pages on one season
 * are handed the same records object until the store changes, and that leaving a page releases it.
 * The last group checks that a second choice made during a load is what ends up shown. The
 * fixture's own page is Top Five, while the leaderboard and scaling pages are opened on demand and
 * go through show and revisit, which call the view lifecycle steps in the order a window would.
 */
#include "DataScalingViewController.h"
#include "LeaderboardViewController.h"
#include "StorePageFixture.h"
#include "StoredTestLeague.h"
#include "Support/QStringPrinter.h"
#include "TestLeague.h"
#include "TopFiveViewController.h"
#include "UserDefaults.h"

#include <QTableView>
#include <QTableWidget>
#include <functional>

namespace {

// The season loads of Top Five, Leaderboard and Data Scaling: rows taken on the main thread, records
// built on a worker and shared between the pages while the store is unchanged. Two seasons are stored:
// the two-league "1927" and a small "1951" whose one team, the Larks, has one hitter, Wren.
class SeasonSharingPageTest : public StorePageFixture<TopFiveViewController> {
public:
    SeasonSharingPageTest() : StorePageFixture({1280, 760}, StoreAtStart::SetUp) {}

    void SetUp() override {
        StorePageFixture::SetUp();
        storeTestLeague(TestLeague::twoLeagues());
        // "1951" gets two teams and one game in which Wren of the Larks has 30 at-bats and 9 hits;
        // the tests choosing popup index 2 expect it there, after "1927" at 1.
        TestLeague later(QStringLiteral("1951"));
        const TeamPtr larks = later.addTeam(QStringLiteral("Port Vale"), QStringLiteral("Larks"));
        const TeamPtr crows = later.addTeam(QStringLiteral("Elm Ford"), QStringLiteral("Crows"));
        const PlayerPtr wren = later.addPlayer(larks, QStringLiteral("Jo"), QStringLiteral("Wren"));
        later.addHitting(later.addGame(1, QDate(1951, 4, 17), larks, crows), wren, {.ab = 30, .h = 9});
        storeTestLeague(later);
        resetAppState();
        globalDatabase.RetrieveSeasonsCD();
        UserDefaults::setInteger(QStringLiteral("Style"), 0); // the leaderboard lists players
    }

    void TearDown() override {
        // The two extra pages are destroyed before the fixture's own teardown, so neither outlives
        // the store it reads from.
        leaderboard.reset();
        scaling.reset();
        StorePageFixture::TearDown();
    }

    // Each page brings back the stored season "1927" when `remembered`, or starts with none.
    static void rememberSeason(bool remembered) {
        // Popup index 1 is "1927"; with SaveSeason 0 the index stays stored but each page opens on
        // the placeholder, as the reselect cases in SeasonChooserTest expect.
        UserDefaults::setInteger(QStringLiteral("SaveSeason"), remembered ? 1 : 0);
        UserDefaults::setInteger(QStringLiteral("Season"), 1);
    }

    // Appearing is where a page starts its season load, so tests wait on the page's computation
    // after show.
    template <typename P> static void show(P& shown) {
        shown.resize(1280, 760);
        shown.loadViewIfNeeded();
        shown.viewWillAppear();
        shown.show();
        shown.viewDidAppear();
    }
    // Leaving and coming back makes the page load its season anew, which is how the tests make it
    // see a changed store.
    template <typename P> static void revisit(P& shown) {
        shown.viewWillDisappear();
        shown.hide();
        show(shown);
    }
    // Both waits keep the event loop running for up to ten seconds, so the worker's results are
    // delivered while waiting.
    static void waitFor(const BackgroundRun* run) { QTRY_VERIFY_WITH_TIMEOUT(!run->isRunning(), 10000); }
    static void waitFor(const LeaderboardViewController& shown) {
        QTRY_VERIFY_WITH_TIMEOUT(!shown.isLoading(), 10000);
    }

    LeaderboardViewController& openLeaderboard() {
        leaderboard = std::make_unique<LeaderboardViewController>();
        show(*leaderboard);
        return *leaderboard;
    }
    DataScalingViewController& openScaling() {
        scaling = std::make_unique<DataScalingViewController>();
        show(*scaling);
        return *scaling;
    }

    // Steps a popup of any page to the item, from the keyboard.
    static void choose(QWidget* root, const QString& name, int index) {
        QComboBox* box = control<QComboBox>(root, name);
        box->setFocus();
        while (box->currentIndex() < index)
            QTest::keyClick(box, Qt::Key_Down);
        while (box->currentIndex() > index)
            QTest::keyClick(box, Qt::Key_Up);
    }
    // Display text of one column, row by row; the Top Five tables hold names in column 0 and
    // values in column 1.
    static QStringList column(const QAbstractItemModel* model, int column = 0) {
        QStringList texts;
        for (int row = 0; row < model->rowCount(); ++row)
            texts << model->index(row, column).data().toString();
        return texts;
    }
    QStringList topFiveNames(int table) const {
        return column(control<QTableWidget>(page.get(), QStringLiteral("table%1").arg(table))->model());
    }
    QStringList topFiveValues(int table) const {
        return column(control<QTableWidget>(page.get(), QStringLiteral("table%1").arg(table))->model(), 1);
    }
    QStringList leaderNames() const {
        return column(control<QTableView>(leaderboard.get(), QStringLiteral("leadersTable"))->model());
    }
    QStringList scalingHitters() const {
        return column(control<QTableView>(scaling.get(), QStringLiteral("hitterTableView"))->model());
    }

    std::unique_ptr<LeaderboardViewController> leaderboard;
    std::unique_ptr<DataScalingViewController> scaling;
};

// ---- the app-wide lists ----

// What another page left in the app-wide lists: one record of each kind, not of any stored season.
struct LeftByAnotherPage {
    // Each list gets one new default record that no stored season could supply; the pointers are
    // kept to compare against later.
    LeftByAnotherPage() {
        loadedTeams = {std::make_shared<Team>()};
        loadedPlayers = {std::make_shared<Player>()};
        loadedHitterGames = {std::make_shared<HitterGame>()};
        loadedPitcherGames = {std::make_shared<PitcherGame>()};
        team = loadedTeams.front();
        player = loadedPlayers.front();
        hitting = loadedHitterGames.front();
        pitching = loadedPitcherGames.front();
    }
    // Compares shared pointers, so each list must still hold exactly its one original object;
    // reloading equal content would still fail.
    bool untouched() const {
        return loadedTeams == std::vector<TeamPtr>{team} && loadedPlayers == std::vector<PlayerPtr>{player} &&
               loadedHitterGames == std::vector<HitterGamePtr>{hitting} &&
               loadedPitcherGames == std::vector<PitcherGamePtr>{pitching};
    }
    TeamPtr team;
    PlayerPtr player;
    HitterGamePtr hitting;
    PitcherGamePtr pitching;
};

struct LoadCase {
    const char* page;
    // Opens the page without a season, then loads "1927" through its controls; gives what it shows.
    std::function<QStringList(SeasonSharingPageTest&, LeftByAnotherPage*&)> loadAndShow;
    QStringList expected;
};

void PrintTo(const LoadCase& c, std::ostream* out) {
    *out << c.page;
}

class SeasonLoadOfPage : public SeasonSharingPageTest, public testing::WithParamInterface<LoadCase> {};

const LoadCase loadCases[] = {
    {"TopFive",
     [](SeasonSharingPageTest& t, LeftByAnotherPage*& left) {
         t.openPage();
         // Made after the page has opened and before the load, so only the load is checked; it is
         // handed back through the reference because the lambda returns what the page shows.
         left = new LeftByAnotherPage;
         // Top Five loads only when Go is pressed; the other two pages load on choosing alone.
         t.chooseItem(QStringLiteral("seasonPopup"), 1);
         t.press(QStringLiteral("goButton"));
         SeasonSharingPageTest::waitFor(t.page->computation());
         return t.topFiveNames(1).mid(0, 2);
     },
     {"Pike (OWL)", "Tarn (FOX)"}},
    {"Leaderboard",
     [](SeasonSharingPageTest& t, LeftByAnotherPage*& left) {
         LeaderboardViewController& shown = t.openLeaderboard();
         left = new LeftByAnotherPage;
         SeasonSharingPageTest::choose(&shown, QStringLiteral("seasonPopup"), 1);
         SeasonSharingPageTest::waitFor(shown);
         return t.leaderNames().mid(0, 2);
     },
     {"Cy Hollis (GUL)", "Ivy Moss (BEA)"}},
    {"DataScaling",
     [](SeasonSharingPageTest& t, LeftByAnotherPage*& left) {
         DataScalingViewController& shown = t.openScaling();
         left = new LeftByAnotherPage;
         SeasonSharingPageTest::choose(&shown, QStringLiteral("seasonPopup"), 1);
         SeasonSharingPageTest::waitFor(shown.computation());
         // Data Scaling lists hitters per team, so a team is chosen once the season has loaded,
         // which starts another computation.
         SeasonSharingPageTest::choose(&shown, QStringLiteral("teamPopup"), 2);
         SeasonSharingPageTest::waitFor(shown.computation());
         return t.scalingHitters().mid(0, 1);
     },
     {"Ada Quill"}},
};

TEST_P(SeasonLoadOfPage, LeavesTheAppWideListsAsAnotherPageLeftThem) {
    rememberSeason(false);
    LeftByAnotherPage* left = nullptr;
    const QStringList shown = GetParam().loadAndShow(*this, left);
    // Takes ownership at once, so the record is freed even when an assertion below returns early.
    const std::unique_ptr<LeftByAnotherPage> owned(left);
    EXPECT_EQ(shown, GetParam().expected) << "the page shows the season it loaded";
    ASSERT_NE(left, nullptr);
    EXPECT_TRUE(left->untouched());
}

INSTANTIATE_TEST_SUITE_P(Pages, SeasonLoadOfPage, testing::ValuesIn(loadCases),
                         [](const auto& info) { return std::string(info.param.page); });

// ---- sharing ----

TEST_F(SeasonSharingPageTest, PagesShowingTheSeasonShareItsRecordsUntilTheStoreChanges) {
    rememberSeason(true);
    openPage();
    waitFor(page->computation());
    // The first records loaded; the other two pages are expected to be handed this same object
    // rather than building their own.
    const SharedSeasonRecords topFive = page->seasonData;
    ASSERT_NE(topFive, nullptr);
    LeaderboardViewController& board = openLeaderboard();
    waitFor(board);
    DataScalingViewController& scalingPage = openScaling();
    waitFor(scalingPage.computation());
    EXPECT_EQ(board.seasonRecords(), topFive);
    EXPECT_EQ(scalingPage.seasonRecords(), topFive);

    // Another page changes a line of the season: the next load reads the store again.
    globalDatabase.RetrieveHittingGamesCD(QStringLiteral("Season"), false);
    loadedHitterGames.front()->row->setValue(QStringLiteral("ab"), qint64(41));
    // Only a revisit reloads; the new records must differ from Top Five's, which this test still
    // holds through topFive.
    revisit(scalingPage);
    waitFor(scalingPage.computation());
    ASSERT_NE(scalingPage.seasonRecords(), nullptr);
    EXPECT_NE(scalingPage.seasonRecords(), topFive);
    revisit(board);
    waitFor(board);
    // The leaderboard, revisited after the change, gets the scaling page's newer records, so
    // sharing resumes on them.
    EXPECT_EQ(board.seasonRecords(), scalingPage.seasonRecords());
}

TEST_F(SeasonSharingPageTest, LeavingThePageReleasesItsSeason) {
    rememberSeason(true);
    openPage();
    waitFor(page->computation());
    // Only a weak reference is kept here, so expiry means nothing else holds the records once the
    // page disappears.
    const std::weak_ptr<const LoadedSeason> held = page->seasonData;
    ASSERT_FALSE(held.expired());
    page->viewWillDisappear();
    QTRY_VERIFY_WITH_TIMEOUT(held.expired(), 5000);
}

TEST_F(SeasonSharingPageTest, ResultsAfterAChangeOnAnotherPageShowTheChange) {
    rememberSeason(true);
    openPage();
    waitFor(page->computation());
    LeaderboardViewController& board = openLeaderboard();
    waitFor(board);
    // The old records stay held (as a page still showing them would) while the store changes.
    const SharedSeasonRecords before = page->seasonData;
    // Lines are fetched by the held season's ID and Stone is found among the held records'
    // players, so the changed line is one the page counted.
    const std::vector<HitterGamePtr> lines = globalDatabase.RetrieveHittingGamesCoreData(before->seasonID);
    const auto stone = std::find_if(before->players.begin(), before->players.end(), [](const PlayerPtr& p) {
        return p->lastName == QStringLiteral("Stone");
    });
    ASSERT_NE(stone, before->players.end());
    const auto line = std::find_if(lines.begin(), lines.end(),
                                   [&](const HitterGamePtr& l) { return l->playerID == (*stone)->ID; });
    ASSERT_NE(line, lines.end());
    (*line)->row->setValue(QStringLiteral("ab"), qint64(90));

    revisit(*page);
    waitFor(page->computation());
    EXPECT_EQ(topFiveNames(1).first(), QStringLiteral("Stone (BEA)"));
    // Stone had 7 at-bats; the changed line now counts 90 instead of its old number.
    EXPECT_EQ(topFiveValues(1).first().toLongLong(), 7 - (*line)->ab + 90);
    // The old records are still alive through before, yet the revisited page gets new ones instead
    // of sharing them.
    EXPECT_NE(page->seasonData, before);
    revisit(board);
    waitFor(board);
    EXPECT_EQ(board.seasonRecords(), page->seasonData);
}

// ---- a newer choice ----

TEST_F(SeasonSharingPageTest, ChoosingAnotherSeasonDuringALoadShowsTheLastChoice) {
    rememberSeason(false);
    openPage();
    chooseItem(QStringLiteral("seasonPopup"), 1);
    press(QStringLiteral("goButton"));
    // Go is pressed again before the first load is waited for; after the wait only "1951" shows,
    // with its two teams.
    chooseItem(QStringLiteral("seasonPopup"), 2);
    press(QStringLiteral("goButton"));
    waitFor(page->computation());
    EXPECT_EQ(topFiveNames(1), QStringList({"Wren (LAR)"}));
    EXPECT_EQ(page->seasonData->teams.size(), 2u);

    LeaderboardViewController& board = openLeaderboard();
    // The leaderboard loads on each choice, so two loads overlap here and the later choice,
    // "1951", is what shows.
    choose(&board, QStringLiteral("seasonPopup"), 1);
    choose(&board, QStringLiteral("seasonPopup"), 2);
    waitFor(board);
    EXPECT_EQ(leaderNames(), QStringList({"Jo Wren (LAR)"}));

    DataScalingViewController& scalingPage = openScaling();
    choose(&scalingPage, QStringLiteral("seasonPopup"), 1);
    choose(&scalingPage, QStringLiteral("seasonPopup"), 2);
    // The team popup stays off while the season loads, so no team can be chosen from a season that
    // is still loading.
    EXPECT_FALSE(scalingPage.findChild<QComboBox*>(QStringLiteral("teamPopup"))->isEnabled());
    waitFor(scalingPage.computation());
    // Item 2 of the "1951" team popup is the one whose hitters are Jo Wren alone, as the check
    // below expects.
    choose(&scalingPage, QStringLiteral("teamPopup"), 1);
    choose(&scalingPage, QStringLiteral("teamPopup"), 2);
    waitFor(scalingPage.computation());
    EXPECT_EQ(scalingHitters(), QStringList({"Jo Wren"}));
}

} // namespace
