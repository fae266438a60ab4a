/*
 * Tests the validation engine's orphan search, its per-season counts and summaries, and its
 * per-game detail rows, all over StoreSnapshot values built from TestLeague records. OrphanFixture
 * stores a 1927 league without its Owls team, its player Quill and its game 4, together with the
 * records of a 1926 league whose season is never stored. It fills `expected` with the type and
 * reason each resulting orphan must carry, and the first test compares findOrphans against that
 * map and against the exact progress steps. Other tests cover refusal, cancellation and the count
 * lines. A table-driven test damages copies of records that share IDs and matches orphans by
 * record address.
 */
#include "ValidationEngine.h"

#include "CaseNames.h"
#include "Support/QStringPrinter.h"
#include "TestLeague.h"

#include <QHash>
#include <QLocale>
#include <algorithm>
#include <functional>
#include <gtest/gtest.h>

namespace {

// Player-like records are matched on lastName and the rest on name, chosen at compile time by the
// requires-expression; the first match or nullptr is returned.
template <typename Record>
std::shared_ptr<Record> named(const std::vector<std::shared_ptr<Record>>& records, const QString& name) {
    for (const auto& r : records)
        if constexpr (requires { r->lastName; }) {
            if (r->lastName == name)
                return r;
        } else if (r->name == name) {
            return r;
        }
    return nullptr;
}

// A box-score row tied to one game and player; pitcher_flag says whether it refers to a pitching
// or a hitting line.
BoxScorePtr boxScoreRow(const GamePtr& game, const PlayerPtr& player, bool pitcher) {
    auto row = std::make_shared<BoxScore>();
    row->seasonID = game->seasonID;
    row->gameID = game->ID;
    row->teamID = player->teamID;
    row->playerID = player->ID;
    row->pitcher_flag = pitcher;
    return row;
}

// A runs-by-inning record carrying only its season and game.
BoxScoreRunsPtr runsOf(const GamePtr& game) {
    auto runs = std::make_shared<BoxScoreRuns>();
    runs->seasonID = game->seasonID;
    runs->gameID = game->ID;
    return runs;
}

// The 1927 league with the Owls team, the player Quill and game 4 deleted, an unplayed game 5, and a
// deleted 1926 season whose team, player, game, lines and runs are still stored.
struct OrphanFixture {
    TestLeague league = TestLeague::twoLeagues();
    TestLeague gone{QStringLiteral("1926")};
    StoreSnapshot snapshot;
    QHash<QString, QString> expected; // ID -> type + "|" + reason

    OrphanFixture() {
        const TeamPtr owls = named(league.teams, QStringLiteral("Owls"));
        const PlayerPtr quill = named(league.players, QStringLiteral("Quill"));
        const PlayerPtr tarn = named(league.players, QStringLiteral("Tarn"));
        const PlayerPtr stone = named(league.players, QStringLiteral("Stone"));
        const GamePtr g1 = league.games[0];
        const GamePtr g4 = league.games[3];
        // Game 5 between teams[0] and teams[3] has no lines; the tests require that it is never
        // reported as an orphan.
        const GamePtr unplayed = league.addGame(5, QDate(1927, 4, 20), league.teams[0], league.teams[3]);

        const TeamPtr ravens = gone.addTeam(QStringLiteral("Old Town"), QStringLiteral("Ravens"));
        const TeamPtr crows = gone.addTeam(QStringLiteral("Old Town"), QStringLiteral("Crows"));
        const PlayerPtr olden = gone.addPlayer(ravens, QStringLiteral("Al"), QStringLiteral("Olden"), 1);
        const PlayerPtr crow = gone.addPlayer(crows, QStringLiteral("Bo"), QStringLiteral("Crow"));
        const GamePtr oldGame = gone.addGame(1, QDate(1926, 5, 1), ravens, crows);
        gone.addPitching(oldGame, olden, {.ip = 9.0f, .er = 1});
        gone.addHitting(oldGame, crow, {.ab = 4, .h = 1});

        // Orphans come from leaving records out: the Owls team, the player Quill and game 4 are
        // skipped, and the 1926 season is never added. Of the 1926 games, only its one game is
        // stored.
        snapshot.seasons = {league.season};
        for (const auto& t : league.teams)
            if (t != owls)
                snapshot.teams.push_back(t);
        snapshot.teams.insert(snapshot.teams.end(), gone.teams.begin(), gone.teams.end());
        for (const auto& p : league.players)
            if (p != quill)
                snapshot.players.push_back(p);
        snapshot.players.insert(snapshot.players.end(), gone.players.begin(), gone.players.end());
        for (const auto& g : league.games)
            if (g != g4)
                snapshot.games.push_back(g);
        snapshot.games.push_back(oldGame);
        // Every line is kept, including those that point at the removed team, player or game.
        snapshot.hitting = league.hitting;
        snapshot.hitting.insert(snapshot.hitting.end(), gone.hitting.begin(), gone.hitting.end());
        snapshot.pitching = league.pitching;
        snapshot.pitching.insert(snapshot.pitching.end(), gone.pitching.begin(), gone.pitching.end());
        const BoxScorePtr tarnHits = boxScoreRow(g1, tarn, false);
        // Tarn has no pitching line in game 1, so this row points at a line that does not exist.
        const BoxScorePtr tarnPitches = boxScoreRow(g1, tarn, true); // Tarn never pitched
        const BoxScorePtr stoneInGame4 = boxScoreRow(g4, stone, false);
        snapshot.boxScores = {tarnHits, tarnPitches, stoneInGame4};
        const BoxScoreRunsPtr oldRuns = runsOf(oldGame);
        // Game 1 and the unplayed game keep valid runs records; only the 1926 runs record lacks
        // its season.
        snapshot.runs = {runsOf(g1), runsOf(unplayed), oldRuns};

        // Type and reason texts are compared character for character, leading spaces and final
        // periods included.
        expect(ravens->ID, "Team", "Season was not found");
        expect(crows->ID, "Team", "Season was not found");
        // Every Owls player loses his team.
        for (const auto& p : league.players)
            if (p->teamID == owls->ID)
                expect(p->ID, "Player", " Team was not found");
        expect(olden->ID, "Player", "Season was not found.");
        expect(crow->ID, "Player", "Season was not found.");
        // A line missing several parents gets their reasons joined in the order team, player,
        // game.
        expectLines(league.hitting, "Hitting", owls, quill, g4);
        expectLines(league.pitching, "Pitching", owls, quill, g4);
        expect(gone.hitting[0]->ID, "Hitting", "Season was not found.");
        expect(gone.pitching[0]->ID, "Pitching", "Season was not found.");
        expect(oldGame->ID, "Game", "Season was not found");
        expect(tarnPitches->ID, "Box Score", " Line was not found.");
        expect(stoneInGame4->ID, "Box Score", " Game was not found.");
        expect(oldRuns->ID, "Box Score", "Season was not found.");
    }

    // QHash::insert replaces an earlier entry with the same ID, so each ID keeps only its last
    // expected value.
    void expect(const QString& id, const char* type, const char* reason) {
        expected.insert(id, QLatin1String(type) + QLatin1Char('|') + QLatin1String(reason));
    }

    template <typename Line>
    void expectLines(const std::vector<std::shared_ptr<Line>>& lines, const char* type, const TeamPtr& owls,
                     const PlayerPtr& quill, const GamePtr& g4) {
        for (const auto& line : lines) {
            QString reason;
            if (line->teamID == owls->ID)
                reason += QStringLiteral("Team was not found.");
            if (line->playerID == quill->ID)
                reason += QStringLiteral("Player was not found.");
            if (line->gameID == g4->ID)
                reason += QStringLiteral("Game was not found.");
            // Lines whose team, player and game are all present are not expected.
            if (!reason.isEmpty())
                expect(line->ID, type, reason.toLatin1().constData());
        }
    }
};

TEST(ValidationEngine, FindsExactlyTheOrphansAndKeepsTheSchedule) {
    OrphanFixture f;
    QStringList steps;
    const OrphanSearch search = findOrphans(
        f.snapshot, [&](const QString& text, int value) { steps << text + QString::number(value); });
    EXPECT_TRUE(search.problem.isEmpty());
    QHash<QString, QString> found;
    for (const Orphan& o : search.orphans) {
        // No record may be reported twice.
        EXPECT_FALSE(found.contains(o.ID)) << o.ID.toStdString();
        found.insert(o.ID, o.type + QLatin1Char('|') + o.reason);
    }
    for (auto it = f.expected.cbegin(); it != f.expected.cend(); ++it)
        EXPECT_EQ(found.value(it.key()), it.value()) << it.value().toStdString();
    // The key checks above cover every expected orphan; equal sizes then rule out extra findings.
    EXPECT_EQ(found.size(), f.expected.size());
    // Games of the existing season, played or not, are never orphans.
    for (const auto& game : f.league.games)
        EXPECT_FALSE(found.contains(game->ID)) << game->game_number;
    EXPECT_EQ(steps,
              (QStringList{"Finding Orphan Teams-1", "Finding Orphan Players7", "Finding Orphan Hitters8",
                           "Finding Orphan Pitchers9", "Finding Orphan Games10",
                           "Finding Orphan Box Scores11", "Finding Orphan Box Score Runs12"}));
}

TEST(ValidationEngine, OrphanFieldsNameWhatIsMissing) {
    OrphanFixture f;
    const OrphanSearch search = findOrphans(f.snapshot);
    // Quill's line keeps its season and team, so those are named, while the missing player shows
    // as a placeholder.
    const auto line = std::find_if(search.orphans.begin(), search.orphans.end(), [](const Orphan& o) {
        return o.type == QStringLiteral("Hitting") && o.reason == QStringLiteral("Player was not found.");
    });
    ASSERT_NE(line, search.orphans.end());
    EXPECT_EQ(line->season, QStringLiteral("1927"));
    EXPECT_EQ(line->team, QStringLiteral("Harbor City Gulls"));
    EXPECT_EQ(line->name, QStringLiteral("Not found"));
    EXPECT_EQ(line->entityName, QStringLiteral("HittingGame"));
    // A player orphan has no game, so its game fields carry fixed placeholder texts.
    const auto player = std::find_if(search.orphans.begin(), search.orphans.end(),
                                     [](const Orphan& o) { return o.type == QStringLiteral("Player"); });
    ASSERT_NE(player, search.orphans.end());
    EXPECT_EQ(player->team, QStringLiteral("Not Found"));
    EXPECT_EQ(player->gameID, QStringLiteral("N/A"));
    EXPECT_EQ(player->game, QStringLiteral("Undefined"));
}

TEST(ValidationEngine, SearchRefusesWhatItCannotTrust) {
    struct Case {
        const char* label;
        std::function<void(StoreSnapshot&)> change;
        bool refused;
    };
    // A failed read, or records without any season, must be refused with a problem and no orphans;
    // an empty store is not refused.
    const Case cases[] = {
        {"RetrievalFailed", [](StoreSnapshot& s) { s.failure = QStringLiteral("Could not read the teams."); },
         true},
        {"NoSeasonButRecords", [](StoreSnapshot& s) { s.seasons.clear(); }, true},
        {"EmptyStore", [](StoreSnapshot& s) { s = StoreSnapshot{}; }, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        OrphanFixture f;
        c.change(f.snapshot);
        const OrphanSearch search = findOrphans(f.snapshot);
        EXPECT_TRUE(search.orphans.empty());
        EXPECT_EQ(!search.problem.isEmpty(), c.refused);
    }
}

TEST(ValidationEngine, CancelledSearchKeepsNoFindings) {
    OrphanFixture f;
    int asked = 0;
    // The cancel check returns true on its fourth call; the search then keeps none of its findings
    // and reports a problem.
    const OrphanSearch search = findOrphans(f.snapshot, {}, [&] { return ++asked > 3; });
    EXPECT_TRUE(search.orphans.empty());
    EXPECT_FALSE(search.problem.isEmpty());
}

TEST(ValidationEngine, CountsPerSeasonAndKind) {
    OrphanFixture f;
    // Lines are grouped by season name, with "Not found" for records whose season is missing. The
    // 1927 group holds the two Owls players, and its 2 Box Score entries are Tarn's pitching row
    // and Stone's row in game 4.
    const QStringList lines = orphanCountsBySeason(findOrphans(f.snapshot).orphans);
    // The runs record of the deleted season is typed "Box Score" but counted as what it is.
    EXPECT_EQ(lines,
              (QStringList{"Not found: 2 Team, 2 Player, 1 Hitting, 1 Pitching, 1 Game, 1 Runs by inning",
                           "1927: 2 Player, 5 Hitting, 3 Pitching, 2 Box Score"}));
}

TEST(ValidationEngine, OrphanCountsAreWrittenTheLocalesWay) {
    // The default locale is process-wide, so it is saved and restored after the check; EXPECT does
    // not abort, so the restore runs.
    const QLocale saved;
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    Orphan line;
    line.type = QStringLiteral("Hitting");
    line.season = QStringLiteral("1927");
    // 1200 copies of one orphan are counted as a single kind, written with the locale's group
    // separator.
    EXPECT_EQ(orphanCountsBySeason(std::vector<Orphan>(1200, line)), QStringList{"1927: 1,200 Hitting"});
    QLocale::setDefault(saved);
}

// The 1927 league as stored, every record whole, with an unplayed game 5.
StoreSnapshot snapshotOf(const TestLeague& league) {
    // No box scores or runs records are stored, so only teams, players, games and lines can be
    // orphans.
    StoreSnapshot s;
    s.seasons = {league.season};
    s.teams = league.teams;
    s.players = league.players;
    s.games = league.games;
    s.hitting = league.hitting;
    s.pitching = league.pitching;
    return s;
}

template <typename Record>
std::shared_ptr<Record> twinOf(const std::shared_ptr<Record>& record, std::function<void(Record&)> damage) {
    // The twin keeps the original's ID, so only its address can tell it from the kept record.
    auto twin = std::make_shared<Record>(*record);
    damage(*twin);
    return twin;
}

using Found = std::vector<std::shared_ptr<const RecordRow>>;

// Damaged stores, each with the records the search must find: by the records themselves, since IDs
// collide here and an ID cannot tell the orphan from the record that is kept.
TEST(ValidationEngine, FindsTheVeryRecordsThatAreOrphansInADamagedStore) {
    const QString gone = QStringLiteral("GONE");
    struct Case {
        const char* name;
        std::function<Found(StoreSnapshot&, TestLeague&)> damage; // returns the orphans expected
    };
    const Case cases[] = {
        {"LineSharesItsIDWithAValidLine",
         [&](StoreSnapshot& s, TestLeague& l) {
             // A copy of a valid hitting line with a missing player: only the copy is an orphan,
             // not the line sharing its ID.
             const auto twin = twinOf<HitterGame>(l.hitting[0], [&](HitterGame& h) { h.playerID = gone; });
             s.hitting.push_back(twin);
             return Found{twin};
         }},
        {"OrphanLineStoredBeforeTheValidOne",
         [&](StoreSnapshot& s, TestLeague& l) {
             const auto twin = twinOf<PitcherGame>(l.pitching[1], [&](PitcherGame& p) { p.teamID = gone; });
             // Placed ahead of the valid line, so the position in the store cannot decide which of
             // the two is the orphan.
             s.pitching.insert(s.pitching.begin(), twin);
             return Found{twin};
         }},
        {"TeamSharesItsIDWithAValidTeam",
         [&](StoreSnapshot& s, TestLeague& l) {
             const auto twin = twinOf<Team>(l.teams[1], [&](Team& t) { t.seasonID = gone; });
             s.teams.insert(s.teams.begin(), twin);
             return Found{twin};
         }},
        {"PlayerSharesItsIDWithAValidPlayer",
         [&](StoreSnapshot& s, TestLeague& l) {
             const auto twin = twinOf<Player>(l.players[2], [&](Player& p) { p.teamID = gone; });
             s.players.push_back(twin);
             return Found{twin};
         }},
        {"GameWithoutSeasonSharesItsIDWithAnUnplayedGame",
         [&](StoreSnapshot& s, TestLeague& l) {
             // games[4] is the unplayed game 5 added in the loop below; its season-less copy has
             // no lines and is an orphan.
             const auto twin = twinOf<Game>(l.games[4], [&](Game& g) { g.seasonID = gone; });
             s.games.insert(s.games.begin(), twin);
             return Found{twin};
         }},
        {"GameWithoutSeasonKeepsItsLinesAndStays",
         [&](StoreSnapshot& s, TestLeague&) {
             // A game without a season whose lines are all valid is kept, and so are its lines.
             s.games[0]->seasonID = gone;
             return Found{};
         }},
        {"GameWithoutSeasonStaysWhileOneKeptLineRefersToIt",
         [&](StoreSnapshot& s, TestLeague& l) {
             // In game 2, the first hitting line stays valid and every later hitting line and
             // every pitching line loses its player. That one kept line holds the season-less game
             // in the store.
             const GamePtr game = l.games[1];
             game->seasonID = gone;
             Found found;
             bool keptOne = false;
             for (const auto& line : s.hitting)
                 if (line->gameID == game->ID) {
                     if (keptOne) {
                         line->playerID = gone;
                         found.push_back(line);
                     }
                     keptOne = true;
                 }
             for (const auto& line : s.pitching)
                 if (line->gameID == game->ID) {
                     line->playerID = gone;
                     found.push_back(line);
                 }
             return found;
         }},
        {"GameWithoutSeasonGoesWithItsOrphanLines",
         [&](StoreSnapshot& s, TestLeague& l) {
             const GamePtr game = l.games[2];
             // Every line of game 3 loses its season as well, so the game and all its lines are
             // orphans together.
             game->seasonID = gone;
             Found found{game};
             for (const auto& line : s.hitting)
                 if (line->gameID == game->ID) {
                     line->seasonID = gone;
                     found.push_back(line);
                 }
             for (const auto& line : s.pitching)
                 if (line->gameID == game->ID) {
                     line->seasonID = gone;
                     found.push_back(line);
                 }
             return found;
         }},
        {"GameWithoutSeasonOrLines",
         [&](StoreSnapshot& s, TestLeague& l) {
             // The snapshot's vectors hold the same shared pointers as the league, so this change
             // also reaches s.games[4].
             l.games[4]->seasonID = gone;
             return Found{s.games[4]};
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TestLeague league = TestLeague::twoLeagues();
        // Game 5 is added before the snapshot, so each case can reach it as games[4].
        league.addGame(5, QDate(1927, 4, 20), league.teams[0], league.teams[3]);
        StoreSnapshot snapshot = snapshotOf(league);
        const Found expected = c.damage(snapshot, league);
        const OrphanSearch search = findOrphans(snapshot);
        EXPECT_TRUE(search.problem.isEmpty());
        Found found;
        for (const Orphan& orphan : search.orphans)
            found.push_back(orphan.record);
        // Sorting both lists by address compares them as sets, whatever order the search reports
        // in.
        const auto byAddress = [](const auto& a, const auto& b) { return a.get() < b.get(); };
        Found sortedExpected = expected;
        std::sort(found.begin(), found.end(), byAddress);
        std::sort(sortedExpected.begin(), sortedExpected.end(), byAddress);
        EXPECT_EQ(found, sortedExpected);
    }
}

TEST(ValidationEngine, SummaryCountsEachSeasonAndTheOrphanRow) {
    OrphanFixture f;
    // One row per stored season, then an "Orphan" row with an empty ID.
    const std::vector<SeasonData> rows = seasonSummary(f.snapshot);
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0].id, f.league.season->ID);
    EXPECT_EQ(rows[0].name, QStringLiteral("1927"));
    // The Owls are gone, leaving 3 teams; the 4 games are the three remaining played games plus
    // game 5; all 3 box-score rows count for 1927.
    EXPECT_EQ(rows[0].teams, 3);
    EXPECT_EQ(rows[0].players, 7);
    EXPECT_EQ(rows[0].games, 4);
    // All 1927 hitting lines count here, including those of game 4, which are counted in the
    // orphan row as well.
    EXPECT_EQ(rows[0].hitting, qint64(f.league.hitting.size()));
    EXPECT_EQ(rows[0].boxscores, 3);
    EXPECT_EQ(rows[1].id, QString());
    EXPECT_EQ(rows[1].name, QStringLiteral("Orphan"));
    EXPECT_EQ(rows[1].teams, 2);
    EXPECT_EQ(rows[1].players, 2);
    EXPECT_EQ(rows[1].games, 1);
    EXPECT_EQ(rows[1].boxscores, 0);
    // The 1926 line (no season) and the 1927 lines of the deleted game 4.
    const auto inGame4 = std::count_if(f.league.hitting.begin(), f.league.hitting.end(),
                                       [&](const auto& l) { return l->gameID == f.league.games[3]->ID; });
    EXPECT_EQ(rows[1].hitting, 1 + inGame4);
}

TEST(ValidationEngine, DetailGamesGoInNumberOrderKeepingStoreOrderAmongEqualNumbers) {
    // The number texts are read per game: "Undefined" becomes 0 and sorts first, and the two games
    // numbered 2 keep their input order.
    const std::vector<GameKey> games =
        gamesInNumberOrder({"G3", "G1", "G2a", "G2b", "GX"}, {"3", "1", "2", "2", "Undefined"});
    QStringList order;
    for (const GameKey& game : games)
        order << game.ID + QLatin1Char(':') + QString::number(game.game_number);
    EXPECT_EQ(order, QStringList({"GX:0", "G1:1", "G2a:2", "G2b:2", "G3:3"}));
}

TEST(ValidationEngine, DetailCountsTheLinesOfEachGame) {
    TestLeague league = TestLeague::twoLeagues();
    league.addGame(5, QDate(1927, 4, 20), league.teams[0], league.teams[3]);
    // Detail rows come in game-number order; with no box scores given, game 5's row has every
    // count at zero.
    const std::vector<DetailData> rows = seasonDetail(league.games, league.hitting, league.pitching, {});
    ASSERT_EQ(rows.size(), 5u);
    EXPECT_EQ(rows[0].game_number, 1);
    EXPECT_EQ(rows[0].hitting_games, 2);
    EXPECT_EQ(rows[4].game_number, 5);
    EXPECT_EQ(rows[4].hitting_games + rows[4].pitching_games + rows[4].box_scores, 0);
}

} // namespace
