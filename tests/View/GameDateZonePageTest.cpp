#include "GameDate.h"
#include "LeaderboardViewController.h"
#include "ScheduleListing.h"
#include "ScheduleViewController.h"
#include "ScopedTimeZone.h"
#include "StorePageFixture.h"
#include "StoredTestLeague.h"
#include "Support/QStringPrinter.h"
#include "UserDefaults.h"

#include <QDateEdit>
#include <QTableView>

// A store's game days and the figures of its date ranges do not depend on the zone of the machine that
// reads it: the store names the zone its game dates are written in.

namespace {

// The documented two-league season (TestLeague::twoLeagues) moved to the days from `firstDay`, with
// games recorded at the writer's local midnight and mid-afternoon:
//   game 1  first day, 00:00     game 3  first day, 15:00
//   game 2  second day, 00:00    game 4  third day, 15:00
TestLeague leagueFrom(const QDate& firstDay) {
    TestLeague league = TestLeague::twoLeagues();
    const QDate documentedFirstDay(1927, 4, 12);
    for (const GamePtr& game : league.games) {
        const QDate day = firstDay.addDays(documentedFirstDay.daysTo(gameDay(game->date)));
        // Local midnight is the day's first moment: on some days midnight never happened.
        game->date = game->game_number <= 2 ? storedInstantOfDay(day) : QDateTime(day, QTime(15, 0));
        game->dateString = formatGameDate(game->date);
    }
    for (const GamePtr& game : league.games) {
        for (const HitterGamePtr& line : league.hitting)
            if (line->gameID == game->ID)
                line->game_date = game->date;
        for (const PitcherGamePtr& line : league.pitching)
            if (line->gameID == game->ID)
                line->game_date = game->date;
    }
    return league;
}

// Every game of the store file, by number, with its day's text.
QStringList gameDaysInFile(const StorePageFixture<LeaderboardViewController>& fixture) {
    StoreError error;
    auto context = ManagedObjectContext::open(loadQuorvantellModel(),
                                              fixture.stack->applicationDocumentsDirectory() +
                                                  QStringLiteral("/") + StoreStack::storeFileName(),
                                              &error);
    QStringList days;
    if (!context)
        return days;
    for (const ManagedObjectPtr& row :
         context->fetch(FetchRequest(QStringLiteral("Game")).sortedBy(QStringLiteral("game_number"), true)))
        days << formatGameDate(row->dateValue(QStringLiteral("date")));
    return days;
}

struct WrittenStore {
    const char* writer;
    QDate firstDay;
    std::vector<const char*> readers;
};

void PrintTo(const WrittenStore& store, std::ostream* out) {
    *out << store.writer << ' ' << store.firstDay.toString(Qt::ISODate).toStdString();
}

class GameDateZonePageTest : public StorePageFixture<LeaderboardViewController>,
                             public testing::WithParamInterface<WrittenStore> {
public:
    GameDateZonePageTest() : StorePageFixture({1280, 760}, StoreAtStart::LeftToThePage) {}

    // The store set up afresh, as at launch, under the machine zone the caller has set.
    void launch() {
        restartStoreStack();
        globalDatabase.SetupMyDatabase();
        globalDatabase.RetrieveSeasonsCD();
    }

    QTableView* table() const { return find<QTableView>(QStringLiteral("leadersTable")); }
    QStringList rows() const {
        QStringList texts;
        const QAbstractItemModel* model = table()->model();
        for (int row = 0; row < model->rowCount(); ++row) {
            QStringList cells;
            for (int column = 0; column < model->columnCount(); ++column)
                cells << model->index(row, column).data().toString();
            texts << cells.join(u'|');
        }
        return texts;
    }

    // The hitters' and the teams' rows of the leaderboard over the days from `first` to `last`.
    QStringList leadersOverDays(const QDate& first, const QDate& last) {
        press(QStringLiteral("dateRadioButton"));
        find<QDateEdit>(QStringLiteral("dateStartDatePicker"))->setDate(first);
        find<QDateEdit>(QStringLiteral("dateEndDatePicker"))->setDate(last);
        return leadersNow();
    }
    QStringList leadersOverGames(qint64 first, qint64 last) {
        press(QStringLiteral("gameRadioButton"));
        type(QStringLiteral("gameStartTextField"), QString::number(first));
        type(QStringLiteral("gameEndTextField"), QString::number(last));
        return leadersNow();
    }
    QStringList leadersNow() {
        QStringList all;
        for (const char* kind : {"playerButton", "teamButton"}) {
            press(QString::fromLatin1(kind));
            press(QStringLiteral("updateButton"));
            all << rows();
        }
        return all;
    }

    // What the leaderboard shows of the store: the games' days, and the figures of each single day and
    // of the three days together.
    QStringList everythingShown(const QDate& firstDay) {
        QStringList shown = gameDaysInFile(*this);
        openPage();
        chooseItem(QStringLiteral("seasonPopup"), 1);
        EXPECT_TRUE(QTest::qWaitFor([this] { return !page->isLoading(); }, 10000));
        // The range is on, whether or not an earlier run left it stored on.
        if (!on(QStringLiteral("rangeCheckbox")))
            press(QStringLiteral("rangeCheckbox"));
        for (int day = 0; day < 3; ++day)
            shown << leadersOverDays(firstDay.addDays(day), firstDay.addDays(day));
        shown << leadersOverDays(firstDay, firstDay.addDays(2));
        // The second and third days hold one game each: the same figures as that game's number alone.
        EXPECT_EQ(leadersOverDays(firstDay.addDays(1), firstDay.addDays(1)), leadersOverGames(2, 2));
        EXPECT_EQ(leadersOverDays(firstDay.addDays(2), firstDay.addDays(2)), leadersOverGames(4, 4));
        page->viewWillDisappear();
        page.reset();
        return shown;
    }
};

TEST_P(GameDateZonePageTest, ReadsTheSameDaysAndFiguresInEveryZone) {
    const WrittenStore& store = GetParam();
    UserDefaults::setInteger(QStringLiteral("Style"), 0);
    QStringList written;
    {
        ScopedTimeZone machine(store.writer);
        launch();
        storeTestLeague(leagueFrom(store.firstDay));
        resetAppState();
        globalDatabase.RetrieveSeasonsCD();
        written = everythingShown(store.firstDay);
    }
    ASSERT_FALSE(written.isEmpty());
    EXPECT_EQ(written.mid(0, 4),
              QStringList({formatGameDate(storedInstantOfDay(store.firstDay)),
                           formatGameDate(storedInstantOfDay(store.firstDay.addDays(1))),
                           formatGameDate(storedInstantOfDay(store.firstDay)),
                           formatGameDate(storedInstantOfDay(store.firstDay.addDays(2)))}));
    for (const char* reader : store.readers) {
        SCOPED_TRACE(reader);
        ScopedTimeZone machine(reader);
        launch();
        EXPECT_EQ(everythingShown(store.firstDay), written);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Zones, GameDateZonePageTest,
    testing::Values(WrittenStore{"America/New_York",
                                 QDate(2019, 6, 12),
                                 {"UTC", "America/Los_Angeles", "Asia/Tokyo", "Pacific/Auckland"}},
                    // Thirteen hours ahead of UTC in March: every game is on the day before in UTC.
                    WrittenStore{"Pacific/Auckland", QDate(2019, 3, 12), {"UTC"}},
                    // The second day starts at 01:00: the clocks skipped midnight.
                    WrittenStore{"America/Santiago", QDate(2019, 9, 7), {"UTC"}},
                    WrittenStore{"Asia/Beirut", QDate(2019, 3, 30), {"UTC"}}));

// ---- a new date on the Schedule page ----

struct SkippedMidnight {
    const char* zone;
    QDate day; // a day whose midnight never happened
};

void PrintTo(const SkippedMidnight& c, std::ostream* out) {
    *out << c.zone << ' ' << c.day.toString(Qt::ISODate).toStdString();
}

class ScheduleDateChangeZoneTest : public StorePageFixture<ScheduleViewController>,
                                   public testing::WithParamInterface<SkippedMidnight> {
public:
    ScheduleDateChangeZoneTest() : StorePageFixture({1100, 760}, StoreAtStart::LeftToThePage) {}

    QTableView* table() const { return find<QTableView>(QStringLiteral("ScheduleTable")); }
    void clickGame(qint64 number) {
        QTableView* t = table();
        for (int row = 0; row < t->model()->rowCount(); ++row) {
            const QModelIndex index = t->model()->index(row, GameColumn);
            if (index.data().toString() != QString::number(number))
                continue;
            t->scrollTo(index);
            QTest::mouseClick(t->viewport(), Qt::LeftButton, {}, t->visualRect(index).center());
            return;
        }
        ADD_FAILURE() << "no row of game " << number;
    }
    static std::vector<ManagedObjectPtr> rowsOfGame(const QString& entity, const QString& key,
                                                    const QString& id) {
        return managedContext->fetch(FetchRequest(entity).where(keyEquals(key, id)));
    }
};

TEST_P(ScheduleDateChangeZoneTest, MovingAGameToTheDayKeepsTheDateOfTheGameAndItsLines) {
    ScopedTimeZone machine(GetParam().zone);
    restartStoreStack();
    globalDatabase.SetupMyDatabase();
    TestLeague league = leagueFrom(GetParam().day.addDays(-7));
    league.season->schedule_filename = QStringLiteral("SKED.TXT");
    storeTestLeague(league);
    resetAppState();
    globalDatabase.RetrieveSeasonsCD();
    // Game 1 was recorded at midnight, a time of day the new day does not have.
    const GamePtr moved = league.games[0];
    ASSERT_EQ(moved->game_number, 1);
    ASSERT_EQ(moved->date.toTimeZone(QTimeZone(GetParam().zone)).time(), QTime(0, 0));

    openPage();
    chooseItem(QStringLiteral("seasonPopup"), 1);
    // The season's games arrive from a worker.
    ASSERT_TRUE(QTest::qWaitFor([this] { return !page->isLoadingSeason(); }, 10000));
    clickGame(1);
    find<QDateEdit>(QStringLiteral("dateChangePicker"))->setDate(GetParam().day);
    press(QStringLiteral("updateGameButton"));
    page->viewWillDisappear();

    const auto games = rowsOfGame(QStringLiteral("Game"), QStringLiteral("id"), moved->ID);
    ASSERT_EQ(games.size(), 1u);
    EXPECT_EQ(gameDay(games.front()->dateValue(QStringLiteral("date"))), GetParam().day);
    EXPECT_EQ(games.front()->dateValue(QStringLiteral("date")), storedInstantOfDay(GetParam().day));
    size_t lines = 0;
    for (const char* entity : {"HittingGame", "PitchingGame"}) {
        for (const ManagedObjectPtr& line :
             rowsOfGame(QString::fromLatin1(entity), QStringLiteral("game_id"), moved->ID)) {
            ++lines;
            EXPECT_EQ(gameDay(line->dateValue(QStringLiteral("date"))), GetParam().day) << entity;
        }
    }
    EXPECT_GT(lines, 0u);
}

INSTANTIATE_TEST_SUITE_P(Zones, ScheduleDateChangeZoneTest,
                         testing::Values(SkippedMidnight{"America/Santiago", QDate(2019, 9, 8)},
                                         SkippedMidnight{"Asia/Beirut", QDate(2019, 3, 31)}));

} // namespace
