#pragma once

#include <QString>
#include <memory>

// The mapping of one team from an old season to a new one while a season is copied.
class CopyPlayers {
public:
    QString oldSeasonID;
    QString newSeasonID;
    QString oldTeamID;
    QString newTeamID;
};
using CopyPlayersPtr = std::shared_ptr<CopyPlayers>;
