/*
 * Builds a team's per-player season totals and scales them to a typed number of at-bats or
 * innings. scalingTeamRecords narrows the season to one team; scalingHitterRows and
 * scalingPitcherRows sum each player's game lines. read*Target parses the typed target, and the
 * *FieldTexts functions turn the totals into field texts, either as they are or projected by
 * scaledCount with the at-bats or outs as base. The order of the hittingCounts and pitchingCounts
 * tables fixes the order of both the captions and the texts.
 */
#include "DataScalingEngine.h"

#include "CountSum.h"
#include "Innings.h"

#include <QRegularExpression>
#include <limits>

namespace {

// Matches teamID exactly and shares the same shared_ptr records with the season instead of copying
// them.
template <typename Record>
std::vector<std::shared_ptr<Record>> ofTeam(const std::vector<std::shared_ptr<Record>>& records,
                                            const QString& teamID) {
    std::vector<std::shared_ptr<Record>> kept;
    for (const std::shared_ptr<Record>& record : records)
        if (record->teamID == teamID)
            kept.push_back(record);
    return kept;
}

} // namespace

ScalingTeamRecords scalingTeamRecords(const LoadedSeason& season, const QString& teamID) {
    return {ofTeam(season.players, teamID), ofTeam(season.hitting, teamID), ofTeam(season.pitching, teamID)};
}

// Sums only lines whose playerID equals the ID exactly. Each matching line adds one game, so g is
// the number of lines.
HitterSums scalingHitterSums(const QString& playerID, const std::vector<HitterGamePtr>& lines) {
    HitterSums sums;
    Hitter& t = sums.totals;
    t.playerID = playerID;
    for (const HitterGamePtr& line : lines) {
        if (line->playerID != playerID)
            continue;
        addCountInto(t.ab, line->ab);
        addCountInto(t.r, line->r);
        addCountInto(t.h, line->h);
        addCountInto(t.rbi, line->rbi);
        addCountInto(t.bb, line->bb);
        addCountInto(t.so, line->so);
        addCountInto(t.dou, line->dou);
        addCountInto(t.tri, line->tri);
        addCountInto(t.hr, line->hr);
        addCountInto(t.e, line->e);
        addCountInto(t.dp, line->dp);
        addCountInto(t.sf, line->sf);
        addCountInto(t.sac, line->sac);
        addCountInto(t.sb, line->sb);
        addCountInto(t.cs, line->cs);
        addCountInto(t.pb, line->pb);
        addCountInto(t.hbp, line->hbp);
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
        // Innings are summed as outs and turned back into innings once at the end, so thirds of an
        // inning add up as thirds and not as decimals.
        const qint64 outs = outsFromInnings(line->ip);
        addCountInto(sums.outs, outs);
        addCountInto(t.h, line->h);
        addCountInto(t.r, line->r);
        addCountInto(t.bb, line->bb);
        addCountInto(t.so, line->so);
        addCountInto(t.er, line->er);
        addCountInto(t.hr, line->hr);
        addCountInto(t.wp, line->wp);
        addCountInto(t.hbp, line->hbp);
        addCountInto(t.e, line->e);
        addCountInto(t.balks, line->balks);
        addCountInto(t.w, line->w);
        addCountInto(t.l, line->l);
        addCountInto(t.hld, line->hld);
        addCountInto(t.sv, line->sv);
        addCountInto(t.bs, line->bs);
        addCountInto(t.gs, line->gs);
        addCountInto(t.sh, line->sh);
        addCountInto(t.cg, line->cg);
        ++t.g;
        // A quality start needs a start, at least 18 outs (six innings) and at most 3 earned runs.
        if (outs >= 18 && line->er <= 3 && line->gs == 1)
            ++t.qs;
    }
    t.ip = inningsFromOuts(sums.outs);
    sums.rates = pitchingRatios(t);
    return sums;
}

std::vector<ScalingHitterRow> scalingHitterRows(const std::vector<PlayerPtr>& players,
                                                const std::vector<HitterGamePtr>& lines,
                                                bool includePitchers) {
    std::vector<ScalingHitterRow> rows;
    for (const PlayerPtr& player : players) {
        // Players with pitcher 0 always get a row; pitcher 1 gets one only with includePitchers;
        // any other value is left out.
        if (player->pitcher == 0 || (player->pitcher == 1 && includePitchers))
            rows.push_back({player, scalingHitterSums(player->ID, lines)});
    }
    return rows;
}

std::vector<ScalingPitcherRow> scalingPitcherRows(const std::vector<PlayerPtr>& players,
                                                  const std::vector<PitcherGamePtr>& lines) {
    std::vector<ScalingPitcherRow> rows;
    for (const PlayerPtr& player : players) {
        // Only players with pitcher exactly 1 get a pitching row.
        if (player->pitcher == 1)
            rows.push_back({player, scalingPitcherSums(player->ID, lines)});
    }
    return rows;
}

// AB must stay first: when hittingFieldTexts scales, it replaces the first text with the typed
// target and skips counts[0].
const std::vector<ScalingCount<Hitter>>& hittingCounts() {
    static const std::vector<ScalingCount<Hitter>> counts{
        {"AB", &Hitter::ab},  {"R", &Hitter::r},     {"H", &Hitter::h},     {"RBI", &Hitter::rbi},
        {"2B", &Hitter::dou}, {"3B", &Hitter::tri},  {"HR", &Hitter::hr},   {"BB", &Hitter::bb},
        {"SO", &Hitter::so},  {"E", &Hitter::e},     {"HBP", &Hitter::hbp}, {"DP", &Hitter::dp},
        {"SF", &Hitter::sf},  {"SAC", &Hitter::sac}, {"SB", &Hitter::sb},   {"CS", &Hitter::cs},
        {"PB", &Hitter::pb},  {"G", &Hitter::g}};
    return counts;
}

// The captions and texts put IP ahead of these counts, because innings are not one of the summed
// count fields.
const std::vector<ScalingCount<Pitcher>>& pitchingCounts() {
    static const std::vector<ScalingCount<Pitcher>> counts{
        {"H", &Pitcher::h},     {"BB", &Pitcher::bb},    {"SO", &Pitcher::so}, {"ER", &Pitcher::er},
        {"R", &Pitcher::r},     {"HR", &Pitcher::hr},    {"WP", &Pitcher::wp}, {"HBP", &Pitcher::hbp},
        {"E", &Pitcher::e},     {"Bk", &Pitcher::balks}, {"W", &Pitcher::w},   {"L", &Pitcher::l},
        {"Hld", &Pitcher::hld}, {"Sv", &Pitcher::sv},    {"BS", &Pitcher::bs}, {"GS", &Pitcher::gs},
        {"CG", &Pitcher::cg},   {"Sh", &Pitcher::sh},    {"QS", &Pitcher::qs}, {"G", &Pitcher::g}};
    return counts;
}

namespace {

// The largest target, at-bats or innings: a full season's projection then fits the value fields.
constexpr qint64 kMostScalingUnits = 9999;

} // namespace

namespace {

template <typename Totals>
void appendCaptions(QStringList& captions, const std::vector<ScalingCount<Totals>>& counts) {
    for (const ScalingCount<Totals>& count : counts)
        captions.append(QString::fromLatin1(count.caption));
}

// The trimmed text is kept even when it is refused, and a refused target carries the given error
// message in place of units.
ScalingTarget targetOf(const QString& text, std::optional<qint64> units, const QString& error) {
    ScalingTarget target;
    target.typed = text.trimmed();
    if (units)
        target.units = *units;
    else
        target.error = error;
    return target;
}

// The counts as texts, each projected to target / base; with base 0 the counts as they are.
template <typename Totals>
void appendCountTexts(QStringList& texts, const Totals& totals,
                      const std::vector<ScalingCount<Totals>>& counts, qint64 target, qint64 base) {
    for (const ScalingCount<Totals>& count : counts)
        texts.append(QString::number(scaledCount(totals.*count.count, target, base)));
}

} // namespace

QStringList hittingFieldCaptions() {
    QStringList captions;
    appendCaptions(captions, hittingCounts());
    return captions;
}

QStringList pitchingFieldCaptions() {
    QStringList captions{QStringLiteral("IP")};
    appendCaptions(captions, pitchingCounts());
    return captions;
}

ScalingTarget readHittingTarget(const QString& text) {
    return targetOf(
        text, hittingTarget(text),
        QStringLiteral("Type the at-bats to scale to as a whole number from 1 to 9,999, such as 600."));
}

ScalingTarget readPitchingTarget(const QString& text) {
    static const QRegularExpression fraction(QStringLiteral("^\\s*\\d+\\.(\\d+)\\s*$"));
    // A fraction like "45.5" or "45.12" is refused and gets the thirds message. "abc" or "0.0"
    // gets the general message instead.
    const std::optional<qint64> outs = pitchingTargetOuts(text);
    const auto match = fraction.match(text);
    // Only a fraction that is no thirds digit gets the thirds rule; "0.0" is refused as no innings.
    if (!outs && match.hasMatch() && !QStringList{"0", "1", "2"}.contains(match.captured(1)))
        return targetOf(
            text, outs,
            QStringLiteral("Use .1 for 1/3 and .2 for 2/3 of an inning: 45.2 is 45 2/3 innings."));
    return targetOf(
        text, outs,
        QStringLiteral("Type the innings to scale to, above 0 and at most 9,999, such as 200 or 45.2."));
}

QStringList hittingFieldTexts(const Hitter& totals) {
    QStringList texts;
    appendCountTexts(texts, totals, hittingCounts(), 0, 0);
    return texts;
}

QStringList hittingFieldTexts(const Hitter& totals, const ScalingTarget& target) {
    // Without at-bats there is no base to scale from, so the counts are shown unchanged.
    if (!target.usable() || totals.ab <= 0)
        return hittingFieldTexts(totals);
    const auto& counts = hittingCounts();
    QStringList texts{target.typed};
    // The AB field shows the typed target, since AB scaled by target/AB is the target itself. For
    // example, 450 AB with 30 HR and a target of 600 shows HR 30·600/450 = 40.
    appendCountTexts(texts, totals, {counts.begin() + 1, counts.end()}, target.units, totals.ab);
    return texts;
}

QStringList pitchingFieldTexts(const PitcherSums& sums) {
    QStringList texts{shortestFloatText(sums.totals.ip)};
    appendCountTexts(texts, sums.totals, pitchingCounts(), 0, 0);
    return texts;
}

QStringList pitchingFieldTexts(const PitcherSums& sums, const ScalingTarget& target) {
    // Units here are outs, because readPitchingTarget stores pitchingTargetOuts. For example, 150
    // outs with 40 BB and a target of "200" (600 outs) shows BB 40·600/150 = 160.
    if (!target.usable() || sums.outs <= 0)
        return pitchingFieldTexts(sums);
    QStringList texts{target.typed};
    appendCountTexts(texts, sums.totals, pitchingCounts(), target.units, sums.outs);
    return texts;
}

std::optional<qint64> hittingTarget(const QString& text) {
    // At most 12 digits keeps toLongLong within range before the 1 to 9,999 check.
    static const QRegularExpression whole(QStringLiteral("^\\s*(\\d{1,12})\\s*$"));
    const auto match = whole.match(text);
    if (!match.hasMatch())
        return std::nullopt;
    const qint64 value = match.captured(1).toLongLong();
    return value > 0 && value <= kMostScalingUnits ? std::optional<qint64>(value) : std::nullopt;
}

std::optional<qint64> pitchingTargetOuts(const QString& text) {
    // An optional .0, .1 or .2 counts thirds: "45.2" is 45·3+2 = 137 outs. A missing fraction
    // captures empty text, which adds 0, and "0.0" gives 0 outs, which is refused. The upper bound
    // is 29,997 outs, which is 9,999 innings.
    static const QRegularExpression innings(QStringLiteral("^\\s*(\\d{1,12})(?:\\.([0-2]))?\\s*$"));
    const auto match = innings.match(text);
    if (!match.hasMatch())
        return std::nullopt;
    const qint64 outs = match.captured(1).toLongLong() * 3 + match.captured(2).toLongLong();
    return outs > 0 && outs <= kMostScalingUnits * 3 ? std::optional<qint64>(outs) : std::nullopt;
}

qint64 scaledCount(qint64 count, qint64 target, qint64 base) {
    if (base <= 0)
        return count;
    // The product is formed in 128 bits so that count·target cannot overflow before the division.
    // The result is then clamped to the qint64 range. For example, 7·600/450 = 9.33 gives 9.
    const __int128 scaled = __int128(count) * target / base; // truncates toward zero
    constexpr qint64 highest = std::numeric_limits<qint64>::max();
    constexpr qint64 lowest = std::numeric_limits<qint64>::min();
    if (scaled > highest)
        return highest;
    if (scaled < lowest)
        return lowest;
    return qint64(scaled);
}
