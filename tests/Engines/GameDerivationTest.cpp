/*
 * Tests rederiveMarkedGames, which recomputes the games whose IDs are marked from their pitching
 * and hitting lines: winner, loser, the two decision pitchers and all four scores. playedGame
 * gives game 1 a stale result, pitching and hitting add lines whose opponent is the other club,
 * and rederive marks only G1 with Albany as teamA. The function returns the marked games that had
 * no lines; it clears them but keeps them in the schedule.
 */
#include "GameDerivation.h"
#include "GamesSeason.h"
#include "Support/QStringPrinter.h"

#include <functional>
#include <gtest/gtest.h>

namespace {

// Game 1, Albany at home against Buffalo, as an earlier derivation left it.
GamePtr playedGame(GamesSeason& season) {
    auto game = season.addGame(1, "ALB", "BUF", "ALB", "BUF", 7, 6);
    game->home_score = 7;
    game->visitor_score = 6;
    // Stale pitcher IDs show whether rederiving overwrites or clears them.
    game->wPitcherID = "OLDW";
    game->lPitcherID = "OLDL";
    return game;
}

PitcherGamePtr pitching(GamesSeason& season, const char* id, const char* team, qint64 runs, qint64 w = 0,
                        qint64 l = 0) {
    auto line = season.addPitching(id, 1, team, team == QStringLiteral("ALB") ? "BUF" : "ALB", id);
    line->r = runs;
    line->w = w;
    line->l = l;
    return line;
}

void rederive(GamesSeason& season, const QString& teamA = QStringLiteral("ALB")) {
    // Game 1 is always marked as "G1"; teamA names the club being edited.
    rederiveMarkedGames(season.games, {QStringLiteral("G1")}, SeasonIndex(season.records()), teamA);
}

TEST(GameDerivation, ScoresComeFromEachSidesPitchingAndDecisionsNameThePitchers) {
    GamesSeason season;
    auto game = playedGame(season);
    // Albany allows 2 + 1 = 3 and takes the loss; Buffalo allows 1 and takes the win, so Buffalo
    // wins 3 to 1 as the visitor.
    pitching(season, "a1", "ALB", 2, 0, 1);
    pitching(season, "a2", "ALB", 1);
    pitching(season, "b1", "BUF", 1, 1);
    rederive(season);
    EXPECT_EQ(game->winnerID, QStringLiteral("BUF"));
    EXPECT_EQ(game->loserID, QStringLiteral("ALB"));
    EXPECT_EQ(game->wPitcherID, QStringLiteral("b1"));
    EXPECT_EQ(game->lPitcherID, QStringLiteral("a1"));
    EXPECT_EQ(game->visitor_score, 3); // Albany's pitchers allowed 3
    EXPECT_EQ(game->home_score, 1);
    EXPECT_EQ(game->winner_score, 3);
    EXPECT_EQ(game->loser_score, 1);
}

// The winning pitcher's decision was taken back and Albany's lines left: nobody is named, and the
// score against Albany is what its remaining pitchers allowed, none.
TEST(GameDerivation, RemovedDecisionsNameNobodyAndNoLinesLeftAllowNothing) {
    GamesSeason season;
    auto game = playedGame(season);
    // Only Buffalo's line remains, so Albany scores its 7 and Buffalo 0; without a decision the
    // winner stays Albany.
    pitching(season, "b1", "BUF", 7);
    rederive(season);
    EXPECT_EQ(game->wPitcherID, QStringLiteral("Undefined"));
    EXPECT_EQ(game->lPitcherID, QStringLiteral("Undefined"));
    EXPECT_EQ(game->winnerID, QStringLiteral("ALB")); // no decision tells otherwise
    EXPECT_EQ(game->home_score, 7);
    EXPECT_EQ(game->visitor_score, 0);
    EXPECT_EQ(game->winner_score, 7);
    EXPECT_EQ(game->loser_score, 0);
}

TEST(GameDerivation, TeamAIsTheTeamBeingEditedNotTheFirstLinesTeam) {
    GamesSeason season;
    auto game = playedGame(season);
    // Buffalo's line comes first, yet home Albany still scores 4 and Buffalo 2, as teamA decides
    // which club is which.
    pitching(season, "b1", "BUF", 4);
    pitching(season, "a1", "ALB", 2);
    rederive(season, QStringLiteral("ALB"));
    EXPECT_EQ(game->visitor_score, 2);
    EXPECT_EQ(game->home_score, 4);
}

HitterGamePtr hitting(GamesSeason& season, const char* id, const char* team, qint64 runs) {
    auto line = season.addHitting(id, 1, team, team == QStringLiteral("ALB") ? "BUF" : "ALB");
    line->r = runs;
    return line;
}

struct Score {
    qint64 home, visitor, winner, loser;
};

// A club whose opponent has no pitching line scores its own hitters' runs; a decision still decides.
TEST(GameDerivation, WithoutTheOtherClubsPitchingAClubScoresItsHittersRuns) {
    // Each case starts from a fresh played game and checks that Albany stays the winner.
    const struct {
        const char* name;
        std::function<void(GamesSeason&)> lines;
        Score expected;
    } cases[] = {
        // The losing pitcher deleted: read "W ALB 0, L BUF 2" before.
        {"OtherClubsPitchersGone",
         [](GamesSeason& s) {
             // Albany's pitcher allows Buffalo 2, and Buffalo has no pitching, so Albany's hitters
             // give it 1 + 2 = 3.
             pitching(s, "a1", "ALB", 2, 1);
             hitting(s, "h1", "ALB", 1);
             hitting(s, "h2", "ALB", 2);
             hitting(s, "h3", "BUF", 2);
         },
         {3, 2, 3, 2}},
        {"RecordedFromOneClubOnly",
         [](GamesSeason& s) {
             // Albany wins by the decision while scoring 2 to 7, so the winner's score is the
             // lower one.
             pitching(s, "a1", "ALB", 7, 1);
             hitting(s, "h1", "ALB", 2);
         },
         {2, 7, 2, 7}},
        {"NoPitchingEitherSide",
         [](GamesSeason& s) {
             // With no pitching on either side, both scores come from hitting and the stale winner
             // Albany stays.
             hitting(s, "h1", "ALB", 4);
             hitting(s, "h2", "BUF", 1);
         },
         {4, 1, 4, 1}},
        {"BothClubsPitchedHittingRunsDoNotCount",
         [](GamesSeason& s) {
             pitching(s, "a1", "ALB", 2, 1);
             pitching(s, "b1", "BUF", 5, 0, 1);
             // Both clubs pitched, so these 9 hitting runs are ignored and the score is 5 to 2.
             hitting(s, "h1", "ALB", 9);
         },
         {5, 2, 5, 2}},
    };
    for (const auto& c : cases) {
        GamesSeason season;
        auto game = playedGame(season);
        c.lines(season);
        rederive(season);
        EXPECT_EQ(game->winnerID, QStringLiteral("ALB")) << c.name;
        EXPECT_EQ(game->loserID, QStringLiteral("BUF")) << c.name;
        EXPECT_EQ(game->home_score, c.expected.home) << c.name;
        EXPECT_EQ(game->visitor_score, c.expected.visitor) << c.name;
        EXPECT_EQ(game->winner_score, c.expected.winner) << c.name;
        EXPECT_EQ(game->loser_score, c.expected.loser) << c.name;
    }
}

TEST(GameDerivation, OnlyMarkedGamesChangeAndGamesWithoutLinesAreClearedNotDropped) {
    GamesSeason season;
    auto empty = playedGame(season);
    auto other = season.addGame(2, "ALB", "BUF", "ALB", "BUF", 5, 1);
    const QDateTime date = empty->date;
    // G9 matches no game and is ignored; only G1, which has no lines, is returned.
    const auto withoutLines = rederiveMarkedGames(season.games, {QStringLiteral("G1"), QStringLiteral("G9")},
                                                  SeasonIndex(season.records()), QStringLiteral("ALB"));
    EXPECT_EQ(withoutLines, std::vector<QString>{QStringLiteral("G1")});
    ASSERT_EQ(season.games.size(), 2u);
    EXPECT_EQ(empty->winnerID, QStringLiteral("Undefined"));
    EXPECT_EQ(empty->loserID, QStringLiteral("Undefined"));
    EXPECT_EQ(empty->wPitcherID, QStringLiteral("Undefined"));
    EXPECT_EQ(empty->home_score + empty->visitor_score + empty->winner_score + empty->loser_score, 0);
    // Results are cleared to "Undefined" and zeros, while the clubs and date that place the game
    // stay.
    EXPECT_EQ(empty->homeID, QStringLiteral("ALB")); // its place in the schedule stays
    EXPECT_EQ(empty->date, date);
    // Game 2 wasn't marked, so its winner's 5 runs remain.
    EXPECT_EQ(other->winner_score, 5);
}

TEST(GameDerivation, AHittingLineKeepsAGameFromBeingCleared) {
    GamesSeason season;
    auto game = playedGame(season);
    // One hitting line is enough: the game isn't returned or cleared.
    season.addHitting("h1", 1);
    EXPECT_TRUE(rederiveMarkedGames(season.games, {QStringLiteral("G1")}, SeasonIndex(season.records()),
                                    QStringLiteral("ALB"))
                    .empty());
    EXPECT_EQ(game->homeID, QStringLiteral("ALB"));
    EXPECT_EQ(game->winnerID, QStringLiteral("ALB"));
}

} // namespace
