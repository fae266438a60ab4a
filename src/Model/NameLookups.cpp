#include "NameLookups.h"

#include "AppState.h"
#include "UserPrompts.h"

QString teamFullName(const QString& teamID) {
    for (const TeamPtr& team : loadedTeams) {
        if (team->ID == teamID)
            return team->city + QStringLiteral(" ") + team->name;
    }
    return QStringLiteral("Not Found");
}

QString askHomeTeam(const QString& teamA, const QString& teamB) {
    const UserQuestion question{QStringLiteral("Warning"),
                                QStringLiteral("Please assign a home team"),
                                {teamFullName(teamA), teamFullName(teamB)}};
    return askUser(question) == 0 ? teamA : teamB;
}
