// The team actions of the teams segment: add, update and delete a team of the chosen season.
#include "SeasonsViewController.h"

#include "Alerts.h"
#include "CountText.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <algorithm>

namespace {

bool hasLeague(const Season& season) {
    return season.AL != 0 || season.NL != 0 || season.Negro != 0;
}

bool hasDivision(const Season& season) {
    return season.east != 0 || season.west != 0 || season.central != 0;
}

qsizetype positionInLoadedTeams(const QString& teamID) {
    const auto found = std::find_if(loadedTeams.begin(), loadedTeams.end(),
                                    [&](const TeamPtr& team) { return team->ID == teamID; });
    return found == loadedTeams.end() ? -1 : found - loadedTeams.begin();
}

// By the record itself: a damaged store may hold two teams with one ID.
qsizetype positionOfLoadedTeam(const TeamPtr& team) {
    const auto found = std::find(loadedTeams.begin(), loadedTeams.end(), team);
    return found == loadedTeams.end() ? -1 : found - loadedTeams.begin();
}

} // namespace

// The league of the buttons that are on; when several are, the last of AL, NL, Negro wins.
QString SeasonsViewController::leagueFromButtons() const {
    QString league;
    if (isOn(ALButton))
        league = QStringLiteral("al");
    if (isOn(NLButton))
        league = QStringLiteral("nl");
    if (isOn(NegroButton))
        league = QStringLiteral("negro");
    return league;
}

// The division of the buttons that are on; when several are, the last of East, West, Central wins.
QString SeasonsViewController::divisionFromButtons() const {
    QString division;
    if (isOn(eastButton))
        division = QStringLiteral("east");
    if (isOn(westButton))
        division = QStringLiteral("west");
    if (isOn(centralButton))
        division = QStringLiteral("central");
    return division;
}

// Every check runs, so each label ends with the message of its group's last failed check and the
// focus rests in the last empty field.
bool SeasonsViewController::teamChecksFail() {
    groupingsBoxErrorLabel->hide();
    nameBoxErrorLabel->hide();
    bool failed = false;
    const bool groupingsChecked = seasonNameValue.size() >= 4 && theSeason;
    if (groupingsChecked && hasLeague(*theSeason) && leagueFromButtons().isEmpty()) {
        groupingsBoxErrorLabel->setText(QStringLiteral("Please select a League"));
        groupingsBoxErrorLabel->show();
        failed = true;
    }
    if (groupingsChecked && hasDivision(*theSeason) && divisionFromButtons().isEmpty()) {
        groupingsBoxErrorLabel->setText(QStringLiteral("Please select a Division"));
        groupingsBoxErrorLabel->show();
        failed = true;
    }
    const std::pair<QLineEdit*, const char*> required[] = {{teamNameField, "Please enter a Name"},
                                                           {teamCityField, "Please enter a City"},
                                                           {teamAbbrField, "Please enter an Abbreviation"}};
    for (const auto& [field, message] : required) {
        if (field->text().isEmpty()) {
            nameBoxErrorLabel->setText(QString::fromUtf8(message));
            nameBoxErrorLabel->show();
            field->setFocus();
            failed = true;
        }
    }
    return failed;
}

SeasonPtr SeasonsViewController::seasonOfTeamPopup() const {
    const SeasonPtr season = seasonChooser->chosen();
    return season && season == theSeason && season->ID == currentSeasonID ? season : nullptr;
}

void SeasonsViewController::addTeam() {
    // A team belongs to the season the popup names; a season loaded before is not a choice.
    const SeasonPtr season = seasonOfTeamPopup();
    if (!season) {
        groupingsBoxErrorLabel->hide();
        nameBoxErrorLabel->setText(QStringLiteral("Please choose a Season"));
        nameBoxErrorLabel->show();
        seasonPopupMenu->setFocus();
        return;
    }
    if (teamChecksFail())
        return;
    auto team = std::make_shared<Team>();
    team->name = teamNameField->text();
    team->city = teamCityField->text();
    team->abbr = teamAbbrField->text();
    team->stadium = teamStadiumField->text();
    if (const QString league = leagueFromButtons(); !league.isEmpty())
        team->league = league;
    if (const QString division = divisionFromButtons(); !division.isEmpty())
        team->division = division;
    else if (isOn(ALButton) || isOn(NLButton))
        team->division = QStringLiteral("empty");
    team->seasonID = season->ID;
    team->ID = newRecordID();

    loadedTeams.push_back(team);
    myDatabase.SaveTeamCD(team);
    teamsForSelectedSeason.push_back(team);
    reloadTeamsTable();

    for (QLineEdit* field : {teamCityField, teamNameField, teamAbbrField, teamStadiumField})
        field->clear();
    teamCityField->setFocus();
}

void SeasonsViewController::updateTeam() {
    if (selectedRowTeam < 0 || selectedRowTeam >= static_cast<int>(teamsForSelectedSeason.size()))
        return;
    const TeamPtr team = teamsForSelectedSeason[static_cast<size_t>(selectedRowTeam)];
    team->city = teamCityField->text();
    team->name = teamNameField->text();
    team->abbr = teamAbbrField->text();
    team->stadium = teamStadiumField->text();
    if (const QString league = leagueFromButtons(); !league.isEmpty())
        team->league = league;
    if (const QString division = divisionFromButtons(); !division.isEmpty())
        team->division = division;
    if (const qsizetype position = positionInLoadedTeams(team->ID); position >= 0)
        myDatabase.UpdateTeamCD(position);
    reloadTeamsTable();
    resetSeasonsPage();
}

// "the team Cleveland Indians and its 25 players, 3000 hitting lines and 1200 pitching lines": the
// question names everything the delete takes with the team.
QString SeasonsViewController::teamWithWhatGoesWithIt(const Team& team) {
    const RecordsGoingWith along = myDatabase.RecordsGoingWithTeamCD(team.ID);
    return withWhatGoesAlong(
        QStringLiteral("the team ") + team.city + QLatin1Char(' ') + team.name, QStringLiteral("its"),
        {{along.players, QStringLiteral("player"), QStringLiteral("players")},
         {along.hittingLines, QStringLiteral("hitting line"), QStringLiteral("hitting lines")},
         {along.pitchingLines, QStringLiteral("pitching line"), QStringLiteral("pitching lines")}});
}

void SeasonsViewController::deleteTeam() {
    if (selectedRowTeam < 0 || selectedRowTeam >= static_cast<int>(teamsForSelectedSeason.size()))
        return;
    const TeamPtr team = teamsForSelectedSeason[static_cast<size_t>(selectedRowTeam)];
    if (!confirmDelete(teamWithWhatGoesWithIt(*team)))
        return;
    const QString teamID = team->ID;
    if (const qsizetype position = positionOfLoadedTeam(team); position >= 0) {
        myDatabase.DeleteTeamCD(team);
        if (position < static_cast<qsizetype>(teamsCD.size()))
            teamsCD.erase(teamsCD.begin() + position);
        myDatabase.DeletePlayersCD(teamID, QStringLiteral("Team"));
        loadedTeams.erase(loadedTeams.begin() + position);
    }
    teamsForSelectedSeason.erase(teamsForSelectedSeason.begin() + selectedRowTeam);
    reloadTeamsTable();
    resetSeasonsPage();
}
