#pragma once

#include <QDate>
#include <QDateTime>
#include <QString>
#include <QTimeZone>
#include <optional>

// A game's date is a day. The store keeps instants, so the day is read and written in one zone for the
// whole process: the zone the open store's game dates are written in, or the machine's own zone until a
// store sets it. Every day the program shows, tests or writes goes through these two conversions, so a
// store reads the same days in every time zone.

// The calendar day of a stored instant in the game-date zone; an invalid date for an invalid instant.
QDate gameDay(const QDateTime& stored);
// The instant that stores a day: the day's first moment in the game-date zone (not midnight where the
// clocks skip it); an invalid instant for an invalid day.
QDateTime storedInstantOfDay(QDate day);

// Game dates from now on are read and written in `zone` (an invalid zone is ignored). Thread-safe.
void setGameDateZone(const QTimeZone& zone);
// Back to following the machine's own zone, as before any store was opened.
void followMachineGameDateZone();
// The zone set for game dates; the machine's zone when none is set.
QTimeZone gameDateZone();

// The locale's medium date ("Jan 1, 1900" in English (United States)) of the game's day, no time part.
QString formatGameDate(const QDateTime& date);
// The display format (QDateTimeEdit's notation) that shows a date as formatGameDate writes it, for the
// date pickers of every page: one date format throughout the program.
QString gameDatePickerFormat();
