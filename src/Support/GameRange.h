#pragma once

#include <QDateTime>

// The range of games a page counts: off, by calendar days, or by game numbers. The stored choice is
// shared by the pages that offer a range ("RangeCheckBox", "RangeRadioButtons", "RangeStartDate",
// "RangeEndDate", "RangeStartGame", "RangeEndGame"), and one test decides what lies in it.

enum class RangeBy { Nothing, Dates, GameNumbers };

// The stored range choice, as the pages keep it in their fields.
struct StoredRange {
    qint64 checkBox = 0;   // "RangeCheckBox": 1 is on
    qint64 radios = 0;     // "RangeRadioButtons": 1 by dates, 2 by game numbers, anything else neither
    QDateTime startDate;   // "RangeStartDate": first day counted
    QDateTime endDate;     // "RangeEndDate": last day counted
    qint64 startGame = 1;  // "RangeStartGame"
    qint64 endGame = 9999; // "RangeEndGame"

    bool on() const { return checkBox == 1; }
    RangeBy by() const;
};

// The stored choice over the page's defaults: each key that holds a value of its kind overwrites its
// field; an absent key (or one holding something else, such as a date that does not read) keeps the
// default. Pass the dates the page's pickers show as the default dates.
StoredRange readStoredRange(const StoredRange& defaults);
// Writes the six keys in the order above: numbers as integers, the two dates as dates.
void writeStoredRange(const StoredRange& range);

// Whether a game lies on a game day (gameDay) from `first`'s day to `last`'s day, both inclusive. The two day
// boundaries are computed once; each test then compares one instant, so a test per line of a full season
// costs no calendar work.
class DayRange {
public:
    DayRange(const QDateTime& first, const QDateTime& last);
    bool contains(const QDateTime& instant) const;

private:
    qint64 m_start = 0; // first instant of the first day, milliseconds since the epoch
    qint64 m_end = 0;   // first instant after the last day
    bool m_valid = false;
};

// The whole range test: off passes everything; by dates, the game's day; by game numbers, the game's
// number between the two, both inclusive; on with neither kind chosen passes everything.
class RangeTest {
public:
    RangeTest() = default; // off
    RangeTest(RangeBy by, const QDateTime& startDate, const QDateTime& endDate, qint64 startGame,
              qint64 endGame);
    explicit RangeTest(const StoredRange& range);

    bool passes(const QDateTime& gameDate, qint64 gameNumber) const;

private:
    RangeBy m_by = RangeBy::Nothing;
    DayRange m_days{QDateTime(), QDateTime()};
    qint64 m_startGame = 1;
    qint64 m_endGame = 9999;
};
