/*
 * Formats team and player titles from numeric preference values, and checks or orders player lists
 * by name with TextOrder's plain text comparison.
 */
#include "DisplayNames.h"

#include "TextOrder.h"

#include <algorithm>

namespace {

// kCityOnly and kLastNameFirst share the value 2 but belong to different preferences, team and
// player name formats.
constexpr qint64 kCityOnly = 2;
constexpr qint64 kNameOnly = 3;
constexpr qint64 kLastNameFirst = 2;

} // namespace

QString teamDisplayName(const Team& team, qint64 teamNameFormat) {
    if (teamNameFormat == kCityOnly)
        return team.city;
    if (teamNameFormat == kNameOnly)
        return team.name;
    // Any other format value gives the city, a blank and the name: "City" and "Name" become "City
    // Name".
    return team.city + QLatin1Char(' ') + team.name;
}

QString playerDisplayName(const Player& player, qint64 nameFormat) {
    if (nameFormat == kLastNameFirst)
        return player.lastName + QStringLiteral(", ") + player.firstName;
    return player.firstName + QLatin1Char(' ') + player.lastName;
}

bool hasPlayerNamed(const std::vector<PlayerPtr>& players, const QString& firstName,
                    const QString& lastName) {
    return std::any_of(players.begin(), players.end(), [&](const PlayerPtr& player) {
        return plainTextEqual(player->firstName, firstName) && plainTextEqual(player->lastName, lastName);
    });
}

void sortPlayersByLastName(std::vector<PlayerPtr>& players) {
    // stable_sort keeps players of equal last names in their current order, so a newly appended
    // one stays after them.
    std::stable_sort(players.begin(), players.end(), [](const PlayerPtr& a, const PlayerPtr& b) {
        return plainTextLess(a->lastName, b->lastName);
    });
}
