#pragma once

#include "GameRange.h"
#include "HitterGame.h"
#include "LeaderboardCategories.h"
#include "LoadedSeason.h"
#include "PitcherGame.h"
#include "Player.h"
#include "StatRates.h"
#include "Team.h"
#include "WholeNumberRule.h"

#include <QString>
#include <vector>

// The leaderboard's numbers, free of widgets: player or team totals over a range, rates, the row
// filters and qualifiers, cell texts and the column order. The page hands it the season it loaded,
// shared with the other pages and never changed; nothing here reads or writes the app-wide lists, so
// it can run off the main thread.

enum class LeaderStyle { Players = 0, Teams = 1, Neither = -1 };

// The page's choices that shape the rows.
struct LeaderboardChoice {
    LeaderKind kind = LeaderKind::Hitters;
    LeaderStyle style = LeaderStyle::Players;
    QString teamID; // "" all teams (player rows only)
    QString leagueFilter = QStringLiteral("mlb");
    QString name;         // name search (player rows only); when set, no minimum
    qint64 minimumAB = 0; // hitters' at-bat minimum
    qint64 minimumIP = 0; // pitchers' innings minimum, whole innings
    StoredRange range;
};

// One row of the table: a player or a team with its totals over the range.
struct LeaderRow {
    QString ID{};        // player's or team's
    QString firstName{}; // a team's city
    QString lastName{};  // a team's name
    QString teamAbbr{};  // empty for a team row
    QString teamID{};    // the player's team
    QString league{};
    bool isTeam = false;
    Hitter hitting{};   // counts and g; its float rates are not used
    Pitcher pitching{}; // counts, g, qs; ip follows outs
    qint64 outs = 0;    // innings pitched as outs, the exact sum
    HittingRatios hittingRates{};
    PitchingRatios pitchingRates{};
};

// The qualifying minimum typed in the field: digits only, at most 999 games, an empty field no
// minimum; anything else ("1a", "1000") is refused and leaves the minimums as they were.
struct LeaderMinimum {
    qint64 ab = 0; // games × 3.1, the whole part
    qint64 ip = 0; // games
};
const WholeNumberRule& minimumGamesRule();
LeaderMinimum minimumOfGames(qint64 games);

// The league test: "mlb" passes every league, otherwise the league in lower case must equal the filter.
bool inLeagueFilter(const QString& league, const QString& filter);

// The rows the choice asks for, in the season's order (players by last name, teams by city). A style
// other than players or teams, or a season without lines of the kind, gives no rows.
std::vector<LeaderRow> buildLeaderRows(const LoadedSeason& season, const LeaderboardChoice& choice);

// The name cell: players "First Last (ABC)" (format 1) or "Last, First (ABC)" (2); teams "City Name"
// (1), "City" (2) or "Name" (3). Other formats show the first.
QString leaderNameText(const LeaderRow& row, qint64 nameFormat, qint64 teamNameFormat);
// The first column's header: "Team", "Pitcher" or "Hitter".
QString leaderNameHeader(LeaderKind kind, LeaderStyle style);
// A category cell: counts in plain digits, innings with thirds signs, rates through the shared texts
// ("-" for an ERA without an out); " " for a code that names no category of the kind.
QString leaderCellText(const LeaderRow& row, LeaderKind kind, int code);
// Column order for a category (0: last name): a goes before b. Rates that do not exist go last both ways.
bool leaderSortsBefore(const LeaderRow& a, const LeaderRow& b, LeaderKind kind, int code, bool ascending);
