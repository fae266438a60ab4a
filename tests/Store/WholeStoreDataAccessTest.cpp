/*
 * Tests store-wide access: filling caller-owned lists with every row of a kind, reading chosen
 * keys as text columns, deleting by entity and ID, by record row, or by raw rows. The test league
 * is stored first, and failures are injected with failNextFetches. Results are checked in the
 * returned lists and flags, in the context's change state, and in rows read back from the file
 * after SaveMyDatabase. The parameterised ByRowDelete cases build stores where two rows share one
 * ID. They show that deleting through a record's row removes that row alone.
 */
#include "CaseNames.h"
#include "StoreFixture.h"
#include "StoredTestLeague.h"
#include "TakenRecords.h"

#include <tuple>

namespace {

using CaseNames::PrintTo;

class WholeStoreDataAccessTest : public StoreFixture {};

TEST_F(WholeStoreDataAccessTest, FetchesEveryKindIntoItsOwnListOnly) {
    const TestLeague league = TestLeague::twoLeagues();
    storeTestLeague(league);
    // Clears the app's own lists so the checks below can show that the fetches leave them empty.
    resetAppState();
    std::vector<SeasonPtr> seasons;
    std::vector<TeamPtr> teams;
    std::vector<PlayerPtr> players;
    std::vector<HitterGamePtr> hitting;
    std::vector<PitcherGamePtr> pitching;
    std::vector<GamePtr> games;
    // Each FetchAll call fills only the vector it is given and returns true on success.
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

// Box-score and runs records built from rows keep the rows' IDs; rows of an early version without one
// get an ID of their own each, never one shared with another record.
TEST_F(WholeStoreDataAccessTest, BoxScoreRecordsKeepTheirRowsIDsOrGetOwnOnes) {
    // For each kind, one row carries the id "KEPT" and two rows have no id at all.
    for (const char* entity : {"BoxScore", "BoxScoreRuns"}) {
        managedContext->insertNewObject(QString::fromLatin1(entity))
            ->setValue(QStringLiteral("id"), QStringLiteral("KEPT"));
        managedContext->insertNewObject(QString::fromLatin1(entity));
        managedContext->insertNewObject(QString::fromLatin1(entity));
    }
    const auto idsOf = [](const auto& records) {
        QStringList ids;
        for (const auto& record : records)
            ids.append(record->ID);
        return ids;
    };
    std::vector<BoxScorePtr> boxScores;
    ASSERT_TRUE(db.FetchAllBoxScoresCD(boxScores));
    // Box-score runs are read as taken rows and then turned into records, so both routes are
    // checked with the same rules.
    const std::vector<TakenRow> runRows =
        takeFetchedRows(FetchRequest(QStringLiteral("BoxScoreRuns")), "test");
    // For both lists, the first record keeps "KEPT" and each row without an id gets its own
    // 36-character ID, different from the other's.
    for (const QStringList& ids : {idsOf(boxScores), idsOf(boxScoreRunsFromTakenRows(runRows))}) {
        ASSERT_EQ(ids.size(), 3);
        EXPECT_EQ(ids[0], QStringLiteral("KEPT"));
        EXPECT_EQ(ids[1].size(), 36);
        EXPECT_EQ(ids[2].size(), 36);
        EXPECT_NE(ids[1], ids[2]);
    }
}

// The second fetch fails, returns false, and empties the vector the first fetch filled instead of
// leaving stale records in it.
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
    // Columns come back in the order the keys are listed, so column 0 holds ids and column 1 holds
    // game_ids.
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
    // The bare row has no game_id, so its text reads kUndefined, the same value its record's
    // gameID shows.
    EXPECT_EQ(columns[1].last(), kUndefined);

    // With the league's season as filter, the bare row (filed under OTHER-SEASON) drops out.
    // Comparing against ids without its last entry relies on the bare row coming last in both
    // reads.
    ASSERT_TRUE(db.FetchTextsCD(QStringLiteral("HittingGame"), keys, columns, league.season->ID));
    EXPECT_EQ(columns[0], ids.mid(0, ids.size() - 1));

    managedContext->failNextFetches(1);
    // A failed text fetch returns false and clears the columns.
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
    // The lookup fails before any delete, so the call returns false and the context has no
    // changes.
    managedContext->failNextFetches(1); // a failed lookup: nothing at all goes
    EXPECT_FALSE(db.DeleteRecordsByIDCD(doomed));
    EXPECT_FALSE(managedContext->hasChanges());

    // All-or-none applies to failed lookups only. An ID that matches nothing ("NO-SUCH-ID") does
    // not make the call fail, and the team and the hitting line are removed.
    EXPECT_TRUE(db.DeleteRecordsByIDCD(doomed));
    db.SaveMyDatabase();
    EXPECT_EQ(rowsInFile("Team").size(), 3u);
    EXPECT_EQ(rowsInFile("HittingGame").size(), league.hitting.size() - 1);
    EXPECT_EQ(rowsInFile("Game").size(), 4u);
}

// A damaged store holds two records of one kind with one ID: a league record and its twin, whose
// distinguishing key reads "twin". The case stores the twin, then deletes by its row the twin or, with
// `original`, the league record; it returns the shared ID.
struct CollisionCase {
    // Names the case in test output.
    const char* name;
    const char* entity;
    // The key whose value tells the twin's row from the league record's row.
    const char* distinguishingKey;
    // Stores a twin of a league record and by-row deletes the twin or, when original is true, the
    // league record; it returns the ID both share.
    QString (*storeTwinAndDelete)(myCoreData& db, const TestLeague& league, bool original);
};

const QString kTwin = QStringLiteral("twin");

// Each collision case is run with `original` false (delete the twin) and true (delete the league
// record).
class ByRowDelete : public StoreFixture,
                    public testing::WithParamInterface<std::tuple<CollisionCase, bool>> {};

// The by-row delete of either record takes exactly its own row and leaves the other, whichever was
// stored first.
TEST_P(ByRowDelete, TakesOnlyItsOwnRowWhenIDsCollide) {
    const auto& [c, original] = GetParam();
    const TestLeague league = TestLeague::twoLeagues();
    storeTestLeague(league);
    const QString id = c.storeTwinAndDelete(db, league, original);
    db.SaveMyDatabase();
    const auto rows = rowsInFile(QString::fromLatin1(c.entity), QStringLiteral("id"), id);
    ASSERT_EQ(rows.size(), 1u);
    // The row left must be the twin exactly when the league record was the one deleted.
    EXPECT_EQ(rows[0]->stringValue(QString::fromLatin1(c.distinguishingKey)) == kTwin, original);
}

// Three kinds times two flag values make six cases.
INSTANTIATE_TEST_SUITE_P(
    Kinds, ByRowDelete,
    testing::Combine(testing::Values(CollisionCase{"Team", "Team", "city",
                                                   [](myCoreData& db, const TestLeague& l, bool original) {
                                                       // The copy keeps the stored team's ID but has no
                                                       // row, so SaveTeamCD inserts a second row with the
                                                       // same ID.
                                                       auto twin = std::make_shared<Team>(*l.teams[1]);
                                                       twin->row = nullptr;
                                                       twin->city = kTwin;
                                                       db.SaveTeamCD(twin);
                                                       std::vector<TeamPtr> teams;
                                                       EXPECT_TRUE(db.FetchAllTeamsCD(teams));
                                                       // Both records come back with one ID. When original
                                                       // is false the one whose city is the twin text is
                                                       // deleted, and when it is true the other one is.
                                                       for (const TeamPtr& team : teams)
                                                           if (team->ID == twin->ID &&
                                                               (team->city == kTwin) != original)
                                                               db.DeleteTeamCD(team);
                                                       return twin->ID;
                                                   }},
                                     CollisionCase{"Player", "Player", "last_name",
                                                   [](myCoreData& db, const TestLeague& l, bool original) {
                                                       // Same pattern for a player: a copied ID, a cleared
                                                       // row, and last_name set to the twin text to tell
                                                       // them apart.
                                                       auto twin = std::make_shared<Player>(*l.players[2]);
                                                       twin->row = nullptr;
                                                       twin->lastName = kTwin;
                                                       db.SavePlayerCD(twin);
                                                       std::vector<PlayerPtr> players;
                                                       EXPECT_TRUE(db.FetchAllPlayersCD(players));
                                                       for (const PlayerPtr& player : players)
                                                           if (player->ID == twin->ID &&
                                                               (player->lastName == kTwin) != original)
                                                               db.DeletePlayerCD(player);
                                                       return twin->ID;
                                                   }},
                                     CollisionCase{"Game", "Game", "home_id",
                                                   [](myCoreData& db, const TestLeague& l, bool original) {
                                                       // Same pattern for a game, with home_id as the
                                                       // distinguishing key.
                                                       auto twin = std::make_shared<Game>(*l.games[3]);
                                                       twin->row = nullptr;
                                                       twin->homeID = kTwin;
                                                       db.SaveGameCD(twin);
                                                       std::vector<GamePtr> games;
                                                       EXPECT_TRUE(db.FetchAllGamesCD(games));
                                                       for (const GamePtr& game : games)
                                                           if (game->ID == twin->ID &&
                                                               (game->homeID == kTwin) != original)
                                                               db.DeleteGameCD(game);
                                                       return twin->ID;
                                                   }}),
                     testing::Bool()),
    [](const testing::TestParamInfo<ByRowDelete::ParamType>& info) {
        // Builds names such as "TeamTwin" or "GameOriginal".
        return std::string(std::get<0>(info.param).name) + (std::get<1>(info.param) ? "Original" : "Twin");
    });

TEST_F(WholeStoreDataAccessTest, ByRowDeletesLeaveRecordsWithoutALiveRowAlone) {
    const TestLeague league = TestLeague::twoLeagues();
    storeTestLeague(league);
    // Built in memory, never stored: it owns no row, though its ID is that of a stored team.
    auto unstored = std::make_shared<Team>(*league.teams[0]);
    unstored->row = nullptr;
    // A record without a row, and a null record pointer, delete nothing even though a stored team
    // has the same ID.
    db.DeleteTeamCD(unstored);
    db.DeleteTeamCD(TeamPtr());
    EXPECT_FALSE(managedContext->hasChanges());

    std::vector<GamePtr> games;
    ASSERT_TRUE(db.FetchAllGamesCD(games));
    db.DeleteGameCD(games[0]);
    // The game's row was already deleted, so the second call removes nothing more.
    db.DeleteGameCD(games[0]); // already deleted: nothing more goes
    // A record holding a row of another kind does not delete it.
    auto misfiled = std::make_shared<Team>();
    // This team record holds a game's row, and DeleteTeamCD does not delete it. The file ends with
    // one game fewer and all four teams.
    misfiled->row = games[1]->row;
    db.DeleteTeamCD(misfiled);
    db.SaveMyDatabase();
    EXPECT_EQ(rowsInFile("Game").size(), 3u);
    EXPECT_EQ(rowsInFile("Team").size(), 4u);
}

TEST_F(WholeStoreDataAccessTest, DeletesExactlyTheGivenRows) {
    const TestLeague league = TestLeague::twoLeagues();
    storeTestLeague(league);
    std::vector<HitterGamePtr> hitting;
    std::vector<TeamPtr> teams;
    ASSERT_TRUE(db.FetchAllHittingGamesCD(hitting));
    ASSERT_TRUE(db.FetchAllTeamsCD(teams));
    // A null entry and a repeated row are not counted, so the four entries delete two rows. An
    // empty list deletes none and returns 0.
    EXPECT_EQ(db.DeleteRowsCD({hitting[1]->row, teams[2]->row, nullptr, hitting[1]->row}), 2);
    EXPECT_EQ(db.DeleteRowsCD({}), 0);
    db.SaveMyDatabase();
    EXPECT_EQ(rowsInFile("HittingGame", "id", hitting[1]->ID).size(), 0u);
    EXPECT_EQ(rowsInFile("HittingGame").size(), league.hitting.size() - 1);
    EXPECT_EQ(rowsInFile("Team", "id", teams[2]->ID).size(), 0u);
    EXPECT_EQ(rowsInFile("Team").size(), 3u);
}

} // namespace
