/*
 * Turns a loaded season into leaderboard rows, then formats and orders their cells.
 * buildLeaderRows first sums each player's lines in range into PlayerTotals with one pass over the
 * hitting or the pitching list, finding player positions through a hash. It then either filters
 * those totals into player rows or folds them into one row per team. Pitching innings are carried
 * as whole outs and turned into innings only for ip, display, ERA and WHIP. leaderCellText and
 * leaderSortsBefore read a row through the same code-to-field maps, so a column shows and sorts
 * the same field.
 */
#include "LeaderboardEngine.h"

#include "CountSum.h"
#include "Innings.h"
#include "TextOrder.h"

#include <QHash>
#include <QSet>
#include <array>

namespace {

// The seventeen hitting counts, from a line onto a player's totals or from a player's onto a team's.
template <typename To, typename From> void addHittingCounts(To& to, const From& from) {
    // Each call adds one field; the same template serves both line-to-player and player-to-team
    // sums because both types use the same count names.
    addCountInto(to.ab, from.ab);
    addCountInto(to.r, from.r);
    addCountInto(to.h, from.h);
    addCountInto(to.rbi, from.rbi);
    addCountInto(to.dou, from.dou);
    addCountInto(to.tri, from.tri);
    addCountInto(to.hr, from.hr);
    addCountInto(to.bb, from.bb);
    addCountInto(to.so, from.so);
    addCountInto(to.hbp, from.hbp);
    addCountInto(to.e, from.e);
    addCountInto(to.dp, from.dp);
    addCountInto(to.sf, from.sf);
    addCountInto(to.sac, from.sac);
    addCountInto(to.sb, from.sb);
    addCountInto(to.cs, from.cs);
    addCountInto(to.pb, from.pb);
}

// The eighteen pitching counts h to cg (innings go separately, as outs).
template <typename To, typename From> void addPitchingCounts(To& to, const From& from) {
    // Innings and qs are left out: the caller sums innings as outs and adds qs separately where
    // team rows need it.
    addCountInto(to.h, from.h);
    addCountInto(to.bb, from.bb);
    addCountInto(to.so, from.so);
    addCountInto(to.er, from.er);
    addCountInto(to.r, from.r);
    addCountInto(to.hr, from.hr);
    addCountInto(to.wp, from.wp);
    addCountInto(to.hbp, from.hbp);
    addCountInto(to.e, from.e);
    addCountInto(to.balks, from.balks);
    addCountInto(to.w, from.w);
    addCountInto(to.l, from.l);
    addCountInto(to.hld, from.hld);
    addCountInto(to.sv, from.sv);
    addCountInto(to.bs, from.bs);
    addCountInto(to.gs, from.gs);
    addCountInto(to.sh, from.sh);
    addCountInto(to.cg, from.cg);
}

// Six full innings at three outs each.
constexpr qint64 kQualityStartOuts = 18;

// The count a hitting code shows (codes 1 to 18); null for the rates and codes past them.
const qint64* hittingCount(const Hitter& totals, int code) {
    // The order matches hitting codes 1 to 18, so code 7 (HR) reads counts[6] and games is code
    // 18.
    const std::array<const qint64*, 18> counts{&totals.ab,  &totals.r,  &totals.h,  &totals.rbi, &totals.dou,
                                               &totals.tri, &totals.hr, &totals.bb, &totals.so,  &totals.hbp,
                                               &totals.e,   &totals.dp, &totals.sf, &totals.sac, &totals.sb,
                                               &totals.cs,  &totals.pb, &totals.g};
    return code >= 1 && code <= 18 ? counts[static_cast<size_t>(code - 1)] : nullptr;
}

// The count a pitching code shows (codes 2 to 20 and 23); null for innings, rates and codes past them.
const qint64* pitchingCount(const Pitcher& totals, int code) {
    // Starts at pitching code 2 because code 1 is innings, held as outs: code 2 (Hits) reads
    // counts[0] and code 20 (G) reads counts[18].
    const std::array<const qint64*, 19> counts{&totals.h,  &totals.bb, &totals.so,  &totals.er, &totals.r,
                                               &totals.hr, &totals.wp, &totals.hbp, &totals.e,  &totals.balks,
                                               &totals.w,  &totals.l,  &totals.hld, &totals.sv, &totals.bs,
                                               &totals.gs, &totals.cg, &totals.sh,  &totals.g};
    // Quality starts sit at code 23, past the rate codes 21 and 22, so they are handled before the
    // range test.
    if (code == 23)
        return &totals.qs;
    return code >= 2 && code <= 20 ? counts[static_cast<size_t>(code - 2)] : nullptr;
}

// A rate category's exact value; null for the codes that are not rates.
const Ratio* rateOf(const LeaderRow& row, LeaderKind kind, int code) {
    // Hitting rates are codes 19 to 22 and pitching rates are codes 21 and 22; every other code
    // gives null, so callers fall back to a blank or to no order.
    if (kind == LeaderKind::Hitters) {
        switch (code) {
        case 19:
            return &row.hittingRates.avg;
        case 20:
            return &row.hittingRates.slg;
        case 21:
            return &row.hittingRates.obp;
        case 22:
            return &row.hittingRates.ops;
        default:
            return nullptr;
        }
    }
    switch (code) {
    case 21:
        return &row.pitchingRates.era;
    case 22:
        return &row.pitchingRates.whip;
    default:
        return nullptr;
    }
}

// Per-player totals of the season's lines in range, in one pass over the lines, indexed like the players.
struct PlayerTotals {
    std::vector<Hitter> hitting;
    std::vector<Pitcher> pitching;
    std::vector<qint64> outs;
};

QHash<QString, qsizetype> playerPositions(const std::vector<PlayerPtr>& players) {
    QHash<QString, qsizetype> positions;
    positions.reserve(static_cast<qsizetype>(players.size()));
    // With duplicate player IDs, insert overwrites, so the last position holding an ID receives
    // all of its lines.
    for (size_t i = 0; i < players.size(); ++i)
        positions.insert(players[i]->ID, static_cast<qsizetype>(i));
    return positions;
}

PlayerTotals hittingTotals(const LoadedSeason& season, const RangeTest& range) {
    PlayerTotals totals;
    totals.hitting.resize(season.players.size());
    const QHash<QString, qsizetype> positions = playerPositions(season.players);
    for (const HitterGamePtr& record : season.hitting) {
        const HitterGame& line = *record;
        const auto found = positions.constFind(line.playerID);
        // Lines whose player is missing from the list, or that fall outside the range, add
        // nothing.
        if (found == positions.cend() || !range.passes(line.game_date, line.game_number))
            continue;
        Hitter& hitter = totals.hitting[static_cast<size_t>(*found)];
        addHittingCounts(hitter, line);
        // Each counted line counts as one game, so g is the number of lines, not the number of
        // distinct games.
        ++hitter.g;
    }
    return totals;
}

PlayerTotals pitchingTotals(const LoadedSeason& season, const RangeTest& range) {
    PlayerTotals totals;
    totals.pitching.resize(season.players.size());
    totals.outs.assign(season.players.size(), 0);
    const QHash<QString, qsizetype> positions = playerPositions(season.players);
    for (const PitcherGamePtr& record : season.pitching) {
        const PitcherGame& line = *record;
        const auto found = positions.constFind(line.playerID);
        if (found == positions.cend() || !range.passes(line.game_date, line.game_number))
            continue;
        const size_t at = static_cast<size_t>(*found);
        Pitcher& pitcher = totals.pitching[at];
        addPitchingCounts(pitcher, line);
        // The line's innings become outs here, so the totals add whole numbers, and the same value
        // decides the quality start.
        const qint64 outs = outsFromInnings(line.ip);
        addCountInto(totals.outs[at], outs);
        ++pitcher.g;
        // A quality start needs at least 18 outs, at most 3 earned runs and a start: 6 innings
        // with 3 ER counts, while 17 outs does not.
        if (outs >= kQualityStartOuts && line.er <= 3 && line.gs == 1)
            ++pitcher.qs;
    }
    return totals;
}

// Distinct game numbers of each team's hitting lines in range (by the line's team).
QHash<QString, QSet<qint64>> teamGameNumbers(const LoadedSeason& season, const RangeTest& range) {
    // A set per team removes repeats, so two players' lines from the same game number count as one
    // game.
    QHash<QString, QSet<qint64>> numbers;
    for (const HitterGamePtr& line : season.hitting)
        if (range.passes(line->game_date, line->game_number))
            numbers[line->teamID].insert(line->game_number);
    return numbers;
}

void finishRates(LeaderRow& row, LeaderKind kind) {
    if (kind == LeaderKind::Hitters) {
        row.hittingRates = hittingRatios(row.hitting);
        return;
    }
    // ip is rebuilt from the summed outs so that it agrees with the outs-based ERA and WHIP.
    row.pitching.ip = inningsFromOuts(row.outs);
    row.pitchingRates.era = earnedRunAverage(row.pitching.er, row.outs);
    row.pitchingRates.whip = walksAndHitsPerInning(row.pitching.h, row.pitching.bb, row.outs);
}

LeaderRow playerRow(const Player& player) {
    LeaderRow row;
    row.ID = player.ID;
    row.firstName = player.firstName;
    row.lastName = player.lastName;
    row.teamAbbr = player.teamAbbr;
    row.teamID = player.teamID;
    row.league = player.league;
    return row;
}

bool nameMatches(const Player& player, LeaderKind kind, const QString& name) {
    // The match is a case-sensitive substring test, so "mit" matches "Smith" but "smith" does not;
    // pitcher boards match on the last name only.
    if (player.lastName.contains(name, Qt::CaseSensitive))
        return true;
    return kind == LeaderKind::Hitters && player.firstName.contains(name, Qt::CaseSensitive);
}

std::vector<LeaderRow> playerRows(const LoadedSeason& season, const LeaderboardChoice& choice,
                                  const PlayerTotals& totals) {
    std::vector<LeaderRow> rows;
    const bool hitters = choice.kind == LeaderKind::Hitters;
    for (size_t i = 0; i < season.players.size(); ++i) {
        const Player& player = *season.players[i];
        // Team, league and, for pitcher boards, the pitcher mark 1 are checked before the name or
        // the minimum.
        if (!choice.teamID.isEmpty() && player.teamID != choice.teamID)
            continue;
        if (!hitters && player.pitcher != 1)
            continue;
        if (!inLeagueFilter(player.league, choice.leagueFilter))
            continue;
        // A name search replaces the minimum, so a matching player shows even with no at-bats or
        // outs in range.
        if (!choice.name.isEmpty()) {
            if (!nameMatches(player, choice.kind, choice.name))
                continue;
        } else if (hitters ? totals.hitting[i].ab < choice.minimumAB
                           : totals.outs[i] < 3 * choice.minimumIP) {
            // Without a name, hitters need minimumAB at-bats and pitchers need 3 × minimumIP outs:
            // a minimum of 5 innings needs 15 outs, so a pitcher with 14 is dropped.
            continue;
        }
        LeaderRow row = playerRow(player);
        if (hitters) {
            // Only the totals of the board's kind are copied; the other side of the row stays
            // zero.
            row.hitting = totals.hitting[i];
        } else {
            row.pitching = totals.pitching[i];
            row.outs = totals.outs[i];
        }
        finishRates(row, choice.kind);
        rows.push_back(std::move(row));
    }
    return rows;
}

std::vector<LeaderRow> teamRows(const LoadedSeason& season, const LeaderboardChoice& choice,
                                const PlayerTotals& totals, const RangeTest& range) {
    const bool hitters = choice.kind == LeaderKind::Hitters;
    std::vector<LeaderRow> rows;
    QHash<QString, size_t> rowOfTeam;
    // Team rows come first, in the team list's order, for every team that passes the league
    // filter; the teamID and name choices play no part here.
    for (const TeamPtr& record : season.teams) {
        const Team& team = *record;
        if (!inLeagueFilter(team.league, choice.leagueFilter))
            continue;
        LeaderRow row;
        row.ID = team.ID;
        row.firstName = team.city;
        row.lastName = team.name;
        row.league = team.league;
        row.isTeam = true;
        rowOfTeam.insert(team.ID, rows.size());
        rows.push_back(std::move(row));
    }
    // Every player of the team counts, whatever the pitcher mark says today: the team's pitching lines
    // are its pitching lines.
    for (size_t i = 0; i < season.players.size(); ++i) {
        // All of a player's range totals go to the team his player record names, whatever team his
        // lines carry; players whose team has no row are skipped.
        const auto found = rowOfTeam.constFind(season.players[i]->teamID);
        if (found == rowOfTeam.cend())
            continue;
        LeaderRow& row = rows[*found];
        if (hitters) {
            addHittingCounts(row.hitting, totals.hitting[i]);
        } else {
            addPitchingCounts(row.pitching, totals.pitching[i]);
            // qs is not among the templated pitching counts, so it is added here by hand.
            addCountInto(row.pitching.qs, totals.pitching[i].qs);
            addCountInto(row.outs, totals.outs[i]);
        }
    }
    // Team games differ by kind: hitters count the distinct game numbers on the team's hitting
    // lines, while pitchers take addCounts of wins and losses.
    const QHash<QString, QSet<qint64>> games =
        hitters ? teamGameNumbers(season, range) : QHash<QString, QSet<qint64>>();
    for (LeaderRow& row : rows) {
        if (hitters)
            row.hitting.g = games.value(row.ID).size();
        else
            row.pitching.g = addCounts(row.pitching.w, row.pitching.l);
        finishRates(row, choice.kind);
    }
    return rows;
}

} // namespace

// For example, 7 games give 217 / 10 = 21 at-bats and 7 innings.
LeaderMinimum minimumOfGames(qint64 games) {
    // 3.1 at-bats a game, the whole part, in integers so that 10 games is exactly 31.
    return {games * 31 / 10, games};
}

const WholeNumberRule& minimumGamesRule() {
    // An empty field is no minimum, as at each visit's start.
    static const WholeNumberRule rule(0, 999, 0);
    return rule;
}

bool inLeagueFilter(const QString& league, const QString& filter) {
    // Only the league is lowered, so a filter with capitals, such as "AL", matches no league.
    return filter == QLatin1String("mlb") || league.toLower() == filter;
}

std::vector<LeaderRow> buildLeaderRows(const LoadedSeason& season, const LeaderboardChoice& choice) {
    const bool hitters = choice.kind == LeaderKind::Hitters;
    if (choice.style == LeaderStyle::Neither || (hitters ? season.hitting.empty() : season.pitching.empty()))
        return {};
    const RangeTest range(choice.range);
    // Only the totals of the chosen kind are built; the team path also needs the range for its
    // distinct game count.
    const PlayerTotals totals = hitters ? hittingTotals(season, range) : pitchingTotals(season, range);
    return choice.style == LeaderStyle::Teams ? teamRows(season, choice, totals, range)
                                              : playerRows(season, choice, totals);
}

QString leaderNameText(const LeaderRow& row, qint64 nameFormat, qint64 teamNameFormat) {
    if (row.isTeam) {
        if (teamNameFormat == 2)
            return row.firstName;
        if (teamNameFormat == 3)
            return row.lastName;
        return row.firstName + u' ' + row.lastName;
    }
    const QString team = QStringLiteral(" (") + row.teamAbbr + u')';
    if (nameFormat == 2)
        return row.lastName + QStringLiteral(", ") + row.firstName + team;
    return row.firstName + u' ' + row.lastName + team;
}

QString leaderNameHeader(LeaderKind kind, LeaderStyle style) {
    if (style == LeaderStyle::Teams)
        return QStringLiteral("Team");
    return kind == LeaderKind::Pitchers ? QStringLiteral("Pitcher") : QStringLiteral("Hitter");
}

QString leaderCellText(const LeaderRow& row, LeaderKind kind, int code) {
    // Innings are shown from the exact outs rather than from the stored ip.
    if (kind == LeaderKind::Pitchers && code == 1)
        return inningsText(inningsFromOuts(row.outs));
    // Counts are tried before rates; for pitchers, code 23 is qs, a count.
    if (const qint64* count =
            kind == LeaderKind::Hitters ? hittingCount(row.hitting, code) : pitchingCount(row.pitching, code))
        return QString::number(*count);
    if (const Ratio* rate = rateOf(row, kind, code))
        return kind == LeaderKind::Hitters ? threeDecimalText(*rate) : twoDecimalText(*rate);
    // Codes that are neither a count nor a rate, such as hitting code 23, end here.
    return QStringLiteral(" ");
}

bool leaderSortsBefore(const LeaderRow& a, const LeaderRow& b, LeaderKind kind, int code, bool ascending) {
    // byKey swaps its arguments for a descending order, so equal keys never go before each other
    // in either direction.
    const auto byKey = [ascending](const auto& x, const auto& y) { return ascending ? x < y : y < x; };
    // Code 0 orders by last name through plainTextLess, with the arguments swapped for a
    // descending order.
    if (code == 0)
        return ascending ? plainTextLess(a.lastName, b.lastName) : plainTextLess(b.lastName, a.lastName);
    if (kind == LeaderKind::Pitchers && code == 1)
        return byKey(a.outs, b.outs);
    const qint64* countA =
        kind == LeaderKind::Hitters ? hittingCount(a.hitting, code) : pitchingCount(a.pitching, code);
    if (countA) {
        const qint64* countB =
            kind == LeaderKind::Hitters ? hittingCount(b.hitting, code) : pitchingCount(b.pitching, code);
        return byKey(*countA, *countB);
    }
    const Ratio* rateA = rateOf(a, kind, code);
    // Codes with neither a count nor a rate give false for every pair, which leaves all rows
    // equal; for rates, rateSortsBefore decides.
    return rateA && rateSortsBefore(*rateA, *rateOf(b, kind, code), ascending);
}
