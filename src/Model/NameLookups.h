#pragma once

#include "Team.h"

#include <QString>
#include <vector>

// Lookups of team names, and the question that settles which team of a new game plays at home. Main
// thread only: they may ask the user (through UserPrompts). A page passes the teams it loaded itself;
// the forms without a list read loadedTeams, which another page may have replaced.

// The city, one blank and the name of the first team of `teams` with exactly this ID; "Not Found"
// otherwise.
QString teamFullName(const std::vector<TeamPtr>& teams, const QString& teamID);
QString teamFullName(const QString& teamID);

// Asks which of the two teams plays at home, with a last button "Cancel": the first button gives teamA,
// the second teamB, and any other answer (Cancel, Escape, no answer) an empty text, so the caller
// records nothing. The buttons name the teams as found in `teams`.
QString askHomeTeam(const std::vector<TeamPtr>& teams, const QString& teamA, const QString& teamB);
QString askHomeTeam(const QString& teamA, const QString& teamB);
