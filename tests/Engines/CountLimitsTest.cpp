// A hand-edited store can hold any 64-bit count. Two lines holding the largest one must total to the
// largest one on every page that sums lines, never wrap round to a negative figure (which the
// sanitizers would also report).

#include "DataScalingEngine.h"
#include "EntryEngine.h"
#include "LeaderboardEngine.h"
#include "LoadedSeasonOf.h"
#include "StatRates.h"
#include "TopFiveEngine.h"

#include "Innings.h"
#include "TestLeague.h"

#include <gtest/gtest.h>
#include <limits>
#include <string>

namespace {

// A 64-bit sum of two of these would wrap to -2, so a total that wraps instead of stopping fails
// the text comparison and also begins with '-'.
constexpr qint64 kMost = std::numeric_limits<qint64>::max();
const QString kMostText = QString::number(kMost);

// Two games of the Gulls in which Quill's hitting and Hollis's pitching lines hold the largest count in
// every field, and the innings the most a line can hold as outs.
class CountLimits : public testing::Test {
protected:
    // The Foxes exist only so each game has an opponent; Hollis is added with 1 as the last
    // argument, the value the pitcher listings in the scaling tests select on.
    CountLimits() {
        gulls = league.addTeam("Harbor City", "Gulls", "al", "east");
        const TeamPtr foxes = league.addTeam("Red Hill", "Foxes", "al", "east");
        quill = league.addPlayer(gulls, "Ada", "Quill");
        hollis = league.addPlayer(gulls, "Cy", "Hollis", 1);
        const HittingCounts hitting{kMost, kMost, kMost, kMost, kMost, kMost, kMost, kMost, kMost,
                                    kMost, kMost, kMost, kMost, kMost, kMost, kMost, kMost};
        // Each line's 2.0e18 innings are 6.0e18 outs, which fit below kMost (about 9.22e18); the
        // two lines together hold 1.2e19 outs, which does not fit, so outs are pushed past the
        // limit as well.
        const PitchingCounts pitching{2.0e18f, kMost, kMost, kMost, kMost, kMost, kMost, kMost, kMost, kMost,
                                      kMost,   kMost, kMost, kMost, kMost, kMost, kMost, kMost, kMost};
        // Both games carry identical lines, dated the 12th and 13th, so every sum on every page
        // adds kMost to kMost.
        for (qint64 number : {1, 2}) {
            const GamePtr game = league.addGame(number, QDate(1927, 4, 11 + int(number)), gulls, foxes);
            league.addHitting(game, quill, hitting);
            league.addPitching(game, hollis, pitching);
        }
    }

    // The request is built from the league as it stands at each call, so each list reflects every
    // line added in the constructor.
    TopFiveLists topFive(TopFiveMode mode, TopFiveRowKind kind) const {
        TopFiveRequest request;
        request.season = sharedLoadedSeasonOf(league);
        request.mode = mode;
        request.rowKind = kind;
        return TopFive::computeLists(request);
    }

    // Same as topFive, but through the leaderboard's own season loader and row builder.
    std::vector<LeaderRow> leaderboard(LeaderKind kind, LeaderStyle style) const {
        const LoadedSeason season = loadedSeasonOf(league);
        LeaderboardChoice choice;
        choice.kind = kind;
        choice.style = style;
        return buildLeaderRows(season, choice);
    }

    TestLeague league;
    TeamPtr gulls;
    PlayerPtr quill, hollis;
};

// The first value of the list, the Gulls' or their player's.
std::string leader(const TopFiveLists& lists, int table) {
    // QList::value returns an empty string for a missing index, so an empty table fails the
    // comparison instead of reading out of range.
    return lists.tables[static_cast<size_t>(table)].values.value(0).toStdString();
}

// Both player and team rows are checked, because team totals add the same lines along a different
// path.
TEST_F(CountLimits, TopFiveTotalsStopAtTheLimit) {
    for (const TopFiveRowKind kind : {TopFiveRowKind::Players, TopFiveRowKind::Teams}) {
        const TopFiveLists hitting = topFive(TopFiveMode::Hitters, kind);
        for (int table = 1; table <= 17; ++table)
            EXPECT_EQ(leader(hitting, table), kMostText.toStdString()) << "hitting table " << table;
        // With hits and at-bats both stopping at kMost, the ratio is kMost / kMost = 1.
        EXPECT_EQ(leader(hitting, 19), "1.000"); // H over AB
        const TopFiveLists pitching = topFive(TopFiveMode::Pitchers, kind);
        for (int table = 2; table <= 19; ++table)
            EXPECT_EQ(leader(pitching, table), kMostText.toStdString()) << "pitching table " << table;
        // The expected leader of table 20 depends on the row kind: the text 2 for player rows,
        // kMostText for team rows.
        EXPECT_EQ(leader(pitching, 20), kind == TopFiveRowKind::Players ? "2" : kMostText.toStdString());
        // Table 1 is not compared with kMostText, so it is only required not to be negative.
        EXPECT_FALSE(leader(pitching, 1).starts_with('-'));
        EXPECT_FALSE(leader(pitching, 21).starts_with('-')); // ERA
    }
}

// The cell codes run over the same ranges as the top-five table numbers, here read through
// leaderCellText from the first row.
TEST_F(CountLimits, LeaderboardTotalsStopAtTheLimit) {
    for (const LeaderStyle style : {LeaderStyle::Players, LeaderStyle::Teams}) {
        const std::vector<LeaderRow> hitters = leaderboard(LeaderKind::Hitters, style);
        ASSERT_FALSE(hitters.empty());
        for (int code = 1; code <= 17; ++code)
            EXPECT_EQ(leaderCellText(hitters.front(), LeaderKind::Hitters, code), kMostText)
                << "hitting " << code;
        EXPECT_EQ(leaderCellText(hitters.front(), LeaderKind::Hitters, 19), QStringLiteral("1.000"));
        // OPS adds two rates, so it is only required not to have gone negative.
        EXPECT_FALSE(leaderCellText(hitters.front(), LeaderKind::Hitters, 22).startsWith(u'-')); // OPS
        const std::vector<LeaderRow> pitchers = leaderboard(LeaderKind::Pitchers, style);
        ASSERT_FALSE(pitchers.empty());
        for (int code = 2; code <= 19; ++code)
            EXPECT_EQ(leaderCellText(pitchers.front(), LeaderKind::Pitchers, code), kMostText)
                << "pitching " << code;
        // The summed outs would be 1.2e19, above kMost, so a positive result shows the sum stopped
        // instead of wrapping.
        EXPECT_GT(pitchers.front().outs, 0);
        EXPECT_FALSE(leaderCellText(pitchers.front(), LeaderKind::Pitchers, 21).startsWith(u'-')); // ERA
    }
}

TEST_F(CountLimits, DataScalingSumsStopAtTheLimit) {
    const HitterSums hitting = scalingHitterSums(quill->ID, league.hitting);
    const QStringList hittingTexts = hittingFieldTexts(hitting.totals);
    // Eighteen texts, of which only the first 17 are at the limit; the last one, games, reads 2
    // here.
    ASSERT_EQ(hittingTexts.size(), 18);
    for (qsizetype i = 0; i < 17; ++i)
        EXPECT_EQ(hittingTexts[i], kMostText) << "hitting field " << i;
    // Hits over at-bats is kMost / kMost, exactly 1.0.
    EXPECT_EQ(hitting.rates.avg.value(), 1.0);

    const PitcherSums pitching = scalingPitcherSums(hollis->ID, league.pitching);
    EXPECT_GT(pitching.outs, 0);
    const QStringList pitchingTexts = pitchingFieldTexts(pitching);
    // Index 0, the innings text, is skipped; indices 1 to 18 are the counts that must stop at the
    // limit.
    for (qsizetype i = 1; i < 19; ++i)
        EXPECT_EQ(pitchingTexts[i], kMostText) << "pitching field " << i;
}

TEST_F(CountLimits, EntrySeasonTotalsStopAtTheLimit) {
    const Hitter hitting = seasonHittingTotals(league.hitting, quill->ID);
    for (const QString& text : hittingTotalsTexts(hitting))
        EXPECT_EQ(text, kMostText);
    EXPECT_EQ(hittingRates(hitting).avg, 1.0);

    const Pitcher pitching = seasonPitchingTotals(league.pitching, hollis->ID);
    const QStringList texts = pitchingTotalsTexts(pitching);
    // The bound sits below 4.0e18 to allow for float rounding, since a float keeps only 24 bits of
    // mantissa.
    EXPECT_GT(pitching.ip, 3.9e18f); // two lines of 2e18 innings
    for (qsizetype i = 1; i < texts.size(); ++i)
        EXPECT_EQ(texts[i], kMostText) << "pitching field " << i;
    // Wins and losses both stop at kMost, so the record shows the limit on each side.
    EXPECT_EQ(winLossText(pitching), QStringLiteral("(%1-%1)").arg(kMostText));
}

// Built from a bare Hitter rather than from lines, so each rate is checked without any summing.
TEST(CountLimitRates, RatesOfTheLargestCountsExistAndStayPositive) {
    Hitter hitter;
    hitter.ab = hitter.h = hitter.dou = hitter.tri = hitter.hr = hitter.bb = hitter.hbp = hitter.sf = kMost;
    const HittingRatios hitting = hittingRatios(hitter);
    EXPECT_EQ(threeDecimalText(hitting.avg), QStringLiteral("1.000"));
    // Bases would be hits plus extra bases for doubles, triples and home runs, far beyond kMost;
    // stopped at kMost, they give kMost / kMost = 1.
    EXPECT_EQ(threeDecimalText(hitting.slg), QStringLiteral("1.000")); // the bases stop at the limit too
    EXPECT_EQ(threeDecimalText(hitting.obp), QStringLiteral("1.000"));
    // 1.000 OBP plus 1.000 SLG.
    EXPECT_EQ(threeDecimalText(hitting.ops), QStringLiteral("2.000"));
    EXPECT_EQ(twoDecimalText(earnedRunAverage(kMost, kMost)), QStringLiteral("1.00"));
    EXPECT_EQ(twoDecimalText(walksAndHitsPerInning(kMost, kMost, kMost)), QStringLiteral("1.00"));
    EXPECT_EQ(threeDecimalText(winningPercentage(kMost, kMost)), QStringLiteral("1.000"));
    // Unlike fractions of huge denominators whose exact sum no 64-bit fraction holds.
    const Ratio a{kMost - 1, kMost};
    // a is 1 - 1/kMost and b is 1 - 1/(kMost - 1), so their sum lies within about 2e-18 of 2 and
    // rounds to 2.000.
    const Ratio b{kMost - 2, kMost - 1};
    EXPECT_EQ(threeDecimalText(sumOfRates(a, b)), QStringLiteral("2.000"));
}

} // namespace
