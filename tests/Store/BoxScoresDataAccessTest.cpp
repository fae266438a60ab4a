/*
 * Checks the store operations on box-score rows and box-score runs rows: saving them, retrieving a
 * game's or a season's rows, deleting by line, player or game, writing dirty records back, and
 * moving a player's row to another game. Retrieval keeps app-wide lists in step: loadedBoxScores
 * and boxScoresCD hold records and their rows at matching positions, and allBoxScoreRuns,
 * boxScoreRunsCD and currentBoxScoreRuns do the same for runs. Tests store rows in the Box Score
 * page's order, save, and compare the lists with rowsInFile, which reads only what reached the
 * file. Failure tests make one fetch or save fail, capture standard output, and check the single
 * printed line and what stays pending.
 */
#include "CaseNames.h"
#include "StoreFixture.h"

#include <algorithm>
#include <functional>

using testing::internal::CaptureStdout;
using testing::internal::GetCapturedStdout;

namespace {

// Two seasons and two games, so the season list and the game retrieval can each be shown to filter
// by their own key.
const QString kSeason1 = QStringLiteral("S-1927");
const QString kSeason2 = QStringLiteral("S-1961");
const QString kGame1 = QStringLiteral("G-1");
const QString kGame2 = QStringLiteral("G-2");
// The team of every record makeBoxScore builds, unless a test changes teamID before storing the
// record.
const QString kTeam = QStringLiteral("T-A");
// The first player has both a batting and a pitching row in game 1. The line-delete cases tell
// these two rows apart by the pitcher flag.
const QString kRuth = QStringLiteral("P-RUTH");
const QString kGehrig = QStringLiteral("P-GEHRIG");
const QString kHoyt = QStringLiteral("P-HOYT");

// Builds a record carrying every value a retrieval reads back; position is P or RF, following the
// pitcher flag. Nothing is stored until SaveBoxScoreCD or addBoxScore runs.
BoxScorePtr makeBoxScore(const QString& seasonID, const QString& gameID, const QString& playerID,
                         qint64 order, bool pitcher) {
    auto boxScore = std::make_shared<BoxScore>();
    boxScore->seasonID = seasonID;
    boxScore->gameID = gameID;
    boxScore->teamID = kTeam;
    boxScore->playerID = playerID;
    boxScore->position = pitcher ? QStringLiteral("P") : QStringLiteral("RF");
    boxScore->order_number = order;
    boxScore->pitcher_flag = pitcher;
    return boxScore;
}

// Runs of season 1 for gameID: the given home line, a fixed visitor line and 9 innings. Like
// makeBoxScore, it stores nothing by itself.
BoxScoreRunsPtr makeRuns(const QString& gameID, const QString& home) {
    auto runs = std::make_shared<BoxScoreRuns>();
    runs->seasonID = kSeason1;
    runs->gameID = gameID;
    runs->home_runs = home;
    runs->visitor_runs = QStringLiteral("0 0 1  0 0 0  0 0 0");
    runs->innings = 9;
    return runs;
}

// The IDs of the records in the app-wide loadedBoxScores, in list order, for comparing the order a
// retrieval produced.
std::vector<QString> loadedBoxScoreIDs() {
    std::vector<QString> ids;
    for (const BoxScorePtr& boxScore : loadedBoxScores)
        ids.push_back(boxScore->ID);
    return ids;
}

std::vector<QString> idsOf(const std::vector<BoxScorePtr>& boxScores) {
    std::vector<QString> ids;
    for (const BoxScorePtr& boxScore : boxScores)
        ids.push_back(boxScore->ID);
    return ids;
}

// The game each loaded runs row belongs to. The boxscore_id column holds the game's ID, which is
// why tests look runs rows up by kGame1 through it.
std::vector<QString> runsRowGameIDs() {
    std::vector<QString> ids;
    for (const ManagedObjectPtr& row : boxScoreRunsCD)
        ids.push_back(row->stringValue(QStringLiteral("boxscore_id")));
    return ids;
}

} // namespace

class BoxScoresDataAccess : public StoreFixture {
protected:
    // Stores a row the way the Box Score page does: the record into the list, then the row.
    BoxScorePtr addBoxScore(const BoxScorePtr& boxScore) {
        // The record goes into the list first because SaveBoxScoreCD leaves loadedBoxScores alone
        // (see SavedRowReadsBackWithItsNineValues). After each call the list holds every added
        // record in the order it was added.
        loadedBoxScores.push_back(boxScore);
        db.SaveBoxScoreCD(boxScore);
        return boxScore;
    }

    // Game 1 of season 1, inserted pitching row first: Ruth bats 3rd and pitches 1st, Gehrig bats
    // 4th, Hoyt pitches 2nd; Ruth also has a batting row in game 2 of season 2.
    struct Fixture {
        BoxScorePtr ruthPitching, gehrigBatting, ruthBatting, hoytPitching, ruthOtherSeason;
    };
    // Rows are inserted out of their listed order: a pitcher first, and order 4 before order 3. A
    // retrieval that simply returned insertion order would therefore fail the order tests. The
    // single save sends all five rows to the file, and loadedBoxScores ends up holding five
    // records.
    Fixture addGameRows() {
        Fixture f;
        f.ruthPitching = addBoxScore(makeBoxScore(kSeason1, kGame1, kRuth, 1, true));
        f.gehrigBatting = addBoxScore(makeBoxScore(kSeason1, kGame1, kGehrig, 4, false));
        f.ruthBatting = addBoxScore(makeBoxScore(kSeason1, kGame1, kRuth, 3, false));
        f.hoytPitching = addBoxScore(makeBoxScore(kSeason1, kGame1, kHoyt, 2, true));
        f.ruthOtherSeason = addBoxScore(makeBoxScore(kSeason2, kGame2, kRuth, 3, false));
        db.SaveMyDatabase();
        return f;
    }

    // The IDs of the box-score rows that reached the file, sorted, so deletions are compared as
    // sets and not by order.
    std::vector<QString> boxScoreIDsInFile() const {
        std::vector<QString> ids;
        for (const ManagedObjectPtr& row : rowsInFile(QStringLiteral("BoxScore")))
            ids.push_back(row->stringValue(QStringLiteral("id")));
        std::sort(ids.begin(), ids.end());
        return ids;
    }

    // Sorts its own copy, so an expected list built in any order can be compared with
    // boxScoreIDsInFile.
    static std::vector<QString> sortedIDs(std::vector<QString> ids) {
        std::sort(ids.begin(), ids.end());
        return ids;
    }
};

TEST_F(BoxScoresDataAccess, SavedRowReadsBackWithItsNineValues) {
    auto boxScore = makeBoxScore(kSeason1, kGame1, kRuth, 3, true);
    // A substitute flag, a compound position and a dirty mark are set, so the read-back shows
    // which values are stored. All of them come back except dirty_flag, which is read as false.
    boxScore->substitute_flag = true;
    boxScore->position = QStringLiteral("PH-RF");
    boxScore->dirty_flag = true;
    db.SaveBoxScoreCD(boxScore);
    // SaveBoxScoreCD ties the record to the row it has just appended to boxScoresCD.
    EXPECT_EQ(boxScore->row, boxScoresCD.back());
    EXPECT_TRUE(loadedBoxScores.empty()); // the caller appends the record
    db.SaveMyDatabase();

    // Retrieval builds loadedBoxScores anew from the rows. The record read back is therefore a new
    // one, tied to boxScoresCD[0].
    db.RetrieveBoxScoresCD(kGame1);
    ASSERT_EQ(loadedBoxScores.size(), 1u);
    const BoxScorePtr& read = loadedBoxScores[0];
    EXPECT_EQ(read->row, boxScoresCD[0]);
    EXPECT_EQ(read->ID, boxScore->ID);
    EXPECT_EQ(read->seasonID, kSeason1);
    EXPECT_EQ(read->gameID, kGame1);
    EXPECT_EQ(read->teamID, kTeam);
    EXPECT_EQ(read->playerID, kRuth);
    EXPECT_EQ(read->position, QStringLiteral("PH-RF"));
    EXPECT_EQ(read->order_number, 3);
    EXPECT_TRUE(read->pitcher_flag);
    EXPECT_TRUE(read->substitute_flag);
    EXPECT_FALSE(read->dirty_flag);
    // Exactly one row in the file carries the ID.
    EXPECT_EQ(rowsInFile(QStringLiteral("BoxScore"), QStringLiteral("id"), boxScore->ID).size(), 1u);
}

TEST_F(BoxScoresDataAccess, GameRowsComeBattingFirstThenPitchingEachByOrder) {
    const Fixture f = addGameRows();
    db.RetrieveBoxScoresCD(kGame1);
    // Batting rows come first (orders 3, 4), then pitching rows (orders 1, 2), although they were
    // inserted as pitcher 1, batter 4, batter 3, pitcher 2. Game 2's row is left out.
    EXPECT_EQ(loadedBoxScoreIDs(), (std::vector<QString>{f.ruthBatting->ID, f.gehrigBatting->ID,
                                                         f.ruthPitching->ID, f.hoytPitching->ID}));
    ASSERT_EQ(boxScoresCD.size(), 4u);
    // Record i is tied to row i. UpdateDirtyBoxScoresCD matches rowless records to rows by this
    // position.
    for (std::size_t i = 0; i < boxScoresCD.size(); ++i)
        EXPECT_EQ(loadedBoxScores[i]->row, boxScoresCD[i]);

    // A game without rows empties both lists instead of keeping the previous game's entries.
    db.RetrieveBoxScoresCD(QStringLiteral("G-without-rows"));
    EXPECT_TRUE(boxScoresCD.empty());
    EXPECT_TRUE(loadedBoxScores.empty());
}

TEST_F(BoxScoresDataAccess, SeasonListLeavesTheAppWideListsAlone) {
    const Fixture f = addGameRows();
    // Game 2 is loaded first, so the app-wide lists hold something that the season query must
    // leave untouched.
    db.RetrieveBoxScoresCD(kGame2);
    const auto recordsBefore = loadedBoxScores;
    const auto rowsBefore = boxScoresCD;

    EXPECT_EQ(idsOf(db.RetrieveBoxScoresCoreData(kSeason1)),
              (std::vector<QString>{f.ruthBatting->ID, f.gehrigBatting->ID, f.ruthPitching->ID,
                                    f.hoytPitching->ID}));
    EXPECT_EQ(idsOf(db.RetrieveBoxScoresCoreData(kSeason2)), std::vector<QString>{f.ruthOtherSeason->ID});
    CaptureStdout();
    // An unknown season is not treated as a failure: the result is empty and nothing is printed.
    EXPECT_TRUE(db.RetrieveBoxScoresCoreData(QStringLiteral("S-none")).empty());
    EXPECT_EQ(GetCapturedStdout(), "");
    EXPECT_EQ(loadedBoxScores, recordsBefore);
    EXPECT_EQ(boxScoresCD, rowsBefore);
}

// Every fetching operation of box-score and runs rows: its console line, and what it leaves behind.
struct FailedFetchCase {
    const char* name;
    // Runs one operation on the fixture's store after a fetch has been made to fail.
    std::function<void(myCoreData&)> operation;
    std::string expectedStart;
};

// googletest finds this overload through argument-dependent lookup and prints the case by its name
// instead of its bytes.
void PrintTo(const FailedFetchCase& c, std::ostream* os) {
    *os << c.name;
}

class BoxScoresFailedFetch : public BoxScoresDataAccess,
                             public testing::WithParamInterface<FailedFetchCase> {};

TEST_P(BoxScoresFailedFetch, PrintsOneLineAndChangesNothingStored) {
    addGameRows();
    // A saved runs row of game 1 exists as well, so the runs operations have a row that their
    // fetch would have found.
    db.SaveBoxScoreRunsCD(makeRuns(kGame1, QStringLiteral("1 0 0  0 0 0  0 0 0")));
    db.SaveMyDatabase();
    // Only the next fetch fails. The checks then hold that each operation, with that fetch failed,
    // prints one line, leaves no pending change and leaves all five box-score rows in the file.
    managedContext->failNextFetches(1);
    CaptureStdout();
    GetParam().operation(db);
    const std::string console = GetCapturedStdout();
    EXPECT_EQ(console.rfind(GetParam().expectedStart, 0), 0u) << console;
    EXPECT_EQ(std::count(console.begin(), console.end(), '\n'), 1);
    EXPECT_FALSE(managedContext->hasChanges());
    EXPECT_EQ(rowsInFile(QStringLiteral("BoxScore")).size(), 5u);
}

INSTANTIATE_TEST_SUITE_P(
    Operations, BoxScoresFailedFetch,
    testing::Values(
        FailedFetchCase{"RetrieveGame", [](myCoreData& d) { d.RetrieveBoxScoresCD(kGame1); },
                        "RetrieveBoxScoresCD(game_id:)  Could not fetch Games: "},
        FailedFetchCase{"SeasonList",
                        [](myCoreData& d) { EXPECT_TRUE(d.RetrieveBoxScoresCoreData(kSeason1).empty()); },
                        "RetrieveBoxScoresCoreData(season_id:)  Could not fetch Games: "},
        FailedFetchCase{
            "DeleteForLine", [](myCoreData& d) { d.DeleteBoxScoreForDeletedPlayerGameCD(kRuth, kGame1, 0); },
            "DeleteBoxScoreForDeletedPlayerGameCD(player_id:game_id:pitcher_flag:)  Could not fetch "
            "Games: "},
        FailedFetchCase{"RemovePlayer", [](myCoreData& d) { d.RemovePlayerBoxScoresCD(kRuth); },
                        "RemovePlayerBoxScoresCD(player_id:)  Could not fetch Games: "},
        FailedFetchCase{"DeleteGame", [](myCoreData& d) { d.DeleteBoxScoresCD(kGame1); },
                        "Could not remove Game "},
        FailedFetchCase{"RetrieveAllRuns", [](myCoreData& d) { d.RetrieveAllBoxScoreRunsCD(); },
                        "RetrieveAllBoxScoreRunsCD()  Could not fetch BoxScoreRuns: "},
        FailedFetchCase{"RetrieveGameRuns", [](myCoreData& d) { d.RetrieveBoxScoreRunsCD(kGame1); },
                        "RetrieveBoxScoreRunsCD(boxscore_id:)  Could not fetch BoxScoreRuns: "}),
    [](const testing::TestParamInfo<FailedFetchCase>& info) { return std::string(info.param.name); });

TEST_F(BoxScoresDataAccess, FailedRetrievalKeepsRowsAndRebuildsRecords) {
    addGameRows();
    // Game 2's single record is loaded and marked dirty. The failed retrieval of game 1 keeps game
    // 2's row in boxScoresCD and builds a fresh record from it. So the old pointer and the dirty
    // mark are gone, while the ID stays.
    db.RetrieveBoxScoresCD(kGame2);
    const BoxScorePtr before = loadedBoxScores.at(0);
    before->dirty_flag = true;
    managedContext->failNextFetches(1);
    CaptureStdout();
    db.RetrieveBoxScoresCD(kGame1);
    GetCapturedStdout();
    ASSERT_EQ(loadedBoxScores.size(), 1u);
    EXPECT_NE(loadedBoxScores[0], before);
    EXPECT_EQ(loadedBoxScores[0]->ID, before->ID);
    EXPECT_FALSE(loadedBoxScores[0]->dirty_flag);
}

// pitcherFlag picks the line: 0 is the batting row and 1 the pitching row. The two bools say which
// of the first player's game-1 rows must be gone from the file.
struct LineDeleteCase {
    const char* name;
    QString playerID;
    QString gameID;
    qint64 pitcherFlag;
    bool ruthBattingGoes;
    bool ruthPitchingGoes;
};

void PrintTo(const LineDeleteCase& c, std::ostream* os) {
    *os << c.name;
}

class BoxScoresLineDelete : public BoxScoresDataAccess, public testing::WithParamInterface<LineDeleteCase> {};

TEST_P(BoxScoresLineDelete, DeletesOnlyTheLinesRowAndSavesWhenOneWent) {
    const Fixture f = addGameRows();
    // Game 1 is loaded first, so the test can show that the deletion leaves both app-wide lists as
    // they were.
    db.RetrieveBoxScoresCD(kGame1);
    const auto listBefore = loadedBoxScores;
    db.DeleteBoxScoreForDeletedPlayerGameCD(GetParam().playerID, GetParam().gameID, GetParam().pitcherFlag);

    // No change is left pending: wherever a row was deleted, the deletion was also saved.
    EXPECT_FALSE(managedContext->hasChanges());
    // The other two players' rows and the other-season row stay in every case. The first player's
    // game-1 rows are added to the expected set unless the case deletes them.
    std::vector<QString> expected = {f.gehrigBatting->ID, f.hoytPitching->ID, f.ruthOtherSeason->ID};
    if (!GetParam().ruthBattingGoes)
        expected.push_back(f.ruthBatting->ID);
    if (!GetParam().ruthPitchingGoes)
        expected.push_back(f.ruthPitching->ID);
    EXPECT_EQ(boxScoreIDsInFile(), sortedIDs(expected));
    EXPECT_EQ(loadedBoxScores, listBefore); // until the next retrieval
    // boxScoresCD keeps all four entries, including a row that was just deleted.
    EXPECT_EQ(boxScoresCD.size(), 4u);
}

INSTANTIATE_TEST_SUITE_P(
    Lines, BoxScoresLineDelete,
    testing::Values(LineDeleteCase{"HittingLine", kRuth, kGame1, 0, true, false},
                    LineDeleteCase{"PitchingLine", kRuth, kGame1, 1, false, true},
                    LineDeleteCase{"OtherGame", kRuth, QStringLiteral("G-other"), 0, false, false},
                    LineDeleteCase{"FlagNeitherZeroNorOne", kRuth, kGame1, 2, false, false}),
    [](const testing::TestParamInfo<LineDeleteCase>& info) { return std::string(info.param.name); });

TEST_F(BoxScoresDataAccess, DeletesThatMatchNothingDoNotSave) {
    addGameRows();
    // This row is left unsaved, so the test can see whether a delete that matched nothing saved
    // anyway. The change stays pending and the file still holds five rows.
    addBoxScore(makeBoxScore(kSeason1, kGame2, kGehrig, 5, false)); // pending, unsaved
    CaptureStdout();
    // This player has only a pitching row in game 1, so flag 0 finds nothing.
    db.DeleteBoxScoreForDeletedPlayerGameCD(kHoyt, kGame1, 0);
    db.RemovePlayerBoxScoresCD(QStringLiteral("P-nobody"));
    EXPECT_EQ(GetCapturedStdout(), "");
    EXPECT_TRUE(managedContext->hasChanges());
    EXPECT_EQ(rowsInFile(QStringLiteral("BoxScore")).size(), 5u);
}

TEST_F(BoxScoresDataAccess, RemovingAPlayerDeletesHisRowsOfEverySeasonAndSaves) {
    const Fixture f = addGameRows();
    // The player's three rows (two in season 1, one in season 2) go in one call and are saved. The
    // app-wide list still holds all five records.
    db.RemovePlayerBoxScoresCD(kRuth);
    EXPECT_FALSE(managedContext->hasChanges());
    EXPECT_EQ(boxScoreIDsInFile(), sortedIDs({f.gehrigBatting->ID, f.hoytPitching->ID}));
    EXPECT_EQ(loadedBoxScores.size(), 5u);
}

// All of a player's rows go with a single save: a failed save leaves every deletion pending together.
TEST_F(BoxScoresDataAccess, FailedSaveOfARemovalIsReportedOnceAndKeptPending) {
    const Fixture f = addGameRows();
    // The removal's one save fails. The failure is reported once and the three deletions stay
    // pending.
    managedContext->failNextSaves(1);
    CaptureStdout();
    db.RemovePlayerBoxScoresCD(kRuth);
    expectSaveFailureTold(GetCapturedStdout());
    EXPECT_TRUE(managedContext->hasChanges());
    EXPECT_EQ(rowsInFile(QStringLiteral("BoxScore")).size(), 5u);
    // The pending deletions already hide the rows from a season fetch, although the file still
    // holds them.
    EXPECT_EQ(idsOf(db.RetrieveBoxScoresCoreData(kSeason1)),
              (std::vector<QString>{f.gehrigBatting->ID, f.hoytPitching->ID}));
    db.SaveMyDatabase();
    EXPECT_EQ(rowsInFile(QStringLiteral("BoxScore")).size(), 2u);
}

TEST_F(BoxScoresDataAccess, FailedSaveOfALineDeleteIsReported) {
    addGameRows();
    // The single-line delete saves as well, so a failed save is reported and its deletion stays
    // pending.
    managedContext->failNextSaves(1);
    CaptureStdout();
    db.DeleteBoxScoreForDeletedPlayerGameCD(kRuth, kGame1, 1);
    expectSaveFailureTold(GetCapturedStdout());
    EXPECT_TRUE(managedContext->hasChanges());
}

TEST_F(BoxScoresDataAccess, DeletingAGamesRowsWaitsForTheNextSave) {
    const Fixture f = addGameRows();
    // Unlike the line and player deletes, this one does not save. The file and loadedBoxScores
    // keep all five until SaveMyDatabase runs.
    db.DeleteBoxScoresCD(kGame1);
    EXPECT_TRUE(managedContext->hasChanges());
    EXPECT_EQ(rowsInFile(QStringLiteral("BoxScore")).size(), 5u);
    EXPECT_EQ(loadedBoxScores.size(), 5u);
    db.SaveMyDatabase();
    EXPECT_EQ(boxScoreIDsInFile(), std::vector<QString>{f.ruthOtherSeason->ID});
}

TEST_F(BoxScoresDataAccess, UpdateWritesOnlyDirtyRecordsIntoTheirOwnRows) {
    const Fixture f = addGameRows();
    db.RetrieveBoxScoresCD(kGame1);
    // With no record marked dirty, the write-back changes nothing.
    db.UpdateDirtyBoxScoresCD();
    EXPECT_FALSE(managedContext->hasChanges());

    // The page re-orders its records; each must still land in its own row.
    std::swap(loadedBoxScores[0], loadedBoxScores[1]);
    // After the swap, position 0 holds this record, but boxScoresCD[0] is the other player's row.
    // Each record must be written through its own row handle, as the file checks below show.
    loadedBoxScores[0]->order_number = 1; // Gehrig
    loadedBoxScores[0]->dirty_flag = true;
    loadedBoxScores[1]->order_number = 2; // Ruth, not marked: stays stored as 3
    // Every record comes out with dirty_flag false, whether it was marked or not.
    db.UpdateDirtyBoxScoresCD();
    for (const BoxScorePtr& boxScore : loadedBoxScores)
        EXPECT_FALSE(boxScore->dirty_flag);
    db.SaveMyDatabase();
    const auto gehrig = rowsInFile(QStringLiteral("BoxScore"), QStringLiteral("id"), f.gehrigBatting->ID);
    const auto ruth = rowsInFile(QStringLiteral("BoxScore"), QStringLiteral("id"), f.ruthBatting->ID);
    ASSERT_EQ(gehrig.size(), 1u);
    ASSERT_EQ(ruth.size(), 1u);
    EXPECT_EQ(gehrig[0]->intValue(QStringLiteral("order")), 1);
    EXPECT_EQ(gehrig[0]->stringValue(QStringLiteral("player_id")), kGehrig);
    // The unmarked change to 2 is not written, so this row keeps order 3.
    EXPECT_EQ(ruth[0]->intValue(QStringLiteral("order")), 3);
}

TEST_F(BoxScoresDataAccess, DirtyRecordWithoutRowTakesOnlyAnUnownedRow) {
    addGameRows();
    // Game 2 loads one record and one row into boxScoresCD.
    db.RetrieveBoxScoresCD(kGame2);
    // A rowless, dirty record for another player. It is placed where boxScoresCD[0] is the loaded
    // player's row, and the steps below show when the write-back may tie it to that row.
    auto orphan = makeBoxScore(kSeason2, kGame2, kGehrig, 9, false);
    orphan->dirty_flag = true;

    // Position 0's row belongs to the loaded record there: nothing to write into, the mark stays.
    loadedBoxScores.push_back(orphan);
    std::swap(loadedBoxScores[0], loadedBoxScores[1]);
    db.UpdateDirtyBoxScoresCD();
    EXPECT_FALSE(managedContext->hasChanges());
    EXPECT_TRUE(orphan->dirty_flag);

    // Dropping that record from the list does not hand its row over: the row still holds Ruth's
    // entry, which the orphan must not overwrite.
    const BoxScorePtr ruth = loadedBoxScores[1];
    loadedBoxScores.pop_back();
    db.UpdateDirtyBoxScoresCD();
    EXPECT_FALSE(managedContext->hasChanges());
    EXPECT_TRUE(orphan->dirty_flag);
    EXPECT_EQ(orphan->row, nullptr);

    // A rowless record of the row's own entry (a copy of Ruth's) takes the free row.
    auto copy = std::make_shared<BoxScore>(*ruth);
    copy->row = nullptr;
    copy->order_number = 5;
    copy->dirty_flag = true;
    loadedBoxScores[0] = copy;
    db.UpdateDirtyBoxScoresCD();
    EXPECT_FALSE(copy->dirty_flag);
    EXPECT_EQ(copy->row, boxScoresCD[0]);
    EXPECT_EQ(boxScoresCD[0]->intValue(QStringLiteral("order")), 5);
}

// ---- a row that follows its line to another game ------------------------------------------------

namespace {
using CaseNames::PrintTo;
// orderBefore is the player's number in game 1. orderAfter is the number the move must give him
// among his team's rows of the same kind in game 2.
struct JoiningRowCase {
    const char* name;
    QString team;
    bool pitcher;
    qint64 orderBefore;
    qint64 orderAfter; // in the game it joins
};
} // namespace

class BoxScoreRowJoiningAGame : public BoxScoresDataAccess,
                                public testing::WithParamInterface<JoiningRowCase> {};

// Game 2 holds the home team's nine batters and three pitchers with a gap (1, 2, 5), and the visitors'
// lineup; the moving player's row in game 1 bears number 1, which game 2's leadoff man already has.
TEST_P(BoxScoreRowJoiningAGame, TakesTheNumberAfterTheHighestOfItsTeamsRowsOfThatKind) {
    const JoiningRowCase& c = GetParam();
    const auto add = [&](const QString& game, const QString& team, const QString& player, qint64 order,
                         bool pitcher) {
        BoxScorePtr row = makeBoxScore(kSeason1, game, player, order, pitcher);
        // teamID is set before addBoxScore because addBoxScore stores the row immediately.
        row->teamID = team;
        return addBoxScore(row);
    };
    // Home batters number 1 to 9, home pitchers 1, 2 and 5, and visiting batters 1 to 4. Each
    // case's expected number depends only on rows of the moving player's team and kind.
    for (int order = 1; order <= 9; ++order)
        add(kGame2, kTeam, QStringLiteral("P-HOME-BAT%1").arg(order), order, false);
    for (int order : {1, 2, 5})
        add(kGame2, kTeam, QStringLiteral("P-HOME-PITCH%1").arg(order), order, true);
    for (int order = 1; order <= 4; ++order)
        add(kGame2, QStringLiteral("T-V"), QStringLiteral("P-VISIT%1").arg(order), order, false);
    add(kGame1, c.team, kRuth, c.orderBefore, c.pitcher);
    db.SaveMyDatabase();

    // The flag picks which of his rows moves, 1 for pitching and 0 for batting, and the call
    // reports success.
    EXPECT_TRUE(db.MoveBoxScoreRowsCD(kRuth, kGame1, kGame2, c.pitcher ? 1 : 0));
    db.SaveMyDatabase();
    const auto rows = rowsInFile(QStringLiteral("BoxScore"), QStringLiteral("player_id"), kRuth);
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0]->stringValue(QStringLiteral("game_id")), kGame2);
    EXPECT_EQ(rows[0]->intValue(QStringLiteral("order")), c.orderAfter);

    // The game's order lists him last of his team's rows of that kind.
    db.RetrieveBoxScoresCD(kGame2);
    BoxScorePtr lastOfKind;
    for (const BoxScorePtr& row : loadedBoxScores)
        if (row->teamID == c.team && row->pitcher_flag == c.pitcher)
            lastOfKind = row;
    ASSERT_NE(lastOfKind, nullptr);
    EXPECT_EQ(lastOfKind->playerID, kRuth);
}

INSTANTIATE_TEST_SUITE_P(
    Rows, BoxScoreRowJoiningAGame,
    testing::Values(JoiningRowCase{"BatterAfterTheNinth", kTeam, false, 1, 10},
                    JoiningRowCase{"PitcherAfterTheHighestNotTheCount", kTeam, true, 1, 6},
                    JoiningRowCase{"VisitorAfterHisOwnTeam", QStringLiteral("T-V"), false, 1, 5},
                    JoiningRowCase{"FirstOfATeamWithoutRowsThere", QStringLiteral("T-NEW"), true, 7, 1}),
    [](const auto& info) { return std::string(info.param.name); });

using BoxScoreRunsDataAccess = StoreFixture;

TEST_F(BoxScoreRunsDataAccess, GameWithoutRunsGivesAFreshUndefinedRecord) {
    const BoxScoreRunsPtr before = currentBoxScoreRuns;
    // Without a runs row for the game, retrieval empties boxScoreRunsCD. It replaces
    // currentBoxScoreRuns with a new record holding kUndefined, a nine-inning line of zeros, 0
    // innings and no row.
    db.RetrieveBoxScoreRunsCD(kGame1);
    EXPECT_TRUE(boxScoreRunsCD.empty());
    EXPECT_NE(currentBoxScoreRuns, before);
    EXPECT_EQ(currentBoxScoreRuns->gameID, kUndefined);
    EXPECT_EQ(currentBoxScoreRuns->home_runs, QStringLiteral("0 0 0  0 0 0  0 0 0"));
    EXPECT_EQ(currentBoxScoreRuns->innings, 0);
    EXPECT_EQ(currentBoxScoreRuns->row, nullptr);
}

TEST_F(BoxScoreRunsDataAccess, SavedRunsReadBackWithTheirSixValues) {
    // A home line with a tenth inning value, plus innings 10, shows that both are stored exactly
    // as given.
    const auto runs = makeRuns(kGame1, QStringLiteral("1 0 2  0 0 0  0 0 1  1"));
    runs->innings = 10;
    db.SaveBoxScoreRunsCD(runs);
    EXPECT_EQ(runs->row, boxScoreRunsCD.back());
    db.SaveMyDatabase();

    db.RetrieveBoxScoreRunsCD(kGame1);
    ASSERT_EQ(boxScoreRunsCD.size(), 1u);
    const BoxScoreRuns& read = *currentBoxScoreRuns;
    EXPECT_EQ(read.row, boxScoreRunsCD[0]);
    EXPECT_EQ(read.ID, runs->ID);
    EXPECT_EQ(read.seasonID, kSeason1);
    EXPECT_EQ(read.gameID, kGame1);
    EXPECT_EQ(read.home_runs, QStringLiteral("1 0 2  0 0 0  0 0 1  1"));
    EXPECT_EQ(read.visitor_runs, QStringLiteral("0 0 1  0 0 0  0 0 0"));
    EXPECT_EQ(read.innings, 10);
}

TEST_F(BoxScoreRunsDataAccess, UpdateKeepsTheRowsIDAndWritesNothingWithoutRows) {
    db.SaveBoxScoreRunsCD(makeRuns(kGame1, QStringLiteral("1 0 0  0 0 0  0 0 0")));
    db.SaveMyDatabase();
    db.RetrieveBoxScoreRunsCD(kGame1);
    const QString storedID = currentBoxScoreRuns->ID;
    currentBoxScoreRuns->home_runs = QStringLiteral("3 0 0  0 0 0  0 0 0");
    db.UpdateBoxScoreRunsCD();
    db.SaveMyDatabase();
    const auto rows = rowsInFile(QStringLiteral("BoxScoreRuns"));
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0]->stringValue(QStringLiteral("id")), storedID);
    EXPECT_EQ(rows[0]->stringValue(QStringLiteral("home_runs")), QStringLiteral("3 0 0  0 0 0  0 0 0"));

    // Game 2 has no runs, so boxScoreRunsCD is empty afterwards and there is no row to write into,
    // whatever ID the record claims.
    db.RetrieveBoxScoreRunsCD(kGame2);
    currentBoxScoreRuns->ID = storedID; // even a record claiming the ID finds no loaded row
    db.UpdateBoxScoreRunsCD();
    EXPECT_FALSE(managedContext->hasChanges());
}

// With two games' runs loaded, the write-back goes to the shown game's row, not the first one.
TEST_F(BoxScoreRunsDataAccess, UpdateWritesTheCurrentRecordIntoItsOwnRow) {
    db.SaveBoxScoreRunsCD(makeRuns(kGame1, QStringLiteral("1 0 0  0 0 0  0 0 0")));
    db.SaveBoxScoreRunsCD(makeRuns(kGame2, QStringLiteral("2 0 0  0 0 0  0 0 0")));
    db.SaveMyDatabase();
    db.RetrieveAllBoxScoreRunsCD();
    ASSERT_EQ(runsRowGameIDs(), (std::vector<QString>{kGame1, kGame2}));

    // The current record is the second loaded one, tied to boxScoreRunsCD[1]. Writing it must not
    // touch game 1's row at index 0.
    currentBoxScoreRuns = allBoxScoreRuns[1];
    currentBoxScoreRuns->home_runs = QStringLiteral("5 0 0  0 0 0  0 0 0");
    db.UpdateBoxScoreRunsCD();
    // A copy without a row handle is found by its ID among the loaded rows.
    auto copy = std::make_shared<BoxScoreRuns>(*allBoxScoreRuns[1]);
    copy->row = nullptr;
    copy->innings = 11;
    currentBoxScoreRuns = copy;
    db.UpdateBoxScoreRunsCD();
    db.SaveMyDatabase();

    const auto first = rowsInFile(QStringLiteral("BoxScoreRuns"), QStringLiteral("boxscore_id"), kGame1);
    const auto second = rowsInFile(QStringLiteral("BoxScoreRuns"), QStringLiteral("boxscore_id"), kGame2);
    ASSERT_EQ(first.size(), 1u);
    ASSERT_EQ(second.size(), 1u);
    EXPECT_EQ(first[0]->stringValue(QStringLiteral("home_runs")), QStringLiteral("1 0 0  0 0 0  0 0 0"));
    EXPECT_EQ(first[0]->intValue(QStringLiteral("innings")), 9);
    EXPECT_EQ(second[0]->stringValue(QStringLiteral("home_runs")), QStringLiteral("5 0 0  0 0 0  0 0 0"));
    EXPECT_EQ(second[0]->intValue(QStringLiteral("innings")), 11);
}

TEST_F(BoxScoreRunsDataAccess, NewRunsOfAGameAppendedAfterAnotherGamesRowAreWrittenToTheNewRow) {
    db.SaveBoxScoreRunsCD(makeRuns(kGame1, QStringLiteral("1 0 0  0 0 0  0 0 0")));
    // Game 1's unsaved runs are loaded. SaveBoxScoreRunsCD then appends game 2's row after them
    // and ties the new current record to it. The write-back goes to that row at index 1, and game
    // 1's row keeps its line.
    db.RetrieveBoxScoreRunsCD(kGame1);
    currentBoxScoreRuns = makeRuns(kGame2, QStringLiteral("0 0 0  0 0 0  0 0 0"));
    db.SaveBoxScoreRunsCD(currentBoxScoreRuns);
    currentBoxScoreRuns->home_runs = QStringLiteral("7 0 0  0 0 0  0 0 0");
    db.UpdateBoxScoreRunsCD();
    EXPECT_EQ(boxScoreRunsCD[0]->stringValue(QStringLiteral("home_runs")),
              QStringLiteral("1 0 0  0 0 0  0 0 0"));
    EXPECT_EQ(boxScoreRunsCD[1]->stringValue(QStringLiteral("home_runs")),
              QStringLiteral("7 0 0  0 0 0  0 0 0"));
}

TEST_F(BoxScoreRunsDataAccess, DeleteRemovesEveryRowOfTheGameLoadedOrNotAndSaves) {
    db.SaveBoxScoreRunsCD(makeRuns(kGame1, QStringLiteral("1 0 0  0 0 0  0 0 0")));
    db.SaveBoxScoreRunsCD(makeRuns(kGame2, QStringLiteral("2 0 0  0 0 0  0 0 0")));
    // Game 1 has two runs rows, so the delete is shown to take every row of the game, not only the
    // first.
    db.SaveBoxScoreRunsCD(makeRuns(kGame1, QStringLiteral("3 0 0  0 0 0  0 0 0")));
    db.SaveBoxScoreRunsCD(makeRuns(QStringLiteral("G-3"), QStringLiteral("4 0 0  0 0 0  0 0 0")));
    db.SaveMyDatabase();
    db.RetrieveAllBoxScoreRunsCD();
    // Kept so the test can show the delete leaves currentBoxScoreRuns pointing at the same record.
    const BoxScoreRunsPtr current = currentBoxScoreRuns;

    // Game 1's rows leave boxScoreRunsCD and their records leave allBoxScoreRuns, so the two lists
    // stay parallel. The deletion is then saved.
    db.DeleteBoxScoreRunsCD(kGame1);
    EXPECT_EQ(runsRowGameIDs(), (std::vector<QString>{kGame2, QStringLiteral("G-3")}));
    ASSERT_EQ(allBoxScoreRuns.size(), 2u);
    EXPECT_EQ(allBoxScoreRuns[0]->gameID, kGame2);
    EXPECT_EQ(allBoxScoreRuns[1]->gameID, QStringLiteral("G-3"));
    EXPECT_EQ(currentBoxScoreRuns, current);
    EXPECT_FALSE(managedContext->hasChanges());
    EXPECT_TRUE(rowsInFile(QStringLiteral("BoxScoreRuns"), QStringLiteral("boxscore_id"), kGame1).empty());
    EXPECT_EQ(rowsInFile(QStringLiteral("BoxScoreRuns")).size(), 2u);

    // Runs that no list holds are found in the store and go too, with the save.
    db.RetrieveBoxScoreRunsCD(kGame2);
    // Only game 2's row is loaded and the records list is emptied, so G-3's row exists only in the
    // store.
    allBoxScoreRuns.clear();
    // A pending box-score row shows that the delete saves: afterwards no change remains pending.
    db.SaveBoxScoreCD(makeBoxScore(kSeason1, kGame2, kRuth, 1, false)); // pending, unsaved
    CaptureStdout();
    db.DeleteBoxScoreRunsCD(QStringLiteral("G-3"));
    EXPECT_EQ(GetCapturedStdout(), "");
    EXPECT_FALSE(managedContext->hasChanges());
    EXPECT_EQ(runsRowGameIDs(), std::vector<QString>{kGame2});
    EXPECT_EQ(rowsInFile(QStringLiteral("BoxScoreRuns")).size(), 1u);

    // A game without runs: nothing is saved or printed.
    db.SaveBoxScoreCD(makeBoxScore(kSeason1, kGame2, kRuth, 2, false)); // pending, unsaved
    CaptureStdout();
    // G-9 has no runs, so nothing is saved and the pending box-score row stays pending.
    db.DeleteBoxScoreRunsCD(QStringLiteral("G-9"));
    EXPECT_EQ(GetCapturedStdout(), "");
    EXPECT_TRUE(managedContext->hasChanges());
    EXPECT_EQ(runsRowGameIDs(), std::vector<QString>{kGame2});
}

// A failed fetch is told; the loaded rows of the game still go.
TEST_F(BoxScoreRunsDataAccess, FailedFetchOfADeleteStillTakesTheLoadedRows) {
    db.SaveBoxScoreRunsCD(makeRuns(kGame1, QStringLiteral("1 0 0  0 0 0  0 0 0")));
    db.SaveBoxScoreRunsCD(makeRuns(kGame2, QStringLiteral("2 0 0  0 0 0  0 0 0")));
    db.SaveMyDatabase();
    db.RetrieveAllBoxScoreRunsCD();
    // The fetch for rows outside the lists fails and prints its line. The loaded game-1 row is
    // still deleted and saved, so one row remains in the file.
    managedContext->failNextFetches(1);
    CaptureStdout();
    db.DeleteBoxScoreRunsCD(kGame1);
    const std::string console = GetCapturedStdout();
    EXPECT_EQ(console.rfind("DeleteBoxScoreRunsCD(_:) Could not fetch BoxScoreRuns", 0), 0u) << console;
    EXPECT_EQ(runsRowGameIDs(), std::vector<QString>{kGame2});
    EXPECT_EQ(rowsInFile(QStringLiteral("BoxScoreRuns")).size(), 1u);
}

TEST_F(BoxScoreRunsDataAccess, FailedSaveOfADeleteStillTakesTheRowsOutOfTheList) {
    db.SaveBoxScoreRunsCD(makeRuns(kGame1, QStringLiteral("1 0 0  0 0 0  0 0 0")));
    db.SaveBoxScoreRunsCD(makeRuns(kGame1, QStringLiteral("3 0 0  0 0 0  0 0 0")));
    db.SaveMyDatabase();
    db.RetrieveAllBoxScoreRunsCD();
    // Both game-1 rows leave boxScoreRunsCD even though the save fails. Their deletions stay
    // pending until the next save writes them.
    managedContext->failNextSaves(1);
    CaptureStdout();
    db.DeleteBoxScoreRunsCD(kGame1);
    expectSaveFailureTold(GetCapturedStdout());
    EXPECT_TRUE(boxScoreRunsCD.empty());
    EXPECT_TRUE(managedContext->hasChanges());
    db.SaveMyDatabase();
    EXPECT_TRUE(rowsInFile(QStringLiteral("BoxScoreRuns")).empty());
}

TEST_F(BoxScoreRunsDataAccess, FailedRetrievalReadsThePreviousRowsIntoANewRecord) {
    db.SaveBoxScoreRunsCD(makeRuns(kGame1, QStringLiteral("1 0 0  0 0 0  0 0 0")));
    db.SaveBoxScoreRunsCD(makeRuns(kGame2, QStringLiteral("2 0 0  0 0 0  0 0 0")));
    db.RetrieveAllBoxScoreRunsCD();
    const auto allBefore = allBoxScoreRuns;
    const BoxScoreRunsPtr before = currentBoxScoreRuns;
    managedContext->failNextFetches(1);
    CaptureStdout();
    // With the fetch failed, boxScoreRunsCD keeps both rows. currentBoxScoreRuns becomes a new
    // record read from the last of them (game 2) and tied to that row, and allBoxScoreRuns is not
    // touched.
    db.RetrieveBoxScoreRunsCD(QStringLiteral("G-3"));
    GetCapturedStdout();
    EXPECT_EQ(boxScoreRunsCD.size(), 2u);
    EXPECT_NE(currentBoxScoreRuns, before);
    // The last row's values remain, and the record is tied to that row.
    EXPECT_EQ(currentBoxScoreRuns->gameID, kGame2);
    EXPECT_EQ(currentBoxScoreRuns->row, boxScoreRunsCD[1]);
    EXPECT_EQ(allBoxScoreRuns, allBefore);

    managedContext->failNextFetches(1);
    CaptureStdout();
    // A failed retrieve-all also keeps the rows and builds new records from them with the same
    // IDs.
    db.RetrieveAllBoxScoreRunsCD();
    GetCapturedStdout();
    ASSERT_EQ(allBoxScoreRuns.size(), 2u);
    EXPECT_NE(allBoxScoreRuns[0], allBefore[0]);
    EXPECT_EQ(allBoxScoreRuns[0]->ID, allBefore[0]->ID);
}
