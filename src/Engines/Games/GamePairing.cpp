/*
 * Decides which clubs a game is between and whether a line fits it. sidesOf copies a game's four
 * team fields. clubsOfGame keeps those that isClubOfSeason finds among the season's teams, and
 * lineFitsClubs tests a line's team and opponent against that list. When a line does not fit,
 * pairingMismatch uses fullTeamName to build the message text.
 */
#include "GamePairing.h"

#include <algorithm>

GameSides sidesOf(const Game& game) {
    return {game.homeID, game.visitorID, game.winnerID, game.loserID};
}

bool isClubOfSeason(const QString& teamID, std::span<const TeamPtr> teams) {
    // An empty ID is rejected before the scan, and null team pointers are skipped.
    return !teamID.isEmpty() && std::any_of(teams.begin(), teams.end(), [&teamID](const TeamPtr& team) {
        return team && team->ID == teamID;
    });
}

QStringList clubsOfGame(const GameSides& sides, std::span<const TeamPtr> teams) {
    const auto isClub = [teams](const QString& side) { return isClubOfSeason(side, teams); };
    if (isClub(sides.homeID) && isClub(sides.visitorID) && sides.homeID != sides.visitorID)
        return {sides.homeID, sides.visitorID};
    if (isClub(sides.winnerID) && isClub(sides.loserID) && sides.winnerID != sides.loserID)
        return {sides.winnerID, sides.loserID};
    // Fallback: up to two distinct clubs, in side order. Example: home A, visitor "Undefined",
    // winner B, loser unset gives A, B.
    QStringList clubs;
    for (const QString& side : {sides.homeID, sides.visitorID, sides.winnerID, sides.loserID}) {
        if (isClub(side) && !clubs.contains(side) && clubs.size() < 2)
            clubs.append(side);
    }
    return clubs;
}

bool lineFitsClubs(const QStringList& clubs, const QString& teamID, const QString& opponentID) {
    switch (clubs.size()) {
    case 0:
        return true;
    case 1:
        return clubs.contains(teamID) || clubs.contains(opponentID);
    default:
        // With two clubs, both ends must be in the list and differ, so a line of A against A never
        // fits.
        return teamID != opponentID && clubs.contains(teamID) && clubs.contains(opponentID);
    }
}

PairingMismatch pairingMismatch(qint64 number, const QStringList& clubs, const QString& teamID,
                                std::span<const TeamPtr> teams) {
    QStringList names;
    QString clubToMeet;
    if (clubs.contains(teamID)) {
        names.append(fullTeamName(teams, teamID));
        // Any club in the list other than the line's team becomes clubToMeet. When the team is the
        // only club, clubToMeet stays empty and the placeholder fills the second name.
        for (const QString& club : clubs) {
            if (club != teamID)
                clubToMeet = fullTeamName(teams, club);
        }
        if (!clubToMeet.isEmpty())
            names.append(clubToMeet);
    } else {
        for (const QString& club : clubs)
            names.append(fullTeamName(teams, club));
        // The line's team may take the side no club holds, against the one that is known.
        if (clubs.size() == 1)
            clubToMeet = names.front();
    }
    // Pads to two names, so the message format always has both arguments.
    while (names.size() < 2)
        names.append(QStringLiteral("a club not yet known"));
    return {QStringLiteral("Game %1 is between %2 and %3").arg(QString::number(number), names[0], names[1]),
            clubToMeet};
}

QString fullTeamName(std::span<const TeamPtr> teams, const QString& teamID) {
    for (const TeamPtr& team : teams) {
        if (team && team->ID == teamID)
            return team->city + QLatin1Char(' ') + team->name;
    }
    return QStringLiteral("Not Found");
}
