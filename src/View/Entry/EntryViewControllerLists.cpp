// The lists behind the player popups and the scheduled-game popups. Every popup is filled from its
// list, item k + 1 standing for entry k, so a choice is always resolved by its index.
#include "EntryViewController.h"

#include "AppState.h"
#include "DisplayNames.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <utility>

namespace {

// Item 0 is the placeholder and player k sits at item k + 1; the popup is left on the placeholder.
void fillPlayerPopup(QComboBox* popup, const QString& placeholder, const std::vector<PlayerPtr>& players,
                     qint64 nameFormat) {
    popup->clear();
    popup->addItem(placeholder);
    for (const PlayerPtr& player : players)
        popup->addItem(playerDisplayName(*player, nameFormat));
    popup->setCurrentIndex(0);
}

} // namespace

void EntryViewController::buildHittersList() {
    // The checkbox states are read only at build time; toggling a box changes nothing until a list
    // is rebuilt.
    hittersForSelectedTeam = hittersList(loadedPlayers, includePitchersCheckBox->isChecked(),
                                         includeInactivePlayersCheckBox->isChecked());
    fillHittersPopup();
}

void EntryViewController::buildPitchersList() {
    pitchersForSelectedTeam = pitchersList(loadedPlayers, includeInactivePlayersCheckBox->isChecked());
    fillPitchersPopup();
}

void EntryViewController::fillHittersPopup() {
    fillPlayerPopup(hittersPopup, QStringLiteral("Hitter"), hittersForSelectedTeam, nameFormat);
    // Reset because a refill leaves the popup on its placeholder; otherwise a kept index would
    // name a different player in the new list.
    selectedHitter = 0;
}

void EntryViewController::fillPitchersPopup() {
    fillPlayerPopup(pitchersPopup, QStringLiteral("Pitcher"), pitchersForSelectedTeam, nameFormat);
    selectedPitcher = 0;
}

// ---- scheduled games ----

void EntryViewController::buildScheduleLists() {
    // The leading :: calls the free function of the same name, not this member.
    scheduledGames = ::buildScheduleLists(loadedGames);
    teamGameNumbers.clear();
    teamGameDates.clear();
    // The number and date lists stay parallel to scheduledGames: entry k of each is the same game,
    // shown as item k + 1 of its popup.
    for (const ScheduledGameChoice& choice : scheduledGames) {
        teamGameNumbers.append(choice.numberText);
        teamGameDates.append(choice.dateText);
    }
}

void EntryViewController::forgetScheduledGames() {
    scheduledGames.clear();
    teamGameNumbers.clear();
    teamGameDates.clear();
    for (auto [popup, placeholder] : {std::pair{gameNumberPopup, QStringLiteral("Game Number")},
                                      std::pair{gameDatePopup, QStringLiteral("Date")}}) {
        popup->clear();
        popup->addItem(placeholder);
    }
    opponentTextField->clear();
}

void EntryViewController::fillGameDatePopup() {
    gameDatePopup->clear();
    gameDatePopup->addItem(QStringLiteral("Date"));
    gameDatePopup->addItems(teamGameDates);
    gameDatePopup->setCurrentIndex(0);
    // An empty list leaves the popup's enabled state as it was; only a non-empty list turns it on.
    if (!teamGameDates.isEmpty())
        gameDatePopup->setEnabled(true);
    setSelectedDate(QDateTime::currentDateTime());
}

void EntryViewController::fillGameNumberPopup() {
    gameNumberPopup->clear();
    gameNumberPopup->addItem(QStringLiteral("Game Number"));
    gameNumberPopup->addItems(teamGameNumbers);
    gameNumberPopup->setCurrentIndex(0);
    if (!teamGameNumbers.isEmpty())
        gameNumberPopup->setEnabled(true);
    // No game number counts as chosen until the user picks one from the refilled popup.
    selectedGameNumber = 0;
}
