/*
 * Reads and writes the pages' shared range choice through UserDefaults and turns it into a
 * RangeTest applied to each game. A RangeTest built from a stored range ignores the radio choice
 * unless the check box is 1. By dates it asks a DayRange, which turns both end days into instants
 * once, through GameDate's zone at that moment.
 */
#include "GameRange.h"

#include "GameDate.h"
#include "UserDefaults.h"

namespace {

const QString rangeCheckBoxKey = QStringLiteral("RangeCheckBox");
const QString rangeRadioButtonsKey = QStringLiteral("RangeRadioButtons");
const QString rangeStartDateKey = QStringLiteral("RangeStartDate");
const QString rangeEndDateKey = QStringLiteral("RangeEndDate");
const QString rangeStartGameKey = QStringLiteral("RangeStartGame");
const QString rangeEndGameKey = QStringLiteral("RangeEndGame");

// Only a stored value that converts to a valid QDateTime replaces the field; an absent key or one
// that does not convert leaves the page's default.
void readDate(const QString& key, QDateTime& field) {
    if (!UserDefaults::contains(key))
        return;
    const QDateTime date = UserDefaults::object(key).toDateTime();
    if (date.isValid())
        field = date;
}

// The instant that stores the game day `days` after the game day of `date`.
QDateTime startOfGameDay(const QDateTime& date, qint64 days) {
    // An invalid date gives an invalid day and so an invalid instant, which DayRange takes as no
    // range.
    return storedInstantOfDay(gameDay(date).addDays(days));
}

} // namespace

RangeBy StoredRange::by() const {
    if (radios == 1)
        return RangeBy::Dates;
    if (radios == 2)
        return RangeBy::GameNumbers;
    return RangeBy::Nothing;
}

StoredRange readStoredRange(const StoredRange& defaults) {
    StoredRange range = defaults;
    UserDefaults::readInto(range.checkBox, UserDefaults::storedInteger(rangeCheckBoxKey));
    UserDefaults::readInto(range.radios, UserDefaults::storedInteger(rangeRadioButtonsKey));
    readDate(rangeStartDateKey, range.startDate);
    readDate(rangeEndDateKey, range.endDate);
    UserDefaults::readInto(range.startGame, UserDefaults::storedInteger(rangeStartGameKey));
    UserDefaults::readInto(range.endGame, UserDefaults::storedInteger(rangeEndGameKey));
    return range;
}

void writeStoredRange(const StoredRange& range) {
    UserDefaults::setInteger(rangeCheckBoxKey, range.checkBox);
    UserDefaults::setInteger(rangeRadioButtonsKey, range.radios);
    UserDefaults::setObject(rangeStartDateKey, range.startDate);
    UserDefaults::setObject(rangeEndDateKey, range.endDate);
    UserDefaults::setInteger(rangeStartGameKey, range.startGame);
    UserDefaults::setInteger(rangeEndGameKey, range.endGame);
}

// Half-open bounds: the end is the first instant of the day after last's, so a game at any hour of
// last's day passes. With first on a later day than last, start is not before end and nothing
// passes. With an invalid date m_valid stays false and nothing passes. A later setGameDateZone
// does not move these bounds.
DayRange::DayRange(const QDateTime& first, const QDateTime& last) {
    if (!first.isValid() || !last.isValid())
        return;
    const QDateTime start = startOfGameDay(first, 0);
    const QDateTime end = startOfGameDay(last, 1);
    m_valid = start.isValid() && end.isValid();
    m_start = start.toMSecsSinceEpoch();
    m_end = end.toMSecsSinceEpoch();
}

bool DayRange::contains(const QDateTime& instant) const {
    if (!m_valid || !instant.isValid())
        return false;
    const qint64 at = instant.toMSecsSinceEpoch();
    return m_start <= at && at < m_end;
}

RangeTest::RangeTest(RangeBy by, const QDateTime& startDate, const QDateTime& endDate, qint64 startGame,
                     qint64 endGame)
    : m_by(by), m_days(startDate, endDate), m_startGame(startGame), m_endGame(endGame) {}

// A check box other than 1 makes the test pass every game, whatever radios holds.
RangeTest::RangeTest(const StoredRange& range)
    : RangeTest(range.on() ? range.by() : RangeBy::Nothing, range.startDate, range.endDate, range.startGame,
                range.endGame) {}

bool RangeTest::passes(const QDateTime& gameDate, qint64 gameNumber) const {
    switch (m_by) {
    case RangeBy::Dates:
        return m_days.contains(gameDate);
    case RangeBy::GameNumbers:
        // With startGame above endGame, no number passes.
        return m_startGame <= gameNumber && gameNumber <= m_endGame;
    case RangeBy::Nothing:
        break;
    }
    return true;
}
