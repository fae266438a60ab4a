#include "GameBookkeeping.h"
#include "StoreFixture.h"

#include <optional>

namespace {

const QString kSeasonID = QStringLiteral("S1");
const QString kTeamA = QStringLiteral("TA");
const QString kTeamB = QStringLiteral("TB");
const QString kUnknownID = QStringLiteral("NO-SUCH-GAME");

QDateTime aprilDay(int day) {
    return QDateTime(QDate(2024, 4, day), QTime(0, 0));
}

// A line of game 1 as the Entry page stores it.
struct LineSpec {
    bool pitching;
    QString team;
    qint64 runs;
    qint64 w, l;
    QString player;
    int day;
};

// What the derived fields of the game should hold afterwards.
struct GameValues {
    QString homeID, visitorID, winnerID, loserID, wPitcherID, lPitcherID;
    qint64 home_score, visitor_score, winner_score, loser_score;
    int day; // 0: the time the game was created
};

enum class Action { FindTwice, UpdateChanged };

// Game 1 before the bookkeeping touches it: A at home, results from an earlier derivation.
const GameValues kGame1Before{kTeamA, kTeamB, kTeamA, kTeamB, "PA0", "PB0", 11, 12, 13, 14, 1};

struct Scenario {
    const char* name;
    std::vector<LineSpec> lines = {}; // stored lines of game 1
    QString loaded = {};              // whose lines the page holds: kTeamA, kTeamB, "both" or "" (none)
    Action action = Action::UpdateChanged;
    qint64 gameNumber = 0;        // FindTwice: the recorded game number
    int answer = -1;              // FindTwice: the button the user picks for the home team
    bool changeUnknownID = false; // UpdateChanged: mark an ID no game has instead of game 1
    int questions = 0;            // home-team questions expected
    size_t gamesAfter = 2;        // loaded games afterwards
    std::optional<GameValues> expected = kGame1Before; // the target game; nullopt: deleted
    bool scheduled = false;                            // a schedule file was imported into the season
};

void PrintTo(const Scenario& scenario, std::ostream* os) {
    *os << scenario.name;
}

GameValues game1With(auto change) {
    GameValues values = kGame1Before;
    change(values);
    return values;
}

const LineSpec kAWinner{true, kTeamA, 2, 1, 0, "PA1", 2};
const LineSpec kARelief{true, kTeamA, 1, 0, 0, "PA2", 3};
const LineSpec kBLoser{true, kTeamB, 5, 0, 1, "PB1", 2};
const LineSpec kAHitter{false, kTeamA, 1, 0, 0, "HA1", 4};
const LineSpec kASecondHitter{false, kTeamA, 2, 0, 0, "HA2", 2};
const LineSpec kBHitter{false, kTeamB, 4, 0, 0, "HB1", 2};
const LineSpec kBLoserADayLater{true, kTeamB, 5, 0, 1, "PB1", 3};

// A's own score comes from B's stored line, loaded or not.
const GameValues kDerivedFromA = game1With([](GameValues& v) {
    v.wPitcherID = "PA1";
    v.loser_score = 3;   // A's pitchers allowed 2 + 1
    v.visitor_score = 3; // A is at home
    v.winner_score = 5;  // B's pitcher allowed 5
    v.home_score = 5;
    // Its lines are on three days: the game keeps its own.
});

// Both sides loaded, A's lines first: only A's runs allowed (3, not 8) are B's score.
const GameValues kDerivedFromBothSides = game1With([](GameValues& v) {
    v.wPitcherID = "PA1";
    v.lPitcherID = "PB1";
    v.loser_score = 3;
    v.visitor_score = 3;
    v.winner_score = 5;
    v.home_score = 5;
});

// B's lines are gone (deleted with their player): no run of A's is left, whatever A's old score.
const GameValues kDerivedWithoutOtherSide = game1With([](GameValues& v) {
    v.wPitcherID = "PA1";
    v.loser_score = 3;
    v.visitor_score = 3;
    v.winner_score = 0;
    v.home_score = 0;
});

// A's winner and B's loser, with only A's lines loaded: B's stored line counts for the day too.
GameValues derivedFromAWinnerOnDay(int day) {
    return game1With([day](GameValues& v) {
        v.wPitcherID = "PA1";
        v.loser_score = 2;
        v.visitor_score = 2;
        v.winner_score = 5;
        v.home_score = 5;
        v.day = day;
    });
}

// Only the pitching decisions name a winner and a loser: a new game has neither, whoever records it.
GameValues newGame(const QString& home, const QString& visitor) {
    return {home, visitor, kUndefined, kUndefined, kUndefined, kUndefined, 0, 0, 0, 0, 0};
}

const GameValues kNewGameAtHome = newGame(kTeamA, kTeamB);
const GameValues kNewGameAway = newGame(kTeamB, kTeamA);

const Scenario kScenarios[] = {
    {.name = "ExistingGameIsMarkedWithoutAQuestion", .action = Action::FindTwice, .gameNumber = 1},
    {.name = "NewGameWithRecordingTeamAtHome",
     .action = Action::FindTwice,
     .gameNumber = 3,
     .answer = 0,
     .questions = 1,
     .gamesAfter = 3,
     .expected = kNewGameAtHome},
    {.name = "NewGameWithOpponentAtHome",
     .action = Action::FindTwice,
     .gameNumber = 3,
     .answer = 1,
     .questions = 1,
     .gamesAfter = 3,
     .expected = kNewGameAway},
    {.name = "ChangedGameDerivedFromLoadedTeamsLines",
     .lines = {kAWinner, kARelief, kAHitter, kBLoser},
     .loaded = kTeamA,
     .expected = kDerivedFromA},
    {.name = "ChangedGameDerivedFromOpponentsLines",
     .lines = {kAWinner, kBLoser},
     .loaded = kTeamB,
     .expected = game1With([](GameValues& v) {
         v.lPitcherID = "PB1";
         v.winner_score = 5; // B is the loser and allowed 5
         v.home_score = 5;   // B is the visitor
         v.loser_score = 2;  // A's stored line allowed 2
         v.visitor_score = 2;
         v.day = 2;
     })},
    {.name = "ChangedGameWithBothSidesLoaded",
     .lines = {kAWinner, kBLoser, kARelief},
     .loaded = "both",
     .expected = kDerivedFromBothSides},
    {.name = "ChangedGameWhoseOtherSideHasNoLinesLeft",
     .lines = {kAWinner, kARelief},
     .loaded = "both",
     .expected = kDerivedWithoutOtherSide},
    // Without pitching on either side each club's hitters' runs are its score; winner, loser, pitchers
    // of record and date stay.
    {.name = "ChangedGameWithOnlyHittingLinesScoresTheirRuns",
     .lines = {kAHitter, kBHitter},
     .loaded = kTeamA,
     .expected = game1With([](GameValues& v) {
         v.winner_score = 1;
         v.home_score = 1;
         v.loser_score = 4;
         v.visitor_score = 4;
     })},
    // The losing pitcher deleted: A's hitters scored 3, A's pitcher allowed 2. The decided game keeps
    // its winner though it once read A 0, B 2; its lines are on two days, so it keeps its date.
    {.name = "OtherSidesPitchersGoneLeavesTeamAsHittingRuns",
     .lines = {kAWinner, kAHitter, kASecondHitter},
     .loaded = "both",
     .expected = game1With([](GameValues& v) {
         v.wPitcherID = "PA1";
         v.winner_score = 3;
         v.home_score = 3;
         v.loser_score = 2;
         v.visitor_score = 2;
     })},
    // Recorded from A's side only: A's hitting runs are its score even when fewer than B's. Its lines
    // are on several days, so the game keeps its own.
    {.name = "GameRecordedFromOneClubKeepsItsWinner",
     .lines = {kAWinner, kARelief, kAHitter},
     .loaded = kTeamA,
     .expected = game1With([](GameValues& v) {
         v.wPitcherID = "PA1";
         v.winner_score = 1;
         v.home_score = 1;
         v.loser_score = 3;
         v.visitor_score = 3;
     })},
    {.name = "GameTakesTheDayOfAllItsLines",
     .lines = {kAWinner, kBLoser},
     .loaded = kTeamA,
     .expected = derivedFromAWinnerOnDay(2)},
    {.name = "GameKeepsItsDayWhileTheOtherClubsLineIsOnAnother",
     .lines = {kAWinner, kBLoserADayLater},
     .loaded = kTeamA,
     .expected = derivedFromAWinnerOnDay(1)},
    {.name = "ChangedGameWithoutLinesIsDeleted", .loaded = kTeamA, .gamesAfter = 1, .expected = std::nullopt},
    {.name = "ScheduledGameWithoutLinesStaysUnplayed",
     .loaded = kTeamA,
     .expected = GameValues{kTeamA, kTeamB, kUndefined, kUndefined, kUndefined, kUndefined, 0, 0, 0, 0, 1},
     .scheduled = true},
    {.name = "ScheduledGameWithOtherTeamsStoredLinesStays",
     .lines = {kBLoser},
     .loaded = kTeamA,
     .scheduled = true},
    {.name = "ChangedGameWithOtherTeamsStoredLinesStays", .lines = {kBLoser}, .loaded = kTeamA},
    {.name = "UnknownChangedIDIsSkipped", .lines = {kAWinner}, .loaded = kTeamA, .changeUnknownID = true},
    {.name = "ChangedGameWithoutHittingLinesDerivedFromLoadedTeamsLines",
     .lines = {kAWinner, kARelief, kBLoser},
     .loaded = kTeamA,
     .expected = kDerivedFromA},
};

class GameBookkeepingTest : public StoreFixture {
protected:
    void SetUp() override {
        StoreFixture::SetUp();
        storeSeasonAndTeams();
        game1 = storeGame(1, kGame1Before);
        game2 = storeGame(
            2, GameValues{kTeamB, kTeamA, kUndefined, kUndefined, kUndefined, kUndefined, 0, 0, 0, 0, 5});
    }

    void storeSeasonAndTeams() {
        season = std::make_shared<Season>();
        season->ID = kSeasonID;
        season->name = "2024";
        db.SaveSeasonCD(season);
        for (const auto& [id, city, name] :
             {std::tuple{kTeamA, "Boston", "Comets"}, {kTeamB, "New York", "Harbors"}}) {
            auto team = std::make_shared<Team>();
            team->ID = id;
            team->city = city;
            team->name = name;
            team->seasonID = kSeasonID;
            db.SaveTeamCD(team);
        }
    }

    GamePtr storeGame(qint64 number, const GameValues& values) {
        auto game = std::make_shared<Game>();
        game->seasonID = kSeasonID;
        game->game_number = number;
        game->homeID = values.homeID;
        game->visitorID = values.visitorID;
        game->winnerID = values.winnerID;
        game->loserID = values.loserID;
        game->wPitcherID = values.wPitcherID;
        game->lPitcherID = values.lPitcherID;
        game->home_score = values.home_score;
        game->visitor_score = values.visitor_score;
        game->winner_score = values.winner_score;
        game->loser_score = values.loser_score;
        game->date = aprilDay(values.day);
        db.SaveGameCD(game);
        return game;
    }

    void storeLine(const LineSpec& spec, const QString& gameID) {
        const QString opponent = spec.team == kTeamA ? kTeamB : kTeamA;
        if (spec.pitching) {
            auto line = std::make_shared<PitcherGame>();
            line->ID = newRecordID();
            line->playerID = spec.player;
            line->teamID = spec.team;
            line->opponentID = opponent;
            line->gameID = gameID;
            line->seasonID = kSeasonID;
            line->r = spec.runs;
            line->w = spec.w;
            line->l = spec.l;
            line->game_number = 1;
            line->game_date = aprilDay(spec.day);
            db.SavePitchingGameCD(line);
        } else {
            auto line = std::make_shared<HitterGame>();
            line->ID = newRecordID();
            line->playerID = spec.player;
            line->teamID = spec.team;
            line->opponentID = opponent;
            line->gameID = gameID;
            line->seasonID = kSeasonID;
            line->r = spec.runs;
            line->game_number = 1;
            line->game_date = aprilDay(spec.day);
            db.SaveHittingGameCD(line);
        }
    }

    // As the Entry and Edit Games pages hold them: the season's teams and games, one team's lines.
    void loadAsPage(const QString& loaded) {
        db.SaveMyDatabase();
        resetAppState();
        currentSeasonID = kSeasonID;
        db.RetrieveTeamsCD("Season");
        db.RetrieveGamesCD("Season");
        if (loaded.isEmpty())
            return;
        currentTeamID = loaded;
        const QString mode = loaded == "both" ? "Season" : "Team";
        db.RetrievePitchingGamesCD(mode, false);
        db.RetrieveHittingGamesCD(mode, false);
    }

    static GamePtr loadedGameWithID(const QString& id) {
        for (const GamePtr& game : loadedGames)
            if (game->ID == id)
                return game;
        return nullptr;
    }

    static GamePtr loadedGameWithNumber(qint64 number) {
        for (const GamePtr& game : loadedGames)
            if (game->game_number == number)
                return game;
        return nullptr;
    }

    static void expectGame(const Game& game, const GameValues& v, const QDateTime& createdFrom,
                           const QDateTime& createdTo) {
        EXPECT_EQ(game.homeID, v.homeID);
        EXPECT_EQ(game.visitorID, v.visitorID);
        EXPECT_EQ(game.winnerID, v.winnerID);
        EXPECT_EQ(game.loserID, v.loserID);
        EXPECT_EQ(game.wPitcherID, v.wPitcherID);
        EXPECT_EQ(game.lPitcherID, v.lPitcherID);
        EXPECT_EQ(game.home_score, v.home_score);
        EXPECT_EQ(game.visitor_score, v.visitor_score);
        EXPECT_EQ(game.winner_score, v.winner_score);
        EXPECT_EQ(game.loser_score, v.loser_score);
        if (v.day > 0) {
            EXPECT_EQ(game.date, aprilDay(v.day));
        } else {
            EXPECT_GE(game.date, createdFrom);
            EXPECT_LE(game.date, createdTo);
        }
    }

    static void expectRowHolds(const ManagedObject& row, const GameValues& v) {
        EXPECT_EQ(row.stringValue("home_id"), v.homeID);
        EXPECT_EQ(row.stringValue("visitor_id"), v.visitorID);
        EXPECT_EQ(row.stringValue("winner_id"), v.winnerID);
        EXPECT_EQ(row.stringValue("loser_id"), v.loserID);
        EXPECT_EQ(row.stringValue("w_pitcher_id"), v.wPitcherID);
        EXPECT_EQ(row.stringValue("l_pitcher_id"), v.lPitcherID);
        EXPECT_EQ(row.intValue("home_score"), v.home_score);
        EXPECT_EQ(row.intValue("visitor_score"), v.visitor_score);
        EXPECT_EQ(row.intValue("winner_score"), v.winner_score);
        EXPECT_EQ(row.intValue("loser_score"), v.loser_score);
        EXPECT_EQ(row.dateValue("date"), aprilDay(v.day));
    }

    // Game 1 marked as changed and updated while the store's next read fails; the console's lines.
    std::string updateGame1WithAFailedRead() {
        changedGameIDs = {game1->ID};
        managedContext->failNextFetches(1);
        testing::internal::CaptureStdout();
        updateChangedGames();
        return testing::internal::GetCapturedStdout();
    }

    static void expectListsParallel() {
        ASSERT_EQ(loadedGames.size(), gamesCD.size());
        for (size_t i = 0; i < loadedGames.size(); ++i)
            EXPECT_EQ(loadedGames[i]->row, gamesCD[i]) << "position " << i;
    }

    void importSchedule() { season->row->setValue("schedule_filename", QStringLiteral("2024SKED.TXT")); }

    SeasonPtr season;
    GamePtr game1;
    GamePtr game2;
};

class BookkeepingScenarioTest : public GameBookkeepingTest, public ::testing::WithParamInterface<Scenario> {};

TEST_P(BookkeepingScenarioTest, LeavesGamesListsAndStoreAsExpected) {
    const Scenario& s = GetParam();
    if (s.scheduled)
        importSchedule();
    for (const LineSpec& line : s.lines)
        storeLine(line, game1->ID);
    loadAsPage(s.loaded);
    const QString game1ID = game1->ID;

    const QDateTime before = QDateTime::currentDateTime();
    switch (s.action) {
    case Action::FindTwice:
        if (s.answer >= 0)
            Alerts::primeAnswer(s.answer);
        findOrCreateGame(s.gameNumber, kTeamA, kTeamB, kSeasonID);
        findOrCreateGame(s.gameNumber, kTeamA, kTeamB, kSeasonID);
        break;
    case Action::UpdateChanged:
        changedGameIDs.insert(s.changeUnknownID ? kUnknownID : game1ID);
        updateChangedGames();
        break;
    }
    const QDateTime after = QDateTime::currentDateTime();

    ASSERT_EQ(Alerts::shown().size(), s.questions);
    if (s.questions > 0) {
        EXPECT_EQ(Alerts::shown().first().question.buttons,
                  QStringList({"Boston Comets", "New York Harbors", "Cancel"}));
    }
    EXPECT_EQ(loadedGames.size(), s.gamesAfter);
    expectListsParallel();

    if (s.action == Action::FindTwice) {
        const GamePtr game = loadedGameWithNumber(s.gameNumber);
        ASSERT_NE(game, nullptr);
        EXPECT_TRUE(game->dirty_flag);
        EXPECT_EQ(changedGameIDs, QSet<QString>({game->ID}));
        EXPECT_EQ(game->seasonID, kSeasonID);
        expectGame(*game, *s.expected, before, after);
        EXPECT_EQ(managedContext->count(FetchRequest("Game")), static_cast<qint64>(s.gamesAfter));
        EXPECT_EQ(rowsInFile("Game").size(), 2u) << "a new game waits for the next save";
        return;
    }

    EXPECT_TRUE(changedGameIDs.isEmpty());
    EXPECT_FALSE(managedContext->hasChanges()) << "the bookkeeping saves the context";
    const auto rows = rowsInFile("Game", "id", game1ID);
    if (!s.expected) {
        EXPECT_EQ(loadedGameWithID(game1ID), nullptr);
        EXPECT_TRUE(rows.empty());
        EXPECT_EQ(rowsInFile("Game").size(), 1u);
        return;
    }
    const GamePtr game = loadedGameWithID(game1ID);
    ASSERT_NE(game, nullptr);
    EXPECT_FALSE(game->dirty_flag);
    expectGame(*game, *s.expected, before, after);
    ASSERT_EQ(rows.size(), 1u);
    expectRowHolds(*rows.front(), *s.expected);
}

INSTANTIATE_TEST_SUITE_P(Scenarios, BookkeepingScenarioTest, ::testing::ValuesIn(kScenarios),
                         [](const ::testing::TestParamInfo<Scenario>& info) { return info.param.name; });

// Cancel (or Escape, or no answer) to the home-team question: no game is made, stored or marked, and
// the question comes again with the next line of that number.
TEST_F(GameBookkeepingTest, CancellingTheHomeTeamCreatesNothing) {
    loadAsPage(kTeamA);
    for (const int answer : {2, -1}) {
        Alerts::clearScript();
        if (answer >= 0)
            Alerts::primeAnswer(answer);

        EXPECT_FALSE(findOrCreateGame(3, kTeamA, kTeamB, kSeasonID)) << answer;

        EXPECT_EQ(Alerts::shown().size(), 1) << answer;
        EXPECT_EQ(loadedGameWithNumber(3), nullptr) << answer;
        expectListsParallel();
        EXPECT_TRUE(changedGameIDs.isEmpty()) << answer;
        EXPECT_EQ(managedContext->count(FetchRequest("Game")), 2) << answer;
        EXPECT_FALSE(managedContext->hasChanges()) << answer;
    }
    Alerts::primeAnswer(1);
    EXPECT_TRUE(findOrCreateGame(3, kTeamA, kTeamB, kSeasonID));
    EXPECT_TRUE(findOrCreateGame(1, kTeamA, kTeamB, kSeasonID)) << "a loaded game needs no question";
    EXPECT_EQ(Alerts::shown().size(), 2);
}

// Several re-derived games and one save: when that save fails, nothing of the run reaches the file
// and all of it stays pending for the next save.
TEST_F(GameBookkeepingTest, UpdateChangedGamesSavesOnceAtTheEnd) {
    storeLine(kAWinner, game1->ID);
    storeLine({true, kTeamA, 4, 0, 1, "PA3", 5}, game2->ID);
    loadAsPage(kTeamA);
    changedGameIDs = {game1->ID, game2->ID};
    managedContext->failNextSaves(1);

    testing::internal::CaptureStdout();
    updateChangedGames();
    const std::string console = testing::internal::GetCapturedStdout();

    EXPECT_NE(console.find("Could not save "), std::string::npos);
    EXPECT_TRUE(changedGameIDs.isEmpty());
    EXPECT_TRUE(managedContext->hasChanges());
    EXPECT_EQ(rowsInFile("Game", "id", game1->ID).front()->stringValue("w_pitcher_id"), "PA0");
    EXPECT_EQ(rowsInFile("Game", "id", game2->ID).front()->stringValue("l_pitcher_id"), kUndefined);

    db.SaveMyDatabase();
    EXPECT_EQ(rowsInFile("Game", "id", game1->ID).front()->stringValue("w_pitcher_id"), "PA1");
    EXPECT_EQ(rowsInFile("Game", "id", game2->ID).front()->stringValue("l_pitcher_id"), "PA3");
}

// When the store cannot tell whether lines remain, the game is kept rather than risk losing it.
TEST_F(GameBookkeepingTest, FailedLineCheckKeepsTheGame) {
    loadAsPage(kTeamA);
    const std::string console = updateGame1WithAFailedRead();

    EXPECT_NE(console.find("updateChangedGames()  Could not fetch "), std::string::npos);
    EXPECT_EQ(loadedGames.size(), 2u);
    EXPECT_EQ(rowsInFile("Game", "id", game1->ID).size(), 1u);
    EXPECT_TRUE(changedGameIDs.isEmpty());
}

// When the other side's stored lines cannot be read, team A's own scores are kept rather than zeroed.
TEST_F(GameBookkeepingTest, FailedReadOfTheOtherSideKeepsTeamAsOwnScores) {
    storeLine(kAWinner, game1->ID);
    storeLine(kBLoser, game1->ID);
    loadAsPage(kTeamA);
    const std::string console = updateGame1WithAFailedRead();

    EXPECT_NE(console.find("updateChangedGames()  Could not fetch pitchingGames: "), std::string::npos);
    const ManagedObjectPtr row = rowsInFile("Game", "id", game1->ID).front();
    EXPECT_EQ(row->intValue("loser_score"), 2);
    EXPECT_EQ(row->intValue("visitor_score"), 2);
    EXPECT_EQ(row->intValue("winner_score"), kGame1Before.winner_score);
    EXPECT_EQ(row->intValue("home_score"), kGame1Before.home_score);
}

// A game deleted ahead of another changed one must not shift that one into the wrong row.
TEST_F(GameBookkeepingTest, DeletingAGameKeepsTheListsParallelForTheNextID) {
    storeLine({true, kTeamA, 6, 1, 0, "PA4", 6}, game2->ID);
    loadAsPage(kTeamA);
    changedGameIDs = {game1->ID, game2->ID};

    updateChangedGames();

    ASSERT_EQ(loadedGames.size(), 1u);
    EXPECT_EQ(loadedGames[0]->ID, game2->ID);
    expectListsParallel();
    const auto rows = rowsInFile("Game");
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows.front()->stringValue("id"), game2->ID);
    EXPECT_EQ(rows.front()->stringValue("w_pitcher_id"), "PA4");
    EXPECT_EQ(rows.front()->intValue("home_score"), 6); // A is the visitor: B scored A's runs allowed
}

// A damaged store holds a second game under game 1's ID, stored later but loaded first (by number):
// the game left without lines at that position goes by its own row, and game 1 stays.
TEST_F(GameBookkeepingTest, DeletingAGameTakesItsOwnRowWhenAnotherSharesItsID) {
    auto twin = std::make_shared<Game>(*game1);
    twin->row = nullptr;
    twin->game_number = 0;
    db.SaveGameCD(twin);
    loadAsPage(kTeamA);
    ASSERT_EQ(loadedGames.front()->game_number, 0);
    changedGameIDs = {game1->ID};

    updateChangedGames();

    ASSERT_EQ(loadedGames.size(), 2u);
    expectListsParallel();
    const auto rows = rowsInFile("Game", "id", game1->ID);
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows.front()->intValue("game_number"), 1);
}

TEST_F(GameBookkeepingTest, MakeGameForLineGivesAnUnsetGameOfThatNumberAndDate) {
    const QDateTime date = aprilDay(9);
    const size_t gamesBefore = loadedGames.size();
    const size_t rowsBefore = gamesCD.size();
    const GamePtr game = makeGameForLine(kSeasonID, 42, date);

    EXPECT_EQ(game->ID.size(), 36);
    EXPECT_NE(game->ID, makeGameForLine(kSeasonID, 42, date)->ID);
    EXPECT_EQ(game->seasonID, kSeasonID);
    EXPECT_EQ(game->game_number, 42);
    EXPECT_EQ(game->date, date);
    EXPECT_EQ(game->dateString, formatGameDate(date));
    for (const QString& id : {game->homeID, game->visitorID, game->winnerID, game->loserID, game->wPitcherID,
                              game->lPitcherID, game->boxScoreID})
        EXPECT_EQ(id, kUndefined);
    EXPECT_EQ(game->home_score + game->visitor_score + game->winner_score + game->loser_score, 0);
    EXPECT_FALSE(game->dirty_flag);
    EXPECT_EQ(loadedGames.size(), gamesBefore) << "makes no change to any list";
    EXPECT_EQ(gamesCD.size(), rowsBefore);
}

TEST_F(GameBookkeepingTest, CopyGameIsASeparateRecordWithEveryField) {
    game1->boxScoreID = "BOX";
    game1->dirty_flag = true;
    game1->dateString = "as shown";
    const GamePtr copy = copyGame(*game1);

    ASSERT_NE(copy, game1);
    EXPECT_EQ(copy->ID, game1->ID);
    EXPECT_EQ(copy->seasonID, game1->seasonID);
    EXPECT_EQ(copy->homeID, game1->homeID);
    EXPECT_EQ(copy->visitorID, game1->visitorID);
    EXPECT_EQ(copy->home_score, game1->home_score);
    EXPECT_EQ(copy->visitor_score, game1->visitor_score);
    EXPECT_EQ(copy->date, game1->date);
    EXPECT_EQ(copy->dateString, "as shown");
    EXPECT_EQ(copy->game_number, game1->game_number);
    EXPECT_EQ(copy->winnerID, game1->winnerID);
    EXPECT_EQ(copy->loserID, game1->loserID);
    EXPECT_EQ(copy->winner_score, game1->winner_score);
    EXPECT_EQ(copy->loser_score, game1->loser_score);
    EXPECT_EQ(copy->wPitcherID, game1->wPitcherID);
    EXPECT_EQ(copy->lPitcherID, game1->lPitcherID);
    EXPECT_EQ(copy->boxScoreID, "BOX");
    EXPECT_TRUE(copy->dirty_flag);
    EXPECT_EQ(copy->row, game1->row) << "the copy stands for the same stored game";

    copy->home_score = 99;
    copy->winner_score = 98;
    EXPECT_EQ(game1->home_score, 11);
    EXPECT_EQ(game1->winner_score, 13);
}

} // namespace
