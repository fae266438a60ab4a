/*
 * Stores the two-league test set through storeTestLeague and checks how many rows of each kind
 * reach the file, then reads that season's hitting and pitching lines back.
 */
#include "StoredTestLeague.h"

#include "StoreFixture.h"

namespace {

class StoredTestLeagueTest : public StoreFixture {};

TEST_F(StoredTestLeagueTest, EveryRecordReachesTheFile) {
    const TestLeague league = TestLeague::twoLeagues();
    storeTestLeague(league);
    EXPECT_EQ(rowsInFile("Season").size(), 1u);
    EXPECT_EQ(rowsInFile("Team", "season_id", league.season->ID).size(), 4u);
    EXPECT_EQ(rowsInFile("Player").size(), 8u);
    EXPECT_EQ(rowsInFile("Game").size(), 4u);

    const std::vector<HitterGamePtr> lines = db.RetrieveHittingGamesCoreData(league.season->ID);
    ASSERT_EQ(lines.size(), 8u);
    qint64 atBats = 0;
    // Adds up every game line of the first player, so 7 is that player's total at-bats across
    // games, not the value of one line.
    for (const HitterGamePtr& line : lines)
        if (line->playerID == league.players[0]->ID)
            atBats += line->ab;
    EXPECT_EQ(atBats, 7);
    EXPECT_EQ(db.RetrievePitchingGamesCoreData(league.season->ID).size(), 8u);
}

} // namespace
