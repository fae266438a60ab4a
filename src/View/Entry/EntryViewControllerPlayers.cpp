// Adding a player to the chosen team, and the rules that keep a pitching line's decision boxes
// consistent.
#include "EntryViewController.h"

#include "DisplayNames.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>

// ---- new players ----

void EntryViewController::controlTextDidChange(QObject* sender) {
    if (qobject_cast<QLineEdit*>(sender) == nullptr)
        return;
    QString firstName;
    QString lastName;
    if (sender == firstNameTextField || sender == lastNameTextField) {
        firstName = firstNameTextField->text();
        lastName = lastNameTextField->text();
    }
    const bool duplicate = isDuplicatePlayer(firstName, lastName);
    addPlayerButton->setEnabled(!duplicate);
    showMessage(duplicate ? QStringLiteral("Duplicate player") : QString());
}

bool EntryViewController::isDuplicatePlayer(const QString& firstName, const QString& lastName) const {
    // The players the two popups offer; a name is a duplicate only when one player carries both parts.
    std::vector<PlayerPtr> listed = hittersForSelectedTeam;
    listed.insert(listed.end(), pitchersForSelectedTeam.begin(), pitchersForSelectedTeam.end());
    return hasPlayerNamed(listed, firstName, lastName);
}

void EntryViewController::AddPlayerButtonPressed() {
    // A refused player keeps the names typed, so the user can mend them.
    if (addPlayer())
        setEntryState(QStringLiteral("AddPlayer"));
}

bool EntryViewController::addPlayer() {
    showNextStepDots(QStringLiteral("FirstName"));
    showNextStepDots(QStringLiteral("LastName"));
    const QString firstName = firstNameTextField->text();
    const QString lastName = lastNameTextField->text();
    if (lastName.isEmpty()) {
        showMessage(QStringLiteral("Player needs a last name"));
        lastNameTextField->setFocus();
    }
    if (firstName.isEmpty()) {
        showMessage(QStringLiteral("Player needs a first name"));
        firstNameTextField->setFocus();
        return false;
    }
    if (lastName.isEmpty())
        return false;
    // The disabled button is not the only way here: Return in a name field adds too.
    if (isDuplicatePlayer(firstName, lastName)) {
        showMessage(QStringLiteral("Duplicate player"));
        addPlayerButton->setEnabled(false);
        return false;
    }

    auto player = std::make_shared<Player>();
    player->ID = newRecordID();
    player->firstName = firstName;
    player->lastName = lastName;
    player->pitcher = pitcherCheckbox->isChecked() ? 1 : 0;
    player->active = 1;
    player->teamID = currentTeamID;
    player->seasonID = currentSeasonID;
    loadedPlayers.push_back(player);
    myDatabase.SavePlayerCD(player);
    std::vector<PlayerPtr>& list = player->pitcher == 1 ? pitchersForSelectedTeam : hittersForSelectedTeam;
    list.push_back(player);
    sortPlayersByLastName(list);
    clearNewPlayerFields();
    firstNameTextField->setFocus();
    if (player->pitcher == 1)
        fillPitchersPopup();
    else
        fillHittersPopup();
    return true;
}

// ---- decision boxes ----

QCheckBox* EntryViewController::decisionCheckbox(DecisionBox box) const {
    switch (box) {
    case DecisionBox::Win:
        return winCheckbox;
    case DecisionBox::Loss:
        return lossCheckbox;
    case DecisionBox::Hold:
        return holdCheckbox;
    case DecisionBox::Save:
        return saveCheckbox;
    case DecisionBox::BlownSave:
        return blownSaveCheckbox;
    case DecisionBox::GameStarted:
        return gameStartedCheckbox;
    case DecisionBox::CompleteGame:
        return completeGameCheckbox;
    case DecisionBox::Shutout:
        return shutoutCheckbox;
    }
    return nullptr;
}

void EntryViewController::applyDecisionRules(QAbstractButton* sender) {
    // Other boxes only go off; the clicked one keeps the state its click gave it.
    const std::optional<DecisionBox> clicked = decisionBoxForTitle(sender->text());
    if (!clicked)
        return;
    for (DecisionBox box : boxesSwitchedOffBy(*clicked))
        if (QCheckBox* other = decisionCheckbox(box))
            other->setChecked(false);
}

void EntryViewController::WinLossCheckboxes(QAbstractButton* sender) {
    applyDecisionRules(sender);
}

void EntryViewController::HoldSaveCheckboxes(QAbstractButton* sender) {
    applyDecisionRules(sender);
}

void EntryViewController::StarterCheckboxes(QAbstractButton* sender) {
    applyDecisionRules(sender);
}
