/*
 * Builds the leader lists of the top-five page for hitters or pitchers, listed by player or by
 * team. computeLists drives it: buildRows sums each selected player's game lines into a row, and
 * team rows are sums of those player rows. A Qualifier decides which rows enter the starred rate
 * lists. hittingLists or pitchingLists then sort one set of pointers to the rows again for each
 * column and cut every sorting with rankedList, which folds a tie at the last place into a single
 * line. The first table is always left empty, to match the "N/A" column.
 */
#include "TopFiveEngine.h"

#include "CountSum.h"
#include "Innings.h"

#include <QSet>
#include <algorithm>
#include <array>

namespace TopFive {

namespace {

// Titles follow table order after the leading "N/A"; the starred ones are the rate lists, which
// only qualified rows enter.
const QStringList hittingTitles{"AB", "R",  "H",   "RBI", "2B", "3B", "HR", "BB",   "K",    "HBP",  "E",
                                "DP", "SF", "Sac", "SB",  "CS", "PB", "G",  "Avg*", "SLG*", "OBP*", "OPS*"};
const QStringList pitchingTitles{"IP",  "Hits", "BB",    "K",    "ER",     "Runs",  "HR",    "WP",
                                 "HBP", "E",    "Balks", "Wins", "Losses", "Holds", "Saves", "BS",
                                 "GS",  "CG",   "Sh",    "G",    "ERA*",   "WHIP*", "QS"};

// Hitting lists 1 to 18, in table order.
constexpr std::array<qint64 Hitter::*, 18> hittingCounts{
    &Hitter::ab, &Hitter::r,   &Hitter::h,  &Hitter::rbi, &Hitter::dou, &Hitter::tri,
    &Hitter::hr, &Hitter::bb,  &Hitter::so, &Hitter::hbp, &Hitter::e,   &Hitter::dp,
    &Hitter::sf, &Hitter::sac, &Hitter::sb, &Hitter::cs,  &Hitter::pb,  &Hitter::g};
// Hitting lists 19 to 22.
constexpr std::array<Ratio HittingRatios::*, 4> hittingRates{&HittingRatios::avg, &HittingRatios::slg,
                                                             &HittingRatios::obp, &HittingRatios::ops};
// Pitching lists 2 to 20.
constexpr std::array<qint64 Pitcher::*, 19> pitchingCounts{
    &Pitcher::h,   &Pitcher::bb, &Pitcher::so,    &Pitcher::er, &Pitcher::r, &Pitcher::hr,  &Pitcher::wp,
    &Pitcher::hbp, &Pitcher::e,  &Pitcher::balks, &Pitcher::w,  &Pitcher::l, &Pitcher::hld, &Pitcher::sv,
    &Pitcher::bs,  &Pitcher::gs, &Pitcher::cg,    &Pitcher::sh, &Pitcher::g};

void addHitting(Hitter& total, const Hitter& add) {
    // Games are skipped because a team's hitting games are set later from distinct game numbers,
    // not summed from its players.
    for (qint64 Hitter::*count : hittingCounts)
        if (count != &Hitter::g)
            addCountInto(total.*count, add.*count);
}

void addHittingLine(Hitter& total, const HitterGame& line) {
    addCountInto(total.ab, line.ab);
    addCountInto(total.r, line.r);
    addCountInto(total.h, line.h);
    addCountInto(total.rbi, line.rbi);
    addCountInto(total.dou, line.dou);
    addCountInto(total.tri, line.tri);
    addCountInto(total.hr, line.hr);
    addCountInto(total.bb, line.bb);
    addCountInto(total.so, line.so);
    addCountInto(total.hbp, line.hbp);
    addCountInto(total.e, line.e);
    addCountInto(total.dp, line.dp);
    addCountInto(total.sf, line.sf);
    addCountInto(total.sac, line.sac);
    addCountInto(total.sb, line.sb);
    addCountInto(total.cs, line.cs);
    addCountInto(total.pb, line.pb);
    // Each line is one game, so every line adds exactly one game.
    total.g += 1;
}

// A quality start: six innings or more (18 outs), three earned runs or fewer, as the starter.
bool isQualityStart(const PitcherGame& line, qint64 outs) {
    // gs == 1 marks the line as a start. Example: 6.0 innings (18 outs) with 3 earned runs
    // qualifies; 17 outs does not.
    return outs >= 18 && line.er <= 3 && line.gs == 1;
}

void addPitchingLine(TopFiveRow& row, const PitcherGame& line) {
    Pitcher& total = row.pitching;
    // Outs are summed rather than innings, and they are turned back into innings only in
    // finishRates.
    const qint64 outs = outsFromInnings(line.ip);
    addCountInto(row.outs, outs);
    addCountInto(total.h, line.h);
    addCountInto(total.r, line.r);
    addCountInto(total.bb, line.bb);
    addCountInto(total.so, line.so);
    addCountInto(total.er, line.er);
    addCountInto(total.hr, line.hr);
    addCountInto(total.wp, line.wp);
    addCountInto(total.hbp, line.hbp);
    addCountInto(total.e, line.e);
    addCountInto(total.balks, line.balks);
    addCountInto(total.w, line.w);
    addCountInto(total.l, line.l);
    addCountInto(total.hld, line.hld);
    addCountInto(total.sv, line.sv);
    addCountInto(total.bs, line.bs);
    addCountInto(total.gs, line.gs);
    addCountInto(total.sh, line.sh);
    addCountInto(total.cg, line.cg);
    total.g += 1;
    // Judged per game line, so qs counts games and not season averages.
    if (isQualityStart(line, outs))
        total.qs += 1;
}

void addPitching(TopFiveRow& team, const TopFiveRow& player) {
    addCountInto(team.outs, player.outs);
    // Games are skipped here and set from wins plus losses in buildTeamRows; qs is added on its
    // own because it is not one of the pitchingCounts.
    for (qint64 Pitcher::*count : pitchingCounts)
        if (count != &Pitcher::g)
            addCountInto(team.pitching.*count, player.pitching.*count);
    addCountInto(team.pitching.qs, player.pitching.qs);
}

void finishRates(TopFiveRow& row) {
    row.hittingRates = hittingRatios(row.hitting);
    // Must run after all sums are in, since innings and both rates come from the totals.
    row.pitching.ip = inningsFromOuts(row.outs);
    row.pitchingRates = {earnedRunAverage(row.pitching.er, row.outs),
                         walksAndHitsPerInning(row.pitching.h, row.pitching.bb, row.outs)};
}

TopFiveRow playerRow(const Player& player, const Team* team) {
    TopFiveRow row;
    row.ID = player.ID;
    row.lastName = player.lastName;
    // The team's abbreviation from the same load comes before the one stored with the player.
    row.teamAbbr = team ? team->abbr : player.teamAbbr;
    row.teamID = player.teamID;
    return row;
}

// The player rows of the request with their totals: one pass over the lines of the mode.
std::vector<TopFiveRow> buildPlayerRows(const TopFiveRequest& request) {
    const LoadedSeason& season = *request.season;
    const bool pitching = request.mode == TopFiveMode::Pitchers;
    // A player's abbreviation and league are those of his team among the same load; a player whose
    // team is not loaded keeps what the retrieval gave him.
    QHash<QString, const Team*> teamOfID;
    for (const TeamPtr& team : season.teams)
        teamOfID.insert(team->ID, team.get());
    // The pitcher mark chooses who is listed among the players; a team's totals are all its pitching
    // lines, whoever threw them, so they agree with the leaderboard's.
    const bool onlyMarkedPitchers = pitching && request.rowKind == TopFiveRowKind::Players;
    std::vector<TopFiveRow> rows;
    QHash<QString, size_t> rowOfPlayer;
    for (const PlayerPtr& record : season.players) {
        const Player& player = *record;
        const Team* team = teamOfID.value(player.teamID, nullptr);
        const QString& league = team ? team->league : player.league;
        // In pitching mode by player, only players marked as pitchers are listed; the league test
        // in both modes uses the team's league when the team is loaded.
        if ((onlyMarkedPitchers && player.pitcher != 1) || !passesLeague(request.leagueFilter, league))
            continue;
        // A repeated player ID maps to its last row, so the earlier row keeps zero totals.
        rowOfPlayer.insert(player.ID, rows.size());
        rows.push_back(playerRow(player, team));
    }
    // Only the lines of the current mode are summed, and lines of players who were filtered out
    // are dropped.
    if (pitching) {
        for (const PitcherGamePtr& line : season.pitching)
            if (const auto found = rowOfPlayer.constFind(line->playerID); found != rowOfPlayer.cend())
                addPitchingLine(rows[found.value()], *line);
    } else {
        for (const HitterGamePtr& line : season.hitting)
            if (const auto found = rowOfPlayer.constFind(line->playerID); found != rowOfPlayer.cend())
                addHittingLine(rows[found.value()].hitting, *line);
    }
    for (TopFiveRow& row : rows)
        finishRates(row);
    return rows;
}

// Distinct game numbers of each team's hitting lines, whatever the player.
QHash<QString, qint64> teamHittingGames(const LoadedSeason& season) {
    // A set per team, so nine players' lines from one game number count as one game.
    QHash<QString, QSet<qint64>> numbers;
    for (const HitterGamePtr& line : season.hitting)
        numbers[line->teamID].insert(line->game_number);
    QHash<QString, qint64> games;
    for (auto it = numbers.cbegin(); it != numbers.cend(); ++it)
        games.insert(it.key(), it.value().size());
    return games;
}

// One row per team of the league, summed from its players' rows.
std::vector<TopFiveRow> buildTeamRows(const TopFiveRequest& request, const std::vector<TopFiveRow>& players) {
    const LoadedSeason& season = *request.season;
    std::vector<TopFiveRow> rows;
    QHash<QString, size_t> rowOfTeam;
    for (const TeamPtr& record : season.teams) {
        const Team& team = *record;
        if (!passesLeague(request.leagueFilter, team.league))
            continue;
        TopFiveRow row;
        row.ID = team.ID;
        row.lastName = team.name;
        row.teamAbbr = team.abbr;
        row.teamID = team.ID;
        // A repeated team ID keeps its first row; a later copy is still listed, but with no
        // totals.
        if (!rowOfTeam.contains(team.ID))
            rowOfTeam.insert(team.ID, rows.size());
        rows.push_back(row);
    }
    const bool pitching = request.mode == TopFiveMode::Pitchers;
    for (const TopFiveRow& player : players) {
        const auto found = rowOfTeam.constFind(player.teamID);
        // A player whose team is not among the listed teams adds to no team.
        if (found == rowOfTeam.cend())
            continue;
        TopFiveRow& team = rows[found.value()];
        if (pitching)
            addPitching(team, player);
        else
            addHitting(team.hitting, player.hitting);
    }
    // Hitting games are only worked out in hitting mode.
    const QHash<QString, qint64> hittingGames =
        pitching ? QHash<QString, qint64>() : teamHittingGames(season);
    for (TopFiveRow& team : rows) {
        team.hitting.g = hittingGames.value(team.ID, 0);
        // Pitching games are wins plus losses, so games without a decision for the team are not
        // counted.
        team.pitching.g = addCounts(team.pitching.w, team.pitching.l);
        finishRates(team);
    }
    return rows;
}

std::vector<const TopFiveRow*> pointersTo(const std::vector<TopFiveRow>& rows) {
    std::vector<const TopFiveRow*> pointers;
    pointers.reserve(rows.size());
    for (const TopFiveRow& row : rows)
        pointers.push_back(&row);
    return pointers;
}

QString rowName(const TopFiveRow& row) {
    return row.lastName + QStringLiteral(" (") + row.teamAbbr + QLatin1Char(')');
}

// Rows equal in the value keep the order the previous list left them in.
template <typename Key> void sortDescending(std::vector<const TopFiveRow*>& rows, Key key) {
    // Stable, so rows equal in one column keep the order the previous column's sorting left them
    // in.
    std::stable_sort(rows.begin(), rows.end(),
                     [&](const TopFiveRow* a, const TopFiveRow* b) { return key(*a) > key(*b); });
}

void sortByRate(std::vector<const TopFiveRow*>& rows, const std::function<Ratio(const TopFiveRow&)>& rateOf,
                bool ascending) {
    std::stable_sort(rows.begin(), rows.end(), [&](const TopFiveRow* a, const TopFiveRow* b) {
        // compareRates gives the order; ascending is used for ERA and WHIP, where lower is better.
        const std::weak_ordering order = compareRates(rateOf(*a), rateOf(*b));
        return ascending ? order < 0 : order > 0;
    });
}

QString countText(qint64 value) {
    return QString::number(value);
}

// Which rows enter the starred lists.
struct Qualifier {
    // Teams qualify by games played from gamesPlayed; players by at-bats (hitters) or by outs of
    // at least three per game (pitchers). Example: minGames 10 asks for 31 at-bats or 30 outs.
    TopFiveRowKind rowKind;
    qint64 minGames;
    QHash<QString, qint64> gamesPlayed; // team mode only

    bool qualifies(const TopFiveRow& row, TopFiveMode mode) const {
        if (rowKind == TopFiveRowKind::Teams) {
            const auto found = gamesPlayed.constFind(row.ID);
            // A team missing from gamesPlayed never qualifies.
            return found != gamesPlayed.cend() && found.value() >= minGames;
        }
        return mode == TopFiveMode::Hitters ? row.hitting.ab >= minimumAtBats(minGames)
                                            : row.outs >= minGames * 3;
    }
};

std::vector<const TopFiveRow*> qualifiedRows(const std::vector<TopFiveRow>& rows, const Qualifier& qualifier,
                                             TopFiveMode mode) {
    std::vector<const TopFiveRow*> qualified;
    for (const TopFiveRow& row : rows)
        if (qualifier.qualifies(row, mode))
            qualified.push_back(&row);
    return qualified;
}

void hittingLists(const std::vector<TopFiveRow>& rows, const TopFiveRequest& request,
                  const Qualifier& qualifier, std::vector<LeaderList>& tables) {
    // One set of pointers is sorted again for every column, so each stable sort starts from the
    // previous column's order.
    std::vector<const TopFiveRow*> working = pointersTo(rows);
    for (qint64 Hitter::*count : hittingCounts) {
        const auto valueOf = [count](const TopFiveRow& row) { return row.hitting.*count; };
        sortDescending(working, valueOf);
        tables.push_back(rankedList(working, request.rowKind, valueOf, countText));
    }
    // Rate lists are drawn only from qualified rows, and each rate is sorted from the previous
    // rate's order.
    std::vector<const TopFiveRow*> qualified = qualifiedRows(rows, qualifier, TopFiveMode::Hitters);
    const qint64 minAB = minimumAtBats(request.minGames);
    for (Ratio HittingRatios::*rate : hittingRates) {
        sortByRate(
            qualified, [rate](const TopFiveRow& row) { return row.hittingRates.*rate; }, false);
        LeaderList list;
        for (const TopFiveRow* row : qualified) {
            // Teams qualify by games played and must reach the at-bats as well.
            if (row->hitting.ab < minAB)
                continue;
            list.names.append(rowName(*row));
            list.values.append(threeDecimalText(row->hittingRates.*rate));
            // Rate lists stop at listLength names and fold no ties.
            if (list.names.size() == listLength)
                break;
        }
        tables.push_back(list);
    }
}

LeaderList inningsList(std::vector<const TopFiveRow*>& working) {
    // Innings are ranked by outs and cut at listLength names, with no tie line.
    sortDescending(working, [](const TopFiveRow& row) { return row.outs; });
    LeaderList list;
    for (const TopFiveRow* row : working) {
        if (list.names.size() == listLength)
            break;
        list.names.append(rowName(*row));
        list.values.append(inningsText(inningsFromOuts(row->outs)));
    }
    return list;
}

// ERA or WHIP: lowest first, only rows with an out recorded; rows tie when they show the same value.
LeaderList pitchingRateList(std::vector<const TopFiveRow*>& qualified, TopFiveRowKind rowKind,
                            Ratio PitchingRatios::*rate) {
    // Rows are sorted on the exact rate but ranked on the value rounded to hundredths, and the
    // text is rebuilt from those hundredths as hundredths/100.
    const auto rateOf = [rate](const TopFiveRow& row) { return row.pitchingRates.*rate; };
    sortByRate(qualified, rateOf, true);
    return rankedList(
        qualified, rowKind, [&](const TopFiveRow& row) { return roundedUnits(rateOf(row), 2); },
        [](qint64 hundredths) {
            return twoDecimalText(Ratio{hundredths, 100});
        });
}

void pitchingLists(const std::vector<TopFiveRow>& rows, const TopFiveRequest& request,
                   const Qualifier& qualifier, std::vector<LeaderList>& tables) {
    std::vector<const TopFiveRow*> working = pointersTo(rows);
    tables.push_back(inningsList(working));
    for (qint64 Pitcher::*count : pitchingCounts) {
        const auto valueOf = [count](const TopFiveRow& row) { return row.pitching.*count; };
        sortDescending(working, valueOf);
        tables.push_back(rankedList(working, request.rowKind, valueOf, countText));
    }
    std::vector<const TopFiveRow*> qualified;
    for (const TopFiveRow* row : qualifiedRows(rows, qualifier, TopFiveMode::Pitchers))
        if (row->outs > 0)
            qualified.push_back(row);
    tables.push_back(pitchingRateList(qualified, request.rowKind, &PitchingRatios::era));
    tables.push_back(pitchingRateList(qualified, request.rowKind, &PitchingRatios::whip));
    const auto qualityStarts = [](const TopFiveRow& row) { return row.pitching.qs; };
    // Quality starts are sorted from the order left by the last count list.
    sortDescending(working, qualityStarts);
    tables.push_back(rankedList(working, request.rowKind, qualityStarts, countText));
}

} // namespace

const WholeNumberRule& minGamesRule() {
    static const WholeNumberRule rule(0, maximumMinGames, 0);
    return rule;
}

qint64 minimumAtBats(qint64 minGames) {
    // 3.1 at-bats per game, rounded half up: 10 games give (310 + 5) / 10 = 31, and 15 games give
    // (465 + 5) / 10 = 47.
    return (minGames * 31 + 5) / 10;
}

QStringList columnTitles(TopFiveMode mode) {
    // The extra first title goes with the empty first table that computeLists adds.
    return QStringList{QStringLiteral("N/A")} +
           (mode == TopFiveMode::Hitters ? hittingTitles : pitchingTitles);
}

bool passesLeague(const QString& leagueFilter, const QString& league) {
    // "mlb" passes every league; any other filter is matched against the lower-cased league
    // exactly as given, so only a lower-case filter can match.
    return leagueFilter == QLatin1String("mlb") || league.toLower() == leagueFilter;
}

QHash<QString, qint64> teamGamesPlayed(const LoadedSeason& season) {
    QHash<QString, qint64> played;
    for (const TeamPtr& team : season.teams)
        played.insert(team->ID, 0);
    // Lines of a team that is not in the season's teams are ignored; each line adds its wins plus
    // losses.
    for (const PitcherGamePtr& line : season.pitching)
        if (const auto found = played.find(line->teamID); found != played.end())
            addCountInto(found.value(), addCounts(line->w, line->l));
    return played;
}

std::vector<TopFiveRow> buildRows(const TopFiveRequest& request) {
    std::vector<TopFiveRow> players = buildPlayerRows(request);
    // Team mode still builds the player rows first, because team totals are summed from them.
    return request.rowKind == TopFiveRowKind::Teams ? buildTeamRows(request, players) : players;
}

LeaderList rankedList(const std::vector<const TopFiveRow*>& rows, TopFiveRowKind rowKind,
                      const std::function<qint64(const TopFiveRow&)>& rankOf,
                      const std::function<QString(qint64)>& textOf) {
    LeaderList list;
    const qsizetype n = static_cast<qsizetype>(rows.size());
    if (n == 0)
        return list;
    // When there are no more rows than listLength, the cut is the last row and no tie is checked,
    // so every row is named.
    const qsizetype cut = n > listLength ? listLength - 1 : n - 1;
    const qint64 cutValue = rankOf(*rows[cut]);
    qsizetype tiedBefore = 0;
    qsizetype tiedAfter = 0;
    if (n > listLength) {
        // Walk outward from the cut row over rows with the same rank value.
        while (cut + tiedAfter + 1 < n && rankOf(*rows[cut + tiedAfter + 1]) == cutValue)
            ++tiedAfter;
        while (cut - tiedBefore - 1 >= 0 && rankOf(*rows[cut - tiedBefore - 1]) == cutValue)
            ++tiedBefore;
    }
    const bool tied = tiedBefore > 0 || tiedAfter > 0;
    // Example with a listLength of 5 and values 9, 8, 7, 6, 6, 6, 4: the cut is index 4 (6),
    // tiedAfter is 1 and tiedBefore is 1, so the 9, 8 and 7 are named and a fourth line reads "3
    // players tied with 6".
    const qsizetype named = tied ? cut - tiedBefore : cut + 1;
    for (qsizetype i = 0; i < named; ++i) {
        list.names.append(rowName(*rows[i]));
        list.values.append(textOf(rankOf(*rows[i])));
    }
    if (tied) {
        const QString word =
            rowKind == TopFiveRowKind::Teams ? QStringLiteral(" teams ") : QStringLiteral(" players ");
        list.names.append(QString::number(tiedBefore + tiedAfter + 1) + word + QStringLiteral("tied with ") +
                          textOf(cutValue));
        list.values.append(textOf(cutValue));
    }
    return list;
}

TopFiveLists computeLists(const TopFiveRequest& request) {
    TopFiveLists lists;
    const bool hitters = request.mode == TopFiveMode::Hitters;
    // Hitting: one empty table, 18 counts and 4 rates make 23; pitching: one empty table, innings,
    // 19 counts, ERA, WHIP and quality starts make 24.
    const size_t tableCount = hitters ? 23 : 24;
    const bool noLines =
        !request.season || (hitters ? request.season->hitting.empty() : request.season->pitching.empty());
    // With no season, or no lines of the mode, the page still gets the full number of tables, all
    // empty.
    if (noLines) {
        lists.tables.resize(tableCount);
        return lists;
    }
    const std::vector<TopFiveRow> rows = buildRows(request);
    Qualifier qualifier{request.rowKind, request.minGames, {}};
    // Games played are only needed, and only worked out, when teams are listed.
    if (request.rowKind == TopFiveRowKind::Teams)
        qualifier.gamesPlayed = teamGamesPlayed(*request.season);
    lists.tables.reserve(tableCount);
    // The empty first table that goes with the "N/A" column.
    lists.tables.emplace_back();
    if (hitters)
        hittingLists(rows, request, qualifier, lists.tables);
    else
        pitchingLists(rows, request, qualifier, lists.tables);
    return lists;
}

} // namespace TopFive
