/*
 * Names the players of a roster and orders them by a column: one comparator sorts by activity, by
 * pitcher or else by last name, and a check reuses it to tell whether a list already follows that
 * column.
 */
#include "TeamsRoster.h"

#include "DisplayNames.h"
#include "TextOrder.h"

#include <algorithm>

namespace {

constexpr int pitcherColumn = 1;
constexpr int activeColumn = 2;
constexpr qint64 firstNameFirst = 1;
constexpr qint64 lastNameFirst = 2;

} // namespace

QString rosterPlayerName(const Player& player, qint64 nameFormat) {
    // Here every value but 1 reads last name first.
    return playerDisplayName(player, nameFormat == firstNameFirst ? firstNameFirst : lastNameFirst);
}

// Active and pitcher columns put the larger value first, so a player with active 1 goes before one
// with 0; any other column compares last names.
bool playerGoesBefore(const Player& a, const Player& b, int column) {
    if (column == activeColumn)
        return a.active > b.active;
    if (column == pitcherColumn)
        return a.pitcher > b.pitcher;
    return plainTextLess(a.lastName, b.lastName);
}

// Uses the same comparator as the sort, so players with equal values next to each other still
// count as in order.
bool playersFollowColumn(const std::vector<PlayerPtr>& players, int column) {
    return std::is_sorted(players.begin(), players.end(), [column](const PlayerPtr& a, const PlayerPtr& b) {
        return playerGoesBefore(*a, *b, column);
    });
}
