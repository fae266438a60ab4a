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
                                {teamFullName(teamA), teamFullName(teamB), QStringLiteral("Cancel")}};
    switch (askUser(question)) {
    case 0:
        return teamA;
    case 1:
        return teamB;
    default:
        return QString();
    }
}
