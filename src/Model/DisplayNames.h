#pragma once

#include "Player.h"
#include "Team.h"

#include <QString>
#include <vector>

// How pages title teams and players, and the name rules every roster editor shares.

// By the "TeamNameFormat" preference: 2 the city, 3 the name, any other value city, a blank and name.
QString teamDisplayName(const Team& team, qint64 teamNameFormat);

// By the "NameFormat" preference: 2 "Smith, John", any other value "John Smith".
QString playerDisplayName(const Player& player, qint64 nameFormat);

// True when one player of the list has both this first and this last name (case-sensitive; canonically
// equal spellings count as equal). Two players sharing one name each are not a duplicate.
bool hasPlayerNamed(const std::vector<PlayerPtr>& players, const QString& firstName, const QString& lastName);

// Stable sort by last name in plain text order (capitals before small letters, not locale-aware):
// players with equal last names keep their order, so a newly appended one goes after them.
void sortPlayersByLastName(std::vector<PlayerPtr>& players);
