/*
 * Drives the schedule page through its own widgets and checks both what its table shows and what
 * ends up in the store. SchedulePageTest seeds the global database with seasons, teams, pitchers,
 * games, hitting and pitching lines and box-score rows. It then saves, resets the app state and
 * reloads the seasons, and only after that opens the ScheduleViewController and waits for the
 * season that a worker delivers. Helpers click rows and headers, type into fields, pick dates and
 * read cell texts and foreground colours. Other helpers fetch rows from the managed context or
 * from the saved file. Parameterized suites cover remembered seasons, game-number fields, focus
 * after an action and refused changes, and Schedule2019Test builds a full season from a schedule
 * file.
 */
#include "GameDate.h"
#include "OrphanSearchRows.h"
#include "Page.h"
#include "PageFactory.h"
#include "ScheduleListing.h"
#include "ScheduleViewController.h"
#include "SeasonsScheduleImport.h"
#include "SeasonsViewController.h"
#include "StorePageFixture.h"
#include "StoredTestLeague.h"
#include "Support/QStringPrinter.h"
#include "TakenRecords.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QFile>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTableView>
#include <functional>
#include <memory>

namespace {

using CaseNames::PrintTo;

// The path is joined at compile time from the QV_SOURCE_DIR macro. It is read by the 2019 fixture
// and handed to the file chooser in the import test.
const QString scheduleFile2019 = QStringLiteral(QV_SOURCE_DIR "/tests/data/2019SKED.TXT");
// A single space is what the score and pitcher columns show for an unplayed game, so tests compare
// against this rather than an empty string.
const QString blank = QStringLiteral(" ");

// Midnight of the given local date: day(4, 20) is 1950-04-20 00:00. Stored game dates and the
// dates compared with dateValue("date") both come from here, so the two sides agree to the second.
QDateTime day(int month, int dayOfMonth, int year = 1950) {
    return QDate(year, month, dayOfMonth).startOfDay();
}

// A small season of four teams and six games whose numbers do not follow their dates. Game 5 is
// played and recorded: lines of both teams, box-score rows and runs by inning.
struct SmallSeason {
    // Every team, game and pitcher below belongs to this season.
    SeasonPtr season;
    // The order is the order of the indexes used by GamePlan::home and GamePlan::visitor, and the
    // Anchors are index 0.
    std::vector<TeamPtr> teams; // Avon Anchors, Brook Bears, Cedar Cubs, Delta Ducks
    // s.games[4] is game 5, the played one.
    std::vector<GamePtr> games; // by game number
    QString winnerPitcherID;
    QString loserPitcherID;
};

// One planned game. home and visitor are indexes into SmallSeason::teams.
struct GamePlan {
    qint64 number;
    QDateTime date;
    int home;
    int visitor;
};

// By date the games fall as 2 and 4 (Apr 18), 3 and 6 (Apr 19), 1 (Apr 20) and 5 (Apr 21). The
// Anchors (index 0) play games 1, 4 and 5. Many expected orders in the tests are traced from this
// table.
const GamePlan smallSeasonGames[] = {
    {1, day(4, 20), 0, 1}, {2, day(4, 18), 2, 3}, {3, day(4, 19), 1, 2},
    {4, day(4, 18), 3, 0}, {5, day(4, 21), 0, 2}, {6, day(4, 19), 1, 3},
};

// Adds to the store fixture the seeding helpers, page navigation that waits for the season worker,
// table readers and store queries.
class SchedulePageTest : public StorePageFixture<ScheduleViewController> {
public:
    SchedulePageTest() : StorePageFixture({1100, 760}, StoreAtStart::SetUp) {}

    // ---- the store ----
    static SeasonPtr saveSeason(const QString& name, const QString& scheduleFile) {
        // Each call makes a season with a fresh record ID, so two seasons may share a name. An
        // empty scheduleFile stands for a season without a schedule, which changes how missing
        // results are coloured.
        auto season = std::make_shared<Season>();
        season->ID = newRecordID();
        season->name = name;
        season->AL = 1;
        season->schedule_filename = scheduleFile;
        // The record reaches the file only when finishSeeding calls SaveMyDatabase.
        globalDatabase.SaveSeasonCD(season);
        return season;
    }
    // The abbreviation defaults to empty. The 2019 fixture passes the schedule code as both city
    // and abbr, so its popup entries read like "NYA Club".
    static TeamPtr saveTeam(const SeasonPtr& season, const QString& city, const QString& name,
                            const QString& abbr = QString()) {
        auto team = std::make_shared<Team>();
        team->ID = newRecordID();
        team->seasonID = season->ID;
        team->city = city;
        team->name = name;
        team->abbr = abbr;
        team->league = QStringLiteral("al");
        globalDatabase.SaveTeamCD(team);
        return team;
    }
    // The same as makeGame, but the game is stored at once. Use makeGame when fields must be set
    // before the save.
    static GamePtr saveGame(const SeasonPtr& season, qint64 number, const QDateTime& date,
                            const TeamPtr& home, const TeamPtr& visitor) {
        GamePtr game = makeGame(season, number, date, home, visitor);
        globalDatabase.SaveGameCD(game);
        return game;
    }
    // Builds a game without storing it. This lets makeSmallSeason set results and a test give the
    // game kUndefined as its ID before anything is saved.
    static GamePtr makeGame(const SeasonPtr& season, qint64 number, const QDateTime& date,
                            const TeamPtr& home, const TeamPtr& visitor) {
        auto game = std::make_shared<Game>();
        game->seasonID = season->ID;
        game->game_number = number;
        game->date = date;
        // dateString is derived from the same date through formatGameDate, so the text held by the
        // game matches what the Date column shows.
        game->dateString = formatGameDate(date);
        game->homeID = home->ID;
        game->visitorID = visitor->ID;
        return game;
    }
    // The pitcher takes its season from the team, so lines saved for it fall under that season's
    // retrieval.
    static PlayerPtr savePitcher(const TeamPtr& team, const QString& lastName) {
        auto player = std::make_shared<Player>();
        player->ID = newRecordID();
        player->lastName = lastName;
        player->pitcher = 1;
        player->teamID = team->ID;
        player->seasonID = team->seasonID;
        globalDatabase.SavePlayerCD(player);
        return player;
    }
    // seasonID is passed apart from the team, so a line can be filed under a season that no
    // retrieval of this season loads. playerID is a fresh ID with no stored player behind it.
    static void saveHittingLine(const GamePtr& game, const TeamPtr& team, const QString& seasonID) {
        auto line = lineInGame<HitterGame>(game);
        line->playerID = newRecordID();
        line->teamID = team->ID;
        line->seasonID = seasonID;
        globalDatabase.SaveHittingGameCD(line);
    }
    // w and l go onto the line as given. The small season uses 1/0 and 0/1 for the game-5
    // pitchers, and other callers pass 0/0.
    static void savePitchingLine(const GamePtr& game, const PlayerPtr& pitcher, qint64 w, qint64 l) {
        auto line = lineInGame<PitcherGame>(game);
        line->playerID = pitcher->ID;
        line->teamID = pitcher->teamID;
        line->seasonID = pitcher->seasonID;
        line->w = w;
        line->l = l;
        globalDatabase.SavePitchingGameCD(line);
    }
    // Stores one box-score row and one runs-by-inning record for the game. The runs record is
    // found later by its "boxscore_id" key holding the game's ID, and the delete prompt counts it
    // as "1 runs-by-inning record".
    static void saveBoxScore(const GamePtr& game) {
        auto row = std::make_shared<BoxScore>();
        row->seasonID = game->seasonID;
        row->gameID = game->ID;
        globalDatabase.SaveBoxScoreCD(row);
        auto runs = std::make_shared<BoxScoreRuns>();
        runs->seasonID = game->seasonID;
        runs->gameID = game->ID;
        globalDatabase.SaveBoxScoreRunsCD(runs);
    }

    // Seeds one complete small season and returns handles to it. Calling it twice gives two
    // seasons with the same four team names. The lines add up to 3 hitting lines (two for game 5,
    // one for game 1) and 2 pitching lines, which the load test counts.
    SmallSeason makeSmallSeason(const QString& name = QStringLiteral("1950"),
                                const QString& scheduleFile = QStringLiteral("1950SKED.TXT")) {
        SmallSeason s;
        s.season = saveSeason(name, scheduleFile);
        // Index order here fixes the meaning of the indexes in smallSeasonGames and of teamPopup
        // entries 1 to 4.
        s.teams = {saveTeam(s.season, "Avon", "Anchors"), saveTeam(s.season, "Brook", "Bears"),
                   saveTeam(s.season, "Cedar", "Cubs"), saveTeam(s.season, "Delta", "Ducks")};
        const PlayerPtr winner = savePitcher(s.teams[0], QStringLiteral("Winslow"));
        const PlayerPtr loser = savePitcher(s.teams[2], QStringLiteral("Lowell"));
        s.winnerPitcherID = winner->ID;
        s.loserPitcherID = loser->ID;
        for (const GamePlan& g : smallSeasonGames) {
            auto game =
                makeGame(s.season, g.number, g.date, s.teams[size_t(g.home)], s.teams[size_t(g.visitor)]);
            // Game 5 has the Anchors (index 0) at home and the Cubs (index 2) visiting. So
            // home_score and winner_score are both 4, and the visitor's 2 is the loser's score.
            if (g.number == 5) { // the Anchors beat the Cubs 4 to 2 at home
                game->winnerID = s.teams[0]->ID;
                game->loserID = s.teams[2]->ID;
                game->home_score = game->winner_score = 4;
                game->visitor_score = game->loser_score = 2;
                game->wPitcherID = winner->ID;
                game->lPitcherID = loser->ID;
            }
            // The result fields are set before this save, so game 5 reaches the store already
            // played.
            globalDatabase.SaveGameCD(game);
            s.games.push_back(game);
        }
        // games were pushed in table order, which is game-number order, so index 4 is game 5.
        const GamePtr& played = s.games[4];
        saveHittingLine(played, s.teams[0], s.season->ID);
        saveHittingLine(played, s.teams[2], s.season->ID);
        savePitchingLine(played, winner, 1, 0);
        savePitchingLine(played, loser, 0, 1);
        // Game 1's only line belongs to the Bears, its visitors. That lone hitting line is the one
        // counted when games 1, 2 and 4 are deleted together.
        saveHittingLine(s.games[0], s.teams[1], s.season->ID);
        saveBoxScore(played);
        return s;
    }
    // The seeded store saved and the seasons loaded, as at launch.
    static void finishSeeding() {
        // Writes the seeded store to the file so that the reopen and rowsInFile checks have a
        // baseline.
        globalDatabase.SaveMyDatabase();
        // Clears the in-memory state the seeding left, and then only the seasons are reloaded, as
        // at launch. Call this after all seeding and before openPage.
        resetAppState();
        globalDatabase.RetrieveSeasonsCD();
    }

    // ---- the page ----
    // The season's records arrive from a worker: the page is waited for until they are shown.
    void waitForSeason() {
        // Allows up to 10 seconds. A fatal assertion inside a void helper leaves only the helper,
        // so a timeout is reported but the calling test carries on.
        ASSERT_TRUE(QTest::qWaitFor([this] { return !page->isLoadingSeason(); }, 10000));
    }
    // Waits as well, because the page may restore a remembered season on opening and start a load.
    ScheduleViewController& openPage() {
        ScheduleViewController& opened = StorePageFixture::openPage();
        waitForSeason();
        return opened;
    }
    // Leaving on reopen writes pending changes back. The page that comes after may again load a
    // remembered season, so it is waited for.
    ScheduleViewController& reopen() {
        ScheduleViewController& opened = StorePageFixture::reopen();
        waitForSeason();
        return opened;
    }
    // Returns to the page without building it again, so the kept listing and controller state
    // survive. Will-appear must come before did-appear.
    void appearAgain() {
        page->viewWillAppear();
        page->viewDidAppear();
        waitForSeason();
    }
    // The tests show that pending home-team and date changes, and the remembered range and season,
    // are written here.
    void leavePage() { page->viewWillDisappear(); }

    QTableView* table() const { return find<QTableView>(QStringLiteral("ScheduleTable")); }
    // Index 0 is the "Season" placeholder, so index 1 is the first stored season.
    void chooseSeason(int index) {
        chooseItem(QStringLiteral("seasonPopup"), index);
        waitForSeason();
    }
    // Clicks the Game column cell of the row. With Qt::ControlModifier the row is added to the
    // selection instead of replacing it.
    void clickRow(int row, Qt::KeyboardModifiers modifiers = {}) {
        QTableView* t = table();
        ASSERT_LT(row, t->model()->rowCount());
        const QModelIndex index = t->model()->index(row, GameColumn);
        // Scrolls first, because visualRect of a row outside the viewport would aim the click
        // elsewhere, as with the 2428-row listing.
        t->scrollTo(index);
        QTest::mouseClick(t->viewport(), Qt::LeftButton, modifiers, t->visualRect(index).center());
    }
    // Clicks the middle of the header section, the way a user sorts by that column.
    void clickHeader(int column) {
        QHeaderView* header = table()->horizontalHeader();
        // sectionViewportPosition already accounts for horizontal scrolling. For a section at 120
        // and 80 wide, x is 160.
        const int x = header->sectionViewportPosition(column) + header->sectionSize(column) / 2;
        QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, QPoint(x, header->height() / 2));
    }
    // setDate emits the picker's change signal, so the page reacts as it would to a pick made by
    // hand.
    void pickDate(const QString& name, const QDate& date) { find<QDateEdit>(name)->setDate(date); }
    // Leaves the page, lets the Entry page load one team's games of the season (as it does when a team
    // is chosen there), and comes back, as the page menu does.
    void comeBackAfterTheEntryPageLoaded(const TeamPtr& team) {
        // The page leaves before the shared lists change, just as it does when the page menu
        // switches pages.
        leavePage();
        currentTeamID = team->ID;
        // This leaves loadedGames holding only the chosen team's games, 3 for the Anchors.
        globalDatabase.RetrieveGamesCD(QStringLiteral("Team"));
        appearAgain();
    }

    // ---- what the table shows ----
    int rows() const { return table()->model()->rowCount(); }
    // Reads the DisplayRole text, as data() does by default.
    QString cell(int row, int column) const { return table()->model()->index(row, column).data().toString(); }
    QStringList column(int column) const {
        QStringList texts;
        for (int row = 0; row < rows(); ++row)
            texts.append(cell(row, column));
        return texts;
    }
    QStringList gameNumbers() const { return column(GameColumn); }
    // An invalid QVariant means no colour of the page's own, and the cell keeps the table's
    // default.
    QVariant colour(int row, int column) const {
        return table()->model()->index(row, column).data(Qt::ForegroundRole);
    }
    // Gives the first row whose Game text is the number, or -1 when none shows it. With repeated
    // numbers only the first row is found.
    int rowOfGame(qint64 number) const {
        return static_cast<int>(gameNumbers().indexOf(QString::number(number)));
    }

    // ---- the store now ----
    static std::vector<ManagedObjectPtr> rowsWhere(const QString& entity, const QString& key,
                                                   const QVariant& value) {
        // Queries the managed context, not the saved file, so unsaved edits count; rowsInFile
        // reads the file instead.
        return managedContext->fetch(FetchRequest(entity).where(keyEquals(key, value)));
    }
    // Returns nullptr when the game is gone. If several rows share the ID, the first one fetched
    // is returned.
    static ManagedObjectPtr gameRow(const QString& gameID) {
        const auto found = rowsWhere(QStringLiteral("Game"), QStringLiteral("id"), gameID);
        return found.empty() ? nullptr : found.front();
    }
};

} // namespace

// ---------------------------------------------------------------------------------------------
// Season choice and listing

TEST_F(SchedulePageTest, ChoosingASeasonListsItsGamesAndThePlaceholderEmptiesTheListing) {
    // The first season is kept for its IDs, and the second only fills the popup.
    const SmallSeason s = makeSmallSeason();
    makeSmallSeason(QStringLiteral("1951"));
    finishSeeding();
    openPage();

    QStringList seasons;
    for (int i = 0; i < popup("seasonPopup")->count(); ++i)
        seasons.append(popup("seasonPopup")->itemText(i));
    // The placeholder comes first, and the seasons follow in the order they were stored.
    EXPECT_EQ(seasons, (QStringList{"Season", "1950", "1951"}));
    EXPECT_EQ(rows(), 0);
    EXPECT_FALSE(enabled("teamPopup"));

    // The default listing is in game-number order, with the visitor in the Winner column and the
    // home team in the Loser column.
    chooseSeason(1);
    EXPECT_EQ(currentSeasonID, s.season->ID);
    EXPECT_EQ(gameNumbers(), (QStringList{"1", "2", "3", "4", "5", "6"}));
    // The first row is game 1, dated Apr 20, which shows the rows are in number order rather than
    // date order.
    EXPECT_EQ(column(DateColumn).first(), formatGameDate(day(4, 20)));
    // Game 1's visitor is the Bears, and the Anchors are at home.
    EXPECT_EQ(cell(0, WinnerColumn), QStringLiteral("Brook Bears"));
    EXPECT_EQ(cell(0, LoserColumn), QStringLiteral("Avon Anchors"));
    // The header says which of the two modes the columns are in.
    EXPECT_EQ(table()->model()->headerData(WinnerColumn, Qt::Horizontal).toString(),
              QStringLiteral("Visitor"));
    // The played game shows its score and pitchers; the others a blank for each.
    EXPECT_EQ(cell(4, WScoreColumn), QStringLiteral("2"));
    // In visitor/home mode the score columns follow the teams, so game 5 shows the visiting Cubs'
    // 2 before the home 4.
    EXPECT_EQ(cell(4, LScoreColumn), QStringLiteral("4"));
    EXPECT_EQ(cell(4, WPitcherColumn), QStringLiteral("Winslow"));
    EXPECT_EQ(cell(4, LPitcherColumn), QStringLiteral("Lowell"));
    // Game 1 is unplayed.
    EXPECT_EQ(cell(0, WScoreColumn), blank);
    EXPECT_EQ(cell(0, WPitcherColumn), blank);
    EXPECT_TRUE(enabled("teamPopup"));
    // The placeholder plus the season's four teams.
    EXPECT_EQ(popup("teamPopup")->count(), 5);
    EXPECT_EQ(popup("teamPopup")->itemText(1), QStringLiteral("Avon Anchors"));
    EXPECT_FALSE(shown("onlyShowButton"));

    // Switches the two team columns to winner and loser.
    press(QStringLiteral("winnerLoserButton"));
    EXPECT_EQ(table()->model()->headerData(WinnerColumn, Qt::Horizontal).toString(),
              QStringLiteral("Winner"));
    EXPECT_EQ(cell(4, WinnerColumn), QStringLiteral("Avon Anchors"));
    EXPECT_EQ(cell(4, WScoreColumn), QStringLiteral("4"));

    // Choosing the placeholder empties the listing and turns off the controls that need a season.
    chooseSeason(0);
    EXPECT_EQ(rows(), 0);
    EXPECT_FALSE(enabled("teamPopup"));
    EXPECT_FALSE(enabled("rangeCheckBox"));
    EXPECT_FALSE(shown("rangeBox"));
    // The schedule behind the listing is emptied as well, not just hidden.
    EXPECT_TRUE(page->mainSchedule.empty());
}

// The season's records are built on a worker: until they arrive the controls that act on the loaded
// games and lines are off and the page says it is loading; then the listing and the shared lists follow.
TEST_F(SchedulePageTest, WhileASeasonLoadsItsControlsAreOffAndTheListingFollowsTheDelivery) {
    // Only one season is needed, at popup index 1.
    makeSmallSeason();
    finishSeeding();
    openPage();

    // chooseItem does not wait, so the state while loading can be seen.
    chooseItem(QStringLiteral("seasonPopup"), 1);
    // The whole state check that follows depends on the load still running at this point.
    ASSERT_TRUE(page->isLoadingSeason());
    EXPECT_TRUE(shown("loadProgressLabel"));
    EXPECT_EQ(find<QLabel>(QStringLiteral("loadProgressLabel"))->text(),
              QStringLiteral("Loading the season's games..."));
    // These controls act on loaded games or lines, so they stay off until the delivery.
    for (const char* name : {"ScheduleTable", "teamPopup", "tableListingBox", "renumberButton"})
        EXPECT_FALSE(enabled(QString::fromLatin1(name))) << name;
    EXPECT_EQ(rows(), 0);
    EXPECT_TRUE(loadedHitterGames.empty());
    // Focus is not moved away from the popup while the controls around it are disabled.
    EXPECT_EQ(focused(), QStringLiteral("seasonPopup"));

    waitForSeason();
    EXPECT_FALSE(shown("loadProgressLabel"));
    for (const char* name : {"ScheduleTable", "teamPopup", "tableListingBox", "renumberButton"})
        EXPECT_TRUE(enabled(QString::fromLatin1(name))) << name;
    EXPECT_FALSE(enabled("deleteGameButton")) << "no game is chosen";
    // 6 games, 3 hitting lines and 2 pitching lines make up the whole small season.
    EXPECT_EQ(rows(), 6);
    EXPECT_EQ(loadedGames.size(), 6u);
    // The lines list is filled only when the delivery arrives.
    EXPECT_EQ(loadedHitterGames.size(), 3u);
    EXPECT_EQ(loadedPitcherGames.size(), 2u);

    // Leaving lets go of the season's lines: the next page loads its own.
    leavePage();
    EXPECT_TRUE(loadedHitterGames.empty());
    EXPECT_TRUE(loadedPitcherGames.empty());
    EXPECT_TRUE(hittingGamesCD.empty());
    EXPECT_TRUE(pitchingGamesCD.empty());
}

TEST_F(SchedulePageTest, ANewerSeasonChoiceSupersedesTheLoadOfAnOlderOne) {
    // The 1950 season goes unused here. Its only role is to make the 1951 season index 2.
    makeSmallSeason();
    const SmallSeason later = makeSmallSeason(QStringLiteral("1951"));
    finishSeeding();
    openPage();

    // The 1950 load is started but not waited for, and chooseSeason(2) then waits for the 1951
    // load.
    chooseItem(QStringLiteral("seasonPopup"), 1);
    chooseSeason(2);
    // Whatever the worker still had of 1950 is dropped.
    QTest::qWait(50);
    // Every check that follows has to find 1951 records only, with no 1950 game or line mixed in.
    EXPECT_EQ(currentSeasonID, later.season->ID);
    EXPECT_EQ(rows(), 6);
    for (const GamePtr& game : page->mainSchedule)
        EXPECT_EQ(game->seasonID, later.season->ID);
    for (const HitterGamePtr& line : loadedHitterGames)
        EXPECT_EQ(line->seasonID, later.season->ID);
}

TEST_F(SchedulePageTest, LeavingThePageOrChoosingNoSeasonDropsTheLoad) {
    // One season is enough to start a load that is then dropped.
    makeSmallSeason();
    finishSeeding();
    openPage();

    // The load is left running on purpose.
    chooseItem(QStringLiteral("seasonPopup"), 1);
    leavePage();
    // Leaving stops the load at once.
    EXPECT_FALSE(page->isLoadingSeason());
    QTest::qWait(50);
    EXPECT_EQ(rows(), 0);
    EXPECT_TRUE(loadedHitterGames.empty());
    EXPECT_TRUE(loadedPitcherGames.empty());

    // After coming back, the second way to drop a load, choosing the placeholder, is tried.
    appearAgain();
    chooseItem(QStringLiteral("seasonPopup"), 1);
    ASSERT_TRUE(page->isLoadingSeason());
    // Index 0 is the placeholder.
    chooseItem(QStringLiteral("seasonPopup"), 0);
    QTest::qWait(50);
    EXPECT_FALSE(page->isLoadingSeason());
    EXPECT_EQ(rows(), 0);
    EXPECT_FALSE(enabled("teamPopup"));
}

// A game stored between the taking of the rows and the delivery of the records: the rows are taken
// again, so the listing and the shared lists hold it rather than stale records.
TEST_F(SchedulePageTest, AStoreChangeBeforeTheDeliveryTakesTheRowsAgain) {
    // The season handle is needed to add game 7 during the load.
    const SmallSeason s = makeSmallSeason();
    finishSeeding();
    openPage();

    chooseItem(QStringLiteral("seasonPopup"), 1);
    ASSERT_TRUE(page->isLoadingSeason());
    // Saved between the taking of the rows and the delivery, and waitForSeason then sees the
    // result.
    saveGame(s.season, 7, day(4, 25), s.teams[3], s.teams[2]);
    waitForSeason();

    EXPECT_EQ(gameNumbers(), (QStringList{"1", "2", "3", "4", "5", "6", "7"}));
    EXPECT_EQ(loadedGames.size(), 7u);
    // Each loaded game has to be tied to a store row, game 7 included.
    for (const GamePtr& game : loadedGames)
        EXPECT_TRUE(game->row != nullptr);
}

TEST_F(SchedulePageTest, WithNoSeasonLoadedTheListingStaysEmpty) {
    // Nothing is seeded, so the store holds no season.
    finishSeeding();
    openPage();
    // Only the placeholder is listed.
    EXPECT_EQ(popup("seasonPopup")->count(), 1);
    EXPECT_EQ(rows(), 0);
}

// One remembered-season case, named by name in the generated test names.
struct MemoryCase {
    const char* name;
    // The value stored under "Season" before the page opens.
    qint64 storedIndex;
    // The value stored under "SaveSeason": 1 restores the season, 0 does not.
    qint64 saveSeason;
    // The index the page settles on, which is also the value written back when the page leaves.
    qint64 expectedIndex;
    int expectedRows;
};

// Runs the fixture once per MemoryCase.
class SeasonMemory : public SchedulePageTest, public testing::WithParamInterface<MemoryCase> {};

TEST_P(SeasonMemory, RestoresTheStoredSeasonWhenAsked) {
    // GetParam returns the case for this instantiation.
    const MemoryCase& c = GetParam();
    makeSmallSeason(QStringLiteral("1950"));
    makeSmallSeason(QStringLiteral("1951"));
    finishSeeding();
    // The defaults are set after finishSeeding, so resetAppState cannot clear them.
    UserDefaults::setInteger(QStringLiteral("SaveSeason"), c.saveSeason);
    UserDefaults::setInteger(QStringLiteral("Season"), c.storedIndex);
    openPage();
    // storedSeason.index is where the page keeps the index it settled on.
    EXPECT_EQ(page->storedSeason.index, c.expectedIndex);
    EXPECT_EQ(rows(), c.expectedRows);
    leavePage();
    // Leaving writes the index back.
    EXPECT_EQ(UserDefaults::integer(QStringLiteral("Season")), c.expectedIndex);
}

// Test names come from the name field, as in "SeasonMemory/Indexes.TooHigh". NotSaved keeps index
// 2 but lists nothing, while TooHigh is lowered to 1 and lists six games.
INSTANTIATE_TEST_SUITE_P(Indexes, SeasonMemory,
                         testing::Values(MemoryCase{"Second", 2, 1, 2, 6},
                                         // Above the number of seasons: lowered to that number minus one.
                                         MemoryCase{"TooHigh", 7, 1, 1, 6},
                                         MemoryCase{"NotSaved", 2, 0, 2, 0},
                                         MemoryCase{"Placeholder", 0, 1, 0, 0}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(SchedulePageTest, ListFormatOneListsByDateWithRepeatedDatesBlanked) {
    // With format 1 the season lists in date order from the start.
    makeSmallSeason();
    finishSeeding();
    // Set after seeding so it survives the state reset.
    UserDefaults::setInteger(QStringLiteral("ListFormat"), 1);
    openPage();
    chooseSeason(1);
    // Games with one date stay in game-number order: 2 before 4, 3 before 6.
    EXPECT_EQ(gameNumbers(), (QStringList{"2", "4", "3", "6", "1", "5"}));
    // Second and later rows of one date show kBlankedDate in place of the date.
    EXPECT_EQ(column(DateColumn),
              (QStringList{formatGameDate(day(4, 18)), kBlankedDate, formatGameDate(day(4, 19)), kBlankedDate,
                           formatGameDate(day(4, 20)), formatGameDate(day(4, 21))}));
}

// ---------------------------------------------------------------------------------------------
// Team and range filters

TEST_F(SchedulePageTest, ChosenTeamIsMarkedRedAndTheSwitchShowsItsGamesAlone) {
    // List format 1 makes the red marks show in date order.
    makeSmallSeason();
    finishSeeding();
    UserDefaults::setInteger(QStringLiteral("ListFormat"), 1);
    openPage();
    chooseSeason(1);

    // teamPopup index 1 is the first team, following the order of saveTeam calls.
    chooseItem(QStringLiteral("teamPopup"), 1); // Avon Anchors: games 1, 4 and 5
    ASSERT_TRUE(shown("onlyShowButton"));
    EXPECT_EQ(find<QCheckBox>(QStringLiteral("onlyShowButton"))->text(),
              QStringLiteral("Only show Avon Anchors"));
    EXPECT_EQ(gameNumbers(), (QStringList{"2", "4", "3", "6", "1", "5"}));
    // Only the Winner column is read, and a valid foreground colour there counts as red.
    QStringList red;
    for (int row = 0; row < rows(); ++row)
        if (colour(row, WinnerColumn).isValid())
            red.append(cell(row, GameColumn));
    EXPECT_EQ(red, (QStringList{"4", "1", "5"}));
    EXPECT_FALSE(colour(1, DateColumn).isValid()); // the date keeps the table's colour

    press(QStringLiteral("onlyShowButton"));
    // The chosen team's games only, now in game-number order, with no blanked dates.
    EXPECT_EQ(gameNumbers(), (QStringList{"1", "4", "5"}));
    EXPECT_FALSE(column(DateColumn).contains(kBlankedDate));
    EXPECT_FALSE(colour(0, WinnerColumn).isValid());

    // The placeholder takes the switch away and brings the full listing back.
    chooseItem(QStringLiteral("teamPopup"), 0);
    EXPECT_FALSE(shown("onlyShowButton"));
    EXPECT_EQ(rows(), 6);
}

TEST_F(SchedulePageTest, RangeByGameNumbersAndByDatesIsInclusive) {
    // The range box starts hidden.
    makeSmallSeason();
    finishSeeding();
    openPage();
    chooseSeason(1);
    EXPECT_FALSE(shown("rangeBox"));

    // The range switch reveals the box, and the radio buttons pick between number and date ranges.
    press(QStringLiteral("rangeCheckBox"));
    ASSERT_TRUE(shown("rangeBox"));
    // With numbers chosen, the date pickers are disabled.
    press(QStringLiteral("gameRadioButton"));
    EXPECT_TRUE(enabled("gameStartTextField"));
    EXPECT_FALSE(enabled("dateStartDatePicker"));
    // Disabled pickers show their text as RGB 221,221,221, while a disabled text field shows
    // 170,170,170.
    EXPECT_EQ(find<QWidget>(QStringLiteral("dateStartDatePicker"))
                  ->palette()
                  .color(QPalette::Disabled, QPalette::Text),
              QColor(221, 221, 221));
    EXPECT_EQ(rows(), 6);
    // Both ends are inclusive, so 2 to 4 keeps games 2, 3 and 4.
    type(QStringLiteral("gameStartTextField"), QStringLiteral("2"));
    type(QStringLiteral("gameEndTextField"), QStringLiteral("4"));
    EXPECT_EQ(gameNumbers(), (QStringList{"2", "3", "4"}));
    // The start goes above the end, 5 to 4.
    type(QStringLiteral("gameStartTextField"), QStringLiteral("5"));
    EXPECT_EQ(rows(), 0); // first above last

    // Switching to dates disables the number fields, which keep their 5 and 4.
    press(QStringLiteral("dateRadioButton"));
    EXPECT_FALSE(enabled("gameStartTextField"));
    EXPECT_EQ(find<QWidget>(QStringLiteral("gameStartTextField"))
                  ->palette()
                  .color(QPalette::Disabled, QPalette::Text),
              QColor(170, 170, 170));
    // Apr 19 to Apr 20 inclusive keeps 3 and 6 (19th) and 1 (20th), listed in number order.
    pickDate(QStringLiteral("dateStartDatePicker"), QDate(1950, 4, 19));
    pickDate(QStringLiteral("dateEndDatePicker"), QDate(1950, 4, 20));
    EXPECT_EQ(gameNumbers(), (QStringList{"1", "3", "6"}));

    // Switching the range off lists all six again, and the values stay stored.
    press(QStringLiteral("rangeCheckBox"));
    EXPECT_FALSE(shown("rangeBox"));
    EXPECT_EQ(rows(), 6);

    // The range is remembered for the next visit.
    leavePage();
    // 1 is stored because the date button was the last one chosen, and the empty 5-to-4 number
    // range is stored as it stands.
    EXPECT_EQ(UserDefaults::integer(QStringLiteral("RangeRadioButtons")), 1);
    EXPECT_EQ(UserDefaults::integer(QStringLiteral("RangeStartGame")), 5);
    EXPECT_EQ(UserDefaults::integer(QStringLiteral("RangeEndGame")), 4);
    EXPECT_EQ(UserDefaults::object(QStringLiteral("RangeStartDate")).toDateTime().date(), QDate(1950, 4, 19));
}

// One typed pair for the game-number fields, with the values the page should store and whether
// each error label shows.
struct NumberTextCase {
    const char* name;
    const char* first;
    const char* last;
    qint64 storedFirst;
    qint64 storedLast;
    // Whether the start field's error label is shown.
    bool firstError;
    bool lastError;
};

// Runs the fixture once per NumberTextCase.
class GameNumberFields : public SchedulePageTest, public testing::WithParamInterface<NumberTextCase> {};

TEST_P(GameNumberFields, AcceptOnlyWholeNumbersInRangeAndSayWhyNot) {
    // Every case starts from a valid 2-to-5 range.
    const NumberTextCase& c = GetParam();
    makeSmallSeason();
    finishSeeding();
    openPage();
    chooseSeason(1);
    press(QStringLiteral("rangeCheckBox"));
    press(QStringLiteral("gameRadioButton"));
    // These starting values are the ones a refused entry keeps, so a refused first text leaves
    // storedFirst at 2.
    type(QStringLiteral("gameStartTextField"), QStringLiteral("2"));
    type(QStringLiteral("gameEndTextField"), QStringLiteral("5"));
    ASSERT_EQ(rows(), 4);

    // The end is typed first, so the start's check meets an end that is already in place.
    type(QStringLiteral("gameEndTextField"), QString::fromUtf8(c.last));
    type(QStringLiteral("gameStartTextField"), QString::fromUtf8(c.first));
    // UDrange is where the page keeps the range it will remember.
    EXPECT_EQ(page->UDrange.startGame, c.storedFirst);
    EXPECT_EQ(page->UDrange.endGame, c.storedLast);
    EXPECT_EQ(shown("gameStartErrorLabel"), c.firstError);
    EXPECT_EQ(shown("gameEndErrorLabel"), c.lastError);
}

// TooHigh shows the one-key-at-a-time rule: "10000" is stored after five keys, and the sixth key,
// which would give 100000, is refused. Overflow stops at 99999 the same way. Empty, zero,
// negative, leading-blank and other-script entries keep the earlier 2.
INSTANTIATE_TEST_SUITE_P(
    Texts, GameNumberFields,
    testing::Values(NumberTextCase{"Valid", "3", "4", 3, 4, false, false},
                    NumberTextCase{"HighestNumber", "1", "99999", 1, 99999, false, false},
                    // Typed one key at a time: the digits before the letter are stored.
                    NumberTextCase{"LetterAfterDigits", "12a", "4", 12, 4, true, false},
                    NumberTextCase{"FirstValidLastNot", "12", "4x", 12, 4, false, true},
                    NumberTextCase{"Empty", "", "4", 2, 4, true, false},
                    NumberTextCase{"Zero", "0", "4", 2, 4, true, false},
                    NumberTextCase{"TooHigh", "1", "100000", 1, 10000, false, true},
                    NumberTextCase{"Overflow", "99999999999999999999999", "4", 99999, 4, true, false},
                    NumberTextCase{"Negative", "-3", "4", 2, 4, true, false},
                    NumberTextCase{"OtherScriptDigits", "\u0663", "4", 2, 4, true, false},
                    NumberTextCase{"Blank", " 3", "4", 2, 4, true, false}),
    [](const auto& info) { return std::string(info.param.name); });

// ---------------------------------------------------------------------------------------------
// Dates

// Every page shows a date as the game lists do; the pickers too.
TEST_F(SchedulePageTest, EveryPageShowsDatesInTheGameDateFormat) {
    // firstPageNumber to lastPageNumber covers every page the factory can make, each built with no
    // parent.
    for (int number = firstPageNumber; number <= lastPageNumber; ++number) {
        // The unique_ptr deletes each page at the end of its turn of the loop.
        std::unique_ptr<Page> other(makePage(number, nullptr));
        ASSERT_NE(other, nullptr);
        // Every date picker on each page is checked, and the page title and picker name are
        // printed when one differs.
        for (const QDateEdit* picker : other->findChildren<QDateEdit*>())
            EXPECT_EQ(picker->displayFormat(), gameDatePickerFormat())
                << pageTitle(number).toStdString() << ' ' << picker->objectName().toStdString();
    }

    // The second half checks that the schedule page's own picker matches its table.
    makeSmallSeason();
    finishSeeding();
    openPage();
    chooseSeason(1);
    clickRow(rowOfGame(1));
    // The picker's text and the cell's text have to be equal strings, not just the same date.
    EXPECT_EQ(find<QDateEdit>(QStringLiteral("dateChangePicker"))->text(), cell(rowOfGame(1), DateColumn));
    EXPECT_EQ(cell(rowOfGame(1), DateColumn), formatGameDate(day(4, 20)));
}

TEST_F(SchedulePageTest, RangeSwitchedOnStartsAtTheSeasonsFirstAndLastGameDates) {
    // The small season runs from Apr 18 to Apr 21.
    makeSmallSeason();
    finishSeeding();
    openPage();
    chooseSeason(1);

    // Switching the range on fills the pickers from the loaded season.
    press(QStringLiteral("rangeCheckBox"));
    // The earliest game date, that of games 2 and 4.
    EXPECT_EQ(find<QDateEdit>(QStringLiteral("dateStartDatePicker"))->date(), QDate(1950, 4, 18));
    EXPECT_EQ(find<QDateEdit>(QStringLiteral("dateEndDatePicker"))->date(), QDate(1950, 4, 21));
    EXPECT_EQ(rows(), 6);

    // The range chosen then is the range remembered.
    pickDate(QStringLiteral("dateEndDatePicker"), QDate(1950, 4, 19));
    // Apr 18 to Apr 19 keeps 2, 3, 4 and 6.
    EXPECT_EQ(gameNumbers(), (QStringList{"2", "3", "4", "6"}));
    leavePage();
    EXPECT_EQ(UserDefaults::object(QStringLiteral("RangeStartDate")).toDateTime().date(), QDate(1950, 4, 18));
    EXPECT_EQ(UserDefaults::object(QStringLiteral("RangeEndDate")).toDateTime().date(), QDate(1950, 4, 19));
    // Coming back puts the remembered end date in the picker again.
    appearAgain();
    EXPECT_EQ(find<QDateEdit>(QStringLiteral("dateEndDatePicker"))->date(), QDate(1950, 4, 19));
}

TEST_F(SchedulePageTest, UnplayedGamesShowNoWinnerOrLoser) {
    // The handles are unused, but the seeded season is needed.
    const SmallSeason s = makeSmallSeason();
    finishSeeding();
    openPage();
    chooseSeason(1);
    // The team columns now show the winner and the loser.
    press(QStringLiteral("winnerLoserButton"));
    for (qint64 number = 1; number <= 6; ++number) {
        const int row = rowOfGame(number);
        const bool played = number == 5;
        // Unplayed games have an empty string in the team columns, not the single space the score
        // column shows.
        EXPECT_EQ(cell(row, WinnerColumn), played ? QStringLiteral("Avon Anchors") : QString()) << number;
        EXPECT_EQ(cell(row, LoserColumn), played ? QStringLiteral("Cedar Cubs") : QString()) << number;
        // The score column shows a single space for the unplayed games.
        EXPECT_EQ(cell(row, WScoreColumn), played ? QStringLiteral("4") : blank) << number;
    }
}

// ---------------------------------------------------------------------------------------------
// Sorting

TEST_F(SchedulePageTest, HeaderClicksSortByDateOrGameNumber) {
    // Starts from the default game-number order.
    makeSmallSeason();
    finishSeeding();
    openPage();
    chooseSeason(1);

    // The first Date click sorts by ascending date and blanks repeated dates.
    clickHeader(DateColumn);
    EXPECT_EQ(gameNumbers(), (QStringList{"2", "4", "3", "6", "1", "5"}));
    EXPECT_EQ(cell(1, DateColumn), kBlankedDate);
    clickHeader(DateColumn);
    // The latest date first; the games of one date in ascending game number.
    EXPECT_EQ(gameNumbers(), (QStringList{"5", "1", "3", "6", "2", "4"}));
    // The first Game click after the date sorts gives descending numbers, and the next one
    // ascending.
    clickHeader(GameColumn);
    EXPECT_EQ(gameNumbers(), (QStringList{"6", "5", "4", "3", "2", "1"}));
    clickHeader(GameColumn);
    EXPECT_EQ(gameNumbers(), (QStringList{"1", "2", "3", "4", "5", "6"}));
    // A click on a team column leaves the number order as it is and blanks no dates.
    clickHeader(LoserColumn);
    EXPECT_EQ(gameNumbers(), (QStringList{"1", "2", "3", "4", "5", "6"}));
    EXPECT_FALSE(column(DateColumn).contains(kBlankedDate));
}

// ---------------------------------------------------------------------------------------------
// The selected game

TEST_F(SchedulePageTest, SelectingRowsShowsTheGameOrOnlyTheDeleteButton) {
    // The season handle is unused; only the seeding matters.
    const SmallSeason s = makeSmallSeason();
    finishSeeding();
    openPage();
    chooseSeason(1);
    EXPECT_FALSE(shown("gameInformationBox"));

    // Game 1: team1Button is the Anchors and is checked, as they are at home.
    clickRow(0); // the Bears at the Anchors
    ASSERT_TRUE(shown("gameInformationBox"));
    // The radio buttons name the two teams of the selected game.
    EXPECT_EQ(find<QRadioButton>(QStringLiteral("team1Button"))->text(), QStringLiteral("Avon Anchors"));
    EXPECT_EQ(find<QRadioButton>(QStringLiteral("team2Button"))->text(), QStringLiteral("Brook Bears"));
    EXPECT_TRUE(find<QRadioButton>(QStringLiteral("team1Button"))->isChecked());
    EXPECT_FALSE(find<QRadioButton>(QStringLiteral("team2Button"))->isChecked());
    EXPECT_EQ(find<QDateEdit>(QStringLiteral("dateChangePicker"))->date(), QDate(1950, 4, 20));
    // Update stays off until the picked date differs.
    EXPECT_FALSE(enabled("updateGameButton"));
    EXPECT_TRUE(enabled("deleteGameButton"));
    // currentGamesIndex is the selected game's index in the listing, 0 for the first row.
    EXPECT_EQ(page->currentGamesIndex, 0);

    // A second row makes a multiple selection: the info box goes, Delete stays on, and the index
    // becomes -1.
    clickRow(2, Qt::ControlModifier);
    EXPECT_FALSE(shown("gameInformationBox"));
    EXPECT_TRUE(enabled("deleteGameButton"));
    EXPECT_EQ(page->currentGamesIndex, -1);

    // With nothing selected, Delete turns off as well.
    table()->clearSelection();
    EXPECT_FALSE(shown("gameInformationBox"));
    EXPECT_FALSE(enabled("deleteGameButton"));
}

TEST_F(SchedulePageTest, HomeTeamChangeSurvivesRefreshesAndIsWrittenWhenThePageLeaves) {
    // The handles supply the IDs for the store checks.
    const SmallSeason s = makeSmallSeason();
    finishSeeding();
    openPage();
    chooseSeason(1);
    // rowOfGame is used throughout because several of the steps below reorder the rows.
    clickRow(rowOfGame(5));               // the Cubs at the Anchors, 2 to 4
    press(QStringLiteral("team2Button")); // Cedar Cubs at home
    EXPECT_EQ(cell(rowOfGame(5), WinnerColumn), QStringLiteral("Avon Anchors"));
    EXPECT_EQ(cell(rowOfGame(5), WScoreColumn), QStringLiteral("4"));
    EXPECT_EQ(cell(rowOfGame(5), LoserColumn), QStringLiteral("Cedar Cubs"));
    // The swap keeps the game selected.
    EXPECT_TRUE(table()->selectionModel()->isRowSelected(rowOfGame(5), {}));
    // The change waits in memory, and gameRow reads the context, which still has the old home
    // team.
    EXPECT_EQ(gameRow(s.games[4]->ID)->stringValue("home_id"), s.teams[0]->ID); // not written yet

    // Every kind of refresh before the write-back.
    press(QStringLiteral("rangeCheckBox"));
    press(QStringLiteral("rangeCheckBox"));
    chooseItem(QStringLiteral("teamPopup"), 3);
    press(QStringLiteral("onlyShowButton"));
    press(QStringLiteral("onlyShowButton"));
    chooseItem(QStringLiteral("teamPopup"), 0);
    clickHeader(DateColumn);
    clickHeader(GameColumn);
    EXPECT_EQ(cell(rowOfGame(5), LoserColumn), QStringLiteral("Cedar Cubs"));
    EXPECT_EQ(cell(rowOfGame(5), WinnerColumn), QStringLiteral("Avon Anchors"));

    // Reopening leaves the page, which writes the change, and rowsInFile then reads what reached
    // the file.
    reopen();
    const auto inFile = rowsInFile(QStringLiteral("Game"), QStringLiteral("id"), s.games[4]->ID);
    ASSERT_EQ(inFile.size(), 1u);
    // The Cubs at home with 2, the Anchors visiting with 4, and the winner unchanged.
    EXPECT_EQ(inFile.front()->stringValue("home_id"), s.teams[2]->ID);
    EXPECT_EQ(inFile.front()->intValue("home_score"), 2);
    EXPECT_EQ(inFile.front()->stringValue("visitor_id"), s.teams[0]->ID);
    EXPECT_EQ(inFile.front()->intValue("visitor_score"), 4);
    EXPECT_EQ(inFile.front()->stringValue("winner_id"), s.teams[0]->ID);
    chooseSeason(1);
    EXPECT_EQ(cell(rowOfGame(5), LoserColumn), QStringLiteral("Cedar Cubs"));
}

TEST_F(SchedulePageTest, ChangeWaitingForWriteBackSurvivesAnUpdateOfAnotherGame) {
    // The handles supply the IDs for the store checks.
    const SmallSeason s = makeSmallSeason();
    finishSeeding();
    openPage();
    chooseSeason(1);
    clickRow(rowOfGame(1));
    press(QStringLiteral("team2Button")); // the Bears at home
    // Selecting another game has to keep game 1's pending swap.
    clickRow(rowOfGame(3));
    pickDate(QStringLiteral("dateChangePicker"), QDate(1950, 5, 2));
    press(QStringLiteral("updateGameButton"));
    // Game 1 still lists the Bears in the home column after game 3's update.
    EXPECT_EQ(cell(rowOfGame(1), LoserColumn), QStringLiteral("Brook Bears"));
    leavePage();
    // Leaving writes both the pending swap and the updated date.
    EXPECT_EQ(gameRow(s.games[0]->ID)->stringValue("home_id"), s.teams[1]->ID);
    EXPECT_EQ(gameRow(s.games[2]->ID)->dateValue("date"), day(5, 2));
}

TEST_F(SchedulePageTest, NewDateGoesToTheGameAndEveryStoredLineOfIt) {
    // The handle is non-const because a line is added to game 5 below.
    SmallSeason s = makeSmallSeason();
    // A line of game 5 that no season retrieval loads (stored under another season).
    saveHittingLine(s.games[4], s.teams[0], QStringLiteral("OTHER-SEASON"));
    finishSeeding();
    UserDefaults::setInteger(QStringLiteral("ListFormat"), 1);
    openPage();
    chooseSeason(1);
    const QString gameID = s.games[4]->ID;
    clickRow(rowOfGame(5));
    // In date order game 5, the Apr 21 game, is the last of six rows.
    EXPECT_EQ(rowOfGame(5), 5);

    // A differing date shows the dot and enables Update.
    pickDate(QStringLiteral("dateChangePicker"), QDate(1950, 4, 17));
    EXPECT_TRUE(shown("updateGameDot"));
    EXPECT_TRUE(enabled("updateGameButton"));
    // Going back to the stored date hides the dot, but Update stays enabled.
    pickDate(QStringLiteral("dateChangePicker"), QDate(1950, 4, 21));
    EXPECT_FALSE(shown("updateGameDot"));
    EXPECT_TRUE(enabled("updateGameButton"));
    pickDate(QStringLiteral("dateChangePicker"), QDate(1950, 4, 17));
    // Update applies Apr 17 and clears the selection.
    press(QStringLiteral("updateGameButton"));

    // The info box, both buttons and the dot are all reset after Update.
    EXPECT_FALSE(shown("gameInformationBox"));
    EXPECT_FALSE(enabled("updateGameButton"));
    EXPECT_FALSE(enabled("deleteGameButton"));
    EXPECT_FALSE(shown("updateGameDot"));
    EXPECT_EQ(page->currentGamesIndex, -1);
    EXPECT_EQ(rowOfGame(5), 0); // listed at its new place
    EXPECT_EQ(cell(0, DateColumn), formatGameDate(day(4, 17)));
    EXPECT_EQ(gameRow(gameID)->dateValue("date"), day(4, 17));
    // The line count goes by game_id, not season, so game 5 has three hitting lines: two of its
    // teams plus the OTHER-SEASON line, and all three are redated.
    for (const QString& entity : {QStringLiteral("HittingGame"), QStringLiteral("PitchingGame")}) {
        const auto lines = rowsWhere(entity, QStringLiteral("game_id"), gameID);
        EXPECT_EQ(lines.size(), entity == QStringLiteral("HittingGame") ? 3u : 2u);
        for (const ManagedObjectPtr& line : lines)
            EXPECT_EQ(line->dateValue("date"), day(4, 17)) << entity.toStdString();
    }
    // The loaded line records are redated too, not just the store rows.
    for (const HitterGamePtr& line : loadedHitterGames) {
        if (line->gameID == gameID) {
            EXPECT_EQ(line->game_date, day(4, 17));
        }
    }
    for (const PitcherGamePtr& line : loadedPitcherGames) {
        if (line->gameID == gameID) {
            EXPECT_EQ(line->game_date, day(4, 17));
        }
    }
    // Other games' lines keep their dates.
    EXPECT_EQ(rowsWhere(QStringLiteral("HittingGame"), QStringLiteral("game_id"), s.games[0]->ID)
                  .front()
                  ->dateValue("date"),
              day(4, 20));

    // Reopening checks that the redated lines reached the file.
    reopen();
    for (const ManagedObjectPtr& line :
         rowsInFile(QStringLiteral("HittingGame"), QStringLiteral("game_id"), gameID))
        EXPECT_EQ(line->dateValue("date"), day(4, 17));
}

TEST_F(SchedulePageTest, LinesOfNoGameAndGamesWithoutLinesAreNotRedated) {
    // The handle is non-const because a game is added to the season below.
    SmallSeason s = makeSmallSeason();
    // Made but never stored, so only its lines exist.
    auto noGame = makeGame(s.season, 7, day(4, 22), s.teams[0], s.teams[1]);
    noGame->ID = kUndefined; // lines recorded before they were linked to a game
    // These lines carry kUndefined as their game ID.
    saveHittingLine(noGame, s.teams[0], s.season->ID);
    savePitchingLine(noGame, savePitcher(s.teams[1], QStringLiteral("Nobody")), 0, 0);
    finishSeeding();
    openPage();
    chooseSeason(1);
    // Nothing is pending before the calls.
    ASSERT_FALSE(managedContext->hasChanges());

    // Redating by kUndefined must not touch the lines that carry it.
    page->setHittingLinesDate(kUndefined, day(5, 1));
    page->setPitchingLinesDate(kUndefined, day(5, 1));
    // Game 1 has no pitching line, so there is nothing to redate.
    page->setPitchingLinesDate(s.games[0]->ID, day(5, 1)); // game 1 has a hitting line only
    // No call marked any store row as changed.
    EXPECT_FALSE(managedContext->hasChanges());
    for (const HitterGamePtr& line : loadedHitterGames)
        EXPECT_NE(line->game_date, day(5, 1));
    for (const PitcherGamePtr& line : loadedPitcherGames)
        EXPECT_NE(line->game_date, day(5, 1));
}

TEST_F(SchedulePageTest, DatePickedWithoutUpdateIsWrittenWithTheLinesWhenThePageLeaves) {
    // The handles supply the IDs for the store checks.
    const SmallSeason s = makeSmallSeason();
    finishSeeding();
    openPage();
    chooseSeason(1);
    clickRow(rowOfGame(5));
    // A picked date shows in the table at once, even without Update.
    pickDate(QStringLiteral("dateChangePicker"), QDate(1950, 4, 25));
    // The Date column shows the picked date right away.
    EXPECT_EQ(cell(rowOfGame(5), DateColumn), formatGameDate(day(4, 25)));
    press(QStringLiteral("rangeCheckBox")); // a refresh
    // Leaving writes the picked date to the game and its lines.
    leavePage();
    EXPECT_EQ(gameRow(s.games[4]->ID)->dateValue("date"), day(4, 25));
    for (const ManagedObjectPtr& line :
         rowsWhere(QStringLiteral("PitchingGame"), QStringLiteral("game_id"), s.games[4]->ID))
        EXPECT_EQ(line->dateValue("date"), day(4, 25));
}

TEST_F(SchedulePageTest, AChangedGameKeepsItsDateTextThoughItsRowShowedItBlanked) {
    // The handles supply the IDs for the store checks.
    const SmallSeason s = makeSmallSeason();
    finishSeeding();
    UserDefaults::setInteger(QStringLiteral("ListFormat"), 1);
    openPage();
    chooseSeason(1);
    // In date order row 1 is game 4, the second game of Apr 18, which shows kBlankedDate.
    ASSERT_EQ(cell(1, GameColumn), QStringLiteral("4"));
    ASSERT_EQ(cell(1, DateColumn), kBlankedDate);
    // Game 4 has the Ducks at home and the Anchors visiting.
    clickRow(1);                          // the Anchors at the Ducks
    press(QStringLiteral("team1Button")); // the Anchors at home
    clickHeader(GameColumn);              // game-number order, no blanking
    // Sorted by number, game 4's row shows its real date again, not the blank.
    EXPECT_EQ(cell(rowOfGame(4), DateColumn), formatGameDate(day(4, 18)));
    // loadedGames[3] is game 4, and its date text was not replaced by the blank.
    EXPECT_EQ(loadedGames[3]->dateString, formatGameDate(day(4, 18)));
    EXPECT_EQ(loadedGames[3]->homeID, s.teams[0]->ID);
}

TEST_F(SchedulePageTest, GameActionsWithoutOneSelectedGameChangeNothing) {
    // The season is seeded but not chosen, so the first calls find no season.
    makeSmallSeason();
    finishSeeding();
    openPage();
    // Team and season indexes out of range, and actions with no game selected.
    page->handleTeamPopup(99);
    page->handleTeamPopup(-1);
    page->handleSeasonPopup(99);
    // No home-team change, date change, update or delete applies with no season loaded.
    page->handleHomeTeamButtons(1);
    page->handleDateChangePicker();
    page->changeGameDate();
    page->deleteSelectedGames();
    EXPECT_TRUE(Alerts::shown().isEmpty());
    // Then two games are selected.
    chooseSeason(1);
    clickRow(0);
    // With two rows selected, a home-team change or a date update applies to neither.
    clickRow(1, Qt::ControlModifier);
    // The table still shows Avon Anchors at home in row 0.
    page->handleHomeTeamButtons(2);
    page->changeGameDate();
    EXPECT_EQ(cell(0, LoserColumn), QStringLiteral("Avon Anchors"));
    EXPECT_FALSE(managedContext->hasChanges());
    // Unknown table arguments give -1 rows and an invalid value.
    EXPECT_EQ(page->numberOfRowsInTableView(nullptr), -1);
    EXPECT_FALSE(page->viewForTableColumn(0, 99, Qt::DisplayRole).isValid());
    EXPECT_FALSE(page->viewForTableColumn(9, 0, Qt::DisplayRole).isValid());
}

// ---------------------------------------------------------------------------------------------
// Renumbering and deleting

TEST_F(SchedulePageTest, RenumberingFollowsTheDatesAndTheLinesFollowTheirGames) {
    // The handles supply the IDs for the store checks.
    const SmallSeason s = makeSmallSeason();
    finishSeeding();
    openPage();
    chooseSeason(1);
    // Answer 0 picks the first button.
    Alerts::primeAnswer(0); // Yes
    press(QStringLiteral("renumberButton"));

    // By date: 2 and 4 (Apr 18), 3 and 6 (Apr 19), 1 (Apr 20), 5 (Apr 21).
    const std::vector<std::pair<int, qint64>> expected = {{0, 5}, {1, 1}, {2, 3}, {3, 2}, {4, 6}, {5, 4}};
    // Each pair is (index into s.games, new number): old game 1 becomes 5, and old game 5 becomes
    // 6.
    for (const auto& [index, number] : expected) {
        const ManagedObjectPtr row = gameRow(s.games[size_t(index)]->ID);
        EXPECT_EQ(row->intValue("game_number"), number) << "old game " << index + 1;
        for (const auto& entity : {QStringLiteral("HittingGame"), QStringLiteral("PitchingGame")})
            for (const ManagedObjectPtr& line :
                 rowsWhere(entity, QStringLiteral("game_id"), s.games[size_t(index)]->ID))
                EXPECT_EQ(line->intValue("game_number"), number) << entity.toStdString();
    }
    // Loaded hitting lines of game 5 take 6, and the lone game-1 line takes 5.
    for (const HitterGamePtr& line : loadedHitterGames)
        EXPECT_EQ(line->game_number, line->gameID == s.games[4]->ID ? 6 : 5);
    // Every pitching line belongs to game 5, now game 6.
    for (const PitcherGamePtr& line : loadedPitcherGames)
        EXPECT_EQ(line->game_number, 6);
    EXPECT_EQ(gameNumbers(), (QStringList{"1", "2", "3", "4", "5", "6"}));
    EXPECT_EQ(cell(0, DateColumn), formatGameDate(day(4, 18)));
    // The renumbering is saved at once rather than left pending.
    EXPECT_FALSE(managedContext->hasChanges()); // saved
    // The file already holds the new number without a reopen.
    const auto inFile = rowsInFile(QStringLiteral("Game"), QStringLiteral("id"), s.games[4]->ID);
    ASSERT_EQ(inFile.size(), 1u);
    EXPECT_EQ(inFile.front()->intValue("game_number"), 6);
}

TEST_F(SchedulePageTest, RenumberingAsksFirstNamingTheSeasonAndItsGames) {
    // The second season shows that the question names the chosen season, 1950.
    const SmallSeason s = makeSmallSeason();
    makeSmallSeason(QStringLiteral("1951"));
    finishSeeding();
    openPage();
    chooseSeason(1);

    // Answer 1 picks the second button, No.
    Alerts::primeAnswer(1); // No
    press(QStringLiteral("renumberButton"));
    ASSERT_EQ(Alerts::shown().size(), 1);
    // The last question shown is the renumbering one.
    const Alerts::Question& question = Alerts::shown().last().question;
    EXPECT_EQ(question.message, QStringLiteral("Warning"));
    EXPECT_EQ(question.informative,
              QStringLiteral("Renumber all 6 games of the season 1950 in date order? Every game gets a new "
                             "number."));
    EXPECT_EQ(question.buttons, (QStringList{"Yes", "No"}));
    // After No, neither the listing, the store nor the loaded lines change.
    EXPECT_EQ(gameNumbers(), (QStringList{"1", "2", "3", "4", "5", "6"}));
    for (size_t index = 0; index < s.games.size(); ++index)
        EXPECT_EQ(gameRow(s.games[index]->ID)->intValue("game_number"), qint64(index) + 1);
    // The pitching line's number is still 5.
    EXPECT_EQ(loadedPitcherGames.front()->game_number, 5);

    // Escape, or an alert closed without an answer, renumbers nothing either.
    press(QStringLiteral("renumberButton"));
    EXPECT_EQ(Alerts::shown().size(), 2);
    EXPECT_EQ(gameRow(s.games[0]->ID)->intValue("game_number"), 1);

    // Yes renumbers.
    Alerts::primeAnswer(0); // Yes
    press(QStringLiteral("renumberButton"));
    // Old game 1, dated Apr 20, is fifth by date.
    EXPECT_EQ(gameRow(s.games[0]->ID)->intValue("game_number"), 5);
}

namespace {

// Which of the two actions the focus test runs.
enum class ManyRecordsAction { Update, Delete };

// A focus case, named by name in the generated test names.
struct FocusCase {
    const char* name;
    ManyRecordsAction action;
};

} // namespace

// Runs the focus test once per FocusCase.
class FocusAfterAction : public SchedulePageTest, public testing::WithParamInterface<FocusCase> {};

// An action done from the keyboard disables its own button; the focus goes back to the table, never on
// to Renumber, where the next Space would number the whole season anew.
TEST_P(FocusAfterAction, GoesBackToTheTableNotOnToRenumber) {
    // The handles supply the IDs for the store checks.
    const SmallSeason s = makeSmallSeason();
    finishSeeding();
    openPage();
    chooseSeason(1);
    clickRow(rowOfGame(1));

    // The button whose action is triggered from the keyboard.
    QPushButton* button = nullptr;
    // Update needs a differing date first, and Delete needs a primed Yes.
    if (GetParam().action == ManyRecordsAction::Update) {
        pickDate(QStringLiteral("dateChangePicker"), QDate(1950, 5, 2));
        button = find<QPushButton>(QStringLiteral("updateGameButton"));
    } else {
        Alerts::primeAnswer(0); // Yes
        button = find<QPushButton>(QStringLiteral("deleteGameButton"));
    }
    ASSERT_TRUE(button->isEnabled());
    // The focus goes on the button so Space activates it.
    button->setFocus();
    ASSERT_EQ(focused(), button->objectName());
    // Space presses the focused button, as a keyboard user would.
    QTest::keyClick(button, Qt::Key_Space);
    ASSERT_FALSE(button->isEnabled());

    // The focus lands on the table, not on the next control in the tab order.
    EXPECT_EQ(focused(), QStringLiteral("ScheduleTable"));
    // Space goes to the table: nothing is renumbered, nothing is asked.
    QTest::keyClick(page->focusWidget(), Qt::Key_Space);
    // Renumbering would have made game 2 into game 1.
    EXPECT_EQ(gameRow(s.games[1]->ID)->intValue("game_number"), 2);
    // Tab leads on through the side panel in reading order.
    QTest::keyClick(page->focusWidget(), Qt::Key_Tab);
    // After the table the tab order goes to the range switch.
    EXPECT_EQ(focused(), QStringLiteral("rangeCheckBox"));
    // Only the delete asked a question, and the update asked none.
    EXPECT_EQ(Alerts::shown().size(), GetParam().action == ManyRecordsAction::Delete ? 1 : 0);
}

// Test names come from each case's name field.
INSTANTIATE_TEST_SUITE_P(Actions, FocusAfterAction,
                         testing::Values(FocusCase{"Update", ManyRecordsAction::Update},
                                         FocusCase{"Delete", ManyRecordsAction::Delete}),
                         [](const auto& info) { return std::string(info.param.name); });

// Back on the page without a remembered season, the listing is the one kept from the last visit, while
// another page has left only one team's games loaded meanwhile (as the Entry page does).
TEST_F(SchedulePageTest, RenumberingAKeptListingNumbersEveryGameOfItsSeason) {
    // The handles supply the IDs for the store checks.
    const SmallSeason s = makeSmallSeason();
    finishSeeding();
    openPage();
    chooseSeason(1);
    // The listing is kept when the page is left.
    leavePage();
    // currentTeamID is the team that RetrieveGamesCD("Team") loads.
    currentTeamID = s.teams[0]->ID; // the Anchors: games 1, 4 and 5
    // loadedGames now holds the Anchors' 3 games, not the season's 6.
    globalDatabase.RetrieveGamesCD(QStringLiteral("Team"));
    ASSERT_EQ(loadedGames.size(), 3u);
    // Coming back shows the kept six-game listing rather than loadedGames.
    appearAgain();
    // The popup names the season the kept listing shows.
    ASSERT_EQ(popup("seasonPopup")->currentIndex(), 1);
    ASSERT_EQ(rows(), 6);
    clickRow(rowOfGame(1));
    // team2Button makes the Bears home on game 1, left pending.
    press(QStringLiteral("team2Button")); // a change waiting for the write-back: the Bears at home

    Alerts::primeAnswer(0); // Yes
    press(QStringLiteral("renumberButton"));
    // The new numbers are the ones found in the fresh-load renumbering, so all six games were
    // numbered, not just the 3 loaded.
    const qint64 byDate[] = {5, 1, 3, 2, 6, 4}; // the new number of old games 1 to 6
    for (size_t index = 0; index < 6; ++index)
        EXPECT_EQ(gameRow(s.games[index]->ID)->intValue("game_number"), byDate[index])
            << "old game " << index + 1;
    EXPECT_EQ(gameNumbers(), (QStringList{"1", "2", "3", "4", "5", "6"}));
    // The pending swap is written along with the numbers.
    EXPECT_EQ(gameRow(s.games[0]->ID)->stringValue("home_id"), s.teams[1]->ID);
    // Nothing is left unsaved.
    EXPECT_FALSE(managedContext->hasChanges());
}

TEST_F(SchedulePageTest, DeletingFromAKeptListingListsItsOwnSeasonAgain) {
    // The handles supply the IDs for the store checks.
    const SmallSeason s = makeSmallSeason();
    // The second season has no schedule file and the same game numbers, so game 2 exists in both.
    const SmallSeason other = makeSmallSeason(QStringLiteral("1951"), QString());
    finishSeeding();
    openPage();
    chooseSeason(1); // 1950
    leavePage();
    // Another page's season choice is set in the global.
    currentSeasonID = other.season->ID; // another page chose 1951 meanwhile
    // loadedGames is now 1951's six games.
    globalDatabase.RetrieveGamesCD(QStringLiteral("Season"));
    appearAgain();
    // The popup names the season the kept listing shows.
    ASSERT_EQ(popup("seasonPopup")->currentIndex(), 1);
    ASSERT_EQ(rows(), 6);

    // Game 2 of the kept 1950 listing.
    clickRow(rowOfGame(2));
    Alerts::primeAnswer(0); // Yes
    press(QStringLiteral("deleteGameButton"));
    // The listing is rebuilt from 1950, not from the loaded 1951 games.
    EXPECT_EQ(rows(), 5);
    for (int row = 0; row < rows(); ++row)
        EXPECT_NE(cell(row, GameColumn), QStringLiteral("2"));
    // 1950's game 2 is gone.
    EXPECT_EQ(gameRow(s.games[1]->ID), nullptr);
    // 1951's game 2 is untouched.
    EXPECT_NE(gameRow(other.games[1]->ID), nullptr);
}

// Without a remembered season the page comes back with the listing of its last visit, while the Entry
// page has left only one team's games loaded. A change acts on the listing's own season all the same.
TEST_F(SchedulePageTest, ChangesOnAKeptListingActOnItsOwnSeason) {
    // The handles supply the IDs for the store checks.
    const SmallSeason s = makeSmallSeason();
    finishSeeding();
    openPage();
    chooseSeason(1);
    // The Entry load leaves loadedGames holding games 1, 4 and 5 only.
    comeBackAfterTheEntryPageLoaded(s.teams[0]); // the Anchors: games 1, 4 and 5
    // The popup names the season the kept listing shows.
    ASSERT_EQ(popup("seasonPopup")->currentIndex(), 1);
    ASSERT_EQ(rows(), 6);

    // Game 3 has the Bears at home and the Cubs visiting.
    clickRow(rowOfGame(3)); // the Cubs at the Bears, not among the loaded games
    ASSERT_TRUE(shown("gameInformationBox"));
    ASSERT_TRUE(on("team1Button")); // Brook Bears
    press(QStringLiteral("team2Button"));
    EXPECT_TRUE(on("team2Button"));
    EXPECT_FALSE(on("team1Button"));
    // Focus stays on the pressed button.
    EXPECT_EQ(focused(), QStringLiteral("team2Button"));
    // In visitor/home mode the Loser column holds the home team, now the Cubs.
    EXPECT_EQ(cell(rowOfGame(3), LoserColumn), QStringLiteral("Cedar Cubs")); // the home column
    EXPECT_EQ(cell(rowOfGame(3), WinnerColumn), QStringLiteral("Brook Bears"));

    // The picked date applies to a game outside loadedGames.
    pickDate(QStringLiteral("dateChangePicker"), QDate(1950, 5, 2));
    EXPECT_EQ(find<QDateEdit>(QStringLiteral("dateChangePicker"))->date(), QDate(1950, 5, 2));
    EXPECT_TRUE(enabled("updateGameButton"));
    EXPECT_TRUE(shown("updateGameDot"));
    press(QStringLiteral("updateGameButton"));
    // No alert means both changes were accepted.
    EXPECT_TRUE(Alerts::shown().isEmpty());

    // Leaving writes both changes.
    leavePage();
    const ManagedObjectPtr stored = gameRow(s.games[2]->ID);
    EXPECT_EQ(stored->stringValue("home_id"), s.teams[2]->ID);
    EXPECT_EQ(stored->stringValue("visitor_id"), s.teams[1]->ID);
    EXPECT_EQ(stored->dateValue("date").date(), QDate(1950, 5, 2));
    // The season still has its six games, and no game was added or lost.
    EXPECT_EQ(rowsWhere(QStringLiteral("Game"), QStringLiteral("season_id"), s.season->ID).size(), 6u);
    EXPECT_FALSE(managedContext->hasChanges());
}

namespace {

// A change to try on a game that has gone from the store, named by name.
struct RefusedChangeCase {
    const char* name;
    // std::function stores either lambda of the instantiation, and each one acts through the
    // fixture it is given.
    std::function<void(SchedulePageTest&)> change;
};

} // namespace

// Runs the refused-change test once per case.
class RefusedChanges : public SchedulePageTest, public testing::WithParamInterface<RefusedChangeCase> {};

// A game that went from the store since the listing was made cannot be changed: the page says so and
// lists the season as it is stored now.
TEST_P(RefusedChanges, SayWhyAndListTheSeasonAsStored) {
    // The handles supply the IDs for the store checks.
    const SmallSeason s = makeSmallSeason();
    finishSeeding();
    openPage();
    chooseSeason(1);
    // Game 3 is now outside loadedGames.
    comeBackAfterTheEntryPageLoaded(s.teams[0]);
    clickRow(rowOfGame(3));
    // The game is deleted after selection, so the page still holds it.
    globalDatabase.DeleteGameCD(s.games[2]->ID); // gone meanwhile, as when its last line was deleted

    // Runs the home-team press or the date pick.
    GetParam().change(*this);
    ASSERT_EQ(Alerts::shown().size(), 1);
    EXPECT_EQ(Alerts::shown().last().question.informative,
              QStringLiteral("Game 3 is no longer in the store, so it cannot be changed. The listing now "
                             "shows the season's games as they are stored."));
    // The listing is rebuilt from the store without game 3.
    EXPECT_EQ(gameNumbers(), (QStringList{"1", "2", "4", "5", "6"}));
    EXPECT_FALSE(shown("gameInformationBox"));
    EXPECT_FALSE(enabled("updateGameButton"));
    leavePage();
    EXPECT_EQ(gameRow(s.games[2]->ID), nullptr);
}

// Test names come from each case's name field.
INSTANTIATE_TEST_SUITE_P(
    Changes, RefusedChanges,
    testing::Values(RefusedChangeCase{"HomeTeam",
                                      [](SchedulePageTest& t) { t.press(QStringLiteral("team2Button")); }},
                    RefusedChangeCase{"Date",
                                      [](SchedulePageTest& t) {
                                          // The date pick triggers the same refusal as the
                                          // home-team press.
                                          t.pickDate(QStringLiteral("dateChangePicker"), QDate(1950, 5, 2));
                                      }}),
    [](const auto& info) { return std::string(info.param.name); });

// The handles supply the IDs for the store checks.
TEST_F(SchedulePageTest, DeletingAsksFirstAndRemovesTheGameWithEverythingStoredForIt) {
    const SmallSeason s = makeSmallSeason();
    finishSeeding();
    openPage();
    chooseSeason(1);
    // Loads every runs record into the shared list before any deletion.
    globalDatabase.RetrieveAllBoxScoreRunsCD(); // as the Box Score page leaves them
    const QString gameID = s.games[4]->ID;

    // Game 5 has 2 hitting lines, 2 pitching lines, a box-score row and a runs record.
    clickRow(rowOfGame(5));
    Alerts::primeAnswer(1); // No
    // With No the game and its records stay.
    press(QStringLiteral("deleteGameButton"));
    ASSERT_EQ(Alerts::shown().size(), 1);
    EXPECT_EQ(Alerts::shown().last().question.message, QStringLiteral("Warning"));
    // Both clubs' lines, the box score and its runs by inning go with the game.
    EXPECT_EQ(
        Alerts::shown().last().question.informative,
        QStringLiteral("Are you sure you want to delete game 5 on %1 and its 2 hitting lines, 2 pitching "
                       "lines, 1 box-score row and 1 runs-by-inning record?")
            .arg(formatGameDate(s.games[4]->date)));
    EXPECT_EQ(Alerts::shown().last().question.buttons, (QStringList{"Yes", "No"}));
    // No deleted nothing.
    EXPECT_EQ(rows(), 6);
    EXPECT_NE(gameRow(gameID), nullptr);

    Alerts::primeAnswer(0); // Yes
    // Yes deletes the game and everything stored for it.
    press(QStringLiteral("deleteGameButton"));
    EXPECT_EQ(gameNumbers(), (QStringList{"1", "2", "3", "4", "6"}));
    EXPECT_EQ(gameRow(gameID), nullptr);
    for (const QString& entity :
         {QStringLiteral("HittingGame"), QStringLiteral("PitchingGame"), QStringLiteral("BoxScore")})
        EXPECT_TRUE(rowsWhere(entity, QStringLiteral("game_id"), gameID).empty()) << entity.toStdString();
    // Runs records are keyed by "boxscore_id", which holds the game ID.
    EXPECT_TRUE(rowsWhere(QStringLiteral("BoxScoreRuns"), QStringLiteral("boxscore_id"), gameID).empty());
    EXPECT_FALSE(shown("gameInformationBox"));
    EXPECT_FALSE(enabled("deleteGameButton"));

    // With 5 gone the rows are games 1, 2, 3, 4 and 6, so rows 0, 1 and 3 are games 1, 2 and 4.
    clickRow(0);
    clickRow(1, Qt::ControlModifier);
    clickRow(3, Qt::ControlModifier);
    Alerts::primeAnswer(0);
    // Of those three only game 1 has a line, the Bears' hitting line.
    press(QStringLiteral("deleteGameButton"));
    EXPECT_EQ(Alerts::shown().last().question.informative,
              QStringLiteral("Are you sure you want to delete these 3 games and their 1 hitting line?"));
    // Games 3 and 6 remain.
    EXPECT_EQ(gameNumbers(), (QStringList{"3", "6"}));
    EXPECT_TRUE(rowsWhere(QStringLiteral("HittingGame"), QStringLiteral("game_id"), s.games[0]->ID).empty());

    // Reopening checks that the deletions reached the file.
    reopen();
    EXPECT_TRUE(rowsInFile(QStringLiteral("Game"), QStringLiteral("id"), gameID).empty());
    // Two of the season's games are left in the file.
    EXPECT_EQ(rowsInFile(QStringLiteral("Game"), QStringLiteral("season_id"), s.season->ID).size(), 2u);
}

// Every game of a sound season was shown on the Box Score page, which stored its box-score rows and
// its runs by inning; no page has them loaded now. Deleting games takes all of it along, so the
// orphan search finds nothing left behind, and the lists that did hold runs records let go of them.
TEST_F(SchedulePageTest, DeletedGamesLeaveNothingForTheOrphanSearch) {
    // The league, its store and its box scores come from StoredTestLeague.
    const TestLeague league = TestLeague::twoLeagues();
    storeTestLeague(league);
    storeBoxScoresOf(league);
    finishSeeding();
    // Counts a game's runs records by "boxscore_id".
    const auto runsOf = [](const GamePtr& game) {
        return rowsWhere(QStringLiteral("BoxScoreRuns"), QStringLiteral("boxscore_id"), game->ID).size();
    };
    // The Validation page's search, as it runs it.
    const auto orphans = [] {
        QStringList found;
        for (const Orphan& orphan :
             searchSnapshot(takeStoreSnapshot(QStringLiteral("SchedulePageTest"))).search.orphans)
            found.append(orphan.type + QStringLiteral(" ") + orphan.ID + QStringLiteral(": ") +
                         orphan.reason);
        return found;
    };
    // The seeded store starts with no orphans.
    ASSERT_EQ(orphans(), QStringList());
    openPage();
    chooseSeason(1);
    // The first season has four games.
    ASSERT_EQ(rows(), 4);
    // No page has loaded the runs records.
    ASSERT_TRUE(boxScoreRunsCD.empty());

    // Game 1 alone: its runs record is counted and goes, though no page loaded it.
    clickRow(rowOfGame(1));
    Alerts::primeAnswer(0); // Yes
    press(QStringLiteral("deleteGameButton"));
    EXPECT_EQ(
        Alerts::shown().last().question.informative,
        QStringLiteral("Are you sure you want to delete game 1 on %1 and its 2 hitting lines, 2 pitching "
                       "lines, 4 box-score rows and 1 runs-by-inning record?")
            .arg(formatGameDate(league.games[0]->date)));
    // Its runs record is gone, and game 2's is kept.
    EXPECT_EQ(runsOf(league.games[0]), 0u);
    EXPECT_EQ(runsOf(league.games[1]), 1u);
    EXPECT_EQ(orphans(), QStringList());

    // Games 3 and 4 while the Validation page holds every runs record: the list lets go of theirs.
    globalDatabase.RetrieveAllBoxScoreRunsCD();
    ASSERT_EQ(allBoxScoreRuns.size(), 3u);
    // Games 3 and 4 are selected together.
    clickRow(rowOfGame(3));
    clickRow(rowOfGame(4), Qt::ControlModifier);
    Alerts::primeAnswer(0);
    press(QStringLiteral("deleteGameButton"));
    // The counts are summed over both games.
    EXPECT_EQ(
        Alerts::shown().last().question.informative,
        QStringLiteral("Are you sure you want to delete these 2 games and their 4 hitting lines, 4 pitching "
                       "lines, 8 box-score rows and 2 runs-by-inning records?"));
    EXPECT_EQ(gameNumbers(), QStringList{"2"});
    // Only game 2's runs record is left in the shared list.
    ASSERT_EQ(allBoxScoreRuns.size(), 1u);
    EXPECT_EQ(allBoxScoreRuns.front()->gameID, league.games[1]->ID);
    // boxScoreRunsCD lets go of the deleted games' records too.
    ASSERT_EQ(boxScoreRunsCD.size(), 1u);
    EXPECT_EQ(boxScoreRunsCD.front()->stringValue(QStringLiteral("boxscore_id")), league.games[1]->ID);
    EXPECT_EQ(orphans(), QStringList());

    // Reopening shows one runs record left in the file and still no orphan.
    reopen();
    EXPECT_EQ(rowsInFile(QStringLiteral("BoxScoreRuns")).size(), 1u);
    EXPECT_EQ(orphans(), QStringList());
}

// A damaged store holds a game 7 under game 6's ID: deleting it takes its own row, and game 6 stays.
TEST_F(SchedulePageTest, DeletingAGameTakesThatGameOnlyWhenAnotherSharesItsID) {
    // The handles supply the IDs for the store checks.
    const SmallSeason s = makeSmallSeason();
    // A copy of game 6 shares its ID.
    auto twin = std::make_shared<Game>(*s.games[5]);
    // Clearing row makes SaveGameCD store the copy as a row of its own.
    twin->row = nullptr;
    twin->game_number = 7;
    globalDatabase.SaveGameCD(twin);
    finishSeeding();
    openPage();
    chooseSeason(1);
    // The twin is listed as game 7.
    ASSERT_GE(rowOfGame(7), 0);

    // The twin is selected by its number.
    clickRow(rowOfGame(7));
    Alerts::primeAnswer(0);
    press(QStringLiteral("deleteGameButton"));
    // Only the twin is gone from the listing, and game 6 stays.
    EXPECT_EQ(gameNumbers(), (QStringList{"1", "2", "3", "4", "5", "6"}));

    // The file keeps one row with that ID, and it is game 6.
    reopen();
    const auto rows = rowsInFile(QStringLiteral("Game"), QStringLiteral("id"), s.games[5]->ID);
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0]->intValue("game_number"), 6);
}

// A season without a schedule file.
TEST_F(SchedulePageTest, RepeatedGameNumbersAreBlueAndMissingResultsRedWithoutASchedule) {
    const SmallSeason s = makeSmallSeason(QStringLiteral("1950"), QString());
    // A second game 3, on Apr 22.
    saveGame(s.season, 3, day(4, 22), s.teams[0], s.teams[1]);
    finishSeeding();
    openPage();
    chooseSeason(1);
    // The two game 3 rows are adjacent in number order.
    ASSERT_EQ(gameNumbers(), (QStringList{"1", "2", "3", "3", "4", "5", "6"}));
    for (int row = 0; row < rows(); ++row) {
        // A colour with a blue component above 200 counts as blue.
        const bool repeated = cell(row, GameColumn) == QStringLiteral("3");
        EXPECT_EQ(colour(row, GameColumn).isValid() && colour(row, GameColumn).value<QColor>().blue() > 200,
                  repeated)
            << row;
        // No schedule file: only the played game has a result.
        EXPECT_EQ(colour(row, WinnerColumn).isValid(), cell(row, GameColumn) != QStringLiteral("5")) << row;
    }
}

// ---------------------------------------------------------------------------------------------
// A full season from the 2019 schedule file

namespace {

// A season built from the 2019 schedule file.
struct Season2019 {
    SeasonPtr season;
    // Maps each schedule code to its stored team's ID.
    QHash<QString, QString> teamIDByCode;
    // The games as readSchedule returns them.
    std::vector<ScheduleGame> games;
};

} // namespace

class Schedule2019Test : public SchedulePageTest {
protected:
    // Builds and saves the 2019 season from the schedule file.
    Season2019 make2019Season() {
        QFile file(scheduleFile2019);
        // EXPECT rather than ASSERT, since a fatal assertion cannot return from a function
        // returning a value.
        EXPECT_TRUE(file.open(QIODevice::ReadOnly));
        Season2019 s;
        s.games = readSchedule(QString::fromUtf8(file.readAll())).games;
        s.season = saveSeason(QStringLiteral("2019"), QStringLiteral("2019SKED.TXT"));
        QHash<QString, TeamPtr> teams;
        // One team per distinct code, with city and abbreviation set to the code, so the popup
        // shows "NYA Club".
        for (const ScheduleGame& game : s.games)
            for (const QString& code : {game.homeCode, game.visitorCode})
                if (!teams.contains(code))
                    teams.insert(code, saveTeam(s.season, code, QStringLiteral("Club"), code));
        for (auto team = teams.cbegin(); team != teams.cend(); ++team)
            s.teamIDByCode.insert(team.key(), team.value()->ID);
        // Games keep the numbers and dates from the file.
        for (const ScheduleGame& game : s.games)
            saveGame(s.season, game.game_number, game.date, teams.value(game.homeCode),
                     teams.value(game.visitorCode));
        // The seeding ends here, so callers go straight to openPage.
        finishSeeding();
        return s;
    }
};

TEST_F(Schedule2019Test, ListsEveryGameAndFiltersByTeamAndDates) {
    // The season handles are kept for the checks.
    const Season2019 s = make2019Season();
    // The file holds 2428 games.
    ASSERT_EQ(s.games.size(), 2428u);
    openPage();
    chooseSeason(1);
    EXPECT_EQ(rows(), 2428);
    // In number order the last row is game 2428.
    EXPECT_EQ(cell(2427, GameColumn), QStringLiteral("2428"));

    // The Yankees' games, home or away.
    qint64 yankeesGames = 0;
    // The expected count is taken from the file, home or away.
    for (const ScheduleGame& game : s.games)
        if (game.homeCode == QStringLiteral("NYA") || game.visitorCode == QStringLiteral("NYA"))
            ++yankeesGames;
    // findText gives -1 if the entry is missing, and index 0 is the placeholder, so above 0 means
    // a real team.
    const int yankees = popup("teamPopup")->findText(QStringLiteral("NYA Club"));
    ASSERT_GT(yankees, 0);
    // The team is chosen and the only-show switch then filters the listing.
    chooseItem(QStringLiteral("teamPopup"), yankees);
    press(QStringLiteral("onlyShowButton"));
    EXPECT_EQ(rows(), yankeesGames);

    // And of those, the games of one week of June.
    qint64 inWeek = 0;
    // June 10 to 16 inclusive.
    for (const ScheduleGame& game : s.games)
        if ((game.homeCode == QStringLiteral("NYA") || game.visitorCode == QStringLiteral("NYA")) &&
            game.date.date() >= QDate(2019, 6, 10) && game.date.date() <= QDate(2019, 6, 16))
            ++inWeek;
    ASSERT_GT(inWeek, 0);
    // The date range combines with the team filter.
    press(QStringLiteral("rangeCheckBox"));
    press(QStringLiteral("dateRadioButton"));
    pickDate(QStringLiteral("dateStartDatePicker"), QDate(2019, 6, 10));
    pickDate(QStringLiteral("dateEndDatePicker"), QDate(2019, 6, 16));
    EXPECT_EQ(rows(), inWeek);
    // Every row left has the Yankees on one side.
    for (int row = 0; row < rows(); ++row)
        EXPECT_TRUE(cell(row, WinnerColumn) == QStringLiteral("NYA Club") ||
                    cell(row, LoserColumn) == QStringLiteral("NYA Club"));
}

namespace {

// The thirty clubs of 2019 as a user enters them on the Seasons page (city, name).
const std::pair<const char*, const char*> clubs2019[] = {
    {"Los Angeles", "Angels"},   {"Arizona", "Diamondbacks"}, {"Atlanta", "Braves"},
    {"Baltimore", "Orioles"},    {"Boston", "Red Sox"},       {"Chicago", "White Sox"},
    {"Chicago", "Cubs"},         {"Cincinnati", "Reds"},      {"Cleveland", "Indians"},
    {"Colorado", "Rockies"},     {"Detroit", "Tigers"},       {"Houston", "Astros"},
    {"Kansas City", "Royals"},   {"Los Angeles", "Dodgers"},  {"Miami", "Marlins"},
    {"Milwaukee", "Brewers"},    {"Minnesota", "Twins"},      {"New York", "Yankees"},
    {"New York", "Mets"},        {"Oakland", "Athletics"},    {"Philadelphia", "Phillies"},
    {"Pittsburgh", "Pirates"},   {"San Diego", "Padres"},     {"Seattle", "Mariners"},
    {"San Francisco", "Giants"}, {"St. Louis", "Cardinals"},  {"Tampa Bay", "Rays"},
    {"Texas", "Rangers"},        {"Toronto", "Blue Jays"},    {"Washington", "Nationals"},
};

} // namespace

// The whole road: the schedule imported on the Seasons page, then listed, filtered, changed, renumbered
// and pruned on this page, and all of it still there after a restart.
TEST_F(Schedule2019Test, TheImportedScheduleIsListedFilteredChangedRenumberedAndPrunedForGood) {
    // A season with no schedule file, so the import supplies the games.
    const SeasonPtr season = saveSeason(QStringLiteral("2019"), QString());
    std::vector<TeamPtr> clubs;
    // Teams are entered before the import. The later Yankees count only matches if the import put
    // NYA's games on the New York Yankees entry.
    for (const auto& [city, name] : clubs2019)
        clubs.push_back(saveTeam(season, QString::fromUtf8(city), QString::fromUtf8(name)));
    finishSeeding();
    {
        // In its own block, so this Seasons page is destroyed before the schedule page opens.
        SeasonsViewController seasons;
        seasons.resize(1100, 760);
        seasons.loadViewIfNeeded();
        seasons.viewWillAppear();
        seasons.show();
        seasons.viewDidAppear();
        auto* seasonsTable = control<QTableView>(&seasons, QStringLiteral("SeasonsTable"));
        // Selects the 2019 season's row.
        QTest::mouseClick(seasonsTable->viewport(), Qt::LeftButton, {},
                          seasonsTable->visualRect(seasonsTable->model()->index(0, 0)).center());
        // The file chooser is answered with the 2019 schedule path.
        Alerts::primeFile(scheduleFile2019);
        click(&seasons, QStringLiteral("fileSelectionButton"));
        click(&seasons, QStringLiteral("updateButtonState"));
        // The count is shown with a thousands separator.
        ASSERT_EQ(Alerts::shown().last().question.informative,
                  QStringLiteral("2,428 games were created from 2019SKED.TXT."));
        seasons.viewWillDisappear();
    }

    // Two games played since: lines of both teams of games 10 and 20.
    const std::vector<GamePtr> imported = globalDatabase.RetrieveGamesCoreData(season->ID);
    ASSERT_EQ(imported.size(), 2428u);
    const GamePtr gameTen = imported[9];
    const GamePtr gameTwenty = imported[19];
    // Each team gets a hitting line and a pitching line with its own pitcher.
    for (const GamePtr& game : {gameTen, gameTwenty}) {
        for (const QString& teamID : {game->homeID, game->visitorID}) {
            const TeamPtr team =
                *std::find_if(clubs.begin(), clubs.end(), [&](const TeamPtr& t) { return t->ID == teamID; });
            saveHittingLine(game, team, season->ID);
            savePitchingLine(game, savePitcher(team, QStringLiteral("Arm")), 0, 0);
        }
    }
    // The lines reach the file before the page opens.
    globalDatabase.SaveMyDatabase();

    openPage();
    chooseSeason(1);
    ASSERT_EQ(rows(), 2428);

    // By team, then by team within one week.
    const Season2019 file = [] {
        QFile schedule(scheduleFile2019);
        EXPECT_TRUE(schedule.open(QIODevice::ReadOnly));
        return Season2019{nullptr, {}, readSchedule(QString::fromUtf8(schedule.readAll())).games};
    }();
    // Counts the Yankees' games between two dates inclusive. The full year covers all of them.
    const auto yankeesGames = [&file](const QDate& first, const QDate& last) {
        return std::count_if(file.games.begin(), file.games.end(), [&](const ScheduleGame& game) {
            return (game.homeCode == QStringLiteral("NYA") || game.visitorCode == QStringLiteral("NYA")) &&
                   game.date.date() >= first && game.date.date() <= last;
        });
    };
    // The team filter selects the New York Yankees entry.
    chooseItem(QStringLiteral("teamPopup"), popup("teamPopup")->findText(QStringLiteral("New York Yankees")));
    press(QStringLiteral("onlyShowButton"));
    EXPECT_EQ(rows(), yankeesGames(QDate(2019, 1, 1), QDate(2019, 12, 31)));
    // The range narrows the filtered team listing to one week.
    press(QStringLiteral("rangeCheckBox"));
    press(QStringLiteral("dateRadioButton"));
    pickDate(QStringLiteral("dateStartDatePicker"), QDate(2019, 6, 10));
    pickDate(QStringLiteral("dateEndDatePicker"), QDate(2019, 6, 16));
    EXPECT_EQ(rows(), yankeesGames(QDate(2019, 6, 10), QDate(2019, 6, 16)));
    // The range goes off and the placeholder is chosen, so all 2428 games list again.
    press(QStringLiteral("rangeCheckBox"));
    chooseItem(QStringLiteral("teamPopup"), 0);
    ASSERT_EQ(rows(), 2428);

    // Game 20 gets the other home team and a date after the season's last day; it becomes the last game.
    clickRow(rowOfGame(20));
    // Whichever team is home, the other one is made home.
    const bool firstIsHome = find<QRadioButton>(QStringLiteral("team1Button"))->isChecked();
    press(firstIsHome ? QStringLiteral("team2Button") : QStringLiteral("team1Button"));
    // Sep 30 is later than every scheduled date, so renumbering puts this game last.
    pickDate(QStringLiteral("dateChangePicker"), QDate(2019, 9, 30));
    press(QStringLiteral("updateGameButton"));
    Alerts::primeAnswer(0); // Yes
    // Renumbering follows the new date.
    press(QStringLiteral("renumberButton"));
    EXPECT_EQ(cell(2427, GameColumn), QStringLiteral("2428"));
    EXPECT_EQ(cell(2427, DateColumn), formatGameDate(QDate(2019, 9, 30).startOfDay()));
    // scheduleForTable holds the listed games in row order.
    EXPECT_EQ(page->scheduleForTable.back()->ID, gameTwenty->ID);

    // Game 10 goes, with its lines.
    const auto rowOfID = [this](const QString& id) {
        for (size_t row = 0; row < page->scheduleForTable.size(); ++row)
            if (page->scheduleForTable[row]->ID == id)
                return static_cast<int>(row);
        return -1;
    };
    // gameTen was fetched before the renumbering, so it is found by ID.
    clickRow(rowOfID(gameTen->ID));
    Alerts::primeAnswer(0); // Yes
    press(QStringLiteral("deleteGameButton"));
    // One game fewer.
    EXPECT_EQ(rows(), 2427);
    EXPECT_EQ(rowOfID(gameTen->ID), -1);

    // Reopening reloads everything from the file.
    reopen();
    chooseSeason(1);
    EXPECT_EQ(rows(), 2427);
    EXPECT_EQ(rowOfID(gameTen->ID), -1);
    // The last game listed is game 20, with its new number and date.
    const GamePtr moved = page->scheduleForTable.back();
    EXPECT_EQ(moved->ID, gameTwenty->ID);
    EXPECT_EQ(moved->game_number, 2428);
    EXPECT_EQ(moved->date.date(), QDate(2019, 9, 30));
    // Home and visitor are swapped in the store.
    EXPECT_EQ(moved->homeID, gameTwenty->visitorID);
    EXPECT_EQ(moved->visitorID, gameTwenty->homeID);
    // Game 10's lines are gone, and game 20's two lines per kind carry the new date and number.
    for (const QString& entity : {QStringLiteral("HittingGame"), QStringLiteral("PitchingGame")}) {
        EXPECT_TRUE(rowsInFile(entity, QStringLiteral("game_id"), gameTen->ID).empty())
            << entity.toStdString();
        const auto lines = rowsInFile(entity, QStringLiteral("game_id"), gameTwenty->ID);
        EXPECT_EQ(lines.size(), 2u) << entity.toStdString();
        for (const ManagedObjectPtr& line : lines) {
            EXPECT_EQ(line->dateValue("date").date(), QDate(2019, 9, 30));
            EXPECT_EQ(line->intValue("game_number"), 2428);
        }
    }
}
