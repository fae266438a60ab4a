// Player editing: change marking of the name fields and check boxes, and adding, updating and deleting
// a player of the chosen team.
#include "TeamsViewController.h"

#include "Alerts.h"
#include "CountText.h"
#include "DisplayNames.h"
#include "GameBookkeeping.h"
#include "PageTable.h"
#include "TeamsRoster.h"
#include "TextOrder.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <algorithm>
#include <iterator>

namespace {

qint64 stateOf(const QCheckBox* box) {
    return box->isChecked() ? 1 : 0;
}

template <class List, class Item> void eraseFirst(List& list, const Item& item) {
    const auto found = std::find(list.begin(), list.end(), item);
    if (found != list.end())
        list.erase(found);
}

// A game that named the deleted player as its winning or losing pitcher names no one until a
// remaining line with a decision names its pitcher again.
void dropPitcherOfRecord(const QString& playerID, const QSet<QString>& gameIDs) {
    for (const GamePtr& game : loadedGames) {
        if (!gameIDs.contains(game->ID))
            continue;
        if (game->wPitcherID == playerID)
            game->wPitcherID = kUndefined;
        if (game->lPitcherID == playerID)
            game->lPitcherID = kUndefined;
    }
}

} // namespace

// ---- change marking ----

bool TeamsViewController::namesAreRemembered() const {
    return plainTextEqual(firstNameField->text(), firstNameValue) &&
           plainTextEqual(lastNameField->text(), lastNameValue);
}

bool TeamsViewController::namesAreTakenBesides(const PlayerPtr& edited) const {
    std::vector<PlayerPtr> others;
    std::copy_if(playersForSelectedTeam.begin(), playersForSelectedTeam.end(), std::back_inserter(others),
                 [&edited](const PlayerPtr& player) { return player != edited; });
    // Only one player with both names makes a duplicate.
    return hasPlayerNamed(others, firstNameField->text(), lastNameField->text());
}

void TeamsViewController::controlTextDidChange(QObject* sender) {
    if (qobject_cast<const QLineEdit*>(sender) == nullptr)
        return;
    updateDot->hide();
    updateButton->setEnabled(false);
    const bool adding = selectedRowPlayer < 0;
    // A change to the name of another player of the team cannot be kept, as it cannot be added; the
    // label says why the button is off.
    const bool duplicate =
        (adding || !namesAreRemembered()) && namesAreTakenBesides(adding ? nullptr : selectedPlayer());
    duplicateNameLabel->setVisible(duplicate);
    if (adding) {
        addButton->setEnabled(chosenTeam && !duplicate);
        return;
    }
    if (!namesAreRemembered()) {
        updateDot->show();
        updateButton->setEnabled(!duplicate);
    }
}

void TeamsViewController::CheckboxClicked(QAbstractButton* sender) {
    updateDot->hide();
    updateButton->setEnabled(false);
    const auto* box = qobject_cast<const QCheckBox*>(sender);
    if (box == nullptr || selectedRowPlayer < 0)
        return;
    // Each click judges only the box that was clicked.
    const bool activeChanged =
        box->text().contains(QStringLiteral("Active")) && stateOf(box) != initialActiveButtonState;
    const bool pitcherChanged =
        box->text().contains(QStringLiteral("Pitcher")) && stateOf(box) != initialPitcherButtonState;
    if (activeChanged || pitcherChanged) {
        updateDot->show();
        updateButton->setEnabled(true);
    }
}

// ---- actions ----

void TeamsViewController::addButtonClicked() {
    addTeamPlayer();
}

void TeamsViewController::updateButtonClicked() {
    updateTeamPlayer();
}

void TeamsViewController::deleteButtonClicked() {
    deleteTeamPlayer();
}

// Shows what is missing; the focus goes to the first-name field when both names are.
bool TeamsViewController::nameChecksFail(const PlayerPtr& edited, QPushButton* button) {
    firstNameErrorLabel->hide();
    lastNameErrorLabel->hide();
    duplicateNameLabel->hide();
    const bool lastMissing = lastNameField->text().isEmpty();
    const bool firstMissing = firstNameField->text().isEmpty();
    if (lastMissing) {
        lastNameErrorLabel->show();
        lastNameField->setFocus();
    }
    if (firstMissing) {
        firstNameErrorLabel->show();
        firstNameField->setFocus();
    }
    if (lastMissing || firstMissing)
        return true;
    // The button is off for a duplicate, but the action may be reached with it on a stale state.
    if (namesAreTakenBesides(edited)) {
        button->setEnabled(false);
        duplicateNameLabel->show();
        return true;
    }
    return false;
}

bool TeamsViewController::addChecksFail() {
    return nameChecksFail(nullptr, addButton) || !chosenTeam;
}

void TeamsViewController::finishRowAction() {
    // First, so the focus never passes through the buttons as they go off.
    playerTable->setFocus();
    resetTeamsPage();
    seasonPopup->setEnabled(true);
    teamPopup->setEnabled(true);
}

void TeamsViewController::addTeamPlayer() {
    if (addChecksFail())
        return;
    auto player = std::make_shared<Player>();
    player->firstName = firstNameField->text();
    player->lastName = lastNameField->text();
    player->pitcher = stateOf(pitcherCheckBox);
    player->active = stateOf(activeCheckBox);
    // The team the table shows, not the app-wide selection another page may have moved.
    player->teamID = chosenTeam->ID;
    player->seasonID = chosenTeam->seasonID;
    player->ID = newRecordID();

    loadedPlayers.push_back(player);
    myDatabase.SavePlayerCD(player);
    playersForSelectedTeam.push_back(player);
    reloadPlayerTable();

    firstNameField->clear();
    lastNameField->clear();
    firstNameField->setFocus();
}

void TeamsViewController::updateTeamPlayer() {
    const PlayerPtr player = selectedPlayer();
    if (!player || nameChecksFail(player, updateButton))
        return;
    player->firstName = firstNameField->text();
    player->lastName = lastNameField->text();
    player->pitcher = stateOf(pitcherCheckBox);
    player->active = stateOf(activeCheckBox);

    bool written = false;
    for (qsizetype position = 0; position < static_cast<qsizetype>(loadedPlayers.size()); ++position) {
        if (loadedPlayers[static_cast<size_t>(position)]->ID != player->ID)
            continue;
        loadedPlayers[static_cast<size_t>(position)] = player;
        myDatabase.updatePlayerCD(position);
        written = true;
    }
    if (written) {
        reloadPlayerTable();
        finishRowAction();
    }
    updateDot->hide();
}

// "the player John Smith and their 150 hitting lines and 150 box-score rows": the question names
// everything the delete takes with the player.
QString TeamsViewController::playerWithWhatGoesWithIt(const Player& player) {
    const RecordsGoingWith along = myDatabase.RecordsGoingWithPlayerCD(player.ID);
    return withWhatGoesAlong(
        QStringLiteral("the player ") + rosterPlayerName(player, nameFormat), QStringLiteral("their"),
        {{along.hittingLines, QStringLiteral("hitting line"), QStringLiteral("hitting lines")},
         {along.pitchingLines, QStringLiteral("pitching line"), QStringLiteral("pitching lines")},
         {along.boxScoreRows, QStringLiteral("box-score row"), QStringLiteral("box-score rows")}});
}

void TeamsViewController::deleteTeamPlayer() {
    const PlayerPtr player = selectedPlayer();
    if (!player || !confirmDelete(playerWithWhatGoesWithIt(*player)))
        return;
    const QString playerID = player->ID;
    // Read before the lines go: the games they belonged to are settled afterwards.
    const QSet<QString> gameIDs = myDatabase.RetrievePlayerGameIDsCD(playerID);

    const std::vector<PlayerPtr> playersAtStart = loadedPlayers;
    // This player only: in a damaged store another player may hold the same ID.
    for (const PlayerPtr& entry : playersAtStart) {
        if ((entry == player || (player->row && entry->row == player->row)) &&
            std::find(loadedPlayers.begin(), loadedPlayers.end(), entry) != loadedPlayers.end())
            removePlayerEverywhere(entry);
    }
    // A player loaded under another team's list only (none normally) still leaves this table.
    eraseFirst(playersForSelectedTeam, player);

    settleGamesOfDeletedPlayer(playerID, player->seasonID, gameIDs);
    // The deleted player's names and flags do not stay behind as if he could still be edited.
    clearPlayerFields();
    finishRowAction();
    reloadPlayerTable();
    updateDot->hide();
}

void TeamsViewController::removePlayerEverywhere(const PlayerPtr& player) {
    const auto position =
        std::find(loadedPlayers.begin(), loadedPlayers.end(), player) - loadedPlayers.begin();
    myDatabase.DeletePlayerCD(player);
    // The row list runs parallel to loadedPlayers; the player's own row is the one to drop.
    if (position < static_cast<qsizetype>(playersCD.size()) &&
        (!player->row || playersCD[static_cast<size_t>(position)] == player->row))
        playersCD.erase(playersCD.begin() + position);
    else
        eraseFirst(playersCD, player->row);
    RemovePlayerGameData(player->ID);
    loadedPlayers.erase(loadedPlayers.begin() + position);
    eraseFirst(playersForSelectedTeam, player);
    // Saves after each row it deletes, so with box-score rows the deletions above are saved too.
    myDatabase.RemovePlayerBoxScoresCD(player->ID);
}

// The games the player's lines belonged to are derived again from the lines left, and a game left
// without lines is removed, as after any deletion of lines. The derivation reads the loaded lists, so
// they are loaded afresh for the player's season, without the deleted lines; the season shown on
// the page stays the current one.
void TeamsViewController::settleGamesOfDeletedPlayer(const QString& playerID, const QString& seasonID,
                                                     const QSet<QString>& gameIDs) {
    if (gameIDs.isEmpty())
        return;
    const QString shownSeasonID = currentSeasonID;
    currentSeasonID = seasonID;
    myDatabase.RetrieveGamesCD(QStringLiteral("Season"));
    myDatabase.RetrieveHittingGamesCD(QStringLiteral("Season"), false);
    myDatabase.RetrievePitchingGamesCD(QStringLiteral("Season"), false);
    dropPitcherOfRecord(playerID, gameIDs);
    // Only his games are settled here; games another page marked stay marked for that page.
    const QSet<QString> markedElsewhere = changedGameIDs - gameIDs;
    changedGameIDs = gameIDs;
    updateChangedGames();
    changedGameIDs = markedElsewhere;
    currentSeasonID = shownSeasonID;
}
