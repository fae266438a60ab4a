/*
 * Builds team display names from a team list and asks the user which of two teams plays at home,
 * with overloads that fall back to the shared loadedTeams.
 */
#include "NameLookups.h"

#include "AppState.h"
#include "UserPrompts.h"

QString teamFullName(const std::vector<TeamPtr>& teams, const QString& teamID) {
    for (const TeamPtr& team : teams) {
        // Null entries in the list are skipped rather than dereferenced.
        if (team && team->ID == teamID)
            return team->city + QStringLiteral(" ") + team->name;
    }
    return QStringLiteral("Not Found");
}

QString teamFullName(const QString& teamID) {
    return teamFullName(loadedTeams, teamID);
}

// Reads loadedTeams at call time, so the buttons name the teams of whatever list is loaded then.
QString askHomeTeam(const QString& teamA, const QString& teamB) {
    return askHomeTeam(loadedTeams, teamA, teamB);
}

QString askHomeTeam(const std::vector<TeamPtr>& teams, const QString& teamA, const QString& teamB) {
    const UserQuestion question{
        QStringLiteral("Warning"),
        QStringLiteral("Please assign a home team"),
        {teamFullName(teams, teamA), teamFullName(teams, teamB), QStringLiteral("Cancel")}};
    switch (askUser(question)) {
    case 0:
        return teamA;
    case 1:
        return teamB;
    default:
        return QString();
    }
}
