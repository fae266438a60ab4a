// One table for every page that shows a season: a change made elsewhere (on another page, or in the
// store as another page makes it), then back to the page, which must show current data or nothing.
#include "AppDelegate.h"
#include "MainWindow.h"
#include "MenuViewController.h"
#include "Page.h"
#include "StoredTestLeague.h"
#include "Support/QStringPrinter.h"
#include "TestLeague.h"
#include "ViewFixture.h"

#include <QAbstractItemModel>
#include <QComboBox>
#include <QPushButton>
#include <QTableView>
#include <functional>
#include <memory>

namespace {

using CaseNames::PrintTo;

// Two seasons with their own clubs, so the names of one are "Not Found" among the other's teams.
struct TwoSeasons {
    TestLeague first{QStringLiteral("1927")};
    TestLeague second{QStringLiteral("1951")};
    TeamPtr gulls, foxes, owls;
    GamePtr opener, second_game, third_game;

    TwoSeasons() {
        gulls = first.addTeam(QStringLiteral("Harbor City"), QStringLiteral("Gulls"));
        foxes = first.addTeam(QStringLiteral("Ridgeport"), QStringLiteral("Foxes"));
        const PlayerPtr quill = first.addPlayer(gulls, QStringLiteral("Ada"), QStringLiteral("Quill"));
        const PlayerPtr marsh = first.addPlayer(foxes, QStringLiteral("Ben"), QStringLiteral("Marsh"));
        opener = first.addGame(1, QDate(1927, 4, 12), gulls, foxes);
        second_game = first.addGame(2, QDate(1927, 4, 13), foxes, gulls);
        third_game = first.addGame(3, QDate(1927, 4, 14), gulls, foxes);
        first.addHitting(opener, quill, {});
        first.addHitting(opener, marsh, {});
        owls = second.addTeam(QStringLiteral("Lakeview"), QStringLiteral("Owls"));
        const TeamPtr bears = second.addTeam(QStringLiteral("Stonebridge"), QStringLiteral("Bears"));
        second.addGame(1, QDate(1951, 4, 17), owls, bears);
    }
};

// The page the case is about: its menu button, and whether it lists its season's games.
struct PageRow {
    const char* name;
    const char* button;
    const char* gamesTable; // empty: the page lists no games
};

class CrossPageFixture : public ViewFixture {
protected:
    void SetUp() override {
        ViewFixture::SetUp();
        delegate = std::make_unique<AppDelegate>();
        globalDatabase.SetupMyDatabase();
        storeTestLeague(league.first);
        storeTestLeague(league.second);
        globalDatabase.RetrieveSeasonsCD();
        window = std::make_unique<MainWindow>(*delegate);
        window->show();
        ASSERT_TRUE(QTest::qWaitFor([this] { return menu()->currentPage() != nullptr; }));
    }
    void TearDown() override {
        window.reset();
        delegate.reset();
        ViewFixture::TearDown();
    }

public:
    MenuViewController* menu() const { return window->menuViewController(); }
    Page* page() const { return menu()->currentPage(); }
    void go(const char* button) {
        QPushButton* found = menu()->findChild<QPushButton*>(QString::fromLatin1(button));
        ASSERT_NE(found, nullptr) << button;
        found->click();
        ASSERT_TRUE(QTest::qWaitFor([this, found] { return page() && page()->isVisible(); }));
    }
    QComboBox* seasonPopup() const { return page()->findChild<QComboBox*>(QStringLiteral("seasonPopup")); }
    void chooseSeasonNamed(const QString& name) {
        QComboBox* popup = seasonPopup();
        ASSERT_NE(popup, nullptr);
        const int index = popup->findText(name);
        ASSERT_GT(index, 0) << name.toStdString();
        popup->setCurrentIndex(index);
        QCoreApplication::processEvents();
    }

protected:
    TwoSeasons league;
    std::unique_ptr<AppDelegate> delegate;
    std::unique_ptr<MainWindow> window;
};

// ---- the changes made elsewhere ----

struct Change {
    const char* name;
    std::function<void(CrossPageFixture&, TwoSeasons&)> make;
};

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
    bool rememberSeason;
};

class CrossPage : public CrossPageFixture, public testing::WithParamInterface<CrossCase> {};

// Back on the page, its season popup names a stored season or none; a games listing shows only the
// games of the season the popup names, with their clubs' names.
TEST_P(CrossPage, ComingBackShowsCurrentDataOrNothing) {
    const CrossCase& c = GetParam();
    UserDefaults::setInteger(QStringLiteral("SaveSeason"), c.rememberSeason ? 1 : 0);
    go(c.page.button);
    chooseSeasonNamed(QStringLiteral("1927"));

    c.change.make(*this, league);
    go(c.page.button);

    QComboBox* popup = seasonPopup();
    ASSERT_NE(popup, nullptr);
    globalDatabase.RetrieveSeasonsCD();
    QStringList stored;
    std::vector<SeasonPtr> seasons = loadedSeasons;
    for (const SeasonPtr& season : seasons)
        stored.append(season->name);
    QStringList offered = itemsOf(popup);
    offered.removeFirst();
    EXPECT_EQ(offered, stored) << "the popup offers the seasons as stored";
    const int shown = popup->currentIndex();
    const SeasonPtr shownSeason = shown > 0 ? seasons[size_t(shown - 1)] : nullptr;

    // Without a season named, no team of another season is on offer to record into.
    const QComboBox* teams = page()->findChild<QComboBox*>(QStringLiteral("teamPopup"));
    if (teams && !shownSeason) {
        EXPECT_LE(teams->count(), 1) << "teams offered without a season";
    }
    if (QString::fromLatin1(c.page.gamesTable).isEmpty())
        return;
    const QTableView* table = page()->findChild<QTableView*>(QString::fromLatin1(c.page.gamesTable));
    ASSERT_NE(table, nullptr);
    const QAbstractItemModel* model = table->model();
    const std::size_t expectedRows =
        shownSeason ? globalDatabase.RetrieveGamesCoreData(shownSeason->ID).size() : 0u;
    EXPECT_EQ(std::size_t(model->rowCount()), expectedRows)
        << "the listing holds the games of the season the popup names";
    for (int row = 0; row < model->rowCount(); ++row)
        for (int column = 0; column < model->columnCount(); ++column)
            EXPECT_NE(model->index(row, column).data().toString(), QStringLiteral("Not Found"))
                << "row " << row << " column " << column;
}

const PageRow pages[] = {
    {"BoxScore", "boxScoreButton", "GamesTable"},
    {"Schedule", "scheduleButton", "ScheduleTable"},
    {"Entry", "entryButton", ""},
    {"Standings", "standingsButton", ""},
    {"TopFive", "topFiveButton", ""},
};

const Change changes[] = {
    {"SeasonDeleted",
     [](CrossPageFixture& t, TwoSeasons&) {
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
         globalDatabase.DeleteGameCD(l.third_game->ID);
         globalDatabase.SaveMyDatabase();
     }},
};

std::vector<CrossCase> allCases() {
    std::vector<CrossCase> cases;
    for (const PageRow& page : pages)
        for (const Change& change : changes)
            for (bool remember : {true, false})
                cases.push_back({page, change, remember});
    return cases;
}

INSTANTIATE_TEST_SUITE_P(Pages, CrossPage, testing::ValuesIn(allCases()), [](const auto& info) {
    return std::string(info.param.page.name) + "_" + info.param.change.name +
           (info.param.rememberSeason ? "_Remembered" : "_NotRemembered");
});

} // namespace
