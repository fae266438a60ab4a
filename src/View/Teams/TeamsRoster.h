#pragma once

#include "Player.h"

#include <QString>
#include <vector>

// The Teams page's rules for its player table, free of widgets.

// The table's name text: "NameFormat" 1 gives "John Smith", any other value "Smith, John".
QString rosterPlayerName(const Player& player, qint64 nameFormat);

// The order of the column chosen in the table: 2 ("activeID") puts active players first, 1
// ("pitcherID") pitchers first, by the flags' values; any other column orders by last name in plain
// text order (capitals before small letters). Players that compare equal keep their order in a stable
// sort, so sorting by one column and then another keeps the first order within each group.
bool playerGoesBefore(const Player& a, const Player& b, int column);

// Whether the players stand in the order of the column, as the table's sort mark claims; players that
// compare equal may stand either way.
bool playersFollowColumn(const std::vector<PlayerPtr>& players, int column);
