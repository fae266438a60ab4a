/*
 * Turns a standings row into the texts of its cells through the shared name, rate and innings
 * formatters. The wild-card texts read the row's two marks to tell division leaders, spot holders,
 * other teams and the separator row apart.
 */
#include "StandingsTexts.h"

#include "DisplayNames.h"
#include "Innings.h"
#include "StatRates.h"

#include <QStringList>

QString standingTeamName(const Standing& row, qint64 teamNameFormat) {
    // A Team holding only the city and name is enough for the shared name formatter.
    Team team;
    team.city = row.city;
    team.name = row.name;
    return teamDisplayName(team, teamNameFormat);
}

QString standingPctText(const Standing& row) {
    return threeDecimalText(winningPercentage(row.wins, row.losses));
}

QString standingGamesBackText(const Standing& row) {
    // games_back holds whole half games, so an exact test against 0 picks the leader and every
    // team level with it.
    return row.games_back == 0 ? QStringLiteral("-") : inningsText(row.games_back);
}

QString wildCardGamesBackText(const Standing& row) {
    // The separator is tested first; because it carries both marks, it would otherwise show "-"
    // like a leader.
    if (row.division_leader && row.wild_card)
        return QStringLiteral(" ");
    if (row.division_leader)
        return QStringLiteral("-");
    if (row.wild_card)
        return row.games_back == 0 ? QStringLiteral("-") : QStringLiteral("+") + inningsText(row.games_back);
    // A team outside the spots shows only the games it trails, with no sign.
    return inningsText(row.games_back);
}

bool isWildCardSeparator(const Standing& row) {
    return row.division_leader && row.wild_card;
}

QString leftOutTeamsText(const StandingList& teams, qint64 teamNameFormat) {
    if (teams.empty())
        return QString();
    QStringList names;
    for (const StandingPtr& team : teams)
        names << standingTeamName(*team, teamNameFormat);
    return QStringLiteral(
               "Left out of the tables, as their league or division is not one of this season's: %1.")
        .arg(names.join(QStringLiteral(", ")));
}
