#pragma once

#include "SeasonIndex.h"

#include <QSet>
#include <QString>
#include <span>

// Each marked game of the list takes the date its lines give it (gameDateFollowingLines): the day of
// all its lines, both clubs and both kinds, when they are on one; otherwise it keeps its own. The
// index must describe the season as it stands now.
void redateMarkedGames(std::span<const GamePtr> games, const QSet<QString>& marked,
                       const SeasonIndex& season);
