// The Top Five and Leaderboard pages both show team pitching totals; they must agree whatever the
// players' pitcher marks say, since a team's pitching is every line its players threw.

#include "LeaderboardEngine.h"
#include "LoadedSeasonOf.h"
#include "TopFiveEngine.h"

#include "Innings.h"
#include "TestLeague.h"

#include <algorithm>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

PlayerPtr playerNamed(const TestLeague& league, const QString& lastName) {
    for (const PlayerPtr& player : league.players)
        if (player->lastName == lastName)
            return player;
    return nullptr;
}

GamePtr gameNumbered(const TestLeague& league, qint64 number) {
    for (const GamePtr& game : league.games)
        if (game->game_number == number)
            return game;
    return nullptr;
}

// The two-league season where Quill, a Gulls hitter never marked a pitcher, threw two innings of the
// second game, and Hollis (the Gulls' winner of games 1 and 2) has had his mark unticked.
class TeamPitchingTotals : public testing::Test {
protected:
    TeamPitchingTotals() {
        const PlayerPtr quill = playerNamed(league, QStringLiteral("Quill"));
        league.addPitching(gameNumbered(league, 2), quill, {.ip = 2.0f, .h = 3, .bb = 1, .er = 2});
        playerNamed(league, QStringLiteral("Hollis"))->pitcher = 0;
    }

    std::vector<TopFiveRow> topFiveRows(TopFiveRowKind kind) const {
        TopFiveRequest request;
        request.season = sharedLoadedSeasonOf(league);
        request.mode = TopFiveMode::Pitchers;
        request.rowKind = kind;
        return TopFive::buildRows(request);
    }

    std::vector<LeaderRow> leaderboardRows(LeaderStyle style) const {
        const LoadedSeason season = loadedSeasonOf(league);
        LeaderboardChoice choice;
        choice.kind = LeaderKind::Pitchers;
        choice.style = style;
        return buildLeaderRows(season, choice);
    }

    TestLeague league = TestLeague::twoLeagues();
};

// What a team row shows of its pitching, as one comparable text.
template <typename Row> std::string pitchingFigures(const Row& row) {
    const Pitcher& p = row.pitching;
    return QStringLiteral("%1 outs, %2 H, %3 BB, %4 ER, %5-%6, %7 G, %8 QS")
        .arg(row.outs)
        .arg(p.h)
        .arg(p.bb)
        .arg(p.er)
        .arg(p.w)
        .arg(p.l)
        .arg(p.g)
        .arg(p.qs)
        .toStdString();
}

TEST_F(TeamPitchingTotals, BothPagesCountEveryLineOfTheTeamsPlayers) {
    const std::vector<TopFiveRow> topFive = topFiveRows(TopFiveRowKind::Teams);
    const std::vector<LeaderRow> leaderboard = leaderboardRows(LeaderStyle::Teams);
    ASSERT_EQ(topFive.size(), leaderboard.size());
    for (size_t i = 0; i < topFive.size(); ++i) {
        ASSERT_EQ(topFive[i].ID, leaderboard[i].ID);
        EXPECT_EQ(pitchingFigures(topFive[i]), pitchingFigures(leaderboard[i]))
            << topFive[i].lastName.toStdString();
    }
    // Hollis's 53 outs and two wins plus Quill's 6 outs, 3 H, 1 BB and 2 ER.
    const auto gulls = std::find_if(topFive.begin(), topFive.end(), [](const TopFiveRow& row) {
        return row.lastName == QStringLiteral("Gulls");
    });
    ASSERT_NE(gulls, topFive.end());
    EXPECT_EQ(pitchingFigures(*gulls), "59 outs, 14 H, 2 BB, 7 ER, 2-0, 2 G, 2 QS");
}

TEST_F(TeamPitchingTotals, PlayerListsStillShowOnlyMarkedPitchers) {
    QStringList topFive;
    for (const TopFiveRow& row : topFiveRows(TopFiveRowKind::Players))
        topFive << row.lastName;
    QStringList leaderboard;
    for (const LeaderRow& row : leaderboardRows(LeaderStyle::Players))
        leaderboard << row.lastName;
    EXPECT_EQ(topFive, QStringList({"Vance", "Reed", "Moss"}));
    EXPECT_EQ(leaderboard, topFive);
}

} // namespace
