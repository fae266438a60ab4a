#include "StatRates.h"

#include "CountSum.h"

#include <QStringList>
#include <cmath>
#include <limits>

namespace {

using Wide = __int128;

// A sum of stored counts times a small factor, stopping at the 64-bit limits as the sums do.
qint64 countTimes(qint64 count, qint64 factor) {
    qint64 product = 0;
    if (!__builtin_mul_overflow(count, factor, &product))
        return product;
    return (count < 0) != (factor < 0) ? std::numeric_limits<qint64>::min()
                                       : std::numeric_limits<qint64>::max();
}

Ratio zeroWithout(qint64 numerator, qint64 denominator) {
    return denominator > 0 ? Ratio{numerator, denominator} : Ratio{0, 1};
}

Wide powerOfTen(int decimals) {
    Wide scale = 1;
    for (int i = 0; i < decimals; ++i)
        scale *= 10;
    return scale;
}

// |numerator| / denominator × 10^decimals, rounded half away from zero (the sign is the caller's).
Wide roundedMagnitude(const Ratio& rate, int decimals) {
    const Wide magnitude = rate.numerator < 0 ? -Wide{rate.numerator} : Wide{rate.numerator};
    const Wide scaled = magnitude * powerOfTen(decimals);
    const Wide denominator = rate.denominator;
    Wide units = scaled / denominator;
    if (2 * (scaled % denominator) >= denominator)
        ++units;
    return units;
}

Wide greatestCommonDivisor(Wide a, Wide b) {
    while (b != 0) {
        const Wide rest = a % b;
        a = b;
        b = rest;
    }
    return a;
}

QString wideText(Wide value) {
    if (value == 0)
        return QStringLiteral("0");
    QString digits;
    while (value > 0) {
        digits.prepend(QChar(u'0' + static_cast<char16_t>(value % 10)));
        value /= 10;
    }
    return digits;
}

// ---- innings digits ----
// An innings value means the digits it is written with (6.1 is six and one third): a fraction is
// written with the shortest decimal that reads back as the same float, a whole float with all its
// digits. These find those digits arithmetically.

// From 2^23 on a float holds no fraction.
constexpr double kFloatsAreWhole = 8388608.0;
// The largest whole innings whose outs (with two thirds) still fit; beyond it the outs count 0.
constexpr qint64 kMostWholeInnings = (std::numeric_limits<qint64>::max() - 2) / 3;

// The one-digit fraction of the shortest decimal of `magnitude` (a positive float below 2^23 with the
// whole part `whole`), when it is 1 or 2; 0 otherwise (a whole value, another digit, or more digits).
// W.d is a candidate when it reads back as the float; of several the nearest wins, a tie the even digit.
qint64 thirdsDigit(double magnitude, double whole) {
    if (magnitude == whole) // written "W.0", though from 2^21 on W.1 reads back as W too
        return 0;
    const float value = static_cast<float>(magnitude);
    const double tenths = magnitude * 10.0; // exact: the float has 24 significant bits
    int best = 0;
    double bestDistance = std::numeric_limits<double>::infinity();
    for (int digit = 1; digit <= 9; ++digit) {
        const double decimal = whole * 10.0 + digit;
        // The division gives the double nearest to W.d, and no W.d lies on a float midpoint here, so
        // the second rounding cannot change which float it reads as.
        if (static_cast<float>(decimal / 10.0) != value)
            continue;
        const double distance = std::fabs(tenths - decimal);
        if (distance < bestDistance || (distance == bestDistance && digit % 2 == 0)) {
            best = digit;
            bestDistance = distance;
        }
    }
    return best == 1 || best == 2 ? best : 0;
}

} // namespace

double Ratio::value() const {
    return exists() ? static_cast<double>(numerator) / static_cast<double>(denominator) : 0.0;
}

// ---- innings ----

qint64 outsFromInnings(float innings) {
    if (!std::isfinite(innings))
        return 0;
    const double magnitude = std::fabs(static_cast<double>(innings));
    if (magnitude > static_cast<double>(kMostWholeInnings))
        return 0;
    const double whole = std::trunc(magnitude);
    // Toward zero, as the digits read: -0.1 is whole 0 and a third.
    const qint64 signedWhole = static_cast<qint64>(innings < 0 ? -whole : whole);
    return 3 * signedWhole + (magnitude < kFloatsAreWhole ? thirdsDigit(magnitude, whole) : 0);
}

float inningsFromOuts(qint64 outs) {
    return QStringLiteral("%1.%2").arg(outs / 3).arg(outs % 3).toFloat();
}

// ---- rates ----

Ratio battingAverage(qint64 h, qint64 ab) {
    return zeroWithout(h, ab);
}

Ratio sluggingPercentage(qint64 h, qint64 dou, qint64 tri, qint64 hr, qint64 ab) {
    return zeroWithout(h + dou + 2 * tri + 3 * hr, ab);
}

Ratio onBasePercentage(qint64 h, qint64 bb, qint64 hbp, qint64 ab, qint64 sf) {
    return zeroWithout(h + bb + hbp, ab + bb + sf + hbp);
}

Ratio sumOfRates(const Ratio& a, const Ratio& b) {
    if (!a.exists())
        return b;
    if (!b.exists())
        return a;
    Wide numerator = Wide{a.numerator} * b.denominator + Wide{b.numerator} * a.denominator;
    Wide denominator = Wide{a.denominator} * b.denominator;
    const Wide divisor = greatestCommonDivisor(numerator < 0 ? -numerator : numerator, denominator);
    if (divisor > 1) {
        numerator /= divisor;
        denominator /= divisor;
    }
    return Ratio{static_cast<qint64>(numerator), static_cast<qint64>(denominator)};
}

HittingRatios hittingRatios(const Hitter& t) {
    HittingRatios rates;
    rates.avg = battingAverage(t.h, t.ab);
    rates.slg = sluggingPercentage(t.h, t.dou, t.tri, t.hr, t.ab);
    rates.obp = onBasePercentage(t.h, t.bb, t.hbp, t.ab, t.sf);
    rates.ops = sumOfRates(rates.obp, rates.slg);
    return rates;
}

Ratio earnedRunAverage(qint64 er, qint64 outs) {
    return outs > 0 ? Ratio{countTimes(er, 27), outs} : Ratio{};
}

Ratio walksAndHitsPerInning(qint64 h, qint64 bb, qint64 outs) {
    return outs > 0 ? Ratio{countTimes(addCounts(h, bb), 3), outs} : Ratio{};
}

PitchingRatios pitchingRatios(const Pitcher& totals) {
    const qint64 outs = outsFromInnings(totals.ip);
    return {earnedRunAverage(totals.er, outs), walksAndHitsPerInning(totals.h, totals.bb, outs)};
}

Ratio winningPercentage(qint64 wins, qint64 losses) {
    return zeroWithout(wins, wins + losses);
}

// ---- texts ----

QString rateText(const Ratio& rate, int decimals) {
    if (!rate.exists())
        return QStringLiteral("-");
    const Wide units = roundedMagnitude(rate, decimals);
    const Wide scale = powerOfTen(decimals);
    QString text = wideText(units / scale);
    if (decimals > 0)
        text += QLatin1Char('.') + wideText(units % scale).rightJustified(decimals, QLatin1Char('0'));
    return rate.numerator < 0 && units != 0 ? QLatin1Char('-') + text : text;
}

QString threeDecimalText(const Ratio& rate) {
    QString text = rateText(rate, 3);
    // Decided on the text, not the value: 0.9996 rounds to "1.000", which keeps its first digit.
    if (text.startsWith(QLatin1Char('0')))
        text.remove(0, 1);
    return text;
}

QString twoDecimalText(const Ratio& rate) {
    return rateText(rate, 2);
}

qint64 roundedUnits(const Ratio& rate, int decimals) {
    if (!rate.exists())
        return 0;
    const qint64 units = static_cast<qint64>(roundedMagnitude(rate, decimals));
    return rate.numerator < 0 ? -units : units;
}

// ---- comparing ----

std::weak_ordering compareRates(const Ratio& a, const Ratio& b) {
    if (a.exists() != b.exists())
        return a.exists() ? std::weak_ordering::less : std::weak_ordering::greater;
    if (!a.exists())
        return std::weak_ordering::equivalent;
    const Wide left = Wide{a.numerator} * b.denominator;
    const Wide right = Wide{b.numerator} * a.denominator;
    return left < right ? std::weak_ordering::less
                        : (left > right ? std::weak_ordering::greater : std::weak_ordering::equivalent);
}

bool rateSortsBefore(const Ratio& a, const Ratio& b, bool ascending) {
    if (!a.exists() || !b.exists())
        return a.exists() && !b.exists();
    const std::weak_ordering order = compareRates(a, b);
    return ascending ? order < 0 : order > 0;
}

bool isQualityStart(const PitcherGame& line) {
    return line.ip >= 6.0f && line.er <= 3 && line.gs == 1;
}
