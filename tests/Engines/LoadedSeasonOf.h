#pragma once

#include "LoadedSeason.h"
#include "TestLeague.h"

// A test league's records as a page's season load shares them with the engines.
inline LoadedSeason loadedSeasonOf(const TestLeague& league) {
    LoadedSeason season;
    season.seasonID = league.season ? league.season->ID : QString();
    season.teams = league.teams;
    season.players = league.players;
    season.hitting = league.hitting;
    season.pitching = league.pitching;
    return season;
}

inline SharedSeasonRecords sharedLoadedSeasonOf(const TestLeague& league) {
    return std::make_shared<const LoadedSeason>(loadedSeasonOf(league));
}
