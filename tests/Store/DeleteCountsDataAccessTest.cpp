/*
 * Checks the counts the store reports of records that deleting a team, a player or some games
 * would take with them. The fixture stores the two-league test league plus box-score rows and runs
 * by inning. Each test derives the expected RecordsGoingWith from the league's in-memory lists and
 * compares it with RecordsGoingWithTeamCD, RecordsGoingWithPlayerCD or RecordsGoingWithGamesCD.
 * The last test deletes a row in the context without saving and makes one fetch fail, to show that
 * counts read unsaved state and that a failed count reads 0 and is printed.
 */
#include "StoreFixture.h"
#include "StoredTestLeague.h"

#include <QSet>
#include <sstream>

// gtest uses this overload in failure messages, so mismatched counts show field by field.
void PrintTo(const RecordsGoingWith& r, std::ostream* out) {
    *out << "{players " << r.players << ", hitting " << r.hittingLines << ", pitching " << r.pitchingLines
         << ", box score " << r.boxScoreRows << ", runs " << r.runsRecords << "}";
}

namespace {

// The two-league season stored, with a box-score row for every line and the runs by inning of every
// game, as the Box Score page leaves them.
class DeleteCountsDataAccess : public StoreFixture {
protected:
    void SetUp() override {
        StoreFixture::SetUp();
        storeTestLeague(league);
        storeBoxScoresOf(league);
    }

    const TestLeague league = TestLeague::twoLeagues();
};

TEST_F(DeleteCountsDataAccess, ATeamTakesItsPlayersAndItsOwnLinesOnly) {
    // Gulls: a hitter and a pitcher; the opponents' lines in the Gulls' games stay.
    const TeamPtr gulls = league.teams[0];
    // For a team only players and its own lines are expected; box-score rows and runs records stay
    // 0.
    RecordsGoingWith expected;
    expected.players = 2;
    for (const HitterGamePtr& line : league.hitting)
        expected.hittingLines += line->teamID == gulls->ID ? 1 : 0;
    for (const PitcherGamePtr& line : league.pitching)
        expected.pitchingLines += line->teamID == gulls->ID ? 1 : 0;
    // Guards against a league where this team has no lines, which would let an all-zero result
    // pass.
    ASSERT_GT(expected.hittingLines, 0);
    ASSERT_GT(expected.pitchingLines, 0);
    EXPECT_EQ(db.RecordsGoingWithTeamCD(gulls->ID), expected);
    // An unknown team ID must give the default, all-zero counts.
    EXPECT_EQ(db.RecordsGoingWithTeamCD(QStringLiteral("NO-SUCH-TEAM")), RecordsGoingWith{});
}

TEST_F(DeleteCountsDataAccess, APlayerTakesHisLinesAndBoxScoreRows) {
    for (const PlayerPtr& player : league.players) {
        RecordsGoingWith expected;
        expected.hittingLines = static_cast<qint64>(league.hittingOf(player).size());
        expected.pitchingLines = static_cast<qint64>(league.pitchingOf(player).size());
        // Each line has one box-score row, so rows equal hitting plus pitching lines; runs records
        // stay 0 for a player.
        expected.boxScoreRows = expected.hittingLines + expected.pitchingLines;
        EXPECT_EQ(db.RecordsGoingWithPlayerCD(player->ID), expected) << player->lastName.toStdString();
    }
}

TEST_F(DeleteCountsDataAccess, GamesTakeBothClubsLinesBoxScoreRowsAndRunsEachGameCountedOnce) {
    const GamePtr first = league.games[0];
    const GamePtr second = league.games[1];
    const auto linesOf = [this](const QStringList& gameIDs) {
        RecordsGoingWith expected;
        for (const HitterGamePtr& line : league.hitting)
            expected.hittingLines += gameIDs.contains(line->gameID) ? 1 : 0;
        for (const PitcherGamePtr& line : league.pitching)
            expected.pitchingLines += gameIDs.contains(line->gameID) ? 1 : 0;
        expected.boxScoreRows = expected.hittingLines + expected.pitchingLines;
        // The QSet drops repeated IDs, so there is one runs record per distinct game: {G1, G2, G1}
        // gives 2.
        expected.runsRecords = QSet<QString>(gameIDs.begin(), gameIDs.end()).size();
        return expected;
    };
    EXPECT_EQ(db.RecordsGoingWithGamesCD({first->ID}), linesOf({first->ID}));
    EXPECT_EQ(linesOf({first->ID}).hittingLines, 2); // both clubs' hitters
    // The repeated first game must not be counted twice: the result must equal the counts for the
    // two distinct games.
    EXPECT_EQ(db.RecordsGoingWithGamesCD({first->ID, second->ID, first->ID}),
              linesOf({first->ID, second->ID}));
    EXPECT_EQ(db.RecordsGoingWithGamesCD({}), RecordsGoingWith{});
}

TEST_F(DeleteCountsDataAccess, CountsSeeUnsavedDeletesAndAFailedCountIsToldAndCountsNothing) {
    const PlayerPtr quill = league.players[0];
    const QString lineID = league.hittingOf(quill).front()->ID;
    // Deleted in the context only and not saved, so the count below must read unsaved state to
    // drop by one.
    for (const ManagedObjectPtr& row : managedContext->fetch(
             FetchRequest(QStringLiteral("HittingGame")).where(keyEquals(QStringLiteral("id"), lineID))))
        managedContext->deleteObject(row);
    EXPECT_EQ(db.RecordsGoingWithPlayerCD(quill->ID).hittingLines,
              static_cast<qint64>(league.hittingOf(quill).size()) - 1);

    // Only the next fetch fails; the hitting count is expected to be the one hit, while box-score
    // rows still count.
    managedContext->failNextFetches(1);
    testing::internal::CaptureStdout();
    const RecordsGoingWith counted = db.RecordsGoingWithPlayerCD(quill->ID);
    const std::string console = testing::internal::GetCapturedStdout();
    EXPECT_EQ(counted.hittingLines, 0);
    EXPECT_GT(counted.boxScoreRows, 0); // only the failed count reads 0
    // The console line starts with the method's name and then the fetch error.
    EXPECT_EQ(console.rfind("RecordsGoingWithPlayerCD(player_id:)", 0), 0u) << console;
    EXPECT_NE(console.find("Could not fetch"), std::string::npos) << console;
}

} // namespace
