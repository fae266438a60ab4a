#pragma once

#include "Game.h"
#include "Team.h"

#include <QString>
#include <QStringList>
#include <span>

// Which two clubs a game is between, and whether a line of one club against another may be in it. A
// line belongs only in a game of its own two clubs: its team one of them, its opponent the other.

// The four team fields of a game.
struct GameSides {
    QString homeID, visitorID, winnerID, loserID;
};

GameSides sidesOf(const Game& game);

// Whether the ID names a team of the season; a side holding anything else (empty, "Undefined",
// "Not found", "XYZ does not match") names no club.
bool isClubOfSeason(const QString& teamID, std::span<const TeamPtr> teams);

// The clubs the game names, none to two: its home and visitor when both are clubs, else its winner
// and loser when both are, else whichever of its sides name a club (in the order home, visitor, winner,
// loser).
QStringList clubsOfGame(const GameSides& sides, std::span<const TeamPtr> teams);

// Whether a line of teamID against opponentID fits a game between these clubs: with two clubs known,
// the team is one and the opponent the other; with one known, it is the team or the opponent; with
// none, any line fits.
bool lineFitsClubs(const QStringList& clubs, const QString& teamID, const QString& opponentID);

struct PairingMismatch {
    // "Game 570 is between Detroit Tigers and Minnesota Twins": the line's team named first when it
    // is a club of the game. A club not known is "a club not yet known".
    QString gameIsBetween;
    // The club the line's team would meet in the game, full name; empty when the team has no place in
    // it (the game is between two other clubs).
    QString clubToMeet;
};

// Why a line of teamID against opponentID does not fit game `number` of these clubs (clubsOfGame).
// Only meaningful when lineFitsClubs is false.
PairingMismatch pairingMismatch(qint64 number, const QStringList& clubs, const QString& teamID,
                                std::span<const TeamPtr> teams);

// The team's city, a blank and its name, or "Not Found".
QString fullTeamName(std::span<const TeamPtr> teams, const QString& teamID);
