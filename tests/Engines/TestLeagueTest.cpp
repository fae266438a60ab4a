/*
 * Checks that TestLeague::twoLeagues builds the records its comment table promises, so that engine
 * and page tests can quote those numbers. The parameterized tests rebuild the league for each case
 * and look the player up by last name. They sum the player's lines from hittingOf or pitchingOf,
 * and compare the counts and the rates, formatted with threeDecimalText or twoDecimalText, against
 * a fixed table. A last test checks how a game, its winner and loser, one of Quill's lines and the
 * season flags refer to each other, and that a hand-built tied game records no winner or loser.
 */
#include "TestLeague.h"

#include "CaseNames.h"
#include "StatRates.h"
#include "Support/QStringPrinter.h"

#include <gtest/gtest.h>

// The test league's own promises: what its comment table says is what the records hold, so engine and
// page tests can rely on the numbers written there.
namespace {

using CaseNames::PrintTo;

// Returns the first player with that last name, or nullptr; the tests dereference the result, so
// the name must exist in the league.
PlayerPtr playerNamed(const TestLeague& league, const QString& last) {
    for (const PlayerPtr& player : league.players)
        if (player->lastName == last)
            return player;
    return nullptr;
}

// Same lookup for teams by name; a missing name gives nullptr, which the callers dereference.
TeamPtr teamNamed(const TestLeague& league, const QString& name) {
    for (const TeamPtr& team : league.teams)
        if (team->name == name)
            return team;
    return nullptr;
}

// One documented hitter: the totals and rates his lines must add up to.
struct HitterCase {
    const char* name;
    qint64 ab, h;
    QStringList rates; // AVG, SLG, OBP
};
class TestLeagueHittingTest : public testing::TestWithParam<HitterCase> {};

TEST_P(TestLeagueHittingTest, TotalsAreTheDocumentedOnes) {
    const TestLeague league = TestLeague::twoLeagues();
    const HitterCase& c = GetParam();
    Hitter totals;
    // Only the fields the three rates depend on are summed; rates come from these season totals,
    // never from averaging per game.
    for (const HitterGamePtr& line : league.hittingOf(playerNamed(league, c.name))) {
        totals.ab += line->ab;
        totals.h += line->h;
        totals.dou += line->dou;
        totals.tri += line->tri;
        totals.hr += line->hr;
        totals.bb += line->bb;
        totals.sf += line->sf;
        totals.hbp += line->hbp;
    }
    const HittingRatios rates = hittingRatios(totals);
    // Quill: 3 hits in 7 at-bats give 3/7 = .4286, shown ".429"; his ".857" slugging is 6 total
    // bases over 7 at-bats.
    EXPECT_EQ(totals.ab, c.ab);
    EXPECT_EQ(totals.h, c.h);
    EXPECT_EQ(
        QStringList({threeDecimalText(rates.avg), threeDecimalText(rates.slg), threeDecimalText(rates.obp)}),
        c.rates);
}

// The generator turns each case's name into the test-name suffix, so names must be unique and
// usable as identifiers.
INSTANTIATE_TEST_SUITE_P(TestLeague, TestLeagueHittingTest,
                         testing::Values(HitterCase{"Quill", 7, 3, {".429", ".857", ".500"}},
                                         HitterCase{"Tarn", 8, 3, {".375", ".500", ".375"}},
                                         HitterCase{"Pike", 8, 2, {".250", ".625", ".250"}},
                                         HitterCase{"Stone", 7, 3, {".429", ".714", ".500"}}),
                         [](const auto& info) { return std::string(info.param.name); });

struct PitcherCase {
    const char* name;
    qint64 outs, w, l;
    QString era, whip;
};
class TestLeaguePitchingTest : public testing::TestWithParam<PitcherCase> {};

TEST_P(TestLeaguePitchingTest, TotalsAreTheDocumentedOnes) {
    const TestLeague league = TestLeague::twoLeagues();
    const PitcherCase& c = GetParam();
    // Outs are summed line by line through outsFromInnings, because innings like 6.2 mean six
    // innings and two outs (20 outs), which adding the floats would not give.
    qint64 outs = 0, h = 0, bb = 0, er = 0, w = 0, l = 0;
    for (const PitcherGamePtr& line : league.pitchingOf(playerNamed(league, c.name))) {
        outs += outsFromInnings(line->ip);
        h += line->h;
        bb += line->bb;
        er += line->er;
        w += line->w;
        l += line->l;
    }
    EXPECT_EQ(outs, c.outs);
    EXPECT_EQ(w, c.w);
    EXPECT_EQ(l, c.l);
    // Hollis: 53 outs and 5 earned runs give 5 × 27 / 53 = 2.547, shown "2.55"; 12 hits plus walks
    // give 12 × 3 / 53 = 0.679, shown "0.68".
    EXPECT_EQ(twoDecimalText(earnedRunAverage(er, outs)), c.era);
    EXPECT_EQ(twoDecimalText(walksAndHitsPerInning(h, bb, outs)), c.whip);
}

INSTANTIATE_TEST_SUITE_P(TestLeague, TestLeaguePitchingTest,
                         testing::Values(PitcherCase{"Hollis", 53, 2, 0, "2.55", "0.68"},
                                         PitcherCase{"Vance", 51, 0, 2, "4.76", "1.06"},
                                         PitcherCase{"Reed", 49, 1, 1, "3.86", "1.10"},
                                         PitcherCase{"Moss", 51, 1, 1, "1.59", "0.71"}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(TestLeagueTest, GamesLinesAndSeasonHangTogether) {
    const TestLeague league = TestLeague::twoLeagues();
    const SeasonPtr& season = league.season;
    // Comparing the six flags as one vector makes a failure print all of them at once.
    EXPECT_EQ(std::vector<qint64>(
                  {season->AL, season->NL, season->Negro, season->east, season->central, season->west}),
              std::vector<qint64>({1, 1, 0, 1, 0, 1}));
    EXPECT_EQ(season->games_in_season, 4);
    ASSERT_EQ(league.games.size(), 4u);

    const TeamPtr gulls = teamNamed(league, "Gulls");
    const TeamPtr foxes = teamNamed(league, "Foxes");
    // games[1] is game 2 only because the league stores games in the order they were added.
    const GamePtr& second = league.games[1];
    EXPECT_EQ(second->homeID, foxes->ID);
    EXPECT_EQ(second->winnerID, gulls->ID);
    EXPECT_EQ(second->loserID, foxes->ID);
    EXPECT_EQ(second->winner_score, 4);
    EXPECT_EQ(second->wPitcherID, playerNamed(league, "Hollis")->ID);
    EXPECT_EQ(second->lPitcherID, playerNamed(league, "Vance")->ID);

    // Quill's second line is his game-2 line, played away (home_team 0), and must copy the game's
    // ID, number, date and season.
    const HitterGamePtr quillAway = league.hittingOf(playerNamed(league, "Quill"))[1];
    EXPECT_EQ(quillAway->gameID, second->ID);
    EXPECT_EQ(quillAway->teamID, gulls->ID);
    EXPECT_EQ(quillAway->opponentID, foxes->ID);
    EXPECT_EQ(quillAway->home_team, 0);
    EXPECT_EQ(quillAway->game_number, 2);
    EXPECT_EQ(quillAway->game_date, second->date);
    EXPECT_EQ(quillAway->seasonID, season->ID);

    // A fresh league whose teams are given "negro" and "empty": after a 3–3 game, winner and loser
    // stay kUndefined, the season's Negro flag is set and east is not.
    TestLeague tied;
    const TeamPtr a = tied.addTeam("A", "Aces", "negro", "empty");
    const TeamPtr b = tied.addTeam("B", "Bees", "negro", "empty");
    const GamePtr game = tied.addGame(1, QDate(1930, 5, 1), a, b);
    tied.play(game, 3, 3);
    EXPECT_EQ(game->winnerID, kUndefined);
    EXPECT_EQ(game->loserID, kUndefined);
    EXPECT_EQ(tied.season->Negro, 1);
    EXPECT_EQ(tied.season->east, 0);
}

} // namespace
