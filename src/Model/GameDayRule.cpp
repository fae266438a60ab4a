#include "GameDayRule.h"

#include "GameDate.h"

#include <algorithm>

QDateTime gameDateFollowingLines(const QDateTime& gameDate, std::span<const QDateTime> lineDates) {
    // A line without a date tells no day: the game keeps its own.
    const bool allDated =
        std::all_of(lineDates.begin(), lineDates.end(), [](const QDateTime& date) { return date.isValid(); });
    if (lineDates.empty() || !allDated)
        return gameDate;
    const QDate day = dayOfGameDate(lineDates.front());
    const bool oneDay = std::all_of(lineDates.begin(), lineDates.end(),
                                    [&day](const QDateTime& date) { return dayOfGameDate(date) == day; });
    if (!oneDay || (gameDate.isValid() && dayOfGameDate(gameDate) == day))
        return gameDate;
    return lineDates.front();
}
