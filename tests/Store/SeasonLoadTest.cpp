/*
 * Tests SeasonLoad, which takes one season's teams, players, hitting and pitching records at one
 * moment and then builds them into a SharedSeasonRecords, here on a QtConcurrent worker. The built
 * lists must match, ID by ID and in order, what the myCoreData season retrievals put into the
 * app-wide lists. A second take of the same season reuses the built records while they are still
 * held and the store is unchanged. An edit to a row makes the next take build afresh. Each build
 * holds the values as they were when taken, unsaved edits included.
 */
#include "SeasonLoad.h"

#include "StoreFixture.h"
#include "StoredTestLeague.h"

#include <QtConcurrent/QtConcurrentRun>

namespace {

// Stores the two-league test league in the fixture's fresh store and points currentSeasonID at its
// season before each test.
class SeasonLoadTest : public StoreFixture {
protected:
    void SetUp() override {
        StoreFixture::SetUp();
        league = TestLeague::twoLeagues();
        storeTestLeague(league);
        currentSeasonID = league.season->ID;
    }

    // The records as the page retrievals read the season into the app-wide lists.
    void retrieveSeason() {
        const QString bySeason = QStringLiteral("Season");
        db.RetrieveTeamsCD(bySeason);
        db.RetrievePlayersCD(bySeason, false);
        db.RetrieveHittingGamesCD(bySeason, false);
        db.RetrievePitchingGamesCD(bySeason, false);
    }

    // The load's records, built on a worker as the pages build them.
    static SharedSeasonRecords builtOnWorker(const SeasonLoad& load) {
        // The lambda captures the load by value, so the worker builds from its own copy. result()
        // blocks until the worker is done, so the test only ever sees finished records.
        return QtConcurrent::run([load] { return load.records(); }).result();
    }

    TestLeague league;
};

// Collects IDs in list order, so comparing two results checks order as well as membership.
template <class Record> QStringList idsOf(const std::vector<std::shared_ptr<Record>>& records) {
    QStringList ids;
    for (const auto& record : records)
        ids << record->ID;
    return ids;
}

// The records are built before the retrievals fill the app-wide lists, so the load cannot be
// copying those lists. The front checks show that a player's team abbreviation and a hitting
// record's own row object come through as well.
TEST_F(SeasonLoadTest, BuildsWhatTheSeasonRetrievalsRead) {
    const SharedSeasonRecords records = builtOnWorker(SeasonLoad::take(league.season->ID));
    retrieveSeason();
    ASSERT_NE(records, nullptr);
    EXPECT_EQ(records->seasonID, league.season->ID);
    EXPECT_EQ(idsOf(records->teams), idsOf(loadedTeams));
    EXPECT_EQ(idsOf(records->players), idsOf(loadedPlayers));
    EXPECT_EQ(idsOf(records->hitting), idsOf(loadedHitterGames));
    EXPECT_EQ(idsOf(records->pitching), idsOf(loadedPitcherGames));
    ASSERT_FALSE(records->players.empty());
    EXPECT_EQ(records->players.front()->teamAbbr, loadedPlayers.front()->teamAbbr);
    ASSERT_FALSE(records->hitting.empty());
    EXPECT_EQ(records->hitting.front()->row, loadedHitterGames.front()->row);
    EXPECT_EQ(records->hitting.front()->ab, loadedHitterGames.front()->ab);
}

// The second take of an unchanged store hands back the very same pointer. Setting ab to 40 on a
// row counts as a store change, so the next take builds new records holding 40.
TEST_F(SeasonLoadTest, SharesTheRecordsUntilTheStoreChanges) {
    const SharedSeasonRecords first = builtOnWorker(SeasonLoad::take(league.season->ID));
    const SeasonLoad again = SeasonLoad::take(league.season->ID);
    EXPECT_TRUE(again.isShared());
    EXPECT_EQ(again.records(), first);

    retrieveSeason();
    loadedHitterGames.front()->row->setValue(QStringLiteral("ab"), qint64(40));
    const SeasonLoad afterChange = SeasonLoad::take(league.season->ID);
    EXPECT_FALSE(afterChange.isShared());
    const SharedSeasonRecords second = builtOnWorker(afterChange);
    EXPECT_NE(second, first);
    EXPECT_EQ(second->hitting.front()->ab, 40);
}

// The result is dropped at the end of the statement, so with nothing holding it the next take has
// nothing to share.
TEST_F(SeasonLoadTest, ForgetsRecordsNoPageHolds) {
    // Built here: a worker's task may still hold its result for a moment after handing it over.
    SeasonLoad::take(league.season->ID).records();
    EXPECT_FALSE(SeasonLoad::take(league.season->ID).isShared());
}

// The take keeps ab as it was, and the later +5 on the main thread is not seen. The record still
// points at the same row object.
TEST_F(SeasonLoadTest, BuildsTheValuesAsTakenWhileTheMainThreadChangesRows) {
    retrieveSeason();
    const ManagedObjectPtr row = loadedHitterGames.front()->row;
    const qint64 taken = row->intValue(QStringLiteral("ab"));
    const SeasonLoad load = SeasonLoad::take(league.season->ID);
    row->setValue(QStringLiteral("ab"), taken + 5);
    const SharedSeasonRecords records = builtOnWorker(load);
    EXPECT_EQ(records->hitting.front()->ab, taken);
    EXPECT_EQ(records->hitting.front()->row, row);
}

// An edit made a moment before the taking, not yet saved, is in the records.
TEST_F(SeasonLoadTest, BuildsTheUnsavedEditsOfTheMoment) {
    // Worked case: ab is set to 41 and one pitching row is deleted, neither saved. The build shows
    // 41 and one pitching record fewer than the retrieval read.
    retrieveSeason();
    loadedHitterGames.front()->row->setValue(QStringLiteral("ab"), qint64(41));
    managedContext->deleteObject(loadedPitcherGames.front()->row);
    ASSERT_TRUE(managedContext->hasChanges());
    const SharedSeasonRecords records = builtOnWorker(SeasonLoad::take(league.season->ID));
    ASSERT_EQ(records->hitting.size(), loadedHitterGames.size());
    EXPECT_EQ(records->hitting.front()->ab, 41);
    EXPECT_EQ(records->pitching.size(), loadedPitcherGames.size() - 1);
}

// For an unknown season ID nothing is shared, and the build gives empty lists rather than null
// records.
TEST_F(SeasonLoadTest, AnotherSeasonIsNotShared) {
    const SharedSeasonRecords records = builtOnWorker(SeasonLoad::take(league.season->ID));
    const SeasonLoad other = SeasonLoad::take(QStringLiteral("NO-SUCH-SEASON"));
    EXPECT_FALSE(other.isShared());
    const SharedSeasonRecords none = builtOnWorker(other);
    EXPECT_TRUE(none->teams.empty());
    EXPECT_TRUE(none->hitting.empty());
}

} // namespace
