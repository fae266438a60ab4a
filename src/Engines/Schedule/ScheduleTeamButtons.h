#pragma once

#include "Game.h"

#include <QString>
#include <array>
#include <functional>

// The two teams of one selected game as the Schedule page offers them for the choice of the home team.

struct TeamButton {
    QString id;
    QString name; // city, a blank and name, or "Not Found"
    qint64 score = 0;
};
using TeamButtons = std::array<TeamButton, 2>;

// Winner and loser, or home and visitor where those are set (a team ID is far longer than
// "Undefined"), in ascending order of name; equal names keep that order.
TeamButtons teamButtonsFor(const Game& game, const std::function<QString(const QString&)>& teamName);

// Which of the two buttons shows the home team: the game's homeID contains the entry's ID.
std::array<bool, 2> homeButtonStates(const Game& game, const TeamButtons& buttons);

// Tag 1 makes the first entry the home team and the second the visitor, tag 2 the reverse, with
// their scores; winner, loser and their scores stay. False (nothing changed) for any other tag.
bool setHomeTeam(Game& game, int tag, const TeamButtons& buttons);
