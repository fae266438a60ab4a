/*
 * Checks the store's season-to-date sums and game-line lists against a fixed set of hitting and
 * pitching rows. The sums cover home runs, wins and losses, saves and holds for one player and
 * season up to a given game. The fixture inserts its rows straight into the managed context
 * through addLine and saves them once. Rows a test adds afterwards stay unsaved, which shows that
 * the queries also read pending rows. The failure cases make one fetch fail and capture standard
 * output, then check the single printed line and the empty or zero result.
 */
#include "CaseNames.h"
#include "StoreFixture.h"

#include <functional>

using testing::internal::CaptureStdout;
using testing::internal::GetCapturedStdout;

namespace {

using CaseNames::PrintTo;

// Two seasons, so the sums can be shown to skip lines whose season_id differs from the one asked.
const QString kSeason = QStringLiteral("S1");
const QString kOtherSeason = QStringLiteral("S2");
// A second player_id, whose lines must never enter the first player's sums.
const QString kRuth = QStringLiteral("P-RUTH");
const QString kGehrig = QStringLiteral("P-GEHRIG");

// A day of one fixed month at a whole hour. Hour 0 is midnight, so a line can carry a later time
// of day than a query on the same day.
QDateTime mayDay(int day, int hour = 0) {
    return QDateTime(QDate(1927, 5, day), QTime(hour, 0));
}

// The key columns of one line row. team_id is not among them because addLine writes the same team
// into every row.
struct LineKeys {
    QString id;
    QString season;
    QString player;
    QString game;
    qint64 gameNumber;
    QDateTime date;
};

// Inserts a row of `entity` without saving it. It writes the keys, then each count as a column
// named by its key. The caller decides when SaveMyDatabase runs.
ManagedObjectPtr addLine(const QString& entity, const LineKeys& keys,
                         const QList<QPair<QString, qint64>>& counts) {
    auto row = managedContext->insertNewObject(entity);
    row->setValue(QStringLiteral("id"), keys.id);
    row->setValue(QStringLiteral("season_id"), keys.season);
    row->setValue(QStringLiteral("team_id"), QStringLiteral("T-NY"));
    row->setValue(QStringLiteral("player_id"), keys.player);
    row->setValue(QStringLiteral("game_id"), keys.game);
    row->setValue(QStringLiteral("game_number"), keys.gameNumber);
    row->setValue(QStringLiteral("date"), keys.date);
    for (const auto& [key, value] : counts)
        row->setValue(key, value);
    return row;
}

// The IDs of the returned records, in the order the query gave them, so a test can check that
// order.
template <typename Line> QStringList idsOf(const std::vector<std::shared_ptr<Line>>& lines) {
    QStringList ids;
    for (const auto& line : lines)
        ids << line->ID;
    return ids;
}

} // namespace

// Ruth's season so far: a double-header on May 2 (games 2 and 3), a line of game 2 stored with a time
// of day, lines of another season and of another player that never count.
class BoxScoreGameDataAccess : public StoreFixture {
protected:
    void SetUp() override {
        StoreFixture::SetUp();
        const QString hitting = QStringLiteral("HittingGame");
        // h2 is game 2 but stored at 13:00, while h3, game 3 of the same day, is at midnight. A
        // query at midnight of that day for game 2 must still count h2, so the sums compare the
        // day and the game number, not the full date-time.
        addLine(hitting, {"h1", kSeason, kRuth, "G1", 1, mayDay(1)}, {{"hr", 2}});
        addLine(hitting, {"h2", kSeason, kRuth, "G2", 2, mayDay(2, 13)}, {{"hr", 1}});
        addLine(hitting, {"h3", kSeason, kRuth, "G3", 3, mayDay(2)}, {{"hr", 1}});
        addLine(hitting, {"h4", kSeason, kRuth, "G4", 4, mayDay(3)}, {{"hr", 0}});
        // x1 and g1 carry large counts, so any line of another season or player leaking into the
        // first player's sums would show in the totals.
        addLine(hitting, {"x1", kOtherSeason, kRuth, "G9", 1, mayDay(1)}, {{"hr", 5}});
        addLine(hitting, {"g1", kSeason, kGehrig, "G1", 1, mayDay(1)}, {{"hr", 3}});
        const QString pitching = QStringLiteral("PitchingGame");
        // Each pitching line sets only the counts it names. The expected sums treat an unset w, l,
        // sv or hld as zero, e.g. p1 gives decisions {1, 0}.
        addLine(pitching, {"p1", kSeason, kRuth, "G1", 1, mayDay(1)}, {{"w", 1}, {"sv", 0}});
        addLine(pitching, {"p2", kSeason, kRuth, "G2", 2, mayDay(2)}, {{"l", 1}, {"hld", 1}});
        addLine(pitching, {"p3", kSeason, kRuth, "G3", 3, mayDay(2)}, {{"w", 1}, {"sv", 1}});
        addLine(pitching, {"p4", kSeason, kRuth, "G4", 4, mayDay(3)}, {{"sv", 1}, {"hld", 1}});
        addLine(pitching, {"x2", kOtherSeason, kRuth, "G9", 1, mayDay(1)}, {{"w", 1}, {"sv", 1}, {"hld", 1}});
        addLine(pitching, {"g2", kSeason, kGehrig, "G1", 1, mayDay(1)}, {{"l", 1}, {"sv", 1}});
        // One save, so these twelve rows have reached the store before each test body runs.
        db.SaveMyDatabase();
    }
};

// One row of the sums table: the query date and game number, then the expected totals. decisions
// is the pair {wins, losses}.
struct SoFarCase {
    const char* name;
    QDateTime date;
    qint64 gameNumber;
    qint64 homeRuns;
    std::pair<qint64, qint64> decisions;
    qint64 saves;
    qint64 holds;
};
class BoxScoreSoFar : public BoxScoreGameDataAccess, public testing::WithParamInterface<SoFarCase> {};

TEST_P(BoxScoreSoFar, CountsTheSeasonUpToAndIncludingTheGame) {
    const SoFarCase& c = GetParam();
    EXPECT_EQ(db.HomeRunsSoFarInSeason(kRuth, kSeason, c.date, c.gameNumber), c.homeRuns);
    EXPECT_EQ(db.DecisionsSoFarInSeason(kRuth, kSeason, c.date, c.gameNumber), c.decisions);
    EXPECT_EQ(db.SavesSoFarInSeason(kRuth, kSeason, c.date, c.gameNumber), c.saves);
    EXPECT_EQ(db.HoldsSoFarInSeason(kRuth, kSeason, c.date, c.gameNumber), c.holds);
}

// A line counts when it falls on an earlier day, or on the same day with a game number at or below
// the one asked. For LowerNumberOnALaterDayCountsTheEarlierDays, day 3 game 1 takes every line of
// days 1 and 2: hr 2+1+1=4, wins from p1 and p3, the loss from p2, the save from p3 and the hold
// from p2. It does not take p4, which is game 4 of day 3.
INSTANTIATE_TEST_SUITE_P(
    Games, BoxScoreSoFar,
    testing::Values(SoFarCase{"FirstGame", mayDay(1), 1, 2, {1, 0}, 0, 0},
                    SoFarCase{"FirstOfTheDoubleHeader", mayDay(2), 2, 3, {1, 1}, 0, 1},
                    SoFarCase{"SecondOfTheDoubleHeader", mayDay(2), 3, 4, {2, 1}, 1, 1},
                    SoFarCase{"GameDateWithATimeOfDay", mayDay(2, 19), 3, 4, {2, 1}, 1, 1},
                    SoFarCase{"LowerNumberOnALaterDayCountsTheEarlierDays", mayDay(3), 1, 4, {2, 1}, 1, 1},
                    SoFarCase{"LastGame", mayDay(3), 4, 4, {2, 1}, 2, 2},
                    SoFarCase{"BeforeTheSeason", mayDay(1), 0, 0, {0, 0}, 0, 0}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(BoxScoreGameDataAccess, UnsavedLinesCountAndOtherSeasonsDoNot) {
    // h5 is inserted but not saved, yet the expected 7 is 2+1+1+0+3. The other season gives only
    // x1's 5, and the other player only g1's 3.
    addLine(QStringLiteral("HittingGame"), {"h5", kSeason, kRuth, "G5", 5, mayDay(4)}, {{"hr", 3}});
    EXPECT_EQ(db.HomeRunsSoFarInSeason(kRuth, kSeason, mayDay(4), 5), 7);
    EXPECT_EQ(db.HomeRunsSoFarInSeason(kRuth, kOtherSeason, mayDay(4), 5), 5);
    EXPECT_EQ(db.HomeRunsSoFarInSeason(kGehrig, kSeason, mayDay(4), 5), 3);
}

TEST_F(BoxScoreGameDataAccess, GameLinesComeFromTheStoreByGameIDAloneInStoreOrder) {
    // The app-wide lists are emptied first, so anything found in them at the end could only have
    // come from the retrievals below.
    loadedHitterGames.clear();
    loadedPitcherGames.clear();
    // An unsaved line of the other player in G1, with an ab count. The result must hold every
    // player's lines of the game, pending ones included, in the order their rows were inserted.
    addLine(QStringLiteral("HittingGame"), {"h0", kSeason, kGehrig, "G1", 1, mayDay(1)}, {{"ab", 4}});
    const auto hitting = db.RetrieveGameHittingLinesCD(QStringLiteral("G1"));
    EXPECT_EQ(idsOf(hitting), QStringList({"h1", "g1", "h0"}));
    ASSERT_EQ(hitting.size(), 3u);
    EXPECT_EQ(hitting[2]->ab, 4);
    // Each returned record keeps a handle to its own row, not only the row's values.
    EXPECT_NE(hitting[0]->row, nullptr);
    EXPECT_EQ(hitting[0]->row->stringValue(QStringLiteral("id")), "h1");
    EXPECT_EQ(idsOf(db.RetrieveGamePitchingLinesCD(QStringLiteral("G1"))), QStringList({"p1", "g2"}));
    EXPECT_TRUE(db.RetrieveGamePitchingLinesCD(QStringLiteral("G-NONE")).empty());
    // The app-wide lists, whatever another page left in them, are not touched.
    EXPECT_TRUE(loadedHitterGames.empty());
    EXPECT_TRUE(loadedPitcherGames.empty());
}

// One failing operation. The lambda runs it and says whether the result was empty or zero; console
// is the text the printed line must start with.
struct GameFetchFailure {
    const char* name;
    std::function<bool(myCoreData&)> yieldsNothing;
    std::string console;
};
class BoxScoreGameFetchFailure : public BoxScoreGameDataAccess,
                                 public testing::WithParamInterface<GameFetchFailure> {};

TEST_P(BoxScoreGameFetchFailure, PrintsOneLineAndYieldsNothing) {
    // Only the next fetch fails. The newline count below then holds that the operation prints
    // exactly one line.
    managedContext->failNextFetches(1);
    CaptureStdout();
    const bool nothing = GetParam().yieldsNothing(db);
    const std::string console = GetCapturedStdout();
    EXPECT_TRUE(nothing);
    // rfind from position 0 matches only at the start, so this checks that the output begins with
    // the expected text.
    EXPECT_EQ(console.rfind(GetParam().console, 0), 0u) << console;
    EXPECT_EQ(std::count(console.begin(), console.end(), '\n'), 1);
}

INSTANTIATE_TEST_SUITE_P(
    Operations, BoxScoreGameFetchFailure,
    testing::Values(
        GameFetchFailure{"HittingLines",
                         [](myCoreData& d) { return d.RetrieveGameHittingLinesCD("G1").empty(); },
                         "RetrieveGameHittingLinesCD(game_id:)  Could not fetch hittingGames: "},
        GameFetchFailure{"PitchingLines",
                         [](myCoreData& d) { return d.RetrieveGamePitchingLinesCD("G1").empty(); },
                         "RetrieveGamePitchingLinesCD(game_id:)  Could not fetch pitchingGames: "},
        GameFetchFailure{
            "HomeRuns",
            [](myCoreData& d) { return d.HomeRunsSoFarInSeason(kRuth, kSeason, mayDay(3), 4) == 0; },
            "HomeRunsSoFarInSeason(player_id:season_id:game_date:game_number:)  Could not fetch "},
        GameFetchFailure{
            "Decisions",
            [](myCoreData& d) {
                // With the fetch failed, wins and losses must both come back as zero.
                return d.DecisionsSoFarInSeason(kRuth, kSeason, mayDay(3), 4) ==
                       std::pair<qint64, qint64>{0, 0};
            },
            "DecisionsSoFarInSeason(player_id:season_id:game_date:game_number:)  Could not fetch "},
        GameFetchFailure{
            "Saves", [](myCoreData& d) { return d.SavesSoFarInSeason(kRuth, kSeason, mayDay(3), 4) == 0; },
            "SavesSoFarInSeason(player_id:season_id:game_date:game_number:)  Could not fetch "
            "pitchingGames: "}),
    [](const auto& info) { return std::string(info.param.name); });
