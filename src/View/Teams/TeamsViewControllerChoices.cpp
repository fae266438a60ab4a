// The season and team popups, the player table and what choosing a row or a column does to the page.
#include "TeamsViewController.h"

#include "DisplayNames.h"
#include "PageTable.h"
#include "TeamsRoster.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <algorithm>

// ---- season popup ----

void TeamsViewController::seasonPopupButton(int index) {
    clearPlayerFields();
    firstNameErrorLabel->hide();
    lastNameErrorLabel->hide();
    duplicateNameLabel->hide();
    setActionButtons(false, false, false);
    playersForSelectedTeam.clear();
    chosenTeam.reset();
    dropRowChoice();
    reloadPlayerTable();
    // No team is chosen now, so there is no one to edit until there is.
    enablePlayerFields(false);
    // By the item's place, not its title: a season named "Season" is a season like any other.
    if (index > 0) {
        storedSeason.index = index;
        loadSeason(seasonChooser->at(index));
    } else {
        teamPopup->setEnabled(false);
    }
}

void TeamsViewController::loadSeason(const SeasonPtr& season) {
    if (!season)
        return;
    currentSeasonID = season->ID;
    teamPopup->setEnabled(true);
    fillTeamPopup();
}

// ---- team popup ----

void TeamsViewController::fillTeamPopup() {
    myDatabase.RetrieveTeamsCD(QStringLiteral("Season"));
    teamChooser->fillTeams(loadedTeams, teamNameFormat);
    chosenTeam.reset();
}

void TeamsViewController::teamPopupButton(int index) {
    enablePlayerFields(false);
    setActionButtons(false, false, false);
    dropRowChoice();
    // By the item's place, not its title: two teams shown with the same text stay two choices.
    chosenTeam = teamChooser->at(index);
    if (!chosenTeam) {
        playersForSelectedTeam.clear();
        reloadPlayerTable();
        return;
    }
    currentTeamID = chosenTeam->ID;
    enablePlayerFields(true);
    setActionButtons(false, true, false);
    clearPlayerFields();
    loadPlayersForTeam(currentTeamID);
    reloadPlayerTable();
}

void TeamsViewController::loadPlayersForTeam(const QString& teamID) {
    playersForSelectedTeam.clear();
    sortMarkColumn = -1;
    for (const PlayerPtr& player : loadedPlayers)
        if (player->teamID == teamID)
            playersForSelectedTeam.push_back(player);
}

// ---- table ----

int TeamsViewController::numberOfRowsInTableView() const {
    return static_cast<int>(playersForSelectedTeam.size());
}

void TeamsViewController::reloadPlayerTable() {
    const int rows = numberOfRowsInTableView();
    playerTable->setRowCountSilently(rows);
    for (int row = 0; row < rows; ++row)
        fillPlayerRow(row, *playersForSelectedTeam[static_cast<size_t>(row)]);
    if (playersForSelectedTeam.empty() || !playersFollowColumn(playersForSelectedTeam, sortMarkColumn))
        sortMarkColumn = -1;
    playerTable->markSortColumn(sortMarkColumn);
}

void TeamsViewController::fillPlayerRow(int row, const Player& player) {
    playerTable->setTextCell(row, QStringLiteral("nameID"), rosterPlayerName(player, nameFormat));
    // The marks show only for the flag value 1.
    playerTable->setMarkCell(row, QStringLiteral("pitcherID"), player.pitcher == 1);
    playerTable->setMarkCell(row, QStringLiteral("activeID"), player.active == 1);
}

void TeamsViewController::dropRowChoice() {
    playerTable->clearSelectionSilently();
    selectedRowPlayer = -1;
    // A change to a row no longer chosen can no longer be kept.
    updateDot->hide();
}

PlayerPtr TeamsViewController::selectedPlayer() const {
    if (selectedRowPlayer < 0 || selectedRowPlayer >= static_cast<int>(playersForSelectedTeam.size()))
        return nullptr;
    return playersForSelectedTeam[static_cast<size_t>(selectedRowPlayer)];
}

void TeamsViewController::showPlayerInFields(const Player& player) {
    firstNameField->setText(player.firstName);
    lastNameField->setText(player.lastName);
    // Any flag but 0 reads as on, so an Update without a click never turns a player's flag off.
    pitcherCheckBox->setChecked(player.pitcher != 0);
    activeCheckBox->setChecked(player.active != 0);
}

void TeamsViewController::tableViewSelectionDidChange(int row, int column) {
    selectedRowPlayer = row;
    selectedColPlayer = column;
    firstNameErrorLabel->hide();
    lastNameErrorLabel->hide();
    duplicateNameLabel->hide();
    // The fields are remembered afresh below, so nothing differs from them.
    updateDot->hide();
    if (const PlayerPtr player = selectedPlayer()) {
        enablePlayerFields(true);
        setActionButtons(false, false, true);
        showPlayerInFields(*player);
        firstNameField->setFocus();
        rememberPlayerFields();
    } else if (row < 0 && chosenTeam) {
        // Without a chosen team there is no team to add to: the page stays as it is.
        enablePlayerFields(true);
        setActionButtons(false, true, false);
        clearPlayerFields();
        rememberPlayerFields();
    }
    if (column >= 0) {
        sortPlayersByColumn();
        reloadPlayerTable();
    }
}

// ---- column sort ----

bool TeamsViewController::comparePlayersByColumn(const PlayerPtr& a, const PlayerPtr& b) const {
    return playerGoesBefore(*a, *b, selectedColPlayer);
}

void TeamsViewController::sortPlayersByColumn() {
    std::stable_sort(playersForSelectedTeam.begin(), playersForSelectedTeam.end(),
                     [this](const PlayerPtr& a, const PlayerPtr& b) { return comparePlayersByColumn(a, b); });
    sortMarkColumn = selectedColPlayer;
}
