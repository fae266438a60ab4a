#pragma once

#include "Hitter.h"
#include "HitterGame.h"
#include "LoadedSeason.h"
#include "Pitcher.h"
#include "PitcherGame.h"
#include "Player.h"
#include "StatRates.h"
#include "Team.h"
#include "WholeNumberRule.h"

#include <QHash>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

// The leader lists of the Top Five page, computed without widgets from the season the page loaded: the
// season's totals per player (or per team) in one pass over the lines, then 22 hitting or 23 pitching
// lists of at most fifteen rows each, with the tie row where the fifteenth place is shared.

enum class TopFiveMode { Hitters = 0, Pitchers = 1 };
enum class TopFiveRowKind { Players = 0, Teams = 1 };

// What one run computes from: the season and the choices applied by Go (or the hitters/pitchers switch).
struct TopFiveRequest {
    // The season as the page loaded it, shared with the other pages showing it: read, never changed.
    SharedSeasonRecords season;
    QString leagueFilter = QStringLiteral("mlb"); // "mlb", "al", "nl" or "negro"
    TopFiveMode mode = TopFiveMode::Hitters;
    TopFiveRowKind rowKind = TopFiveRowKind::Players;
    qint64 minGames = 0;
};

// One row to rank: a player, or a team standing in for its players.
struct TopFiveRow {
    QString ID;
    QString lastName;
    QString teamAbbr;
    QString teamID;
    Hitter hitting;
    Pitcher pitching;
    qint64 outs = 0; // the innings pitched as outs; pitching.ip holds them in W.T notation
    HittingRatios hittingRates;
    PitchingRatios pitchingRates;
};

// The names and value texts of one list, the leader first, at most fifteen entries.
struct LeaderList {
    QStringList names;
    QStringList values;
};

// Element k is table k; element 0 belongs to no table and stays empty. 23 elements for hitters, 24 for
// pitchers; all empty when the season has no lines of the mode.
struct TopFiveLists {
    std::vector<LeaderList> tables;
};

namespace TopFive {

constexpr qint64 maximumMinGames = 10000;
constexpr int listLength = 15;

// What the games field accepts: digits from 0 to 10,000; an empty field is 0. A text it refuses
// changes neither the minimum of the lists nor the label.
const WholeNumberRule& minGamesRule();
// Round-half-up(games × 3.1), exactly: 5 games need 16 at-bats, 6 need 19, 162 need 502.
qint64 minimumAtBats(qint64 minGames);

// "N/A", then the value-column title of each table of the mode.
QStringList columnTitles(TopFiveMode mode);

// Whether a record of this league passes the filter: "mlb" passes all, otherwise the league in lower case
// must equal it.
bool passesLeague(const QString& leagueFilter, const QString& league);

// The rows of the request with their totals: players of the league (marked pitchers only for the
// pitching lists) or one row per team of the league, in the order of the season's players or teams. A
// team's totals count every line of its players, whatever their pitcher mark.
std::vector<TopFiveRow> buildRows(const TopFiveRequest& request);
// Each team's wins plus losses over the season's pitching lines, by team ID.
QHash<QString, qint64> teamGamesPlayed(const LoadedSeason& season);

// One list from rows already in ranked order: the fifteen-row cut, the rows tied at the cut gathered into
// one tie row. rankOf gives each row's ranking value (rows tie when it is equal); textOf writes a value.
LeaderList rankedList(const std::vector<const TopFiveRow*>& rows, TopFiveRowKind rowKind,
                      const std::function<qint64(const TopFiveRow&)>& rankOf,
                      const std::function<QString(qint64)>& textOf);

// The whole computation.
TopFiveLists computeLists(const TopFiveRequest& request);

} // namespace TopFive
