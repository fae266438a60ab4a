// One table for every page that shows a season: a change made elsewhere (on another page, or in the
// store as another page makes it), then back to the page, which must show current data or nothing.
#include "AppDelegate.h"
#include "MainWindow.h"
#include "MainWindowFixture.h"
#include "MenuViewController.h"
#include "Page.h"
#include "StoredTestLeague.h"
#include "Support/QStringPrinter.h"
#include "TestLeague.h"
#include "ViewFixture.h"

#include <QAbstractItemModel>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <algorithm>
#include <functional>
#include <memory>

namespace {

using CaseNames::PrintTo;

// Two seasons with their own clubs, so the names of one are "Not Found" among the other's teams.
struct TwoSeasons {
    // The seasons are found later only by these names, so the strings passed to chooseSeasonNamed
    // and deleteSeasonNamed must stay equal to them.
    TestLeague first{QStringLiteral("1927")};
    TestLeague second{QStringLiteral("1951")};
    // Kept after construction so a change can reach a record directly; GameDeletedOnSchedule
    // deletes third_game by its ID.
    TeamPtr gulls, foxes, owls;
    GamePtr opener, second_game, third_game;

    // 1927 gets two clubs, three games and, in the opener, one line each for Quill of the Gulls
    // and Marsh of the Foxes; Quill and his line are what the Teams and EditGames pages are made
    // to list before the change. 1951 gets two other clubs and one game, so after a change either
    // season can be the one shown.
    TwoSeasons() {
        gulls = first.addTeam(QStringLiteral("Harbor City"), QStringLiteral("Gulls"));
        foxes = first.addTeam(QStringLiteral("Ridgeport"), QStringLiteral("Foxes"));
        const PlayerPtr quill = first.addPlayer(gulls, QStringLiteral("Ada"), QStringLiteral("Quill"));
        const PlayerPtr marsh = first.addPlayer(foxes, QStringLiteral("Ben"), QStringLiteral("Marsh"));
        opener = first.addGame(1, QDate(1927, 4, 12), gulls, foxes);
        second_game = first.addGame(2, QDate(1927, 4, 13), foxes, gulls);
        third_game = first.addGame(3, QDate(1927, 4, 14), gulls, foxes);
        // Empty stat lines: to these cases only the fact that a line exists matters, not its
        // numbers.
        first.addHitting(opener, quill, {});
        first.addHitting(opener, marsh, {});
        owls = second.addTeam(QStringLiteral("Lakeview"), QStringLiteral("Owls"));
        const TeamPtr bears = second.addTeam(QStringLiteral("Stonebridge"), QStringLiteral("Bears"));
        second.addGame(1, QDate(1951, 4, 17), owls, bears);
    }
};

// The page the case is about: its menu button, whether it lists its season's games, and the controls
// that act on a season, which stay off while the page shows none.
struct PageRow {
    const char* name;
    const char* button;
    const char* gamesTable; // empty: the page lists no games
    // Widgets that must be disabled when the page comes back showing no season; an empty list
    // skips that check.
    QStringList seasonControls = {};
    // What the page is made to show of the season before the change, beyond the season itself.
    void (*showMore)(class CrossPageFixture&) = nullptr;
};

// Runs every case against a main window whose store holds both TwoSeasons leagues; the helpers
// drive widgets of the current page as a user does, and a missing widget stops the calling helper.
class CrossPageFixture : public MainWindowFixture {
protected:
    void SetUp() override {
        ViewFixture::SetUp();
        // Both leagues are written to the store inside the callback handed to openWindowOver.
        openWindowOver([this] {
            storeTestLeague(league.first);
            storeTestLeague(league.second);
        });
    }

public:
    // nullptr when the current page has no such popup; callers check it.
    QComboBox* seasonPopup() const { return page()->findChild<QComboBox*>(QStringLiteral("seasonPopup")); }
    void chooseSeasonNamed(const QString& name) { chooseItem(QStringLiteral("seasonPopup"), name); }
    // The first item whose title holds `text`, chosen from the keyboard as a user does.
    void chooseItem(const QString& popupName, const QString& text) {
        QComboBox* popup = page()->findChild<QComboBox*>(popupName);
        ASSERT_NE(popup, nullptr) << popupName.toStdString();
        const int index = popup->findText(text, Qt::MatchContains);
        // findText gives -1 for no match and item 0 is the placeholder, so both fail; a fatal
        // assertion here ends only this helper, not the calling test. Example: in [Season, 1927,
        // 1951], "1927" gives index 1.
        ASSERT_GT(index, 0) << text.toStdString();
        popup->setFocus();
        // One arrow key per item from wherever the popup stands, so the page reacts to keyboard
        // changes rather than a set index; going from item 0 to item 1 takes one Down.
        while (popup->currentIndex() < index)
            QTest::keyClick(popup, Qt::Key_Down);
        while (popup->currentIndex() > index)
            QTest::keyClick(popup, Qt::Key_Up);
        // Lets queued events run, then waits for a season load even when the popup chosen is not
        // the season popup.
        QCoreApplication::processEvents();
        waitForSeasonLoad();
    }
    template <typename T> T* child(const QString& name) const {
        T* found = page()->findChild<T*>(name);
        // Non-fatal, so a missing widget is reported and nullptr is returned for the caller to
        // handle.
        EXPECT_NE(found, nullptr) << name.toStdString();
        return found;
    }
    void clickRow(const QString& tableName, int row) {
        QTableView* view = child<QTableView>(tableName);
        ASSERT_NE(view, nullptr);
        // A row past the end would give an invalid index and a click on nothing, so the helper
        // fails here instead.
        ASSERT_LT(row, view->model()->rowCount()) << tableName.toStdString();
        // Clicks the centre of the row's first cell, in viewport coordinates.
        QTest::mouseClick(view->viewport(), Qt::LeftButton, {},
                          view->visualRect(view->model()->index(row, 0)).center());
    }
    void typeInto(const QString& fieldName, const QString& text) {
        QLineEdit* field = child<QLineEdit>(fieldName);
        ASSERT_NE(field, nullptr);
        field->setFocus();
        // Selecting first makes the typed text replace the old value instead of adding to it.
        field->selectAll();
        QTest::keyClicks(field, text);
    }
    void press(const QString& buttonName) {
        QPushButton* button = child<QPushButton>(buttonName);
        ASSERT_NE(button, nullptr);
        // A disabled button would ignore the click, the change would not happen, and the case
        // could pass without testing anything.
        ASSERT_TRUE(button->isEnabled()) << buttonName.toStdString();
        button->click();
    }

protected:
    // Built afresh with each fixture, before SetUp stores it.
    TwoSeasons league;
};

// ---- the changes made elsewhere ----

struct Change {
    const char* name;
    // Acts through the fixture on whatever page it opens; the league gives it the handles of the
    // records.
    std::function<void(CrossPageFixture&, TwoSeasons&)> make;
};

// Reloads first so positions match the store, deletes the first season of that name by its
// position in loadedSeasons, then saves and reloads; with no match nothing is deleted, but the
// save and reload still run. The final reload lets a second call see the shorter list: after 1927
// is gone, 1951 sits at position 0.
void deleteSeasonNamed(const QString& name) {
    globalDatabase.RetrieveSeasonsCD();
    for (size_t position = 0; position < loadedSeasons.size(); ++position)
        if (loadedSeasons[position]->name == name) {
            globalDatabase.DeleteSeasonCD(qsizetype(position));
            break;
        }
    globalDatabase.SaveMyDatabase();
    globalDatabase.RetrieveSeasonsCD();
}

struct CrossCase {
    PageRow page;
    Change change;
    // Written to the SaveSeason default before the page is first opened.
    bool rememberSeason;
};

// Used by googletest to print a case's parameter in failure messages, e.g. "Teams after
// SeasonRenamed, not remembered".
void PrintTo(const CrossCase& c, std::ostream* out) {
    *out << c.page.name << " after " << c.change.name
         << (c.rememberSeason ? ", remembered" : ", not remembered");
}

class CrossPage : public CrossPageFixture, public testing::WithParamInterface<CrossCase> {};

// Back on the page, its season popup names a stored season or none; a games listing shows only the
// games of the season the popup names, with their clubs' names.
TEST_P(CrossPage, ComingBackShowsCurrentDataOrNothing) {
    const CrossCase& c = GetParam();
    // Every page and change runs both with and without the season being saved, and both runs must
    // pass the same checks.
    UserDefaults::setInteger(QStringLiteral("SaveSeason"), c.rememberSeason ? 1 : 0);
    go(c.page.button);
    // The page shows 1927 before the change, so a stale display would still show 1927's data.
    chooseSeasonNamed(QStringLiteral("1927"));
    if (c.page.showMore)
        c.page.showMore(*this);

    c.change.make(*this, league);
    // Back to the page under test through its menu button, after the change left another page
    // open.
    go(c.page.button);
    waitForSeasonLoad();

    QComboBox* popup = seasonPopup();
    ASSERT_NE(popup, nullptr);
    // The comparison is against the store as it is now, not against what the page loaded earlier.
    globalDatabase.RetrieveSeasonsCD();
    QStringList stored;
    // Copied so the indexes used below stay those of this retrieval.
    std::vector<SeasonPtr> seasons = loadedSeasons;
    for (const SeasonPtr& season : seasons)
        stored.append(season->name);
    QStringList offered = itemsOf(popup);
    // Item 0 is the popup's placeholder; once it is dropped, popup item i matches seasons[i - 1].
    // Example: after SeasonDeleted, stored is [1951], so the popup must read [placeholder, 1951].
    offered.removeFirst();
    EXPECT_EQ(offered, stored) << "the popup offers the seasons as stored";
    const int shown = popup->currentIndex();
    // Index 0 (the placeholder) or -1 (an empty popup) means no season is shown.
    const SeasonPtr shownSeason = shown > 0 ? seasons[size_t(shown - 1)] : nullptr;

    // Without a season named, no team of another season is on offer to record into, nothing acts on a
    // season and no table keeps rows of the season shown before.
    const QComboBox* teams = page()->findChild<QComboBox*>(QStringLiteral("teamPopup"));
    if (teams && !shownSeason) {
        // Only the placeholder may remain.
        EXPECT_LE(teams->count(), 1) << "teams offered without a season";
    }
    if (!shownSeason) {
        for (const QString& name : c.page.seasonControls) {
            // A missing control has already failed through child, and is then skipped.
            const QWidget* control = child<QWidget>(name);
            if (control) {
                EXPECT_FALSE(control->isEnabled()) << name.toStdString() << " acts without a season";
            }
        }
        // Every table on the page is checked, not only the games listing; a table with no model
        // counts as empty.
        for (const QTableView* table : page()->findChildren<QTableView*>())
            EXPECT_EQ(table->model() ? table->model()->rowCount() : 0, 0)
                << table->objectName().toStdString() << " keeps rows without a season";
    }
    // With one, the teams on offer are that season's.
    if (teams && shownSeason) {
        // Each team item after the placeholder must contain the name of some team the store holds
        // for the shown season, so a 1927 club offered while 1951 is shown fails.
        const std::vector<TeamPtr> seasonTeams = globalDatabase.RetrieveTeamsCoreData(shownSeason->ID);
        for (int item = 1; item < teams->count(); ++item)
            EXPECT_TRUE(
                std::any_of(seasonTeams.begin(), seasonTeams.end(),
                            [&](const TeamPtr& team) { return teams->itemText(item).contains(team->name); }))
                << teams->itemText(item).toStdString() << " is not a team of "
                << shownSeason->name.toStdString();
    }
    // Pages that list no games stop here.
    if (QString::fromLatin1(c.page.gamesTable).isEmpty())
        return;
    const QTableView* table = page()->findChild<QTableView*>(QString::fromLatin1(c.page.gamesTable));
    ASSERT_NE(table, nullptr);
    const QAbstractItemModel* model = table->model();
    // The store's games for the shown season, or none. Example: after GameDeletedOnSchedule, 1927
    // gives 2 rows and 1951 gives 1.
    const std::size_t expectedRows =
        shownSeason ? globalDatabase.RetrieveGamesCoreData(shownSeason->ID).size() : 0u;
    EXPECT_EQ(std::size_t(model->rowCount()), expectedRows)
        << "the listing holds the games of the season the popup names";
    // Every column of every row is checked, so the text is caught wherever the listing puts a
    // club.
    for (int row = 0; row < model->rowCount(); ++row)
        for (int column = 0; column < model->columnCount(); ++column)
            EXPECT_NE(model->index(row, column).data().toString(), QStringLiteral("Not Found"))
                << "row " << row << " column " << column;
}

// The showMore of EditGames: with the Gulls and game 1 chosen, Quill's line in the opener must be
// listed; a failed assertion ends only this helper.
void listGullsLinesOfGameOne(CrossPageFixture& t) {
    t.chooseItem(QStringLiteral("teamPopup"), QStringLiteral("Gulls"));
    t.chooseItem(QStringLiteral("gameNumberPopup"), QStringLiteral("1"));
    const QTableView* lines = t.child<QTableView>(QStringLiteral("hNumberDateTable"));
    ASSERT_NE(lines, nullptr);
    ASSERT_GT(lines->model()->rowCount(), 0) << "no lines listed";
}

// The showMore of Teams: the Gulls roster holds Quill, so at least one row must show.
void listGullsRoster(CrossPageFixture& t) {
    t.chooseItem(QStringLiteral("teamPopup"), QStringLiteral("Gulls"));
    const QTableView* roster = t.child<QTableView>(QStringLiteral("playerTable"));
    ASSERT_NE(roster, nullptr);
    ASSERT_GT(roster->model()->rowCount(), 0) << "no players listed";
}

// Nine pages; only BoxScore and Schedule name a games listing to check against the store.
const PageRow pages[] = {
    {"BoxScore", "boxScoreButton", "GamesTable"},
    {"Schedule", "scheduleButton", "ScheduleTable"},
    {"Entry", "entryButton", ""},
    {"Standings", "standingsButton", ""},
    {"TopFive", "topFiveButton", ""},
    {"Leaderboard", "leaderboardButton", "", {"leaguePopup", "teamPopup"}},
    {"EditGames",
     "gameEditingButton",
     "",
     {"teamPopup", "updateButton", "deleteButton"},
     listGullsLinesOfGameOne},
    {"Teams", "teamsButton", "", {"teamPopup", "addButton", "updateButton", "deleteButton"}, listGullsRoster},
    {"DataScaling", "dataScalingButton", "", {"teamPopup"}},
};

// Eight changes, each starting by opening another page; some then act through that page's widgets,
// and others write to the store directly.
const Change changes[] = {
    {"SeasonDeleted",
     [](CrossPageFixture& t, TwoSeasons&) {
         // The deletion goes straight to the store while the seasons page is open.
         t.go("seasonsButton");
         deleteSeasonNamed(QStringLiteral("1927"));
     }},
    {"EverySeasonDeleted",
     [](CrossPageFixture& t, TwoSeasons&) {
         t.go("seasonsButton");
         deleteSeasonNamed(QStringLiteral("1927"));
         deleteSeasonNamed(QStringLiteral("1951"));
     }},
    {"OtherSeasonOnDataScaling",
     [](CrossPageFixture& t, TwoSeasons&) {
         // Another page shows 1951 while the page under test last showed 1927; the checks accept
         // either season, as long as the page agrees with the one its popup names.
         t.go("dataScalingButton");
         t.chooseSeasonNamed(QStringLiteral("1951"));
     }},
    {"TeamsVisited",
     [](CrossPageFixture& t, TwoSeasons&) {
         t.go("teamsButton");
         t.chooseSeasonNamed(QStringLiteral("1951"));
     }},
    {"GameDeletedOnSchedule",
     [](CrossPageFixture& t, TwoSeasons& l) {
         t.go("scheduleButton");
         // Deleted in the store and saved while Schedule is open; a listing of 1927 coming back
         // must hold two games.
         globalDatabase.DeleteGameCD(l.third_game->ID);
         globalDatabase.SaveMyDatabase();
     }},
    {"SeasonRenamed",
     [](CrossPageFixture& t, TwoSeasons&) {
         t.go("seasonsButton");
         // Renames the season in the table's first row to 1928, so the popup must offer the new
         // name.
         t.clickRow(QStringLiteral("SeasonsTable"), 0);
         t.typeInto(QStringLiteral("seasonNameField"), QStringLiteral("1928"));
         t.press(QStringLiteral("updateButtonState"));
     }},
    {"PlayerDeletedOnTeams",
     [](CrossPageFixture& t, TwoSeasons&) {
         t.go("teamsButton");
         t.chooseSeasonNamed(QStringLiteral("1927"));
         t.chooseItem(QStringLiteral("teamPopup"), QStringLiteral("Gulls"));
         t.clickRow(QStringLiteral("playerTable"), 0);
         // Primed before the press, so an answer is ready for any alert the delete raises.
         Alerts::primeAnswer(0);
         t.press(QStringLiteral("deleteButton"));
     }},
    {"LinesMovedOnEditGames",
     [](CrossPageFixture& t, TwoSeasons&) {
         t.go("gameEditingButton");
         t.chooseSeasonNamed(QStringLiteral("1927"));
         t.chooseItem(QStringLiteral("teamPopup"), QStringLiteral("Gulls"));
         t.chooseItem(QStringLiteral("gameNumberPopup"), QStringLiteral("1"));
         t.clickRow(QStringLiteral("hNumberDateTable"), 0);
         // The Gulls' first line of game one is edited through TextField18 with the value 3, then
         // saved.
         t.typeInto(QStringLiteral("TextField18"), QStringLiteral("3"));
         t.press(QStringLiteral("updateButton"));
     }},
};

// Every page with every change, each run remembered and not remembered: 9 × 8 × 2 = 144 cases.
std::vector<CrossCase> allCases() {
    std::vector<CrossCase> cases;
    for (const PageRow& page : pages)
        for (const Change& change : changes)
            for (bool remember : {true, false})
                cases.push_back({page, change, remember});
    return cases;
}

// Gives names such as BoxScore_SeasonDeleted_Remembered; googletest needs each name to be unique
// and made only of letters, digits and underscores, and the page and change names keep to that.
INSTANTIATE_TEST_SUITE_P(Pages, CrossPage, testing::ValuesIn(allCases()), [](const auto& info) {
    return std::string(info.param.page.name) + "_" + info.param.change.name +
           (info.param.rememberSeason ? "_Remembered" : "_NotRemembered");
});

} // namespace
