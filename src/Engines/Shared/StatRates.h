#pragma once

#include "Hitter.h"
#include "Pitcher.h"
#include "PitcherGame.h"

#include <QString>
#include <compare>

// Every rate a page shows, computed exactly from the counts and turned into text in one way, so the
// same totals give the same digits on every page. A rate is kept as the fraction of two counts, never as
// a double: rounding and comparing work on the integers, so exactly 1.275 shows "1.28" and two rates
// that are equal compare equal.

// numerator / denominator. A denominator of 0 means the rate does not exist (ERA without an out).
struct Ratio {
    qint64 numerator = 0;
    qint64 denominator = 0;

    bool exists() const { return denominator > 0; }
    // For charts and sums only; never for a text or a comparison. 0 when the rate does not exist.
    double value() const;
};

// ---- innings ----

// Innings kept as W.T (W whole innings, T thirds) as outs: 3 × W + T. A thirds digit other than 1 or 2
// counts 0, as everywhere innings are read.
qint64 outsFromInnings(float innings);

// A quality start: at least six innings, at most three earned runs, and a start.
bool isQualityStart(const PitcherGame& line);
// Outs back in W.T notation (20 -> 6.2), for inningsText() and the innings fields.
float inningsFromOuts(qint64 outs);

// ---- rates ----

// A hitting rate whose denominator is 0 is 0 (a hitter with only walks has AVG .000), so these always
// exist. OPS is OBP + SLG, always, also when one of them is 0 for want of at-bats.
Ratio battingAverage(qint64 h, qint64 ab);
Ratio sluggingPercentage(qint64 h, qint64 dou, qint64 tri, qint64 hr, qint64 ab);
Ratio onBasePercentage(qint64 h, qint64 bb, qint64 hbp, qint64 ab, qint64 sf);
Ratio sumOfRates(const Ratio& a, const Ratio& b);

struct HittingRatios {
    Ratio avg, slg, obp, ops;
};
HittingRatios hittingRatios(const Hitter& totals);

// ERA = ER × 27 / outs, WHIP = (H + BB) × 3 / outs; neither exists without an out recorded.
Ratio earnedRunAverage(qint64 er, qint64 outs);
Ratio walksAndHitsPerInning(qint64 h, qint64 bb, qint64 outs);

struct PitchingRatios {
    Ratio era, whip;
};
// From the totals' innings in W.T notation.
PitchingRatios pitchingRatios(const Pitcher& totals);

// Wins over decided games; 0 (existing) when no game was decided.
Ratio winningPercentage(qint64 wins, qint64 losses);

// ---- texts ----

// The rate rounded half away from zero to `decimals` places, exactly from the integers, with "." as
// the decimal point whatever the locale ("2.10", "1.28"); "-" when the rate does not exist.
QString rateText(const Ratio& rate, int decimals);
// Three decimals, the leading zero dropped only when the text starts with "0" (".313", "1.000" for
// 0.9996); "-" when the rate does not exist. AVG, OBP, SLG, OPS and winning percentages.
QString threeDecimalText(const Ratio& rate);
// Two decimals, the leading zero kept ("0.86", "27.00"); "-" when the rate does not exist. ERA, WHIP.
QString twoDecimalText(const Ratio& rate);

// The rounded value in units of the last place (1.275 at 2 decimals -> 128), for ranking by the value
// shown: two rates that show the same text have the same units. 0 when the rate does not exist.
qint64 roundedUnits(const Ratio& rate, int decimals);

// ---- comparing ----

// Exact order of two existing rates by cross-multiplication. A rate that does not exist orders after
// every existing one (and equal to another that does not exist).
std::weak_ordering compareRates(const Ratio& a, const Ratio& b);
// For sorting a column: ascending or descending by the value, rates that do not exist last both ways.
bool rateSortsBefore(const Ratio& a, const Ratio& b, bool ascending);
