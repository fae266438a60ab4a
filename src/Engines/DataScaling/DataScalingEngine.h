#pragma once

#include "HitterGame.h"
#include "PitcherGame.h"
#include "Player.h"
#include "StatRates.h"

#include <QString>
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

// A hitting target: a whole number of at-bats above 0 ("600"); nullopt for anything else.
std::optional<qint64> hittingTarget(const QString& text);
// A pitching target in innings notation ("200", "45.2"), as outs above 0; nullopt for anything else,
// a thirds digit above 2 included.
std::optional<qint64> pitchingTargetOuts(const QString& text);

// count x target / base, truncated toward zero; the count unchanged when base is not above 0. A result
// beyond the 64-bit range is clamped to it.
qint64 scaledCount(qint64 count, qint64 target, qint64 base);
