/*
 * Tests how the pitching lines are stored and read back through db. Lines are retrieved by mode
 * into either the loaded pair or the validation pair; each pair is a record list plus a matching
 * row list. The tests also cover reading every column into a PitcherGame, the per-season list and
 * count, saving a new line, writing back by position, and deleting by game. Each test starts from
 * the rows PitchingStore saves in SetUp. addPitchingRow only inserts into managedContext, so a row
 * reaches the file that fileRow reads only after db.SaveMyDatabase. Failure paths are forced with
 * managedContext->failNextFetches and checked through captured console output.
 */
#include "StoreFixture.h"

#include <algorithm>
#include <functional>

using testing::internal::CaptureStdout;
using testing::internal::GetCapturedStdout;

namespace {

const QString kPitching = QStringLiteral("PitchingGame");
// The integer columns of a pitching row, in a fixed order. addPitchingRow zeroes each one, and the
// full-record test numbers them 1 to 18 in this order, so the expected vector there must follow
// the same order.
const char* const kPitchingCounts[] = {"h",     "bb", "so", "er",  "r",  "hr", "wp", "hbp", "e",
                                       "balks", "w",  "l",  "hld", "sv", "bs", "gs", "cg",  "sh"};

// Returns midnight of the given day in a fixed month. addPitchingRow also stores the day as
// game_number, so date order and game-number order always agree in these rows.
QDateTime aprilDay(int day) {
    return QDateTime(QDate(2019, 4, day), QTime(0, 0));
}

// Returns everything the action printed to stdout. The capture starts and ends inside this call,
// so nested captures are not possible.
std::string consoleOf(const std::function<void()>& action) {
    CaptureStdout();
    action();
    return GetCapturedStdout();
}

// rfind with start position 0 can only match at index 0, so this is true exactly when text begins
// with prefix. An empty prefix is always true.
bool startsWith(const std::string& text, const std::string& prefix) {
    return text.rfind(prefix, 0) == 0;
}

// Reads the ID of each record pointer in the range. For a RowList argument the non-template
// overload below is an exact match and wins, so rows are read by their "id" column instead.
template <class Records> std::vector<QString> idsOf(const Records& records) {
    std::vector<QString> ids;
    for (const auto& record : records)
        ids.push_back(record->ID);
    return ids;
}

std::vector<QString> idsOf(const RowList& rows) {
    std::vector<QString> ids;
    for (const auto& row : rows)
        ids.push_back(row->stringValue(QStringLiteral("id")));
    return ids;
}

// By default a line is for team TA, player PA, season S1, game G1, with no decision. SetUp's
// designated initializers must name these fields in declaration order.
struct PitchingLine {
    QString id;
    QString season = QStringLiteral("S1");
    QString team = QStringLiteral("TA");
    QString player = QStringLiteral("PA");
    QString game = QStringLiteral("G1");
    int day = 1;
    qint64 w = 0, l = 0, sv = 0, hld = 0;
};

// Inserts into managedContext without saving. The caller must call SaveMyDatabase before the row
// shows up in the file.
ManagedObjectPtr addPitchingRow(const PitchingLine& line) {
    auto row = managedContext->insertNewObject(kPitching);
    row->setValue(QStringLiteral("id"), line.id);
    row->setValue(QStringLiteral("season_id"), line.season);
    row->setValue(QStringLiteral("team_id"), line.team);
    row->setValue(QStringLiteral("player_id"), line.player);
    row->setValue(QStringLiteral("game_id"), line.game);
    row->setValue(QStringLiteral("opponent_id"), QStringLiteral("OPP"));
    // The same day sets both game_number and date, and retrievals sort on them.
    row->setValue(QStringLiteral("game_number"), line.day);
    row->setValue(QStringLiteral("date"), aprilDay(line.day));
    row->setValue(QStringLiteral("ip"), 1.0f);
    // This loop also zeroes w, l, sv and hld, so the line's decision values must be written after
    // it, as the four following setValue calls are.
    for (const char* key : kPitchingCounts)
        row->setValue(QString::fromLatin1(key), 0);
    row->setValue(QStringLiteral("w"), line.w);
    row->setValue(QStringLiteral("l"), line.l);
    row->setValue(QStringLiteral("sv"), line.sv);
    row->setValue(QStringLiteral("hld"), line.hld);
    return row;
}

// Season S1: teams TA and TB, lines stored out of date order, three of them with a decision.
// Season S2: one winning line.
class PitchingStore : public StoreFixture {
protected:
    // p1 carries a loss, and q1 and p3 a win, which makes them the S1 decision lines. p2 has no
    // decision. c1 is the only S2 line and has a win.
    void SetUp() override {
        StoreFixture::SetUp();
        addPitchingRow({.id = "p3", .game = "G3", .day = 3, .w = 1});
        addPitchingRow({.id = "p1", .day = 1, .l = 1});
        addPitchingRow({.id = "q1", .team = "TB", .player = "PB", .day = 1, .w = 1});
        addPitchingRow({.id = "p2", .player = "PC", .game = "G2", .day = 2});
        addPitchingRow(
            {.id = "c1", .season = "S2", .team = "TC", .player = "PD", .game = "G9", .day = 1, .w = 1});
        // Saving here puts every line in the file before a test begins, so hasChanges starts out
        // false.
        db.SaveMyDatabase();
    }

    // A failed ASSERT in this void helper ends only the helper, not the calling test. p1 and q1
    // share day 1 and come back in insertion order.
    void loadSeasonOne() {
        currentSeasonID = QStringLiteral("S1");
        db.RetrievePitchingGamesCD(QStringLiteral("Season"), false);
        ASSERT_EQ(idsOf(loadedPitcherGames), (std::vector<QString>{"p1", "q1", "p2", "p3"}));
    }

    // Returns nullptr both when the saved file has no row with this id and when it has more than
    // one.
    ManagedObjectPtr fileRow(const QString& id) const {
        auto rows = rowsInFile(kPitching, QStringLiteral("id"), id);
        return rows.size() == 1 ? rows.front() : nullptr;
    }
};

// name labels the case in test names. mode, season and team are the inputs. expectedIDs is the
// record and row order. console is the exact expected stdout.
struct RetrievalCase {
    const char* name;
    QString mode;
    QString season;
    QString team;
    std::vector<QString> expectedIDs;
    std::string console;
};

// gtest calls this to print the parameter in failure messages, instead of dumping the struct's
// bytes.
void PrintTo(const RetrievalCase& c, std::ostream* os) {
    *os << c.name;
}

// The parameter pairs a retrieval case with the validation flag, so each case runs against both
// the loaded and the validation pair.
class PitchingRetrieval : public PitchingStore,
                          public testing::WithParamInterface<std::tuple<RetrievalCase, bool>> {};

} // namespace

TEST_P(PitchingRetrieval, FillsOnlyTheChosenPairSortedByDate) {
    const RetrievalCase c = std::get<0>(GetParam());
    const bool validation = std::get<1>(GetParam());
    // A marker record and row are put into the pair the flag does not choose. The last two checks
    // use them to prove that pair is left alone.
    const auto sentinel = std::make_shared<PitcherGame>();
    const auto sentinelRow = managedContext->insertNewObject(QStringLiteral("Season"));
    (validation ? pitchingGamesCD : validationPitchingGamesCD) = {sentinelRow};
    (validation ? loadedPitcherGames : validationPitcherGames) = {sentinel};
    currentSeasonID = c.season;
    currentTeamID = c.team;

    // The console must match exactly, so a known mode must print nothing at all.
    EXPECT_EQ(consoleOf([&] { db.RetrievePitchingGamesCD(c.mode, validation); }), c.console);

    const auto& rows = validation ? validationPitchingGamesCD : pitchingGamesCD;
    const auto& records = validation ? validationPitcherGames : loadedPitcherGames;
    EXPECT_EQ(idsOf(records), c.expectedIDs);
    EXPECT_EQ(idsOf(rows), c.expectedIDs);
    // Position i of the record list must hold the record whose row sits at position i of the row
    // list.
    for (std::size_t i = 0; i < records.size() && i < rows.size(); ++i)
        EXPECT_EQ(records[i]->row, rows[i]);
    EXPECT_EQ((validation ? pitchingGamesCD : validationPitchingGamesCD), RowList{sentinelRow});
    EXPECT_EQ((validation ? loadedPitcherGames : validationPitcherGames),
              std::vector<PitcherGamePtr>{sentinel});
}

// Team mode with season S2 still yields TA's three S1 lines, so it filters only by team. Decision
// in S1 picks p1, q1 and p3, the lines with a win or a loss. All and the unrecognised lower-case
// "decision" return every line and ignore the season. An empty season matches nothing.
INSTANTIATE_TEST_SUITE_P(
    Modes, PitchingRetrieval,
    testing::Combine(
        testing::Values(RetrievalCase{"Season", "Season", "S1", "", {"p1", "q1", "p2", "p3"}, ""},
                        RetrievalCase{"Team", "Team", "S2", "TA", {"p1", "p2", "p3"}, ""},
                        RetrievalCase{"Decision", "Decision", "S1", "", {"p1", "q1", "p3"}, ""},
                        RetrievalCase{"DecisionOtherSeason", "Decision", "S2", "", {"c1"}, ""},
                        RetrievalCase{"All", "All", "", "", {"p1", "q1", "c1", "p2", "p3"}, ""},
                        RetrievalCase{"EmptySeason", "Season", "", "", {}, ""},
                        RetrievalCase{"Unknown",
                                      "decision",
                                      "S1",
                                      "",
                                      {"p1", "q1", "c1", "p2", "p3"},
                                      "RetrivePlayersCD: Case  decision  not found\n"}),
        testing::Bool()),
    [](const auto& info) {
        // Builds names such as TeamValidation and UnknownLoaded.
        return std::string(std::get<0>(info.param).name) +
               (std::get<1>(info.param) ? "Validation" : "Loaded");
    });

TEST_F(PitchingStore, RecordTakesEveryStoredValueKeepsInningsNotationAndNoQualityStart) {
    // Team is not given, so it keeps the default TA that the check below expects.
    auto full = addPitchingRow({.id = "full", .season = "S3", .player = "P7", .game = "G7", .day = 9});
    // Numbers the counts 1 to 18 in kPitchingCounts order: h=1, bb=2 and so on up to sh=18.
    qint64 value = 1;
    for (const char* key : kPitchingCounts)
        full->setValue(QString::fromLatin1(key), value++);
    // A quality start by its numbers: 6.2 innings, 3 earned runs, a start.
    full->setValue(QStringLiteral("ip"), 6.2f);
    // Overwrites er (numbered 4) with 3 and gs (numbered 16) with 1, so those two slots read 3 and
    // 1 in the expected vector.
    full->setValue(QStringLiteral("er"), 3);
    full->setValue(QStringLiteral("gs"), 1);
    auto bare = addPitchingRow({.id = "x", .season = "S3", .day = 10});
    // Clears the key columns so the reader has to fall back for null strings.
    for (const char* key : {"id", "player_id", "team_id", "game_id", "opponent_id"})
        bare->setValue(QString::fromLatin1(key), QVariant());
    db.SaveMyDatabase();
    currentSeasonID = QStringLiteral("S3");

    // Season S3 holds only these two lines: full on day 9 sorts before bare on day 10.
    db.RetrievePitchingGamesCD(QStringLiteral("Season"), false);
    ASSERT_EQ(loadedPitcherGames.size(), 2u);
    const PitcherGame& line = *loadedPitcherGames[0];
    // ip comes back as 6.2 exactly as stored, without being turned into thirds of an inning.
    EXPECT_EQ(line.ip, 6.2f);
    // qs stays 0 even though the numbers meet a quality start, so the reader never derives it.
    EXPECT_EQ(line.qs, 0);
    EXPECT_EQ((std::vector<qint64>{line.h, line.bb, line.so, line.er, line.r, line.hr, line.wp, line.hbp,
                                   line.e, line.balks, line.w, line.l, line.hld, line.sv, line.bs, line.gs,
                                   line.cg, line.sh}),
              (std::vector<qint64>{1, 2, 3, 3, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 1, 17, 18}));
    EXPECT_EQ(line.ID, QStringLiteral("full"));
    EXPECT_EQ(line.playerID, QStringLiteral("P7"));
    EXPECT_EQ(line.teamID, QStringLiteral("TA"));
    EXPECT_EQ(line.gameID, QStringLiteral("G7"));
    EXPECT_EQ(line.seasonID, QStringLiteral("S3"));
    EXPECT_EQ(line.opponentID, QStringLiteral("OPP"));
    EXPECT_EQ(line.game_number, 9);
    EXPECT_EQ(line.game_date, aprilDay(9));

    const PitcherGame& partial = *loadedPitcherGames[1];
    // Each null key column reads as "Undefined". season_id was left set and keeps S3.
    for (const QString& field :
         {partial.ID, partial.playerID, partial.teamID, partial.gameID, partial.opponentID})
        EXPECT_EQ(field, QStringLiteral("Undefined"));
    EXPECT_EQ(partial.seasonID, QStringLiteral("S3"));
}

TEST_F(PitchingStore, FailuresPrintTheirLineAndYieldNothing) {
    struct FailureCase {
        const char* prefix;
        std::function<void()> run;
    };
    // Fills the loaded pair beforehand so the check can see that a failed retrieval empties both
    // lists.
    const auto fillLoadedPair = [] {
        pitchingGamesCD = {managedContext->insertNewObject(QStringLiteral("Season"))};
        loadedPitcherGames = {std::make_shared<PitcherGame>()};
    };
    const std::vector<FailureCase> cases{
        {"RetrievePitchingGamesCD(retrievalType:validation:)  Could not fetch pitchingGames: ",
         [&] {
             fillLoadedPair();
             db.RetrievePitchingGamesCD(QStringLiteral("Season"), false);
             EXPECT_TRUE(pitchingGamesCD.empty());
             EXPECT_TRUE(loadedPitcherGames.empty());
         }},
        {"RetrievePitchingGamesCoreData(season_id:)  Could not fetch pitchingGames: ",
         [&] { EXPECT_TRUE(db.RetrievePitchingGamesCoreData(QStringLiteral("S1")).empty()); }},
        {"PitchingGamesInSeason(season_id:)  Could not fetch ",
         [&] { EXPECT_EQ(db.PitchingGamesInSeason(QStringLiteral("S1")), 0); }},
    };
    currentSeasonID = QStringLiteral("S1");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.prefix);
        // Only the next fetch fails, and that is the first fetch of each operation.
        managedContext->failNextFetches(1);
        const std::string console = consoleOf(c.run);
        EXPECT_TRUE(startsWith(console, c.prefix)) << console;
        // Exactly one newline means the failure prints a single line and nothing else.
        EXPECT_EQ(std::count(console.begin(), console.end(), '\n'), 1);
    }
}

TEST_F(PitchingStore, SeasonListAndCountLeaveTheAppWideListsAlone) {
    // The current season is set to S2, so the S1 results prove both calls use their argument and
    // not currentSeasonID.
    currentSeasonID = QStringLiteral("S2");
    EXPECT_EQ(idsOf(db.RetrievePitchingGamesCoreData(QStringLiteral("S1"))),
              (std::vector<QString>{"p1", "q1", "p2", "p3"}));
    EXPECT_EQ(db.PitchingGamesInSeason(QStringLiteral("S1")), 4);
    EXPECT_EQ(db.PitchingGamesInSeason(QStringLiteral("none")), 0);
    EXPECT_TRUE(pitchingGamesCD.empty());
    EXPECT_TRUE(loadedPitcherGames.empty());
}

TEST_F(PitchingStore, SaveInsertsEveryKeyButLeavesSavingToTheCaller) {
    auto line = std::make_shared<PitcherGame>();
    line->ID = QStringLiteral("new");
    line->playerID = QStringLiteral("P9");
    line->teamID = QStringLiteral("TB");
    line->gameID = QStringLiteral("G4");
    line->seasonID = QStringLiteral("S1");
    line->opponentID = QStringLiteral("TA");
    line->game_number = 4;
    line->game_date = aprilDay(4);
    line->ip = 6.2f;
    line->balks = 1;
    line->sh = 1;
    line->qs = 1; // never stored
    loadedPitcherGames.push_back(line);

    // Inserts a row, sets line->row and appends the row to pitchingGamesCD. The loaded record list
    // is left to the caller, which is why the line was pushed beforehand.
    db.SavePitchingGameCD(line);
    ASSERT_EQ(pitchingGamesCD.size(), 1u);
    EXPECT_EQ(line->row, pitchingGamesCD.back());
    // The new row stays out of the file until SaveMyDatabase runs.
    EXPECT_EQ(fileRow(QStringLiteral("new")), nullptr);

    db.SaveMyDatabase();
    const auto row = fileRow(QStringLiteral("new"));
    ASSERT_NE(row, nullptr);
    EXPECT_EQ(row->floatValue(QStringLiteral("ip")), 6.2f);
    EXPECT_EQ(row->stringValue(QStringLiteral("player_id")), QStringLiteral("P9"));
    EXPECT_EQ(row->stringValue(QStringLiteral("team_id")), QStringLiteral("TB"));
    EXPECT_EQ(row->stringValue(QStringLiteral("game_id")), QStringLiteral("G4"));
    EXPECT_EQ(row->stringValue(QStringLiteral("season_id")), QStringLiteral("S1"));
    EXPECT_EQ(row->stringValue(QStringLiteral("opponent_id")), QStringLiteral("TA"));
    EXPECT_EQ(row->intValue(QStringLiteral("game_number")), 4);
    EXPECT_EQ(row->dateValue(QStringLiteral("date")), aprilDay(4));
    EXPECT_EQ(row->intValue(QStringLiteral("balks")), 1);
    EXPECT_EQ(row->intValue(QStringLiteral("sh")), 1);
    // cg was never set on the record, yet its column is stored with a value.
    EXPECT_TRUE(row->hasValue(QStringLiteral("cg")));
}

namespace {

struct WriteBackCase {
    const char* name;
    // A pointer to the update member under test. storedID is the id the row should carry after the
    // update is saved.
    bool (myCoreData::*update)(qsizetype);
    QString storedID;
};

void PrintTo(const WriteBackCase& c, std::ostream* os) {
    *os << c.name;
}

class PitchingWriteBack : public PitchingStore, public testing::WithParamInterface<WriteBackCase> {};

} // namespace

TEST_P(PitchingWriteBack, LeavesOwnersAndOnlyTheLineWriteBackChangesTheID) {
    loadSeasonOne();
    // Position 2 of the season-one order p1, q1, p2, p3 holds p2.
    PitcherGame& line = *loadedPitcherGames[2];
    line.ID = QStringLiteral("p2-new");
    line.playerID = line.teamID = line.seasonID = QStringLiteral("moved");
    line.gameID = QStringLiteral("G5");
    line.opponentID = QStringLiteral("TB");
    line.game_number = 5;
    line.game_date = aprilDay(5);
    line.ip = 2.1f;
    line.cg = 1;

    (db.*GetParam().update)(2);
    db.SaveMyDatabase();
    const auto stored = fileRow(GetParam().storedID);
    ASSERT_NE(stored, nullptr);
    // Both operations leave the owner keys as stored (PC, TA, S1) and write game, opponent,
    // number, date and the counts.
    EXPECT_EQ(stored->stringValue(QStringLiteral("player_id")), QStringLiteral("PC"));
    EXPECT_EQ(stored->stringValue(QStringLiteral("team_id")), QStringLiteral("TA"));
    EXPECT_EQ(stored->stringValue(QStringLiteral("season_id")), QStringLiteral("S1"));
    EXPECT_EQ(stored->stringValue(QStringLiteral("game_id")), QStringLiteral("G5"));
    EXPECT_EQ(stored->stringValue(QStringLiteral("opponent_id")), QStringLiteral("TB"));
    EXPECT_EQ(stored->intValue(QStringLiteral("game_number")), 5);
    EXPECT_EQ(stored->dateValue(QStringLiteral("date")), aprilDay(5));
    EXPECT_EQ(stored->floatValue(QStringLiteral("ip")), 2.1f);
    EXPECT_EQ(stored->intValue(QStringLiteral("cg")), 1);
}

// Game keeps the stored id p2, while Line also writes the record's new ID.
INSTANTIATE_TEST_SUITE_P(Operations, PitchingWriteBack,
                         testing::Values(WriteBackCase{"Game", &myCoreData::updatePitchingGameCD, "p2"},
                                         WriteBackCase{"Line", &myCoreData::updatePitchingLineCD, "p2-new"}),
                         [](const auto& info) { return std::string(info.param.name); });

// Re-ordering the record list without its row list must not send a line into another line's row.
TEST_F(PitchingStore, UpdateWritesIntoTheRecordsOwnRowAndIgnoresInvalidPositions) {
    loadSeasonOne();
    std::swap(loadedPitcherGames[0], loadedPitcherGames[3]); // p3 now sits where p1's row is
    // The loaded list has four entries, so -1 and 4 are both outside the valid positions 0 to 3.
    for (qsizetype position : {qsizetype(-1), qsizetype(4)}) {
        db.updatePitchingGameCD(position);
        db.updatePitchingLineCD(position);
    }
    // Neither update marks anything changed at an invalid position.
    EXPECT_FALSE(managedContext->hasChanges());

    loadedPitcherGames[0]->so = 8;
    // Position 0 now holds p3's record while rows[0] is still p1's row. The update must follow the
    // record's own row.
    db.updatePitchingLineCD(0);
    db.SaveMyDatabase();
    EXPECT_EQ(fileRow(QStringLiteral("p3"))->intValue(QStringLiteral("so")), 8);
    EXPECT_EQ(fileRow(QStringLiteral("p1"))->intValue(QStringLiteral("so")), 0);
    EXPECT_EQ(fileRow(QStringLiteral("p1"))->intValue(QStringLiteral("l")), 1);
}

// The decision lines of a season replace the loaded pair with complete records, so writing one back
// changes only what was edited, and only in that line's own row.
TEST_F(PitchingStore, SeasonDecisionsLoadCompleteRecordsThatWriteBackIntoTheirOwnRows) {
    // Edits p3 in the context and saves it before loading, so the Decision retrieval has to read
    // these stored values.
    auto p3 = managedContext->fetch(
        FetchRequest(kPitching).where(keyEquals(QStringLiteral("id"), QStringLiteral("p3"))));
    ASSERT_EQ(p3.size(), 1u);
    p3[0]->setValue(QStringLiteral("ip"), 7.1f);
    p3[0]->setValue(QStringLiteral("h"), 4);
    db.SaveMyDatabase();
    loadSeasonOne(); // the loaded pair now holds p1, q1, p2, p3

    // Replaces the loaded pair instead of filtering it, so positions now follow p1, q1, p3.
    db.RetrievePitchingGamesCD(QStringLiteral("Decision"), false);
    ASSERT_EQ(idsOf(loadedPitcherGames), (std::vector<QString>{"p1", "q1", "p3"}));
    ASSERT_EQ(idsOf(pitchingGamesCD), (std::vector<QString>{"p1", "q1", "p3"}));
    for (std::size_t i = 0; i < loadedPitcherGames.size(); ++i)
        EXPECT_EQ(loadedPitcherGames[i]->row, pitchingGamesCD[i]);
    const PitcherGame& read = *loadedPitcherGames[2];
    EXPECT_EQ(read.playerID, QStringLiteral("PA"));
    EXPECT_EQ(read.gameID, QStringLiteral("G3"));
    EXPECT_EQ(read.ip, 7.1f);
    EXPECT_EQ(read.h, 4);
    EXPECT_EQ(read.w, 1);

    loadedPitcherGames[2]->bs = 1;
    // Position 2 now means p3, not p2 as in the earlier season list.
    db.updatePitchingGameCD(2);
    db.SaveMyDatabase();
    const auto stored = fileRow(QStringLiteral("p3"));
    EXPECT_EQ(stored->intValue(QStringLiteral("bs")), 1);
    EXPECT_EQ(stored->floatValue(QStringLiteral("ip")), 7.1f);
    EXPECT_EQ(stored->intValue(QStringLiteral("h")), 4);
    EXPECT_EQ(stored->intValue(QStringLiteral("w")), 1);
    EXPECT_EQ(stored->intValue(QStringLiteral("game_number")), 3);
    EXPECT_EQ(stored->dateValue(QStringLiteral("date")), aprilDay(3));
    EXPECT_EQ(stored->stringValue(QStringLiteral("game_id")), QStringLiteral("G3"));
    EXPECT_EQ(stored->stringValue(QStringLiteral("opponent_id")), QStringLiteral("OPP"));
    // p2 sat at position 2 of the earlier row list; it is untouched.
    const auto other = fileRow(QStringLiteral("p2"));
    EXPECT_EQ(other->intValue(QStringLiteral("bs")), 0);
    EXPECT_EQ(other->intValue(QStringLiteral("w")), 0);
    EXPECT_EQ(other->stringValue(QStringLiteral("game_id")), QStringLiteral("G2"));
}

TEST_F(PitchingStore, DeletesRemovePitchingRowsOnlyAndLeaveTheLists) {
    loadSeasonOne();
    // A hitting row in game G1 must survive, since only pitching rows are deleted.
    auto hitting = managedContext->insertNewObject(QStringLiteral("HittingGame"));
    hitting->setValue(QStringLiteral("game_id"), QStringLiteral("G1"));
    db.SaveMyDatabase();

    EXPECT_EQ(consoleOf([&] {
                  // G1 matches p1 and q1, and G3 matches p3. An unknown game deletes nothing and
                  // prints nothing.
                  db.DeletePitchingGamesCD(QStringLiteral("G1"));
                  db.DeletePitchingGamesCD(QStringLiteral("G3"));
                  db.DeletePitchingGamesCD(QStringLiteral("no such game"));
              }),
              "");
    // The loaded lists keep all four entries after the deletes.
    EXPECT_EQ(pitchingGamesCD.size(), 4u);
    EXPECT_EQ(loadedPitcherGames.size(), 4u);
    db.SaveMyDatabase();
    // Only p2 (game G2) and c1 (game G9) remain once the deletions are saved.
    EXPECT_EQ(idsOf(rowsInFile(kPitching)), (std::vector<QString>{"p2", "c1"}));
    EXPECT_EQ(rowsInFile(QStringLiteral("HittingGame")).size(), 1u);
}

TEST_F(PitchingStore, FailedDeletesPrintTheirLineAndDeleteNothing) {
    for (const auto& run :
         std::vector<std::function<void()>>{[&] { db.DeletePitchingGamesCD(QStringLiteral("G1")); }}) {
        // The delete's own fetch fails, so its message is the only output.
        managedContext->failNextFetches(1);
        const std::string console = consoleOf(run);
        EXPECT_TRUE(startsWith(console, "Could not remove ")) << console;
        EXPECT_EQ(std::count(console.begin(), console.end(), '\n'), 1);
        // Nothing is marked for deletion after the failed fetch.
        EXPECT_FALSE(managedContext->hasChanges());
    }
}
