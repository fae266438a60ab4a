#include "DataScalingEngine.h"

#include <QRegularExpression>
#include <limits>

HitterSums scalingHitterSums(const QString& playerID, const std::vector<HitterGamePtr>& lines) {
    HitterSums sums;
    Hitter& t = sums.totals;
    t.playerID = playerID;
    for (const HitterGamePtr& line : lines) {
        if (line->playerID != playerID)
            continue;
        t.ab += line->ab;
        t.r += line->r;
        t.h += line->h;
        t.rbi += line->rbi;
        t.bb += line->bb;
        t.so += line->so;
        t.dou += line->dou;
        t.tri += line->tri;
        t.hr += line->hr;
        t.e += line->e;
        t.dp += line->dp;
        t.sf += line->sf;
        t.sac += line->sac;
        t.sb += line->sb;
        t.cs += line->cs;
        t.pb += line->pb;
        t.hbp += line->hbp;
        ++t.g;
    }
    sums.rates = hittingRatios(t);
    return sums;
}

PitcherSums scalingPitcherSums(const QString& playerID, const std::vector<PitcherGamePtr>& lines) {
    PitcherSums sums;
    Pitcher& t = sums.totals;
    t.playerID = playerID;
    for (const PitcherGamePtr& line : lines) {
        if (line->playerID != playerID)
            continue;
        const qint64 outs = outsFromInnings(line->ip);
        sums.outs += outs;
        t.h += line->h;
        t.r += line->r;
        t.bb += line->bb;
        t.so += line->so;
        t.er += line->er;
        t.hr += line->hr;
        t.wp += line->wp;
        t.hbp += line->hbp;
        t.e += line->e;
        t.balks += line->balks;
        t.w += line->w;
        t.l += line->l;
        t.hld += line->hld;
        t.sv += line->sv;
        t.bs += line->bs;
        t.gs += line->gs;
        t.sh += line->sh;
        t.cg += line->cg;
        ++t.g;
        if (outs >= 18 && line->er <= 3 && line->gs == 1)
            ++t.qs;
    }
    t.ip = inningsFromOuts(sums.outs);
    sums.rates = pitchingRatios(t);
    return sums;
}

std::optional<qint64> hittingTarget(const QString& text) {
    static const QRegularExpression whole(QStringLiteral("^\\s*(\\d{1,12})\\s*$"));
    const auto match = whole.match(text);
    if (!match.hasMatch())
        return std::nullopt;
    const qint64 value = match.captured(1).toLongLong();
    return value > 0 ? std::optional<qint64>(value) : std::nullopt;
}

std::optional<qint64> pitchingTargetOuts(const QString& text) {
    static const QRegularExpression innings(QStringLiteral("^\\s*(\\d{1,12})(?:\\.([0-2]))?\\s*$"));
    const auto match = innings.match(text);
    if (!match.hasMatch())
        return std::nullopt;
    const qint64 outs = match.captured(1).toLongLong() * 3 + match.captured(2).toLongLong();
    return outs > 0 ? std::optional<qint64>(outs) : std::nullopt;
}

qint64 scaledCount(qint64 count, qint64 target, qint64 base) {
    if (base <= 0)
        return count;
    const __int128 scaled = __int128(count) * target / base; // truncates toward zero
    constexpr qint64 highest = std::numeric_limits<qint64>::max();
    constexpr qint64 lowest = std::numeric_limits<qint64>::min();
    if (scaled > highest)
        return highest;
    if (scaled < lowest)
        return lowest;
    return qint64(scaled);
}
