/*
 * Checks the hitting-line store calls of db against the StoreFixture globals.
 * RetrieveHittingGamesCD fills either the loaded pair (loadedHitterGames with hittingGamesCD) or
 * the validation pair, chosen by its bool, sorted by game number. RetrieveHittingGamesCoreData and
 * HittingGamesInSeason read the season they are given and leave those lists alone.
 * SaveHittingGameCD appends a row and leaves saving to the caller. updateHittingGameCD and
 * updateHittingLineCD write a record back into its own row, and DeleteHittingGamesCD removes rows
 * by game. HittingStore seeds five saved rows before each test; tests that write back first load
 * season S1 so that records and rows match by position.
 */
#include "StoreFixture.h"

#include <algorithm>
#include <functional>

using testing::internal::CaptureStdout;
using testing::internal::GetCapturedStdout;

namespace {

// Entity name used both for inserting rows into the context and for reading them back from the
// file.
const QString kHitting = QStringLiteral("HittingGame");

// Midnight on an April day; day 1 is the default date for every seeded row.
QDateTime aprilDay(int day) {
    return QDateTime(QDate(2019, 4, day), QTime(0, 0));
}

// Runs the action with stdout captured and returns everything it printed, so a test can compare
// that text.
std::string consoleOf(const std::function<void()>& action) {
    CaptureStdout();
    action();
    return GetCapturedStdout();
}

// rfind with start position 0 only checks a match at offset 0, so this is a prefix test.
bool startsWith(const std::string& text, const std::string& prefix) {
    return text.rfind(prefix, 0) == 0;
}

// Record IDs in list order, which the tests compare with the expected sorted order.
std::vector<QString> idsOf(const std::vector<HitterGamePtr>& lines) {
    std::vector<QString> ids;
    for (const auto& line : lines)
        ids.push_back(line->ID);
    return ids;
}

// Reads each row's id key, so a row list can be compared with the same expected IDs as its
// records.
std::vector<QString> idsOf(const RowList& rows) {
    std::vector<QString> ids;
    for (const auto& row : rows)
        ids.push_back(row->stringValue(QStringLiteral("id")));
    return ids;
}

// A stored hitting line with its texts and game keys; every count 0 unless set afterwards.
ManagedObjectPtr addHittingRow(const QString& id, const QString& season, const QString& team,
                               qint64 gameNumber, const QString& game, const QDateTime& date = aprilDay(1),
                               const QString& player = QStringLiteral("P1")) {
    // The row is only inserted into the context; it reaches the file at the next SaveMyDatabase.
    auto row = managedContext->insertNewObject(kHitting);
    row->setValue(QStringLiteral("id"), id);
    row->setValue(QStringLiteral("season_id"), season);
    row->setValue(QStringLiteral("team_id"), team);
    row->setValue(QStringLiteral("player_id"), player);
    row->setValue(QStringLiteral("game_id"), game);
    row->setValue(QStringLiteral("opponent_id"), QStringLiteral("OPP"));
    row->setValue(QStringLiteral("game_number"), gameNumber);
    row->setValue(QStringLiteral("date"), date);
    // Every count starts at 0, so a write-back that leaves a count alone still shows 0 afterwards.
    for (const char* key : {"ab", "r", "h", "rbi", "dou", "tri", "hr", "bb", "so", "e", "dp", "hbp", "sf",
                            "sac", "sb", "cs", "pb"})
        row->setValue(QString::fromLatin1(key), 0);
    return row;
}

// Season S1: teams TA and TB, games G1 to G3 stored out of game-number order. Season S2: one line.
class HittingStore : public StoreFixture {
protected:
    // The fixture's own SetUp must run first, before any row is inserted.
    void SetUp() override {
        StoreFixture::SetUp();
        // a3 goes in first and b1 shares game number 1 with a1, so sorting gives a1, b1, a2, a3
        // only when sorting is by number and keeps store order for equal numbers.
        addHittingRow(QStringLiteral("a3"), QStringLiteral("S1"), QStringLiteral("TA"), 3,
                      QStringLiteral("G3"));
        addHittingRow(QStringLiteral("a1"), QStringLiteral("S1"), QStringLiteral("TA"), 1,
                      QStringLiteral("G1"));
        addHittingRow(QStringLiteral("b1"), QStringLiteral("S1"), QStringLiteral("TB"), 1,
                      QStringLiteral("G1"));
        addHittingRow(QStringLiteral("a2"), QStringLiteral("S1"), QStringLiteral("TA"), 2,
                      QStringLiteral("G2"));
        // The only S2 line, with its own team TC and game G9.
        addHittingRow(QStringLiteral("c1"), QStringLiteral("S2"), QStringLiteral("TC"), 1,
                      QStringLiteral("G9"));
        // Saving here puts all five rows in the file, so later tests see only their own changes as
        // pending.
        db.SaveMyDatabase();
    }

    // The loaded pair of the current season, as pages load it before writing lines back.
    void loadSeasonOne() {
        currentSeasonID = QStringLiteral("S1");
        db.RetrieveHittingGamesCD(QStringLiteral("Season"), false);
        ASSERT_EQ(idsOf(loadedHitterGames), (std::vector<QString>{"a1", "b1", "a2", "a3"}));
    }

    // Returns null when the ID matches no saved row or several saved rows, so callers check for
    // null before reading.
    ManagedObjectPtr fileRow(const QString& id) const {
        auto rows = rowsInFile(kHitting, QStringLiteral("id"), id);
        return rows.size() == 1 ? rows.front() : nullptr;
    }
};

// A mode with the season and team it runs under, the line IDs expected in both lists of the chosen
// pair, and the exact console text.
struct RetrievalCase {
    const char* name;
    QString mode;
    QString season;
    QString team;
    std::vector<QString> expectedIDs;
    std::string console;
};

void PrintTo(const RetrievalCase& c, std::ostream* os) {
    *os << c.name;
}

// Each case runs twice, once for each pair, through the bool in the tuple.
class HittingRetrieval : public HittingStore,
                         public testing::WithParamInterface<std::tuple<RetrievalCase, bool>> {};

} // namespace

TEST_P(HittingRetrieval, FillsOnlyTheChosenPairSortedByGameNumber) {
    const RetrievalCase c = std::get<0>(GetParam());
    const bool validation = std::get<1>(GetParam());
    // What the other pair held before must survive.
    const auto sentinel = std::make_shared<HitterGame>();
    const auto sentinelRow = managedContext->insertNewObject(QStringLiteral("Season"));
    (validation ? hittingGamesCD : validationHittingGamesCD) = {sentinelRow};
    (validation ? loadedHitterGames : validationHitterGames) = {sentinel};
    currentSeasonID = c.season;
    currentTeamID = c.team;

    // The console text must match exactly, so the known modes must print nothing at all.
    EXPECT_EQ(consoleOf([&] { db.RetrieveHittingGamesCD(c.mode, validation); }), c.console);

    const auto& rows = validation ? validationHittingGamesCD : hittingGamesCD;
    const auto& records = validation ? validationHitterGames : loadedHitterGames;
    EXPECT_EQ(idsOf(records), c.expectedIDs);
    EXPECT_EQ(idsOf(rows), c.expectedIDs);
    // Records and rows of the filled pair must match by position as well as by ID.
    for (std::size_t i = 0; i < records.size() && i < rows.size(); ++i)
        EXPECT_EQ(records[i]->row, rows[i]);
    // The pair that was not chosen still holds only its sentinel.
    EXPECT_EQ((validation ? hittingGamesCD : validationHittingGamesCD), RowList{sentinelRow});
    EXPECT_EQ((validation ? loadedHitterGames : validationHitterGames), std::vector<HitterGamePtr>{sentinel});
}

// Team TA gives a1, a2, a3 even with S2 as the current season; an empty season finds nothing; a
// lowercase or unknown mode prints one line and loads all five lines, with c1 sorted in among the
// number-1 lines.
INSTANTIATE_TEST_SUITE_P(
    Modes, HittingRetrieval,
    testing::Combine(
        testing::Values(RetrievalCase{"Season", "Season", "S1", "", {"a1", "b1", "a2", "a3"}, ""},
                        RetrievalCase{"Team", "Team", "S1", "TA", {"a1", "a2", "a3"}, ""},
                        RetrievalCase{"TeamIgnoresSeason", "Team", "S2", "TA", {"a1", "a2", "a3"}, ""},
                        RetrievalCase{"All", "All", "", "", {"a1", "b1", "c1", "a2", "a3"}, ""},
                        RetrievalCase{"EmptySeason", "Season", "", "TA", {}, ""},
                        RetrievalCase{"LowerCase",
                                      "team",
                                      "S1",
                                      "TA",
                                      {"a1", "b1", "c1", "a2", "a3"},
                                      "RetrivePlayersCD: Case  team  not found\n"},
                        RetrievalCase{"PitchingOnlyMode",
                                      "Decision",
                                      "S1",
                                      "",
                                      {"a1", "b1", "c1", "a2", "a3"},
                                      "RetrivePlayersCD: Case  Decision  not found\n"}),
        testing::Bool()),
    [](const auto& info) {
        // Test names get a suffix for the pair the case filled.
        return std::string(std::get<0>(info.param).name) +
               (std::get<1>(info.param) ? "Validation" : "Loaded");
    });

// Counts 1 to 17 go to the keys in order, so each field must match its own key to get the expected
// sequence.
TEST_F(HittingStore, RecordTakesEveryStoredValueAndUndefinedForAbsentTexts) {
    auto full = addHittingRow(QStringLiteral("full"), QStringLiteral("S3"), QStringLiteral("TA"), 7,
                              QStringLiteral("G7"), aprilDay(9), QStringLiteral("P7"));
    qint64 value = 1;
    for (const char* key : {"ab", "r", "h", "rbi", "dou", "tri", "hr", "bb", "so", "e", "dp", "hbp", "sf",
                            "sac", "sb", "cs", "pb"})
        full->setValue(QString::fromLatin1(key), value++);
    auto bare = addHittingRow(QStringLiteral("x"), QStringLiteral("S3"), QStringLiteral("TA"), 8,
                              QStringLiteral("G8"));
    // Null text keys read back as "Undefined" instead of an empty string.
    for (const char* key : {"id", "player_id", "team_id", "game_id", "opponent_id"})
        bare->setValue(QString::fromLatin1(key), QVariant());
    currentSeasonID = QStringLiteral("S3");

    db.RetrieveHittingGamesCD(QStringLiteral("Season"), false);
    ASSERT_EQ(loadedHitterGames.size(), 2u);
    // Game 7 sorts before game 8, so index 0 holds the full line.
    const HitterGame& line = *loadedHitterGames[0];
    EXPECT_EQ(
        (std::vector<qint64>{line.ab, line.r, line.h, line.rbi, line.dou, line.tri, line.hr, line.bb, line.so,
                             line.e, line.dp, line.hbp, line.sf, line.sac, line.sb, line.cs, line.pb}),
        (std::vector<qint64>{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17}));
    EXPECT_EQ(line.ID, QStringLiteral("full"));
    EXPECT_EQ(line.playerID, QStringLiteral("P7"));
    EXPECT_EQ(line.teamID, QStringLiteral("TA"));
    EXPECT_EQ(line.gameID, QStringLiteral("G7"));
    EXPECT_EQ(line.seasonID, QStringLiteral("S3"));
    EXPECT_EQ(line.opponentID, QStringLiteral("OPP"));
    EXPECT_EQ(line.game_number, 7);
    EXPECT_EQ(line.game_date, aprilDay(9));
    // No seeded key sets home_team, so the record keeps 0 there.
    EXPECT_EQ(line.home_team, 0);
    EXPECT_FALSE(line.dirty_flag);

    const HitterGame& partial = *loadedHitterGames[1];
    for (const QString& field :
         {partial.ID, partial.playerID, partial.teamID, partial.gameID, partial.opponentID})
        EXPECT_EQ(field, QStringLiteral("Undefined"));
    EXPECT_EQ(partial.seasonID, QStringLiteral("S3"));
    EXPECT_EQ(partial.game_number, 8);
}

// Each case makes exactly one fetch fail and expects exactly one printed line that starts with its
// prefix.
TEST_F(HittingStore, FailuresPrintTheirLineAndYieldNothing) {
    struct FailureCase {
        const char* prefix;
        std::function<void()> run;
    };
    const std::vector<FailureCase> cases{
        {"RetrieveHittingGamesCD(retrievalType:validation:)  Could not fetch hittingGames: ",
         [&] {
             // Lists that are filled beforehand must come out empty: a failed hitting retrieval
             // clears both lists instead of keeping the old rows.
             hittingGamesCD = {managedContext->insertNewObject(kHitting)};
             loadedHitterGames = {std::make_shared<HitterGame>()};
             currentSeasonID = QStringLiteral("S1");
             db.RetrieveHittingGamesCD(QStringLiteral("Season"), false);
             EXPECT_TRUE(hittingGamesCD.empty());
             EXPECT_TRUE(loadedHitterGames.empty());
         }},
        {"RetrieveHittingGamesCoreData(season_id:)  Could not fetch hittingGames: ",
         [&] { EXPECT_TRUE(db.RetrieveHittingGamesCoreData(QStringLiteral("S1")).empty()); }},
        {"HittingGamesInSeason(season_id:)  Could not fetch ",
         [&] { EXPECT_EQ(db.HittingGamesInSeason(QStringLiteral("S1")), 0); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.prefix);
        managedContext->failNextFetches(1);
        const std::string console = consoleOf(c.run);
        EXPECT_TRUE(startsWith(console, c.prefix)) << console;
        EXPECT_EQ(std::count(console.begin(), console.end(), '\n'), 1);
    }
}

TEST_F(HittingStore, SeasonListAndCountLeaveTheAppWideListsAlone) {
    // Set only to show that it has no effect on the two calls.
    currentSeasonID = QStringLiteral("S2"); // ignored: both take the season they are given
    const auto lines = db.RetrieveHittingGamesCoreData(QStringLiteral("S1"));
    EXPECT_EQ(idsOf(lines), (std::vector<QString>{"a1", "b1", "a2", "a3"}));
    EXPECT_EQ(db.HittingGamesInSeason(QStringLiteral("S1")), 4);
    EXPECT_EQ(db.HittingGamesInSeason(QStringLiteral("S2")), 1);
    // An unknown season gives 0 without printing anything.
    EXPECT_EQ(db.HittingGamesInSeason(QStringLiteral("none")), 0);
    EXPECT_TRUE(hittingGamesCD.empty());
    EXPECT_TRUE(loadedHitterGames.empty());
    EXPECT_TRUE(validationHitterGames.empty());
}

TEST_F(HittingStore, SaveInsertsEveryKeyButLeavesSavingToTheCaller) {
    auto line = std::make_shared<HitterGame>();
    line->ID = QStringLiteral("new");
    line->playerID = QStringLiteral("P9");
    line->teamID = QStringLiteral("TB");
    line->gameID = QStringLiteral("G4");
    line->seasonID = QStringLiteral("S1");
    line->opponentID = QStringLiteral("TA");
    line->game_number = 4;
    line->game_date = aprilDay(4);
    line->ab = 4;
    line->h = 2;
    line->pb = 1;
    loadedHitterGames.push_back(line);

    db.SaveHittingGameCD(line);
    ASSERT_EQ(hittingGamesCD.size(), 1u);
    EXPECT_EQ(line->row, hittingGamesCD.back());
    // SaveHittingGameCD appends the row to the context but writes nothing to the file until
    // SaveMyDatabase.
    EXPECT_EQ(fileRow(QStringLiteral("new")), nullptr);

    db.SaveMyDatabase();
    const auto row = fileRow(QStringLiteral("new"));
    ASSERT_NE(row, nullptr);
    EXPECT_EQ(row->stringValue(QStringLiteral("player_id")), QStringLiteral("P9"));
    EXPECT_EQ(row->stringValue(QStringLiteral("team_id")), QStringLiteral("TB"));
    EXPECT_EQ(row->stringValue(QStringLiteral("game_id")), QStringLiteral("G4"));
    EXPECT_EQ(row->stringValue(QStringLiteral("season_id")), QStringLiteral("S1"));
    EXPECT_EQ(row->stringValue(QStringLiteral("opponent_id")), QStringLiteral("TA"));
    EXPECT_EQ(row->intValue(QStringLiteral("game_number")), 4);
    EXPECT_EQ(row->dateValue(QStringLiteral("date")), aprilDay(4));
    EXPECT_EQ(row->intValue(QStringLiteral("ab")), 4);
    EXPECT_EQ(row->intValue(QStringLiteral("h")), 2);
    EXPECT_EQ(row->intValue(QStringLiteral("pb")), 1);
    // sb is stored even though the record never set it, so every count key gets a value.
    EXPECT_TRUE(row->hasValue(QStringLiteral("sb")));
}

namespace {

// A member-function pointer lets one test body drive both write-back calls.
struct WriteBackCase {
    const char* name;
    bool (myCoreData::*update)(qsizetype);
    // The ID the row carries after the write: updateHittingGameCD keeps "a2", while
    // updateHittingLineCD writes the record's new ID.
    QString storedID;
};

void PrintTo(const WriteBackCase& c, std::ostream* os) {
    *os << c.name;
}

class HittingWriteBack : public HittingStore, public testing::WithParamInterface<WriteBackCase> {};

} // namespace

// With either call, player, team and season keep their stored values, while game, opponent,
// number, date and counts come from the record.
TEST_P(HittingWriteBack, LeavesOwnersAndOnlyTheLineWriteBackChangesTheID) {
    loadSeasonOne();
    // After the sorted load, position 2 holds a2.
    HitterGame& line = *loadedHitterGames[2];
    line.ID = QStringLiteral("a2-new");
    line.playerID = line.teamID = line.seasonID = QStringLiteral("moved");
    line.gameID = QStringLiteral("G5");
    line.opponentID = QStringLiteral("TB");
    line.game_number = 5;
    line.game_date = aprilDay(5);
    line.rbi = 3;
    line.cs = 2;

    (db.*GetParam().update)(2);
    db.SaveMyDatabase();
    const auto stored = fileRow(GetParam().storedID);
    ASSERT_NE(stored, nullptr);
    EXPECT_EQ(stored->stringValue(QStringLiteral("player_id")), QStringLiteral("P1"));
    EXPECT_EQ(stored->stringValue(QStringLiteral("team_id")), QStringLiteral("TA"));
    EXPECT_EQ(stored->stringValue(QStringLiteral("season_id")), QStringLiteral("S1"));
    EXPECT_EQ(stored->stringValue(QStringLiteral("game_id")), QStringLiteral("G5"));
    EXPECT_EQ(stored->stringValue(QStringLiteral("opponent_id")), QStringLiteral("TB"));
    EXPECT_EQ(stored->intValue(QStringLiteral("game_number")), 5);
    EXPECT_EQ(stored->dateValue(QStringLiteral("date")), aprilDay(5));
    EXPECT_EQ(stored->intValue(QStringLiteral("rbi")), 3);
    EXPECT_EQ(stored->intValue(QStringLiteral("cs")), 2);
    // ab was 0 on the loaded record and stays 0, so counts are copied rather than added.
    EXPECT_EQ(stored->intValue(QStringLiteral("ab")), 0);
}

INSTANTIATE_TEST_SUITE_P(Operations, HittingWriteBack,
                         testing::Values(WriteBackCase{"Game", &myCoreData::updateHittingGameCD, "a2"},
                                         WriteBackCase{"Line", &myCoreData::updateHittingLineCD, "a2-new"}),
                         [](const auto& info) { return std::string(info.param.name); });

// Re-ordering the record list without its row list must not send a line into another line's row.
TEST_F(HittingStore, UpdateWritesIntoTheRecordsOwnRow) {
    loadSeasonOne();
    // a3's own row is still hittingGamesCD[3].
    std::swap(loadedHitterGames[0], loadedHitterGames[3]); // a3 now sits where a1's row is
    loadedHitterGames[0]->ab = 5;
    db.updateHittingGameCD(0);
    db.SaveMyDatabase();
    EXPECT_EQ(fileRow(QStringLiteral("a3"))->intValue(QStringLiteral("ab")), 5);
    // a1's row keeps its stored values, so the write followed the record's row pointer, not the
    // list position.
    EXPECT_EQ(fileRow(QStringLiteral("a1"))->intValue(QStringLiteral("ab")), 0);
    EXPECT_EQ(fileRow(QStringLiteral("a1"))->intValue(QStringLiteral("game_number")), 1);
}

namespace {

// A record with no row: the ID it claims, whether another loaded line already owns the row at its
// position, and whether a write is expected.
struct RowlessCase {
    const char* name;
    QString recordID;
    bool rowOwnedElsewhere;
    bool written;
};

void PrintTo(const RowlessCase& c, std::ostream* os) {
    *os << c.name;
}

class HittingRowlessUpdate : public HittingStore, public testing::WithParamInterface<RowlessCase> {};

} // namespace

// A line record that never got a row may only take a free row at its position holding its own ID.
TEST_P(HittingRowlessUpdate, TakesOnlyAFreeRowOfItsOwnID) {
    const RowlessCase& c = GetParam();
    loadSeasonOne();
    // A copy of a2 with no row, which puts it in the same state as a line that was never saved.
    auto copy = std::make_shared<HitterGame>(*loadedHitterGames[2]);
    copy->row = nullptr;
    copy->ID = c.recordID;
    copy->sb = 9;
    if (c.rowOwnedElsewhere)
        loadedHitterGames[0]->row = hittingGamesCD[2];
    loadedHitterGames[2] = copy;

    db.updateHittingGameCD(2);
    // sb changes only in the first case: a free row whose ID matches the record.
    EXPECT_EQ(hittingGamesCD[2]->intValue(QStringLiteral("sb")), c.written ? 9 : 0);
    EXPECT_EQ(managedContext->hasChanges(), c.written);
}

INSTANTIATE_TEST_SUITE_P(Cases, HittingRowlessUpdate,
                         testing::Values(RowlessCase{"FreeRowOfSameID", "a2", false, true},
                                         RowlessCase{"RowOwnedByAnotherLoadedLine", "a2", true, false},
                                         RowlessCase{"RowOfAnotherLine", "zz", false, false}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(HittingStore, InvalidPositionsWriteNothing) {
    loadSeasonOne();
    // Now the row list is 3 long and a3, at position 3, has no row.
    hittingGamesCD.pop_back(); // a record whose position the row list does not reach
    loadedHitterGames.back()->row = nullptr;
    // Positions -1, 3, 4 and 100 fall outside the list or have no row, so neither call marks any
    // change.
    for (qsizetype position : {qsizetype(-1), qsizetype(3), qsizetype(4), qsizetype(100)}) {
        db.updateHittingGameCD(position);
        db.updateHittingLineCD(position);
    }
    EXPECT_FALSE(managedContext->hasChanges());
}

TEST_F(HittingStore, DeletesRemoveRowsButLeaveTheLists) {
    loadSeasonOne();
    // A pitching row for game G1 checks that deleting hitting lines by game leaves other entities
    // alone.
    auto pitching = managedContext->insertNewObject(QStringLiteral("PitchingGame"));
    pitching->setValue(QStringLiteral("game_id"), QStringLiteral("G1"));
    db.SaveMyDatabase();

    // An unknown game prints nothing; G3 removes a3, and G1 removes both a1 and b1.
    EXPECT_EQ(consoleOf([&] {
                  db.DeleteHittingGamesCD(QStringLiteral("G3"));
                  db.DeleteHittingGamesCD(QStringLiteral("no such game"));
                  db.DeleteHittingGamesCD(QStringLiteral("G1"));
              }),
              "");
    // Both lists keep their four entries, so callers must reload them after deleting.
    EXPECT_EQ(hittingGamesCD.size(), 4u);
    EXPECT_EQ(loadedHitterGames.size(), 4u);
    // All five rows are still in the file because the deletes are not saved yet.
    EXPECT_EQ(rowsInFile(kHitting).size(), 5u); // nothing saved yet
    db.SaveMyDatabase();
    EXPECT_EQ(idsOf(rowsInFile(kHitting)), (std::vector<QString>{"a2", "c1"}));
    EXPECT_EQ(rowsInFile(QStringLiteral("PitchingGame")).size(), 1u);
}

// The fetch fails before any row is deleted, so exactly one line is printed and the context has no
// changes.
TEST_F(HittingStore, FailedDeletesPrintTheirLineAndDeleteNothing) {
    struct DeleteCase {
        const char* prefix;
        std::function<void()> run;
    };
    const std::vector<DeleteCase> cases{
        {"Could not remove ", [&] { db.DeleteHittingGamesCD(QStringLiteral("G1")); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.prefix);
        managedContext->failNextFetches(1);
        const std::string console = consoleOf(c.run);
        EXPECT_TRUE(startsWith(console, c.prefix)) << console;
        EXPECT_EQ(std::count(console.begin(), console.end(), '\n'), 1);
        EXPECT_FALSE(managedContext->hasChanges());
    }
}
