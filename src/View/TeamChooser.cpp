/*
 * A popup of teams, each titled by the name format passed in and answering by index through the
 * inherited list, with item 0 as the placeholder.
 */
#include "TeamChooser.h"

#include "DisplayNames.h"

TeamChooser::TeamChooser(QComboBox* popup, const QString& placeholder) : PopupChoice(popup, placeholder) {}

void TeamChooser::fillTeams(const std::vector<TeamPtr>& teams, qint64 teamNameFormat) {
    fill(teams, [teamNameFormat](const Team& team) { return teamDisplayName(team, teamNameFormat); });
}

QString TeamChooser::idAt(int index) const {
    const TeamPtr team = at(index);
    return team ? team->ID : QString();
}

// A popup index is the list position plus one, because the placeholder holds item 0; the second
// team in the records gives 2.
int TeamChooser::indexOfID(const QString& teamID) const {
    for (size_t i = 0; i < records().size(); ++i)
        if (records()[i]->ID == teamID)
            return static_cast<int>(i) + 1;
    return 0;
}
