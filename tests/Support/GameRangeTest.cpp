/*
 * Checks the game-range filter. DayRange tests whether a game falls on any whole calendar day
 * between two instants. RangeTest reads a StoredRange's checkBox and radios to filter by dates, by
 * game numbers, or not at all. readStoredRange and writeStoredRange round-trip that choice through
 * UserDefaults, falling back to the page's defaults for anything absent or of the wrong kind. Each
 * parameterised case is named by its label.
 */
#include "GameRange.h"

#include "CaseNames.h"
#include "QStringPrinter.h"
#include "ScopedTimeZone.h"
#include "UserDefaults.h"

#include <gtest/gtest.h>

namespace {

using CaseNames::PrintTo;

// Gives no zone, so the result is in the machine's local time. The default of noon keeps a date
// well away from either end of its day.
QDateTime local(int month, int day, int hour = 12, int minute = 0, int second = 0, int ms = 0) {
    return QDateTime(QDate(2024, month, day), QTime(hour, minute, second, ms));
}

// ---- calendar days ----

struct DayCase {
    const char* label;
    QDateTime first, last, game;
    bool contained;
};
class DayRangeTest : public testing::TestWithParam<DayCase> {};

TEST_P(DayRangeTest, BothDaysCountWhateverTheTimeOfDay) {
    const DayCase& c = GetParam();
    EXPECT_EQ(DayRange(c.first, c.last).contains(c.game), c.contained);
    // The same answer as comparing the local calendar days one by one.
    if (c.first.isValid() && c.last.isValid() && c.game.isValid()) {
        const QDate day = c.game.toLocalTime().date();
        EXPECT_EQ(c.first.toLocalTime().date() <= day && day <= c.last.toLocalTime().date(), c.contained);
    }
}

// Only the day of each bound counts, never its time. In FirstDayAtMidnight the first bound is
// 18:00 on 1 April, yet a game at 00:00 that day is held. In OneDay the last bound (01:00) comes
// before the first (23:00) on the same day, and 10 April still holds a game.
INSTANTIATE_TEST_SUITE_P(
    GameRange, DayRangeTest,
    testing::Values(
        DayCase{"FirstDayAtMidnight", local(4, 1, 18), local(4, 30), local(4, 1, 0), true},
        DayCase{"LastDayLastMillisecond", local(4, 1), local(4, 30, 0, 1), local(4, 30, 23, 59, 59, 999),
                true},
        DayCase{"DayAfterTheLast", local(4, 1), local(4, 30, 23, 59), local(5, 1, 0), false},
        DayCase{"DayBeforeTheFirst", local(4, 1), local(4, 30), local(3, 31, 23, 59, 59, 999), false},
        DayCase{"OneDay", local(4, 10, 23), local(4, 10, 1), local(4, 10, 12), true},
        DayCase{"LastBeforeFirstHoldsNothing", local(4, 10), local(4, 9), local(4, 10), false},
        DayCase{"GameInUtcComparedAsLocalInstant", local(4, 1), local(4, 1), local(4, 1, 6).toUTC(), true},
        DayCase{"GameWithoutADate", local(4, 1), local(4, 30), QDateTime(), false},
        DayCase{"NoFirstDay", QDateTime(), local(4, 30), local(4, 10), false}),
    [](const auto& info) { return std::string(info.param.label); });

// ---- the whole range test ----

struct RangeCase {
    const char* label;
    StoredRange range;
    QDateTime gameDate;
    qint64 gameNumber;
    bool passes;
};
class RangeTestTest : public testing::TestWithParam<RangeCase> {};

// Fixes the dates to 1 through 30 April 2024, and the game numbers to 1 through 9999 unless given.
StoredRange range(qint64 checkBox, qint64 radios, qint64 startGame = 1, qint64 endGame = 9999) {
    StoredRange r;
    r.checkBox = checkBox;
    r.radios = radios;
    r.startDate = local(4, 1);
    r.endDate = local(4, 30);
    r.startGame = startGame;
    r.endGame = endGame;
    return r;
}

TEST_P(RangeTestTest, PassesWhatTheChosenKindHolds) {
    const RangeCase& c = GetParam();
    EXPECT_EQ(RangeTest(c.range).passes(c.gameDate, c.gameNumber), c.passes);
}

// checkBox 1 turns the test on, and any other value leaves it off. radios 1 filters by dates, 2 by
// game numbers, and 0 passes everything. The game-number bounds are inclusive (10 and 20 pass, 9
// and 21 fail), and the date plays no part, as ByGamesFirst on 1 September shows.
INSTANTIATE_TEST_SUITE_P(
    GameRange, RangeTestTest,
    testing::Values(RangeCase{"OffPassesAnything", range(0, 1), local(7, 1), 50, true},
                    RangeCase{"ByDatesInside", range(1, 1), local(4, 30, 22), 500, true},
                    RangeCase{"ByDatesOutside", range(1, 1), local(5, 1), 5, false},
                    RangeCase{"ByGamesFirst", range(1, 2, 10, 20), local(9, 1), 10, true},
                    RangeCase{"ByGamesLast", range(1, 2, 10, 20), local(9, 1), 20, true},
                    RangeCase{"ByGamesAfter", range(1, 2, 10, 20), local(4, 10), 21, false},
                    RangeCase{"ByGamesBefore", range(1, 2, 10, 20), local(4, 10), 9, false},
                    RangeCase{"OnWithNeitherKind", range(1, 0), local(12, 1), 99999, true},
                    RangeCase{"CheckBoxOtherThanOneIsOff", range(2, 2, 10, 20), local(4, 10), 99, true}),
    [](const auto& info) { return std::string(info.param.label); });

// A default RangeTest passes even an invalid date and game -1. Game 3 lies within game numbers 3
// to 3, while 3 April lies outside the dates 1 to 2 April.
TEST(GameRangeTest, DefaultTestIsOff) {
    EXPECT_TRUE(RangeTest().passes(QDateTime(), -1));
    EXPECT_TRUE(RangeTest(RangeBy::GameNumbers, QDateTime(), QDateTime(), 3, 3).passes(QDateTime(), 3));
    EXPECT_FALSE(RangeTest(RangeBy::Dates, local(4, 1), local(4, 2), 3, 3).passes(local(4, 3), 3));
}

// Days in the store's zone, whatever the machine's: a day whose midnight never happened (Santiago, 8
// September 2019, from 01:00) holds its games, and the machine's zone, far away, plays no part.
TEST(GameRangeTest, DaysAreTheStoresDays) {
    // The machine is set far from Santiago, so any conversion through the machine's zone would
    // move the day.
    ScopedTimeZone machine("Asia/Tokyo");
    const QTimeZone santiago(QByteArrayLiteral("America/Santiago"));
    setGameDateZone(santiago);
    const QDate skipped(2019, 9, 8);
    // Both ends are the same instant, so the range is exactly one day.
    const DayRange day(storedInstantOfDay(skipped), storedInstantOfDay(skipped));
    const auto at = [&](int dayOfMonth, int hour, int minute) {
        return QDateTime(QDate(2019, 9, dayOfMonth), QTime(hour, minute), santiago);
    };
    EXPECT_TRUE(day.contains(at(8, 1, 0)));
    EXPECT_TRUE(day.contains(at(8, 23, 59)));
    EXPECT_FALSE(day.contains(at(7, 23, 59)));
    EXPECT_FALSE(day.contains(at(9, 0, 0)));
    // A picked day stored as an instant with a time of day (as older stores hold it) bounds the same day.
    EXPECT_TRUE(DayRange(at(8, 15, 0), at(8, 15, 0)).contains(at(8, 1, 0)));
}

// ---- the stored choice ----

class StoredRangeTest : public testing::Test {
protected:
    void SetUp() override { clear(); }
    void TearDown() override { clear(); }
    static void clear() { UserDefaults::clear(); }
    // Sets only the dates. The first test shows that the game bounds then read back as 1 and 9999.
    static StoredRange pageDefaults() {
        StoredRange defaults;
        defaults.startDate = local(1, 2);
        defaults.endDate = local(3, 4);
        return defaults;
    }
};

TEST_F(StoredRangeTest, NothingStoredGivesThePagesDefaults) {
    const StoredRange read = readStoredRange(pageDefaults());
    EXPECT_FALSE(read.on());
    EXPECT_EQ(read.by(), RangeBy::Nothing);
    EXPECT_EQ(read.startDate, local(1, 2));
    EXPECT_EQ(read.endDate, local(3, 4));
    EXPECT_EQ(read.startGame, 1);
    EXPECT_EQ(read.endGame, 9999);
}

TEST_F(StoredRangeTest, WrittenChoiceReadsBackWhole) {
    // A start game above the end game (25 to 1) is stored and read back unchanged.
    StoredRange written = range(1, 2, 25, 1);
    writeStoredRange(written);
    const StoredRange read = readStoredRange(pageDefaults());
    EXPECT_TRUE(read.on());
    EXPECT_EQ(read.by(), RangeBy::GameNumbers);
    EXPECT_EQ(read.startDate, written.startDate);
    EXPECT_EQ(read.endDate, written.endDate);
    EXPECT_EQ(read.startGame, 25);
    EXPECT_EQ(read.endGame, 1); // an end game of 1 stays 1
}

// Text where a date or number belongs is skipped, so each of those fields keeps the page's value.
// The radios integer 1 alone reads as a date range.
TEST_F(StoredRangeTest, ValuesOfAnotherKindKeepTheDefaults) {
    UserDefaults::setObject(QStringLiteral("RangeStartDate"), QStringLiteral("not a date"));
    UserDefaults::setObject(QStringLiteral("RangeEndGame"), QStringLiteral("many"));
    UserDefaults::setInteger(QStringLiteral("RangeRadioButtons"), 1);
    const StoredRange read = readStoredRange(pageDefaults());
    EXPECT_EQ(read.startDate, local(1, 2));
    EXPECT_EQ(read.endGame, 9999);
    EXPECT_EQ(read.by(), RangeBy::Dates);
}

} // namespace
