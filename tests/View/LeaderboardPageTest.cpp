#include "LeaderboardViewController.h"
#include "StorePageFixture.h"
#include "StoredTestLeague.h"
#include "Support/QStringPrinter.h"
#include "UserDefaults.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QTableView>

namespace {

// The page over the documented two-league season (TestLeague::twoLeagues): players come by last name
// (Hollis, Moss, Pike, Quill, Reed, Stone, Tarn, Vance), teams by city (Owls, Gulls, Foxes, Bears).
class LeaderboardPageTest : public StorePageFixture<LeaderboardViewController> {
public:
    LeaderboardPageTest() : StorePageFixture({1280, 760}, StoreAtStart::SetUp) {}

    void SetUp() override {
        StorePageFixture::SetUp();
        storeTestLeague(TestLeague::twoLeagues());
        resetAppState();
        globalDatabase.RetrieveSeasonsCD();
    }

    // Players, hitters: a choice stored from an earlier visit.
    static void storePlayersStyle() { UserDefaults::setInteger(QStringLiteral("Style"), 0); }

    void chooseSeason() { chooseItem(QStringLiteral("seasonPopup"), 1); }
    bool waitForLoad() {
        return QTest::qWaitFor([this] { return !page->isLoading(); }, 10000);
    }

    QTableView* table() const { return find<QTableView>(QStringLiteral("leadersTable")); }
    int rowCount() const { return table()->model()->rowCount(); }
    QString cell(int row, int column) const { return table()->model()->index(row, column).data().toString(); }
    QString header(int column) const {
        return table()->model()->headerData(column, Qt::Horizontal).toString();
    }
    // The cells of a row, the name first, joined by "|" up to the column.
    QString rowText(int row, int columns) const {
        QStringList texts;
        for (int column = 0; column < columns; ++column)
            texts << cell(row, column);
        return texts.join(u'|');
    }
    QStringList names() const {
        QStringList list;
        for (int row = 0; row < rowCount(); ++row)
            list << cell(row, 0);
        return list;
    }
    QString text(const QString& label) const { return find<QLabel>(label)->text(); }
    void clickHeader(int column) {
        QHeaderView* headerView = table()->horizontalHeader();
        const int x = headerView->sectionViewportPosition(column) + headerView->sectionSize(column) / 2;
        QTest::mouseClick(headerView->viewport(), Qt::LeftButton, {}, QPoint(x, headerView->height() / 2));
    }
};

TEST_F(LeaderboardPageTest, ChoosingASeasonLoadsItInTheBackgroundAndShowsEveryPlayer) {
    storePlayersStyle();
    openPage();
    EXPECT_EQ(rowCount(), 0);
    chooseSeason();
    // The first step shows at once; the rows come after the retrievals.
    EXPECT_TRUE(shown("statusMessageLabel"));
    EXPECT_EQ(text("statusMessageLabel"), "Retrieving Team Data");
    EXPECT_EQ(find<QProgressBar>("progressBar")->value(), 0);
    EXPECT_FALSE(enabled("teamPopup"));
    ASSERT_TRUE(QTest::qWaitFor([this] { return text("statusMessageLabel") == "Completed"; }, 10000));
    EXPECT_EQ(find<QProgressBar>("progressBar")->value(), 5);
    EXPECT_EQ(rowCount(), 8);
    ASSERT_TRUE(waitForLoad());
    EXPECT_FALSE(shown("statusMessageLabel"));
    EXPECT_FALSE(shown("progressBar"));
    EXPECT_TRUE(enabled("teamPopup"));
    EXPECT_EQ(popup("teamPopup")->count(), 5);
    // The load's rebuild used the controls as they are: nothing waits for Update.
    EXPECT_FALSE(shown("updateDot"));
    EXPECT_EQ(header(0), "Hitter");
    EXPECT_EQ(header(1), "AB");
    // Quill: 7 AB, 3 H, 1 HR, 2 BB (columns AB R H RBI 2B 3B HR BB).
    EXPECT_EQ(rowText(3, 9).section(u'|', 0, 0), "Ada Quill (GUL)");
    EXPECT_EQ(cell(3, 1), "7");
    EXPECT_EQ(cell(3, 3), "3");
    EXPECT_EQ(cell(3, 7), "1");
    EXPECT_EQ(cell(3, 8), "2");
}

// Each step of a load shows its text with its value, every one of them, in order; a second load
// goes through them all again.
TEST_F(LeaderboardPageTest, ASeasonLoadShowsEveryStepInOrder) {
    openPage();
    auto* bar = find<QProgressBar>("progressBar");
    QStringList steps;
    QObject::connect(bar, &QProgressBar::valueChanged, page.get(), [this, &steps](int value) {
        steps << QStringLiteral("%1 %2").arg(value).arg(text("statusMessageLabel"));
    });
    const QStringList expected = {"0 Retrieving Team Data",    "1 Retrieving Player Data",
                                  "2 Retrieving Hitting Data", "3 Retrieving Pitching Data",
                                  "4 Processing Data",         "5 Completed"};
    for (int load = 1; load <= 2; ++load) {
        steps.clear();
        chooseSeason();
        ASSERT_TRUE(waitForLoad());
        EXPECT_EQ(steps, expected) << "load " << load;
        chooseItem(QStringLiteral("seasonPopup"), 0);
    }
}

// Update pressed while the season still loads is carried out once its records arrive, with the
// controls as they are then; it never builds rows from no records.
TEST_F(LeaderboardPageTest, UpdatePressedWhileTheSeasonLoadsIsCarriedOutWhenItArrives) {
    openPage();
    chooseSeason();
    ASSERT_TRUE(page->isLoading());
    press("teamButton");
    press("updateButton");
    ASSERT_TRUE(QTest::qWaitFor([this] { return text("statusMessageLabel") == "Completed"; }, 10000));
    EXPECT_EQ(header(0), "Team");
    EXPECT_EQ(rowCount(), 4);
    EXPECT_FALSE(shown("updateDot"));
    ASSERT_TRUE(waitForLoad());
    EXPECT_EQ(rowCount(), 4);
}

TEST_F(LeaderboardPageTest, TeamRowsPitchingAfterUpdateAndTheDotFollowsTheLastRebuild) {
    storePlayersStyle();
    openPage();
    chooseSeason();
    ASSERT_TRUE(waitForLoad());
    press("pitcherButton");
    EXPECT_TRUE(shown("updateDot"));
    press("teamButton");
    EXPECT_FALSE(enabled("teamPopup"));
    EXPECT_FALSE(enabled("minTextField"));
    // The range holds for team rows too, and stays in view.
    EXPECT_TRUE(shown("rangeBox"));
    EXPECT_TRUE(enabled("rangeCheckbox"));
    // Back to players and to teams again: still a change against the last rebuild.
    press("playerButton");
    press("teamButton");
    EXPECT_TRUE(shown("updateDot"));
    press("updateButton");
    EXPECT_FALSE(shown("updateDot"));
    EXPECT_EQ(names(),
              QStringList({"Eastport Owls", "Harbor City Gulls", "Ridgeport Foxes", "Westfield Bears"}));
    EXPECT_EQ(header(0), "Team");
    // Gulls: Hollis alone, 17.2 IP, 11 H, 1 BB, 5 ER, 2-0 (IP H BB K ER ... W).
    EXPECT_EQ(cell(1, 1), QString::fromUtf8("17⅔"));
    EXPECT_EQ(cell(1, 2), "11");
    EXPECT_EQ(cell(1, 5), "5");
    EXPECT_EQ(cell(1, 12), "2");
    // Hitters again, then pitchers again: the values equal the last rebuild's, so no dot.
    press("hitterButton");
    EXPECT_TRUE(shown("updateDot"));
    press("pitcherButton");
    EXPECT_FALSE(shown("updateDot"));
}

TEST_F(LeaderboardPageTest, CategoryTogglesChangeHeadersAndCellsAtOnceAlsoOverAnEmptyTable) {
    openPage(); // no style stored: no rows
    EXPECT_EQ(rowCount(), 0);
    EXPECT_EQ(header(12), "DP");
    // Twelve chosen: the unticked boxes wait until one is unticked.
    EXPECT_FALSE(enabled("checkbox19"));
    press("checkbox12");
    EXPECT_TRUE(enabled("checkbox19"));
    EXPECT_EQ(header(12), " ");
    press("checkbox19");
    EXPECT_EQ(header(12), "Avg*");
    EXPECT_FALSE(enabled("checkbox13"));
    EXPECT_TRUE(shown("updateDot"));
    // Back to the categories of the last rebuild: nothing pending.
    press("checkbox19");
    press("checkbox12");
    EXPECT_FALSE(shown("updateDot"));
    EXPECT_EQ(header(12), "DP");
}

TEST_F(LeaderboardPageTest, CellsShowRatesAndHeaderClicksSortByTheClickedColumn) {
    storePlayersStyle();
    UserDefaults::setInteger(QStringLiteral("HittingCheckboxes"), 0x1 + 0x40 + 0x40000 + 0x200000 + 0x400000);
    openPage();
    chooseSeason();
    ASSERT_TRUE(waitForLoad());
    EXPECT_EQ(header(2), "HR");
    EXPECT_EQ(header(3), "Avg*");
    // Quill: AVG .429, OBP .500, OPS .500 + .857 = 1.357.
    EXPECT_EQ(rowText(3, 6), "Ada Quill (GUL)|7|1|.429|.500|1.357");
    clickHeader(3); // Avg*: highest first
    EXPECT_EQ(cell(0, 3), ".429");
    EXPECT_EQ(cell(2, 3), ".375");
    clickHeader(3); // again: lowest first
    EXPECT_EQ(cell(0, 3), ".000");
    clickHeader(0); // the name: A to Z by last name
    EXPECT_EQ(names().first(), "Cy Hollis (GUL)");
    EXPECT_EQ(names().last(), "Eli Vance (FOX)");
}

TEST_F(LeaderboardPageTest, TeamChoiceFiltersByItsIndexAndImpliesPlayerRows) {
    UserDefaults::setInteger(QStringLiteral("Style"), 1);
    openPage();
    chooseSeason();
    ASSERT_TRUE(waitForLoad());
    EXPECT_EQ(rowCount(), 4);
    press("playerButton");
    chooseItem("teamPopup", 2); // Harbor City Gulls
    press("updateButton");
    EXPECT_EQ(names(), QStringList({"Cy Hollis (GUL)", "Ada Quill (GUL)"}));
    EXPECT_EQ(page->UDplayerTeamButtonValue, 0);
    chooseItem("teamPopup", 0);
    EXPECT_TRUE(shown("updateDot"));
    chooseItem("teamPopup", 2);
    EXPECT_FALSE(shown("updateDot"));
}

TEST_F(LeaderboardPageTest, MinimumNameAndGameNumberFields) {
    storePlayersStyle();
    openPage();
    chooseSeason();
    ASSERT_TRUE(waitForLoad());
    type("minTextField", "10");
    EXPECT_EQ(text("minGamesNumberLabel"), "31");
    EXPECT_EQ(text("minGamesLabel"), "ABs");
    press("pitcherButton");
    EXPECT_EQ(text("minGamesNumberLabel"), "10");
    EXPECT_EQ(text("minGamesLabel"), "IPs");
    // Typed a key at a time: 100 games is taken, 1000 is refused, changes nothing and says why.
    EXPECT_FALSE(shown("minimumErrorLabel"));
    type("minTextField", "1000");
    EXPECT_EQ(text("minGamesNumberLabel"), "100");
    EXPECT_TRUE(shown("minimumErrorLabel"));
    EXPECT_EQ(text("minimumErrorLabel"), "Enter a whole number from 0 to 999.");
    type("minTextField", "abc");
    EXPECT_TRUE(shown("minimumErrorLabel"));
    EXPECT_EQ(text("minGamesNumberLabel"), "100");
    // 17 innings qualify for 17 games' minimum, not 18.
    type("minTextField", "17");
    press("updateButton");
    EXPECT_EQ(names(), QStringList({"Cy Hollis (GUL)", "Ivy Moss (BEA)", "Eli Vance (FOX)"}));
    type("minTextField", "18");
    press("updateButton");
    EXPECT_EQ(rowCount(), 0);
    press("hitterButton");
    type("nameTextField", "Ti"); // no one: Tarn has "Ta"
    press("updateButton");
    EXPECT_EQ(rowCount(), 0);
    type("nameTextField", "Ta");
    press("updateButton");
    EXPECT_EQ(names(), QStringList({"Dot Tarn (FOX)"}));

    press("rangeCheckbox");
    press("gameRadioButton");
    // Typed one key at a time: 10000 is taken, the sixth digit is refused, never read as another number.
    type("gameEndTextField", "100000");
    EXPECT_TRUE(shown("gameNumberErrorLabel"));
    EXPECT_EQ(text("gameNumberErrorLabel"), "Enter a whole number from 0 to 99,999.");
    EXPECT_EQ(page->UDrange.endGame, 10000);
    type("gameEndTextField", "1");
    EXPECT_FALSE(shown("gameNumberErrorLabel"));
    EXPECT_EQ(page->UDrange.endGame, 1);
}

TEST_F(LeaderboardPageTest, ChoicesSurviveARestartAndTheRestStartsAfresh) {
    UserDefaults::setInteger(QStringLiteral("SaveSeason"), 1);
    storePlayersStyle();
    openPage();
    chooseSeason();
    ASSERT_TRUE(waitForLoad());
    press("pitcherButton");
    press("teamButton");
    press("rangeCheckbox");
    press("gameRadioButton");
    type("gameEndTextField", "1");
    press("checkbox12");
    chooseItem("leaguePopup", 1);
    press("updateButton");
    reopen();
    ASSERT_TRUE(waitForLoad());
    EXPECT_EQ(popup("seasonPopup")->currentIndex(), 1);
    EXPECT_TRUE(on("pitcherButton"));
    EXPECT_TRUE(on("teamButton"));
    EXPECT_TRUE(on("rangeCheckbox"));
    EXPECT_TRUE(on("gameRadioButton"));
    EXPECT_EQ(field("gameStartTextField")->text(), "1");
    EXPECT_EQ(field("gameEndTextField")->text(), "1");
    EXPECT_FALSE(find<QCheckBox>("checkbox12")->isChecked());
    EXPECT_EQ(popup("leaguePopup")->currentIndex(), 0);
    EXPECT_EQ(field("minTextField")->text(), "");
    // Game 1 alone, every league: Gulls won it with Hollis, Foxes lost it with Vance.
    EXPECT_EQ(rowCount(), 4);
    EXPECT_EQ(cell(1, 0), "Harbor City Gulls");
    EXPECT_EQ(header(12), " ");
    EXPECT_EQ(cell(1, 12), " ");
    EXPECT_FALSE(shown("updateDot"));
}

TEST_F(LeaderboardPageTest, LeavingThePageStopsTheLoad) {
    storePlayersStyle();
    openPage();
    chooseSeason();
    page->viewWillDisappear();
    EXPECT_FALSE(page->isLoading());
    EXPECT_FALSE(shown("progressBar"));
    QTest::qWait(50);
    EXPECT_EQ(rowCount(), 0);
}

} // namespace
