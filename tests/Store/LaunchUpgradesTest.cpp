/*
 * Exercises the launch-time store upgrades. The steps are moving a line's game_id into its id and
 * building games, linking lines and deriving game results, giving players a season, and marking
 * players active. Each runs through runStartupUpgrades or is called directly, under four
 * UserDefaults flags where 1 counts as done and an absent key makes the step run. The fixture
 * builds an old- or current-layout store through the global managedContext and db, saves it, then
 * checks either the context or the file reread through a separate context. Three parameterized
 * suites share it: step cases (arrange, act, check), flag cases where writes fail until a
 * relaunch, and plan cases for planStartupUpgrades. Flags, ListFormat and the global context
 * persist across tests, so SetUp and TearDown clear them, and tests wait for pending saves before
 * reading.
 */
#include "LaunchUpgrades.h"
#include "StoreFixture.h"
#include "UserDefaults.h"

#include <QFile>

#include <functional>
#include <initializer_list>
#include <string>
#include <utility>

namespace {

// Seasons and teams every store here refers to; all lines and games are saved under kS1, so kS2
// holds only team TC, which lets a player of TC show that the season step looks its team up among
// all seasons.
const QString kS1 = QStringLiteral("S1");
const QString kS2 = QStringLiteral("S2");
const QString kTeamA = QStringLiteral("TA");
const QString kTeamB = QStringLiteral("TB");
const QString kTeamC = QStringLiteral("TC"); // a team of the other season
// runSteps walks this list to remove or set each flag. Several checks ask UserDefaults::contains,
// so a flag is cleared by removing its key, not by storing 0.
const QStringList kFlags = {"AddGameID", "FillGame", "AddSeasonID", "AddActive"};
// Fetched in this order by snapshotOfFile, so two snapshots are equal only when each entity holds
// the same rows, described the same way, in the same fetch order.
const QStringList kEntities = {"Season",       "Team", "Player",   "HittingGame",
                               "PitchingGame", "Game", "BoxScore", "BoxScoreRuns"};

// Midnight of the given day in one fixed month, so dates compare exactly; the day numbers passed
// by the builders decide which line dates a built game (day 3 beats day 2 as the last pitching
// line).
QDateTime aprilDay(int day) {
    return QDateTime(QDate(2024, 4, day), QTime(0, 0));
}

using Values = std::initializer_list<std::pair<QString, QVariant>>;

// Every row of the store file, one text per row with all its values, entity by entity in store order.
using Snapshot = std::vector<std::string>;

// Renders the entity name followed by name=value for each attribute in the entity's attribute
// order. An unset value shows as <absent>, so it differs from an empty string, and dates use ISO
// text with milliseconds, so a shifted time shows up; a Season row reads "Season id=S1 name=1950"
// plus its other attributes.
std::string describeRow(const ManagedObject& row) {
    QString text = row.entity().name();
    for (const AttributeDescription& attribute : row.entity().attributes()) {
        const QVariant value = row.value(attribute.name);
        const QString shown = !value.isValid() ? QStringLiteral("<absent>")
                              : value.typeId() == QMetaType::QDateTime
                                  ? value.toDateTime().toString(Qt::ISODateWithMs)
                                  : value.toString();
        text += QStringLiteral(" %1=%2").arg(attribute.name, shown);
    }
    return text.toStdString();
}

// Builds stores through the global managedContext and the fixture's db and gathers the helpers and
// checks all suites below share; most helpers are static and touch only the global context.
class LaunchUpgradesTest : public StoreFixture {
public:
    // The step table below builds and checks stores through these.
    using StoreFixture::db;
    using StoreFixture::rowsInFile;

protected:
    // Flag keys are removed, not zeroed, so each test starts with no step recorded until it sets
    // flags itself.
    void SetUp() override {
        StoreFixture::SetUp();
        // One process runs every test of this program, and the settings live as long as it does.
        for (const QString& key : kFlags + QStringList{"ListFormat"})
            UserDefaults::remove(key);
    }

    void TearDown() override {
        // A flag still waiting for its save is recorded when the save ends, not in the next test.
        if (managedContext != nullptr)
            managedContext->waitForSaves();
        // Removed only after the wait, since the wait can itself record a flag; removing first
        // would leave that flag set for the next test.
        for (const QString& key : kFlags + QStringList{"ListFormat"})
            UserDefaults::remove(key);
        StoreFixture::TearDown();
    }

public:
    // Inserts into the global managedContext without saving, setting values in list order; callers
    // save through db.SaveMyDatabase when the row must reach the file, and may keep the returned
    // row to change it later.
    static ManagedObjectPtr insertRow(const QString& entity, Values values) {
        ManagedObjectPtr row = managedContext->insertNewObject(entity);
        for (const auto& [key, value] : values)
            row->setValue(key, value);
        return row;
    }

    // TA and TB belong to S1 and are each other's opponent in every line built here; TC alone
    // belongs to S2.
    static void insertSeasonsAndTeams() {
        insertRow("Season", {{"id", kS1}, {"name", "1950"}});
        insertRow("Season", {{"id", kS2}, {"name", "1951"}});
        insertRow("Team", {{"id", kTeamA}, {"season_id", kS1}, {"city", "Boston"}, {"name", "Comets"}});
        insertRow("Team", {{"id", kTeamB}, {"season_id", kS1}, {"city", "New York"}, {"name", "Harbors"}});
        insertRow("Team", {{"id", kTeamC}, {"season_id", kS2}, {"city", "Chicago"}, {"name", "Lakers"}});
    }

    // Lines identified by their own text in "game_id", no "id", no games; players without a season and
    // without the active flag set.
    void storeOldLayout() {
        // Game 1 gets two sides (OLD-P1 for TA, 2 allowed, credited w, day 2; OLD-P2 for TB, 4
        // allowed, l, day 3) and game 2 one side with no decision on day 5. OLD-H1 shares number
        // 1, while OLD-H2 (day 7) and OLD-H3 (day 8) have number 3, which no pitching line has, so
        // only the linking step can give them a game.
        insertSeasonsAndTeams();
        insertOldPitchingLine("OLD-P1", 1, kTeamA, "PA1", 2, 1, 0, 2);
        insertOldPitchingLine("OLD-P2", 1, kTeamB, "PB1", 4, 0, 1, 3);
        insertOldPitchingLine("OLD-P3", 2, kTeamA, "PA2", 0, 0, 0, 5);
        insertOldHittingLine("OLD-H1", 1, kTeamA, "HA1", 2);
        insertOldHittingLine("OLD-H2", 3, kTeamA, "HA2", 7);
        insertOldHittingLine("OLD-H3", 3, kTeamB, "HB1", 8);
        // Both players are stored with active 0 and no season_id; the cases expect this store's
        // players to end active and in S1, the season of their teams.
        for (const auto& [id, team] : {std::pair{"PA1", kTeamA}, {"PB1", kTeamB}})
            insertRow("Player", {{"id", id},
                                 {"first_name", "Old"},
                                 {"last_name", id},
                                 {"team_id", team},
                                 {"pitcher", 1},
                                 {"active", 0}});
        // Written to the file here, so a step meets these rows as saved data.
        db.SaveMyDatabase();
        resetAppState();
    }

    // Old-layout pitching line: its own identifier sits in game_id and no id is set. Every line is
    // in S1 with 3.0 innings, and r holds the runs the pitcher allowed, the number the result
    // derivation turns into the other side's score.
    static void insertOldPitchingLine(const QString& oldID, qint64 number, const QString& team,
                                      const QString& player, qint64 runs, qint64 w, qint64 l, int day) {
        insertRow("PitchingGame", {{"game_id", oldID},
                                   {"game_number", number},
                                   {"team_id", team},
                                   {"opponent_id", team == kTeamA ? kTeamB : kTeamA},
                                   {"player_id", player},
                                   {"season_id", kS1},
                                   {"r", runs},
                                   {"w", w},
                                   {"l", l},
                                   {"ip", 3.0f},
                                   {"date", aprilDay(day)}});
    }

    // Hitting counterpart of insertOldPitchingLine, with game_id holding the line's own identifier
    // and fixed ab and h.
    static void insertOldHittingLine(const QString& oldID, qint64 number, const QString& team,
                                     const QString& player, int day) {
        insertRow("HittingGame", {{"game_id", oldID},
                                  {"game_number", number},
                                  {"team_id", team},
                                  {"opponent_id", team == kTeamA ? kTeamB : kTeamA},
                                  {"player_id", player},
                                  {"season_id", kS1},
                                  {"ab", 4},
                                  {"h", 1},
                                  {"date", aprilDay(day)}});
    }

    // As the program writes today: every line has an ID of its own and refers to its game, every game's
    // result is derived from both sides, players have seasons, and one was made inactive by the user.
    void storeCurrentLayout() {
        // The games agree with their lines: in game 1 PA1 (TA) allowed 2 and won while PB1 allowed
        // 4 and lost, stored 4 to 2; in game 2 PB2 allowed 1 and won while PA2 allowed 3 and lost,
        // stored 3 to 1. Deriving results from both sides reproduces what is stored, and every
        // line points at a stored game.
        insertSeasonsAndTeams();
        const QString game1 = storeGame(1, kTeamA, kTeamB, kTeamA, kTeamB, "PA1", "PB1", 4, 2, 2);
        const QString game2 = storeGame(2, kTeamB, kTeamA, kTeamB, kTeamA, "PB2", "PA2", 3, 1, 6);
        storeCurrentPitchingLine(game1, 1, kTeamA, "PA1", 2, 1, 0, 2);
        storeCurrentPitchingLine(game1, 1, kTeamB, "PB1", 4, 0, 1, 2);
        storeCurrentPitchingLine(game2, 2, kTeamB, "PB2", 1, 1, 0, 6);
        storeCurrentPitchingLine(game2, 2, kTeamA, "PA2", 3, 0, 1, 6);
        storeCurrentHittingLine(game1, 1, kTeamA, "HA1", 2);
        storeCurrentHittingLine(game2, 2, kTeamB, "HB1", 6);
        // PX is the player made inactive; PA1 and PB1 are active and all three carry S1, so the
        // season and active steps find nothing to change.
        for (const auto& [id, team, active] :
             {std::tuple{"PA1", kTeamA, 1}, {"PB1", kTeamB, 1}, {"PX", kTeamA, 0}})
            insertRow("Player", {{"id", id},
                                 {"first_name", "Now"},
                                 {"last_name", id},
                                 {"team_id", team},
                                 {"season_id", kS1},
                                 {"pitcher", 1},
                                 {"active", active}});
        db.SaveMyDatabase();
        resetAppState();
    }

    // Saves a game with every field given and returns the ID read back after SaveGameCD, since the
    // helper sets none itself.
    QString storeGame(qint64 number, const QString& home, const QString& visitor, const QString& winner,
                      const QString& loser, const QString& wPitcher, const QString& lPitcher,
                      qint64 homeScore, qint64 visitorScore, int day) {
        auto game = std::make_shared<Game>();
        game->seasonID = kS1;
        game->game_number = number;
        game->homeID = home;
        game->visitorID = visitor;
        game->winnerID = winner;
        game->loserID = loser;
        game->wPitcherID = wPitcher;
        game->lPitcherID = lPitcher;
        game->home_score = homeScore;
        game->visitor_score = visitorScore;
        // Scores by size, not by which team is named winner: home 4 and visitor 2 give winner 4
        // and loser 2; a game with home 2 and visitor 4 also gives 4 and 2 unless a test
        // overwrites them.
        game->winner_score = std::max(homeScore, visitorScore);
        game->loser_score = std::min(homeScore, visitorScore);
        game->date = aprilDay(day);
        db.SaveGameCD(game);
        return game->ID;
    }

    void storeCurrentPitchingLine(const QString& gameID, qint64 number, const QString& team,
                                  const QString& player, qint64 runs, qint64 w, qint64 l, int day) {
        // Current-layout pitching line with a fresh record ID; gameID may be kUndefined or an ID
        // no game row has, which the cases below use to make lines without a game.
        auto line = std::make_shared<PitcherGame>();
        line->ID = newRecordID();
        line->gameID = gameID;
        line->game_number = number;
        line->teamID = team;
        line->opponentID = team == kTeamA ? kTeamB : kTeamA;
        line->playerID = player;
        line->seasonID = kS1;
        line->r = runs;
        line->w = w;
        line->l = l;
        line->game_date = aprilDay(day);
        db.SavePitchingGameCD(line);
    }

    void storeCurrentHittingLine(const QString& gameID, qint64 number, const QString& team,
                                 const QString& player, int day) {
        // Hitting counterpart of storeCurrentPitchingLine, also used to add a current-layout line
        // that refers to no game.
        auto line = std::make_shared<HitterGame>();
        line->ID = newRecordID();
        line->gameID = gameID;
        line->game_number = number;
        line->teamID = team;
        line->opponentID = team == kTeamA ? kTeamB : kTeamA;
        line->playerID = player;
        line->seasonID = kS1;
        line->game_date = aprilDay(day);
        db.SaveHittingGameCD(line);
    }

    // Reads through reopenFile, a context of its own, so unsaved changes in managedContext never
    // appear; only what the file holds is compared.
    Snapshot snapshotOfFile() const {
        Snapshot rows;
        auto context = reopenFile();
        for (const QString& entity : kEntities)
            for (const ManagedObjectPtr& row : context->fetch(FetchRequest(entity)))
                rows.push_back(describeRow(*row));
        return rows;
    }

    // A failed open is reported and yields an empty array. The byte comparison also catches a
    // write that leaves every row's values the same.
    QByteArray fileBytes() const {
        managedContext->waitForSaves(); // the file is read as the saves asked for left it
        QFile file(storePath());
        EXPECT_TRUE(file.open(QIODevice::ReadOnly));
        return file.readAll();
    }

    // The context's view, unsaved work included.
    static ManagedObjectPtr rowWhere(const QString& entity, const QString& key, const QVariant& value) {
        // Expects exactly one match; with none it reports the failure and returns nullptr, with
        // several it reports and returns the first.
        const auto rows = managedContext->fetch(FetchRequest(entity).where(keyEquals(key, value)));
        EXPECT_EQ(rows.size(), 1u) << entity.toStdString() << " " << key.toStdString() << "="
                                   << value.toString().toStdString();
        return rows.empty() ? nullptr : rows.front();
    }

    // Each player has at most one line per entity in these stores, so the player identifies the
    // line.
    static ManagedObjectPtr line(const QString& entity, const QString& player) {
        return rowWhere(entity, "player_id", player);
    }

    // Game numbers are unique among the stored games in every store here, which the one-row check
    // in rowWhere relies on.
    static ManagedObjectPtr gameNumber(qint64 number) { return rowWhere("Game", "game_number", number); }

    // Counts through managedContext, so unsaved games count too.
    static qint64 gameCount() { return managedContext->count(FetchRequest("Game")); }

    static void runOnly(const QString& flag, myCoreData& database) { runSteps({flag}, database); }

    // Runs the steps of these flags alone, the others counting as done.
    static void runSteps(const QStringList& flags, myCoreData& database) {
        // Example: runSteps({"AddGameID", "FillGame"}) removes those two keys and sets AddSeasonID
        // and AddActive to 1, so only the first two steps run.
        for (const QString& flag : kFlags) {
            if (flags.contains(flag))
                UserDefaults::remove(flag);
            else
                UserDefaults::setInteger(flag, 1);
        }
        runStartupUpgrades(database);
    }

    // The next launch as the store file leaves it: the context and its unsaved work are gone.
    void relaunch() {
        // The shared owner is cleared before the globals and set to the new StoreStack last, so
        // the following run reaches the file through a new stack.
        StoreOwner::setShared(nullptr);
        appDelegate = nullptr;
        managedContext = nullptr;
        resetAppState();
        stack = std::make_unique<StoreStack>();
        StoreOwner::setShared(stack.get());
    }

    // An ID the upgrade made: a UUID text, not the old identifier.
    static void expectFreshID(const ManagedObjectPtr& row, const QString& oldID) {
        // The ASSERT returns from this helper only, so the caller's later checks still run; 36
        // characters is the hyphenated text form of a UUID.
        ASSERT_NE(row, nullptr);
        EXPECT_NE(row->stringValue("id"), oldID);
        EXPECT_EQ(row->stringValue("id").size(), 36);
    }

    // Compares the line's game_id with the id of the one game carrying that number, so it fails
    // when the line is unlinked and when the number has no game or several.
    static void expectRefersTo(const ManagedObjectPtr& row, qint64 number) {
        ASSERT_NE(row, nullptr);
        const ManagedObjectPtr game = gameNumber(number);
        ASSERT_NE(game, nullptr);
        EXPECT_EQ(row->stringValue("game_id"), game->stringValue("id"));
    }

    // State after moveGameIDsToLineIDs alone: each line's id holds the text its game_id had, and
    // game_id is left kUndefined, for pitching and hitting lines alike.
    static void expectOldLinesMoved() {
        for (const auto& [entity, player, oldID] : {std::tuple{"PitchingGame", "PA1", "OLD-P1"},
                                                    {"PitchingGame", "PB1", "OLD-P2"},
                                                    {"PitchingGame", "PA2", "OLD-P3"},
                                                    {"HittingGame", "HA1", "OLD-H1"},
                                                    {"HittingGame", "HA2", "OLD-H2"},
                                                    {"HittingGame", "HB1", "OLD-H3"}}) {
            const ManagedObjectPtr row = line(entity, player);
            ASSERT_NE(row, nullptr);
            EXPECT_EQ(row->stringValue("id"), oldID) << player;
            EXPECT_EQ(row->stringValue("game_id"), kUndefined) << player;
        }
    }

    // Step 1's games: one per game number of the pitching lines, dated by its last pitching line; the
    // pitching lines, and the hitting lines sharing their numbers, have fresh IDs and refer to them.
    static void expectGamesOfPitchingLines() {
        // Game 1 is dated day 3 by OLD-P2, the later of its two pitching lines, and game 2 day 5
        // by OLD-P3; lines carry no home team, so home_id stays kUndefined.
        EXPECT_EQ(gameNumber(1)->dateValue("date"), aprilDay(3));
        EXPECT_EQ(gameNumber(2)->dateValue("date"), aprilDay(5));
        EXPECT_EQ(gameNumber(1)->stringValue("season_id"), kS1);
        EXPECT_EQ(gameNumber(1)->stringValue("home_id"), kUndefined);
        for (const auto& [player, oldID, number] :
             {std::tuple{"PA1", "OLD-P1", 1}, {"PB1", "OLD-P2", 1}, {"PA2", "OLD-P3", 2}}) {
            expectFreshID(line("PitchingGame", player), oldID);
            expectRefersTo(line("PitchingGame", player), number);
        }
        // HA1 has number 1, which a pitching line also has, so it gets a fresh ID and is linked;
        // the number-3 hitting lines are not.
        expectFreshID(line("HittingGame", "HA1"), "OLD-H1");
        expectRefersTo(line("HittingGame", "HA1"), 1);
    }

    static void expectOnlyPitchingGamesBuilt() {
        // Games for numbers 1 and 2 only; number 3 has hitting lines alone, so after step 1 those
        // lines keep the identifiers moved from game_id and refer to no game.
        EXPECT_EQ(gameCount(), 2);
        expectGamesOfPitchingLines();
        for (const auto& [player, oldID] : {std::pair{"HA2", "OLD-H2"}, {"HB1", "OLD-H3"}}) {
            EXPECT_EQ(line("HittingGame", player)->stringValue("id"), oldID);
            EXPECT_EQ(line("HittingGame", player)->stringValue("game_id"), kUndefined);
        }
    }

    // After step 2's linking: the hitting-only game number has a game dated by its first hitting line.
    static void expectEveryLineLinked() {
        // Game 3 is dated day 7 by OLD-H2, the earlier of its hitting lines (OLD-H3 is day 8).
        // Those lines keep the identifiers moved from game_id rather than getting fresh ones, yet
        // refer to game 3.
        EXPECT_EQ(gameCount(), 3);
        EXPECT_EQ(gameNumber(3)->dateValue("date"), aprilDay(7));
        for (const auto& [player, oldID] : {std::pair{"HA2", "OLD-H2"}, {"HB1", "OLD-H3"}}) {
            EXPECT_EQ(line("HittingGame", player)->stringValue("id"), oldID);
            expectRefersTo(line("HittingGame", player), 3);
        }
    }

    static void expectResultsDerived() {
        // Derived from both pitching lines: PA1 holds the w and PB1 the l, so TA wins and TB
        // loses; the winner's score is the runs the loser's pitcher allowed (4) and the loser's
        // score those the winner's pitcher allowed (2).
        const ManagedObjectPtr game1 = gameNumber(1);
        EXPECT_EQ(game1->stringValue("winner_id"), kTeamA);
        EXPECT_EQ(game1->stringValue("loser_id"), kTeamB);
        EXPECT_EQ(game1->stringValue("w_pitcher_id"), "PA1");
        EXPECT_EQ(game1->stringValue("l_pitcher_id"), "PB1");
        EXPECT_EQ(game1->intValue("winner_score"), 4); // B's pitcher allowed 4
        EXPECT_EQ(game1->intValue("loser_score"), 2);
        EXPECT_EQ(game1->intValue("home_score") + game1->intValue("visitor_score"), 0) << "no home team yet";
        // Game 2's only line has no decision and game 3 has no pitching lines, so neither gets a
        // winner or any score.
        for (qint64 number : {2, 3}) {
            EXPECT_EQ(gameNumber(number)->stringValue("winner_id"), kUndefined);
            EXPECT_EQ(gameNumber(number)->intValue("winner_score") +
                          gameNumber(number)->intValue("loser_score"),
                      0);
        }
    }
};

// One row of the step table: arrange builds the store through the fixture, act runs the step with
// the fixture's db, check asserts on the context or the file.
struct StepCase {
    const char* name;
    std::function<void(LaunchUpgradesTest&)> arrange;
    std::function<void(myCoreData&)> act;
    std::function<void(LaunchUpgradesTest&)> check;
};

// Lets googletest print a case by its name; without it the parameter would be printed as raw
// bytes.
void PrintTo(const StepCase& step, std::ostream* os) {
    *os << step.name;
}

class UpgradeStepTest : public LaunchUpgradesTest, public ::testing::WithParamInterface<StepCase> {};

// Step 1 as the AddGameID flag case checks it: identifiers leave game_id first, then games are
// built from the lines' numbers.
void stepOne() {
    moveGameIDsToLineIDs();
    buildGamesFromLines();
}

std::vector<StepCase> stepCases() {
    using T = LaunchUpgradesTest;
    // oldLayoutAfterStepOne arranges the store step 1 leaves, so cases using it act on what
    // follows step 1.
    const auto oldLayout = [](T& t) { t.storeOldLayout(); };
    const auto oldLayoutAfterStepOne = [](T& t) {
        t.storeOldLayout();
        stepOne();
    };
    return {
        {"MoveGameIDsGivesOldLinesTheirOwnIdentifier", oldLayout, [](myCoreData&) { moveGameIDsToLineIDs(); },
         [](T&) { LaunchUpgradesTest::expectOldLinesMoved(); }},
        {"MoveGameIDsAgainNeverCopiesUndefined", oldLayout,
         [](myCoreData&) {
             // Run twice: the second call finds game_id already kUndefined and must not copy that
             // into id, so the check is the same as after one call.
             moveGameIDsToLineIDs();
             moveGameIDsToLineIDs();
         },
         [](T&) { LaunchUpgradesTest::expectOldLinesMoved(); }},
        {"BuildGamesMakesOneGamePerPitchingGameNumber", oldLayout, [](myCoreData&) { stepOne(); },
         [](T&) {
             LaunchUpgradesTest::expectOnlyPitchingGamesBuilt();
             // It ends at kS2 even though every line is in S1, so the build also goes through a
             // season that has no lines.
             EXPECT_EQ(currentSeasonID, kS2) << "the last season handled";
         }},
        {"StepOneAgainAfterItsSaveChangesNothing", oldLayoutAfterStepOne, [](myCoreData&) {},
         [](T& t) {
             // Taken after the arrange already ran step 1; running step 1 again must leave every
             // row of the file as it was, fresh IDs included.
             const Snapshot before = t.snapshotOfFile();
             stepOne();
             EXPECT_EQ(t.snapshotOfFile(), before);
         }},
        {"BuildGamesUsesTheSeasonsGameOfThatNumber",
         [](T& t) {
             t.storeCurrentLayout();
             // A line with no game but number 1 of S1, whose game already exists: step 1 must link
             // it to that game, keeping two games and game 1's own date (day 2) rather than the
             // line's day 9.
             t.storeCurrentPitchingLine(kUndefined, 1, kTeamA, "PA7", 0, 0, 0, 9);
             t.db.SaveMyDatabase();
         },
         [](myCoreData&) { stepOne(); },
         [](T&) {
             EXPECT_EQ(LaunchUpgradesTest::gameCount(), 2);
             LaunchUpgradesTest::expectRefersTo(LaunchUpgradesTest::line("PitchingGame", "PA7"), 1);
             EXPECT_EQ(LaunchUpgradesTest::gameNumber(1)->dateValue("date"), aprilDay(2))
                 << "the game is kept as is";
         }},
        {"FillGameFromLinesLinksLinesWithoutAGame", oldLayoutAfterStepOne,
         [](myCoreData&) { FillGameFromLines(); },
         [](T&) {
             // Only FillGameFromLines runs, on the store step 1 left; game 3 is the one game it
             // adds.
             LaunchUpgradesTest::expectEveryLineLinked();
             EXPECT_TRUE(managedContext->hasChanges()) << "linking alone does not save";
         }},
        {"FillGameFromLinesLeavesOrphanLinesAlone",
         [](T& t) {
             t.storeCurrentLayout();
             // A line pointing at a game ID no row has, with number 7 no game has: linking must
             // leave its game_id and build nothing, so the context ends with no changes at all.
             t.storeCurrentPitchingLine("GONE", 7, kTeamA, "PA9", 1, 0, 0, 9);
             t.db.SaveMyDatabase();
         },
         [](myCoreData&) { FillGameFromLines(); },
         [](T&) {
             EXPECT_EQ(LaunchUpgradesTest::line("PitchingGame", "PA9")->stringValue("game_id"), "GONE");
             EXPECT_EQ(LaunchUpgradesTest::gameCount(), 2);
             EXPECT_FALSE(managedContext->hasChanges());
         }},
        {"FillGameResultsDerivesTheBuiltGamesFromBothSides",
         [](T& t) {
             t.storeOldLayout();
             stepOne();
             FillGameFromLines();
         },
         [](myCoreData&) { FillGameResults(); },
         [](T&) {
             // FillGameFromLines leaves its linking unsaved, so the context having no changes
             // afterwards shows the result step's save covered that work too.
             LaunchUpgradesTest::expectResultsDerived();
             EXPECT_FALSE(managedContext->hasChanges()) << "saved at the end";
         }},
        {"PlayersWithoutSeasonTakeTheirTeamsSeasonAmongAllTeams",
         [](T& t) {
             T::insertSeasonsAndTeams();
             // P1 has no season_id and team TC, so it takes S2; P2's empty season_id counts as
             // none and becomes S1 from TA; P3's S9 is kept though no such season exists; P4's
             // team exists nowhere, so it stays without a season.
             T::insertRow("Player", {{"id", "P1"}, {"team_id", kTeamC}, {"last_name", "a"}, {"active", 1}});
             T::insertRow(
                 "Player",
                 {{"id", "P2"}, {"team_id", kTeamA}, {"season_id", ""}, {"last_name", "b"}, {"active", 1}});
             T::insertRow(
                 "Player",
                 {{"id", "P3"}, {"team_id", kTeamA}, {"season_id", "S9"}, {"last_name", "c"}, {"active", 1}});
             T::insertRow("Player", {{"id", "P4"}, {"team_id", "NOPE"}, {"last_name", "d"}, {"active", 1}});
             t.db.SaveMyDatabase();
             resetAppState();
         },
         [](myCoreData& database) { LaunchUpgradesTest::runOnly("AddSeasonID", database); },
         [](T& t) {
             EXPECT_EQ(t.rowsInFile("Player", "id", "P1").front()->stringValue("season_id"), kS2);
             EXPECT_EQ(t.rowsInFile("Player", "id", "P2").front()->stringValue("season_id"), kS1);
             EXPECT_EQ(t.rowsInFile("Player", "id", "P3").front()->stringValue("season_id"), "S9");
             EXPECT_FALSE(t.rowsInFile("Player", "id", "P4").front()->hasValue("season_id"));
         }},
        {"PlayersOfAStoreWithoutActiveFlagsBecomeActive", oldLayout,
         [](myCoreData& database) { LaunchUpgradesTest::runOnly("AddActive", database); },
         [](T& t) {
             // Every old-layout player is stored with active 0 and ends at 1; in the current
             // layout of the next case only PX is 0, beside active players, and it stays 0.
             for (const ManagedObjectPtr& player : t.rowsInFile("Player"))
                 EXPECT_EQ(player->intValue("active"), 1);
         }},
        {"PlayersMadeInactiveStayInactive", [](T& t) { t.storeCurrentLayout(); },
         [](myCoreData& database) { LaunchUpgradesTest::runOnly("AddActive", database); },
         [](T& t) { EXPECT_EQ(t.rowsInFile("Player", "id", "PX").front()->intValue("active"), 0); }},
    };
}

TEST_P(UpgradeStepTest, DoesWhatTheStepIsFor) {
    // Arrange, act and check run in that order on this fixture, and act gets the same db arrange
    // saved through.
    const StepCase& step = GetParam();
    step.arrange(*this);
    step.act(db);
    step.check(*this);
}

// Cases are named by their name field, which googletest needs unique and made of letters, digits
// and underscores.
INSTANTIATE_TEST_SUITE_P(Steps, UpgradeStepTest, ::testing::ValuesIn(stepCases()),
                         [](const ::testing::TestParamInfo<StepCase>& info) { return info.param.name; });

TEST_F(LaunchUpgradesTest, WithEveryFlagSetNothingRunsAndNothingIsSaved) {
    storeOldLayout();
    for (const QString& flag : kFlags)
        UserDefaults::setInteger(flag, 1);
    UserDefaults::setInteger("ListFormat", 1);
    const Snapshot before = snapshotOfFile();
    // The unsaved Season shows whether any step saved; the context is hidden from the globals so a
    // non-null managedContext afterwards would prove a step set the store up.
    insertRow("Season", {{"id", "PENDING"}, {"name", "unsaved"}});
    ManagedObjectContext* const context = managedContext;
    managedContext = nullptr;

    myCoreData delegateDatabase;
    runStartupUpgrades(delegateDatabase);

    EXPECT_EQ(managedContext, nullptr) << "no step ran, so nothing set the store up";
    // Restored before checking: the pending Season is still unsaved and the file matches the
    // snapshot, so no step saved, and ListFormat kept its value.
    managedContext = context;
    EXPECT_TRUE(managedContext->hasChanges());
    EXPECT_EQ(snapshotOfFile(), before);
    EXPECT_EQ(UserDefaults::integer("ListFormat"), 1);
}

// Each case starts with no flags and no context, as a first launch does; ListFormat becomes 2 only
// when absent, and a value already set (1) is kept.
TEST_F(LaunchUpgradesTest, FreshStoreSetsEveryFlagAndTheListFormatDefault) {
    struct Case {
        const char* name;
        std::optional<qint64> listFormatBefore;
        qint64 listFormatAfter;
    };
    for (const Case& c : {Case{"absent", std::nullopt, 2}, Case{"set by the user", 1, 1}}) {
        for (const QString& key : kFlags + QStringList{"ListFormat"})
            UserDefaults::remove(key);
        if (c.listFormatBefore)
            UserDefaults::setInteger("ListFormat", *c.listFormatBefore);
        managedContext = nullptr;

        myCoreData delegateDatabase;
        testing::internal::CaptureStdout();
        runStartupUpgrades(delegateDatabase);
        const QString console = QString::fromStdString(testing::internal::GetCapturedStdout());

        EXPECT_NE(managedContext, nullptr) << c.name << ": the first step set the store up";
        // Counted rather than found, so printing it twice in one run fails.
        EXPECT_EQ(console.count("No players need updating\n"), 1) << c.name;
        for (const QString& flag : kFlags)
            EXPECT_EQ(UserDefaults::integer(flag), 1) << c.name << " " << flag.toStdString();
        EXPECT_EQ(UserDefaults::integer("ListFormat"), c.listFormatAfter) << c.name;
        // An empty store gives step 1 no pitching lines, so no game is built.
        EXPECT_EQ(gameCount(), 0) << c.name;
    }
}

TEST_F(LaunchUpgradesTest, OldLayoutStoreIsUpgradedInFull) {
    storeOldLayout();

    // Every flag is absent after SetUp, so all four steps run here.
    runStartupUpgrades(db);
    EXPECT_FALSE(UserDefaults::contains("AddGameID")) << "recorded before its saves were written";

    // The checks that follow read the context; with no unsaved work left they see what the steps
    // saved.
    EXPECT_FALSE(managedContext->hasChanges()) << "every step saved its work";
    expectGamesOfPitchingLines();
    expectEveryLineLinked();
    expectResultsDerived();
    // Both players end in S1, their teams' season, and active.
    for (const ManagedObjectPtr& player : rowsInFile("Player")) {
        EXPECT_EQ(player->stringValue("season_id"), kS1);
        EXPECT_EQ(player->intValue("active"), 1);
    }
    for (const QString& flag : kFlags)
        EXPECT_EQ(UserDefaults::integer(flag), 1) << flag.toStdString();
}

// Flags lost (settings reset) on a store the program wrote today: every step finds nothing to do.
// Game 3 is stored as the Entry page's bookkeeping once left a game without decisions: the recording
// team A stood as the winner, and with no loser named, the winner's score stayed 0 although B's
// pitcher allowed 2. Such stored games are left as they are; deriving one from both sides would make
// that score 2.
TEST_F(LaunchUpgradesTest, CurrentLayoutStoreWithoutFlagsIsLeftUnchanged) {
    storeCurrentLayout();
    // Game 3 names no loser and no deciding pitchers; its lines show TA's pitcher allowed 4 and
    // TB's 2, neither with a decision.
    const QString game3 = storeGame(3, kTeamA, kTeamB, kTeamA, kUndefined, kUndefined, kUndefined, 2, 4, 8);
    storeCurrentPitchingLine(game3, 3, kTeamA, "PA3", 4, 0, 0, 8);
    storeCurrentPitchingLine(game3, 3, kTeamB, "PB3", 2, 0, 0, 8);
    // storeGame saved 4 and 2 by size; these set the pair to 0 and 4 before the save, and the
    // ASSERTs confirm the stored pair before any step runs.
    rowWhere("Game", "id", game3)->setValue("winner_score", 0);
    rowWhere("Game", "id", game3)->setValue("loser_score", 4);
    db.SaveMyDatabase();
    resetAppState();
    const ManagedObjectPtr stored = rowsInFile("Game", "id", game3).front();
    ASSERT_EQ(stored->intValue("winner_score"), 0);
    ASSERT_EQ(stored->intValue("loser_score"), 4);
    const Snapshot before = snapshotOfFile();
    // Rows and raw bytes are both compared, so a write that leaves every value the same still
    // fails the check.
    const QByteArray bytesBefore = fileBytes();

    testing::internal::CaptureStdout();
    runStartupUpgrades(db);
    const std::string console = testing::internal::GetCapturedStdout();

    EXPECT_FALSE(managedContext->hasChanges());
    EXPECT_EQ(gameCount(), 3);
    EXPECT_EQ(snapshotOfFile(), before);
    EXPECT_TRUE(fileBytes() == bytesBefore) << "the store file changed";
    // The message shows the player steps ran and found nothing, rather than being skipped by a
    // flag.
    EXPECT_NE(console.find("No players need updating"), std::string::npos);
}

// Lines of the current layout whose games are gone (deleted outside the lines' knowledge) keep their
// own identifiers: step 1 must not take the dead game reference for an old identifier.
TEST_F(LaunchUpgradesTest, CurrentLayoutLinesWithoutAnyGameKeepTheirIdentifiers) {
    insertSeasonsAndTeams();
    storeCurrentPitchingLine(QStringLiteral("GONE-GAME"), 1, kTeamA, "PA1", 2, 1, 0, 2);
    storeCurrentHittingLine(QStringLiteral("GONE-GAME"), 1, kTeamA, "HA1", 2);
    db.SaveMyDatabase();
    resetAppState();

    // Only the identifier move runs; a line that already has an id must keep it and keep its dead
    // game reference.
    moveGameIDsToLineIDs();

    for (const QString& entity : {QStringLiteral("PitchingGame"), QStringLiteral("HittingGame")}) {
        const auto rows = rowsInFile(entity);
        ASSERT_EQ(rows.size(), 1u);
        EXPECT_NE(rows[0]->stringValue(QStringLiteral("id")), QStringLiteral("GONE-GAME"))
            << entity.toStdString();
        EXPECT_EQ(rows[0]->stringValue(QStringLiteral("game_id")), QStringLiteral("GONE-GAME"));
    }
}

// ---- a flag only once its step's work is in the file ----

// Each step on the store it meets at a launch: the old layout after the steps before it have run.
struct FlagCase {
    // stepsBefore lists the steps run and saved before this one, so it meets the store a launch
    // would give it; AddActive needs none.
    const char* name;
    QString flag;
    QStringList stepsBefore;
    std::function<void(LaunchUpgradesTest&)> expectDone; // on the context, which holds the file
};

void PrintTo(const FlagCase& c, std::ostream* os) {
    *os << c.name;
}

class UpgradeFlagTest : public LaunchUpgradesTest, public ::testing::WithParamInterface<FlagCase> {
protected:
    // A relaunch drops the context and any pending work, then only this case's step runs; the wait
    // lets its flag be recorded before the checks.
    void runStepOnTheNextLaunch() {
        relaunch();
        runOnly(GetParam().flag, db);
        managedContext->waitForSaves();
    }
};

std::vector<FlagCase> flagCases() {
    using T = LaunchUpgradesTest;
    // Checks one value on every player through the current context, comparing as text; the ASSERT
    // only ends this lambda.
    const auto allPlayers = [](T&, const char* key, const QVariant& value) {
        const auto players = managedContext->fetch(FetchRequest("Player"));
        ASSERT_FALSE(players.empty());
        for (const ManagedObjectPtr& player : players)
            EXPECT_EQ(player->value(key).toString(), value.toString())
                << player->stringValue("id").toStdString();
    };
    return {
        {"AddGameID", "AddGameID", {}, [](T&) { T::expectOnlyPitchingGamesBuilt(); }},
        {"FillGame",
         "FillGame",
         {"AddGameID"},
         [](T&) {
             T::expectEveryLineLinked();
             T::expectResultsDerived();
         }},
        {"AddSeasonID",
         "AddSeasonID",
         {"AddGameID", "FillGame"},
         [allPlayers](T& t) { allPlayers(t, "season_id", kS1); }},
        {"AddActive", "AddActive", {}, [allPlayers](T& t) { allPlayers(t, "active", 1); }},
    };
}

// Every writing of the step's saves fails, as when the program is ended during them: the file keeps
// the old data and the flag stays absent, so the next launch runs the step again and does its work.
// Run once more after that (the flag lost), the step finds its work done and changes nothing.
TEST_P(UpgradeFlagTest, IsRecordedOnlyOnceTheStepsWorkIsInTheFile) {
    const FlagCase& step = GetParam();
    storeOldLayout();
    if (!step.stepsBefore.isEmpty())
        runSteps(step.stepsBefore, db);
    // Pending writes from the earlier steps finish before the snapshot, so it shows the store this
    // step meets.
    managedContext->waitForSaves();
    const Snapshot before = snapshotOfFile();

    // More failures than the step can need, so every write of this run fails; failures are turned
    // off again before anything else is written.
    managedContext->failNextWrites(99);
    runOnly(step.flag, db);
    managedContext->waitForSaves();
    managedContext->failNextWrites(0);
    EXPECT_FALSE(UserDefaults::contains(step.flag)) << "recorded though its saves failed";
    EXPECT_EQ(snapshotOfFile(), before);
    EXPECT_EQ(Alerts::shown().size(), 1) << "the failed save is told";

    // Second launch: the step finds its work still undone, does it and records the flag.
    runStepOnTheNextLaunch();
    EXPECT_EQ(UserDefaults::integer(step.flag), 1);
    step.expectDone(*this);

    const Snapshot done = snapshotOfFile();
    // The flag removed as if settings were reset: the step runs on an upgraded store, must write
    // no change, yet records the flag again.
    UserDefaults::remove(step.flag);
    runStepOnTheNextLaunch();
    EXPECT_EQ(snapshotOfFile(), done) << "run again, the step changed an upgraded store";
    EXPECT_EQ(UserDefaults::integer(step.flag), 1);
}

INSTANTIATE_TEST_SUITE_P(Steps, UpgradeFlagTest, ::testing::ValuesIn(flagCases()),
                         [](const ::testing::TestParamInfo<FlagCase>& info) { return info.param.name; });

// The step's own save fails; the next save that is written holds its changes too, and records it.
TEST_F(LaunchUpgradesTest, ALaterSaveRecordsTheFlagOfAStepWhoseSaveFailed) {
    // Only one write fails, the one the AddActive step asks for; its player changes stay in the
    // context.
    storeOldLayout();
    managedContext->waitForSaves();
    managedContext->failNextWrites(1);
    runOnly("AddActive", db);
    managedContext->waitForSaves();
    ASSERT_FALSE(UserDefaults::contains("AddActive"));

    // This save writes the step's pending changes along with everything else, and the flag follows
    // once the write completes, not when the save is asked for.
    db.SaveMyDatabase();
    EXPECT_FALSE(UserDefaults::contains("AddActive")) << "recorded before the save was written";
    managedContext->waitForSaves();
    EXPECT_EQ(UserDefaults::integer("AddActive"), 1);
    for (const ManagedObjectPtr& player : rowsInFile("Player"))
        EXPECT_EQ(player->intValue("active"), 1);
}

// A step that changed nothing gets its flag at once, but not ahead of an earlier step's flag still
// waiting for its save: the flags keep the steps' order.
TEST_F(LaunchUpgradesTest, AStepThatChangedNothingWaitsBehindAnEarlierFlag) {
    storeCurrentLayout();
    // One old-layout line (number 9, no game) gives AddGameID work in an otherwise current store,
    // where AddSeasonID and AddActive find nothing to do.
    insertOldPitchingLine("OLD-P9", 9, kTeamA, "PA9", 1, 0, 0, 9);
    db.SaveMyDatabase();
    managedContext->waitForSaves(); // in the file before the writings start failing
    resetAppState();
    const QStringList steps{"AddGameID", "AddSeasonID", "AddActive"};

    // With every write failing AddGameID is not recorded, and the two unchanged steps wait behind
    // it, so none of the three flags is set.
    managedContext->failNextWrites(99);
    runSteps(steps, db);
    managedContext->waitForSaves();
    managedContext->failNextWrites(0);
    for (const QString& flag : steps)
        EXPECT_FALSE(UserDefaults::contains(flag)) << flag.toStdString();

    // After a relaunch the writes succeed: all three flags are recorded and the old line refers to
    // a game 9.
    relaunch();
    runSteps(steps, db);
    managedContext->waitForSaves();
    for (const QString& flag : steps)
        EXPECT_EQ(UserDefaults::integer(flag), 1) << flag.toStdString();
    expectRefersTo(line("PitchingGame", "PA9"), 9);
}

} // namespace

namespace {

// The worker's decision, read from a context of its own before the main thread has one: the steps it
// calls unchanging may only record their flags, so it must never call a step unchanging that would
// change the store.
struct PlanCase {
    const char* name;
    std::function<void(LaunchUpgradesTest&)> store;
    // The exact list the plan must give, in order; AddSeasonID and AddActive appear in no case.
    QStringList unchanging;
};

class UpgradePlanTest : public LaunchUpgradesTest, public ::testing::WithParamInterface<PlanCase> {};

std::vector<PlanCase> planCases() {
    // Current layout leaves step 1 and linking nothing to do; old layout gives every step work. A
    // line without a game, a game with no result yet or a game without pitcher keys each make the
    // planner count FillGame as changing, so only AddGameID is unchanging.
    return {
        {"currentLayout", [](LaunchUpgradesTest& t) { t.storeCurrentLayout(); }, {"AddGameID", "FillGame"}},
        {"oldLayout", [](LaunchUpgradesTest& t) { t.storeOldLayout(); }, {}},
        {"hittingLineWithoutGame",
         [](LaunchUpgradesTest& t) {
             t.storeCurrentLayout();
             t.storeCurrentHittingLine(kUndefined, 1, kTeamA, "HA9", 2);
             t.db.SaveMyDatabase();
         },
         {"AddGameID"}},
        {"gameAwaitingItsResult",
         [](LaunchUpgradesTest& t) {
             t.storeCurrentLayout();
             t.storeGame(3, kUndefined, kUndefined, kUndefined, kUndefined, kUndefined, kUndefined, 0, 0, 8);
             t.db.SaveMyDatabase();
         },
         {"AddGameID"}},
        {"gameWithoutAPitcherKey",
         [](LaunchUpgradesTest& t) {
             t.storeCurrentLayout();
             // Inserted directly rather than through storeGame, so w_pitcher_id and l_pitcher_id
             // are never set.
             LaunchUpgradesTest::insertRow("Game", {{"id", "G-OLD"},
                                                    {"season_id", kS1},
                                                    {"game_number", 9},
                                                    {"date", aprilDay(9)},
                                                    {"home_id", kTeamA},
                                                    {"visitor_id", kTeamB},
                                                    {"home_score", 1},
                                                    {"visitor_score", 0},
                                                    {"winner_id", kTeamA},
                                                    {"loser_id", kTeamB},
                                                    {"winner_score", 1},
                                                    {"loser_score", 0}});
             t.db.SaveMyDatabase();
         },
         {"AddGameID"}},
    };
}

TEST_P(UpgradePlanTest, CallsUnchangingOnlyWhatChangesNothing) {
    GetParam().store(*this);
    resetAppState();
    // The plan is read from this separately opened context, which it must leave with no changes.
    auto context = reopenFile();
    ASSERT_NE(context, nullptr);
    const LaunchUpgradePlan plan = planStartupUpgrades(*context, pendingStartupUpgrades());
    EXPECT_EQ(plan.unchangingSteps, GetParam().unchanging);
    EXPECT_FALSE(context->hasChanges());

    // With the plan, the upgrades leave the file as they do without it.
    const QByteArray before = fileBytes();
    // The same upgrades run with the plan passed in; the wait finishes their saves before the
    // bytes are read again.
    runStartupUpgrades(db, plan);
    managedContext->waitForSaves();
    // Only the current-layout case calls both game steps unchanging, and there every step has
    // nothing to do, so its file must match byte for byte; the other cases expect changes.
    if (plan.unchangingSteps.size() == 2) {
        EXPECT_TRUE(fileBytes() == before) << "a step called unchanging changed the store";
    }
    // Whatever the plan, all four flags end recorded.
    for (const QString& flag : kFlags)
        EXPECT_EQ(UserDefaults::integer(flag), 1) << flag.toStdString();
}

INSTANTIATE_TEST_SUITE_P(Stores, UpgradePlanTest, ::testing::ValuesIn(planCases()),
                         [](const ::testing::TestParamInfo<PlanCase>& info) {
                             // The name field converted to std::string as the generator's result.
                             return std::string(info.param.name);
                         });

} // namespace
