#pragma once

#include <QDateTime>
#include <QString>
#include <optional>

// The locale's medium date ("Jan 1, 1900" in English (United States)), in local time, no time part.
QString formatGameDate(const QDateTime& date);
// The date a game-date text denotes: local midnight of that day; nullopt when the text does not read.
std::optional<QDateTime> gameDateFromString(const QString& text);
// The display format (QDateTimeEdit's notation) that shows a date as formatGameDate writes it, for the
// date pickers of every page: one date format throughout the program.
QString gameDatePickerFormat();
// The day a stored instant stands for: the day its writer meant. Lines and games are compared as days
// through this one conversion, never as instants.
QDate dayOfGameDate(const QDateTime& date);
