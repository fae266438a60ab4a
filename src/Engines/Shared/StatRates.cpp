#include "StatRates.h"

#include "Innings.h"

#include <QStringList>

namespace {

using Wide = __int128;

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

} // namespace

double Ratio::value() const {
    return exists() ? static_cast<double>(numerator) / static_cast<double>(denominator) : 0.0;
}

// ---- innings ----

qint64 outsFromInnings(float innings) {
    // The digits are read from the text, as for every innings sum: 6.1 must give one third.
    const QStringList parts = shortestFloatText(innings).split(QLatin1Char('.'));
    const qint64 whole = parts.value(0).toLongLong();
    const QString thirds = parts.value(1);
    const qint64 extra = thirds == QLatin1String("1") ? 1 : thirds == QLatin1String("2") ? 2 : 0;
    return 3 * whole + extra;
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
    return outs > 0 ? Ratio{er * 27, outs} : Ratio{};
}

Ratio walksAndHitsPerInning(qint64 h, qint64 bb, qint64 outs) {
    return outs > 0 ? Ratio{(h + bb) * 3, outs} : Ratio{};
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
