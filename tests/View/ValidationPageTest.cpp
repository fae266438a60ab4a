#include "ValidationViewController.h"

#include "Alerts.h"
#include "StorePageFixture.h"
#include "StoredTestLeague.h"

#include <QLabel>
#include <QProgressBar>
#include <QTableWidget>
#include <optional>

namespace {

class ValidationPageTest : public StorePageFixture<ValidationViewController> {
protected:
    ValidationPageTest() : StorePageFixture({1000, 720}, StoreAtStart::SetUp) {}

    void SetUp() override {
        StorePageFixture::SetUp();
        storeTestLeague(league);
        // The box scores of game 1 were viewed: a row for each player with a line in it.
        for (const auto& line : league.hitting)
            if (line->gameID == league.games[0]->ID)
                storeBoxScoreRow(line->playerID, line->teamID, false);
        for (const auto& line : league.pitching)
            if (line->gameID == league.games[0]->ID)
                storeBoxScoreRow(line->playerID, line->teamID, true);
        globalDatabase.SaveMyDatabase();
    }

    void storeBoxScoreRow(const QString& playerID, const QString& teamID, bool pitcher) {
        auto row = std::make_shared<BoxScore>();
        row->seasonID = league.season->ID;
        row->gameID = league.games[0]->ID;
        row->playerID = playerID;
        row->teamID = teamID;
        row->pitcher_flag = pitcher;
        globalDatabase.SaveBoxScoreCD(row);
    }

    void deleteRow(const QString& entity, const QString& id) {
        ASSERT_TRUE(globalDatabase.DeleteRecordsByIDCD({{entity, id}}));
        globalDatabase.SaveMyDatabase();
    }

    // Runs the search to its end.
    void search() {
        press(QStringLiteral("checkForOrphansButton"));
        QTRY_VERIFY_WITH_TIMEOUT(!orphanSearchRunning, 10000);
    }

    QTableWidget* summary() const { return find<QTableWidget>(QStringLiteral("SeasonDataTable")); }
    QString summaryCell(int row, int column) const { return summary()->item(row, column)->text(); }

    size_t rowsOf(const QString& entity) { return rowsInFile(entity).size(); }

    TestLeague league = TestLeague::twoLeagues();
};

TEST_F(ValidationPageTest, SummaryCountsEachSeasonAndDetailFollowsTheSelection) {
    openPage();
    ASSERT_EQ(summary()->rowCount(), 2);
    EXPECT_EQ(summaryCell(0, 0), QStringLiteral("1927"));
    EXPECT_EQ(summaryCell(0, 1), QStringLiteral("4"));
    EXPECT_EQ(summaryCell(0, 6), QStringLiteral("4"));
    EXPECT_EQ(summaryCell(1, 0), QStringLiteral("Orphan"));
    summary()->selectRow(0);
    auto* detail = find<QTableWidget>(QStringLiteral("detailDataTable"));
    ASSERT_EQ(detail->rowCount(), 4);
    EXPECT_EQ(detail->item(0, 0)->text(), QStringLiteral("1"));
    EXPECT_EQ(detail->item(0, 3)->text(), QStringLiteral("4"));
    summary()->selectRow(1); // the "Orphan" row has no games
    EXPECT_EQ(detail->rowCount(), 0);
}

TEST_F(ValidationPageTest, DeletedTeamIsCleanedUpAndTheScheduleStays) {
    const TeamPtr gulls = league.teams[0];
    deleteRow(QStringLiteral("Team"), gulls->ID);
    openPage();
    search();
    EXPECT_FALSE(shown(QStringLiteral("statusMessageLabel")));
    EXPECT_FALSE(shown(QStringLiteral("progressBar")));
    EXPECT_EQ(find<QLabel>(QStringLiteral("statusMessageLabel"))->text(),
              QStringLiteral("Done Finding Orphans"));
    ASSERT_FALSE(page->orphans.empty());
    search(); // a second search replaces the findings
    const size_t found = page->orphans.size();
    EXPECT_EQ(found, 2u + 4u + 2u); // two players, four lines, two box-score rows

    Alerts::primeAnswer(0);
    press(QStringLiteral("removeAllOrphansButton"));
    ASSERT_EQ(Alerts::shown().size(), 1);
    EXPECT_EQ(Alerts::shown()[0].question.message, QStringLiteral("Remove the orphan records found?"));
    EXPECT_TRUE(Alerts::shown()[0].question.informative.contains(
        QStringLiteral("1927: 2 Player, 2 Hitting, 2 Pitching, 2 Box Score")));
    EXPECT_EQ(Alerts::shown()[0].question.buttons, (QStringList{"Remove", "Cancel"}));
    EXPECT_TRUE(page->orphans.empty());
    EXPECT_EQ(rowsOf(QStringLiteral("Game")), 4u);
    EXPECT_EQ(rowsOf(QStringLiteral("Player")), 6u);
    EXPECT_EQ(rowsOf(QStringLiteral("HittingGame")), league.hitting.size() - 2);
    EXPECT_EQ(rowsOf(QStringLiteral("BoxScore")), 2u);
    EXPECT_EQ(summaryCell(0, 2), QStringLiteral("6"));
}

TEST_F(ValidationPageTest, DeletedSeasonTakesAllItsRecords) {
    deleteRow(QStringLiteral("Season"), league.season->ID);
    openPage();
    search();
    Alerts::primeAnswer(0);
    press(QStringLiteral("removeAllOrphansButton"));
    // No season left: the search refuses rather than call everything an orphan.
    EXPECT_EQ(rowsOf(QStringLiteral("Game")), 4u);
    EXPECT_EQ(Alerts::shown().size(), 1);
    EXPECT_EQ(Alerts::shown()[0].kind, QStringLiteral("error"));
}

TEST_F(ValidationPageTest, DeletedSeasonBesideAnotherTakesAllItsRecords) {
    TestLeague other(QStringLiteral("1928"));
    other.addTeam(QStringLiteral("Lakeside"), QStringLiteral("Herons"));
    storeTestLeague(other);
    deleteRow(QStringLiteral("Season"), league.season->ID);
    openPage();
    search();
    Alerts::primeAnswer(0);
    press(QStringLiteral("removeAllOrphansButton"));
    EXPECT_EQ(rowsOf(QStringLiteral("Game")), 0u);
    EXPECT_EQ(rowsOf(QStringLiteral("HittingGame")), 0u);
    EXPECT_EQ(rowsOf(QStringLiteral("PitchingGame")), 0u);
    EXPECT_EQ(rowsOf(QStringLiteral("BoxScore")), 0u);
    EXPECT_EQ(rowsOf(QStringLiteral("Team")), 1u);
}

TEST_F(ValidationPageTest, FailingRetrievalRemovesNothing) {
    deleteRow(QStringLiteral("Team"), league.teams[0]->ID);
    openPage();
    // The search itself fails.
    managedContext->failNextFetches(1);
    search();
    EXPECT_TRUE(page->orphans.empty());
    ASSERT_EQ(Alerts::shown().size(), 1);
    EXPECT_EQ(Alerts::shown()[0].kind, QStringLiteral("error"));
    // The search succeeds, the fresh reading before the removal fails.
    search();
    ASSERT_FALSE(page->orphans.empty());
    Alerts::clearScript();
    Alerts::primeAnswer(0);
    managedContext->failNextFetches(1);
    press(QStringLiteral("removeAllOrphansButton"));
    EXPECT_EQ(Alerts::shown().size(), 2);
    EXPECT_FALSE(managedContext->hasChanges());
    EXPECT_EQ(rowsOf(QStringLiteral("Player")), 8u);
}

TEST_F(ValidationPageTest, RemovalAsksFirstAndNoKeepsEverything) {
    deleteRow(QStringLiteral("Team"), league.teams[0]->ID);
    openPage();
    search();
    for (const std::optional<int> answer :
         {std::optional<int>(1), std::optional<int>(-1), std::optional<int>()}) {
        Alerts::clearScript();
        if (answer)
            Alerts::primeAnswer(*answer);
        press(QStringLiteral("removeAllOrphansButton"));
        EXPECT_EQ(Alerts::shown().size(), 1);
        EXPECT_EQ(rowsOf(QStringLiteral("Player")), 8u);
        EXPECT_FALSE(page->orphans.empty());
    }
}

TEST_F(ValidationPageTest, RunningSearchLocksTheControlsAndLeavingCancelsIt) {
    openPage();
    press(QStringLiteral("checkForOrphansButton"));
    EXPECT_TRUE(orphanSearchRunning);
    EXPECT_FALSE(enabled(QStringLiteral("checkForOrphansButton")));
    EXPECT_FALSE(enabled(QStringLiteral("removeAllOrphansButton")));
    page->viewWillDisappear();
    EXPECT_FALSE(orphanSearchRunning);
    EXPECT_TRUE(enabled(QStringLiteral("checkForOrphansButton")));
    EXPECT_TRUE(page->orphans.empty());
}

} // namespace
