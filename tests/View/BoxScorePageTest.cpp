#include "Alerts.h"
#include "BoxScoreInningsSingleton.h"
#include "BoxScoreOrderSingleton.h"
#include "BoxScoreViewController.h"
#include "StorePageFixture.h"
#include "StoredTestLeague.h"
#include "Support/QStringPrinter.h"

#include <QCheckBox>
#include <QCryptographicHash>
#include <QDialog>
#include <QFile>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSplitter>
#include <QTabBar>
#include <QTableView>

namespace {

using BoxScoreEngine::runEntries;
using BoxScoreEngine::runString;
using CaseNames::PrintTo;

// Two games of one day between the Foxes (visiting) and the Gulls, and a game of two other teams the
// day after. Game 1 is a full box score: the Gulls' starter Hollis also bats, Dunn holds and Kemp saves;
// the Foxes' Vance loses and throws a wild pitch; Lyle makes two errors in one line.
struct BoxScoreLeague {
    TestLeague league{QStringLiteral("1927")};
    TeamPtr gulls, foxes, owls, bears;
    PlayerPtr quill, mast, rook, hollis, dunn, kemp, tarn, lyle, vance, ober;
    GamePtr first, second, other;

    BoxScoreLeague() {
        gulls = league.addTeam("Harbor City", "Gulls");
        foxes = league.addTeam("Ridgeport", "Foxes");
        owls = league.addTeam("Eastport", "Owls", "nl", "west");
        bears = league.addTeam("Westfield", "Bears", "nl", "west");
        gulls->stadium = QStringLiteral("Harbor Field");
        quill = league.addPlayer(gulls, "Ada", "Quill");
        mast = league.addPlayer(gulls, "Bo", "Mast");
        rook = league.addPlayer(gulls, "Cal", "Rook");
        hollis = league.addPlayer(gulls, "Cy", "Hollis", 1);
        dunn = league.addPlayer(gulls, "Dee", "Dunn", 1);
        kemp = league.addPlayer(gulls, "Kit", "Kemp", 1);
        tarn = league.addPlayer(foxes, "Dot", "Tarn");
        lyle = league.addPlayer(foxes, "Lou", "Lyle");
        vance = league.addPlayer(foxes, "Eli", "Vance", 1);
        ober = league.addPlayer(foxes, "Oz", "Ober", 1);

        first = league.addGame(1, QDate(1927, 4, 12), gulls, foxes);
        league.play(first, 6, 3);
        league.addHitting(first, quill, {.ab = 4, .r = 2, .h = 2, .rbi = 1, .hr = 1, .bb = 1});
        league.addHitting(first, mast, {.ab = 4, .r = 1, .h = 1, .rbi = 2, .dou = 1, .e = 1});
        league.addHitting(first, rook, {.ab = 3, .so = 2, .sb = 1});
        league.addHitting(first, hollis, {.ab = 3, .h = 1});
        league.addPitching(first, hollis,
                           {.ip = 7.0f, .h = 5, .bb = 2, .so = 6, .er = 3, .r = 3, .w = 1, .gs = 1});
        league.addPitching(first, dunn, {.ip = 1.0f, .h = 1, .hld = 1});
        league.addPitching(first, kemp, {.ip = 1.0f, .so = 2, .sv = 1});
        league.addHitting(first, tarn, {.ab = 4, .r = 1, .h = 3, .rbi = 1, .hr = 1});
        league.addHitting(first, lyle, {.ab = 4, .r = 2, .h = 3, .e = 2});
        league.addPitching(first, vance,
                           {.ip = 6.2f, .h = 7, .bb = 1, .so = 3, .er = 4, .r = 5, .wp = 1, .l = 1, .gs = 1});
        league.addPitching(first, ober, {.ip = 1.1f, .h = 1, .er = 1, .r = 1});

        second = league.addGame(2, QDate(1927, 4, 12), foxes, gulls);
        league.play(second, 1, 2);
        league.addHitting(second, quill, {.ab = 4, .h = 1, .hr = 1});
        league.addPitching(second, dunn, {.ip = 8.0f, .h = 4, .er = 1, .r = 1, .w = 1, .gs = 1});
        league.addPitching(second, kemp, {.ip = 1.0f, .sv = 1});
        league.addPitching(second, ober, {.ip = 9.0f, .h = 6, .er = 2, .r = 2, .l = 1, .gs = 1});

        other = league.addGame(3, QDate(1927, 4, 13), owls, bears);
        league.play(other, 4, 1);
    }
};

class BoxScorePageTest : public StorePageFixture<BoxScoreViewController> {
public:
    BoxScorePageTest() : StorePageFixture({1100, 760}, StoreAtStart::SetUp) {}

    // The season's names and games arrive from a worker: the page is waited for until they are listed.
    void waitForSeason() {
        ASSERT_TRUE(QTest::qWaitFor([this] { return !page->isLoadingSeason(); }, 10000));
    }
    BoxScoreViewController& openPage() {
        BoxScoreViewController& opened = StorePageFixture::openPage();
        waitForSeason();
        return opened;
    }
    BoxScoreViewController& reopen() {
        BoxScoreViewController& opened = StorePageFixture::reopen();
        waitForSeason();
        return opened;
    }

    // The league stored and the page opened with its season brought back, as after a restart.
    BoxScoreViewController& openWithLeague() {
        storeLeague();
        UserDefaults::setInteger(QStringLiteral("SaveSeason"), 1);
        UserDefaults::setInteger(QStringLiteral("Season"), 1);
        return openPage();
    }

    // The league in the store and its season loaded, as the Seasons page leaves it.
    void storeLeague() {
        storeTestLeague(data.league);
        globalDatabase.RetrieveSeasonsCD();
    }

    QTableView* table() const { return find<QTableView>(QStringLiteral("GamesTable")); }
    QTabBar* sides() const { return find<QTabBar>(QStringLiteral("homeVisitorControl")); }

    int rowOf(const GamePtr& game) const {
        return BoxScoreEngine::rowOfGame(page->scheduleForTable, game->ID);
    }
    void choose(const GamePtr& game) {
        table()->selectRow(rowOf(game));
        settle();
    }
    // Lets the page finish what it does after drawing (saving what it created or changed).
    static void settle() { QCoreApplication::processEvents(); }
    // The layouts follow new lines through posted requests, one level a turn.
    static void settleLayouts() {
        for (int turn = 0; turn < 5; ++turn)
            QCoreApplication::processEvents();
    }

    QString shownGameID() const { return page->currentGame ? page->currentGame->ID : QString(); }
    int selectedRow() const {
        const QModelIndexList rows = table()->selectionModel()->selectedRows();
        return rows.isEmpty() ? -1 : rows.front().row();
    }
    bool boxesShown() const { return shown("boxScoreContainer") && shown("battingPitchingOrderBox"); }
    bool boxesHidden() const { return !shown("boxScoreContainer") && !shown("battingPitchingOrderBox"); }

    // The texts of the shown rows of a section ("hitter" or "pitcher"), top down.
    QStringList names(const QString& kind) const {
        QStringList texts;
        for (int slot = 1;; ++slot) {
            const auto* name = page->findChild<QPushButton*>(kind + QString::number(slot));
            if (!name || !name->isVisibleTo(page.get()))
                return texts;
            texts << name->text();
        }
        return texts;
    }
    QString text(const QString& label) const { return find<QLabel>(label)->text(); }
    QStringList noteLines(const QString& section) const {
        QStringList lines;
        for (int line = 1; page->findChild<QLabel*>(QStringLiteral("%1%2Label").arg(section).arg(line));
             ++line)
            if (shown(QStringLiteral("%1%2Label").arg(section).arg(line)))
                lines << text(QStringLiteral("%1%2Label").arg(section).arg(line));
        return lines;
    }

    // The sheet the page opened, while it is open (a closed one may linger until it is deleted).
    QDialog* sheet(const QString& identifier) const {
        for (QDialog* dialog : page->findChildren<QDialog*>(identifier))
            if (dialog->isVisible())
                return dialog;
        return nullptr;
    }
    template <typename T> T* inSheet(const QString& identifier, const QString& name) const {
        return control<T>(sheet(identifier), name);
    }

    // The stored box-score rows of the player in the game, "b" batting or "p" pitching with the order
    // number and position: "b2 SS".
    QStringList storedRows(const PlayerPtr& player, const GamePtr& game) {
        QStringList rows;
        for (const ManagedObjectPtr& row :
             rowsInFile(QStringLiteral("BoxScore"), QStringLiteral("player_id"), player->ID))
            if (row->stringValue(QStringLiteral("game_id")) == game->ID)
                rows << QStringLiteral("%1%2 %3")
                            .arg(row->boolValue(QStringLiteral("pitcher")) ? "p" : "b")
                            .arg(row->intValue(QStringLiteral("order")))
                            .arg(row->stringValue(QStringLiteral("position")));
        rows.sort();
        return rows;
    }
    ManagedObjectPtr storedRuns(const GamePtr& game) {
        const auto rows = rowsInFile(QStringLiteral("BoxScoreRuns"), QStringLiteral("boxscore_id"), game->ID);
        return rows.size() == 1 ? rows.front() : nullptr;
    }

    // The line-score sheet set to as many innings as given and its cells filled with them.
    void enterRuns(const QStringList& visitor, const QStringList& home) {
        const QString sheetName = QStringLiteral("BoxScoreInningsWindowController");
        QComboBox* innings = inSheet<QComboBox>(sheetName, "inningsPopup");
        const int index = innings->findText(QString::number(visitor.size()));
        innings->setCurrentIndex(index);
        innings->activated(index);
        for (qsizetype i = 0; i < visitor.size(); ++i) {
            inSheet<QLineEdit>(sheetName, QStringLiteral("visitor%1TextField").arg(i + 1))
                ->setText(visitor[i]);
            inSheet<QLineEdit>(sheetName, QStringLiteral("home%1TextField").arg(i + 1))
                ->setText(home.value(i));
        }
    }
    void pressInSheet(const QString& identifier, const QString& button) {
        QTest::mouseClick(inSheet<QPushButton>(identifier, button), Qt::LeftButton);
    }

    // A runs row for the game, as entered or as a hand-edited store may hold it.
    static void storeRuns(const GamePtr& game, const QString& visitor, const QString& home, qint64 innings) {
        auto runs = std::make_shared<BoxScoreRuns>();
        runs->seasonID = game->seasonID;
        runs->gameID = game->ID;
        runs->visitor_runs = visitor;
        runs->home_runs = home;
        runs->innings = innings;
        globalDatabase.SaveBoxScoreRunsCD(runs);
    }

    BoxScoreLeague data;
};

// Game 1's line score that agrees with its R column: the Foxes scored 3, the Gulls 6.
const QStringList kFoxesRuns = {"0", "0", "1", "0", "0", "2", "0", "0", "0"};
const QStringList kGullsRuns = {"1", "0", "0", "5", "0", "0", "0", "0", "x"};
// The same with one run too many for each.
const QStringList kFoxesFour = {"0", "0", "1", "0", "0", "2", "0", "0", "1"};
const QStringList kGullsSeven = {"1", "0", "0", "5", "0", "0", "0", "1", "x"};

} // namespace

// ---- one game's box score ------------------------------------------------------------------------

TEST_F(BoxScorePageTest, ShowsTheChosenGameFromItsOwnLinesWhateverOtherPagesLeftLoaded) {
    openWithLeague();
    EXPECT_TRUE(boxesHidden());
    // The Entry page leaves one team's lines behind, other pages empty the lists.
    loadedHitterGames.clear();
    loadedPitcherGames = {data.league.pitching.back()};
    choose(data.first);

    EXPECT_EQ(shownGameID(), data.first->ID);
    EXPECT_TRUE(boxesShown());
    EXPECT_EQ(find<QPushButton>("visitingTeam")->text(), "Ridgeport Foxes");
    EXPECT_EQ(find<QPushButton>("homeTeam")->text(), "Harbor City Gulls");
    EXPECT_EQ(text("stadiumString"), "Harbor Field");
    EXPECT_EQ(text("visitorScoreTotalsString"), " 3  6  2");
    EXPECT_EQ(text("homeScoreTotalsString"), " 6  8  1");
    EXPECT_EQ(sides()->tabText(0), "Ridgeport");
    EXPECT_EQ(sides()->tabText(1), "Harbor City");

    EXPECT_EQ(names("hitter"), QStringList({"Tarn ", "Lyle "}));
    // The figures as the engine writes them, without the blanks that pad them on the right.
    QString figures = BoxScoreEngine::formatHitterLine(*data.league.hittingOf(data.tarn)[0]);
    while (figures.endsWith(QLatin1Char(' ')))
        figures.chop(1);
    EXPECT_EQ(text("hitterStat1"), figures);
    EXPECT_EQ(names("pitcher"), QStringList({"Vance (L, 0-1)", "Ober"}));
    EXPECT_EQ(noteLines("fielding"), QStringList({"E : Lyle"}));
    EXPECT_EQ(noteLines("batting"), QStringList({"HR : Tarn(1)"}));
    EXPECT_EQ(noteLines("pitching"), QStringList({"WP : Vance"}));
    EXPECT_FALSE(shown("baserunningTitle"));

    sides()->setCurrentIndex(1);
    EXPECT_EQ(names("hitter"), QStringList({"Quill ", "Mast ", "Rook ", "Hollis "}));
    EXPECT_EQ(names("pitcher"), QStringList({"Hollis (W, 1-0)", "Dunn (H, 1)", "Kemp (S, 1)"}));
    EXPECT_EQ(noteLines("batting"), QStringList({"2B : Mast", "HR : Quill(1)"}));
    EXPECT_EQ(noteLines("baserunning"), QStringList({"SB: Rook"}));
    EXPECT_EQ(text("homeScoreTotalsString"), " 6  8  1"); // the line score does not follow the side
}

// The season's players are labelled from the teams of the page's own load, not from the teams another
// page left loaded.
TEST_F(BoxScorePageTest, PlayersAreLabelledFromTheTeamsOfItsOwnLoad) {
    storeLeague();
    loadedTeams = {TestLeague(QStringLiteral("1928")).addTeam("Harbor City", "Gulls")};
    UserDefaults::setInteger(QStringLiteral("SaveSeason"), 1);
    UserDefaults::setInteger(QStringLiteral("Season"), 1);
    openPage();
    ASSERT_EQ(loadedPlayers.size(), data.league.players.size());
    for (const PlayerPtr& player : loadedPlayers) {
        SCOPED_TRACE(player->lastName.toStdString());
        const TeamPtr& team = player->teamID == data.gulls->ID ? data.gulls : data.foxes;
        EXPECT_EQ(player->teamAbbr, team->abbr);
        EXPECT_EQ(player->league, team->league.toUpper());
    }
}

TEST_F(BoxScorePageTest, SeasonFiguresCountTheGamesUpToTheShownOneOfADoubleHeader) {
    openWithLeague();
    choose(data.second); // the Gulls visit in game 2
    EXPECT_EQ(names("pitcher"), QStringList({"Dunn (W, 1-0)", "Kemp (S, 2)"}));
    EXPECT_EQ(noteLines("batting"), QStringList({"HR : Quill(2)"}));
    sides()->setCurrentIndex(1);
    EXPECT_EQ(names("pitcher"), QStringList({"Ober (L, 0-1)"}));

    choose(data.first); // the side shown stays the home team's
    EXPECT_EQ(names("pitcher"), QStringList({"Hollis (W, 1-0)", "Dunn (H, 1)", "Kemp (S, 1)"}));
    EXPECT_EQ(noteLines("batting"), QStringList({"2B : Mast", "HR : Quill(1)"}));
    sides()->setCurrentIndex(0);
    EXPECT_EQ(names("pitcher"), QStringList({"Vance (L, 0-1)", "Ober"}));
}

TEST_F(BoxScorePageTest, RowsAndRunsAreCreatedOnceAndBrowsingSavesNothingMore) {
    openWithLeague();
    choose(data.first);
    EXPECT_EQ(storedRows(data.hollis, data.first), QStringList({"b4 ", "p1 "}));
    EXPECT_EQ(storedRows(data.lyle, data.first), QStringList({"b2 "}));
    EXPECT_EQ(rowsInFile("BoxScore", "game_id", data.first->ID).size(), 11u);
    const ManagedObjectPtr runs = storedRuns(data.first);
    ASSERT_NE(runs, nullptr);
    EXPECT_EQ(runs->stringValue("home_runs"), "0 0 0  0 0 0  0 0 0");
    EXPECT_EQ(runs->intValue("innings"), 0);
    EXPECT_EQ(find<QLabel>("homeInningsString")->palette().color(QPalette::WindowText),
              QColor(187, 187, 187));

    choose(data.second);
    const QByteArray afterCreating = storeFileDigest();
    choose(data.first);
    choose(data.second);
    EXPECT_FALSE(managedContext->hasChanges());
    EXPECT_EQ(storeFileDigest(), afterCreating);
    EXPECT_EQ(rowsInFile("BoxScore", "game_id", data.first->ID).size(), 11u);
}

TEST_F(BoxScorePageTest, AnchoringWritesEveryMovedRowAndAReloadDrawsTheSameOrder) {
    storeLeague();
    // Stored before: the closer first, the starter second.
    for (const auto& [player, order] : {std::pair{data.kemp, 1}, {data.hollis, 2}, {data.dunn, 3}}) {
        auto row = std::make_shared<BoxScore>();
        row->seasonID = data.league.season->ID;
        row->gameID = data.first->ID;
        row->teamID = data.gulls->ID;
        row->playerID = player->ID;
        row->order_number = order;
        row->pitcher_flag = true;
        globalDatabase.SaveBoxScoreCD(row);
    }
    globalDatabase.SaveMyDatabase();
    UserDefaults::setInteger(QStringLiteral("SaveSeason"), 1);
    UserDefaults::setInteger(QStringLiteral("Season"), 1);
    openPage();
    choose(data.first);
    sides()->setCurrentIndex(1);
    settle();
    EXPECT_EQ(names("pitcher"), QStringList({"Hollis (W, 1-0)", "Dunn (H, 1)", "Kemp (S, 1)"}));
    EXPECT_EQ(storedRows(data.hollis, data.first), QStringList({"b4 ", "p1 "}));
    EXPECT_EQ(storedRows(data.kemp, data.first), QStringList({"p4 "}));
    EXPECT_EQ(storedRows(data.dunn, data.first), QStringList({"p3 "}));

    reopen();
    const QByteArray stored = storeFileDigest();
    choose(data.first);
    sides()->setCurrentIndex(1);
    settle();
    EXPECT_EQ(names("pitcher"), QStringList({"Hollis (W, 1-0)", "Dunn (H, 1)", "Kemp (S, 1)"}));
    EXPECT_EQ(storeFileDigest(), stored);
}

// A long extra-inning game of the Owls: 17 batters and 13 pitchers, the save pitcher last.
TEST_F(BoxScorePageTest, EveryBatterAndPitcherOfALongGameIsDrawnAndListedInTheOrderSheets) {
    for (int i = 1; i <= 17; ++i)
        data.league.addHitting(
            data.other, data.league.addPlayer(data.owls, "P", QStringLiteral("Owl%1").arg(i)), {.ab = 1});
    std::vector<PlayerPtr> staff;
    for (int i = 1; i <= 13; ++i)
        staff.push_back(data.league.addPlayer(data.owls, "Arm", QStringLiteral("Arm%1").arg(i), 1));
    data.league.addPitching(data.other, staff[0], {.ip = 5.0f, .gs = 1});
    data.league.addPitching(data.other, staff[12], {.ip = 1.0f, .sv = 1});
    for (int i = 1; i < 12; ++i)
        data.league.addPitching(data.other, staff[size_t(i)], {.ip = 0.1f});
    openWithLeague();
    choose(data.other);
    sides()->setCurrentIndex(1);
    settle();

    const QStringList batters = names("hitter");
    ASSERT_EQ(batters.size(), 17);
    EXPECT_EQ(batters.back(), "Owl17 ");
    const auto top = [&](const QString& name) { return find<QWidget>(name)->y(); };
    EXPECT_EQ(top("hitter17") - top("hitter16"), top("hitter2") - top("hitter1"));
    EXPECT_GT(top("hittingLineupTotalsString"), top("hitter17"));
    const QStringList pitchers = names("pitcher");
    ASSERT_EQ(pitchers.size(), 13);
    EXPECT_EQ(pitchers.front(), "Arm1");
    EXPECT_EQ(pitchers[9], "Arm10");
    EXPECT_EQ(pitchers.back(), "Arm13 (S, 1)");
    EXPECT_GT(top("pitchingLineupTotalsString"), top("pitcher13"));

    const QString sheetName = QStringLiteral("BoxScoreOrderWindowController");
    press("pitchingOrderButton");
    ASSERT_NE(sheet(sheetName), nullptr);
    EXPECT_EQ(inSheet<QPushButton>(sheetName, "player13")->text(), "Arm13, A");
    EXPECT_FALSE(inSheet<QPushButton>(sheetName, "player13")->isEnabled());
    QTest::mouseClick(inSheet<QPushButton>(sheetName, "player12"), Qt::LeftButton);
    QTest::mouseClick(inSheet<QPushButton>(sheetName, "upButton"), Qt::LeftButton);
    pressInSheet(sheetName, "okButton");
    settle();
    EXPECT_EQ(names("pitcher").mid(10), QStringList({"Arm12", "Arm11", "Arm13 (S, 1)"}));

    press("battingOrderButton");
    ASSERT_NE(sheet(sheetName), nullptr);
    EXPECT_EQ(inSheet<QPushButton>(sheetName, "player17")->text(), "Owl17, P");
    QTest::mouseClick(inSheet<QPushButton>(sheetName, "player17"), Qt::LeftButton);
    QTest::mouseClick(inSheet<QPushButton>(sheetName, "upButton"), Qt::LeftButton);
    pressInSheet(sheetName, "okButton");
    settle();
    EXPECT_EQ(names("hitter").mid(15), QStringList({"Owl17 ", "Owl16 "}));

    reopen();
    choose(data.other);
    sides()->setCurrentIndex(1);
    EXPECT_EQ(names("pitcher").mid(10), QStringList({"Arm12", "Arm11", "Arm13 (S, 1)"}));
    EXPECT_EQ(names("hitter").mid(15), QStringList({"Owl17 ", "Owl16 "}));
}

// Stored numbers with a pair (as a row that followed its line from another game kept its number) and a
// gap: OK on the unchanged order numbers the rows 1 to n as they are listed.
TEST_F(BoxScorePageTest, OrderSheetOkNumbersTheRowsOneToNInTheOrderShown) {
    storeLeague();
    for (const auto& [player, order] :
         {std::pair{data.quill, 1}, {data.mast, 3}, {data.rook, 7}, {data.hollis, 1}}) {
        auto row = std::make_shared<BoxScore>();
        row->seasonID = data.league.season->ID;
        row->gameID = data.first->ID;
        row->teamID = data.gulls->ID;
        row->playerID = player->ID;
        row->order_number = order;
        globalDatabase.SaveBoxScoreCD(row);
    }
    globalDatabase.SaveMyDatabase();
    UserDefaults::setInteger(QStringLiteral("SaveSeason"), 1);
    UserDefaults::setInteger(QStringLiteral("Season"), 1);
    openPage();
    choose(data.first);
    sides()->setCurrentIndex(1);
    EXPECT_EQ(names("hitter"), QStringList({"Quill ", "Hollis ", "Mast ", "Rook "}));
    press("battingOrderButton");
    pressInSheet("BoxScoreOrderWindowController", "okButton");
    settle();
    EXPECT_EQ(storedRows(data.quill, data.first), QStringList({"b1 "}));
    EXPECT_EQ(storedRows(data.hollis, data.first), QStringList({"b2 ", "p1 "}));
    EXPECT_EQ(storedRows(data.mast, data.first), QStringList({"b3 "}));
    EXPECT_EQ(storedRows(data.rook, data.first), QStringList({"b4 "}));
    EXPECT_EQ(names("hitter"), QStringList({"Quill ", "Hollis ", "Mast ", "Rook "}));
}

// ---- the games list ------------------------------------------------------------------------------

TEST_F(BoxScorePageTest, ShownGameStaysSelectedThroughSortsAndFiltersAndGoesWhenItIsNotListed) {
    openWithLeague();
    choose(data.second);
    QHeaderView* header = table()->horizontalHeader();

    header->sectionClicked(int(BoxScoreEngine::GameColumn::Game)); // descending: 3, 2, 1
    EXPECT_EQ(selectedRow(), 1);
    EXPECT_EQ(shownGameID(), data.second->ID);
    EXPECT_TRUE(boxesShown());

    // Only the Gulls' games (the teams are offered by city): game 2 stays.
    chooseItem("teamPopup", 2);
    EXPECT_TRUE(boxesHidden());
    EXPECT_EQ(selectedRow(), -1);
    choose(data.second);
    press("onlyShowButton");
    EXPECT_EQ(page->numberOfRowsInTableView(), 2);
    EXPECT_EQ(selectedRow(), rowOf(data.second));
    EXPECT_EQ(shownGameID(), data.second->ID);
    header->sectionClicked(int(BoxScoreEngine::GameColumn::Date)); // a sort keeps the list narrowed
    EXPECT_EQ(page->numberOfRowsInTableView(), 2);
    EXPECT_EQ(shownGameID(), data.second->ID);

    // The Owls' games: game 2 is no longer listed.
    chooseItem("teamPopup", 1);
    EXPECT_TRUE(boxesHidden());
    EXPECT_EQ(page->numberOfRowsInTableView(), 1);
    EXPECT_EQ(selectedRow(), -1);
    EXPECT_EQ(shownGameID(), QString());

    choose(data.other);
    press("winnerLoserButton");
    EXPECT_TRUE(boxesHidden());
    EXPECT_EQ(selectedRow(), -1);

    // The placeholder chooses no team: the whole season is listed again.
    chooseItem("teamPopup", 0);
    EXPECT_FALSE(shown("onlyShowButton"));
    EXPECT_EQ(page->numberOfRowsInTableView(), 3);
}

// The season's names and games are built on a worker: until they arrive the list and the controls that
// narrow it are off; a game stored before the delivery makes the page take the rows again.
TEST_F(BoxScorePageTest, ASeasonLoadsOnAWorkerAndIsTakenAgainAfterAStoreChange) {
    openWithLeague();
    chooseItem("seasonPopup", 0);
    chooseItem("seasonPopup", 1);
    ASSERT_TRUE(page->isLoadingSeason());
    EXPECT_TRUE(shown("loadProgressLabel"));
    for (const char* name : {"GamesTable", "teamPopup", "tableListingBox"})
        EXPECT_FALSE(enabled(QString::fromLatin1(name))) << name;
    auto added = std::make_shared<Game>();
    added->ID = newRecordID();
    added->seasonID = data.league.season->ID;
    added->game_number = 4;
    added->date = data.other->date.addDays(1);
    added->dateString = data.other->dateString;
    added->homeID = data.bears->ID;
    added->visitorID = data.owls->ID;
    globalDatabase.SaveGameCD(added);

    waitForSeason();
    EXPECT_FALSE(shown("loadProgressLabel"));
    for (const char* name : {"GamesTable", "teamPopup", "tableListingBox"})
        EXPECT_TRUE(enabled(QString::fromLatin1(name))) << name;
    EXPECT_EQ(page->numberOfRowsInTableView(), 4);
    EXPECT_EQ(loadedGames.size(), 4u);
    EXPECT_EQ(popup("teamPopup")->count(), 5);

    // Leaving drops a load still running: nothing arrives once the page is gone.
    chooseItem("seasonPopup", 0);
    chooseItem("seasonPopup", 1);
    page->viewWillDisappear();
    EXPECT_FALSE(page->isLoadingSeason());
    QTest::qWait(50);
    EXPECT_EQ(page->numberOfRowsInTableView(), 0);
}

// The popup names no season, so no season's games stay listed to be opened or edited.
TEST_F(BoxScorePageTest, SeasonPlaceholderClearsTheListAndTheShownGame) {
    openWithLeague();
    choose(data.second);
    chooseItem("seasonPopup", 0);
    EXPECT_FALSE(enabled("teamPopup"));
    EXPECT_EQ(page->numberOfRowsInTableView(), 0);
    EXPECT_EQ(selectedRow(), -1);
    EXPECT_FALSE(boxesShown());
    EXPECT_TRUE(loadedPitcherGames.empty());
}

TEST_F(BoxScorePageTest, VisitorAndHomeColumnsSortByWhatTheyShow) {
    openWithLeague();
    QHeaderView* header = table()->horizontalHeader();
    const auto visitors = [&] {
        QStringList texts;
        for (int row = 0; row < page->numberOfRowsInTableView(); ++row)
            texts << page->viewForTableColumn(int(BoxScoreEngine::GameColumn::Winner), row, Qt::DisplayRole)
                         .toString();
        return texts;
    };
    header->sectionClicked(int(BoxScoreEngine::GameColumn::Winner));
    EXPECT_EQ(visitors(), QStringList({"Westfield Bears", "Ridgeport Foxes", "Harbor City Gulls"}));
    header->sectionClicked(int(BoxScoreEngine::GameColumn::Winner));
    EXPECT_EQ(visitors(), QStringList({"Harbor City Gulls", "Ridgeport Foxes", "Westfield Bears"}));
    EXPECT_EQ(page->tableColumnTitle(int(BoxScoreEngine::GameColumn::Winner)), "Visitor");
}

TEST_F(BoxScorePageTest, ByDateARepeatedDateIsBlankOnlyInTheDrawnCell) {
    UserDefaults::setInteger(QStringLiteral("ListFormat"), 1);
    openWithLeague();
    const int dateColumn = int(BoxScoreEngine::GameColumn::Date);
    EXPECT_EQ(page->viewForTableColumn(dateColumn, 0, Qt::DisplayRole).toString(), data.first->dateString);
    EXPECT_EQ(page->viewForTableColumn(dateColumn, 1, Qt::DisplayRole).toString(),
              BoxScoreEngine::kBlankedDate);
    EXPECT_EQ(page->scheduleForTable.games[1]->dateString, data.second->dateString);
}

// ---- the page's two sides ------------------------------------------------------------------------

// The box score is as wide as the shown game's widest line and the games list takes the rest, until the
// user moves the divider between them.
TEST_F(BoxScorePageTest, BoxScoreTakesTheWidthOfTheShownGameUntilTheUserMovesTheDivider) {
    // A club of a long name widens its game's line score past the figures of game 1.
    data.owls->city = QStringLiteral("Eastport-upon-the-Long-Tidewater");
    openWithLeague();
    auto* splitter = find<QSplitter>(QStringLiteral("BoxScoreSplitter"));
    const QScrollBar* across = find<QScrollArea>(QStringLiteral("boxScoreScroll"))->horizontalScrollBar();
    const auto boxScoreWidth = [splitter] {
        settleLayouts();
        return splitter->sizes().constLast();
    };
    const auto asked = [splitter] { return splitter->widget(1)->sizeHint().width(); };

    choose(data.first);
    const int firstWidth = boxScoreWidth();
    EXPECT_EQ(firstWidth, asked());
    EXPECT_FALSE(across->isVisible());
    choose(data.other);
    const int longNameWidth = boxScoreWidth();
    EXPECT_GT(longNameWidth, firstWidth);
    EXPECT_EQ(longNameWidth, asked());
    EXPECT_FALSE(across->isVisible());
    choose(data.first);
    EXPECT_EQ(boxScoreWidth(), firstWidth) << "the games do not get their room back";

    QSplitterHandle* divider = splitter->handle(1);
    const QPoint from = divider->rect().center();
    const QPoint to = from - QPoint(80, 0);
    QTest::mousePress(divider, Qt::LeftButton, {}, from);
    QTest::mouseMove(divider, to);
    QTest::mouseRelease(divider, Qt::LeftButton, {}, to);
    const int moved = boxScoreWidth();
    EXPECT_EQ(moved, firstWidth + 80);
    choose(data.other);
    EXPECT_EQ(boxScoreWidth(), moved) << "the divider the user moved does not stay";
}

// A club's or a player's name longer than the room of a name beside the figures is cut there and read
// whole in its tooltip, above what a click does; a name that fits shows whole with the tooltip alone.
TEST_F(BoxScorePageTest, ALongNameIsCutToTheRoomOfANameAndReadWholeInItsTooltip) {
    data.owls->city = QStringLiteral("Eastport-upon-the-Long-Tidewater");
    const QString longLastName = QStringLiteral("Wojciechowski-Encarnación de los Santos");
    data.league.addHitting(data.other, data.league.addPlayer(data.owls, "Chris", longLastName), {.ab = 4});
    openWithLeague();
    choose(data.other);
    sides()->setCurrentIndex(1);
    settleLayouts();
    const QString runsTip = QStringLiteral("Enter both teams' runs in each inning");
    const int room = find<QPushButton>("hitter1")->width();
    const struct {
        const char* button;
        QString name, tip;
        bool cut;
    } cases[] = {
        {"homeTeam", QStringLiteral("Eastport-upon-the-Long-Tidewater Owls"), runsTip, true},
        {"visitingTeam", QStringLiteral("Westfield Bears"), runsTip, false},
        {"hitter1", longLastName + QLatin1Char(' '), QStringLiteral("Set this hitter's positions"), true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.button);
        const auto* button = find<QPushButton>(c.button);
        EXPECT_LE(button->width(), room);
        if (!c.cut) {
            EXPECT_EQ(button->text(), c.name);
            EXPECT_EQ(button->toolTip(), c.tip);
            continue;
        }
        EXPECT_TRUE(button->text().endsWith(QChar(0x2026))) << button->text().toStdString();
        EXPECT_TRUE(c.name.startsWith(button->text().chopped(1))) << button->text().toStdString();
        EXPECT_EQ(button->toolTip(), c.name.trimmed() + QLatin1Char('\n') + c.tip);
    }
}

// Innings past the ninth wrap under the first nine, reaching under R-H-E: a long game's line score is
// no wider than a nine-inning one of the same clubs, and its totals stay beside the ninth inning.
TEST_F(BoxScorePageTest, ExtraInningsWrapUnderTheLineScoreWithoutMovingItsTotals) {
    storeLeague();
    storeRuns(data.first, runString(kFoxesRuns), runString(kGullsRuns), 9);
    QStringList visitor(17, QStringLiteral("0")), home(17, QStringLiteral("0"));
    visitor[16] = QStringLiteral("1");
    home[16] = QStringLiteral("12");
    storeRuns(data.second, runString(visitor), runString(home), 17);
    globalDatabase.SaveMyDatabase();
    UserDefaults::setInteger(QStringLiteral("SaveSeason"), 1);
    UserDefaults::setInteger(QStringLiteral("Season"), 1);
    openPage();
    auto* lineScore = find<QWidget>("lineScore");
    const auto* totals = find<QLabel>("totalsHeader");

    choose(data.first);
    settleLayouts();
    const int nineInningsWidth = lineScore->sizeHint().width();
    const int totalsPlace = totals->x();
    choose(data.second);
    settleLayouts();
    EXPECT_EQ(lineScore->sizeHint().width(), nineInningsWidth);
    EXPECT_EQ(totals->x(), totalsPlace);
    const auto* later = find<QLabel>("homeInningsString2");
    ASSERT_TRUE(later->isVisibleTo(page.get()));
    EXPECT_GT(later->x() + later->fontMetrics().horizontalAdvance(later->text()), totalsPlace);
    EXPECT_LE(later->x() + later->fontMetrics().horizontalAdvance(later->text()), lineScore->width());
}

// ---- the sheets ----------------------------------------------------------------------------------

TEST_F(BoxScorePageTest, LineScoreOfTenInningsWithAnXAndATenRunInningIsKeptAfterARestart) {
    openWithLeague();
    choose(data.first);
    const QString totals = text("homeScoreTotalsString");
    press("runsButton");
    const QString sheetName = QStringLiteral("BoxScoreInningsWindowController");
    QDialog* dialog = sheet(sheetName);
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->windowModality(), Qt::WindowModal);
    EXPECT_EQ(inSheet<QComboBox>(sheetName, "inningsPopup")->currentText(), "9");
    // Runs never entered: no zeros to take for the user's figures.
    EXPECT_EQ(inSheet<QLineEdit>(sheetName, "visitor1TextField")->text(), "");
    EXPECT_EQ(inSheet<QLineEdit>(sheetName, "home9TextField")->text(), "");

    // The Gulls' innings add up to 11 against their R of 6: stored only when the user says so.
    enterRuns({"0", "0", "1", "0", "0", "2", "0", "0", "0", "0"},
              {"1", "0", "0", "10", "0", "0", "0", "0", "0", "x"});
    Alerts::primeAnswer(0);
    pressInSheet(sheetName, "okButton");
    settle();
    EXPECT_EQ(sheet(sheetName), nullptr);
    // Extra innings go on a row of their own below; the tenth's column is as wide as its number.
    EXPECT_EQ(text("inningsHeader"), "1 2 3   4 5 6  7 8 9");
    EXPECT_EQ(text("visitorInningsString"), "0 0 1   0 0 2  0 0 0");
    EXPECT_EQ(text("homeInningsString"), "1 0 0  10 0 0  0 0 0");
    EXPECT_EQ(text("inningsHeader2"), "10");
    EXPECT_EQ(text("visitorInningsString2"), " 0");
    EXPECT_EQ(text("homeInningsString2"), " x");
    EXPECT_NE(find<QLabel>("homeInningsString")->palette().color(QPalette::WindowText),
              QColor(187, 187, 187));
    EXPECT_EQ(text("homeScoreTotalsString"), totals);

    reopen();
    const ManagedObjectPtr runs = storedRuns(data.first);
    ASSERT_NE(runs, nullptr);
    EXPECT_EQ(runs->stringValue("home_runs"), "1 0 0  10 0 0  0 0 0  x ");
    EXPECT_EQ(runs->intValue("innings"), 10);
    choose(data.first);
    press("runsButton");
    EXPECT_EQ(inSheet<QComboBox>(sheetName, "inningsPopup")->currentText(), "10");
    EXPECT_EQ(inSheet<QLineEdit>(sheetName, "home4TextField")->text(), "10");
    EXPECT_EQ(inSheet<QLineEdit>(sheetName, "visitor1TextField")->text(), "0");
    EXPECT_FALSE(inSheet<QLineEdit>(sheetName, "home11TextField")->isVisibleTo(sheet(sheetName)));
}

struct RefusedCellCase {
    const char* name;
    QString cell; // "visitor3" or "home9"
    QString text;
};
class LineScoreRefusal : public BoxScorePageTest, public testing::WithParamInterface<RefusedCellCase> {};

TEST_P(LineScoreRefusal, RefusesOkAndMarksTheCellUntilItIsMended) {
    const RefusedCellCase& c = GetParam();
    openWithLeague();
    choose(data.first);
    press("runsButton");
    const QString sheetName = QStringLiteral("BoxScoreInningsWindowController");
    enterRuns(kFoxesRuns, kGullsRuns);
    QLineEdit* cell = inSheet<QLineEdit>(sheetName, c.cell + QStringLiteral("TextField"));
    const QString good = cell->text();
    cell->setText(c.text);
    pressInSheet(sheetName, "okButton");
    ASSERT_NE(sheet(sheetName), nullptr);
    EXPECT_TRUE(cell->property("invalidEntry").toBool());
    EXPECT_TRUE(inSheet<QLabel>(sheetName, "invalidEntryLabel")->isVisibleTo(sheet(sheetName)));
    EXPECT_EQ(BoxScoreInningsSingleton::shared().innings, 0);

    cell->selectAll();
    QTest::keyClicks(cell, good);
    EXPECT_FALSE(cell->property("invalidEntry").toBool());
    pressInSheet(sheetName, "okButton");
    EXPECT_EQ(sheet(sheetName), nullptr);
    EXPECT_EQ(BoxScoreInningsSingleton::shared().innings, 9);
    EXPECT_TRUE(Alerts::shown().isEmpty()); // the innings agree with R: nothing to ask
}

INSTANTIATE_TEST_SUITE_P(Cells, LineScoreRefusal,
                         testing::Values(RefusedCellCase{"Letters", "visitor3", "a"},
                                         RefusedCellCase{"Empty", "home2", ""},
                                         RefusedCellCase{"Negative", "home5", "-1"},
                                         RefusedCellCase{"XForTheVisitors", "visitor9", "x"},
                                         RefusedCellCase{"XBeforeTheHomeTeamsLastInning", "home8", "x"}),
                         [](const auto& info) { return std::string(info.param.name); });

// Innings that add up to other than a team's R are stored only on "Store anyway"; R holds only where the
// other club's pitching lines give one.
namespace {
struct RunsAgainstRCase {
    const char* name;
    bool gameWithLines; // game 1, else game 3, which has no lines
    QStringList visitor, home;
    int answer; // primed for the question, if one comes
    QString asked;
    bool stored;
};
} // namespace
class LineScoreAgainstR : public BoxScorePageTest, public testing::WithParamInterface<RunsAgainstRCase> {};

TEST_P(LineScoreAgainstR, AsksWhenTheInningsDisagreeWithR) {
    const RunsAgainstRCase& c = GetParam();
    openWithLeague();
    const GamePtr game = c.gameWithLines ? data.first : data.other;
    choose(game);
    settle();
    const QByteArray before = storeFileDigest();
    press("runsButton");
    const QString sheetName = QStringLiteral("BoxScoreInningsWindowController");
    enterRuns(c.visitor, c.home);
    Alerts::primeAnswer(c.answer);
    pressInSheet(sheetName, "okButton");
    settle();

    const QList<Alerts::Shown>& asked = Alerts::shown();
    if (c.asked.isEmpty()) {
        EXPECT_TRUE(asked.isEmpty());
    } else {
        ASSERT_EQ(asked.size(), 1);
        EXPECT_EQ(asked[0].question.buttons, QStringList({"Store anyway", "Go back"}));
        EXPECT_TRUE(asked[0].question.informative.startsWith(c.asked))
            << asked[0].question.informative.toStdString();
    }
    EXPECT_EQ(sheet(sheetName) == nullptr, c.stored);
    if (c.stored) {
        EXPECT_EQ(storedRuns(game)->stringValue("visitor_runs"), runString(c.visitor));
        EXPECT_EQ(storedRuns(game)->stringValue("home_runs"), runString(c.home));
    } else {
        EXPECT_EQ(storeFileDigest(), before);
        EXPECT_EQ(storedRuns(game)->intValue("innings"), 0);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Answers, LineScoreAgainstR,
    testing::Values(RunsAgainstRCase{"StoreAnyway", true, kFoxesFour, kGullsRuns, 0,
                                     "Ridgeport: the innings add up to 4, the R column says 3.", true},
                    RunsAgainstRCase{"GoBack", true, kFoxesRuns, kGullsSeven, 1,
                                     "Harbor City: the innings add up to 7, the R column says 6.", false},
                    RunsAgainstRCase{
                        "EscapeGoesBack", true, kFoxesFour, kGullsSeven, -1,
                        "Ridgeport: the innings add up to 4, the R column says 3.\nHarbor City: the innings "
                        "add up to 7, the R column says 6.",
                        false},
                    RunsAgainstRCase{"AgreeingInningsAskNothing", true, kFoxesRuns, kGullsRuns, 1, "", true},
                    RunsAgainstRCase{"NoPitchingLinesNoR", false, kFoxesFour, kGullsSeven, 1, "", true}),
    [](const auto& info) { return std::string(info.param.name); });

// A stored line score longer than the sheet holds is not opened; the page's own rows show it as stored,
// inning by inning up to four rows, and the runs of the innings past those on one row.
namespace {
struct LongLineScoreCase {
    const char* name;
    int innings;
    bool opens;
    int eachShown;    // innings shown one by one
    const char* rest; // the row of the innings past those, if any
    const char* restRuns;
};
} // namespace
class LongLineScore : public BoxScorePageTest, public testing::WithParamInterface<LongLineScoreCase> {};

TEST_P(LongLineScore, OpensUpToThirtyInningsAndSaysWhyNotBeyond) {
    const LongLineScoreCase& c = GetParam();
    // The visitor's innings over every row of the line score (innings past the ninth wrap), and the
    // row that sums the rest.
    QLabel* restRow = nullptr;
    const auto shownInnings = [&] {
        qsizetype count = runEntries(text("visitorInningsString")).size();
        restRow = nullptr;
        for (int row = 2;
             auto* later = page->findChild<QLabel*>(QStringLiteral("visitorInningsString%1").arg(row));
             ++row) {
            if (!later->isVisibleTo(page.get()))
                continue;
            if (text(QStringLiteral("inningsHeader%1").arg(row)).startsWith(QLatin1String("inning")))
                restRow = later;
            else
                count += runEntries(later->text()).size();
        }
        return count;
    };
    storeLeague();
    const QStringList innings(c.innings, QStringLiteral("1"));
    storeRuns(data.other, runString(innings), runString(innings), c.innings);
    globalDatabase.SaveMyDatabase();
    UserDefaults::setInteger(QStringLiteral("SaveSeason"), 1);
    UserDefaults::setInteger(QStringLiteral("Season"), 1);
    openPage();
    choose(data.other);
    page->grab(); // the row is painted whole
    EXPECT_EQ(shownInnings(), c.eachShown);
    if (*c.rest == '\0') {
        EXPECT_EQ(restRow, nullptr);
    } else {
        ASSERT_NE(restRow, nullptr);
        const QString row = restRow->objectName().remove(QStringLiteral("visitorInningsString"));
        EXPECT_EQ(text(QStringLiteral("inningsHeader") + row), c.rest);
        EXPECT_EQ(restRow->text(), c.restRuns);
        EXPECT_EQ(text(QStringLiteral("homeInningsString") + row), c.restRuns);
    }
    // However long the line score, its rows are a few labels: two team names, R-H-E and their title,
    // and three labels to a row of innings.
    EXPECT_LE(find<QWidget>("lineScore")->findChildren<QWidget*>().size(), 2 + 3 + 3 + 3 * 4);
    const QByteArray before = storeFileDigest();

    press("runsButton");
    settle();
    const QString sheetName = QStringLiteral("BoxScoreInningsWindowController");
    if (c.opens) {
        ASSERT_NE(sheet(sheetName), nullptr);
        EXPECT_EQ(inSheet<QComboBox>(sheetName, "inningsPopup")->currentText(), QString::number(c.innings));
        EXPECT_FALSE(shown("lineScoreErrorLabel"));
        return;
    }
    EXPECT_EQ(sheet(sheetName), nullptr);
    EXPECT_TRUE(shown("lineScoreErrorLabel"));
    EXPECT_EQ(text("lineScoreErrorLabel"),
              QStringLiteral("The stored line score of game 3 has %1 innings; the sheet shows at most 30.")
                  .arg(c.innings));
    EXPECT_EQ(shownInnings(), c.eachShown);
    EXPECT_EQ(storeFileDigest(), before);

    choose(data.first); // another game's line score opens, and the message goes
    EXPECT_FALSE(shown("lineScoreErrorLabel"));
    press("runsButton");
    EXPECT_NE(sheet(sheetName), nullptr);
}

INSTANTIATE_TEST_SUITE_P(
    Lengths, LongLineScore,
    testing::Values(LongLineScoreCase{"Thirty", 30, true, 30, "", ""},
                    LongLineScoreCase{"ThirtyOne", 31, false, 31, "", ""},
                    LongLineScoreCase{"ThirtySix", 36, false, 36, "", ""},
                    LongLineScoreCase{"ThirtySeven", 37, false, 36, "inning 37", "1 run"},
                    LongLineScoreCase{"TenThousand", 10000, false, 36, "innings 37-10000", "9964 runs"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(BoxScorePageTest, FiveInningGameKeepsItsLengthAndEachGameKeepsItsOwnRunsRow) {
    openWithLeague();
    choose(data.first);
    choose(data.second);
    press("runsButton");
    const QString sheetName = QStringLiteral("BoxScoreInningsWindowController");
    // The Gulls visit: 2 runs, the Foxes 1.
    enterRuns({"0", "2", "0", "0", "0"}, {"0", "0", "0", "1", "0"});
    pressInSheet(sheetName, "okButton");
    settle();
    EXPECT_EQ(text("visitorInningsString"), "0 2 0  0 0");

    reopen();
    EXPECT_EQ(storedRuns(data.second)->stringValue("visitor_runs"), "0 2 0  0 0 ");
    EXPECT_EQ(storedRuns(data.second)->intValue("innings"), 5);
    EXPECT_EQ(storedRuns(data.first)->stringValue("visitor_runs"), "0 0 0  0 0 0  0 0 0");
    choose(data.second);
    press("runsButton");
    EXPECT_EQ(inSheet<QComboBox>(sheetName, "inningsPopup")->currentText(), "5");
    // An entered line score shows as stored, its zeros included.
    EXPECT_EQ(inSheet<QLineEdit>(sheetName, "visitor1TextField")->text(), "0");
    EXPECT_EQ(inSheet<QLineEdit>(sheetName, "home4TextField")->text(), "1");
    pressInSheet(sheetName, "cancelButton");
    EXPECT_EQ(sheet(sheetName), nullptr);
    EXPECT_EQ(text("visitorInningsString"), "0 2 0  0 0");
}

TEST_F(BoxScorePageTest, BattingOrderMovesPlayersAndTheirRowsTakeTheNewPlaces) {
    openWithLeague();
    choose(data.first);
    sides()->setCurrentIndex(1);
    press("battingOrderButton");
    const QString sheetName = QStringLiteral("BoxScoreOrderWindowController");
    ASSERT_NE(sheet(sheetName), nullptr);
    EXPECT_EQ(inSheet<QPushButton>(sheetName, "player1")->text(), "Quill, A");
    EXPECT_FALSE(inSheet<QPushButton>(sheetName, "upButton")->isEnabled());
    EXPECT_EQ(sheet(sheetName)->findChild<QPushButton*>("player5"), nullptr); // one row per hitter
    QTest::mouseClick(inSheet<QPushButton>(sheetName, "player2"), Qt::LeftButton);
    QTest::mouseClick(inSheet<QPushButton>(sheetName, "upButton"), Qt::LeftButton);
    EXPECT_EQ(inSheet<QPushButton>(sheetName, "player1")->text(), "Mast, B");
    EXPECT_FALSE(inSheet<QPushButton>(sheetName, "upButton")->isEnabled());
    QTest::mouseClick(inSheet<QPushButton>(sheetName, "okButton"), Qt::LeftButton);
    settle();
    EXPECT_EQ(names("hitter"), QStringList({"Mast ", "Quill ", "Rook ", "Hollis "}));

    reopen();
    EXPECT_EQ(storedRows(data.mast, data.first), QStringList({"b1 "}));
    EXPECT_EQ(storedRows(data.quill, data.first), QStringList({"b2 "}));
    choose(data.first);
    sides()->setCurrentIndex(1);
    EXPECT_EQ(names("hitter"), QStringList({"Mast ", "Quill ", "Rook ", "Hollis "}));
}

TEST_F(BoxScorePageTest, PitchingOrderKeepsTheStarterFirstAndTheSavePitcherLast) {
    openWithLeague();
    choose(data.first);
    sides()->setCurrentIndex(1);
    press("pitchingOrderButton");
    const QString sheetName = QStringLiteral("BoxScoreOrderWindowController");
    ASSERT_NE(sheet(sheetName), nullptr);
    EXPECT_FALSE(inSheet<QPushButton>(sheetName, "player1")->isEnabled());
    EXPECT_FALSE(inSheet<QPushButton>(sheetName, "player3")->isEnabled());
    QTest::mouseClick(inSheet<QPushButton>(sheetName, "player2"), Qt::LeftButton);
    // Dunn sits between the starter and the save pitcher: neither arrow can move him.
    EXPECT_FALSE(inSheet<QPushButton>(sheetName, "upButton")->isEnabled());
    EXPECT_FALSE(inSheet<QPushButton>(sheetName, "dnButton")->isEnabled());
    QTest::mouseClick(inSheet<QPushButton>(sheetName, "upButton"), Qt::LeftButton);
    QTest::mouseClick(inSheet<QPushButton>(sheetName, "dnButton"), Qt::LeftButton);
    EXPECT_EQ(BoxScoreOrderSingleton::shared().players,
              QStringList({data.hollis->ID, data.dunn->ID, data.kemp->ID}));
    QTest::mouseClick(inSheet<QPushButton>(sheetName, "okButton"), Qt::LeftButton);
    EXPECT_EQ(names("pitcher"), QStringList({"Hollis (W, 1-0)", "Dunn (H, 1)", "Kemp (S, 1)"}));
}

TEST_F(BoxScorePageTest, PositionsGoIntoThePlayersBattingRowOfTheShownGame) {
    openWithLeague();
    choose(data.first);
    sides()->setCurrentIndex(1);
    press("hitter4"); // Hollis, who also pitched
    const QString sheetName = QStringLiteral("BoxScorePositionsWindowController");
    ASSERT_NE(sheet(sheetName), nullptr);
    EXPECT_EQ(inSheet<QLabel>(sheetName, "playerName")->text(), "Hollis ");
    click(sheet(sheetName), "ButtonP");
    click(sheet(sheetName), "ButtonPH");
    click(sheet(sheetName), "substituteBox");
    EXPECT_EQ(inSheet<QLabel>(sheetName, "playerName")->text(), "    Hollis P-PH");
    QTest::mouseClick(inSheet<QPushButton>(sheetName, "okButton"), Qt::LeftButton);
    settle();
    EXPECT_EQ(find<QPushButton>("hitter4")->text(), "  Hollis P-PH");

    press("hitter1");
    click(sheet(sheetName), "ButtonLF");
    QTest::mouseClick(inSheet<QPushButton>(sheetName, "cancelButton"), Qt::LeftButton);
    EXPECT_EQ(find<QPushButton>("hitter1")->text(), "Quill ");

    reopen();
    EXPECT_EQ(storedRows(data.hollis, data.first), QStringList({"b4 P-PH", "p1 "}));
    EXPECT_EQ(storedRows(data.quill, data.first), QStringList({"b1 "}));
    choose(data.first);
    sides()->setCurrentIndex(1);
    EXPECT_EQ(find<QPushButton>("hitter4")->text(), "  Hollis P-PH");
}
