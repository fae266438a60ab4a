/*
 * Re-dates each marked game from the dates of all its stored lines, hitting then pitching, as the
 * season index gathers them by game ID, writing the date and its formatted string together.
 */
#include "GameRedating.h"

#include "GameDate.h"
#include "GameDayRule.h"

#include <vector>

namespace {

std::vector<QDateTime> lineDatesOf(const GameLines& lines) {
    std::vector<QDateTime> dates;
    dates.reserve(lines.hitting.size() + lines.pitching.size());
    for (const HitterGame* line : lines.hitting)
        dates.push_back(line->game_date);
    for (const PitcherGame* line : lines.pitching)
        dates.push_back(line->game_date);
    return dates;
}

} // namespace

void redateMarkedGames(std::span<const GamePtr> games, const QSet<QString>& marked,
                       const SeasonIndex& season) {
    for (const GamePtr& game : games) {
        // Null entries and unmarked games are skipped and left untouched.
        if (!game || !marked.contains(game->ID))
            continue;
        const QDateTime date = gameDateFollowingLines(game->date, lineDatesOf(season.linesOf(game->ID)));
        // An unchanged date rewrites nothing, not even the date string.
        if (date == game->date)
            continue;
        game->date = date;
        game->dateString = formatGameDate(date);
    }
}
