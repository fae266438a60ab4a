#pragma once

#include "PopupChoice.h"
#include "Team.h"

// The team popup the pages share: the placeholder "Team", then the teams titled by the "TeamNameFormat"
// preference (city and name, city, or name), resolved by popup index (0 is no team).
class TeamChooser : public PopupChoice<Team> {
public:
    explicit TeamChooser(QComboBox* popup, const QString& placeholder = QStringLiteral("Team"));

    // The teams in the list's order; the caller narrows the list first where the page filters it.
    void fillTeams(const std::vector<TeamPtr>& teams, qint64 teamNameFormat);

    // The ID of the team item `index` stands for; empty for the placeholder and past the list.
    QString idAt(int index) const;
    // The item of the first listed team with this ID; 0 when none has it.
    int indexOfID(const QString& teamID) const;
};
