#include "StoreFixture.h"
#include "StoredTestLeague.h"

namespace {

class WholeStoreDataAccessTest : public StoreFixture {};

TEST_F(WholeStoreDataAccessTest, FetchesEveryKindIntoItsOwnListOnly) {
    const TestLeague league = TestLeague::twoLeagues();
    storeTestLeague(league);
    resetAppState();
    std::vector<SeasonPtr> seasons;
    std::vector<TeamPtr> teams;
    std::vector<PlayerPtr> players;
    std::vector<HitterGamePtr> hitting;
    std::vector<PitcherGamePtr> pitching;
    std::vector<GamePtr> games;
    EXPECT_TRUE(db.FetchAllSeasonsCD(seasons));
    EXPECT_TRUE(db.FetchAllTeamsCD(teams));
    EXPECT_TRUE(db.FetchAllPlayersCD(players));
    EXPECT_TRUE(db.FetchAllHittingGamesCD(hitting));
    EXPECT_TRUE(db.FetchAllPitchingGamesCD(pitching));
    EXPECT_TRUE(db.FetchAllGamesCD(games));
    EXPECT_EQ(seasons.size(), 1u);
    EXPECT_EQ(teams.size(), 4u);
    EXPECT_EQ(players.size(), 8u);
    EXPECT_EQ(hitting.size(), league.hitting.size());
    EXPECT_EQ(pitching.size(), league.pitching.size());
    EXPECT_EQ(games.size(), 4u);
    EXPECT_TRUE(loadedTeams.empty());
    EXPECT_TRUE(loadedHitterGames.empty());
}

TEST_F(WholeStoreDataAccessTest, FailedFetchReportsFailureAndHoldsNothing) {
    storeTestLeague(TestLeague::twoLeagues());
    std::vector<TeamPtr> teams;
    ASSERT_TRUE(db.FetchAllTeamsCD(teams));
    managedContext->failNextFetches(1);
    EXPECT_FALSE(db.FetchAllTeamsCD(teams));
    EXPECT_TRUE(teams.empty());
}

TEST_F(WholeStoreDataAccessTest, FetchesTextsOfEveryRowOrOfOneSeason) {
    const TestLeague league = TestLeague::twoLeagues();
    storeTestLeague(league);
    // A row of an early version without its game: it reads as the records read it.
    ManagedObjectPtr bare = managedContext->insertNewObject(QStringLiteral("HittingGame"));
    bare->setValue(QStringLiteral("id"), QStringLiteral("BARE"));
    bare->setValue(QStringLiteral("season_id"), QStringLiteral("OTHER-SEASON"));
    const QStringList keys = {QStringLiteral("id"), QStringLiteral("game_id")};

    std::vector<HitterGamePtr> records;
    ASSERT_TRUE(db.FetchAllHittingGamesCD(records));
    QStringList ids, gameIDs;
    for (const auto& line : records) {
        ids << line->ID;
        gameIDs << line->gameID;
    }
    std::vector<QStringList> columns;
    ASSERT_TRUE(db.FetchTextsCD(QStringLiteral("HittingGame"), keys, columns));
    ASSERT_EQ(columns.size(), 2u);
    EXPECT_EQ(columns[0], ids);
    EXPECT_EQ(columns[1], gameIDs);
    EXPECT_EQ(columns[1].last(), kUndefined);

    ASSERT_TRUE(db.FetchTextsCD(QStringLiteral("HittingGame"), keys, columns, league.season->ID));
    EXPECT_EQ(columns[0], ids.mid(0, ids.size() - 1));

    managedContext->failNextFetches(1);
    EXPECT_FALSE(db.FetchTextsCD(QStringLiteral("HittingGame"), keys, columns));
    EXPECT_TRUE(columns.empty());
}

TEST_F(WholeStoreDataAccessTest, DeletesByEntityAndIDAllOrNone) {
    const TestLeague league = TestLeague::twoLeagues();
    storeTestLeague(league);
    const std::vector<std::pair<QString, QString>> doomed = {
        {QStringLiteral("Team"), league.teams[0]->ID},
        {QStringLiteral("HittingGame"), league.hitting[0]->ID},
        {QStringLiteral("Game"), QStringLiteral("NO-SUCH-ID")},
    };
    managedContext->failNextFetches(1); // a failed lookup: nothing at all goes
    EXPECT_FALSE(db.DeleteRecordsByIDCD(doomed));
    EXPECT_FALSE(managedContext->hasChanges());

    EXPECT_TRUE(db.DeleteRecordsByIDCD(doomed));
    db.SaveMyDatabase();
    EXPECT_EQ(rowsInFile("Team").size(), 3u);
    EXPECT_EQ(rowsInFile("HittingGame").size(), league.hitting.size() - 1);
    EXPECT_EQ(rowsInFile("Game").size(), 4u);
}

} // namespace
