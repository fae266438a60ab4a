/*
 * Drives the Top Five page against a stored two-league 1927 season and checks its popups, its Go
 * button, its minimum-games field and the ranked tables it fills. Each test stores the league,
 * then opens the page; it may first set SaveSeason, Season and Type in UserDefaults so that a
 * season loads on arrival. It then acts on controls by object name and reads table cells back.
 * Runs happen on the page's computation, so checks of table contents after a run first wait for
 * that computation to stop. Checks of titles and labels made before waiting show that those change
 * at once.
 */
#include "Innings.h"
#include "StorePageFixture.h"
#include "StoredTestLeague.h"
#include "Support/QStringPrinter.h"
#include "TestLeague.h"
#include "TopFiveViewController.h"

#include <QHeaderView>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QTableWidget>

namespace {

class TopFivePageTest : public StorePageFixture<TopFiveViewController> {
public:
    // The page opens at 1080 by 760, with the store prepared as StoreAtStart::SetUp asks.
    TopFivePageTest() : StorePageFixture({1080, 760}, StoreAtStart::SetUp) {}

    // The two-league season in the store and among the loaded seasons.
    void storeLeague() {
        storeTestLeague(TestLeague::twoLeagues());
        globalDatabase.RetrieveSeasonsCD();
    }

    // A visit that brings back the stored season, as a user who keeps the season gets it.
    TopFiveViewController& openWithStoredSeason(qint64 type = 0) {
        // SaveSeason must be 1 for the stored Season index to count as loaded; with 0 the season
        // popup stays at index 0, as StoredSeasonWithoutSaveSeasonIsNotTakenAsLoaded shows.
        UserDefaults::setInteger(QStringLiteral("SaveSeason"), 1);
        UserDefaults::setInteger(QStringLiteral("Season"), 1);
        // Type 0 opens on hitters and 1 on pitchers, the value saved after pitchersSegment is
        // pressed.
        UserDefaults::setInteger(QStringLiteral("Type"), type);
        openPage();
        waitForLists();
        return *page;
    }

    // Turns the event loop until the page's computation stops, failing after ten seconds; every
    // table check that follows a run comes after it.
    void waitForLists() { QTRY_VERIFY_WITH_TIMEOUT(!page->computation()->isRunning(), 10000); }

    QTableWidget* table(int k) const { return find<QTableWidget>(QStringLiteral("table%1").arg(k)); }
    // Reads one column top to bottom; a row without an item reads as an empty string, so the list
    // keeps one entry per table row.
    QStringList column(int k, int col) const {
        QStringList texts;
        QTableWidget* t = table(k);
        for (int row = 0; row < t->rowCount(); ++row)
            texts.append(t->item(row, col) ? t->item(row, col)->text() : QString());
        return texts;
    }
    // Column 0 holds "Name (ABBR)" and column 1 the ranked value.
    QStringList names(int k) const { return column(k, 0); }
    QStringList values(int k) const { return column(k, 1); }
    // The value column's title, which the hitters/pitchers switch rewrites.
    QString header(int k) const { return table(k)->horizontalHeaderItem(1)->text(); }
    QString label(const QString& name) const { return find<QLabel>(name)->text(); }
};

TEST_F(TopFivePageTest, FirstVisitWithoutStoredChoicesLoadsNothing) {
    storeLeague();
    openPage();
    EXPECT_EQ(itemsOf(popup("seasonPopup")), QStringList({"Season", "1927"}));
    EXPECT_EQ(itemsOf(popup("leaguePopup")), QStringList({"MLB"}));
    EXPECT_EQ(itemsOf(popup("playerTeamPopup")), QStringList({"Player", "Team"}));
    EXPECT_FALSE(enabled("leaguePopup"));
    EXPECT_FALSE(enabled("playerTeamPopup"));
    EXPECT_FALSE(enabled("goButton"));
    EXPECT_FALSE(shown("updateDot"));
    EXPECT_EQ(label("minGamesNumberLabel"), QStringLiteral("0"));
    EXPECT_EQ(label("minGamesLabel"), QStringLiteral("ABs"));
    EXPECT_TRUE(on("hittersSegment"));
    // No season loaded on this visit: no run, whatever the app-wide lists hold; the titles are set.
    EXPECT_FALSE(page->computation()->isRunning());
    EXPECT_FALSE(shown("statusMessageLabel"));
    EXPECT_EQ(table(1)->rowCount(), 0);
    EXPECT_EQ(header(1), QStringLiteral("AB"));
    EXPECT_EQ(header(22), QStringLiteral("OPS*"));
    // table23 (QS) is shown only on the pitchers side.
    EXPECT_FALSE(shown("table23"));
}

TEST_F(TopFivePageTest, StoredSeasonIsLoadedAndRanked) {
    storeLeague();
    openWithStoredSeason();
    EXPECT_EQ(popup("seasonPopup")->currentIndex(), 1);
    EXPECT_TRUE(enabled("leaguePopup"));
    EXPECT_EQ(itemsOf(popup("leaguePopup")), QStringList({"MLB", "AL", "NL"}));
    EXPECT_EQ(leagueFilter, QStringLiteral("mlb"));
    EXPECT_FALSE(enabled("goButton"));
    // Ties keep a fixed order: Pike and Tarn both have 8 at-bats, Quill and Stone 7.
    EXPECT_EQ(names(1).mid(0, 4), QStringList({"Pike (OWL)", "Tarn (FOX)", "Quill (GUL)", "Stone (BEA)"}));
    EXPECT_EQ(values(1).mid(0, 4), QStringList({"8", "8", "7", "7"}));
    // Eight rows, pitchers included, so no tie row.
    EXPECT_EQ(table(1)->rowCount(), 8);
    EXPECT_EQ(values(19).mid(0, 3), QStringList({".429", ".429", ".375"}));
    EXPECT_EQ(names(21).first(), QStringLiteral("Quill (GUL)")); // OBP .500, first of the two
    EXPECT_EQ(values(21).first(), QStringLiteral(".500"));
    // The run's totals are its own: the app-wide players keep theirs.
    for (const PlayerPtr& player : loadedPlayers)
        EXPECT_EQ(player->hitting->ab, 0);
    // The bar hides only once the run has ended, so this waits for it separately.
    QTRY_VERIFY_WITH_TIMEOUT(!shown("progressBar"), 5000);
    EXPECT_EQ(label("statusMessageLabel"), QStringLiteral("Complete"));
    EXPECT_EQ(find<QProgressBar>("progressBar")->value(), 3);
}

TEST_F(TopFivePageTest, PitchersSwitchRetitlesAndRunsAtOnce) {
    storeLeague();
    openWithStoredSeason();
    // The press retitles the headers at once and starts a run without Go, so the status label is
    // already shown before waiting.
    press("pitchersSegment");
    EXPECT_EQ(header(1), QStringLiteral("IP"));
    EXPECT_EQ(header(21), QStringLiteral("ERA*"));
    EXPECT_EQ(header(23), QStringLiteral("QS"));
    EXPECT_TRUE(shown("table23"));
    EXPECT_EQ(label("minGamesLabel"), QStringLiteral("IPs"));
    EXPECT_TRUE(shown("statusMessageLabel"));
    waitForLists();
    EXPECT_EQ(names(21), QStringList({"Moss (BEA)", "Hollis (GUL)", "Reed (OWL)", "Vance (FOX)"}));
    EXPECT_EQ(values(21), QStringList({"1.59", "2.55", "3.86", "4.76"}));
    EXPECT_EQ(values(22).first(), QStringLiteral("0.68"));
    EXPECT_EQ(names(1).first(), QStringLiteral("Hollis (GUL)"));
    // Leaving writes the current side to Type: 1 for pitchers.
    page->viewWillDisappear();
    EXPECT_EQ(UserDefaults::integer(QStringLiteral("Type")), 1);
}

// Go is enabled while any control differs from the value of the last run and disabled once all
// match again; updateDot follows Go.
TEST_F(TopFivePageTest, GoFollowsEveryControlAgainstItsAppliedValue) {
    storeLeague();
    openWithStoredSeason();
    chooseItem("leaguePopup", 1);
    EXPECT_EQ(leagueFilter, QStringLiteral("al"));
    EXPECT_TRUE(enabled("goButton"));
    EXPECT_TRUE(shown("updateDot"));
    // Typing 3 moves the minimum away from its applied, empty value.
    type("gamesTextField", "3");
    chooseItem("leaguePopup", 0);
    // The league is back at its applied value, the minimum is not: Go stays.
    EXPECT_TRUE(enabled("goButton"));
    type("gamesTextField", "");
    EXPECT_FALSE(enabled("goButton"));
    EXPECT_FALSE(shown("updateDot"));

    type("gamesTextField", "12a"); // the last accepted text, "12", stands
    // The label tracks each accepted entry: 12 games give 37 at-bats, 5 give 16, 2 give 6 and 3
    // give 9.
    EXPECT_EQ(label("minGamesNumberLabel"), QStringLiteral("37"));
    EXPECT_TRUE(shown("minGamesErrorLabel"));
    EXPECT_EQ(label("minGamesErrorLabel"), QStringLiteral("Enter a whole number from 0 to 10,000."));
    type("gamesTextField", "5");
    EXPECT_EQ(label("minGamesNumberLabel"), QStringLiteral("16")); // the at-bats the lists require
    EXPECT_FALSE(shown("minGamesErrorLabel"));
    type("gamesTextField", "10001");                                 // refused, never capped
    EXPECT_EQ(label("minGamesNumberLabel"), QStringLiteral("3100")); // typed a key at a time: 1000 stood
    EXPECT_TRUE(shown("minGamesErrorLabel"));
    type("gamesTextField", "2");
    EXPECT_EQ(label("minGamesNumberLabel"), QStringLiteral("6"));
    // Go applies league MLB and the 2-game minimum, that is, 6 at-bats.
    press("goButton");
    waitForLists();
    EXPECT_FALSE(enabled("goButton"));
    EXPECT_FALSE(shown("updateDot"));
    // Quill and Stone have 7 at-bats, Pike and Tarn 8: all reach 6, the pitchers do not.
    EXPECT_EQ(table(19)->rowCount(), 4);
    type("gamesTextField", "3"); // 9 at-bats: nobody
    press("goButton");
    waitForLists();
    EXPECT_EQ(table(19)->rowCount(), 0);
    // The at-bat table ignores the minimum and keeps all eight rows even when no one reaches 9.
    EXPECT_EQ(table(1)->rowCount(), 8);
}

TEST_F(TopFivePageTest, TeamsOfOneLeague) {
    storeLeague();
    openWithStoredSeason();
    // Team mode changes the minimum label to Games.
    chooseItem("playerTeamPopup", 1);
    chooseItem("leaguePopup", 2); // NL
    press("goButton");
    waitForLists();
    EXPECT_EQ(label("minGamesLabel"), QStringLiteral("Games"));
    EXPECT_EQ(names(1), QStringList({"Owls (OWL)", "Bears (BEA)"}));
    EXPECT_EQ(values(18), QStringList({"2", "2"}));
}

// A team's pitching is every line its players threw, as on the Leaderboard: Quill, never marked a
// pitcher, threw two innings, and Hollis, the Gulls' winner, has had his mark unticked.
TEST_F(TopFivePageTest, TeamPitchingCountsPlayersWithoutThePitcherMark) {
    TestLeague league = TestLeague::twoLeagues();
    PlayerPtr quill, hollis;
    for (const PlayerPtr& player : league.players) {
        if (player->lastName == QStringLiteral("Quill"))
            quill = player;
        if (player->lastName == QStringLiteral("Hollis"))
            hollis = player;
    }
    league.addPitching(league.games[1], quill, {.ip = 2.0f, .h = 3, .bb = 1, .er = 2});
    // With his mark unticked, Hollis leaves the player pitching lists but still counts in the
    // Gulls' totals.
    hollis->pitcher = 0;
    storeTestLeague(league);
    globalDatabase.RetrieveSeasonsCD();
    // Opens straight on pitchers (Type 1).
    openWithStoredSeason(1);
    QStringList pitchers = names(1); // marked pitchers only
    pitchers.sort();
    EXPECT_EQ(pitchers, QStringList({"Moss (BEA)", "Reed (OWL)", "Vance (FOX)"}));
    chooseItem("playerTeamPopup", 1);
    press("goButton");
    waitForLists();
    EXPECT_EQ(names(1).first(), QStringLiteral("Gulls (GUL)"));
    EXPECT_EQ(values(1).first(), inningsText(19.2f)); // 53 outs of Hollis, 6 of Quill
    EXPECT_EQ(values(2).first(), QStringLiteral("14"));
    EXPECT_EQ(names(12).first(), QStringLiteral("Gulls (GUL)"));
    EXPECT_EQ(values(12).first(), QStringLiteral("2"));
}

TEST_F(TopFivePageTest, ComputesFromItsOwnSeasonAfterOtherPagesReplaceTheLists) {
    storeLeague();
    openWithStoredSeason();
    // Another page loads other lines (or none) into the app-wide lists.
    loadedHitterGames.clear();
    loadedPitcherGames.clear();
    loadedPlayers.clear();
    // Switching sides reruns from the page's own season, so the cleared lists do not empty the
    // tables.
    press("pitchersSegment");
    waitForLists();
    EXPECT_EQ(table(21)->rowCount(), 4);
    press("hittersSegment");
    waitForLists();
    EXPECT_EQ(table(1)->rowCount(), 8);
}

TEST_F(TopFivePageTest, StoredSeasonWithoutSaveSeasonIsNotTakenAsLoaded) {
    storeLeague();
    UserDefaults::setInteger(QStringLiteral("SaveSeason"), 0);
    UserDefaults::setInteger(QStringLiteral("Season"), 1);
    openPage();
    EXPECT_EQ(popup("seasonPopup")->currentIndex(), 0);
    press("pitchersSegment"); // no season loaded on this visit: no run
    EXPECT_FALSE(page->computation()->isRunning());
    EXPECT_EQ(header(21), QStringLiteral("ERA*"));
    EXPECT_EQ(table(21)->rowCount(), 0);
    // Choosing the season by hand enables Go; the run starts only on the press.
    chooseItem("seasonPopup", 1);
    EXPECT_TRUE(enabled("goButton"));
    press("goButton");
    waitForLists();
    EXPECT_EQ(table(21)->rowCount(), 4);
    // Back on the Season placeholder, Go and the league popup lock again.
    chooseItem("seasonPopup", 0);
    EXPECT_FALSE(enabled("goButton"));
    EXPECT_FALSE(enabled("leaguePopup"));
    page->viewWillDisappear();
    // Leaving keeps Season at 1: choosing the placeholder does not overwrite it.
    EXPECT_EQ(UserDefaults::integer(QStringLiteral("Season")), 1);
}

TEST_F(TopFivePageTest, OnlyTheNewestRunIsShown) {
    storeLeague();
    openWithStoredSeason();
    // Pitchers and then hitters in quick succession: the pitchers run, even if it finishes, must
    // not replace the hitters tables.
    press("pitchersSegment");
    press("hittersSegment");
    waitForLists();
    EXPECT_EQ(header(1), QStringLiteral("AB"));
    EXPECT_EQ(values(1).first(), QStringLiteral("8"));
    EXPECT_FALSE(shown("table23"));
}

} // namespace
