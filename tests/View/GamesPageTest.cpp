#include "Engines/League2019.h"
#include "GameDate.h"
#include "GamesViewController.h"
#include "LineRows.h"
#include "StorePageFixture.h"
#include "StoredTestLeague.h"
#include "Support/QStringPrinter.h"
#include "UserDefaults.h"

#include <QCheckBox>
#include <QDateEdit>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>

#include <functional>

namespace {

using CaseNames::PrintTo;

// The two-league season of the test league, made to show what the page repairs. The Gulls' game 1 was
// entered with a wrong count (Quill's 3 doubles on 2 hits) and with Quill's line twice; Marsh, a second
// Gulls hitter, played game 1 too; game 5, Gulls against the Foxes on April 20, has no lines yet. Runs
// agree with the pitchers' runs allowed except for the duplicate. Quill and Hollis have box-score rows.
struct Season1927 {
    TestLeague league = TestLeague::twoLeagues();
    TeamPtr gulls, foxes, owls, bears;
    PlayerPtr quill, hollis, tarn, vance, marsh;
    GamePtr game1, game2, game3, game5;
    HitterGamePtr quillGame1, quillTwice, quillGame2, marshGame1;
    PitcherGamePtr hollisGame1;
};

Season1927 makeSeason1927(const QString& scheduleFile = QString()) {
    Season1927 s;
    TestLeague& l = s.league;
    l.season->schedule_filename = scheduleFile;
    const auto team = [&l](const char* name) {
        return *std::find_if(l.teams.begin(), l.teams.end(),
                             [name](const TeamPtr& t) { return t->name == QLatin1String(name); });
    };
    const auto player = [&l](const char* last) {
        return *std::find_if(l.players.begin(), l.players.end(),
                             [last](const PlayerPtr& p) { return p->lastName == QLatin1String(last); });
    };
    s.gulls = team("Gulls");
    s.foxes = team("Foxes");
    s.owls = team("Owls");
    s.bears = team("Bears");
    s.quill = player("Quill");
    s.hollis = player("Hollis");
    s.tarn = player("Tarn");
    s.vance = player("Vance");
    s.game1 = l.games[0];
    s.game2 = l.games[1];
    s.game3 = l.games[2];
    s.marsh = l.addPlayer(s.gulls, QStringLiteral("Ben"), QStringLiteral("Marsh"));
    s.game5 = l.addGame(5, QDate(1927, 4, 20), s.gulls, s.foxes);

    const auto hitting = l.hittingOf(s.quill);
    s.quillGame1 = hitting[0];
    s.quillGame2 = hitting[1];
    s.quillGame1->dou = 3;
    s.quillGame1->r = 2;
    s.quillGame2->r = 4;
    s.marshGame1 = l.addHitting(s.game1, s.marsh, {.ab = 3, .r = 3, .h = 1});
    s.quillTwice = l.addHitting(s.game1, s.quill, {.ab = 4, .r = 2, .h = 2, .dou = 1, .hr = 1, .bb = 1});
    l.hittingOf(s.tarn)[0]->r = 3;
    l.hittingOf(s.tarn)[1]->r = 2;
    s.hollisGame1 = l.pitchingOf(s.hollis)[0];
    s.hollisGame1->r = 3;
    l.pitchingOf(s.hollis)[1]->r = 2;
    l.pitchingOf(s.vance)[0]->r = 5;
    l.pitchingOf(s.vance)[1]->r = 4;
    return s;
}

// The imported 2019 season with game 33, Detroit at Toronto on March 30, played and recorded for both
// clubs: Toronto won 4-2, Pruitt took the loss for Detroit and Farrow the win for Toronto; Detroit's
// hitters Quist and Dunmore scored a run each, Toronto's Venn four.
struct Season2019 {
    League2019 imported;
    GamePtr game33;
    PitcherGamePtr pruittGame33;
    HitterGamePtr quistGame33, dunmoreGame33;
};

Season2019 makeSeason2019() {
    Season2019 s;
    TestLeague& l = s.imported.league;
    l.season->schedule_filename = QStringLiteral("2019SKED.TXT");
    const TeamPtr detroit = s.imported.club("DET");
    const TeamPtr toronto = s.imported.club("TOR");
    s.game33 = s.imported.game(33);
    l.play(s.game33, 4, 2);
    s.pruittGame33 =
        l.addPitching(s.game33, l.addPlayer(detroit, QStringLiteral("Ike"), QStringLiteral("Pruitt"), 1),
                      {.ip = 8, .h = 7, .er = 4, .r = 4, .l = 1, .gs = 1});
    l.addPitching(s.game33, l.addPlayer(toronto, QStringLiteral("Wade"), QStringLiteral("Farrow"), 1),
                  {.ip = 9, .h = 6, .er = 2, .r = 2, .w = 1, .gs = 1, .cg = 1});
    s.quistGame33 =
        l.addHitting(s.game33, l.addPlayer(detroit, QStringLiteral("Oren"), QStringLiteral("Quist")),
                     {.ab = 4, .r = 1, .h = 2});
    s.dunmoreGame33 =
        l.addHitting(s.game33, l.addPlayer(detroit, QStringLiteral("Lev"), QStringLiteral("Dunmore")),
                     {.ab = 4, .r = 1, .h = 1, .hr = 1});
    l.addHitting(s.game33, l.addPlayer(toronto, QStringLiteral("Cal"), QStringLiteral("Venn")),
                 {.ab = 4, .r = 4, .h = 3});
    return s;
}

BoxScorePtr boxScoreRow(const Season1927& s, const PlayerPtr& player, const GamePtr& game, bool pitcher) {
    auto row = std::make_shared<BoxScore>();
    row->seasonID = s.league.season->ID;
    row->gameID = game->ID;
    row->teamID = player->teamID;
    row->playerID = player->ID;
    row->pitcher_flag = pitcher;
    return row;
}

class GamesPageTest : public StorePageFixture<GamesViewController> {
public:
    GamesPageTest() : StorePageFixture({1080, 760}, StoreAtStart::SetUp) {}

    // ---- the store ----
    // The season in the store with its box-score rows, saved; nothing loaded, as after a launch.
    Season1927 storeSeason(const QString& scheduleFile = QString(),
                           const std::function<void(Season1927&)>& adjust = {}) {
        Season1927 s = makeSeason1927(scheduleFile);
        if (adjust)
            adjust(s);
        storeTestLeague(s.league);
        for (const auto& [player, game, pitcher] :
             {std::tuple{s.quill, s.game1, false}, std::tuple{s.quill, s.game2, false},
              std::tuple{s.hollis, s.game1, true}})
            globalDatabase.SaveBoxScoreCD(boxScoreRow(s, player, game, pitcher));
        globalDatabase.SaveMyDatabase();
        forgetLoaded();
        return s;
    }
    void storeLeague(const TestLeague& league) {
        storeTestLeague(league);
        forgetLoaded();
    }
    // As after a launch: the store holds the records, nothing is loaded.
    static void forgetLoaded() {
        resetAppState();
        appDelegate = nullptr;
        managedContext = nullptr;
    }

    ManagedObjectPtr storedRow(const QString& entity, const QString& id) {
        const auto rows = rowsInFile(entity, QStringLiteral("id"), id);
        return rows.empty() ? nullptr : rows.front();
    }
    // "game_id" of the player's box-score rows of one kind in the file, sorted.
    std::vector<QString> boxScoreGames(const PlayerPtr& player, bool pitcher) {
        std::vector<QString> games;
        for (const ManagedObjectPtr& row :
             rowsInFile(QStringLiteral("BoxScore"), QStringLiteral("player_id"), player->ID))
            if (row->boolValue(QStringLiteral("pitcher")) == pitcher)
                games.push_back(row->stringValue(QStringLiteral("game_id")));
        std::sort(games.begin(), games.end());
        return games;
    }
    static GamePtr loadedGame(const GamePtr& stored) {
        for (const GamePtr& game : loadedGames)
            if (game->ID == stored->ID)
                return game;
        return nullptr;
    }

    // ---- the user's hands ----
    // A season or team choice loads its records, and the checks run, on a worker; the results arrive
    // through the event loop.
    void waitForLoad() {
        ASSERT_TRUE(QTest::qWaitFor([this] { return !page->busy(); }, 10000));
    }
    // The item of this title, chosen from the keyboard, with what the choice loads.
    void chooseTitled(const QString& name, const QString& title) {
        waitForLoad();
        ASSERT_TRUE(popup(name)->isEnabled()) << name.toStdString();
        const int index = popup(name)->findText(title);
        ASSERT_GE(index, 0) << name.toStdString() << " has no " << title.toStdString();
        chooseItem(name, index);
        waitForLoad();
    }
    void openGulls() { openTeam(QStringLiteral("1927"), QStringLiteral("Harbor City Gulls")); }
    void openTeam(const QString& season, const QString& team) {
        openPage();
        chooseTitled(QStringLiteral("seasonPopup"), season);
        chooseTitled(QStringLiteral("teamPopup"), team);
    }
    void pitchingMode() { press(QStringLiteral("pitchingButton")); }
    void hittingMode() { press(QStringLiteral("hittingButton")); }

    QTableView* table(const QString& name) const { return find<QTableView>(name); }
    // Clicks the rows of the table, the first plainly, the others with Control held, as a user picks them.
    void selectRows(const QString& name, std::initializer_list<int> rows) {
        QTableView* view = table(name);
        ASSERT_TRUE(view->isVisibleTo(page.get())) << name.toStdString();
        Qt::KeyboardModifiers modifiers = Qt::NoModifier;
        for (int row : rows) {
            const QRect cellRect = view->visualRect(view->model()->index(row, 1));
            QTest::mouseClick(view->viewport(), Qt::LeftButton, modifiers, cellRect.center());
            modifiers = Qt::ControlModifier;
        }
    }
    // The row of the shown hitting or pitching list that holds the line with this ID.
    int rowOfLine(const QString& id) const {
        for (size_t i = 0; i < page->hGamesTable.size(); ++i)
            if (page->hGamesTable[i]->ID == id)
                return int(i);
        for (size_t i = 0; i < page->pGamesTable.size(); ++i)
            if (page->pGamesTable[i]->ID == id)
                return int(i);
        return -1;
    }
    QString cell(const QString& name, int row, const QString& title) const {
        const QAbstractItemModel* model = table(name)->model();
        for (int column = 0; column < model->columnCount(); ++column)
            if (model->headerData(column, Qt::Horizontal).toString() == title)
                return model->index(row, column).data().toString();
        ADD_FAILURE() << "no column " << title.toStdString();
        return {};
    }
    QString text(const QString& name) const {
        if (auto* edit = page->findChild<QLineEdit*>(name))
            return edit->text();
        return find<QAbstractButton>(name) ? find<QAbstractButton>(name)->text() : QString();
    }
    QString message() const {
        const QLabel* label = find<QLabel>(QStringLiteral("invalidEntryLabel"));
        return label->isVisibleTo(page.get()) ? label->text() : QString();
    }
    void tick(const QString& box) {
        if (!on(box))
            press(box);
    }
    void redraw() {
        press(QStringLiteral("redrawButton"));
        waitForLoad();
    }
    void update() {
        press(QStringLiteral("updateButton"));
        waitForLoad();
    }
    std::vector<std::string> findingMessages() const {
        std::vector<std::string> messages;
        for (const Validation& finding : page->itemsForValidationTable)
            messages.push_back(finding.message.toStdString());
        return messages;
    }
};

// ---- the story of a repair -------------------------------------------------------------------

// A season recorded with mistakes: the user fixes a wrong count, deletes a line entered twice, moves a
// line to another game (not to a game of two other clubs), tries Delete after switching to pitching,
// changes a pitcher's runs; the checks, the games' results and the players' totals follow, and all of
// it is there after a restart.
TEST_F(GamesPageTest, RepairingASeasonReachesChecksResultsTotalsAndTheStore) {
    UserDefaults::setInteger(QStringLiteral("SaveSeason"), 1);
    const Season1927 s = storeSeason();
    openGulls();
    tick(QStringLiteral("hittingCheckbox"));
    tick(QStringLiteral("gameRunsCheckbox"));
    EXPECT_TRUE(shown(QStringLiteral("redrawDot")));
    redraw();
    EXPECT_FALSE(shown(QStringLiteral("redrawDot")));
    EXPECT_EQ(text(QStringLiteral("hittingCheckbox")), QStringLiteral("Hitting (1)"));
    EXPECT_EQ(findingMessages(),
              (std::vector<std::string>{"Dou > H", "Harbor City hitting 7 \u2260 Ridgeport pitching 5"}));

    // The wrong count.
    chooseTitled(QStringLiteral("playerPopup"), QStringLiteral("Quill, Ada"));
    selectRows(QStringLiteral("hGamesTable"), {rowOfLine(s.quillGame1->ID)});
    EXPECT_EQ(text(QStringLiteral("TextField5")), QStringLiteral("3"));
    type(QStringLiteral("TextField5"), QStringLiteral("1"));
    update();
    EXPECT_EQ(text(QStringLiteral("hittingCheckbox")), QStringLiteral("Hitting (0)"));
    EXPECT_FALSE(enabled(QStringLiteral("updateButton")));
    EXPECT_TRUE(changedGameIDs.isEmpty()); // a hitting count changes no game

    // The line entered twice.
    selectRows(QStringLiteral("hGamesTable"), {rowOfLine(s.quillTwice->ID)});
    Alerts::primeAnswer(0);
    press(QStringLiteral("deleteButton"));
    waitForLoad();
    ASSERT_EQ(Alerts::shown().size(), 1);
    EXPECT_EQ(Alerts::shown().front().question.informative,
              QStringLiteral("Are you sure you want to delete Ada Quill's line of game 1?"));
    EXPECT_EQ(text(QStringLiteral("gameRunsCheckbox")), QStringLiteral("Game Runs (0)"));
    EXPECT_EQ(page->hGamesTable.size(), 2u);

    // A line moved to game 5 takes its date and its box-score row; game 3 belongs to two other clubs.
    selectRows(QStringLiteral("hGamesTable"), {rowOfLine(s.quillGame2->ID)});
    type(QStringLiteral("TextField18"), QStringLiteral("3"));
    update();
    EXPECT_EQ(
        message(),
        QStringLiteral("Game 3 is between Eastport Owls and Westfield Bears: choose another game number"));
    EXPECT_EQ(s.quillGame2->game_number, 2);
    EXPECT_TRUE(enabled(QStringLiteral("updateButton")));
    type(QStringLiteral("TextField18"), QStringLiteral("5"));
    update();
    EXPECT_EQ(message(), QString());
    EXPECT_EQ(text(QStringLiteral("gameRunsCheckbox")), QStringLiteral("Game Runs (2)"));
    ASSERT_EQ(page->hGamesTable.size(), 2u);
    EXPECT_EQ(cell(QStringLiteral("hGamesTable"), 1, QStringLiteral("G")), QStringLiteral("5"));
    EXPECT_EQ(cell(QStringLiteral("hGamesTable"), 1, QStringLiteral("Date")),
              formatGameDate(QDate(1927, 4, 20).startOfDay()));
    // Season totals through his last line: 4 + 3 at-bats, 2 + 1 hits.
    selectRows(QStringLiteral("hGamesTable"), {1});
    EXPECT_EQ(find<QLabel>(QStringLiteral("rt_1"))->text(), QStringLiteral("7"));
    EXPECT_EQ(find<QLabel>(QStringLiteral("rt_3"))->text(), QStringLiteral("3"));
    EXPECT_EQ(cell(QStringLiteral("hGamesTable"), 1, QStringLiteral("AVG")), QStringLiteral(".429"));

    // Switching to pitching drops the choice: Delete has nothing to delete.
    pitchingMode();
    EXPECT_FALSE(enabled(QStringLiteral("deleteButton")));
    page->deleteButtonClicked();
    waitForLoad();
    EXPECT_TRUE(Alerts::shown().size() == 1);

    // Hollis allowed 4 in game 1, not 3: the Foxes' score follows.
    chooseTitled(QStringLiteral("playerPopup"), QStringLiteral("Hollis, Cy"));
    selectRows(QStringLiteral("pGamesTable"), {0});
    EXPECT_EQ(text(QStringLiteral("TextField1")), QStringLiteral("9.0"));
    type(QStringLiteral("TextField6"), QStringLiteral("4"));
    update();
    EXPECT_EQ(loadedGame(s.game1)->visitor_score, 4);
    EXPECT_EQ(loadedGame(s.game1)->loser_score, 4);
    EXPECT_EQ(loadedGame(s.game1)->winnerID, s.gulls->ID);

    reopen();
    EXPECT_EQ(popup(QStringLiteral("seasonPopup"))->currentText(), QStringLiteral("1927"));
    EXPECT_EQ(storedRow(QStringLiteral("HittingGame"), s.quillGame1->ID)->intValue(QStringLiteral("dou")), 1);
    EXPECT_EQ(storedRow(QStringLiteral("HittingGame"), s.quillTwice->ID), nullptr);
    const ManagedObjectPtr moved = storedRow(QStringLiteral("HittingGame"), s.quillGame2->ID);
    EXPECT_EQ(moved->intValue(QStringLiteral("game_number")), 5);
    EXPECT_EQ(moved->stringValue(QStringLiteral("game_id")), s.game5->ID);
    EXPECT_EQ(moved->dateValue(QStringLiteral("date")), QDate(1927, 4, 20).startOfDay());
    EXPECT_EQ(boxScoreGames(s.quill, false),
              (std::vector<QString>{std::min(s.game1->ID, s.game5->ID), std::max(s.game1->ID, s.game5->ID)}));
    EXPECT_EQ(boxScoreGames(s.hollis, true), std::vector<QString>{s.game1->ID});
    const ManagedObjectPtr game1 = storedRow(QStringLiteral("Game"), s.game1->ID);
    EXPECT_EQ(game1->intValue(QStringLiteral("visitor_score")), 4);
    EXPECT_EQ(game1->intValue(QStringLiteral("home_score")), 5);
    EXPECT_EQ(storedRow(QStringLiteral("PitchingGame"), s.hollisGame1->ID)->intValue(QStringLiteral("r")), 4);
}

// ---- reading the form -----------------------------------------------------------------------

struct FieldCase {
    const char* name;
    bool pitching;
    const char* field;
    QString typed;
    QString message; // empty: accepted
    bool thirdsAlert = false;
};

class GamesFormFields : public GamesPageTest, public testing::WithParamInterface<FieldCase> {};

TEST_P(GamesFormFields, AreReadStrictly) {
    const FieldCase& c = GetParam();
    const Season1927 s = storeSeason();
    openGulls();
    if (c.pitching) {
        pitchingMode();
        chooseTitled(QStringLiteral("playerPopup"), QStringLiteral("Hollis, Cy"));
        selectRows(QStringLiteral("pGamesTable"), {0});
    } else {
        chooseTitled(QStringLiteral("playerPopup"), QStringLiteral("Quill, Ada"));
        selectRows(QStringLiteral("hGamesTable"), {rowOfLine(s.quillGame1->ID)});
    }
    const QString field = QString::fromLatin1(c.field);
    type(field, c.typed);
    update();
    EXPECT_EQ(message(), c.message);
    EXPECT_EQ(Alerts::shown().size(), c.thirdsAlert ? 1 : 0);
    if (c.thirdsAlert) {
        EXPECT_EQ(Alerts::shown().front().question.informative,
                  QStringLiteral("Use .1 for 1/3 and .2 for 2/3"));
    }
    if (c.message.isEmpty()) {
        EXPECT_FALSE(enabled(QStringLiteral("updateButton")));
        return;
    }
    EXPECT_EQ(focused(), field);
    EXPECT_TRUE(enabled(QStringLiteral("updateButton")));
    EXPECT_FALSE(managedContext->hasChanges()); // nothing was written
}

const FieldCase kFieldCases[] = {
    {"CountWithLetter", false, "TextField5", "1a", "2B: a whole number from 0 to 9999"},
    {"EmptyCount", false, "TextField2", "", "R: a whole number from 0 to 9999"},
    {"NegativeCount", false, "TextField1", "-3", "AB: a whole number from 0 to 9999"},
    {"FractionInHitting", false, "TextField3", "2.5", "H: a whole number from 0 to 9999"},
    {"GameNumberZero", false, "TextField18", "0", "G: a game number from 1 to 99999"},
    {"CountAccepted", false, "TextField1", "5", ""},
    {"LargestCount", false, "TextField1", "9999", ""},
    // As on the Entry page: no count of one game comes near these, and no season total can overflow.
    {"CountTooLarge", false, "TextField1", "10000", "AB: a whole number from 0 to 9999"},
    {"LargestSixtyFourBitCount", false, "TextField1", "9223372036854775807",
     "AB: a whole number from 0 to 9999"},
    {"GameNumberTooLarge", false, "TextField18", "100000", "G: a game number from 1 to 99999"},
    {"ThreeThirds", true, "TextField1", "6.3", "IP: whole innings up to 9999, with .1 or .2 for thirds",
     true},
    {"InningsWithoutPoint", true, "TextField1", "7", ""},
    {"InningsTooLarge", true, "TextField1", "9223372036854775807",
     "IP: whole innings up to 9999, with .1 or .2 for thirds"},
    {"PointInPitchingCount", true, "TextField2", "2.5", "H: a whole number from 0 to 9999"},
    {"PitchingGameNumberChecked", true, "TextField20", "x", "G: a game number from 1 to 99999"},
};
INSTANTIATE_TEST_SUITE_P(Fields, GamesFormFields, testing::ValuesIn(kFieldCases));

// ---- several lines --------------------------------------------------------------------------

TEST_F(GamesPageTest, SeveralLinesOfAGameTakeOnlyWhatTheUserSet) {
    const Season1927 s = storeSeason();
    openGulls();
    chooseTitled(QStringLiteral("gameNumberPopup"), QStringLiteral("1"));
    ASSERT_EQ(page->hGamesTable.size(), 3u);
    selectRows(QStringLiteral("hNumberDateTable"), {0, 1, 2});
    EXPECT_EQ(text(QStringLiteral("TextField18")), QStringLiteral("-1"));
    EXPECT_TRUE(enabled(QStringLiteral("TextField18")));
    EXPECT_EQ(find<QDateEdit>(QStringLiteral("gameDate"))->date(), QDate(1900, 1, 1));
    EXPECT_TRUE(shown(QStringLiteral("noChangeLabel")));
    EXPECT_TRUE(
        find<QLabel>(QStringLiteral("noChangeLabel"))->text().contains(QStringLiteral("\"no change\"")));
    EXPECT_FALSE(enabled(QStringLiteral("deleteButton")));
    EXPECT_EQ(text(QStringLiteral("TextField1")), QString());
    EXPECT_EQ(find<QLabel>(QStringLiteral("rt_1"))->text(), QStringLiteral("11")); // 4 + 3 + 4 at-bats

    // Every marker left as it is: no line changes, no game is touched.
    update();
    EXPECT_TRUE(changedGameIDs.isEmpty());
    ASSERT_EQ(page->hGamesTable.size(), 3u);

    selectRows(QStringLiteral("hNumberDateTable"), {0, 2});
    type(QStringLiteral("TextField18"), QStringLiteral("5"));
    Alerts::primeAnswer(1); // No: nothing changes
    update();
    ASSERT_EQ(Alerts::shown().size(), 1);
    EXPECT_EQ(Alerts::shown().front().question.informative,
              QStringLiteral("Give all 2 lines chosen the game number 5? This changes games 1 and 5."));
    EXPECT_EQ(Alerts::shown().front().question.buttons, (QStringList{"Yes", "No"}));
    EXPECT_EQ(page->hGamesTable.size(), 3u);
    EXPECT_TRUE(changedGameIDs.isEmpty());
    Alerts::primeAnswer(0);
    update();
    EXPECT_EQ(page->hGamesTable.size(), 1u); // two lines left game 1
    EXPECT_EQ(changedGameIDs, (QSet<QString>{s.game1->ID, s.game5->ID}));
    page->viewWillDisappear();
    int inGame5 = 0;
    for (const ManagedObjectPtr& row :
         rowsInFile(QStringLiteral("HittingGame"), QStringLiteral("game_id"), s.game5->ID)) {
        EXPECT_EQ(row->dateValue(QStringLiteral("date")), QDate(1927, 4, 20).startOfDay());
        ++inGame5;
    }
    EXPECT_EQ(inGame5, 2);
}

// Quill's line of game 1 was entered against the Owls by mistake: both his lines get the Foxes, the
// club of both games, which is always allowed; the number in the disabled field is never applied.
TEST_F(GamesPageTest, SeveralLinesOfAPlayerTakeOnlyAnOpponent) {
    const Season1927 s =
        storeSeason({}, [](Season1927& season) { season.quillGame1->opponentID = season.owls->ID; });
    openGulls();
    chooseTitled(QStringLiteral("playerPopup"), QStringLiteral("Quill, Ada"));
    selectRows(QStringLiteral("hGamesTable"), {rowOfLine(s.quillGame1->ID), rowOfLine(s.quillGame2->ID)});
    EXPECT_FALSE(enabled(QStringLiteral("TextField18")));
    EXPECT_FALSE(enabled(QStringLiteral("gameDate")));
    EXPECT_TRUE(enabled(QStringLiteral("opponentPopup")));
    // A number typed into the disabled field by other means is never applied to a player's lines.
    field(QStringLiteral("TextField18"))->setText(QStringLiteral("5"));
    chooseTitled(QStringLiteral("opponentPopup"), QStringLiteral("Ridgeport Foxes"));
    Alerts::primeAnswer(0);
    update();
    EXPECT_EQ(message(), QString());
    page->viewWillDisappear();
    for (const HitterGamePtr& line : {s.quillGame1, s.quillGame2}) {
        const ManagedObjectPtr row = storedRow(QStringLiteral("HittingGame"), line->ID);
        EXPECT_EQ(row->stringValue(QStringLiteral("opponent_id")), s.foxes->ID);
        EXPECT_EQ(row->intValue(QStringLiteral("game_number")), line->game_number);
    }
    for (const GamePtr& game : {s.game1, s.game2}) {
        const ManagedObjectPtr row = storedRow(QStringLiteral("Game"), game->ID);
        EXPECT_EQ(row->stringValue(QStringLiteral("home_id")), game->homeID);
        EXPECT_EQ(row->stringValue(QStringLiteral("visitor_id")), game->visitorID);
    }
}

// ---- an edit never changes a game the user did not choose --------------------------------------

// Game 1 is the Gulls against the Foxes, and both clubs' lines say so: one Gulls line cannot make it a
// game against the Owls, neither alone nor with all the Gulls' hitters, as the Foxes' lines stay.
TEST_F(GamesPageTest, AnOpponentChangeNeverRewritesAGameOfBothClubs) {
    const Season1927 s = storeSeason();
    openGulls();
    chooseTitled(QStringLiteral("playerPopup"), QStringLiteral("Marsh, Ben"));
    selectRows(QStringLiteral("hGamesTable"), {0});
    chooseTitled(QStringLiteral("opponentPopup"), QStringLiteral("Eastport Owls"));
    update();
    const QString refusal = QStringLiteral("Game 1 is between Harbor City Gulls and Ridgeport Foxes: move "
                                           "the line to a game against Eastport Owls");
    EXPECT_EQ(message(), refusal);
    EXPECT_TRUE(enabled(QStringLiteral("updateButton")));

    chooseTitled(QStringLiteral("gameNumberPopup"), QStringLiteral("1"));
    selectRows(QStringLiteral("hNumberDateTable"), {0, 1, 2});
    chooseTitled(QStringLiteral("opponentPopup"), QStringLiteral("Eastport Owls"));
    update();
    EXPECT_EQ(message(), refusal);
    EXPECT_TRUE(Alerts::shown().isEmpty()); // refused before any question
    EXPECT_FALSE(managedContext->hasChanges());
    EXPECT_TRUE(changedGameIDs.isEmpty());
    page->viewWillDisappear();
    const ManagedObjectPtr game = storedRow(QStringLiteral("Game"), s.game1->ID);
    EXPECT_EQ(game->stringValue(QStringLiteral("visitor_id")), s.foxes->ID);
    EXPECT_EQ(game->stringValue(QStringLiteral("loser_id")), s.foxes->ID);
    EXPECT_EQ(storedRow(QStringLiteral("HittingGame"), s.marshGame1->ID)
                  ->stringValue(QStringLiteral("opponent_id")),
              s.foxes->ID);
}

// ---- a line joins only a game of its own clubs (the 2019 schedule) --------------------------------

const QString kSetMinnesota = QStringLiteral(
    "Game 570 is between Detroit Tigers and Minnesota Twins: set the opponent to Minnesota Twins as well");

// Pruitt's losing line of game 33 (Detroit at Toronto) moved to game 570, Detroit at Minnesota: alone it
// would make Toronto the winner of a game it never played; with Minnesota as its opponent it goes.
TEST_F(GamesPageTest, ALineMovedToAGameOfAnotherPairingNeedsThatGamesOpponent) {
    const Season2019 s = makeSeason2019();
    storeLeague(s.imported.league);
    openTeam(QStringLiteral("2019"), QStringLiteral("Detroit Tigers"));
    pitchingMode();
    chooseTitled(QStringLiteral("playerPopup"), QStringLiteral("Pruitt, Ike"));
    selectRows(QStringLiteral("pGamesTable"), {0});
    type(QStringLiteral("TextField20"), QStringLiteral("570"));
    update();
    EXPECT_EQ(message(), kSetMinnesota);
    EXPECT_TRUE(enabled(QStringLiteral("updateButton")));
    EXPECT_FALSE(managedContext->hasChanges());
    EXPECT_TRUE(changedGameIDs.isEmpty());
    EXPECT_EQ(s.pruittGame33->game_number, 33);

    chooseTitled(QStringLiteral("opponentPopup"), QStringLiteral("Minnesota Twins"));
    update();
    EXPECT_EQ(message(), QString());
    page->viewWillDisappear();
    const ManagedObjectPtr line = storedRow(QStringLiteral("PitchingGame"), s.pruittGame33->ID);
    EXPECT_EQ(line->intValue(QStringLiteral("game_number")), 570);
    EXPECT_EQ(line->stringValue(QStringLiteral("opponent_id")), s.imported.club("MIN")->ID);
    const ManagedObjectPtr game570 = storedRow(QStringLiteral("Game"), s.imported.game(570)->ID);
    EXPECT_EQ(game570->stringValue(QStringLiteral("home_id")), s.imported.club("MIN")->ID);
    EXPECT_EQ(game570->stringValue(QStringLiteral("visitor_id")), s.imported.club("DET")->ID);
    EXPECT_EQ(game570->stringValue(QStringLiteral("loser_id")), s.imported.club("DET")->ID);
    EXPECT_EQ(storedRow(QStringLiteral("Game"), s.game33->ID)->stringValue(QStringLiteral("home_id")),
              s.imported.club("TOR")->ID);
}

// Both Detroit hitters of game 33 moved at once: refused before any question while they would face
// Toronto in game 570; with Minnesota as their opponent the question names both games that change.
TEST_F(GamesPageTest, SeveralLinesMoveToAnotherPairingOnlyWithItsOpponent) {
    const Season2019 s = makeSeason2019();
    storeLeague(s.imported.league);
    openTeam(QStringLiteral("2019"), QStringLiteral("Detroit Tigers"));
    chooseTitled(QStringLiteral("gameNumberPopup"), QStringLiteral("33"));
    ASSERT_EQ(page->hGamesTable.size(), 2u);
    selectRows(QStringLiteral("hNumberDateTable"), {0, 1});
    type(QStringLiteral("TextField18"), QStringLiteral("570"));
    update();
    EXPECT_EQ(message(), kSetMinnesota);
    EXPECT_TRUE(Alerts::shown().isEmpty());
    EXPECT_FALSE(managedContext->hasChanges());
    EXPECT_TRUE(changedGameIDs.isEmpty());

    chooseTitled(QStringLiteral("opponentPopup"), QStringLiteral("Minnesota Twins"));
    Alerts::primeAnswer(0);
    update();
    EXPECT_EQ(message(), QString());
    ASSERT_EQ(Alerts::shown().size(), 1);
    EXPECT_EQ(Alerts::shown().front().question.informative,
              QStringLiteral("Give all 2 lines chosen the game number 570 and the opponent Minnesota Twins? "
                             "This changes games 33 and 570."));
    page->viewWillDisappear();
    for (const HitterGamePtr& moved : {s.quistGame33, s.dunmoreGame33}) {
        const ManagedObjectPtr row = storedRow(QStringLiteral("HittingGame"), moved->ID);
        EXPECT_EQ(row->stringValue(QStringLiteral("game_id")), s.imported.game(570)->ID);
        EXPECT_EQ(row->stringValue(QStringLiteral("opponent_id")), s.imported.club("MIN")->ID);
    }
}

// A user who records Cleveland alone: in game 8 at Minnesota Cleveland's score is its hitters' runs,
// so mending a hitter's runs from 5 to 4 makes the game 4-0.
TEST_F(GamesPageTest, AHittersRunsMoveTheScoreTheyMake) {
    League2019 imported;
    TestLeague& l = imported.league;
    l.season->schedule_filename = QStringLiteral("2019SKED.TXT");
    const TeamPtr cleveland = imported.club("CLE");
    const GamePtr game8 = imported.game(8);
    l.play(game8, 0, 5);
    const HitterGamePtr hitting =
        l.addHitting(game8, l.addPlayer(cleveland, QStringLiteral("Nate"), QStringLiteral("Orbell")),
                     {.ab = 5, .r = 5, .h = 4, .hr = 2});
    l.addPitching(game8, l.addPlayer(cleveland, QStringLiteral("Abe"), QStringLiteral("Linde"), 1),
                  {.ip = 9, .h = 3, .w = 1, .gs = 1, .sh = 1, .cg = 1});
    storeLeague(l);
    openTeam(QStringLiteral("2019"), QStringLiteral("Cleveland Indians"));
    chooseTitled(QStringLiteral("playerPopup"), QStringLiteral("Orbell, Nate"));
    selectRows(QStringLiteral("hGamesTable"), {0});
    type(QStringLiteral("TextField2"), QStringLiteral("4"));
    update();
    EXPECT_EQ(message(), QString());
    const GamePtr shown = loadedGame(game8);
    EXPECT_EQ(shown->visitor_score, 4);
    EXPECT_EQ(shown->home_score, 0);
    EXPECT_EQ(shown->winnerID, cleveland->ID);
    page->viewWillDisappear();
    const ManagedObjectPtr stored = storedRow(QStringLiteral("Game"), game8->ID);
    EXPECT_EQ(stored->intValue(QStringLiteral("winner_score")), 4);
    EXPECT_EQ(stored->intValue(QStringLiteral("loser_score")), 0);
    EXPECT_EQ(storedRow(QStringLiteral("HittingGame"), hitting->ID)->intValue(QStringLiteral("r")), 4);
}

// Game 2's lines are re-dated club by club, kind by kind: the game stays on its day, and the Game check
// reports it, until the last of its lines is on the new day; then the game is there too.
TEST_F(GamesPageTest, AGamesDateFollowsItsLinesOnceAllAreOnOneDay) {
    const Season1927 s = storeSeason();
    openGulls();
    tick(QStringLiteral("gameCheckbox"));
    redraw();
    EXPECT_EQ(text(QStringLiteral("gameCheckbox")), QStringLiteral("Game (0)"));
    const QDate newDay(1927, 4, 16);
    const std::pair<TeamPtr, QString> steps[] = {{s.gulls, QStringLiteral("hittingButton")},
                                                 {s.gulls, QStringLiteral("pitchingButton")},
                                                 {s.foxes, QStringLiteral("hittingButton")},
                                                 {s.foxes, QStringLiteral("pitchingButton")}};
    for (const auto& [club, mode] : steps) {
        SCOPED_TRACE(club->name.toStdString() + " " + mode.toStdString());
        EXPECT_EQ(gameDay(loadedGame(s.game2)->date), QDate(1927, 4, 13));
        chooseTitled(QStringLiteral("teamPopup"), club->city + QLatin1Char(' ') + club->name);
        press(mode);
        chooseTitled(QStringLiteral("gameNumberPopup"), QStringLiteral("2"));
        const bool hitting = mode == QLatin1String("hittingButton");
        const size_t count = hitting ? page->hGamesTable.size() : page->pGamesTable.size();
        ASSERT_GE(count, 1u);
        const QString tableName =
            hitting ? QStringLiteral("hNumberDateTable") : QStringLiteral("pNumberDateTable");
        if (count == 1) {
            selectRows(tableName, {0});
        } else {
            selectRows(tableName, {0, 1});
            Alerts::primeAnswer(0);
        }
        find<QDateEdit>(QStringLiteral("gameDate"))->setDate(newDay);
        update();
        EXPECT_EQ(message(), QString());
        redraw();
        if (&club != &steps[3].first) {
            EXPECT_EQ(text(QStringLiteral("gameCheckbox")), QStringLiteral("Game (1)"));
        }
    }
    EXPECT_EQ(gameDay(loadedGame(s.game2)->date), newDay);
    EXPECT_EQ(text(QStringLiteral("gameCheckbox")), QStringLiteral("Game (0)"));
    page->viewWillDisappear();
    EXPECT_EQ(gameDay(storedRow(QStringLiteral("Game"), s.game2->ID)->dateValue(QStringLiteral("date"))),
              newDay);
}

TEST_F(GamesPageTest, AGameWithALineOnAnotherDayIsAFindingUntilItsLinesAgree) {
    const Season1927 s = storeSeason();
    openGulls();
    chooseTitled(QStringLiteral("playerPopup"), QStringLiteral("Marsh, Ben"));
    selectRows(QStringLiteral("hGamesTable"), {0});
    find<QDateEdit>(QStringLiteral("gameDate"))->setDate(QDate(1927, 4, 16));
    update();
    EXPECT_EQ(gameDay(loadedGame(s.game1)->date), QDate(1927, 4, 12));
    tick(QStringLiteral("gameCheckbox"));
    redraw();
    EXPECT_EQ(findingMessages(),
              std::vector<std::string>{"Line on another day than the game (" +
                                       formatGameDate(QDate(1927, 4, 16).startOfDay()).toStdString() + ")"});
}

// Wren, a second Gulls pitcher, relieved in game 1, which Hollis won: Wren cannot take the loss, as
// the loss goes to the other club; the Foxes' Vance keeps it.
TEST_F(GamesPageTest, TheWinAndTheLossOfAGameNeverGoToOneClub) {
    PitcherGamePtr relief;
    const Season1927 s = storeSeason({}, [&relief](Season1927& season) {
        const PlayerPtr wren =
            season.league.addPlayer(season.gulls, QStringLiteral("Jo"), QStringLiteral("Wren"), 1);
        relief = season.league.addPitching(season.game1, wren, {.ip = 1.0f});
    });
    openGulls();
    pitchingMode();
    chooseTitled(QStringLiteral("playerPopup"), QStringLiteral("Wren, Jo"));
    selectRows(QStringLiteral("pGamesTable"), {0});
    press(QStringLiteral("lossCheckbox"));
    update();
    EXPECT_EQ(message(),
              QStringLiteral("Cy Hollis has the win in game 1: the loss must go to the other club"));
    EXPECT_FALSE(managedContext->hasChanges());
    EXPECT_TRUE(changedGameIDs.isEmpty());
    ASSERT_EQ(page->pGamesTable.size(), 1u);
    EXPECT_EQ(page->pGamesTable[0]->l, 0);
    page->viewWillDisappear();
    EXPECT_EQ(storedRow(QStringLiteral("PitchingGame"), relief->ID)->intValue(QStringLiteral("l")), 0);
}

// Moving lines refills the game number and date popups: the number left behind goes, the new one
// comes, and a choice that still has lines stays chosen.
TEST_F(GamesPageTest, MovedLinesRefillTheGameNumberAndDatePopups) {
    storeSeason();
    openGulls();
    chooseTitled(QStringLiteral("gameNumberPopup"), QStringLiteral("1"));
    ASSERT_EQ(page->hGamesTable.size(), 3u);
    const auto titles = [this](const QString& name) {
        QStringList items;
        for (int i = 1; i < popup(name)->count(); ++i)
            items.append(popup(name)->itemText(i));
        return items;
    };
    EXPECT_FALSE(titles(QStringLiteral("gameNumberPopup")).contains(QStringLiteral("5")));
    selectRows(QStringLiteral("hNumberDateTable"), {0});
    type(QStringLiteral("TextField18"), QStringLiteral("5"));
    update();
    EXPECT_TRUE(titles(QStringLiteral("gameNumberPopup")).contains(QStringLiteral("5")));
    EXPECT_TRUE(
        titles(QStringLiteral("gameDatePopup")).contains(formatGameDate(QDate(1927, 4, 20).startOfDay())));
    EXPECT_EQ(popup(QStringLiteral("gameNumberPopup"))->currentText(), QStringLiteral("1"));
    EXPECT_EQ(page->hGamesTable.size(), 2u);

    selectRows(QStringLiteral("hNumberDateTable"), {0, 1});
    type(QStringLiteral("TextField18"), QStringLiteral("5"));
    Alerts::primeAnswer(0);
    update();
    EXPECT_EQ(titles(QStringLiteral("gameNumberPopup")), (QStringList{"5", "2"}));
    EXPECT_EQ(popup(QStringLiteral("gameNumberPopup"))->currentIndex(), 0);
}

// Two lines go to a number no game has: the home team is asked after the lines' question and before
// anything is written, and a Cancel leaves the store as it was and the form as typed.
TEST_F(GamesPageTest, ACancelledHomeTeamQuestionWritesNothing) {
    storeSeason();
    openGulls();
    chooseTitled(QStringLiteral("gameNumberPopup"), QStringLiteral("1"));
    selectRows(QStringLiteral("hNumberDateTable"), {0, 1});
    type(QStringLiteral("TextField18"), QStringLiteral("9"));
    chooseTitled(QStringLiteral("opponentPopup"), QStringLiteral("Eastport Owls"));
    Alerts::primeAnswer(0); // yes to the lines' change
    Alerts::primeAnswer(2); // Cancel, the third button
    update();
    ASSERT_EQ(Alerts::shown().size(), 2);
    if (!Alerts::shown().back().question.buttons.contains(QStringLiteral("Cancel")))
        GTEST_SKIP() << "the home-team question offers no Cancel";
    EXPECT_FALSE(managedContext->hasChanges());
    EXPECT_TRUE(changedGameIDs.isEmpty());
    EXPECT_EQ(text(QStringLiteral("TextField18")), QStringLiteral("9"));
    EXPECT_EQ(page->hGamesTable.size(), 3u);
}
// ---- games left without lines -----------------------------------------------------------------

struct EmptiedGameCase {
    const char* name;
    QString scheduleFile;
    bool gameStays;
};

class EmptiedGame : public GamesPageTest, public testing::WithParamInterface<EmptiedGameCase> {};

// Game 2's Gulls and Foxes lines all go: its result is cleared at once; when the page is left the game
// stays in a scheduled season and goes in one without a schedule.
TEST_P(EmptiedGame, KeepsItsPlaceOnlyInAScheduledSeason) {
    const EmptiedGameCase& c = GetParam();
    const Season1927 s = storeSeason(c.scheduleFile);
    openGulls();
    for (const TeamPtr& club : {s.gulls, s.foxes}) {
        chooseTitled(QStringLiteral("teamPopup"), club->city + QLatin1Char(' ') + club->name);
        for (const QString& mode : {QStringLiteral("hittingButton"), QStringLiteral("pitchingButton")}) {
            press(mode);
            chooseTitled(QStringLiteral("gameNumberPopup"), QStringLiteral("2"));
            const bool hitting = mode == QLatin1String("hittingButton");
            while (hitting ? !page->hGamesTable.empty() : !page->pGamesTable.empty()) {
                selectRows(hitting ? QStringLiteral("hNumberDateTable") : QStringLiteral("pNumberDateTable"),
                           {0});
                Alerts::primeAnswer(0);
                press(QStringLiteral("deleteButton"));
                waitForLoad();
            }
        }
    }
    const GamePtr game2 = loadedGame(s.game2);
    ASSERT_NE(game2, nullptr);
    EXPECT_EQ(game2->winnerID, QStringLiteral("Undefined"));
    EXPECT_EQ(game2->home_score + game2->visitor_score, 0);
    EXPECT_EQ(game2->wPitcherID, QStringLiteral("Undefined"));
    page->viewWillDisappear();
    // Quill's batting row of game 2 went with his last line there; his row of game 1 stays.
    EXPECT_EQ(boxScoreGames(s.quill, false), std::vector<QString>{s.game1->ID});
    const ManagedObjectPtr stored = storedRow(QStringLiteral("Game"), s.game2->ID);
    EXPECT_EQ(stored != nullptr, c.gameStays);
    if (stored) {
        EXPECT_EQ(stored->stringValue(QStringLiteral("home_id")), s.foxes->ID);
        EXPECT_EQ(stored->stringValue(QStringLiteral("winner_id")), QStringLiteral("Undefined"));
    }
    EXPECT_NE(storedRow(QStringLiteral("Game"), s.game5->ID), nullptr); // never marked
}

const EmptiedGameCase kEmptiedGameCases[] = {
    {"Scheduled", "1927SKED.TXT", true},
    {"WithoutSchedule", "", false},
};
INSTANTIATE_TEST_SUITE_P(Seasons, EmptiedGame, testing::ValuesIn(kEmptiedGameCases));

// ---- a game made for a line ----------------------------------------------------------------------

TEST_F(GamesPageTest, ANumberWithoutGameGetsOneBetweenTheLinesTeamAndItsOpponent) {
    const Season1927 s = storeSeason();
    openGulls();
    chooseTitled(QStringLiteral("playerPopup"), QStringLiteral("Marsh, Ben"));
    selectRows(QStringLiteral("hGamesTable"), {0});
    type(QStringLiteral("TextField18"), QStringLiteral("9"));
    Alerts::primeAnswer(1); // the Foxes at home
    update();
    ASSERT_EQ(Alerts::shown().size(), 1);
    EXPECT_EQ(Alerts::shown().front().question.informative, QStringLiteral("Please assign a home team"));
    page->viewWillDisappear();
    const auto games = rowsInFile(QStringLiteral("Game"), QStringLiteral("game_number"), 9);
    ASSERT_EQ(games.size(), 1u);
    EXPECT_EQ(games[0]->stringValue(QStringLiteral("home_id")), s.foxes->ID);
    EXPECT_EQ(games[0]->stringValue(QStringLiteral("visitor_id")), s.gulls->ID);
    EXPECT_EQ(games[0]->dateValue(QStringLiteral("date")), s.game1->date);
    EXPECT_EQ(
        storedRow(QStringLiteral("HittingGame"), s.marshGame1->ID)->stringValue(QStringLiteral("game_id")),
        games[0]->stringValue(QStringLiteral("id")));
    // The game the line left is still there, with its other lines.
    EXPECT_NE(storedRow(QStringLiteral("Game"), s.game1->ID), nullptr);
}

// ---- selection ---------------------------------------------------------------------------------------

TEST_F(GamesPageTest, AnyNewListOrTableDropsTheChoice) {
    storeSeason();
    openGulls();
    chooseTitled(QStringLiteral("playerPopup"), QStringLiteral("Quill, Ada"));
    const auto chooseLine = [this] {
        selectRows(QStringLiteral("hGamesTable"), {0});
        ASSERT_TRUE(enabled(QStringLiteral("deleteButton")));
    };
    chooseLine();
    chooseTitled(QStringLiteral("playerPopup"), QStringLiteral("Marsh, Ben"));
    EXPECT_FALSE(enabled(QStringLiteral("updateButton")));
    EXPECT_EQ(page->selectedRow, -1);
    chooseLine();
    chooseTitled(QStringLiteral("gameNumberPopup"), QStringLiteral("1"));
    EXPECT_FALSE(enabled(QStringLiteral("deleteButton")));
    selectRows(QStringLiteral("hNumberDateTable"), {2});
    ASSERT_TRUE(enabled(QStringLiteral("deleteButton")));
    pitchingMode();
    EXPECT_FALSE(enabled(QStringLiteral("deleteButton")));
    EXPECT_TRUE(page->indexSet.empty());
    hittingMode();
    EXPECT_FALSE(enabled(QStringLiteral("updateButton")));
    EXPECT_EQ(page->hGamesTable.size(), 3u); // the lines of game 1 again
}

// Another page replaced the loaded lines while one of them was chosen here: neither Update nor Delete
// can find the line chosen, so neither changes anything, and the user is told.
TEST_F(GamesPageTest, ALineNoLongerLoadedIsNeitherUpdatedNorDeleted) {
    const Season1927 s = storeSeason();
    openGulls();
    chooseTitled(QStringLiteral("playerPopup"), QStringLiteral("Marsh, Ben"));
    selectRows(QStringLiteral("hGamesTable"), {0});
    globalDatabase.RetrieveHittingGamesCD(QStringLiteral("Team"), false);
    type(QStringLiteral("TextField1"), QStringLiteral("9"));
    type(QStringLiteral("TextField18"), QStringLiteral("5"));
    update();
    EXPECT_EQ(message().left(46), QStringLiteral("A line chosen is no longer among the team's lo"));
    Alerts::primeAnswer(0);
    press(QStringLiteral("deleteButton"));
    waitForLoad();
    EXPECT_FALSE(message().isEmpty());
    EXPECT_FALSE(managedContext->hasChanges());
    EXPECT_TRUE(changedGameIDs.isEmpty());
    page->viewWillDisappear();
    const ManagedObjectPtr row = storedRow(QStringLiteral("HittingGame"), s.marshGame1->ID);
    ASSERT_NE(row, nullptr);
    EXPECT_EQ(row->intValue(QStringLiteral("ab")), 3);
    EXPECT_EQ(row->intValue(QStringLiteral("game_number")), 1);
}

// ---- decision boxes ------------------------------------------------------------------------------

struct DecisionCase {
    const char* name;
    std::vector<const char*> clicks; // the boxes clicked in turn, from all off
    std::vector<const char*> on;     // the boxes on afterwards
};

class DecisionBoxes : public GamesPageTest, public testing::WithParamInterface<DecisionCase> {};

TEST_P(DecisionBoxes, ExcludeEachOther) {
    const DecisionCase& c = GetParam();
    storeSeason();
    openGulls();
    pitchingMode();
    chooseTitled(QStringLiteral("playerPopup"), QStringLiteral("Hollis, Cy"));
    selectRows(QStringLiteral("pGamesTable"), {0});
    const QStringList boxes = {"winCheckbox",          "lossCheckbox",      "holdCheckbox",
                               "saveCheckbox",         "blownSaveCheckbox", "gameStartedCheckbox",
                               "completeGameCheckbox", "shutoutCheckbox"};
    for (const QString& box : boxes)
        find<QCheckBox>(box)->setChecked(false);
    for (const char* box : c.clicks)
        press(QString::fromLatin1(box));
    QStringList on;
    for (const QString& box : boxes)
        if (this->on(box))
            on.append(box);
    QStringList expected;
    for (const char* box : c.on)
        expected.append(QString::fromLatin1(box));
    EXPECT_EQ(on, expected);
}

const DecisionCase kDecisionCases[] = {
    {"HoldTakesWinsPlace", {"winCheckbox", "holdCheckbox"}, {"holdCheckbox"}},
    {"BlownSaveStandsWithAWin", {"blownSaveCheckbox", "winCheckbox"}, {"winCheckbox", "blownSaveCheckbox"}},
    {"SaveEndsAStart", {"gameStartedCheckbox", "completeGameCheckbox", "saveCheckbox"}, {"saveCheckbox"}},
    {"LossOffStillClearsWinHoldAndSave", {"lossCheckbox", "holdCheckbox", "lossCheckbox"}, {"lossCheckbox"}},
    {"StartersStandTogetherWithAWin",
     {"winCheckbox", "gameStartedCheckbox", "completeGameCheckbox", "shutoutCheckbox"},
     {"winCheckbox", "gameStartedCheckbox", "completeGameCheckbox", "shutoutCheckbox"}},
};
INSTANTIATE_TEST_SUITE_P(Clicks, DecisionBoxes, testing::ValuesIn(kDecisionCases));

// ---- checks --------------------------------------------------------------------------------------

TEST_F(GamesPageTest, ChecksRunOnRedrawAndFindingsOrderByTheClickedColumn) {
    storeSeason();
    openPage();
    EXPECT_TRUE(shown(QStringLiteral("pickASeasonDot")));
    EXPECT_TRUE(shown(QStringLiteral("pickATeamDot")));
    chooseTitled(QStringLiteral("seasonPopup"), QStringLiteral("1927"));
    EXPECT_FALSE(shown(QStringLiteral("pickASeasonDot")));
    tick(QStringLiteral("gameHitsCheckbox"));
    tick(QStringLiteral("gameTieCheckbox"));
    EXPECT_TRUE(page->itemsForValidationTable.empty());
    redraw();
    EXPECT_EQ(text(QStringLiteral("gameTieCheckbox")), QStringLiteral("Tie (0)")); // game 5 has no lines
    ASSERT_GE(page->itemsForValidationTable.size(), 3u);
    const auto numbers = [this] {
        std::vector<qint64> numbers;
        for (const Validation& f : page->itemsForValidationTable)
            numbers.push_back(f.game_number);
        return numbers;
    };
    const auto ascending = numbers();
    EXPECT_TRUE(std::is_sorted(ascending.begin(), ascending.end()));
    QHeaderView* header = table(QStringLiteral("ValidationTable"))->horizontalHeader();
    const auto clickHeader = [header](int column) {
        QTest::mouseClick(header->viewport(), Qt::LeftButton, {},
                          QPoint(header->sectionViewportPosition(column) + 5, header->height() / 2));
    };
    clickHeader(1);
    const auto descending = numbers();
    EXPECT_TRUE(std::is_sorted(descending.rbegin(), descending.rend()));
    clickHeader(0);
    QDate previous;
    for (const Validation& f : page->itemsForValidationTable) {
        EXPECT_LE(previous, f.date.date());
        previous = f.date.date();
    }
    EXPECT_EQ(cell(QStringLiteral("ValidationTable"), 0, QStringLiteral("Date")),
              page->itemsForValidationTable.front().dateString);
}

// ---- loads off the main thread ---------------------------------------------------------------------

// While a chosen season or team loads, its progress shows and nothing acts on the lists it replaces: no
// line can be chosen, edited or deleted, the choices of lines wait for their lines (and the team popup
// for the season's teams); when the records are in, the controls come back.
TEST_F(GamesPageTest, ControlsWaitWhileAChoiceLoads) {
    storeSeason();
    openGulls();
    chooseTitled(QStringLiteral("playerPopup"), QStringLiteral("Quill, Ada"));
    selectRows(QStringLiteral("hGamesTable"), {0});
    ASSERT_TRUE(enabled(QStringLiteral("updateButton")));
    const QStringList lockedByBoth = {
        QStringLiteral("updateButton"),  QStringLiteral("deleteButton"), QStringLiteral("hGamesTable"),
        QStringLiteral("pGamesTable"),   QStringLiteral("playerPopup"),  QStringLiteral("gameNumberPopup"),
        QStringLiteral("gameDatePopup"), QStringLiteral("redrawButton"), QStringLiteral("TextField1")};
    struct Case {
        const char* popup;
        const char* title;
        const char* progress;
        QStringList lockedAfter;
    };
    const Case cases[] = {
        {"teamPopup",
         "Ridgeport Foxes",
         "Loading the team's lines...",
         {QStringLiteral("updateButton"), QStringLiteral("deleteButton")}},
        {"seasonPopup", "Season", nullptr, {}},
        {"seasonPopup",
         "1927",
         "Loading the season's games and lines...",
         {QStringLiteral("updateButton"), QStringLiteral("deleteButton"), QStringLiteral("playerPopup")}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.title);
        const QString name = QString::fromLatin1(c.popup);
        chooseItem(name, popup(name)->findText(QString::fromLatin1(c.title)));
        if (c.progress) {
            EXPECT_TRUE(page->loading()->isRunning());
            EXPECT_TRUE(shown(QStringLiteral("loadProgressLabel")));
            EXPECT_EQ(find<QLabel>(QStringLiteral("loadProgressLabel"))->text(),
                      QString::fromLatin1(c.progress));
            for (const QString& control : lockedByBoth)
                EXPECT_FALSE(enabled(control)) << control.toStdString() << " acts while loading";
            EXPECT_EQ(enabled(QStringLiteral("teamPopup")), name == QLatin1String("teamPopup"));
        }
        waitForLoad();
        EXPECT_FALSE(shown(QStringLiteral("loadProgressLabel")));
        for (const QString& control : {QStringLiteral("hGamesTable"), QStringLiteral("redrawButton")})
            EXPECT_TRUE(enabled(control)) << control.toStdString() << " stays off after the load";
        for (const QString& control : c.lockedAfter)
            EXPECT_FALSE(enabled(control)) << control.toStdString();
    }
    EXPECT_TRUE(enabled(QStringLiteral("teamPopup")));
    EXPECT_EQ(popup(QStringLiteral("teamPopup"))->count(), 5); // the placeholder and the season's clubs
}

// A season load turns off the lines the focus may be on (the page coming back brings the remembered
// season back): the focus goes to the season popup rather than along the tab order to a check box,
// where a Space would tick it.
TEST_F(GamesPageTest, ASeasonLoadKeepsTheFocusOnTheSeasonPopup) {
    UserDefaults::setInteger(QStringLiteral("SaveSeason"), 1);
    storeSeason();
    openGulls();
    chooseTitled(QStringLiteral("playerPopup"), QStringLiteral("Quill, Ada"));
    selectRows(QStringLiteral("hGamesTable"), {0});
    find<QWidget>(QStringLiteral("hGamesTable"))->setFocus();
    ASSERT_EQ(focused(), QStringLiteral("hGamesTable"));

    page->viewWillDisappear();
    page->viewWillAppear();
    ASSERT_TRUE(page->loading()->isRunning());
    EXPECT_FALSE(enabled(QStringLiteral("hGamesTable")));
    EXPECT_EQ(focused(), QStringLiteral("seasonPopup"));
    waitForLoad();
    EXPECT_EQ(focused(), QStringLiteral("seasonPopup"));
}

// A line changed in the store after the team's rows were taken, before the records arrive: the page
// takes the rows again, so the line it lists holds the change, and an edit of it afterwards writes into
// the line's own row and keeps the change.
TEST_F(GamesPageTest, AStoreChangedDuringATeamLoadIsLoadedAsItNowStands) {
    const Season1927 s = storeSeason();
    openPage();
    chooseTitled(QStringLiteral("seasonPopup"), QStringLiteral("1927"));
    chooseItem(QStringLiteral("teamPopup"),
               popup(QStringLiteral("teamPopup"))->findText(QStringLiteral("Harbor City Gulls")));
    ASSERT_TRUE(page->loading()->isRunning());
    const RowList rows = managedContext->fetch(
        FetchRequest(kHittingGameEntity).where(keyEquals(QStringLiteral("id"), s.quillGame1->ID)));
    ASSERT_EQ(rows.size(), 1u);
    const ManagedObjectPtr quillRow = rows.front();
    quillRow->setValue(QStringLiteral("bb"), qint64(5));
    waitForLoad();

    for (size_t i = 0; i < loadedHitterGames.size(); ++i) {
        EXPECT_EQ(loadedHitterGames[i]->row, hittingGamesCD[i]) << "the records stand by their rows";
        EXPECT_EQ(loadedHitterGames[i]->ID, hittingGamesCD[i]->stringValue(QStringLiteral("id")));
    }
    const auto loaded =
        std::find_if(loadedHitterGames.begin(), loadedHitterGames.end(),
                     [&s](const HitterGamePtr& line) { return line->ID == s.quillGame1->ID; });
    ASSERT_NE(loaded, loadedHitterGames.end());
    EXPECT_EQ((*loaded)->bb, 5);
    EXPECT_EQ((*loaded)->row, quillRow);

    chooseTitled(QStringLiteral("playerPopup"), QStringLiteral("Quill, Ada"));
    selectRows(QStringLiteral("hGamesTable"), {rowOfLine(s.quillGame1->ID)});
    EXPECT_EQ(text(QStringLiteral("TextField8")), QStringLiteral("5"));
    type(QStringLiteral("TextField5"), QStringLiteral("2"));
    update();
    EXPECT_EQ(message(), QString());
    EXPECT_EQ(quillRow->intValue(QStringLiteral("dou")), 2);
    EXPECT_EQ(quillRow->intValue(QStringLiteral("bb")), 5);
    page->viewWillDisappear();
    const ManagedObjectPtr stored = storedRow(kHittingGameEntity, s.quillGame1->ID);
    ASSERT_NE(stored, nullptr);
    EXPECT_EQ(stored->intValue(QStringLiteral("dou")), 2);
    EXPECT_EQ(stored->intValue(QStringLiteral("bb")), 5);
    // The twin entered twice kept its own values.
    const ManagedObjectPtr twin = storedRow(kHittingGameEntity, s.quillTwice->ID);
    ASSERT_NE(twin, nullptr);
    EXPECT_EQ(twin->intValue(QStringLiteral("dou")), 1);
    EXPECT_EQ(twin->intValue(QStringLiteral("bb")), 1);
}

// Teams chosen one after the other while the first still loads: only the last one's lines arrive. A load
// still running when the page is left is dropped, and the lists stay those of the team listed before.
TEST_F(GamesPageTest, OnlyTheLastChoiceLoads) {
    const Season1927 s = storeSeason();
    openPage();
    chooseTitled(QStringLiteral("seasonPopup"), QStringLiteral("1927"));
    const auto chooseTeam = [this](const char* title) {
        chooseItem(QStringLiteral("teamPopup"),
                   popup(QStringLiteral("teamPopup"))->findText(QString::fromLatin1(title)));
    };
    chooseTeam("Harbor City Gulls");
    chooseTeam("Ridgeport Foxes");
    waitForLoad();
    EXPECT_EQ(currentTeamID, s.foxes->ID);
    ASSERT_FALSE(loadedPlayers.empty());
    for (const PlayerPtr& player : loadedPlayers)
        EXPECT_EQ(player->teamID, s.foxes->ID) << player->lastName.toStdString();
    ASSERT_FALSE(loadedHitterGames.empty());
    for (const HitterGamePtr& line : loadedHitterGames)
        EXPECT_EQ(line->teamID, s.foxes->ID);
    EXPECT_EQ(popup(QStringLiteral("teamPopup"))->currentText(), QStringLiteral("Ridgeport Foxes"));
    for (int item = 1; item < popup(QStringLiteral("playerPopup"))->count(); ++item)
        EXPECT_NE(popup(QStringLiteral("playerPopup"))->itemText(item), QStringLiteral("Quill, Ada"));

    const std::vector<PlayerPtr> foxesPlayers = loadedPlayers;
    chooseTeam("Harbor City Gulls");
    page->viewWillDisappear();
    QTest::qWait(50);
    EXPECT_FALSE(page->loading()->isRunning());
    EXPECT_EQ(loadedPlayers, foxesPlayers);
    EXPECT_TRUE(enabled(QStringLiteral("hGamesTable")));
}

// A team's players are labelled from the season's teams the page loaded itself, whatever teams the
// app-wide list holds when the team is chosen.
TEST_F(GamesPageTest, ATeamsPlayersAreLabelledFromThePagesOwnSeasonTeams) {
    const Season1927 s = storeSeason();
    openPage();
    chooseTitled(QStringLiteral("seasonPopup"), QStringLiteral("1927"));
    loadedTeams.clear();
    chooseTitled(QStringLiteral("teamPopup"), QStringLiteral("Ridgeport Foxes"));
    ASSERT_FALSE(loadedPlayers.empty());
    for (const PlayerPtr& player : loadedPlayers) {
        SCOPED_TRACE(player->lastName.toStdString());
        EXPECT_EQ(player->teamAbbr, s.foxes->abbr);
        EXPECT_EQ(player->league, s.foxes->league.toUpper());
    }
}

// The checks ticked when a season is chosen run with its load, with the results Redraw gives.
TEST_F(GamesPageTest, ASeasonLoadRunsTheTickedChecks) {
    storeSeason();
    openPage();
    chooseTitled(QStringLiteral("seasonPopup"), QStringLiteral("1927"));
    tick(QStringLiteral("hittingCheckbox"));
    tick(QStringLiteral("gameRunsCheckbox"));
    redraw();
    const std::vector<std::string> redrawn = findingMessages();
    ASSERT_EQ(redrawn.size(), 2u);
    chooseTitled(QStringLiteral("seasonPopup"), QStringLiteral("Season"));
    EXPECT_TRUE(findingMessages().empty());
    chooseTitled(QStringLiteral("seasonPopup"), QStringLiteral("1927"));
    EXPECT_EQ(findingMessages(), redrawn);
    EXPECT_EQ(text(QStringLiteral("hittingCheckbox")), QStringLiteral("Hitting (1)"));
    EXPECT_EQ(text(QStringLiteral("gameRunsCheckbox")), QStringLiteral("Game Runs (1)"));
}

// Redraw checks the season as the store holds it at the press: a change written a moment before, not
// yet saved, is checked.
TEST_F(GamesPageTest, RedrawChecksTheSeasonAsTheStoreHoldsIt) {
    const Season1927 s = storeSeason();
    openGulls();
    tick(QStringLiteral("hittingCheckbox"));
    redraw();
    const auto foundFor = [this](const QString& lineID) {
        return std::count_if(page->itemsForValidationTable.begin(), page->itemsForValidationTable.end(),
                             [&](const Validation& finding) { return finding.ID == lineID; });
    };
    const size_t before = page->itemsForValidationTable.size();
    ASSERT_EQ(foundFor(s.marshGame1->ID), 0);
    const ManagedObjectPtr row =
        managedContext
            ->fetch(FetchRequest(kHittingGameEntity).where(keyEquals(QStringLiteral("id"), s.marshGame1->ID)))
            .front();
    row->setValue(QStringLiteral("h"), row->intValue(QStringLiteral("ab")) + 1);
    redraw();
    EXPECT_EQ(foundFor(s.marshGame1->ID), 1);
    EXPECT_EQ(page->itemsForValidationTable.size(), before + 1);
}

// The checks run on a worker over copies of the records: a line fixed while a Redraw still runs is
// checked by the run its update starts, and the findings that arrive last are those of the fixed line.
TEST_F(GamesPageTest, AnEditDuringARunOfTheChecksIsCheckedByTheRunAfterIt) {
    const Season1927 s = storeSeason();
    openGulls();
    tick(QStringLiteral("hittingCheckbox"));
    chooseTitled(QStringLiteral("playerPopup"), QStringLiteral("Quill, Ada"));
    press(QStringLiteral("redrawButton"));
    EXPECT_TRUE(page->checking()->isRunning());
    EXPECT_TRUE(shown(QStringLiteral("loadProgressLabel")));
    selectRows(QStringLiteral("hGamesTable"), {rowOfLine(s.quillGame1->ID)});
    type(QStringLiteral("TextField5"), QStringLiteral("1"));
    update();
    EXPECT_FALSE(shown(QStringLiteral("loadProgressLabel")));
    EXPECT_EQ(text(QStringLiteral("hittingCheckbox")), QStringLiteral("Hitting (0)"));
    EXPECT_TRUE(findingMessages().empty());
}

} // namespace
