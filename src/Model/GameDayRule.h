#pragma once

#include <QDateTime>
#include <span>

// A game's date follows its lines by one rule, wherever a game is re-derived: when every line of the
// game (both clubs, hitting and pitching) is on one day, the game is on that day; otherwise (or without
// lines, or with a line of no date) it keeps its date. Days are compared through gameDay. A game
// already on the lines' day keeps its own instant; one that moves takes the first line's.
QDateTime gameDateFollowingLines(const QDateTime& gameDate, std::span<const QDateTime> lineDates);
