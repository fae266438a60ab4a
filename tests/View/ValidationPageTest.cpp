#include "ValidationViewController.h"

#include "Alerts.h"
#include "StorePageFixture.h"
#include "StoredTestLeague.h"
#include "Support/QStringPrinter.h"

#include "OrphanSearchRows.h"

#include <QLabel>
#include <QProgressBar>
#include <QSemaphore>
#include <QTableWidget>
#include <QThread>
#include <QTimer>
#include <QtConcurrent/QtConcurrentRun>
#include <atomic>
#include <functional>
#include <optional>
#include <tuple>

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

    // Presses Remove and waits for the searches it runs and the survey it shows again.
    void removeOrphans() {
        press(QStringLiteral("removeAllOrphansButton"));
        QTRY_VERIFY_WITH_TIMEOUT(!orphanSearchRunning, 10000);
        waitForSurvey();
    }

    void waitForSurvey() { QTRY_VERIFY_WITH_TIMEOUT(!page->isSurveying(), 10000); }

    QTableWidget* summary() const { return find<QTableWidget>(QStringLiteral("SeasonDataTable")); }
    QString summaryCell(int row, int column) const { return summary()->item(row, column)->text(); }

    size_t rowsOf(const QString& entity) { return rowsInFile(entity).size(); }
    QString status() const { return find<QLabel>(QStringLiteral("statusMessageLabel"))->text(); }
    QRect placeOf(const char* button) const { return find<QWidget>(QString::fromLatin1(button))->geometry(); }

    // Every record of the store, one retrieval per kind on the main thread, as the search read them
    // before it took rows.
    static StoreSnapshot retrievedSnapshot() {
        StoreSnapshot s;
        EXPECT_TRUE(
            globalDatabase.FetchAllSeasonsCD(s.seasons) && globalDatabase.FetchAllTeamsCD(s.teams) &&
            globalDatabase.FetchAllPlayersCD(s.players) && globalDatabase.FetchAllHittingGamesCD(s.hitting) &&
            globalDatabase.FetchAllPitchingGamesCD(s.pitching) && globalDatabase.FetchAllGamesCD(s.games) &&
            globalDatabase.FetchAllBoxScoresCD(s.boxScores) && globalDatabase.FetchAllBoxScoreRunsCD(s.runs));
        return s;
    }

    // Two more seasons beside the league's, each damaged its own way, with a runs record per game:
    // 1927 loses a team; 1928 loses a game (its lines, box-score rows and runs stay behind) and a
    // box-score row outlives its line; 1929 loses its season row, so everything of it goes.
    void storeSeveralDamagedSeasons() {
        TestLeague second = TestLeague::twoLeagues();
        second.season->name = QStringLiteral("1928");
        TestLeague third = TestLeague::twoLeagues();
        third.season->name = QStringLiteral("1929");
        for (const TestLeague* stored : {&second, &third}) {
            storeTestLeague(*stored);
            for (const GamePtr& game : stored->games) {
                auto runs = std::make_shared<BoxScoreRuns>();
                runs->seasonID = stored->season->ID;
                runs->gameID = game->ID;
                globalDatabase.SaveBoxScoreRunsCD(runs);
            }
        }
        auto stray = std::make_shared<BoxScore>();
        stray->seasonID = second.season->ID;
        stray->gameID = second.games[2]->ID;
        stray->playerID = second.hitting[0]->playerID; // no line of his in game 3
        stray->teamID = second.hitting[0]->teamID;
        globalDatabase.SaveBoxScoreCD(stray);
        globalDatabase.SaveMyDatabase();
        deleteRow(QStringLiteral("Team"), league.teams[0]->ID);
        deleteRow(QStringLiteral("Game"), second.games[1]->ID);
        deleteRow(QStringLiteral("Season"), third.season->ID);
    }

    TestLeague league = TestLeague::twoLeagues();
};

// What tells one finding from another: every text it shows and the very row it would remove.
auto findingOf(const Orphan& o) {
    return std::make_tuple(o.type, o.season, o.team, o.name, o.game, o.seasonID, o.teamID, o.playerID,
                           o.gameID, o.ID, o.game_number, o.date, o.reason, o.entityName,
                           o.record ? o.record->row.get() : nullptr);
}

std::vector<decltype(findingOf(Orphan()))> findingsOf(const std::vector<Orphan>& orphans) {
    std::vector<decltype(findingOf(Orphan()))> findings;
    for (const Orphan& orphan : orphans)
        findings.push_back(findingOf(orphan));
    return findings;
}

// The search of a snapshot's keys, run on a worker, finds what the search on records retrieved on the
// main thread found, in the same order, with the same counts.
TEST_F(ValidationPageTest, SearchOfTakenRowsFindsWhatTheRetrievedRecordsShow) {
    storeSeveralDamagedSeasons();
    const OrphanSearch retrieved = findOrphans(retrievedSnapshot());
    ASSERT_TRUE(retrieved.problem.isEmpty());
    const ContextSnapshotPtr snapshot = takeStoreSnapshot(QStringLiteral("test"));
    const OrphanFindings taken = QtConcurrent::run([&snapshot] { return searchSnapshot(snapshot); }).result();

    EXPECT_TRUE(taken.search.problem.isEmpty());
    EXPECT_EQ(findingsOf(taken.search.orphans), findingsOf(retrieved.orphans));
    EXPECT_EQ(taken.countsBySeason, orphanCountsBySeason(retrieved.orphans));
    // Every kind of damage is among them.
    for (const char* entity :
         {"Team", "Player", "HittingGame", "PitchingGame", "Game", "BoxScore", "BoxScoreRuns"})
        EXPECT_TRUE(std::any_of(taken.search.orphans.begin(), taken.search.orphans.end(),
                                [&](const Orphan& o) { return o.entityName == QLatin1String(entity); }))
            << entity;
}

// Changes made on the main thread while the worker searches the snapshot do not reach the findings:
// the search sees the store as it was taken.
TEST_F(ValidationPageTest, ChangesAfterTheTakingDoNotReachTheSearch) {
    storeSeveralDamagedSeasons();
    const auto before = findingsOf(findOrphans(retrievedSnapshot()).orphans);
    const ContextSnapshotPtr snapshot = takeStoreSnapshot(QStringLiteral("test"));
    QFuture<OrphanFindings> search = QtConcurrent::run([&snapshot] { return searchSnapshot(snapshot); });
    for (const ManagedObjectPtr& team : managedContext->fetch(FetchRequest(QStringLiteral("Team"))))
        team->setValue(QStringLiteral("season_id"), QStringLiteral("GONE"));
    for (const ManagedObjectPtr& line : managedContext->fetch(FetchRequest(QStringLiteral("HittingGame"))))
        managedContext->deleteObject(line);
    globalDatabase.SaveSeasonCD(std::make_shared<Season>());
    const OrphanFindings found = search.result();
    EXPECT_EQ(findingsOf(found.search.orphans), before);
}

// Remove searches again before deleting: it takes what the user confirmed and that search still finds,
// whether the store changed before the press or while that search ran, and nothing else.
TEST_F(ValidationPageTest, RemovalDeletesOnlyWhatTheFreshSearchStillFinds) {
    deleteRow(QStringLiteral("Team"), league.teams[0]->ID);
    openPage();
    search();
    ASSERT_EQ(page->orphans.size(), 8u);
    const auto playerRow = [](const PlayerPtr& player) {
        return managedContext
            ->fetch(FetchRequest(QStringLiteral("Player")).where(keyEquals(QStringLiteral("id"), player->ID)))
            .front();
    };
    // Before the press: one orphan player finds a team again, and a new orphan team appears.
    const PlayerPtr mended = league.players[0];
    ASSERT_EQ(mended->teamID, league.teams[0]->ID);
    playerRow(mended)->setValue(QStringLiteral("team_id"), league.teams[1]->ID);
    auto stray = std::make_shared<Team>(*league.teams[1]);
    stray->row = nullptr;
    stray->ID = newRecordID();
    stray->seasonID = QStringLiteral("GONE");
    globalDatabase.SaveTeamCD(stray);
    globalDatabase.SaveMyDatabase();

    Alerts::primeAnswer(0);
    press(QStringLiteral("removeAllOrphansButton"));
    // While the fresh search runs: the other orphan player finds a team again.
    const PlayerPtr mendedLater = league.players[1];
    ASSERT_EQ(mendedLater->teamID, league.teams[0]->ID);
    ASSERT_TRUE(orphanSearchRunning);
    playerRow(mendedLater)->setValue(QStringLiteral("team_id"), league.teams[1]->ID);
    globalDatabase.SaveMyDatabase();
    QTRY_VERIFY_WITH_TIMEOUT(!orphanSearchRunning, 10000);

    EXPECT_EQ(status(), QStringLiteral("Removed 6 records"));
    EXPECT_EQ(rowsOf(QStringLiteral("Player")), league.players.size());
    EXPECT_EQ(rowsInFile(QStringLiteral("Team"), QStringLiteral("id"), stray->ID).size(), 1u);
    EXPECT_EQ(rowsOf(QStringLiteral("HittingGame")), league.hitting.size() - 2);
    EXPECT_EQ(rowsOf(QStringLiteral("PitchingGame")), league.pitching.size() - 2);
    EXPECT_EQ(rowsOf(QStringLiteral("BoxScore")), 2u);
}

// Remove searches on a worker: while that search is held there, the window's event loop still turns
// and nothing is deleted; once it is let go, the removal deletes what it found.
TEST_F(ValidationPageTest, RemovalSearchesOnAWorkerWhileTheWindowAnswers) {
    deleteRow(QStringLiteral("Team"), league.teams[0]->ID);
    openPage();
    waitForSurvey();
    QSemaphore started, release;
    std::atomic<QThread*> searchedOn = nullptr;
    // Held at most a while: a search on this thread would otherwise never let the test go on.
    ValidationViewController::setSearchStartHook([&] {
        searchedOn = QThread::currentThread();
        started.release();
        release.tryAcquire(1, 5000);
    });
    Alerts::primeAnswer(0);
    press(QStringLiteral("removeAllOrphansButton")); // nothing found yet: it searches first
    ASSERT_TRUE(orphanSearchRunning);
    bool turned = false;
    QTimer::singleShot(0, [&] { turned = true; });
    QTRY_VERIFY_WITH_TIMEOUT(turned && started.available() == 1, 10000);
    EXPECT_NE(searchedOn.load(), QThread::currentThread());
    EXPECT_TRUE(orphanSearchRunning);
    EXPECT_EQ(rowsOf(QStringLiteral("Player")), 8u);
    ValidationViewController::setSearchStartHook({});
    release.release();
    QTRY_VERIFY_WITH_TIMEOUT(!orphanSearchRunning, 10000);
    waitForSurvey();
    EXPECT_EQ(status(), QStringLiteral("Removed 8 records"));
    EXPECT_EQ(rowsOf(QStringLiteral("Player")), 6u);
    EXPECT_EQ(summaryCell(0, 2), QStringLiteral("6"));
}

// A runs record found as an orphan keeps its type, "Box Score", but is counted as what it is.
TEST_F(ValidationPageTest, CountsNameARunsRecordAsRunsByInning) {
    auto runs = std::make_shared<BoxScoreRuns>();
    runs->seasonID = league.season->ID;
    runs->gameID = QStringLiteral("GONE");
    globalDatabase.SaveBoxScoreRunsCD(runs);
    globalDatabase.SaveMyDatabase();
    openPage();
    search();
    ASSERT_EQ(page->orphans.size(), 1u);
    EXPECT_EQ(page->orphans[0].type, QStringLiteral("Box Score"));
    EXPECT_EQ(status(), QStringLiteral("Found 1 orphan record — 1927: 1 Runs by inning"));
    Alerts::primeAnswer(1);
    press(QStringLiteral("removeAllOrphansButton"));
    ASSERT_EQ(Alerts::shown().size(), 1);
    EXPECT_TRUE(Alerts::shown()[0].question.informative.contains(QStringLiteral("1927: 1 Runs by inning")));
}

TEST_F(ValidationPageTest, SummaryCountsEachSeasonAndDetailFollowsTheSelection) {
    openPage();
    waitForSurvey();
    ASSERT_EQ(summary()->rowCount(), 2);
    EXPECT_EQ(summaryCell(0, 0), QStringLiteral("1927"));
    EXPECT_EQ(summaryCell(0, 1), QStringLiteral("4"));
    EXPECT_EQ(summaryCell(0, 6), QStringLiteral("4"));
    EXPECT_EQ(summaryCell(1, 0), QStringLiteral("Orphan"));
    summary()->selectRow(0);
    waitForSurvey();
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
    EXPECT_TRUE(shown(QStringLiteral("statusMessageLabel")));
    EXPECT_FALSE(shown(QStringLiteral("progressBar")));
    EXPECT_EQ(status(),
              QStringLiteral("Found 8 orphan records — 1927: 2 Player, 2 Hitting, 2 Pitching, 2 Box Score"));
    ASSERT_FALSE(page->orphans.empty());
    search(); // a second search replaces the findings
    const size_t found = page->orphans.size();
    EXPECT_EQ(found, 2u + 4u + 2u); // two players, four lines, two box-score rows

    Alerts::primeAnswer(0);
    removeOrphans();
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
    EXPECT_EQ(status(), QStringLiteral("Removed 8 records"));
}

TEST_F(ValidationPageTest, DeletedSeasonTakesAllItsRecords) {
    deleteRow(QStringLiteral("Season"), league.season->ID);
    openPage();
    search();
    Alerts::primeAnswer(0);
    removeOrphans();
    // No season left: the search refuses rather than call everything an orphan, and Remove, having
    // nothing found, searches again and says so again.
    EXPECT_EQ(rowsOf(QStringLiteral("Game")), 4u);
    ASSERT_EQ(Alerts::shown().size(), 2);
    for (const auto& alert : Alerts::shown())
        EXPECT_EQ(alert.kind, QStringLiteral("error"));
    EXPECT_EQ(status(), QStringLiteral("The orphan search stopped."));
}

TEST_F(ValidationPageTest, DeletedSeasonBesideAnotherTakesAllItsRecords) {
    TestLeague other(QStringLiteral("1928"));
    other.addTeam(QStringLiteral("Lakeside"), QStringLiteral("Herons"));
    storeTestLeague(other);
    deleteRow(QStringLiteral("Season"), league.season->ID);
    openPage();
    search();
    Alerts::primeAnswer(0);
    removeOrphans();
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
    removeOrphans();
    EXPECT_EQ(Alerts::shown().size(), 2);
    EXPECT_FALSE(managedContext->hasChanges());
    EXPECT_EQ(rowsOf(QStringLiteral("Player")), 8u);
}

// A damaged store: an orphan line, team, player and game each share their ID with a record that is
// kept, and game 2 has lost its season but keeps its lines. The removal takes exactly the four orphans.
TEST_F(ValidationPageTest, RemovalTakesTheOrphansItselfWhenIDsCollide) {
    const QString gone = QStringLiteral("GONE");
    const QString twinText = QStringLiteral("twin");
    auto line = std::make_shared<HitterGame>(*league.hitting[0]);
    line->row = nullptr;
    line->playerID = gone;
    globalDatabase.SaveHittingGameCD(line);
    auto team = std::make_shared<Team>(*league.teams[1]);
    team->row = nullptr;
    team->seasonID = gone;
    team->city = twinText;
    globalDatabase.SaveTeamCD(team);
    auto player = std::make_shared<Player>(*league.players[2]);
    player->row = nullptr;
    player->teamID = gone;
    player->lastName = twinText;
    globalDatabase.SavePlayerCD(player);
    const GamePtr unplayed = league.addGame(5, QDate(1927, 4, 20), league.teams[0], league.teams[3]);
    globalDatabase.SaveGameCD(unplayed);
    auto game = std::make_shared<Game>(*unplayed);
    game->row = nullptr;
    game->seasonID = gone;
    game->game_number = 6;
    globalDatabase.SaveGameCD(game);
    const QString seasonlessGameID = league.games[1]->ID;
    managedContext
        ->fetch(FetchRequest(QStringLiteral("Game")).where(keyEquals(QStringLiteral("id"), seasonlessGameID)))
        .front()
        ->setValue(QStringLiteral("season_id"), gone);
    globalDatabase.SaveMyDatabase();

    openPage();
    search();
    ASSERT_EQ(page->orphans.size(), 4u);
    Alerts::primeAnswer(0);
    removeOrphans();

    // The value of the one row holding the ID, or how many rows hold it when that is not one.
    const auto onlyRowValue = [this](const char* entity, const QString& id, const char* key) {
        const auto rows = rowsInFile(QString::fromLatin1(entity), QStringLiteral("id"), id);
        return rows.size() == 1 ? rows.front()->value(QString::fromLatin1(key)).toString()
                                : QStringLiteral("%1 rows").arg(rows.size());
    };
    EXPECT_EQ(onlyRowValue("HittingGame", line->ID, "player_id"), league.hitting[0]->playerID);
    EXPECT_EQ(onlyRowValue("Team", team->ID, "season_id"), league.season->ID);
    EXPECT_EQ(onlyRowValue("Player", player->ID, "last_name"), league.players[2]->lastName);
    EXPECT_EQ(onlyRowValue("Game", game->ID, "game_number"), QStringLiteral("5"));
    EXPECT_EQ(onlyRowValue("Game", seasonlessGameID, "season_id"), gone);
    EXPECT_EQ(rowsOf(QStringLiteral("Team")), league.teams.size());
    EXPECT_EQ(rowsOf(QStringLiteral("Player")), league.players.size());
    EXPECT_EQ(rowsOf(QStringLiteral("HittingGame")), league.hitting.size());
    EXPECT_EQ(rowsOf(QStringLiteral("PitchingGame")), league.pitching.size());
    EXPECT_EQ(rowsOf(QStringLiteral("Game")), league.games.size());
    // Nothing is left for another search to find.
    search();
    EXPECT_TRUE(page->orphans.empty());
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
        removeOrphans();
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

// What the status line says, and that Check and Remove stay where they were all along.
TEST_F(ValidationPageTest, StatusSaysWhatWasFoundAndRemovedAndTheButtonsStayPut) {
    struct Step {
        const char* name;
        std::function<void()> act;
        const char* status;
        size_t questions;
    };
    const Step steps[] = {
        {"search of a clean store", [this] { search(); }, "No orphans found", 0},
        {"remove on a clean store", [this] { removeOrphans(); }, "No orphans found", 0},
        {"search after a team went",
         [this] {
             deleteRow(QStringLiteral("Team"), league.teams[0]->ID);
             search();
         },
         "Found 8 orphan records — 1927: 2 Player, 2 Hitting, 2 Pitching, 2 Box Score", 0},
        {"removal", [this] { removeOrphans(); }, "Removed 8 records", 1},
        {"remove with nothing found, the store changed since",
         [this] {
             auto team = std::make_shared<Team>(*league.teams[1]);
             team->row = nullptr;
             team->seasonID = QStringLiteral("GONE");
             globalDatabase.SaveTeamCD(team);
             globalDatabase.SaveMyDatabase();
             removeOrphans();
         },
         "Removed 1 record", 1},
    };
    openPage();
    const QRect check = placeOf("checkForOrphansButton");
    const QRect remove = placeOf("removeAllOrphansButton");
    for (const Step& step : steps) {
        Alerts::clearScript();
        Alerts::primeAnswer(0);
        step.act();
        EXPECT_EQ(status(), QString::fromUtf8(step.status)) << step.name;
        EXPECT_TRUE(shown(QStringLiteral("statusMessageLabel"))) << step.name;
        EXPECT_EQ(Alerts::shown().size(), step.questions) << step.name;
        EXPECT_EQ(placeOf("checkForOrphansButton"), check) << step.name;
        EXPECT_EQ(placeOf("removeAllOrphansButton"), remove) << step.name;
    }
}

} // namespace
