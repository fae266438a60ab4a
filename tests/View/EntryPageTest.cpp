/*
 * Drives the game-entry page (EntryViewController) the way a user would with GoogleTest, and
 * checks both what the page shows and what it files in the store. Most tests first store a small
 * league through storeLeague, which then saves and forgets it, and only then open the page, so the
 * page loads its records as it would on a fresh launch. Choices go through popups with the
 * activated signal, lines through the numbered TextField controls, and questions through Alerts
 * answers that are primed before Record is pressed. Totals are read back from labels, while Game,
 * HittingGame and PitchingGame rows are read with rowsInFile only after viewWillDisappear.
 * Parameterised suites share the fixture and each runs one table of cases per rule.
 */
#include "BoxScoreViewController.h"
#include "Engines/League2019.h"
#include "EntryViewController.h"
#include "GameDate.h"
#include "ModalAlerts.h"
#include "StorePageFixture.h"
#include "StoredTestLeague.h"
#include "Support/QStringPrinter.h"

#include <QAbstractItemView>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QGroupBox>
#include <QHash>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>
#include <QWheelEvent>
#include <functional>
#include <memory>
#include <optional>

namespace {

using CaseNames::PrintTo;

// Builds the object names TextFieldN for N from first to last inclusive. For example,
// fieldNames(12, 17) gives the six names TextField12 to TextField17. When first is above last the
// loop never runs and the list is empty. The state table uses the range 1–11 for the fields a
// pitching line uses and 12–17 for the hitting-only ones.
QStringList fieldNames(int first, int last) {
    QStringList names;
    for (int n = first; n <= last; ++n)
        names.append(QStringLiteral("TextField%1").arg(n));
    return names;
}

// The eight decision and starter boxes of a pitching line. DecisionRule collects the ticked ones
// in this order, so the expected lists in its cases must follow the same order.
const QStringList pitchingBoxes = {"winCheckbox",          "lossCheckbox",      "holdCheckbox",
                                   "saveCheckbox",         "blownSaveCheckbox", "gameStartedCheckbox",
                                   "completeGameCheckbox", "shutoutCheckbox"};
// Every prompt dot a test may look for, in the order shownDots reports them. A dot that is not in
// this list is never seen by any test, even when the page shows it.
const QStringList allDots = {"pickASeasonDot",  "pickATeamDot", "pickAnOpponentDot", "pickAHitterDot",
                             "pickAPitcherDot", "firstNameDot", "lastNameDot",       "recordDot",
                             "addPlayerDot",    "pickADateDot", "pickAGameNumberDot"};

// A season of two clubs, with players of every kind, and a season with a schedule of games.
struct League {
    // Stored without a schedule file name, so its games are typed by number, date and opponent
    // rather than picked from popups.
    SeasonPtr season1927;
    TeamPtr gulls;   // "Harbor City Gulls"
    TeamPtr foxes;   // "Ridgeport Foxes"
    PlayerPtr quill; // Gulls hitters
    PlayerPtr marsh;
    PlayerPtr idle;    // inactive hitter
    PlayerPtr hollis;  // Gulls pitchers
    PlayerPtr resting; // inactive pitcher
    PlayerPtr tarn;    // Foxes hitter
    PlayerPtr vance;   // Foxes pitcher
    // Stored with a schedule file name. The page reports this through seasonHasSchedule and then
    // offers game-number and date popups in place of the typed fields.
    SeasonPtr season2019;
    TeamPtr owls;      // "Eastport Owls", 2019
    TeamPtr bears;     // "Westfield Bears", 2019
    TeamPtr crows;     // "Northam Crows", 2019
    PlayerPtr pike;    // Owls hitter
    GamePtr opener;    // game 1, Owls at home to the Bears
    GamePtr dayGame;   // game 2, same date as game 3
    GamePtr nightGame; // game 3
};

// Fixture for every test here. It hands StorePageFixture a page size and StoreAtStart::SetUp, and
// adds helpers that store the league, read controls by object name and act as the user's hands.
class EntryPageTest : public StorePageFixture<EntryViewController> {
public:
    EntryPageTest() : StorePageFixture({1100, 800}, StoreAtStart::SetUp) {}

    // ---- the store ----
    // Stores the league; then, unless the test stores more, saves and forgets everything loaded.
    League storeLeague(bool thenSaveAndForget = true) {
        // Each store call takes the pointer returned by an earlier one. Seasons must therefore
        // come before their teams and games, and clubs before their players.
        League l;
        l.season1927 = storeSeason(QStringLiteral("1927"));
        l.gulls = storeTeam(l.season1927, QStringLiteral("Harbor City"), QStringLiteral("Gulls"));
        l.foxes = storeTeam(l.season1927, QStringLiteral("Ridgeport"), QStringLiteral("Foxes"));
        l.quill = storePlayer(l.gulls, QStringLiteral("Ada"), QStringLiteral("Quill"), 0);
        l.marsh = storePlayer(l.gulls, QStringLiteral("Ben"), QStringLiteral("Marsh"), 0);
        // The fifth argument 0 marks Idle inactive. ListFiltersDecideWhoIsOffered offers him only
        // after the inactive-players box is pressed.
        l.idle = storePlayer(l.gulls, QStringLiteral("Ike"), QStringLiteral("Idle"), 0, 0);
        // A fourth argument of 1 files Hollis as a pitcher. He is listed in the pitchers popup,
        // and he joins the hitters only when pitchers are included.
        l.hollis = storePlayer(l.gulls, QStringLiteral("Cy"), QStringLiteral("Hollis"), 1);
        l.resting = storePlayer(l.gulls, QStringLiteral("Rex"), QStringLiteral("Resting"), 1, 0);
        l.tarn = storePlayer(l.foxes, QStringLiteral("Dot"), QStringLiteral("Tarn"), 0);
        l.vance = storePlayer(l.foxes, QStringLiteral("Eli"), QStringLiteral("Vance"), 1);
        l.season2019 = storeSeason(QStringLiteral("2019"), QStringLiteral("2019SKED.TXT"));
        l.owls = storeTeam(l.season2019, QStringLiteral("Eastport"), QStringLiteral("Owls"));
        l.bears = storeTeam(l.season2019, QStringLiteral("Westfield"), QStringLiteral("Bears"));
        l.crows = storeTeam(l.season2019, QStringLiteral("Northam"), QStringLiteral("Crows"));
        l.pike = storePlayer(l.owls, QStringLiteral("Flo"), QStringLiteral("Pike"), 0);
        // Games take the season, number, date, home club and visitor in that order. The Owls are
        // therefore home in game 1, and its home box reads checked; in games 2 and 3 the Bears are
        // home.
        l.opener = storeGame(l.season2019, 1, QDate(2019, 3, 28), l.owls, l.bears);
        // Games 2 and 3 share 30 March, so the Owls' date popup lists that day twice and marks the
        // second entry with (2).
        l.dayGame = storeGame(l.season2019, 2, QDate(2019, 3, 30), l.bears, l.owls);
        l.nightGame = storeGame(l.season2019, 3, QDate(2019, 3, 30), l.bears, l.owls);
        // Game 4 is the Bears against the Crows, without the Owls. The Owls' number popup
        // therefore stops at 3, while the season still holds four games.
        storeGame(l.season2019, 4, QDate(2019, 3, 31), l.bears, l.crows);
        // Tests that add clubs or players pass false here and call saveAndForget themselves once
        // the extras are stored, so those extras are in the store before the page loads anything.
        if (thenSaveAndForget)
            saveAndForget();
        return l;
    }

    // As a new launch: the store holds the records, nothing is loaded.
    static void saveAndForget() {
        // Saves before resetAppState and before the two pointers are cleared. Otherwise records
        // held only in memory would be dropped instead of being found in the store when the page
        // loads.
        globalDatabase.SaveMyDatabase();
        resetAppState();
        appDelegate = nullptr;
        managedContext = nullptr;
    }

    // ---- the page ----
    // Leaves the page and shows it again, as the menu does when the user comes back.
    void leaveAndReturn() {
        // Calls the hooks in the order the page meets them: disappear first, then will-appear and
        // did-appear. The page therefore rebuilds its popups just as it does when the user comes
        // back from another page.
        page->viewWillDisappear();
        page->viewWillAppear();
        page->viewDidAppear();
    }

    // Tries a line edit of that name first and falls back to a label. One helper thus reads both
    // typed fields and computed totals.
    QString textOf(const QString& name) const {
        if (auto* edit = page->findChild<QLineEdit*>(name))
            return edit->text();
        return find<QLabel>(name)->text();
    }
    QString message() const {
        // The message counts only while the warning label is visible within the page. A text left
        // in a hidden label therefore reads as empty. isVisibleTo ignores whether the window
        // itself is shown.
        const QLabel* label = find<QLabel>(QStringLiteral("opponentWarningLabel"));
        return label->isVisibleTo(page.get()) ? label->text() : QString();
    }
    QStringList shownDots() const {
        // Keeps the allDots order, so the expected dot lists in the tests must be written in that
        // order.
        QStringList dots;
        for (const QString& name : allDots)
            if (shown(name))
                dots.append(name);
        return dots;
    }

    // ---- the user's hands ----
    // A choice in a popup, as a click on its item sends it.
    void choose(const QString& name, int index) {
        // ASSERT inside a void helper returns from the helper only. A disabled popup or an index
        // past the end is recorded as a failure and the step is skipped.
        QComboBox* box = popup(name);
        ASSERT_TRUE(box->isEnabled()) << name.toStdString();
        ASSERT_LT(index, box->count()) << name.toStdString();
        // setCurrentIndex does not emit activated, and activated is the signal a click on an item
        // sends. The helper therefore emits it by hand after moving the index.
        box->setCurrentIndex(index);
        emit box->activated(index);
    }
    void chooseTitled(const QString& name, const QString& title) {
        // findText returns -1 when no item has exactly that title, and the assert then names the
        // missing title. When two items share a title it returns the first, which is why the
        // same-city test chooses by index.
        const int index = popup(name)->findText(title);
        ASSERT_GE(index, 0) << name.toStdString() << " has no " << title.toStdString();
        choose(name, index);
    }
    // Types the values into the entry fields from TextField1 on.
    void typeLine(const QStringList& values) {
        // values[0] goes to TextField1. A shorter list leaves the later fields as they were, which
        // the wheel test relies on when it types only two values.
        for (qsizetype i = 0; i < values.size(); ++i)
            type(QStringLiteral("TextField%1").arg(i + 1), values[i]);
    }
    void setBox(const QString& name, bool wanted) {
        // Presses only when the box differs from the wanted state, so the page sees a real toggle
        // and its rules for the other boxes run. Asking for the current state does nothing.
        if (on(name) != wanted)
            press(name);
    }
    // Sets the editor's date directly, without keys or the calendar, so only the page's reaction
    // to a date change is exercised.
    void chooseDate(const QDate& day) { find<QDateEdit>(QStringLiteral("gameDate"))->setDate(day); }

    // Season 1927, the Gulls against the Foxes in game 1 on the given day.
    void setUpGulls(const QDate& day = QDate(1927, 4, 12)) {
        // Order matters: the season fills the team list, the team fills the opponent and player
        // lists, and the game number and date come last. The default day is the one the end-to-end
        // test expects on the stored game.
        chooseTitled(QStringLiteral("seasonPopup"), QStringLiteral("1927"));
        chooseTitled(QStringLiteral("teamPopup"), QStringLiteral("Harbor City Gulls"));
        chooseTitled(QStringLiteral("opponentPopup"), QStringLiteral("Ridgeport Foxes"));
        type(QStringLiteral("gameNumberTextField"), QStringLiteral("1"));
        chooseDate(day);
    }

    // The league with a second active Gulls pitcher, Lem Lowry; the page open on the Gulls against the
    // Foxes in game 1.
    void openGullsWithTwoPitchers() {
        // Passing false keeps the store open so Lowry can be added before saveAndForget. Two
        // active Gulls pitchers let a second pitching line of game 1 come from a different player.
        const League l = storeLeague(false);
        storePlayer(l.gulls, QStringLiteral("Lem"), QStringLiteral("Lowry"), 1);
        saveAndForget();
        openPage();
        setUpGulls();
    }

    // toLongLong gives 0 for a missing or non-numeric value, so an absent column reads as 0 rather
    // than failing the read.
    static qint64 integer(const ManagedObjectPtr& row, const char* key) {
        return row->value(QString::fromLatin1(key)).toLongLong();
    }
    // toString gives an empty string for a missing key, which compares unequal to any stored ID.
    static QString text(const ManagedObjectPtr& row, const char* key) {
        return row->value(QString::fromLatin1(key)).toString();
    }
    // How many games the Box Score page lists under the club alone ("Only show"), opened on the season
    // after this page was left; the club is offered by its city.
    static int boxScoreGamesOfClubAlone(const QString& season, const QString& city) {
        // A separate Box Score page goes through load, will-appear, show and did-appear like any
        // page. Its count therefore reflects only what the entry page left in the store after it
        // was left.
        BoxScoreViewController box;
        box.resize(1100, 760);
        box.loadViewIfNeeded();
        box.viewWillAppear();
        box.show();
        box.viewDidAppear();
        const auto chooseIn = [&box](const QString& name, int index) {
            QComboBox* popup = control<QComboBox>(&box, name);
            popup->setCurrentIndex(index);
            emit popup->activated(index);
        };
        chooseIn(QStringLiteral("seasonPopup"),
                 control<QComboBox>(&box, QStringLiteral("seasonPopup"))->findText(season));
        // Choosing the season starts a load that finishes later. The wait allows up to ten seconds
        // and records a failure if loading never ends, so rows of a half-read season are never
        // counted.
        EXPECT_TRUE(QTest::qWaitFor([&box] { return !box.isLoadingSeason(); }, 10000));
        // Matched with MatchContains, since the club's item text may hold more than the city.
        // Index 0 is the placeholder, so a real club must be above 0.
        const int club =
            control<QComboBox>(&box, QStringLiteral("teamPopup"))->findText(city, Qt::MatchContains);
        EXPECT_GT(club, 0) << city.toStdString();
        chooseIn(QStringLiteral("teamPopup"), club);
        // With Only show pressed, the row count holds only the games listed for the chosen club.
        // The caller compares that count with 0 before the game has a decision and with 1 after.
        click(&box, QStringLiteral("onlyShowButton"));
        const int listed = box.numberOfRowsInTableView();
        // The page is left before it goes out of scope, so it runs its disappear step like the
        // entry page does.
        box.viewWillDisappear();
        return listed;
    }
    static size_t askedCount(const QString& informative) {
        size_t count = 0;
        // Counts alerts whose informative text matches exactly. shown() keeps every alert until
        // Alerts::clearScript, so the count grows across presses within a test.
        for (const Alerts::Shown& shown : Alerts::shown())
            if (shown.question.informative == informative)
                ++count;
        return count;
    }
};

// The informative text of the question asked when a line opens a new game. Counting it tells a
// newly made game from one that was found again.
const QString homeTeamQuestion = QStringLiteral("Please assign a home team");

// ---------------------------------------------------------------------------------------------
// The record road, end to end

TEST_F(EntryPageTest, TypingAfterChoosingAPlayerReplacesTheZeroOfTheFirstField) {
    // Choosing a player moves the focus into TextField1 with its 0. The typed 4 must replace that
    // zero rather than join it.
    storeLeague();
    openPage();
    setUpGulls();
    // Run once for each popup, so the hitting line and the pitching line must both behave the same
    // way.
    for (const char* popup : {"hittersPopup", "pitchersPopup"}) {
        chooseTitled(QString::fromLatin1(popup),
                     QString::fromLatin1(QByteArray(popup) == "hittersPopup" ? "Ada Quill" : "Cy Hollis"));
        ASSERT_EQ(focused(), QStringLiteral("TextField1")) << popup;
        QTest::keyClicks(field(QStringLiteral("TextField1")), QStringLiteral("4"));
        EXPECT_EQ(field(QStringLiteral("TextField1"))->text(), QStringLiteral("4")) << popup;
    }
}

// One game from both sides: two Gulls hitters and the Gulls starter, then, after the swap, the
// Foxes hitter and starter. The test checks that the home question is asked once and that leaving
// the page gives game 1 its result.
TEST_F(EntryPageTest, BothClubsLinesOfANewGameBecomeItsResultWhenThePageIsLeft) {
    const League l = storeLeague();
    openPage();
    setUpGulls();
    EXPECT_TRUE(shown("swapTeamAndOpponentButton"));

    // Gulls hitters: the first line of the new game asks which club is at home (the Gulls).
    chooseTitled(QStringLiteral("hittersPopup"), QStringLiteral("Ada Quill"));
    EXPECT_EQ(focused(), QStringLiteral("TextField1"));
    typeLine({"4", "2", "2", "3", "1", "0", "1", "1", "0", "0", "0", "0", "0", "0", "1", "0", "0"});
    // Answer 0 is the first button, the team itself, so the Gulls become the home club. It is
    // primed before the press because the question is asked during the press.
    Alerts::primeAnswer(0);
    press(QStringLiteral("recordButton"));
    EXPECT_EQ(askedCount(homeTeamQuestion), 1u);
    ASSERT_EQ(loadedHitterGames.size(), 1u);
    // 2 for 4 with a double and a home run (6 total bases), a walk: .500 / 1.500 / .600 / 2.100.
    EXPECT_EQ(textOf("Totals1"), QStringLiteral("4"));
    EXPECT_EQ(textOf("Totals3"), QStringLiteral("2"));
    EXPECT_EQ(textOf("Totals15"), QStringLiteral("1"));
    EXPECT_EQ(textOf("avgERATotal"), QStringLiteral(".500"));
    EXPECT_EQ(textOf("slgWHIPTotal"), QStringLiteral("1.500"));
    EXPECT_EQ(textOf("obpTotal"), QStringLiteral(".600"));
    EXPECT_EQ(textOf("opsTotal"), QStringLiteral("2.100"));
    // After a record the player popup returns to its placeholder, and the line's fields and Record
    // turn off. The same line cannot then be recorded a second time by another press.
    EXPECT_EQ(popup("hittersPopup")->currentIndex(), 0);
    EXPECT_EQ(page->selectedHitter, 0);
    EXPECT_FALSE(enabled("recordButton"));
    EXPECT_FALSE(enabled("TextField1"));

    // The same game again: found, not asked for.
    chooseTitled(QStringLiteral("hittersPopup"), QStringLiteral("Ben Marsh"));
    // Marsh's line goes into game 1, which now exists, so the question count below stays at one.
    typeLine({"4", "1", "1", "0", "0", "0", "0", "0", "2", "1", "0", "0", "0", "0", "0", "0", "0"});
    press(QStringLiteral("recordButton"));
    EXPECT_EQ(askedCount(homeTeamQuestion), 1u);

    // The winning pitcher: a complete-game start of nine innings, three runs, two earned.
    chooseTitled(QStringLiteral("pitchersPopup"), QStringLiteral("Cy Hollis"));
    // The pitching fields are IP, H, BB, SO, ER, R and so on. Here that gives 9 innings, 7 hits, 2
    // walks, 5 strikeouts, 2 earned runs and 3 runs.
    typeLine({"9", "7", "2", "5", "2", "3", "0", "0", "0", "0", "0"});
    setBox(QStringLiteral("winCheckbox"), true);
    setBox(QStringLiteral("gameStartedCheckbox"), true);
    setBox(QStringLiteral("completeGameCheckbox"), true);
    press(QStringLiteral("recordButton"));
    ASSERT_EQ(loadedPitcherGames.size(), 1u);
    EXPECT_EQ(textOf("Totals1"), QStringLiteral("9"));
    EXPECT_EQ(textOf("avgERATotal"), QStringLiteral("2.00"));  // 2 × 9 / 9
    EXPECT_EQ(textOf("slgWHIPTotal"), QStringLiteral("1.00")); // (7 + 2) / 9
    EXPECT_EQ(textOf("winLossTotal"), QStringLiteral("(1-0)"));
    EXPECT_EQ(textOf("gamesStartedTotal"), QStringLiteral("1"));
    EXPECT_EQ(textOf("completeGamesTotal"), QStringLiteral("1"));
    // Nine innings with two earned runs gives a quality start of 1. Vance's later start, with five
    // earned runs in 8⅓, leaves his total at 0.
    EXPECT_EQ(textOf("qualityStartsTotal"), QStringLiteral("1"));

    // The Foxes' side of the same game.
    press(QStringLiteral("swapTeamAndOpponentButton"));
    // The swap trades the team and opponent IDs together with their popup titles. The player
    // popups then list the Foxes' players only.
    EXPECT_EQ(currentTeamID, l.foxes->ID);
    EXPECT_EQ(page->opponentID, l.gulls->ID);
    EXPECT_EQ(popup("teamPopup")->currentText(), QStringLiteral("Ridgeport Foxes"));
    EXPECT_EQ(popup("opponentPopup")->currentText(), QStringLiteral("Harbor City Gulls"));
    EXPECT_EQ(itemsOf(popup("hittersPopup")), (QStringList{"Hitter", "Dot Tarn"}));
    chooseTitled(QStringLiteral("hittersPopup"), QStringLiteral("Dot Tarn"));
    typeLine({"3", "1", "1", "0", "0", "0", "0", "1", "1", "0", "0", "0", "0", "0", "0", "0", "0"});
    press(QStringLiteral("recordButton"));
    chooseTitled(QStringLiteral("pitchersPopup"), QStringLiteral("Eli Vance"));
    // 8.1 means eight innings and one third. The totals show it as 8⅓, while the stored ip keeps
    // the float 8.1, as checked further down.
    typeLine({"8.1", "9", "3", "4", "5", "5", "1", "0", "0", "0", "0"});
    setBox(QStringLiteral("lossCheckbox"), true);
    setBox(QStringLiteral("gameStartedCheckbox"), true);
    press(QStringLiteral("recordButton"));
    EXPECT_EQ(askedCount(homeTeamQuestion), 1u);
    EXPECT_EQ(textOf("Totals1"), QStringLiteral("8⅓"));
    EXPECT_EQ(textOf("winLossTotal"), QStringLiteral("(0-1)"));
    EXPECT_EQ(textOf("qualityStartsTotal"), QStringLiteral("0"));

    // Leaving the page writes the loaded game and lines to the store and settles the game's
    // result. The rows below are read only after this call.
    page->viewWillDisappear();

    const auto games = rowsInFile(QStringLiteral("Game"), QStringLiteral("season_id"), l.season1927->ID);
    // One game for the whole season: all five lines, from both clubs, joined game 1 rather than
    // making a game per club.
    ASSERT_EQ(games.size(), 1u);
    const ManagedObjectPtr& game = games.front();
    EXPECT_EQ(integer(game, "game_number"), 1);
    EXPECT_EQ(text(game, "home_id"), l.gulls->ID);
    EXPECT_EQ(text(game, "visitor_id"), l.foxes->ID);
    EXPECT_EQ(text(game, "winner_id"), l.gulls->ID);
    EXPECT_EQ(text(game, "loser_id"), l.foxes->ID);
    // Scores come from the sixth pitching field, the runs allowed. Vance allowed 5, so the home
    // Gulls have 5; Hollis allowed 3, so the Foxes have 3. The hitters' runs, 2 from Quill and 1
    // from Marsh, do not set the score.
    EXPECT_EQ(integer(game, "winner_score"), 5);
    EXPECT_EQ(integer(game, "loser_score"), 3);
    EXPECT_EQ(integer(game, "home_score"), 5);
    EXPECT_EQ(integer(game, "visitor_score"), 3);
    // The winning and losing pitchers are the lines whose win and loss boxes were ticked, Hollis
    // and Vance.
    EXPECT_EQ(text(game, "w_pitcher_id"), l.hollis->ID);
    EXPECT_EQ(text(game, "l_pitcher_id"), l.vance->ID);
    // The date is stored as a date-time. Converting it to local time before taking the date keeps
    // the day the user picked.
    EXPECT_EQ(game->value(QStringLiteral("date")).toDateTime().toLocalTime().date(), QDate(1927, 4, 12));

    const QString gameID = text(game, "id");
    const auto hitting = rowsInFile(QStringLiteral("HittingGame"), QStringLiteral("game_id"), gameID);
    const auto pitching = rowsInFile(QStringLiteral("PitchingGame"), QStringLiteral("game_id"), gameID);
    // Three hitting lines (Quill and Marsh for the Gulls, Tarn for the Foxes) and one pitching
    // line per club.
    EXPECT_EQ(hitting.size(), 3u);
    ASSERT_EQ(pitching.size(), 2u);
    for (const ManagedObjectPtr& line : pitching) {
        // Each pitching line is told apart by its team_id, so the loop checks both lines without
        // relying on the order of the rows.
        const bool gulls = text(line, "team_id") == l.gulls->ID;
        EXPECT_EQ(text(line, "opponent_id"), gulls ? l.foxes->ID : l.gulls->ID);
        EXPECT_EQ(integer(line, "game_number"), 1);
        // ip is a float and 8.1 has no exact binary form, so it is compared with EXPECT_FLOAT_EQ
        // rather than exact equality.
        EXPECT_FLOAT_EQ(line->value(QStringLiteral("ip")).toFloat(), gulls ? 9.0f : 8.1f);
        EXPECT_EQ(integer(line, "w"), gulls ? 1 : 0);
        EXPECT_EQ(integer(line, "l"), gulls ? 0 : 1);
        EXPECT_EQ(integer(line, "cg"), gulls ? 1 : 0);
    }
    const auto quillLines =
        rowsInFile(QStringLiteral("HittingGame"), QStringLiteral("player_id"), l.quill->ID);
    ASSERT_EQ(quillLines.size(), 1u);
    const ManagedObjectPtr& quillLine = quillLines.front();
    // The keys follow the order of the seventeen hitting fields, so each value here is the one
    // typed at the same position in Quill's line.
    const std::vector<std::pair<const char*, qint64>> counts = {
        {"ab", 4}, {"r", 2},   {"h", 2},  {"rbi", 3}, {"dou", 1}, {"tri", 0}, {"hr", 1}, {"bb", 1}, {"so", 0},
        {"e", 0},  {"hbp", 0}, {"dp", 0}, {"sf", 0},  {"sac", 0}, {"sb", 1},  {"cs", 0}, {"pb", 0}};
    for (const auto& [key, value] : counts)
        EXPECT_EQ(integer(quillLine, key), value) << key;
    EXPECT_EQ(text(quillLine, "team_id"), l.gulls->ID);
    EXPECT_EQ(text(quillLine, "season_id"), l.season1927->ID);
}

TEST_F(EntryPageTest, AScheduledGameIsChosenThroughItsPopupsAndNeedsNoQuestion) {
    const League l = storeLeague();
    openPage();
    // A season with a schedule replaces the typed number, the date picker and the opponent popup
    // with number and date popups and a read-only opponent field.
    chooseTitled(QStringLiteral("seasonPopup"), QStringLiteral("2019"));
    EXPECT_TRUE(page->seasonHasSchedule);
    EXPECT_TRUE(shown("gameNumberPopup"));
    EXPECT_TRUE(shown("opponentTextField"));
    EXPECT_FALSE(shown("gameNumberTextField"));
    EXPECT_FALSE(shown("gameDate"));
    EXPECT_FALSE(shown("opponentPopup"));

    chooseTitled(QStringLiteral("teamPopup"), QStringLiteral("Eastport Owls"));
    EXPECT_FALSE(shown("swapTeamAndOpponentButton"));
    // Only the Owls' games, one item per number; the second game of a day is marked.
    EXPECT_EQ(itemsOf(popup("gameNumberPopup")), (QStringList{"Game Number", "1", "2", "3"}));
    // The expected date items use formatGameDate, so they follow whatever format the locale gives
    // rather than a fixed text.
    const QString opening = formatGameDate(l.opener->date);
    const QString doubleHeader = formatGameDate(l.dayGame->date);
    EXPECT_EQ(itemsOf(popup("gameDatePopup")),
              (QStringList{"Date", opening, doubleHeader, doubleHeader + QStringLiteral("(2)")}));
    EXPECT_FALSE(enabled("hittersPopup"));
    // With a team chosen but no game, only the date and game-number dots prompt, and the player
    // choice stays off.
    EXPECT_EQ(shownDots(), (QStringList{"pickADateDot", "pickAGameNumberDot"}));
    EXPECT_FALSE(shown("homeTeamCheckbox"));

    // The opener at home, and the box only reports it: a click changes nothing.
    choose(QStringLiteral("gameNumberPopup"), 1);
    // Item 1 is game 1, the opener, in which the Owls are at home, so the box is shown and
    // checked.
    EXPECT_TRUE(shown("homeTeamCheckbox"));
    EXPECT_TRUE(find<QCheckBox>(QStringLiteral("homeTeamCheckbox"))->isChecked());
    QTest::mouseClick(find<QCheckBox>(QStringLiteral("homeTeamCheckbox")), Qt::LeftButton);
    EXPECT_TRUE(find<QCheckBox>(QStringLiteral("homeTeamCheckbox"))->isChecked());

    // The night game, by its date.
    choose(QStringLiteral("gameDatePopup"), 3);
    // Date item 3 is the second game of 30 March. Choosing it moves the number popup to game 3 as
    // well, because both popups point at the same game.
    EXPECT_EQ(popup("gameNumberPopup")->currentIndex(), 3);
    EXPECT_EQ(page->selectedGameNumber, 3);
    EXPECT_EQ(page->selectedDate.toLocalTime().date(), QDate(2019, 3, 30));
    EXPECT_EQ(textOf("opponentTextField"), QStringLiteral("Westfield Bears"));
    EXPECT_EQ(page->opponentID, l.bears->ID);
    EXPECT_TRUE(enabled("hittersPopup"));
    EXPECT_TRUE(shown("homeTeamCheckbox"));
    EXPECT_FALSE(find<QCheckBox>(QStringLiteral("homeTeamCheckbox"))->isChecked()); // the Bears' park

    // A number typed in the hidden field is not the game's.
    field(QStringLiteral("gameNumberTextField"))->setText(QStringLiteral("77"));
    chooseTitled(QStringLiteral("hittersPopup"), QStringLiteral("Flo Pike"));
    typeLine({"5", "1", "3", "2", "0", "1", "0", "0", "1", "0", "0", "0", "0", "0", "0", "0", "0"});
    press(QStringLiteral("recordButton"));
    // No alert at all: a scheduled game already knows its home club, so nothing needs to be asked.
    EXPECT_TRUE(Alerts::shown().isEmpty());
    ASSERT_EQ(loadedHitterGames.size(), 1u);
    const HitterGamePtr line = loadedHitterGames.front();
    EXPECT_EQ(line->gameID, l.nightGame->ID);
    EXPECT_EQ(line->game_number, 3);
    EXPECT_EQ(line->opponentID, l.bears->ID);
    EXPECT_EQ(line->game_date.toLocalTime().date(), QDate(2019, 3, 30));
    // Pike's 3 hits in 5 at-bats give 3 / 5 = .600.
    EXPECT_EQ(textOf("avgERATotal"), QStringLiteral(".600"));

    // Back to the placeholder: no game, no opponent, no player choice.
    choose(QStringLiteral("gameNumberPopup"), 0);
    // Index 0 of the number popup is its placeholder. It clears the game, the date popup, the
    // opponent and the player choice together.
    EXPECT_EQ(page->selectedGameNumber, 0);
    EXPECT_EQ(popup("gameDatePopup")->currentIndex(), 0);
    EXPECT_TRUE(page->opponentID.isEmpty());
    EXPECT_EQ(textOf("opponentTextField"), QString());
    EXPECT_FALSE(enabled("hittersPopup"));
    EXPECT_FALSE(shown("homeTeamCheckbox"));
    // The selected date falls back to 28 March, the date of the first listed game, rather than
    // being left empty.
    EXPECT_EQ(page->selectedDate.toLocalTime().date(), QDate(2019, 3, 28));

    // Leaving writes the line against the night game. The season still has its four scheduled
    // games, so no game was added.
    page->viewWillDisappear();
    const auto stored = rowsInFile(QStringLiteral("HittingGame"), QStringLiteral("game_id"), l.nightGame->ID);
    ASSERT_EQ(stored.size(), 1u);
    EXPECT_EQ(integer(stored.front(), "h"), 3);
    EXPECT_EQ(rowsInFile(QStringLiteral("Game"), QStringLiteral("season_id"), l.season2019->ID).size(), 4u);
}

TEST_F(EntryPageTest, AScheduledTeamWithoutGamesLeavesTheDateAlone) {
    const League l = storeLeague(false);
    storeTeam(l.season2019, QStringLiteral("Southby"), QStringLiteral("Hawks"));
    saveAndForget();
    openPage();
    chooseTitled(QStringLiteral("seasonPopup"), QStringLiteral("2019"));
    chooseTitled(QStringLiteral("teamPopup"), QStringLiteral("Eastport Owls"));
    choose(QStringLiteral("gameNumberPopup"), 1);
    // A team without scheduled games: the popups that were filled before stay usable, with only
    // their placeholders, and choosing one must not reach for a first game that is not there.
    chooseTitled(QStringLiteral("teamPopup"), QStringLiteral("Southby Hawks"));
    EXPECT_EQ(itemsOf(popup("gameNumberPopup")), QStringList{"Game Number"});
    EXPECT_EQ(itemsOf(popup("gameDatePopup")), QStringList{"Date"});
    // Kept so the test can show that the placeholder choices below leave the date exactly as it
    // was.
    const QDateTime before = page->selectedDate;
    // Whether the number popup stays enabled is not fixed here. When it is off, the handler is
    // called directly, so the empty-list path runs either way.
    if (enabled("gameNumberPopup"))
        choose(QStringLiteral("gameNumberPopup"), 0);
    else
        page->handleGameNumberPopup(0);
    // Index 0 of a date list that holds only its placeholder must not reach for a first game that
    // does not exist.
    page->handleGameDatePopup(0);
    EXPECT_EQ(page->selectedGameNumber, 0);
    EXPECT_EQ(page->selectedDate, before);
    EXPECT_FALSE(enabled("hittersPopup"));
}

TEST_F(EntryPageTest, ANewGameWithoutScheduleTakesTheTypedNumberDateAndOpponent) {
    const League l = storeLeague();
    openPage();
    // The typed game number 12, the date 30 May and the Foxes as opponent must all reach both the
    // new game and its line.
    setUpGulls(QDate(1927, 5, 30));
    type(QStringLiteral("gameNumberTextField"), QStringLiteral("12"));
    chooseTitled(QStringLiteral("hittersPopup"), QStringLiteral("Ada Quill"));
    typeLine({"3", "0", "0", "0", "0", "0", "0", "0", "1", "0", "0", "0", "0", "0", "0", "0", "0"});
    Alerts::primeAnswer(1); // the Foxes are at home
    press(QStringLiteral("recordButton"));

    // Exactly one alert, the home question, with the team, then the opponent, then Cancel; answer
    // 1 picked the Foxes.
    ASSERT_EQ(Alerts::shown().size(), 1);
    EXPECT_EQ(Alerts::shown().front().question.buttons,
              (QStringList{"Harbor City Gulls", "Ridgeport Foxes", "Cancel"}));
    ASSERT_EQ(loadedGames.size(), 1u);
    const GamePtr game = loadedGames.front();
    EXPECT_EQ(game->game_number, 12);
    EXPECT_EQ(game->homeID, l.foxes->ID);
    EXPECT_EQ(game->visitorID, l.gulls->ID);
    ASSERT_EQ(loadedHitterGames.size(), 1u);
    EXPECT_EQ(loadedHitterGames.front()->gameID, game->ID);
    EXPECT_EQ(loadedHitterGames.front()->game_date.toLocalTime().date(), QDate(1927, 5, 30));
    EXPECT_EQ(loadedHitterGames.front()->opponentID, l.foxes->ID);
    // Three at-bats and no hits give .000.
    EXPECT_EQ(textOf("avgERATotal"), QStringLiteral(".000"));
    // The new game stays marked as changed until the page is left. Leaving settles it and empties
    // the set.
    EXPECT_TRUE(changedGameIDs.contains(game->ID));

    page->viewWillDisappear();
    EXPECT_TRUE(changedGameIDs.isEmpty());
    const auto games = rowsInFile(QStringLiteral("Game"), QStringLiteral("season_id"), l.season1927->ID);
    ASSERT_EQ(games.size(), 1u);
    EXPECT_EQ(text(games.front(), "home_id"), l.foxes->ID);
}

// Winner and loser come from the pitching decisions alone. The Gulls' line without one leaves their new
// game 1 undecided, though they recorded it: no winner, no loser, no winner's or loser's score, and not
// among the Gulls' games on the Box Score page, which lists a club's games by winner and loser. The
// Foxes' winning line then decides it.
TEST_F(EntryPageTest, ANewGameHasNoWinnerOrLoserUntilAPitchingDecisionGivesThem) {
    const League l = storeLeague();
    // The stored game 1 read as home, visitor, winner, loser, winning pitcher (by name, "Undefined" for
    // none), then the home, visitor, winner's and loser's scores.
    const auto storedResult = [&] {
        // Reads the store each time it is called, so the first call sees the game after the Gulls'
        // line and the second after Vance's.
        const auto games = rowsInFile(QStringLiteral("Game"), QStringLiteral("season_id"), l.season1927->ID);
        EXPECT_EQ(games.size(), 1u);
        QStringList result;
        if (games.empty())
            return result;
        const QHash<QString, QString> names = {
            {l.gulls->ID, l.gulls->name}, {l.foxes->ID, l.foxes->name}, {l.vance->ID, l.vance->lastName}};
        for (const char* key : {"home_id", "visitor_id", "winner_id", "loser_id", "w_pitcher_id"}) {
            const QString id = text(games.front(), key);
            result << names.value(id, id);
        }
        for (const char* key : {"home_score", "visitor_score", "winner_score", "loser_score"})
            result << QString::number(integer(games.front(), key));
        return result;
    };
    openPage();
    setUpGulls();
    chooseTitled(QStringLiteral("pitchersPopup"), QStringLiteral("Cy Hollis"));
    // Two runs allowed, no decision; the Gulls are at home.
    typeLine({"9", "6", "2", "5", "2", "2", "0", "0", "0", "0", "0"});
    // Answer 0 makes the Gulls the home club of the new game.
    Alerts::primeAnswer(0);
    press(QStringLiteral("recordButton"));
    ASSERT_EQ(loadedGames.size(), 1u);
    // No decision box was ticked, so the new game has no winner yet.
    EXPECT_EQ(loadedGames.front()->winnerID, kUndefined);
    page->viewWillDisappear();

    // The Foxes score the runs Hollis allowed; the Gulls, with no hitting line and no Foxes pitcher, 0.
    EXPECT_EQ(storedResult(),
              (QStringList{"Gulls", "Foxes", "Undefined", "Undefined", "Undefined", "0", "2", "0", "0"}));
    // The Box Score page lists a club's games by winner and loser, so the undecided game gives 0
    // here and 1 after Vance's win.
    EXPECT_EQ(boxScoreGamesOfClubAlone(QStringLiteral("1927"), QStringLiteral("Harbor City")), 0);

    // The page is shown again on the same game. The swap then makes the Foxes the team, so Vance's
    // line goes in on their side.
    page->viewWillAppear();
    page->viewDidAppear();
    setUpGulls();
    press(QStringLiteral("swapTeamAndOpponentButton"));
    chooseTitled(QStringLiteral("pitchersPopup"), QStringLiteral("Eli Vance"));
    // One run allowed, and the win.
    typeLine({"9", "5", "1", "7", "1", "1", "0", "0", "0", "0", "0"});
    setBox(QStringLiteral("winCheckbox"), true);
    press(QStringLiteral("recordButton"));
    EXPECT_EQ(askedCount(homeTeamQuestion), 1u) << "game 1 was found, not made again";
    page->viewWillDisappear();

    // Now decided, 2 to 1 for the Foxes. The home and visitor scores stay with the Gulls (1) and
    // the Foxes (2), while the winner's and loser's scores follow the decision (2 and 1).
    EXPECT_EQ(storedResult(), (QStringList{"Gulls", "Foxes", "Foxes", "Gulls", "Vance", "1", "2", "2", "1"}));
    EXPECT_EQ(boxScoreGamesOfClubAlone(QStringLiteral("1927"), QStringLiteral("Harbor City")), 1);
}

struct CancelCase {
    const char* name;
    bool pitching;
    // Answer 2 is the third button, Cancel.
    int answer; // -1: no answer, as Escape or closing the alert gives
};

class CancelledHomeTeam : public EntryPageTest, public testing::WithParamInterface<CancelCase> {};

// Cancel, Escape or no answer to the home-team question records nothing: no game, no line, nothing
// stored; what was typed and chosen stays, so the line records once the home team is given.
TEST_P(CancelledHomeTeam, RecordsNothingAndKeepsTheLine) {
    const CancelCase& c = GetParam();
    const League l = storeLeague();
    openPage();
    setUpGulls();
    const QString playerPopup = c.pitching ? QStringLiteral("pitchersPopup") : QStringLiteral("hittersPopup");
    chooseTitled(playerPopup, c.pitching ? QStringLiteral("Cy Hollis") : QStringLiteral("Ada Quill"));
    // A pitching line uses only the first eleven fields, so the same values are cut to eleven; a
    // hitting line keeps all seventeen.
    const QStringList line =
        QStringList{"3", "1", "2", "0", "0", "0", "0", "0", "1", "0", "0", "0", "0", "0", "0", "0", "0"}.mid(
            0, c.pitching ? 11 : 17);
    typeLine(line);
    // With no primed answer the alert gets none, which stands for Escape or closing the alert.
    if (c.answer >= 0)
        Alerts::primeAnswer(c.answer);
    press(QStringLiteral("recordButton"));

    ASSERT_EQ(askedCount(homeTeamQuestion), 1u);
    EXPECT_EQ(Alerts::shown().last().question.buttons,
              (QStringList{"Harbor City Gulls", "Ridgeport Foxes", "Cancel"}));
    // Nothing loaded, nothing marked and nothing in the store for the season: the question comes
    // before any record is made.
    EXPECT_TRUE(loadedGames.empty());
    EXPECT_TRUE(loadedHitterGames.empty());
    EXPECT_TRUE(loadedPitcherGames.empty());
    EXPECT_TRUE(changedGameIDs.isEmpty());
    for (const char* entity : {"Game", "HittingGame", "PitchingGame"})
        EXPECT_EQ(managedContext->count(FetchRequest(QString::fromLatin1(entity))
                                            .where(keyEquals(QStringLiteral("season_id"), l.season1927->ID))),
                  0)
            << entity;
    // Every typed value, the chosen player and the game number stay, so the user does not have to
    // type the line again.
    for (qsizetype i = 0; i < line.size(); ++i)
        EXPECT_EQ(textOf(QStringLiteral("TextField%1").arg(i + 1)), line[i]) << i + 1;
    EXPECT_EQ(popup(playerPopup)->currentText(),
              c.pitching ? QStringLiteral("Cy Hollis") : QStringLiteral("Ada Quill"));
    EXPECT_EQ(textOf(QStringLiteral("gameNumberTextField")), QStringLiteral("1"));

    // A second press answered with the team records: one new game and one line of the kind that
    // was typed.
    Alerts::primeAnswer(0);
    press(QStringLiteral("recordButton"));
    EXPECT_EQ(loadedGames.size(), 1u);
    EXPECT_EQ(loadedHitterGames.size() + loadedPitcherGames.size(), 1u);
}

INSTANTIATE_TEST_SUITE_P(Entry, CancelledHomeTeam,
                         testing::Values(CancelCase{"CancelAHittingLine", false, 2},
                                         CancelCase{"NoAnswerToAHittingLine", false, -1},
                                         CancelCase{"CancelAPitchingLine", true, 2}),
                         [](const testing::TestParamInfo<CancelCase>& info) {
                             // The case name becomes the test name, so a failure names its case.
                             return std::string(info.param.name);
                         });

// ---------------------------------------------------------------------------------------------
// Lines the page refuses

struct RefusalCase {
    const char* name;
    bool pitching;
    int tag;             // the field typed over, 0 for none
    QString typed;       // its text
    QString gameNumber;  // typed game number
    bool chooseOpponent; // the Foxes chosen as opponent
    bool opponentIsTeam; // the Gulls chosen as their own opponent
    // The text expected on the warning line, read through message().
    QString message;
    QString focus;       // the field with the focus, or empty when the focus does not matter
    bool inningsWarning; // the "Warning" alert comes first
};

class RefusedLine : public EntryPageTest, public testing::WithParamInterface<RefusalCase> {};

// Every refusal loads nothing and asks no home question. It also leaves the first player chosen
// and Record on, so the user can mend the line and press again.
TEST_P(RefusedLine, RecordsNothingAndKeepsTheChoice) {
    const RefusalCase& c = GetParam();
    storeLeague();
    openPage();
    chooseTitled(QStringLiteral("seasonPopup"), QStringLiteral("1927"));
    chooseTitled(QStringLiteral("teamPopup"), QStringLiteral("Harbor City Gulls"));
    // When neither flag is set no opponent is chosen at all, which is the NoOpponent case.
    if (c.chooseOpponent)
        chooseTitled(QStringLiteral("opponentPopup"), QStringLiteral("Ridgeport Foxes"));
    if (c.opponentIsTeam)
        chooseTitled(QStringLiteral("opponentPopup"), QStringLiteral("Harbor City Gulls"));
    type(QStringLiteral("gameNumberTextField"), c.gameNumber);
    const QString playerPopup = c.pitching ? QStringLiteral("pitchersPopup") : QStringLiteral("hittersPopup");
    // Index 1 is the first player after the placeholder, for either list.
    choose(playerPopup, 1);
    // With tag 0 nothing is typed over the zeros the page fills in, so only the game number or the
    // opponent can be at fault.
    if (c.tag > 0)
        type(QStringLiteral("TextField%1").arg(c.tag), c.typed);

    press(QStringLiteral("recordButton"));

    EXPECT_EQ(message(), c.message);
    if (!c.focus.isEmpty()) {
        EXPECT_EQ(focused(), c.focus);
    }
    // The hint about thirds appears only in the cases marked inningsWarning.
    EXPECT_EQ(askedCount(QStringLiteral("Use .1 for 1/3 and .2 for 2/3")), c.inningsWarning ? 1u : 0u);
    EXPECT_EQ(askedCount(homeTeamQuestion), 0u);
    EXPECT_TRUE(loadedHitterGames.empty());
    EXPECT_TRUE(loadedPitcherGames.empty());
    EXPECT_TRUE(loadedGames.empty());
    EXPECT_EQ(popup(playerPopup)->currentIndex(), 1);
    EXPECT_EQ(c.pitching ? page->selectedPitcher : page->selectedHitter, 1);
    EXPECT_TRUE(enabled("recordButton"));
}

// The first eleven cases break one field and the last five break the opponent or the game number.
// 6.3 and 6.10 are refused after the thirds hint; 6.02, 6.1.2 and 6. are refused without it. A
// count of 10000 is refused, and so are the game numbers 0, 12a and 100000.
INSTANTIATE_TEST_SUITE_P(
    Entry, RefusedLine,
    testing::Values(
        RefusalCase{"EmptyCount", false, 3, "", "1", true, false, "Unacceptable Data", "TextField3", false},
        RefusalCase{"MinusSign", false, 5, "-1", "1", true, false, "Unacceptable Data", "TextField5", false},
        RefusalCase{"LeadingBlank", false, 9, " 1", "1", true, false, "Unacceptable Data", "TextField9",
                    false},
        RefusalCase{"PointInHittingCount", false, 17, "1.0", "1", true, false, "Unacceptable Data",
                    "TextField17", false},
        RefusalCase{"CountTooLarge", false, 1, "10000", "1", true, false, "Unacceptable Data", "TextField1",
                    false},
        RefusalCase{"InningsThirdsAboveTwo", true, 1, "6.3", "1", true, false, "Unacceptable Data",
                    "TextField1", true},
        RefusalCase{"InningsTenths", true, 1, "6.10", "1", true, false, "Unacceptable Data", "TextField1",
                    true},
        RefusalCase{"InningsTwoDigitThirds", true, 1, "6.02", "1", true, false, "Unacceptable Data",
                    "TextField1", false},
        RefusalCase{"InningsTwoPoints", true, 1, "6.1.2", "1", true, false, "Unacceptable Data", "TextField1",
                    false},
        RefusalCase{"InningsEndingInAPoint", true, 1, "6.", "1", true, false, "Unacceptable Data",
                    "TextField1", false},
        RefusalCase{"PointInPitchingCount", true, 2, "1.5", "1", true, false, "Unacceptable Data",
                    "TextField2", false},
        RefusalCase{"NoOpponent", false, 0, "", "1", false, false, "Choose an opponent", "", false},
        RefusalCase{"OpponentIsTheTeam", false, 0, "", "1", false, true, "Team and Opponent match", "",
                    false},
        RefusalCase{"GameNumberZero", false, 0, "", "0", true, false, "Game number must be from 1 to 99,999",
                    "", false},
        RefusalCase{"GameNumberNotANumber", false, 0, "", "12a", true, false,
                    "Game number must be from 1 to 99,999", "", false},
        RefusalCase{"GameNumberTooLarge", false, 0, "", "100000", true, false,
                    "Game number must be from 1 to 99,999", "", false}),
    [](const testing::TestParamInfo<RefusalCase>& info) { return std::string(info.param.name); });

TEST_F(EntryPageTest, AMendedFieldRecordsAfterARefusal) {
    storeLeague();
    openPage();
    setUpGulls();
    chooseTitled(QStringLiteral("pitchersPopup"), QStringLiteral("Cy Hollis"));
    type(QStringLiteral("TextField1"), QStringLiteral("6.3"));
    press(QStringLiteral("recordButton"));
    // The refused 6.3 leaves the line open for mending rather than clearing it.
    ASSERT_TRUE(loadedPitcherGames.empty());
    // In pitching mode the hitting-only fields are neither checked nor read.
    field(QStringLiteral("TextField14"))->setText(QStringLiteral("x"));
    // 6.2 is six innings and two thirds. It is stored as the float 6.2 and shown as 6⅔ in the
    // totals.
    type(QStringLiteral("TextField1"), QStringLiteral("6.2"));
    Alerts::primeAnswer(0);
    press(QStringLiteral("recordButton"));
    ASSERT_EQ(loadedPitcherGames.size(), 1u);
    EXPECT_FLOAT_EQ(loadedPitcherGames.front()->ip, 6.2f);
    EXPECT_EQ(message(), QString());
    EXPECT_EQ(textOf("Totals1"), QStringLiteral("6⅔"));
}

TEST_F(EntryPageTest, ReturnRecordsFromAnyFieldOfTheLineOrOnRecord) {
    storeLeague();
    openPage();
    setUpGulls();
    chooseTitled(QStringLiteral("hittersPopup"), QStringLiteral("Ada Quill"));
    typeLine({"4", "1", "2", "0", "0", "0", "0", "0", "1", "0", "0", "0", "0", "0", "0", "0", "0"});
    // Return in a field before the last records as well: the user need not tab to the end.
    Alerts::primeAnswer(0);
    // Game 1 is new, so the Return also raises the home question, which the primed answer settles.
    QTest::keyClick(field(QStringLiteral("TextField1")), Qt::Key_Return);
    ASSERT_EQ(loadedHitterGames.size(), 1u);
    EXPECT_EQ(loadedHitterGames.front()->h, 2);
    // With the line recorded its fields are off: Return there records nothing more.
    QTest::keyClick(field(QStringLiteral("TextField1")), Qt::Key_Return);
    EXPECT_EQ(loadedHitterGames.size(), 1u);

    chooseTitled(QStringLiteral("pitchersPopup"), QStringLiteral("Cy Hollis"));
    typeLine({"6.2", "4", "1", "3", "2", "2", "0", "0", "0", "0", "0"});
    // Return in TextField5 of a pitching line records as well. No answer is primed, because game 1
    // already exists and nothing is asked.
    QTest::keyClick(field(QStringLiteral("TextField5")), Qt::Key_Return);
    ASSERT_EQ(loadedPitcherGames.size(), 1u);
    EXPECT_EQ(loadedPitcherGames.front()->er, 2);

    // His line of the next game, by Return on Record.
    type(QStringLiteral("gameNumberTextField"), QStringLiteral("2"));
    chooseTitled(QStringLiteral("pitchersPopup"), QStringLiteral("Cy Hollis"));
    // Two thirds of an inning. Neither of Hollis's lines ticked Game Started, so games started
    // stays 0.
    typeLine({"0.2", "0", "0", "0", "0", "0", "0", "0", "0", "0", "0"});
    auto* record = find<QPushButton>(QStringLiteral("recordButton"));
    record->setFocus();
    Alerts::primeAnswer(0);
    // Return on the focused Record button records as a click would. Game 2 is new, hence the
    // primed answer.
    QTest::keyClick(record, Qt::Key_Return);
    ASSERT_EQ(loadedPitcherGames.size(), 2u);
    // Thirds carry into whole innings: 6⅔ and ⅔ are 7⅓.
    EXPECT_EQ(textOf("Totals1"), QStringLiteral("7⅓"));
    EXPECT_EQ(textOf("gamesStartedTotal"), QStringLiteral("0"));
}

// ---------------------------------------------------------------------------------------------
// Choosing a player by keyboard

struct PopupKeysCase {
    const char* name;
    QString popup;
    std::vector<int> keys; // pressed in turn; each goes to the popup's list while it is open
    int chosenItem;        // the item chosen by the last key; 0 when nothing is chosen
    QString chosenPlayer;
};

class PlayerPopupKeys : public EntryPageTest, public testing::WithParamInterface<PopupKeysCase> {};

// Choosing moves the focus into the player's line: a key that only steps through the popup must not
// choose, or only the first player could ever be reached by keys.
TEST_P(PlayerPopupKeys, ChooseOnlyWhenTheListCommits) {
    const PopupKeysCase& c = GetParam();
    openGullsWithTwoPitchers();
    ASSERT_EQ(itemsOf(popup("hittersPopup")), (QStringList{"Hitter", "Ben Marsh", "Ada Quill"}));
    ASSERT_EQ(itemsOf(popup("pitchersPopup")), (QStringList{"Pitcher", "Cy Hollis", "Lem Lowry"}));
    QComboBox* box = popup(c.popup);
    // A reference, so every check after a key reads the page's current choice rather than a copy
    // taken before the keys.
    const qint64& selected =
        c.popup == QStringLiteral("hittersPopup") ? page->selectedHitter : page->selectedPitcher;
    box->setFocus();

    for (size_t i = 0; i < c.keys.size(); ++i) {
        // As the platform sends keys to an open list rather than to the page.
        QWidget* target = box->view()->isVisible() ? static_cast<QWidget*>(box->view()) : box;
        QTest::keyClick(target, static_cast<Qt::Key>(c.keys[i]));
        // The last key is judged after the loop. Every key before it must leave the placeholder,
        // no chosen player and a hidden line.
        if (i + 1 == c.keys.size())
            break;
        EXPECT_EQ(selected, 0) << "after key " << i;
        EXPECT_EQ(box->currentIndex(), 0) << "after key " << i;
        EXPECT_FALSE(shown("TextField1")) << "after key " << i;
    }

    // By now the list has closed, either by a choice or by Escape.
    EXPECT_FALSE(box->view()->isVisible());
    EXPECT_EQ(selected, c.chosenItem);
    EXPECT_EQ(box->currentIndex(), c.chosenItem);
    if (c.chosenItem > 0) {
        EXPECT_EQ(box->currentText(), c.chosenPlayer);
        EXPECT_EQ(textOf("playerTextField"), c.chosenPlayer);
        EXPECT_TRUE(shown("TextField1"));
        EXPECT_EQ(focused(), QStringLiteral("TextField1"));
    } else {
        EXPECT_FALSE(shown("TextField1"));
    }
}

// Down opens the list and steps; a letter jumps to the first name beginning with it (Ada Quill,
// Lem Lowry); End reaches the last item. Return commits the choice, while Escape leaves the
// placeholder.
INSTANTIATE_TEST_SUITE_P(
    Entry, PlayerPopupKeys,
    testing::Values(
        PopupKeysCase{"DownOpensTheListAndReturnChooses",
                      "hittersPopup",
                      {Qt::Key_Down, Qt::Key_Return},
                      1,
                      "Ben Marsh"},
        PopupKeysCase{"ArrowsReachTheSecondPlayer",
                      "hittersPopup",
                      {Qt::Key_Down, Qt::Key_Down, Qt::Key_Return},
                      2,
                      "Ada Quill"},
        PopupKeysCase{"ALetterFindsThePlayer", "hittersPopup", {Qt::Key_A, Qt::Key_Return}, 2, "Ada Quill"},
        PopupKeysCase{
            "EndReachesTheLastPlayer", "pitchersPopup", {Qt::Key_End, Qt::Key_Return}, 2, "Lem Lowry"},
        PopupKeysCase{"ALetterFindsThePitcher", "pitchersPopup", {Qt::Key_L, Qt::Key_Return}, 2, "Lem Lowry"},
        PopupKeysCase{"EscapeClosesTheListWithoutAChoice",
                      "pitchersPopup",
                      {Qt::Key_Down, Qt::Key_Down, Qt::Key_Escape},
                      0,
                      ""}),
    [](const testing::TestParamInfo<PopupKeysCase>& info) { return std::string(info.param.name); });

TEST_F(EntryPageTest, TheWheelOverAPlayerPopupChoosesNoOne) {
    storeLeague();
    openPage();
    setUpGulls();
    chooseTitled(QStringLiteral("hittersPopup"), QStringLiteral("Ben Marsh"));
    typeLine({"4", "1"});
    QComboBox* box = popup("hittersPopup");
    const QPointF middle(box->width() / 2.0, box->height() / 2.0);
    // A downward turn of one notch (angle delta -120) over the popup's middle. A combo box steps
    // its current item on such a turn, and that must not change the chosen player or clear what
    // was typed.
    QWheelEvent turn(middle, box->mapToGlobal(middle), QPoint(), QPoint(0, -120), Qt::NoButton,
                     Qt::NoModifier, Qt::NoScrollPhase, false);
    QCoreApplication::sendEvent(box, &turn);
    // The player and what was typed for him stand.
    EXPECT_EQ(box->currentText(), QStringLiteral("Ben Marsh"));
    EXPECT_EQ(page->selectedHitter, 1);
    EXPECT_EQ(textOf("TextField2"), QStringLiteral("1"));
}

// ---------------------------------------------------------------------------------------------
// A second line in one game

struct SecondLineCase {
    const char* name;
    bool pitching;
    QString firstPlayer; // his line is recorded first, in game 1
    QString firstBox;    // its decision box, or empty
    QString secondPlayer;
    QString secondGame; // the game number of the second line
    QString secondBox;
    QString question; // asked before the second line is recorded; empty when nothing is asked
};

class SecondLineInAGame : public EntryPageTest, public testing::WithParamInterface<SecondLineCase> {};

// Recorded silently, such a line doubles a player's totals or gives a club two winners.
TEST_P(SecondLineInAGame, IsRecordedOnlyWhenTheUserSaysSo) {
    const SecondLineCase& c = GetParam();
    openGullsWithTwoPitchers();
    const QString playerPopup = c.pitching ? QStringLiteral("pitchersPopup") : QStringLiteral("hittersPopup");
    const QStringList firstValues = c.pitching
                                        ? QStringList{"6", "4", "1", "3", "2", "2", "0", "0", "0", "0", "0"}
                                        : QStringList{"4", "1", "2", "0", "0", "0", "0", "0", "1",
                                                      "0", "0", "0", "0", "0", "0", "0", "0"};
    const QStringList secondValues =
        c.pitching ? QStringList{"2.1", "1", "0", "2", "0", "0", "0", "0", "0", "0", "0"}
                   : QStringList{"3", "0", "1", "1", "1", "0", "0", "1", "0",
                                 "0", "0", "0", "0", "0", "0", "0", "0"};
    // Counts the loaded lines of the kind under test, so one check serves both hitting and
    // pitching cases.
    const auto lineCount = [&] { return c.pitching ? loadedPitcherGames.size() : loadedHitterGames.size(); };

    chooseTitled(playerPopup, c.firstPlayer);
    typeLine(firstValues);
    if (!c.firstBox.isEmpty())
        setBox(c.firstBox, true);
    Alerts::primeAnswer(0); // game 1 is new: the Gulls are at home
    press(QStringLiteral("recordButton"));
    ASSERT_EQ(lineCount(), 1u);

    // Typed again so that each case can put the second line either in game 1 again or in a new
    // game 2.
    type(QStringLiteral("gameNumberTextField"), c.secondGame);
    chooseTitled(playerPopup, c.secondPlayer);
    typeLine(secondValues);
    if (!c.secondBox.isEmpty())
        setBox(c.secondBox, true);
    // Also empties the shown alerts, so the checks below see only what the second press asks.
    Alerts::clearScript();

    // Cases without a question must record at once. An alert may still appear, but only the home
    // question for a new game 2, never one about an existing line.
    if (c.question.isEmpty()) {
        Alerts::primeAnswer(0); // the home club of a new game, when asked
        press(QStringLiteral("recordButton"));
        for (const Alerts::Shown& shown : Alerts::shown()) {
            EXPECT_FALSE(shown.question.informative.contains(QStringLiteral("already")))
                << shown.question.informative.toStdString();
        }
        EXPECT_EQ(lineCount(), 2u);
        return;
    }

    // No comes first, to check that declining records nothing and keeps the whole line.
    Alerts::primeAnswer(1); // No
    press(QStringLiteral("recordButton"));
    ASSERT_EQ(Alerts::shown().size(), 1);
    EXPECT_EQ(Alerts::shown().front().question.message, QStringLiteral("Warning"));
    EXPECT_EQ(Alerts::shown().front().question.informative, c.question);
    EXPECT_EQ(Alerts::shown().front().question.buttons, (QStringList{"Yes", "No"}));
    EXPECT_EQ(lineCount(), 1u);
    // Nothing recorded, and nothing to type again: the player, the line and its boxes stand.
    for (qsizetype i = 0; i < secondValues.size(); ++i)
        EXPECT_EQ(textOf(QStringLiteral("TextField%1").arg(i + 1)), secondValues[i]) << i + 1;
    if (!c.secondBox.isEmpty()) {
        EXPECT_TRUE(on(c.secondBox));
    }
    EXPECT_EQ(popup(playerPopup)->currentText(), c.secondPlayer);
    EXPECT_TRUE(enabled("recordButton"));
    EXPECT_TRUE(enabled("TextField1"));

    // Yes records the line. The second press asks the same question again, so two alerts have now
    // been shown.
    Alerts::primeAnswer(0); // Yes
    press(QStringLiteral("recordButton"));
    EXPECT_EQ(Alerts::shown().size(), 2);
    ASSERT_EQ(lineCount(), 2u);
    EXPECT_EQ(popup(playerPopup)->currentIndex(), 0);
}

// The same player again asks about his line. A different pitcher with the same decision asks about
// the decision. Another player without a decision, or another game number, asks nothing.
INSTANTIATE_TEST_SUITE_P(
    Entry, SecondLineInAGame,
    testing::Values(
        SecondLineCase{"HitterAgain", false, "Ada Quill", "", "Ada Quill", "1", "",
                       "Ada Quill already has a line in game 1. Record another?"},
        SecondLineCase{"PitcherAgain", true, "Cy Hollis", "", "Cy Hollis", "1", "",
                       "Cy Hollis already has a line in game 1. Record another?"},
        // His own line already holds the win: one question says it all.
        SecondLineCase{"WinnerAgain", true, "Cy Hollis", "winCheckbox", "Cy Hollis", "1", "winCheckbox",
                       "Cy Hollis already has a line in game 1. Record another?"},
        SecondLineCase{"SecondWinner", true, "Cy Hollis", "winCheckbox", "Lem Lowry", "1", "winCheckbox",
                       "Cy Hollis already has the win in game 1. Record another winning pitcher?"},
        SecondLineCase{"SecondLoser", true, "Cy Hollis", "lossCheckbox", "Lem Lowry", "1", "lossCheckbox",
                       "Cy Hollis already has the loss in game 1. Record another losing pitcher?"},
        SecondLineCase{"AnotherHitter", false, "Ada Quill", "", "Ben Marsh", "1", "", ""},
        SecondLineCase{"HitterInAnotherGame", false, "Ada Quill", "", "Ada Quill", "2", "", ""},
        SecondLineCase{"ReliefPitcherWithoutDecision", true, "Cy Hollis", "winCheckbox", "Lem Lowry", "1", "",
                       ""},
        SecondLineCase{"WinnerOfAnotherGame", true, "Cy Hollis", "winCheckbox", "Lem Lowry", "2",
                       "winCheckbox", ""}),
    [](const testing::TestParamInfo<SecondLineCase>& info) { return std::string(info.param.name); });

// Hollis lost game 1 for the Gulls, so Lowry cannot win it for them: refused without a question,
// naming Hollis's line, and nothing typed is lost.
TEST_F(EntryPageTest, AWinnerAndALoserOfOneClubAreRefused) {
    openGullsWithTwoPitchers();
    chooseTitled(QStringLiteral("pitchersPopup"), QStringLiteral("Cy Hollis"));
    typeLine({"6", "4", "1", "3", "2", "2", "0", "0", "0", "0", "0"});
    setBox(QStringLiteral("lossCheckbox"), true);
    Alerts::primeAnswer(0); // game 1 is new: the Gulls are at home
    press(QStringLiteral("recordButton"));
    ASSERT_EQ(loadedPitcherGames.size(), 1u);

    type(QStringLiteral("gameNumberTextField"), QStringLiteral("1"));
    chooseTitled(QStringLiteral("pitchersPopup"), QStringLiteral("Lem Lowry"));
    typeLine({"2.1", "1", "0", "2", "0", "0", "0", "0", "0", "0", "0"});
    setBox(QStringLiteral("winCheckbox"), true);
    Alerts::clearScript();
    // Refused on the message line with no alert: a win and a loss for one club in one game is not
    // offered as a choice.
    press(QStringLiteral("recordButton"));
    EXPECT_TRUE(Alerts::shown().isEmpty());
    EXPECT_EQ(message(),
              QStringLiteral("Cy Hollis has the loss in game 1: the win must go to the other club"));
    EXPECT_EQ(loadedPitcherGames.size(), 1u);
    EXPECT_TRUE(on(QStringLiteral("winCheckbox")));
    EXPECT_EQ(textOf(QStringLiteral("TextField1")), QStringLiteral("2.1"));
    EXPECT_EQ(popup(QStringLiteral("pitchersPopup"))->currentText(), QStringLiteral("Lem Lowry"));
}

// The thirty clubs of 2019 in a season kept without a schedule: game 33 is Detroit at Toronto once
// Pruitt's loss is recorded. A Minnesota win typed into game 33 would make Minnesota the winner of a game
// between two other clubs, and a Detroit line against Minnesota would add a club to it: both are
// refused, with nothing recorded, asked or marked. Another number records.
TEST_F(EntryPageTest, ATypedNumberJoinsOnlyAGameOfTheTeamAndItsOpponent) {
    League2019 clubs2019;
    TestLeague& league = clubs2019.league;
    // Clearing the league's games leaves game 33 to be made by this test. The assert below checks
    // that the season then has no schedule.
    league.games.clear();
    league.addPlayer(clubs2019.club("DET"), QStringLiteral("Ike"), QStringLiteral("Pruitt"), 1);
    league.addPlayer(clubs2019.club("MIN"), QStringLiteral("Abe"), QStringLiteral("Linde"), 1);
    storeTestLeague(league);
    saveAndForget();
    openPage();
    chooseTitled(QStringLiteral("seasonPopup"), QStringLiteral("2019"));
    ASSERT_FALSE(page->seasonHasSchedule);
    chooseTitled(QStringLiteral("teamPopup"), QStringLiteral("Detroit Tigers"));
    chooseTitled(QStringLiteral("opponentPopup"), QStringLiteral("Toronto Blue Jays"));
    type(QStringLiteral("gameNumberTextField"), QStringLiteral("33"));
    chooseDate(QDate(2019, 3, 30));
    const QStringList pitching{"8", "7", "1", "5", "4", "4", "1", "0", "0", "0", "0"};
    chooseTitled(QStringLiteral("pitchersPopup"), QStringLiteral("Ike Pruitt"));
    typeLine(pitching);
    setBox(QStringLiteral("lossCheckbox"), true);
    Alerts::primeAnswer(1); // Toronto at home
    press(QStringLiteral("recordButton"));
    ASSERT_EQ(loadedPitcherGames.size(), 1u);
    ASSERT_EQ(loadedGames.size(), 1u);
    Alerts::clearScript();

    // Counts every pitching line of the season in the store, so a refused record shows as a count
    // still at 1.
    const FetchRequest allLines = FetchRequest(QStringLiteral("PitchingGame"))
                                      .where(keyEquals(QStringLiteral("season_id"), league.season->ID));
    // The changed-game marks are copied before the press, so a refused record that still marked a
    // game would be caught.
    const auto recordIsRefused = [&](const QString& message) {
        const QSet<QString> marked = changedGameIDs;
        press(QStringLiteral("recordButton"));
        EXPECT_EQ(this->message(), message);
        EXPECT_TRUE(Alerts::shown().isEmpty());
        EXPECT_EQ(managedContext->count(allLines), 1);
        EXPECT_EQ(loadedGames.size(), 1u);
        EXPECT_EQ(changedGameIDs, marked);
        EXPECT_TRUE(enabled("recordButton"));
    };
    // Detroit against Minnesota in game 33, which is already Detroit against Toronto, would add a
    // third club to the game.
    chooseTitled(QStringLiteral("opponentPopup"), QStringLiteral("Minnesota Twins"));
    chooseTitled(QStringLiteral("pitchersPopup"), QStringLiteral("Ike Pruitt"));
    typeLine(pitching);
    recordIsRefused(QStringLiteral(
        "Game 33 is between Detroit Tigers and Toronto Blue Jays: choose another game number or opponent"));

    // The swap makes Minnesota the team. With Cleveland as opponent, a Minnesota win in game 33
    // would go to a game between Toronto and Detroit.
    press(QStringLiteral("swapTeamAndOpponentButton"));
    chooseTitled(QStringLiteral("opponentPopup"), QStringLiteral("Cleveland Indians"));
    chooseTitled(QStringLiteral("pitchersPopup"), QStringLiteral("Abe Linde"));
    typeLine(pitching);
    setBox(QStringLiteral("winCheckbox"), true);
    recordIsRefused(QStringLiteral(
        "Game 33 is between Toronto Blue Jays and Detroit Tigers: choose another game number or opponent"));

    // Game 34 is new, so the same Minnesota line records after the home question.
    type(QStringLiteral("gameNumberTextField"), QStringLiteral("34"));
    Alerts::primeAnswer(0); // Minnesota at home
    press(QStringLiteral("recordButton"));
    EXPECT_EQ(message(), QString());
    EXPECT_EQ(managedContext->count(allLines), 2);
    ASSERT_EQ(loadedPitcherGames.size(), 1u);
    EXPECT_EQ(loadedPitcherGames.back()->game_number, 34);
    EXPECT_EQ(loadedGames.size(), 2u);
}

// Return pressed twice in haste: the second press answers the question of a second line, and its
// default is the answer that records nothing.
TEST_F(EntryPageTest, ReturnAtTheSecondLineQuestionRecordsNothing) {
    openGullsWithTwoPitchers();
    const QStringList values{"4", "1", "2", "0", "0", "0", "0", "0", "1",
                             "0", "0", "0", "0", "0", "0", "0", "0"};
    chooseTitled(QStringLiteral("hittersPopup"), QStringLiteral("Ada Quill"));
    typeLine(values);
    Alerts::primeAnswer(0); // game 1 is new: the Gulls are at home
    press(QStringLiteral("recordButton"));
    ASSERT_EQ(loadedHitterGames.size(), 1u);

    type(QStringLiteral("gameNumberTextField"), QStringLiteral("1"));
    chooseTitled(QStringLiteral("hittersPopup"), QStringLiteral("Ada Quill"));
    typeLine(values);
    Alerts::clearScript();
    // This one alert is shown for real, so Return reaches the message box itself and its default
    // button decides. Scripting is turned back on right after the press.
    Alerts::setScripted(false);
    QString asked;
    // Runs when the box appears: it keeps the question's text and presses Return, as a hasty
    // second Return would.
    whenMessageBoxShown([&](QMessageBox* box) {
        asked = box->informativeText();
        QTest::keyClick(box, Qt::Key_Return);
    });
    press(QStringLiteral("recordButton"));
    Alerts::setScripted(true);
    EXPECT_EQ(asked, QStringLiteral("Ada Quill already has a line in game 1. Record another?"));
    // Still one line: the default answer to the repeat question records nothing.
    EXPECT_EQ(loadedHitterGames.size(), 1u);
}

// ---------------------------------------------------------------------------------------------
// States, as the table sets them

struct StateCase {
    const char* name;
    std::function<void(EntryPageTest&)> before; // brings the page to where the state is applied
    // The state name handed to setEntryState; the UnknownName case passes Hide.
    QString state;
    QStringList enabledControls;
    QStringList disabledControls;
    QStringList shownControls;
    QStringList hiddenControls;
    QStringList onBoxes;
    QStringList offBoxes;
    std::optional<QStringList> dots; // the dots shown afterwards, when the case says
};

class StateRow : public EntryPageTest, public testing::WithParamInterface<StateCase> {};

// Brings the page to a starting point, applies one state by name, then checks only the controls
// each list names. Controls a case does not list are not checked.
TEST_P(StateRow, SetsItsControls) {
    const StateCase& c = GetParam();
    storeLeague();
    openPage();
    c.before(*this);
    page->setEntryState(c.state);
    for (const QString& name : c.enabledControls)
        EXPECT_TRUE(enabled(name)) << "enabled " << name.toStdString();
    for (const QString& name : c.disabledControls)
        EXPECT_FALSE(enabled(name)) << "disabled " << name.toStdString();
    for (const QString& name : c.shownControls)
        EXPECT_TRUE(shown(name)) << "shown " << name.toStdString();
    for (const QString& name : c.hiddenControls)
        EXPECT_FALSE(shown(name)) << "hidden " << name.toStdString();
    for (const QString& name : c.onBoxes)
        EXPECT_TRUE(on(name)) << "on " << name.toStdString();
    for (const QString& name : c.offBoxes)
        EXPECT_FALSE(on(name)) << "off " << name.toStdString();
    // Dots are compared only when the case gives a list. nullopt skips the check, while an empty
    // list demands that no dot is shown.
    if (c.dots) {
        EXPECT_EQ(shownDots(), *c.dots);
    }
}

// Used by cases that apply their state straight after the page opens.
void nothing(EntryPageTest&) {}

// The controls of a game typed without a schedule.
const QStringList gameControls = {"gameNumberTextField", "gameDate", "opponentPopup"};
// The player popups and their two list filters.
const QStringList playerChoice = {"hittersPopup", "pitchersPopup", "includePitchersCheckBox",
                                  "includeInactivePlayersCheckBox"};
// The fields of a player being added.
const QStringList newPlayerFields = {"firstNameTextField", "lastNameTextField", "pitcherCheckbox"};
const QStringList bothButtons = {"recordButton", "addPlayerButton"};

// Each case names its state and the controls it must set; cases that change selectedHitter or
// selectedPitcher by hand test the state apart from the popup's own reaction.
INSTANTIATE_TEST_SUITE_P(
    Entry, StateRow,
    testing::Values(
        StateCase{"LoadWithoutSeason",
                  nothing,
                  "Load",
                  {"seasonPopup"},
                  QStringList{"teamPopup", "gameEntryCheckbox", "playerEntryCheckbox"} + gameControls +
                      playerChoice + bothButtons,
                  {"playerBox"},
                  QStringList{"newPlayerBox", "TextField1", "Totals1", "winCheckbox"},
                  {"gameEntryCheckbox"},
                  {"playerEntryCheckbox"},
                  QStringList{}},
        StateCase{"LoadWithSeason",
                  [](EntryPageTest& t) {
                      // A season and a team are chosen, so Load is applied over a filled page
                      // rather than an empty one.
                      t.chooseTitled("seasonPopup", "1927");
                      t.chooseTitled("teamPopup", "Harbor City Gulls");
                  },
                  "Load",
                  QStringList{"teamPopup", "gameEntryCheckbox", "playerEntryCheckbox"} + gameControls,
                  playerChoice + bothButtons + newPlayerFields,
                  {"playerBox"},
                  {"newPlayerBox"},
                  {"gameEntryCheckbox"},
                  {},
                  QStringList{}},
        StateCase{"SeasonChosen",
                  [](EntryPageTest& t) { t.chooseTitled("seasonPopup", "1927"); },
                  "Season",
                  QStringList{"teamPopup"} + gameControls,
                  playerChoice + bothButtons + newPlayerFields,
                  {},
                  {},
                  {},
                  {},
                  QStringList{"pickATeamDot", "pickAnOpponentDot"}},
        StateCase{"NoSeason",
                  [](EntryPageTest& t) { t.choose("seasonPopup", 0); },
                  "NoSeason",
                  {"seasonPopup"},
                  QStringList{"teamPopup", "opponentPopup"} + playerChoice + bothButtons,
                  {},
                  {},
                  {},
                  {},
                  QStringList{"pickASeasonDot"}},
        StateCase{"TeamInGameEntry",
                  [](EntryPageTest& t) {
                      t.chooseTitled("seasonPopup", "1927");
                      t.chooseTitled("teamPopup", "Harbor City Gulls");
                  },
                  "Team",
                  QStringList{"gameEntryCheckbox", "playerEntryCheckbox"} + gameControls + playerChoice,
                  bothButtons + newPlayerFields,
                  {},
                  {"TextField1", "Totals1"},
                  {},
                  {},
                  QStringList{"pickAnOpponentDot", "pickAHitterDot", "pickAPitcherDot"}},
        StateCase{"TeamInPlayerEntry",
                  [](EntryPageTest& t) {
                      t.chooseTitled("seasonPopup", "1927");
                      t.chooseTitled("teamPopup", "Harbor City Gulls");
                      // Player entry comes first, so Team is applied while the new-player box is
                      // showing.
                      t.press("playerEntryCheckbox");
                  },
                  "Team",
                  QStringList{"addPlayerButton"} + newPlayerFields,
                  QStringList{"recordButton"} + gameControls + playerChoice,
                  {"newPlayerBox"},
                  {"playerBox"},
                  {"playerEntryCheckbox"},
                  {"gameEntryCheckbox"},
                  std::nullopt},
        StateCase{"TeamWithSchedule",
                  [](EntryPageTest& t) {
                      // A scheduled season, so the Team state has game-number and date popups to
                      // turn on.
                      t.chooseTitled("seasonPopup", "2019");
                      t.chooseTitled("teamPopup", "Eastport Owls");
                  },
                  "Team",
                  {"gameNumberPopup", "gameDatePopup"},
                  playerChoice + bothButtons,
                  {},
                  {},
                  {},
                  {},
                  std::nullopt},
        StateCase{"NoTeam",
                  [](EntryPageTest& t) {
                      t.chooseTitled("seasonPopup", "1927");
                      t.chooseTitled("teamPopup", "Harbor City Gulls");
                      // Back to the placeholder after a team was chosen, so NoTeam is applied
                      // where a team had been.
                      t.choose("teamPopup", 0);
                  },
                  "NoTeam",
                  {"teamPopup", "opponentPopup"},
                  QStringList{"gameEntryCheckbox", "playerEntryCheckbox", "gameNumberTextField", "gameDate"} +
                      playerChoice + bothButtons,
                  {},
                  {},
                  {},
                  {},
                  QStringList{"pickATeamDot", "pickAnOpponentDot"}},
        StateCase{"HitterAfterPitcher",
                  [](EntryPageTest& t) {
                      t.setUpGulls();
                      t.chooseTitled("pitchersPopup", "Cy Hollis");
                      // The choice is switched without the popup's signal, so only the Hitter
                      // state can lay out the hitting line that the lists expect.
                      t.page->selectedPitcher = 0;
                      t.page->selectedHitter = 1;
                  },
                  "Hitter",
                  QStringList{"recordButton"} + fieldNames(1, 17) + playerChoice,
                  QStringList{"addPlayerButton"} + newPlayerFields,
                  QStringList{"playerTextField", "Totals17", "opsTotal", "dividingLine"} + fieldNames(1, 17),
                  pitchingBoxes + QStringList{"holdsTotal", "winLossTotal"},
                  {},
                  {},
                  QStringList{}},
        StateCase{"PitcherAfterHitter",
                  [](EntryPageTest& t) {
                      t.setUpGulls();
                      t.chooseTitled("hittersPopup", "Ada Quill");
                      // Ticked here so that the off-boxes check proves the Pitcher state clears a
                      // box left from before.
                      t.find<QCheckBox>("winCheckbox")->setChecked(true);
                      t.page->selectedHitter = 0;
                      t.page->selectedPitcher = 1;
                  },
                  "Pitcher",
                  QStringList{"recordButton"} + fieldNames(1, 11) + pitchingBoxes,
                  QStringList{"addPlayerButton"},
                  fieldNames(1, 11) + pitchingBoxes + QStringList{"Totals11", "holdsTotal"},
                  fieldNames(12, 17) + QStringList{"Totals12", "obpTotal", "opsTotal"},
                  {},
                  pitchingBoxes,
                  QStringList{}},
        StateCase{"RecordGame",
                  [](EntryPageTest& t) {
                      t.setUpGulls();
                      // A hitter is chosen, so the line and its totals exist for RecordGame to
                      // turn off while leaving them shown.
                      t.chooseTitled("hittersPopup", "Ada Quill");
                  },
                  "RecordGame",
                  {"hittersPopup"},
                  fieldNames(1, 17) + bothButtons + QStringList{"Totals1", "avgERATotal"},
                  fieldNames(1, 17) + QStringList{"Totals1"},
                  {},
                  {},
                  {},
                  std::nullopt},
        StateCase{"PlayerWithoutTeam",
                  [](EntryPageTest& t) { t.chooseTitled("seasonPopup", "1927"); },
                  "Player",
                  {},
                  bothButtons + newPlayerFields + playerChoice + gameControls,
                  {"newPlayerBox"},
                  {"playerBox"},
                  {"playerEntryCheckbox"},
                  {"gameEntryCheckbox"},
                  QStringList{"pickATeamDot", "firstNameDot", "lastNameDot"}},
        StateCase{"GameAfterPlayer",
                  [](EntryPageTest& t) {
                      t.chooseTitled("seasonPopup", "1927");
                      t.chooseTitled("teamPopup", "Harbor City Gulls");
                      // Player entry comes first, so Game must bring the player box back and hide
                      // the new-player box.
                      t.press("playerEntryCheckbox");
                  },
                  "Game",
                  QStringList{"teamPopup"} + playerChoice,
                  bothButtons + newPlayerFields,
                  {"playerBox"},
                  {"newPlayerBox"},
                  {"gameEntryCheckbox"},
                  {"playerEntryCheckbox"},
                  QStringList{}},
        StateCase{"IncludePitchers",
                  [](EntryPageTest& t) {
                      t.setUpGulls();
                      // With a hitter's line open, IncludePitchers hides it along with the player
                      // field, and the hitter and pitcher dots prompt again.
                      t.chooseTitled("hittersPopup", "Ada Quill");
                  },
                  "IncludePitchers",
                  playerChoice,
                  bothButtons,
                  {},
                  QStringList{"TextField1", "Totals1", "playerTextField"},
                  {},
                  {},
                  QStringList{"pickAHitterDot", "pickAPitcherDot"}},
        StateCase{"UnknownName",
                  [](EntryPageTest& t) {
                      t.setUpGulls();
                      t.chooseTitled("hittersPopup", "Ada Quill");
                  },
                  "Hide",
                  {"gameNumberTextField"},
                  QStringList{"opponentPopup"} + playerChoice + bothButtons + newPlayerFields,
                  {"TextField1"},
                  {},
                  {},
                  {},
                  QStringList{}}),
    [](const testing::TestParamInfo<StateCase>& info) { return std::string(info.param.name); });

TEST_F(EntryPageTest, RecordGameKeepsTheValuesAndAddPlayerOnlyClearsTheNewPlayer) {
    storeLeague();
    openPage();
    setUpGulls();
    chooseTitled(QStringLiteral("hittersPopup"), QStringLiteral("Ada Quill"));
    type(QStringLiteral("TextField4"), QStringLiteral("3"));
    const QStringList dotsBefore = shownDots();
    const int chosen = popup("hittersPopup")->currentIndex();
    // RecordGame only turns controls off: the typed 3, the shown dots and the chosen hitter all
    // stay.
    page->setEntryState(QStringLiteral("RecordGame"));
    EXPECT_EQ(textOf("TextField4"), QStringLiteral("3"));
    EXPECT_EQ(shownDots(), dotsBefore);
    EXPECT_EQ(popup("hittersPopup")->currentIndex(), chosen);

    field(QStringLiteral("firstNameTextField"))->setText(QStringLiteral("Zed"));
    find<QCheckBox>(QStringLiteral("pitcherCheckbox"))->setChecked(true);
    // AddPlayer clears only the new-player fields and the pitcher box; the game line and the
    // chosen hitter are untouched.
    page->setEntryState(QStringLiteral("AddPlayer"));
    EXPECT_EQ(textOf("firstNameTextField"), QString());
    EXPECT_FALSE(on("pitcherCheckbox"));
    EXPECT_EQ(textOf("TextField4"), QStringLiteral("3"));
    EXPECT_EQ(popup("hittersPopup")->currentIndex(), chosen);
}

TEST_F(EntryPageTest, CaptionsFollowTheKindOfLine) {
    storeLeague();
    openPage();
    setUpGulls();
    chooseTitled(QStringLiteral("pitchersPopup"), QStringLiteral("Cy Hollis"));
    EXPECT_EQ(textOf("label1"), QStringLiteral("IP"));
    EXPECT_EQ(textOf("label11"), QStringLiteral("Bk"));
    EXPECT_EQ(textOf("totalsLabel11"), QStringLiteral("Bk"));
    EXPECT_EQ(textOf("avgERALabel"), QStringLiteral("ERA"));
    EXPECT_EQ(textOf("slgWHIPLabel"), QStringLiteral("WHIP"));
    // A pitcher with no lines yet shows 0.00 and (0-0) rather than blank totals.
    EXPECT_EQ(textOf("avgERATotal"), QStringLiteral("0.00"));
    EXPECT_EQ(textOf("winLossTotal"), QStringLiteral("(0-0)"));
    chooseTitled(QStringLiteral("hittersPopup"), QStringLiteral("Ada Quill"));
    const QStringList captions = {"AB", "R",   "H",  "RBI", "2B",  "3B", "HR", "BB", "SO",
                                  "E",  "HBP", "DP", "SF",  "Sac", "SB", "CS", "PB"};
    // The seventeen hitting captions, in field order, appear on both the entry row and the totals
    // row, and each field starts at 0.
    for (int n = 1; n <= 17; ++n) {
        EXPECT_EQ(textOf(QStringLiteral("label%1").arg(n)), captions[n - 1]) << n;
        EXPECT_EQ(textOf(QStringLiteral("totalsLabel%1").arg(n)), captions[n - 1]) << n;
        EXPECT_EQ(textOf(QStringLiteral("TextField%1").arg(n)), QStringLiteral("0")) << n;
    }
    EXPECT_EQ(textOf("avgERALabel"), QStringLiteral("Avg"));
    EXPECT_EQ(textOf("obpTotal"), QStringLiteral(".000"));
    EXPECT_EQ(textOf("playerTextField"), QStringLiteral("Ada Quill"));
    // A disabled area keeps its captions but draws them grey.
    page->setEntryState(QStringLiteral("RecordGame"));
    EXPECT_EQ(find<QLabel>(QStringLiteral("label1"))->palette().color(QPalette::WindowText),
              QColor(170, 170, 170));
    EXPECT_EQ(textOf("label1"), QStringLiteral("AB"));
    // Choosing a player again turns the area back on, and its captions are drawn black again.
    chooseTitled(QStringLiteral("hittersPopup"), QStringLiteral("Ada Quill"));
    EXPECT_EQ(find<QLabel>(QStringLiteral("label1"))->palette().color(QPalette::WindowText), QColor(0, 0, 0));
}

// ---------------------------------------------------------------------------------------------
// Choices

TEST_F(EntryPageTest, ChoicesAreResolvedByTheirPlaceInTheList) {
    const League l = storeLeague(false);
    // Two clubs of one city: with city names only, their titles are the same.
    storeTeam(l.season1927, QStringLiteral("Harbor City"), QStringLiteral("Terns"));
    saveAndForget();
    // Format 2 gives city names only, as the expected items show, so the Gulls and the Terns both
    // read Harbor City.
    UserDefaults::setInteger(QStringLiteral("TeamNameFormat"), 2);
    openPage();
    chooseTitled(QStringLiteral("seasonPopup"), QStringLiteral("1927"));
    EXPECT_EQ(itemsOf(popup("teamPopup")), (QStringList{"Team", "Harbor City", "Harbor City", "Ridgeport"}));
    // teamsForPopup lies behind items 1 onward, so item n is listed[n - 1].
    const std::vector<TeamPtr> listed = page->teamsForPopup;
    ASSERT_EQ(listed.size(), 3u);
    choose(QStringLiteral("teamPopup"), 1);
    EXPECT_EQ(currentTeamID, listed[0]->ID);
    // Item 2 is the other Harbor City club, listed[1]. Its title matches the team's, yet it is a
    // different club, so no warning appears.
    choose(QStringLiteral("opponentPopup"), 2);
    EXPECT_EQ(page->opponentID, listed[1]->ID);
    EXPECT_EQ(message(), QString());
    // Item 1 is the team itself, which raises the warning.
    choose(QStringLiteral("opponentPopup"), 1);
    EXPECT_EQ(message(), QStringLiteral("Team and Opponent match"));
    // Ridgeport is another club, so the warning clears.
    choose(QStringLiteral("opponentPopup"), 3);
    EXPECT_EQ(message(), QString());
    // The placeholder clears the opponent and leaves the message line as it was.
    choose(QStringLiteral("opponentPopup"), 1);
    choose(QStringLiteral("opponentPopup"), 0);
    EXPECT_TRUE(page->opponentID.isEmpty());
    EXPECT_EQ(message(), QStringLiteral("Team and Opponent match"));
}

TEST_F(EntryPageTest, SwappingTwiceRestoresTheFirstChoice) {
    const League l = storeLeague();
    openPage();
    setUpGulls();
    press(QStringLiteral("swapTeamAndOpponentButton"));
    EXPECT_EQ(currentTeamID, l.foxes->ID);
    // After one swap the pitchers popup lists only Vance, the Foxes' pitcher.
    EXPECT_EQ(itemsOf(popup("pitchersPopup")), (QStringList{"Pitcher", "Eli Vance"}));
    press(QStringLiteral("swapTeamAndOpponentButton"));
    EXPECT_EQ(currentTeamID, l.gulls->ID);
    EXPECT_EQ(page->opponentID, l.foxes->ID);
    EXPECT_EQ(popup("teamPopup")->currentText(), QStringLiteral("Harbor City Gulls"));
    EXPECT_EQ(popup("opponentPopup")->currentText(), QStringLiteral("Ridgeport Foxes"));
    EXPECT_EQ(itemsOf(popup("pitchersPopup")), (QStringList{"Pitcher", "Cy Hollis"}));
}

TEST_F(EntryPageTest, TheDatePickerShowsTheWholeYear) {
    // The default locale is US English only while the page opens and the date is set. It is then
    // restored, so the setting does not carry into later tests.
    const QLocale before;
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    storeLeague();
    openPage();
    setUpGulls(QDate(1927, 4, 12));
    QLocale::setDefault(before);
    // The short US date alone would read 4/12/27; the picker shows the date as the game lists do.
    EXPECT_EQ(find<QDateEdit>(QStringLiteral("gameDate"))->text(), QStringLiteral("Apr 12, 1927"));
}

TEST_F(EntryPageTest, ChoosingASeasonAgainOffersNothingOfTheTeamChosenBefore) {
    storeLeague();
    openPage();
    chooseTitled(QStringLiteral("seasonPopup"), QStringLiteral("2019"));
    chooseTitled(QStringLiteral("teamPopup"), QStringLiteral("Eastport Owls"));
    choose(QStringLiteral("gameNumberPopup"), 2);
    ASSERT_EQ(itemsOf(popup("hittersPopup")), (QStringList{"Hitter", "Flo Pike"}));
    ASSERT_EQ(textOf("opponentTextField"), QStringLiteral("Westfield Bears"));

    // Choosing the season that is already chosen must still clear the team and everything offered
    // from it.
    chooseTitled(QStringLiteral("seasonPopup"), QStringLiteral("2019"));
    // No team yet: neither its scheduled games nor its players are on offer.
    EXPECT_EQ(itemsOf(popup("gameNumberPopup")), QStringList{"Game Number"});
    EXPECT_EQ(itemsOf(popup("gameDatePopup")), QStringList{"Date"});
    EXPECT_FALSE(enabled("gameNumberPopup"));
    EXPECT_FALSE(enabled("gameDatePopup"));
    EXPECT_EQ(textOf("opponentTextField"), QString());
    EXPECT_EQ(itemsOf(popup("hittersPopup")), QStringList{"Hitter"});
    EXPECT_EQ(itemsOf(popup("pitchersPopup")), QStringList{"Pitcher"});

    // Not through the game-entry box either, which offers the player choice again.
    press(QStringLiteral("playerEntryCheckbox"));
    // Switching back to game entry must not bring back players of the team chosen before.
    press(QStringLiteral("gameEntryCheckbox"));
    EXPECT_EQ(itemsOf(popup("hittersPopup")), QStringList{"Hitter"});
}

TEST_F(EntryPageTest, ChoosingASeasonSettlesTheGamesOfTheLinesRecordedSoFar) {
    const League l = storeLeague();
    openPage();
    setUpGulls();
    chooseTitled(QStringLiteral("pitchersPopup"), QStringLiteral("Cy Hollis"));
    typeLine({"9", "4", "1", "6", "1", "2", "0", "0", "0", "0", "0"});
    setBox(QStringLiteral("winCheckbox"), true);
    Alerts::primeAnswer(0);
    press(QStringLiteral("recordButton"));
    // The record leaves exactly one game marked as changed.
    ASSERT_EQ(changedGameIDs.size(), 1);

    // Settled against the lines they were recorded with, before the season's lists are read again.
    chooseTitled(QStringLiteral("seasonPopup"), QStringLiteral("1927"));
    // The settling happens when the season is chosen, before its lists are read again.
    EXPECT_TRUE(changedGameIDs.isEmpty());
    ASSERT_EQ(loadedGames.size(), 1u);
    EXPECT_EQ(loadedGames.front()->winnerID, l.gulls->ID);
    EXPECT_EQ(loadedGames.front()->wPitcherID, l.hollis->ID);
    // The Gulls are home, so the Foxes are the visitors, and their score of 2 is the sixth field
    // of Hollis's line.
    EXPECT_EQ(loadedGames.front()->visitor_score, 2);
}

TEST_F(EntryPageTest, TheSwapButtonLeavesWithTheSeason) {
    storeLeague();
    openPage();
    setUpGulls();
    ASSERT_TRUE(shown("swapTeamAndOpponentButton"));
    // Index 0 is the season placeholder.
    choose(QStringLiteral("seasonPopup"), 0);
    EXPECT_FALSE(shown("swapTeamAndOpponentButton"));
}

TEST_F(EntryPageTest, ComingBackShowsNoTeamChosen) {
    storeLeague();
    openPage();
    setUpGulls();
    leaveAndReturn();
    // The season was not kept ("SaveSeason" unset): the popup names no season, so no team of the season
    // used last is on offer to record into until a season is chosen again.
    EXPECT_TRUE(currentTeamID.isEmpty());
    // The season popup shows its placeholder and the team popup holds only its own.
    EXPECT_EQ(popup("seasonPopup")->currentIndex(), 0);
    EXPECT_FALSE(enabled("teamPopup"));
    EXPECT_EQ(itemsOf(popup("teamPopup")), QStringList{"Team"});
    EXPECT_EQ(itemsOf(popup("opponentPopup")), QStringList{"Team"});
    EXPECT_EQ(page->selectedTeam, 0);
    EXPECT_FALSE(shown("swapTeamAndOpponentButton"));
    chooseTitled(QStringLiteral("seasonPopup"), QStringLiteral("1927"));
    EXPECT_TRUE(enabled("teamPopup"));
    chooseTitled(QStringLiteral("teamPopup"), QStringLiteral("Harbor City Gulls"));
    EXPECT_EQ(itemsOf(popup("hittersPopup")), (QStringList{"Hitter", "Ben Marsh", "Ada Quill"}));
}

TEST_F(EntryPageTest, ComingBackAfterAnotherPageChoseAnotherSeasonOffersNoTeamsOfTheOldOne) {
    const League l = storeLeague();
    openPage();
    setUpGulls();
    page->viewWillDisappear();
    // Another page makes 2019 current and loads its teams and games.
    currentSeasonID = l.season2019->ID;
    // The string Season is passed as the other page does. This leaves 2019's clubs and games
    // loaded while the entry page has no season chosen.
    globalDatabase.RetrieveTeamsCD(QStringLiteral("Season"));
    globalDatabase.RetrieveGamesCD(QStringLiteral("Season"));
    page->viewWillAppear();
    page->viewDidAppear();
    // A 1927 club would have had its lines filed under 2019 and linked to 2019's games.
    EXPECT_EQ(itemsOf(popup("teamPopup")), QStringList{"Team"});
    // With no season chosen on this page, the team popup stays off, and the only dot prompts for a
    // season.
    EXPECT_FALSE(enabled("teamPopup"));
    EXPECT_EQ(shownDots(), QStringList{"pickASeasonDot"});
    chooseTitled(QStringLiteral("seasonPopup"), QStringLiteral("1927"));
    EXPECT_EQ(currentSeasonID, l.season1927->ID);
    EXPECT_TRUE(enabled("teamPopup"));
}

TEST_F(EntryPageTest, ListFiltersDecideWhoIsOffered) {
    storeLeague();
    // NameFormat 2 lists players as last name, then first, as the expected items show.
    UserDefaults::setInteger(QStringLiteral("NameFormat"), 2);
    openPage();
    setUpGulls();
    // Sorted by last name by the retrieval; inactive players and pitchers left out.
    EXPECT_EQ(itemsOf(popup("hittersPopup")), (QStringList{"Hitter", "Marsh, Ben", "Quill, Ada"}));
    EXPECT_EQ(itemsOf(popup("pitchersPopup")), (QStringList{"Pitcher", "Hollis, Cy"}));
    // Including pitchers adds Hollis to the hitters, sorted in by last name.
    press(QStringLiteral("includePitchersCheckBox"));
    EXPECT_EQ(itemsOf(popup("hittersPopup")),
              (QStringList{"Hitter", "Hollis, Cy", "Marsh, Ben", "Quill, Ada"}));
    // Including inactive players then adds Idle and Resting among the hitters and Resting among
    // the pitchers.
    press(QStringLiteral("includeInactivePlayersCheckBox"));
    EXPECT_EQ(itemsOf(popup("hittersPopup")),
              (QStringList{"Hitter", "Hollis, Cy", "Idle, Ike", "Marsh, Ben", "Quill, Ada", "Resting, Rex"}));
    EXPECT_EQ(itemsOf(popup("pitchersPopup")), (QStringList{"Pitcher", "Hollis, Cy", "Resting, Rex"}));
    chooseTitled(QStringLiteral("hittersPopup"), QStringLiteral("Quill, Ada"));
    EXPECT_EQ(textOf("playerTextField"), QStringLiteral("Quill, Ada"));
}

TEST_F(EntryPageTest, TheLeaguePreferencesFilterTheTeamsOfASeasonWithLeagues) {
    storeLeague(false);
    // The third argument true stores a season whose teams carry league codes. Dunn gets none.
    const SeasonPtr season = storeSeason(QStringLiteral("1946"), QString(), true);
    storeTeam(season, QStringLiteral("Avon"), QStringLiteral("Larks"), QStringLiteral("al"));
    storeTeam(season, QStringLiteral("Bray"), QStringLiteral("Kites"), QStringLiteral("nl"));
    storeTeam(season, QStringLiteral("Cole"), QStringLiteral("Wrens"), QStringLiteral("negro"));
    storeTeam(season, QStringLiteral("Dunn"), QStringLiteral("Jays"));
    saveAndForget();
    // AL and NL are on and Negro is off. The Wrens drop out, while Dunn, who has no league, stays
    // in the list.
    UserDefaults::setInteger(QStringLiteral("AL"), 1);
    UserDefaults::setInteger(QStringLiteral("NL"), 1);
    UserDefaults::setInteger(QStringLiteral("Negro"), 0);
    openPage();
    chooseTitled(QStringLiteral("seasonPopup"), QStringLiteral("1946"));
    EXPECT_EQ(itemsOf(popup("teamPopup")), (QStringList{"Team", "Avon Larks", "Bray Kites", "Dunn Jays"}));
    EXPECT_EQ(itemsOf(popup("opponentPopup")), itemsOf(popup("teamPopup")));
}

TEST_F(EntryPageTest, TheGameNumberStepsUpAndDownFromTheButtonsAndTheKeys) {
    storeLeague();
    openPage();
    setUpGulls();
    type(QStringLiteral("gameNumberTextField"), QStringLiteral("1"));
    QTest::mouseClick(find<QToolButton>(QStringLiteral("gameNumberStepUp")), Qt::LeftButton);
    EXPECT_EQ(textOf("gameNumberTextField"), QStringLiteral("2"));
    EXPECT_EQ(page->selectedGameNumber, 2);
    QLineEdit* number = field(QStringLiteral("gameNumberTextField"));
    number->setFocus();
    // From 2, two presses of Down give 0, and the step-down button gives -1. Stepping has no
    // floor, while recording refuses numbers below 1.
    QTest::keyClick(number, Qt::Key_Down);
    QTest::keyClick(number, Qt::Key_Down);
    EXPECT_EQ(textOf("gameNumberTextField"), QStringLiteral("0"));
    QTest::mouseClick(find<QToolButton>(QStringLiteral("gameNumberStepDown")), Qt::LeftButton);
    EXPECT_EQ(textOf("gameNumberTextField"), QStringLiteral("-1"));
    QTest::keyClick(number, Qt::Key_Up);
    EXPECT_EQ(textOf("gameNumberTextField"), QStringLiteral("0"));
}

// ---------------------------------------------------------------------------------------------
// New players

TEST_F(EntryPageTest, ANewPlayerJoinsHisListInLastNameOrderAndTheStore) {
    const League l = storeLeague();
    openPage();
    chooseTitled(QStringLiteral("seasonPopup"), QStringLiteral("1927"));
    chooseTitled(QStringLiteral("teamPopup"), QStringLiteral("Harbor City Gulls"));
    press(QStringLiteral("playerEntryCheckbox"));
    EXPECT_TRUE(shown("newPlayerBox"));
    EXPECT_FALSE(shown("playerBox"));

    // A full name with the pitcher box ticked. Add then clears the fields and returns the focus to
    // the first name, ready for the next player.
    type(QStringLiteral("firstNameTextField"), QStringLiteral("Gus"));
    type(QStringLiteral("lastNameTextField"), QStringLiteral("Abbot"));
    press(QStringLiteral("pitcherCheckbox"));
    press(QStringLiteral("addPlayerButton"));
    EXPECT_EQ(textOf("firstNameTextField"), QString());
    EXPECT_FALSE(on("pitcherCheckbox"));
    EXPECT_EQ(focused(), QStringLiteral("firstNameTextField"));
    // Abbot sorts before Hollis by last name and is listed only among the pitchers.
    EXPECT_EQ(itemsOf(popup("pitchersPopup")), (QStringList{"Pitcher", "Gus Abbot", "Cy Hollis"}));
    EXPECT_EQ(itemsOf(popup("hittersPopup")), (QStringList{"Hitter", "Ben Marsh", "Ada Quill"}));

    // Return in a name field adds too.
    type(QStringLiteral("firstNameTextField"), QStringLiteral("Hal"));
    // Nash, a hitter, sorts between Marsh and Quill.
    type(QStringLiteral("lastNameTextField"), QStringLiteral("Nash"));
    QTest::keyClick(field(QStringLiteral("lastNameTextField")), Qt::Key_Return);
    EXPECT_EQ(itemsOf(popup("hittersPopup")), (QStringList{"Hitter", "Ben Marsh", "Hal Nash", "Ada Quill"}));
    // Only the chosen club's players are loaded: the Gulls' five stored players plus Abbot and
    // Nash.
    ASSERT_EQ(loadedPlayers.size(), 7u);

    page->viewWillDisappear();
    const auto stored =
        rowsInFile(QStringLiteral("Player"), QStringLiteral("last_name"), QStringLiteral("Abbot"));
    ASSERT_EQ(stored.size(), 1u);
    EXPECT_EQ(text(stored.front(), "team_id"), l.gulls->ID);
    EXPECT_EQ(text(stored.front(), "season_id"), l.season1927->ID);
    // Added as a pitcher and marked active.
    EXPECT_EQ(integer(stored.front(), "pitcher"), 1);
    EXPECT_EQ(integer(stored.front(), "active"), 1);
}

struct NameCase {
    const char* name;
    QString first;
    QString last;
    QString message;
    QString focus;
    bool added;
};

class NewPlayerName : public EntryPageTest, public testing::WithParamInterface<NameCase> {};

TEST_P(NewPlayerName, IsCheckedBeforeThePlayerIsAdded) {
    const NameCase& c = GetParam();
    storeLeague();
    openPage();
    chooseTitled(QStringLiteral("seasonPopup"), QStringLiteral("1927"));
    chooseTitled(QStringLiteral("teamPopup"), QStringLiteral("Harbor City Gulls"));
    press(QStringLiteral("playerEntryCheckbox"));
    if (!c.first.isEmpty())
        type(QStringLiteral("firstNameTextField"), c.first);
    if (!c.last.isEmpty())
        type(QStringLiteral("lastNameTextField"), c.last);
    const size_t before = loadedPlayers.size();
    // Return reaches the add even when the button is off.
    QTest::keyClick(field(QStringLiteral("lastNameTextField")), Qt::Key_Return);

    // Exactly one player is added when the name passes, and none when it is refused.
    EXPECT_EQ(loadedPlayers.size(), before + (c.added ? 1 : 0));
    EXPECT_EQ(message(), c.message);
    if (!c.focus.isEmpty()) {
        EXPECT_EQ(focused(), c.focus);
    }
    if (!c.added) {
        // What was typed stays, to be mended.
        EXPECT_EQ(textOf("firstNameTextField"), c.first);
        EXPECT_EQ(textOf("lastNameTextField"), c.last);
    }
}

// A duplicate must match both names of one listed player exactly. ada quill and a name of blanks
// pass, as does one player's first name with another's last name.
INSTANTIATE_TEST_SUITE_P(
    Entry, NewPlayerName,
    testing::Values(NameCase{"BothEmpty", "", "", "Player needs a first name", "firstNameTextField", false},
                    NameCase{"NoFirstName", "", "Nash", "Player needs a first name", "firstNameTextField",
                             false},
                    NameCase{"NoLastName", "Hal", "", "Player needs a last name", "lastNameTextField", false},
                    NameCase{"SameNameAsAHitter", "Ada", "Quill", "Duplicate player", "", false},
                    NameCase{"SameNameAsAPitcher", "Cy", "Hollis", "Duplicate player", "", false},
                    // One listed player's first name and another's last name make a new name.
                    NameCase{"NamesOfTwoPlayers", "Ada", "Marsh", "", "firstNameTextField", true},
                    NameCase{"OtherCase", "ada", "quill", "", "firstNameTextField", true},
                    NameCase{"BlanksOnly", " ", " ", "", "firstNameTextField", true}),
    [](const testing::TestParamInfo<NameCase>& info) { return std::string(info.param.name); });

TEST_F(EntryPageTest, TypingADuplicateNameTurnsAddOffUntilTheNameChanges) {
    storeLeague();
    openPage();
    chooseTitled(QStringLiteral("seasonPopup"), QStringLiteral("1927"));
    chooseTitled(QStringLiteral("teamPopup"), QStringLiteral("Harbor City Gulls"));
    press(QStringLiteral("playerEntryCheckbox"));
    type(QStringLiteral("firstNameTextField"), QStringLiteral("Ben"));
    type(QStringLiteral("lastNameTextField"), QStringLiteral("Marsh"));
    EXPECT_EQ(message(), QStringLiteral("Duplicate player"));
    EXPECT_FALSE(enabled("addPlayerButton"));
    // The last name becomes Mars, which matches no one, so the warning clears and Add turns on
    // again.
    QTest::keyClick(field(QStringLiteral("lastNameTextField")), Qt::Key_Backspace);
    EXPECT_EQ(message(), QString());
    EXPECT_TRUE(enabled("addPlayerButton"));
    // A name message belongs to the player mode: back in game entry it is gone.
    type(QStringLiteral("lastNameTextField"), QStringLiteral("Marsh"));
    // The duplicate warning is shown again before switching modes.
    ASSERT_EQ(message(), QStringLiteral("Duplicate player"));
    press(QStringLiteral("gameEntryCheckbox"));
    EXPECT_EQ(message(), QString());
}

// ---------------------------------------------------------------------------------------------
// Decision boxes

struct DecisionCase {
    const char* name;
    // Ticked directly, without running the page's rules, before the click.
    QStringList onBefore;
    QString clicked;
    QStringList onAfter;
};

class DecisionRule : public EntryPageTest, public testing::WithParamInterface<DecisionCase> {};

// The click runs the page's rule for that box. The result lists the boxes left on, in
// pitchingBoxes order.
TEST_P(DecisionRule, SwitchesOffWhatCannotStandWithTheClickedBox) {
    const DecisionCase& c = GetParam();
    storeLeague();
    openPage();
    setUpGulls();
    chooseTitled(QStringLiteral("pitchersPopup"), QStringLiteral("Cy Hollis"));
    for (const QString& name : c.onBefore)
        find<QCheckBox>(name)->setChecked(true);
    // press toggles the box. For a box already on, as the win in
    // WinTurnedOffStillClearsLossHoldSave, the click turns it off, yet the other boxes its rule
    // names are still cleared.
    press(c.clicked);
    QStringList onAfter;
    for (const QString& name : pitchingBoxes)
        if (on(name))
            onAfter.append(name);
    EXPECT_EQ(onAfter, c.onAfter);
}

// Save clears every other box. Blown save keeps the win and drops the save. Loss drops the win.
// Hold drops every other box. Shutout keeps the win and the start while hold and save go.
INSTANTIATE_TEST_SUITE_P(
    Entry, DecisionRule,
    testing::Values(DecisionCase{"SaveStandsAlone",
                                 {"winCheckbox", "lossCheckbox", "holdCheckbox", "gameStartedCheckbox",
                                  "shutoutCheckbox"},
                                 "saveCheckbox",
                                 {"saveCheckbox"}},
                    DecisionCase{"BlownSaveKeepsTheWin",
                                 {"winCheckbox", "saveCheckbox"},
                                 "blownSaveCheckbox",
                                 {"winCheckbox", "blownSaveCheckbox"}},
                    DecisionCase{"WinTurnedOffStillClearsLossHoldSave",
                                 {"winCheckbox", "lossCheckbox", "holdCheckbox", "saveCheckbox",
                                  "gameStartedCheckbox"},
                                 "winCheckbox",
                                 {"gameStartedCheckbox"}},
                    DecisionCase{"LossClearsTheWin",
                                 {"winCheckbox", "blownSaveCheckbox"},
                                 "lossCheckbox",
                                 {"lossCheckbox", "blownSaveCheckbox"}},
                    DecisionCase{"HoldStandsAlone",
                                 {"winCheckbox", "saveCheckbox", "blownSaveCheckbox", "completeGameCheckbox"},
                                 "holdCheckbox",
                                 {"holdCheckbox"}},
                    DecisionCase{"StarterBoxesStandTogetherWithAWin",
                                 {"winCheckbox", "gameStartedCheckbox", "holdCheckbox", "saveCheckbox"},
                                 "shutoutCheckbox",
                                 {"winCheckbox", "gameStartedCheckbox", "shutoutCheckbox"}}),
    [](const testing::TestParamInfo<DecisionCase>& info) { return std::string(info.param.name); });

// Return on a box of the pitching line records the line, as in its fields; Space still ticks the box.
struct BoxKeyCase {
    const char* name;
    const char* box;
    // The PitcherGame member the ticked box must set, so one test covers all eight boxes.
    qint64 PitcherGame::*kept;
};

class ReturnOnABox : public EntryPageTest, public testing::WithParamInterface<BoxKeyCase> {};

TEST_P(ReturnOnABox, RecordsTheLineOnlyWhenRecordIsOn) {
    const BoxKeyCase& c = GetParam();
    storeLeague();
    openPage();
    setUpGulls();
    chooseTitled(QStringLiteral("pitchersPopup"), QStringLiteral("Cy Hollis"));
    typeLine({"9", "4", "1", "3", "2", "0", "0", "0", "0", "0", "0"});
    auto* box = find<QCheckBox>(QString::fromLatin1(c.box));
    box->setFocus();
    QTest::keyClick(box, Qt::Key_Space);
    ASSERT_TRUE(box->isChecked()) << "Space ticks the box";
    ASSERT_TRUE(loadedPitcherGames.empty()) << "Space records nothing";

    auto* record = find<QPushButton>(QStringLiteral("recordButton"));
    record->setEnabled(false);
    // The answer is ready, so only Record being off can keep the line out.
    Alerts::primeAnswer(0);
    // Return with Record off neither records the line nor toggles the box.
    QTest::keyClick(box, Qt::Key_Return);
    EXPECT_TRUE(loadedPitcherGames.empty()) << "Record off: nothing recorded";
    EXPECT_TRUE(box->isChecked()) << "Return does not tick";

    record->setEnabled(true);
    // Drops the answer that the first Return left unused, so the next question meets a fresh 0.
    Alerts::clearScript();
    Alerts::primeAnswer(0); // game 1 is new: the Gulls are at home
    QTest::keyClick(box, Qt::Key_Return);
    ASSERT_EQ(loadedPitcherGames.size(), 1u);
    // The member pointer reads the ticked box's field from the recorded line.
    EXPECT_EQ((*loadedPitcherGames.front()).*c.kept, 1) << "the ticked box is in the line";
    // ER is the fifth pitching field, typed as 2.
    EXPECT_EQ(loadedPitcherGames.front()->er, 2);
}

INSTANTIATE_TEST_SUITE_P(Entry, ReturnOnABox,
                         testing::Values(BoxKeyCase{"Win", "winCheckbox", &PitcherGame::w},
                                         BoxKeyCase{"Loss", "lossCheckbox", &PitcherGame::l},
                                         BoxKeyCase{"Hold", "holdCheckbox", &PitcherGame::hld},
                                         BoxKeyCase{"Save", "saveCheckbox", &PitcherGame::sv},
                                         BoxKeyCase{"BlownSave", "blownSaveCheckbox", &PitcherGame::bs},
                                         BoxKeyCase{"GameStarted", "gameStartedCheckbox", &PitcherGame::gs},
                                         BoxKeyCase{"CompleteGame", "completeGameCheckbox", &PitcherGame::cg},
                                         BoxKeyCase{"Shutout", "shutoutCheckbox", &PitcherGame::sh}),
                         [](const testing::TestParamInfo<BoxKeyCase>& info) {
                             return std::string(info.param.name);
                         });

// ---------------------------------------------------------------------------------------------
// Page memory

TEST_F(EntryPageTest, ThePageRemembersSeasonGameDateAndOpponent) {
    const League l = storeLeague();
    // SaveSeason and DateType 2 make the page keep the season and the date. Without them the next
    // test shows the page opening on today.
    UserDefaults::setInteger(QStringLiteral("SaveSeason"), 1);
    UserDefaults::setInteger(QStringLiteral("DateType"), 2);
    openPage();
    setUpGulls(QDate(1927, 6, 2));
    type(QStringLiteral("gameNumberTextField"), QStringLiteral("7"));
    // Leaving writes the game number, season, opponent ID and date into the defaults.
    page->viewWillDisappear();
    EXPECT_EQ(UserDefaults::string(QStringLiteral("GameNumber")), QStringLiteral("7"));
    EXPECT_EQ(UserDefaults::integer(QStringLiteral("Season")), 1);
    EXPECT_EQ(UserDefaults::string(QStringLiteral("Opponent")), l.foxes->ID);
    EXPECT_EQ(UserDefaults::object(QStringLiteral("GameDate")).toDateTime().date(), QDate(1927, 6, 2));

    page->viewWillAppear();
    page->viewDidAppear();
    EXPECT_EQ(popup("seasonPopup")->currentText(), QStringLiteral("1927"));
    EXPECT_EQ(currentSeasonID, l.season1927->ID);
    // Only the season and the opponent come back, not the team, so the team popup sits on its
    // placeholder.
    EXPECT_TRUE(currentTeamID.isEmpty());
    EXPECT_EQ(popup("teamPopup")->currentIndex(), 0);
    EXPECT_EQ(popup("opponentPopup")->currentText(), QStringLiteral("Ridgeport Foxes"));
    EXPECT_EQ(page->opponentID, l.foxes->ID);
    EXPECT_EQ(textOf("gameNumberTextField"), QStringLiteral("7"));
    EXPECT_EQ(page->selectedGameNumber, 7);
    EXPECT_EQ(find<QDateEdit>(QStringLiteral("gameDate"))->date(), QDate(1927, 6, 2));
    EXPECT_EQ(page->selectedDate.date(), QDate(1927, 6, 2));
    EXPECT_TRUE(enabled("gameDate"));
}

TEST_F(EntryPageTest, WithoutTheKeptDatePreferenceThePageOpensOnToday) {
    storeLeague();
    // A stored date and an empty game number are set. Without DateType the page ignores the date:
    // it opens on today with the picker off and shows game number 0.
    UserDefaults::setObject(QStringLiteral("GameDate"), QDate(1927, 6, 2).startOfDay());
    UserDefaults::setObject(QStringLiteral("GameNumber"), QString());
    openPage();
    EXPECT_EQ(page->selectedDate.date(), QDate::currentDate());
    EXPECT_EQ(find<QDateEdit>(QStringLiteral("gameDate"))->date(), QDate::currentDate());
    EXPECT_FALSE(enabled("gameDate"));
    EXPECT_EQ(textOf("gameNumberTextField"), QStringLiteral("0"));
    EXPECT_EQ(popup("seasonPopup")->currentIndex(), 0);
    EXPECT_EQ(shownDots(), QStringList{});
}

TEST_F(EntryPageTest, LeavingWithNothingChangedStillSavesAndKeepsTheGames) {
    const League l = storeLeague();
    openPage();
    setUpGulls();
    page->viewWillDisappear();
    EXPECT_EQ(rowsInFile(QStringLiteral("Game"), QStringLiteral("season_id"), l.season2019->ID).size(), 4u);
    // The save ran even though nothing changed. Nothing is pending afterwards, and the 2019 games
    // survive it.
    EXPECT_FALSE(managedContext->hasChanges());
}

TEST_F(EntryPageTest, TheDatePickerShowsTheDateALineWouldGet) {
    storeLeague();
    openPage();
    setUpGulls(QDate(1927, 7, 4));
    // Choosing the team placeholder starts the game over on today's date.
    choose(QStringLiteral("teamPopup"), 0);
    // The date picker must show the same day as selectedDate after the reset.
    EXPECT_EQ(page->selectedDate.date(), QDate::currentDate());
    EXPECT_EQ(find<QDateEdit>(QStringLiteral("gameDate"))->date(), page->selectedDate.date());
}

// ---------------------------------------------------------------------------------------------
// Keyboard

TEST_F(EntryPageTest, TabFollowsTheEntryRoad) {
    storeLeague();
    openPage();
    const QStringList road = {
        "seasonPopup", "teamPopup",     "gameEntryCheckbox", "playerEntryCheckbox", "gameNumberTextField",
        "gameDate",    "opponentPopup", "hittersPopup",      "pitchersPopup",       "TextField1",
        "TextField2",  "TextField17",   "winCheckbox",       "shutoutCheckbox",     "recordButton"};
    QStringList chain;
    QWidget* widget = find<QWidget>(road.front());
    // Walks the focus chain from the season popup and keeps each road widget the first time it
    // appears. The walk ends after 400 steps or when the chain returns to its start, so a broken
    // chain cannot loop forever.
    for (int steps = 0; widget != nullptr && steps < 400; ++steps) {
        if (road.contains(widget->objectName()) && !chain.contains(widget->objectName()))
            chain.append(widget->objectName());
        widget = widget->nextInFocusChain();
        if (widget == find<QWidget>(road.front()))
            break;
    }
    // The order of first appearance must match the road, whatever other widgets lie between its
    // stops.
    EXPECT_EQ(chain, road);
}

// ---------------------------------------------------------------------------------------------
// The page fits its share of the window in every mode; with QV_ENTRY_SCREENSHOTS=<folder> it also
// leaves pictures of each mode there for a person to look at.

TEST_F(EntryPageTest, FitsTheWindowInEveryMode) {
    const QString folder = qEnvironmentVariable("QV_ENTRY_SCREENSHOTS");
    const auto picture = [&](const QString& name) {
        // The minimum width must fit the 1080-pixel share in every mode photographed.
        EXPECT_LE(page->minimumSizeHint().width(), 1080) << name.toStdString();
        if (!folder.isEmpty())
            page->grab().save(folder + QStringLiteral("/") + name);
    };
    storeLeague();
    openPage();
    // The page's share of the 1280 × 800 window, beside the page menu.
    page->resize(1080, 770);
    // A hitter's line is recorded first, so the hitter picture has a filled totals row when Quill
    // is chosen again.
    setUpGulls();
    chooseTitled(QStringLiteral("hittersPopup"), QStringLiteral("Ada Quill"));
    typeLine({"4", "2", "2", "3", "1", "0", "1", "1", "0", "0", "0", "0", "0", "0", "1", "0", "0"});
    Alerts::primeAnswer(0);
    press(QStringLiteral("recordButton"));
    chooseTitled(QStringLiteral("hittersPopup"), QStringLiteral("Ada Quill"));
    picture(QStringLiteral("entry-hitter.png"));
    chooseTitled(QStringLiteral("pitchersPopup"), QStringLiteral("Cy Hollis"));
    picture(QStringLiteral("entry-pitcher.png"));
    press(QStringLiteral("playerEntryCheckbox"));
    type(QStringLiteral("firstNameTextField"), QStringLiteral("Ada"));
    type(QStringLiteral("lastNameTextField"), QStringLiteral("Quill"));
    picture(QStringLiteral("entry-player.png"));
    press(QStringLiteral("gameEntryCheckbox"));
    // Back in game entry, the 2019 season gives the scheduled layout for the last picture.
    chooseTitled(QStringLiteral("seasonPopup"), QStringLiteral("2019"));
    chooseTitled(QStringLiteral("teamPopup"), QStringLiteral("Eastport Owls"));
    choose(QStringLiteral("gameNumberPopup"), 2);
    chooseTitled(QStringLiteral("hittersPopup"), QStringLiteral("Flo Pike"));
    picture(QStringLiteral("entry-schedule.png"));
}

} // namespace
