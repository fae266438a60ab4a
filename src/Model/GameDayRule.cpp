/*
 * Decides a re-derived game's date from its lines' dates alone, returning either the game's own
 * date unchanged or the first line's date.
 */
#include "GameDayRule.h"

#include "GameDate.h"

#include <algorithm>

QDateTime gameDateFollowingLines(const QDateTime& gameDate, std::span<const QDateTime> lineDates) {
    // A line without a date tells no day: the game keeps its own.
    const bool allDated =
        std::all_of(lineDates.begin(), lineDates.end(), [](const QDateTime& date) { return date.isValid(); });
    if (lineDates.empty() || !allDated)
        return gameDate;
    const QDate day = gameDay(lineDates.front());
    const bool oneDay = std::all_of(lineDates.begin(), lineDates.end(),
                                    [&day](const QDateTime& date) { return gameDay(date) == day; });
    // An invalid game date never counts as already on the lines' day, so a game without a date
    // takes the first line's date.
    if (!oneDay || (gameDate.isValid() && gameDay(gameDate) == day))
        return gameDate;
    return lineDates.front();
}
