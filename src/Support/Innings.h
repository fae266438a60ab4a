#pragma once

#include <QString>

// Innings are kept as W.T: W whole innings and T thirds (6.2 is six and two-thirds).

// The shortest decimal text that reproduces the float, whole values with ".0" (7 -> "7.0").
QString shortestFloatText(float value);
// "6⅓", "⅔", "2½", "0"...
QString inningsText(float innings);
// Adds a line's innings text onto the running total's text, carrying thirds into whole innings.
// A line whose thirds digit is above 2 is bad data: it prints "Can't have number bigger than 2",
// is left out of the sum, and the total comes back unchanged.
float addInnings(const QString& lineInnings, const QString& runningTotal);
