#pragma once

#include "TestLeague.h"

// The Gulls and the Foxes of 1927, without leagues or divisions, so every page lists both.
struct TwoClubs {
    TestLeague league{QStringLiteral("1927")};
    TeamPtr gulls =
        league.addTeam(QStringLiteral("Harbor City"), QStringLiteral("Gulls"), kUndefined, kUndefined);
    TeamPtr foxes =
        league.addTeam(QStringLiteral("Ridgeport"), QStringLiteral("Foxes"), kUndefined, kUndefined);
    PlayerPtr quill = league.addPlayer(gulls, QStringLiteral("Ada"), QStringLiteral("Quill"));
    PlayerPtr hollis = league.addPlayer(gulls, QStringLiteral("Cy"), QStringLiteral("Hollis"), 1);
    PlayerPtr vance = league.addPlayer(foxes, QStringLiteral("Eli"), QStringLiteral("Vance"), 1);
};
