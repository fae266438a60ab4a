/*
 * Runs gameDateFollowingLines over named cases, each giving a game time, its lines' times and the
 * expected result. The cases show the game takes the first line's time only when every line is
 * valid and on one day other than the game's; otherwise it keeps its own time.
 */
#include "GameDayRule.h"

#include <gtest/gtest.h>
#include <vector>

namespace {

// Midnight of the given day in one fixed month, plus whole hours: at(3, 13) is day 3 at 13:00.
QDateTime at(int day, int hour = 0) {
    return QDate(2024, 4, day).startOfDay().addSecs(hour * 3600);
}

struct DayCase {
    const char* name;
    QDateTime game;
    std::vector<QDateTime> lines;
    QDateTime expected;
};
class GameDayRule : public testing::TestWithParam<DayCase> {};

TEST_P(GameDayRule, FollowsLinesAllOnOneDay) {
    const DayCase& c = GetParam();
    EXPECT_EQ(gameDateFollowingLines(c.game, c.lines), c.expected);
}

const DayCase kDayCases[] = {
    {"AllLinesMovedTogether", at(1), {at(3), at(3), at(3)}, at(3)},
    {"LinesOfOneDayAtDifferentHours", at(1), {at(3, 13), at(3, 19)}, at(3, 13)},
    {"OneClubMovedTheOtherNot", at(1), {at(3), at(1), at(3)}, at(1)},
    {"LinesOnTwoOtherDays", at(1), {at(3), at(4)}, at(1)},
    {"AlreadyOnTheLinesDayKeepsItsHour", at(3, 12), {at(3), at(3, 20)}, at(3, 12)},
    {"NoLines", at(1), {}, at(1)},
    {"ALineWithoutADate", at(1), {at(3), QDateTime()}, at(1)},
    {"AGameWithoutADate", QDateTime(), {at(3)}, at(3)},
};
INSTANTIATE_TEST_SUITE_P(Lines, GameDayRule, testing::ValuesIn(kDayCases),
                         [](const testing::TestParamInfo<DayCase>& info) { return info.param.name; });

} // namespace
