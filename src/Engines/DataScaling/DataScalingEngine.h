#pragma once

#include "HitterGame.h"
#include "LoadedSeason.h"
#include "PitcherGame.h"
#include "Player.h"
#include "StatRates.h"

#include <QString>
#include <QStringList>
#include <optional>
#include <vector>

// The Data Scaling page's arithmetic: one player's totals over a team's lines, their rates, and the
// projection of the totals to a target number of at-bats or innings.

// A player's hitting totals over the lines, and their rates (computed here, once).
struct HitterSums {
    Hitter totals;
    HittingRatios rates;
};
HitterSums scalingHitterSums(const QString& playerID, const std::vector<HitterGamePtr>& lines);

// A player's pitching totals over the lines: innings added as outs (6.2 + 6.1 = 13.0), a quality start
// for a start of at least six innings with at most three earned runs; and the rates.
struct PitcherSums {
    Pitcher totals;
    qint64 outs = 0;
    PitchingRatios rates;
};
PitcherSums scalingPitcherSums(const QString& playerID, const std::vector<PitcherGamePtr>& lines);

// One team's players and lines, taken from its season's records in the season's orders: what the
// retrievals by team read, without another trip to the store.
struct ScalingTeamRecords {
    std::vector<PlayerPtr> players;
    std::vector<HitterGamePtr> hitting;
    std::vector<PitcherGamePtr> pitching;
};
ScalingTeamRecords scalingTeamRecords(const LoadedSeason& season, const QString& teamID);

// One row of the Data Scaling tables: a player of the team and his totals over the team's lines.
struct ScalingHitterRow {
    PlayerPtr player;
    HitterSums sums;
};
struct ScalingPitcherRow {
    PlayerPtr player;
    PitcherSums sums;
};

// The hitter table's rows, in the players' order: every position player (pitcher flag 0), and the
// pitchers (flag 1) too when they are included; a player with another flag is not listed.
std::vector<ScalingHitterRow> scalingHitterRows(const std::vector<PlayerPtr>& players,
                                                const std::vector<HitterGamePtr>& lines,
                                                bool includePitchers);
// The pitcher table's rows: the players whose pitcher flag is 1, in the players' order.
std::vector<ScalingPitcherRow> scalingPitcherRows(const std::vector<PlayerPtr>& players,
                                                  const std::vector<PitcherGamePtr>& lines);

// A count of the totals with its caption, in the order of the value fields.
template <typename Totals> struct ScalingCount {
    const char* caption;
    qint64 Totals::*count;
};
// AB, the base of a hitting projection, first; G last.
const std::vector<ScalingCount<Hitter>>& hittingCounts();
// The pitching counts after IP (the base, which is no count): H first, QS and G last.
const std::vector<ScalingCount<Pitcher>>& pitchingCounts();

// The captions of the value fields, the base field first: 18 for hitting, 21 for pitching.
QStringList hittingFieldCaptions();
QStringList pitchingFieldCaptions();

// A target the user typed, read: the at-bats or the outs to project to, or why it is refused.
struct ScalingTarget {
    qint64 units = 0; // at-bats or outs; 0 when refused
    QString typed;    // the text as typed, without surrounding blanks
    QString error;    // empty when the target is usable

    bool usable() const { return error.isEmpty(); }
};
ScalingTarget readHittingTarget(const QString& text);
ScalingTarget readPitchingTarget(const QString& text);

// The texts of the value fields, the base field first: the totals, or, with a usable target, the
// target as typed in the base field and every count projected to it.
QStringList hittingFieldTexts(const Hitter& totals);
QStringList hittingFieldTexts(const Hitter& totals, const ScalingTarget& target);
QStringList pitchingFieldTexts(const PitcherSums& sums);
QStringList pitchingFieldTexts(const PitcherSums& sums, const ScalingTarget& target);

// A hitting target: a whole number of at-bats above 0 ("600"); nullopt for anything else.
std::optional<qint64> hittingTarget(const QString& text);
// A pitching target in innings notation ("200", "45.2"), as outs above 0; nullopt for anything else,
// a thirds digit above 2 included.
std::optional<qint64> pitchingTargetOuts(const QString& text);

// count x target / base, truncated toward zero; the count unchanged when base is not above 0. A result
// beyond the 64-bit range is clamped to it.
qint64 scaledCount(qint64 count, qint64 target, qint64 base);
