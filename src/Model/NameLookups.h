#pragma once

#include <QString>

// Lookups of team names in the loaded teams, and the question that settles which team of a new game
// plays at home. Main thread only: they read loadedTeams and may ask the user (through UserPrompts).

// The city, one blank and the name of the first loaded team with exactly this ID; "Not Found" otherwise.
QString teamFullName(const QString& teamID);

// Asks which of the two teams plays at home, with a last button "Cancel": the first button gives teamA,
// the second teamB, and any other answer (Cancel, Escape, no answer) an empty text, so the caller
// records nothing.
QString askHomeTeam(const QString& teamA, const QString& teamB);
