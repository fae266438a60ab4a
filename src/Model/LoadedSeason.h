#pragma once

#include "HitterGame.h"
#include "PitcherGame.h"
#include "Player.h"
#include "Team.h"

#include <QString>
#include <memory>
#include <vector>

// One season's teams, players and lines as one load read them from the store, in the orders the
// season retrievals give (teams by city, players by last name, hitting lines by game number, pitching
// lines by date). Pages that show the same season share one of these: nobody changes a record reached
// through it. It sits with the records so that the engines, which see no store, compute from it
// directly.
struct LoadedSeason {
    QString seasonID;
    std::vector<TeamPtr> teams;
    std::vector<PlayerPtr> players;
    std::vector<HitterGamePtr> hitting;
    std::vector<PitcherGamePtr> pitching;
};
using SharedSeasonRecords = std::shared_ptr<const LoadedSeason>;
