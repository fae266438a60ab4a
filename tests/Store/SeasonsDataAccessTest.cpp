/*
 * Tests myCoreData's season operations against the fixture's store. RetrieveSeasonsCD fills
 * loadedSeasons and seasonsCD, sorted by name. SaveSeasonCD adds a row, UpdateSeasonCD writes the
 * record at a position into a row, and DeleteSeasonCD removes a season with its dependent rows and
 * saves. The record list and the row list run in parallel by position, and several tests put them
 * out of step on purpose to check that updates follow each record's own row. Results are read back
 * from the store file through rowsInFile, after SaveMyDatabase wherever the operation does not
 * save by itself.
 */
#include "StoreFixture.h"

using testing::internal::CaptureStdout;
using testing::internal::GetCapturedStdout;

namespace {

// Every key but NL gets a non-default value, so a round trip shows whether each one was written
// and read; NL is left unset and reads back as 0. newRecordID gives each season its own ID.
SeasonPtr makeSeason(const QString& name) {
    auto season = std::make_shared<Season>();
    season->ID = newRecordID();
    season->name = name;
    season->AL = 1;
    season->east = 1;
    season->games_in_season = 162;
    season->teams_in_wild_card = 2;
    season->wild_card = 1;
    season->schedule_filename = QStringLiteral("2019SKED.TXT");
    return season;
}

// Adds a season the way the Seasons page does: the record to the list, then the row.
SeasonPtr addSeason(myCoreData& db, const QString& name) {
    auto season = makeSeason(name);
    loadedSeasons.push_back(season);
    db.SaveSeasonCD(season);
    return season;
}

// Inserts an unsaved row with a new id and the given season_id into the live context. Tests use it
// for dependent entities and, with an empty season ID, for Season rows that match no record.
ManagedObjectPtr insertRow(const QString& entity, const QString& seasonID) {
    auto row = managedContext->insertNewObject(entity);
    row->setValue(QStringLiteral("id"), newRecordID());
    row->setValue(QStringLiteral("season_id"), seasonID);
    return row;
}

} // namespace

using SeasonsDataAccess = StoreFixture;

// "1961" is added before "1927", yet "1927" reads back first, so retrieval sorts by name and not
// by insertion. Its row is seasonsCD[0], so both lists keep the same order.
TEST_F(SeasonsDataAccess, RetrieveSortsByNameAndRoundTripsEveryKey) {
    addSeason(db, QStringLiteral("1961"));
    const auto original = addSeason(db, QStringLiteral("1927"));
    db.SaveMyDatabase();

    db.RetrieveSeasonsCD();
    ASSERT_EQ(loadedSeasons.size(), 2u);
    ASSERT_EQ(seasonsCD.size(), 2u);
    const auto& read = loadedSeasons[0];
    EXPECT_EQ(read->name, QStringLiteral("1927"));
    EXPECT_EQ(read->ID, original->ID);
    EXPECT_EQ(read->AL, 1);
    EXPECT_EQ(read->NL, 0);
    EXPECT_EQ(read->east, 1);
    EXPECT_EQ(read->games_in_season, 162);
    EXPECT_EQ(read->teams_in_wild_card, 2);
    EXPECT_EQ(read->wild_card, 1);
    EXPECT_EQ(read->schedule_filename, QStringLiteral("2019SKED.TXT"));
    EXPECT_EQ(read->row, seasonsCD[0]);
}

// A null schedule_filename reads as an empty string. UpdateSeasonCD(0) then writes that empty
// string back, so the attribute afterwards holds a string value.
TEST_F(SeasonsDataAccess, MissingOrNonTextFileNameReadsEmpty) {
    auto withoutName = insertRow(QStringLiteral("Season"), QString());
    withoutName->setValue(QStringLiteral("name"), QStringLiteral("A"));
    withoutName->setValue(QStringLiteral("schedule_filename"), QVariant());
    db.RetrieveSeasonsCD();
    ASSERT_EQ(loadedSeasons.size(), 1u);
    EXPECT_EQ(loadedSeasons[0]->schedule_filename, QString());
    db.UpdateSeasonCD(0);
    EXPECT_TRUE(withoutName->hasStringValue(QStringLiteral("schedule_filename")));
    EXPECT_EQ(withoutName->stringValue(QStringLiteral("schedule_filename")), QString());
}

// Trace: the first retrieval reads one row. "1930" adds a second row, and pop_back removes it from
// seasonsCD again, leaving only 1927's row there. The failed fetch prints its console line and
// rebuilds loadedSeasons from seasonsCD, giving one season, "1927", although the store holds two.
TEST_F(SeasonsDataAccess, FailedFetchRebuildsFromThePreviousRows) {
    addSeason(db, QStringLiteral("1927"));
    db.RetrieveSeasonsCD();
    addSeason(db, QStringLiteral("1930")); // a row the failed fetch would have found
    seasonsCD.pop_back();
    managedContext->failNextFetches(1);
    CaptureStdout();
    db.RetrieveSeasonsCD();
    const std::string console = GetCapturedStdout();
    EXPECT_EQ(console.rfind("Could not fetch ", 0), 0u);
    ASSERT_EQ(loadedSeasons.size(), 1u);
    EXPECT_EQ(loadedSeasons[0]->name, QStringLiteral("1927"));
}

// SaveSeasonCD appended the row, so the last position pairs the new record with the new row. The
// rename to "1931" lands in exactly one row in the file.
TEST_F(SeasonsDataAccess, SaveThenUpdateLastPositionWritesTheNewRow) {
    addSeason(db, QStringLiteral("1927"));
    const auto added = addSeason(db, QStringLiteral("1930"));
    added->name = QStringLiteral("1931");
    db.UpdateSeasonCD(qsizetype(loadedSeasons.size()) - 1);
    db.SaveMyDatabase();
    const auto rows = rowsInFile(QStringLiteral("Season"), QStringLiteral("id"), added->ID);
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0]->stringValue(QStringLiteral("name")), QStringLiteral("1931"));
}

// Re-ordering the record list without the row list must not send a season into another's row.
TEST_F(SeasonsDataAccess, UpdateWritesIntoTheRecordsOwnRow) {
    addSeason(db, QStringLiteral("1927"));
    addSeason(db, QStringLiteral("1961"));
    // After the swap, loadedSeasons[0] is "1961" while seasonsCD[0] is still 1927's row. The
    // update must find "1961"'s own row, which leaves "1927" at 162.
    std::swap(loadedSeasons[0], loadedSeasons[1]);
    loadedSeasons[0]->games_in_season = 154;
    db.UpdateSeasonCD(0);
    db.SaveMyDatabase();
    const auto rows = rowsInFile(QStringLiteral("Season"), QStringLiteral("name"), QStringLiteral("1961"));
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0]->intValue(QStringLiteral("games_in_season")), 154);
    const auto other = rowsInFile(QStringLiteral("Season"), QStringLiteral("name"), QStringLiteral("1927"));
    EXPECT_EQ(other[0]->intValue(QStringLiteral("games_in_season")), 162);
}

// A record that was never stored itself (its row was inserted from a copy) is written into the row at
// its position, but only into a free row of its own season.
TEST_F(SeasonsDataAccess, UpdateOfRecordWithoutRowTakesOnlyAFreeRowOfTheSameSeason) {
    addSeason(db, QStringLiteral("1927"));
    auto shown = makeSeason(QStringLiteral("1930"));
    loadedSeasons.push_back(shown);
    // The saved record is a copy, so the row is set on the copy and shown keeps no row of its own.
    // UpdateSeasonCD(1) then adopts seasonsCD[1] because that row's season matches.
    db.SaveSeasonCD(std::make_shared<Season>(*shown));
    shown->games_in_season = 154;
    db.UpdateSeasonCD(1);
    EXPECT_EQ(shown->row, seasonsCD[1]);
    EXPECT_EQ(seasonsCD[1]->intValue(QStringLiteral("games_in_season")), 154);

    auto stranger = makeSeason(QStringLiteral("1961"));
    loadedSeasons.push_back(stranger);
    seasonsCD.push_back(insertRow(QStringLiteral("Season"), QString())); // holds another season's ID
    stranger->games_in_season = 100;
    // The row at position 2 does not carry stranger's ID, so the update leaves stranger without a
    // row and writes nothing into that row.
    db.UpdateSeasonCD(2);
    EXPECT_EQ(stranger->row, nullptr);
    EXPECT_NE(seasonsCD[2]->intValue(QStringLiteral("games_in_season")), 100);
}

// With one season, positions 5, -1 and 3 all fall outside 0..0, so no row is touched and the list
// keeps its one season.
TEST_F(SeasonsDataAccess, InvalidPositionsChangeNothing) {
    addSeason(db, QStringLiteral("1927"));
    db.SaveMyDatabase();
    db.UpdateSeasonCD(5);
    db.UpdateSeasonCD(-1);
    db.DeleteSeasonCD(3);
    EXPECT_FALSE(managedContext->hasChanges());
    EXPECT_EQ(loadedSeasons.size(), 1u);
}

// Each of the seven entities gets one row per season. Without a retrieval the list stays in
// insertion order, so position 0 is "1927". The delete must remove its Season row and its rows of
// the first five entities from the file. Its BoxScore and BoxScoreRuns rows stay, and "1961" keeps
// one row of each entity.
TEST_F(SeasonsDataAccess, DeleteCascadesAndSavesOnceKeepingBoxScores) {
    const auto doomed = addSeason(db, QStringLiteral("1927"));
    const auto kept = addSeason(db, QStringLiteral("1961"));
    for (const QString& entity :
         {QStringLiteral("Team"), QStringLiteral("Player"), QStringLiteral("HittingGame"),
          QStringLiteral("PitchingGame"), QStringLiteral("Game"), QStringLiteral("BoxScore"),
          QStringLiteral("BoxScoreRuns")}) {
        insertRow(entity, doomed->ID);
        insertRow(entity, kept->ID);
    }
    db.SaveMyDatabase();

    db.DeleteSeasonCD(0);
    EXPECT_EQ(loadedSeasons.size(), 1u);
    EXPECT_EQ(seasonsCD.size(), 1u);
    EXPECT_EQ(loadedSeasons[0]->ID, kept->ID);
    // Saved by the delete itself: the file holds nothing of the season but its box scores.
    EXPECT_FALSE(managedContext->hasChanges());
    EXPECT_TRUE(rowsInFile(QStringLiteral("Season"), QStringLiteral("id"), doomed->ID).empty());
    for (const QString& entity :
         {QStringLiteral("Team"), QStringLiteral("Player"), QStringLiteral("HittingGame"),
          QStringLiteral("PitchingGame"), QStringLiteral("Game")}) {
        EXPECT_TRUE(rowsInFile(entity, QStringLiteral("season_id"), doomed->ID).empty())
            << entity.toStdString();
        EXPECT_EQ(rowsInFile(entity, QStringLiteral("season_id"), kept->ID).size(), 1u)
            << entity.toStdString();
    }
    EXPECT_EQ(rowsInFile(QStringLiteral("BoxScore"), QStringLiteral("season_id"), doomed->ID).size(), 1u);
    EXPECT_EQ(rowsInFile(QStringLiteral("BoxScoreRuns"), QStringLiteral("season_id"), doomed->ID).size(), 1u);
}

// seasonsCD[0] carries the ID "OTHER" and not ghost's. The delete still removes ghost's Team rows
// by season ID and empties both lists. The "OTHER" row stays the only Season row in the file.
TEST_F(SeasonsDataAccess, DeleteWithoutAStoredRowStillCascades) {
    auto ghost = makeSeason(QStringLiteral("ghost"));
    loadedSeasons.push_back(ghost);
    seasonsCD.push_back(managedContext->insertNewObject(QStringLiteral("Season"))); // a row of another ID
    seasonsCD.back()->setValue(QStringLiteral("id"), QStringLiteral("OTHER"));
    insertRow(QStringLiteral("Team"), ghost->ID);
    db.SaveMyDatabase();

    db.DeleteSeasonCD(0);
    EXPECT_TRUE(loadedSeasons.empty());
    EXPECT_TRUE(seasonsCD.empty());
    EXPECT_TRUE(rowsInFile(QStringLiteral("Team"), QStringLiteral("season_id"), ghost->ID).empty());
    EXPECT_EQ(rowsInFile(QStringLiteral("Season")).size(), 1u);
}

// One failed save is reported as SaveMyDatabase reports it, and the deletion stays pending in the
// context. The next SaveMyDatabase writes it, leaving no Season row in the file.
TEST_F(SeasonsDataAccess, FailedSaveOfADeleteIsReportedAndKeptPending) {
    addSeason(db, QStringLiteral("1927"));
    db.SaveMyDatabase();
    managedContext->failNextSaves(1);
    CaptureStdout();
    db.DeleteSeasonCD(0);
    expectSaveFailureTold(GetCapturedStdout());
    EXPECT_TRUE(managedContext->hasChanges());
    db.SaveMyDatabase();
    EXPECT_TRUE(rowsInFile(QStringLiteral("Season")).empty());
}
