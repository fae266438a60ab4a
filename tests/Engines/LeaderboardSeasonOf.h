#pragma once

#include "LeaderboardEngine.h"
#include "TestLeague.h"

// The Leaderboard engine's copy of a test league, as the page takes it of what it loaded.
inline LeaderboardSeason leaderboardSeasonOf(const TestLeague& league) {
    LeaderboardSeason season;
    for (const TeamPtr& team : league.teams)
        season.teams.push_back(*team);
    for (const PlayerPtr& player : league.players)
        season.players.push_back(*player);
    for (const HitterGamePtr& line : league.hitting)
        season.hitting.push_back(*line);
    for (const PitcherGamePtr& line : league.pitching)
        season.pitching.push_back(*line);
    return season;
}
