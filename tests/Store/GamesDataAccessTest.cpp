/*
 * Checks the game store calls of db against the StoreFixture globals and managed context.
 * SaveGameCD appends a row to gamesCD and links it to the record, and only SaveMyDatabase makes
 * rows visible to rowsInFile. RetrieveGamesCD rebuilds loadedGames and gamesCD as pairs that match
 * by position for a mode, and UpdateGameCD and UpdateAllGamesCD write records back into their own
 * rows. The season list, the season count and the deletes leave both app-wide lists as they were.
 * Each test seeds its own games, sets currentSeasonID or currentTeamID when a mode needs them, and
 * captures stdout to compare any printed line.
 */
#include "GameDate.h"
#include "StoreFixture.h"

#include <QDate>
#include <QTime>
#include <algorithm>

using testing::internal::CaptureStdout;
using testing::internal::GetCapturedStdout;

namespace {

// Season and team keys are opaque IDs that the tests only compare for equality.
const QString kSeason1 = QStringLiteral("S-1927");
const QString kSeason2 = QStringLiteral("S-1961");
const QString kTeamA = QStringLiteral("T-A");
const QString kTeamB = QStringLiteral("T-B");
const QString kTeamC = QStringLiteral("T-C");
const QString kTeamD = QStringLiteral("T-D");

// Gives midnight on an April day, so a game numbered 12 gets the date April 12 and date order
// follows number order.
QDateTime gameDay(int day) {
    return QDateTime(QDate(1927, 4, day), QTime(0, 0));
}

// Builds a record that has no row yet; the fixture's addGame or a direct SaveGameCD call gives it
// one.
GamePtr makeGame(const QString& seasonID, qint64 number, const QString& home, const QString& visitor) {
    auto game = std::make_shared<Game>();
    game->seasonID = seasonID;
    game->game_number = number;
    game->homeID = home;
    game->visitorID = visitor;
    game->date = gameDay(static_cast<int>(number));
    return game;
}

// Reads loadedGames in list order, so the comparison also checks the order that retrieval
// produced.
std::vector<qint64> loadedGameNumbers() {
    std::vector<qint64> numbers;
    for (const GamePtr& game : loadedGames)
        numbers.push_back(game->game_number);
    return numbers;
}

} // namespace

// Tests drive the db object and the global lists that StoreFixture provides, and read the saved
// file through rowsInFile.
class GamesDataAccess : public StoreFixture {
protected:
    // Stores a game the way the bookkeeping does: the record into the list, then the row.
    GamePtr addGame(const GamePtr& game) {
        // The record is pushed before SaveGameCD appends its row, which keeps loadedGames[i]
        // paired with gamesCD[i]; SaveGameCD leaves loadedGames alone.
        loadedGames.push_back(game);
        db.SaveGameCD(game);
        return game;
    }

    // Team A appears in each of the four roles once, in season 1 except as visitor.
    void addRoleGames() {
        // Game 5 is stored first, so the number order the retrieval tests expect can only come
        // from sorting, not from store order.
        auto notA = addGame(makeGame(kSeason2, 5, kTeamC, kTeamD));
        auto asWinner = addGame(makeGame(kSeason1, 3, kTeamC, kTeamD));
        asWinner->winnerID = kTeamA;
        addGame(makeGame(kSeason1, 1, kTeamA, kTeamB));
        auto asLoser = addGame(makeGame(kSeason1, 4, kTeamC, kTeamD));
        asLoser->loserID = kTeamA;
        addGame(makeGame(kSeason2, 2, kTeamB, kTeamA));
        // winnerID and loserID were set after SaveGameCD wrote the rows, so this step copies them
        // in; without it, games 3 and 4 would not count as Team A's games.
        db.UpdateAllGamesCD();
        db.SaveMyDatabase();
        // Both lists are emptied, so each parameterised case fills them again from a retrieval
        // alone.
        loadedGames.clear();
        gamesCD.clear();
    }

    // Reads the saved file, so unsaved context changes do not show; when zero rows or several rows
    // match, the marker text makes the comparison fail visibly.
    std::string storedKeyOf(const GamePtr& game, const QString& key) {
        const auto rows = rowsInFile(QStringLiteral("Game"), QStringLiteral("id"), game->ID);
        return rows.size() == 1 ? rows[0]->stringValue(key).toStdString() : std::string("<no single row>");
    }
};

TEST_F(GamesDataAccess, SavedGameReadsBackWithEveryKeyAndItsDateText) {
    auto game = makeGame(kSeason1, 12, kTeamA, kTeamB);
    game->home_score = 5;
    game->visitor_score = 3;
    game->winnerID = kTeamA;
    game->loserID = kTeamB;
    game->winner_score = 5;
    game->loser_score = 3;
    game->wPitcherID = QStringLiteral("P-W");
    game->lPitcherID = QStringLiteral("P-L");
    // boxScoreID is not among the stored keys and reads back as kUndefined.
    game->boxScoreID = QStringLiteral("not stored");
    game->dirty_flag = true;
    db.SaveGameCD(game);
    EXPECT_EQ(gamesCD.size(), 1u);
    EXPECT_EQ(game->row, gamesCD.back());
    EXPECT_TRUE(loadedGames.empty()); // the caller appends the record
    db.SaveMyDatabase();
    ASSERT_EQ(rowsInFile(QStringLiteral("Game")).size(), 1u);

    db.RetrieveGamesCD(QStringLiteral("All"));
    ASSERT_EQ(loadedGames.size(), 1u);
    const GamePtr& read = loadedGames[0];
    // Retrieval builds a fresh record instead of reusing the one that was saved.
    EXPECT_NE(read, game);
    EXPECT_EQ(read->row, gamesCD[0]);
    EXPECT_EQ(read->ID, game->ID);
    EXPECT_EQ(read->seasonID, kSeason1);
    EXPECT_EQ(read->game_number, 12);
    EXPECT_EQ(read->date, gameDay(12));
    EXPECT_EQ(read->dateString, formatGameDate(gameDay(12)));
    EXPECT_EQ(read->homeID, kTeamA);
    EXPECT_EQ(read->visitorID, kTeamB);
    EXPECT_EQ(read->home_score, 5);
    EXPECT_EQ(read->visitor_score, 3);
    EXPECT_EQ(read->winnerID, kTeamA);
    EXPECT_EQ(read->loserID, kTeamB);
    EXPECT_EQ(read->winner_score, 5);
    EXPECT_EQ(read->loser_score, 3);
    EXPECT_EQ(read->wPitcherID, QStringLiteral("P-W"));
    EXPECT_EQ(read->lPitcherID, QStringLiteral("P-L"));
    EXPECT_EQ(read->boxScoreID, kUndefined);
    EXPECT_FALSE(read->dirty_flag);

    // A second retrieval must give the same date text, so dateString comes from the stored date
    // each time.
    const QString firstText = read->dateString;
    db.RetrieveGamesCD(QStringLiteral("All"));
    EXPECT_EQ(loadedGames.at(0)->dateString, firstText);
}

// One retrieval mode with the current season and team it runs under, the game numbers expected in
// loadedGames, and the exact console text.
struct GameRetrievalCase {
    const char* name;
    QString mode;
    QString seasonID;
    QString teamID;
    std::vector<qint64> expectedNumbers;
    std::string expectedConsole;
};

// Makes googletest print only the case name instead of the struct's bytes.
void PrintTo(const GameRetrievalCase& c, std::ostream* os) {
    *os << c.name;
}

class GamesRetrievalModes : public GamesDataAccess, public testing::WithParamInterface<GameRetrievalCase> {};

// All cases share the five games from addRoleGames: season 1 holds games 1, 3 and 4, and season 2
// holds games 2 and 5.
TEST_P(GamesRetrievalModes, LoadsTheModesGamesInNumberOrder) {
    addRoleGames();
    currentSeasonID = GetParam().seasonID;
    currentTeamID = GetParam().teamID;
    CaptureStdout();
    db.RetrieveGamesCD(GetParam().mode);
    EXPECT_EQ(GetCapturedStdout(), GetParam().expectedConsole);
    EXPECT_EQ(loadedGameNumbers(), GetParam().expectedNumbers);
    // Whatever the mode, the row list and the record list stay the same length and matched by
    // position.
    ASSERT_EQ(gamesCD.size(), loadedGames.size());
    for (std::size_t i = 0; i < gamesCD.size(); ++i)
        EXPECT_EQ(loadedGames[i]->row, gamesCD[i]);
}

// Team mode runs under season 2 and still returns games 1 to 4 (home, visitor, winner, loser), so
// it ignores the season; an empty team ID finds nothing; an unknown mode or a mode with the wrong
// case prints one line and loads every game.
INSTANTIATE_TEST_SUITE_P(
    Modes, GamesRetrievalModes,
    testing::Values(
        GameRetrievalCase{"All", QStringLiteral("All"), kSeason1, kTeamA, {1, 2, 3, 4, 5}, ""},
        GameRetrievalCase{"Season", QStringLiteral("Season"), kSeason1, kTeamC, {1, 3, 4}, ""},
        GameRetrievalCase{
            "SeasonWithoutGames", QStringLiteral("Season"), QStringLiteral("S-none"), kTeamA, {}, ""},
        GameRetrievalCase{"TeamInAnyRole", QStringLiteral("Team"), kSeason2, kTeamA, {1, 2, 3, 4}, ""},
        GameRetrievalCase{"TeamEmpty", QStringLiteral("Team"), kSeason1, QString(), {}, ""},
        GameRetrievalCase{"DecisionIsUnknownHere",
                          QStringLiteral("Decision"),
                          kSeason1,
                          kTeamA,
                          {1, 2, 3, 4, 5},
                          "RetriveGamesCD: Case  Decision  not found\n"},
        GameRetrievalCase{"CaseMatters",
                          QStringLiteral("season"),
                          kSeason1,
                          kTeamA,
                          {1, 2, 3, 4, 5},
                          "RetriveGamesCD: Case  season  not found\n"}),
    [](const testing::TestParamInfo<GameRetrievalCase>& info) { return std::string(info.param.name); });

// Games 7 and 7 sort ahead of game 9 and keep their store order, so the sort is stable.
TEST_F(GamesDataAccess, EqualNumbersKeepStoreOrder) {
    const auto first = addGame(makeGame(kSeason1, 7, kTeamA, kTeamB));
    addGame(makeGame(kSeason1, 9, kTeamA, kTeamB));
    const auto second = addGame(makeGame(kSeason1, 7, kTeamC, kTeamD));
    db.RetrieveGamesCD(QStringLiteral("All"));
    ASSERT_EQ(loadedGames.size(), 3u);
    EXPECT_EQ(loadedGames[0]->ID, first->ID);
    EXPECT_EQ(loadedGames[1]->ID, second->ID);
}

// A failed fetch leaves gamesCD as it was and rebuilds the records from those rows.
TEST_F(GamesDataAccess, FailedFetchKeepsRowsAndRebuildsRecords) {
    addGame(makeGame(kSeason1, 1, kTeamA, kTeamB));
    db.RetrieveGamesCD(QStringLiteral("All"));
    const GamePtr before = loadedGames.at(0);
    addGame(makeGame(kSeason1, 2, kTeamA, kTeamB)); // the failed fetch must not pick it up
    // Makes exactly the next fetch fail, so the retrieval that follows hits the failure path.
    managedContext->failNextFetches(1);
    CaptureStdout();
    db.RetrieveGamesCD(QStringLiteral("All"));
    const std::string console = GetCapturedStdout();
    EXPECT_EQ(console.rfind("RetrieveGamesCD(retrievalType:)  Could not fetch Games: ", 0), 0u) << console;
    // gamesCD still holds the retrieved row and the row SaveGameCD appended; records are rebuilt.
    ASSERT_EQ(gamesCD.size(), 2u);
    ASSERT_EQ(loadedGames.size(), 2u);
    // The first record is a new object with the same ID, so records are rebuilt rather than kept.
    EXPECT_NE(loadedGames[0], before);
    EXPECT_EQ(loadedGames[0]->ID, before->ID);
    EXPECT_EQ(loadedGames[1]->row, gamesCD[1]);
}

// The row is inserted straight into the context with no ID keys; retrieval still reads it before
// any save.
TEST_F(GamesDataAccess, RowWithoutIDKeysReadsUndefinedAndUpdateStoresIt) {
    auto row = managedContext->insertNewObject(QStringLiteral("Game"));
    row->setValue(QStringLiteral("game_number"), 4);
    row->setValue(QStringLiteral("date"), gameDay(4));
    for (const char* key : {"home_score", "visitor_score", "winner_score", "loser_score"})
        row->setValue(QString::fromLatin1(key), 2);
    db.RetrieveGamesCD(QStringLiteral("All"));
    ASSERT_EQ(loadedGames.size(), 1u);
    const GamePtr& game = loadedGames[0];
    for (const QString* field : {&game->ID, &game->seasonID, &game->homeID, &game->visitorID, &game->winnerID,
                                 &game->loserID, &game->wPitcherID, &game->lPitcherID})
        EXPECT_EQ(*field, kUndefined);
    EXPECT_EQ(game->game_number, 4);

    // Writing back stores kUndefined as text in the missing ID keys instead of leaving them empty.
    db.UpdateGameCD(0);
    db.SaveMyDatabase();
    const auto rows = rowsInFile(QStringLiteral("Game"));
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0]->stringValue(QStringLiteral("w_pitcher_id")), kUndefined);
    EXPECT_EQ(rows[0]->stringValue(QStringLiteral("id")), kUndefined);
}

// UpdateGameCD at size - 1 = 1 must find the row that SaveGameCD appended for the second game.
TEST_F(GamesDataAccess, SaveThenUpdateOfTheLastPositionWritesTheNewRow) {
    addGame(makeGame(kSeason1, 1, kTeamA, kTeamB));
    const auto added = addGame(makeGame(kSeason1, 2, kTeamA, kTeamB));
    added->home_score = 8;
    added->winnerID = kTeamA;
    db.UpdateGameCD(qsizetype(loadedGames.size()) - 1);
    db.SaveMyDatabase();
    EXPECT_EQ(storedKeyOf(added, QStringLiteral("home_score")), "8");
    EXPECT_EQ(storedKeyOf(added, QStringLiteral("winner_id")), "T-A");
}

// Re-ordering loadedGames without gamesCD must not send a game into another game's row.
TEST_F(GamesDataAccess, UpdatesWriteEachGameIntoItsOwnRow) {
    const auto first = addGame(makeGame(kSeason1, 1, kTeamA, kTeamB));
    const auto second = addGame(makeGame(kSeason1, 2, kTeamC, kTeamD));
    db.SaveMyDatabase();
    // Position 0 now holds the second game while gamesCD[0] is still the first game's row.
    std::swap(loadedGames[0], loadedGames[1]);
    second->home_score = 6;
    first->home_score = 1;

    // Only the second game is written, into its own row, so the first game's stored home_score
    // stays 0.
    db.UpdateGameCD(0);
    db.SaveMyDatabase();
    EXPECT_EQ(storedKeyOf(second, QStringLiteral("home_score")), "6");
    EXPECT_EQ(storedKeyOf(first, QStringLiteral("home_score")), "0");

    // A full update then writes the first game and adds no third row.
    db.UpdateAllGamesCD();
    db.SaveMyDatabase();
    EXPECT_EQ(storedKeyOf(first, QStringLiteral("home_score")), "1");
    EXPECT_EQ(storedKeyOf(second, QStringLiteral("game_number")), "2");
    EXPECT_EQ(rowsInFile(QStringLiteral("Game")).size(), 2u);
}

// A record with no row may take the row at its position only when no loaded game owns that row and
// the row holds its ID.
TEST_F(GamesDataAccess, GameWithoutRowTakesOnlyAnUnownedRowAtItsPosition) {
    const auto stored = addGame(makeGame(kSeason1, 1, kTeamA, kTeamB));
    db.SaveMyDatabase();

    // Its position's row belongs to the stored game: nothing is written.
    auto unsaved = makeGame(kSeason1, 2, kTeamC, kTeamD);
    loadedGames.insert(loadedGames.begin(), unsaved);
    db.UpdateGameCD(0);
    EXPECT_FALSE(managedContext->hasChanges());
    EXPECT_EQ(unsaved->row, nullptr);

    // A row no loaded game owns still holds the stored game's ID: it is not the unsaved game's.
    loadedGames.erase(loadedGames.begin() + 1);
    db.UpdateAllGamesCD();
    EXPECT_FALSE(managedContext->hasChanges());
    EXPECT_EQ(unsaved->row, nullptr);
    EXPECT_EQ(storedKeyOf(stored, QStringLiteral("game_number")), "1");
}

// Position 1 lies past the single row and -1 lies before it, so the edited score is not written.
TEST_F(GamesDataAccess, InvalidPositionsWriteNothing) {
    addGame(makeGame(kSeason1, 1, kTeamA, kTeamB));
    db.SaveMyDatabase();
    loadedGames[0]->home_score = 9;
    db.UpdateGameCD(1);
    db.UpdateGameCD(-1);
    EXPECT_FALSE(managedContext->hasChanges());

    // A game list longer than the row list: the extra record without a row is skipped.
    loadedGames.push_back(makeGame(kSeason1, 2, kTeamA, kTeamB));
    db.UpdateAllGamesCD();
    // UpdateAllGamesCD does not add a row for the record that has none.
    EXPECT_EQ(gamesCD.size(), 1u);
    EXPECT_EQ(loadedGames[1]->row, nullptr);
}

// Game 6 is added after addRoleGames and is not saved, yet it is counted: both calls read the
// context, not the file.
TEST_F(GamesDataAccess, SeasonListAndCountLeaveTheAppWideListsAlone) {
    addRoleGames();
    addGame(makeGame(kSeason1, 6, kTeamA, kTeamB));
    const auto gamesBefore = loadedGames;
    const auto rowsBefore = gamesCD;

    const auto games = db.RetrieveGamesCoreData(kSeason1);
    std::vector<qint64> numbers;
    for (const GamePtr& game : games)
        numbers.push_back(game->game_number);
    EXPECT_EQ(numbers, (std::vector<qint64>{1, 3, 4, 6}));
    EXPECT_EQ(games[0]->dateString, formatGameDate(gameDay(1)));
    EXPECT_EQ(db.GamesInSeason(kSeason1), 4);
    EXPECT_EQ(db.GamesInSeason(kSeason2), 2);

    CaptureStdout();
    // A season with no games gives 0 and an empty list without printing anything.
    EXPECT_EQ(db.GamesInSeason(QStringLiteral("S-none")), 0);
    EXPECT_TRUE(db.RetrieveGamesCoreData(QStringLiteral("S-none")).empty());
    EXPECT_EQ(GetCapturedStdout(), "");
    EXPECT_EQ(loadedGames, gamesBefore);
    EXPECT_EQ(gamesCD, rowsBefore);
}

// Each failed fetch prints its own line and yields an empty list or 0 instead of partial results.
TEST_F(GamesDataAccess, FailedSeasonFetchesReturnNothing) {
    addRoleGames();
    managedContext->failNextFetches(1);
    CaptureStdout();
    EXPECT_TRUE(db.RetrieveGamesCoreData(kSeason1).empty());
    std::string console = GetCapturedStdout();
    EXPECT_EQ(console.rfind("RetrieveGamesCoreData(season_id:)  Could not fetch Games: ", 0), 0u) << console;

    managedContext->failNextFetches(1);
    CaptureStdout();
    EXPECT_EQ(db.GamesInSeason(kSeason1), 0);
    console = GetCapturedStdout();
    EXPECT_EQ(console.rfind("GamesInSeason(season_id:)  Could not fetch ", 0), 0u) << console;
}

TEST_F(GamesDataAccess, DeletesRemoveRowsButLeaveTheLists) {
    const auto doomed = addGame(makeGame(kSeason1, 1, kTeamA, kTeamB));
    const auto kept = addGame(makeGame(kSeason1, 2, kTeamA, kTeamB));
    addGame(makeGame(kSeason2, 3, kTeamA, kTeamB));
    addGame(makeGame(kSeason2, 4, kTeamA, kTeamB));
    db.SaveMyDatabase();

    CaptureStdout();
    // An ID that matches no row prints nothing and marks nothing for deletion.
    db.DeleteGameCD(QStringLiteral("no such game"));
    EXPECT_EQ(GetCapturedStdout(), "");
    EXPECT_FALSE(managedContext->hasChanges());

    db.DeleteGameCD(doomed->ID);
    // Deleting by season removes games 3 and 4, so with game 1 gone only the kept game 2 is left
    // after the save.
    db.DeleteGamesCD(kSeason2);
    EXPECT_EQ(loadedGames.size(), 4u);
    EXPECT_EQ(gamesCD.size(), 4u);
    EXPECT_EQ(rowsInFile(QStringLiteral("Game")).size(), 4u); // deletes do not save
    db.SaveMyDatabase();
    const auto rows = rowsInFile(QStringLiteral("Game"));
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0]->stringValue(QStringLiteral("id")), kept->ID);
}

// When a delete's fetch fails it prints a line and marks nothing, so the context has no changes.
TEST_F(GamesDataAccess, FailedDeleteFetchesAreReportedAndDeleteNothing) {
    const auto game = addGame(makeGame(kSeason1, 1, kTeamA, kTeamB));
    db.SaveMyDatabase();

    managedContext->failNextFetches(1);
    CaptureStdout();
    db.DeleteGameCD(game->ID);
    std::string console = GetCapturedStdout();
    EXPECT_EQ(console.rfind("Could not remove ", 0), 0u) << console;

    managedContext->failNextFetches(1);
    CaptureStdout();
    db.DeleteGamesCD(kSeason1);
    console = GetCapturedStdout();
    EXPECT_EQ(console.rfind("Could not remove Game ", 0), 0u) << console;
    EXPECT_FALSE(managedContext->hasChanges());
}
