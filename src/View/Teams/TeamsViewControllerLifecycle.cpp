// The page's lifecycle and its page memory in the user defaults.
#include "TeamsViewController.h"

#include "UserDefaults.h"

#include <QComboBox>

void TeamsViewController::viewDidLoad() {
    if (managedContext == nullptr)
        myDatabase.SetupMyDatabase();
}

void TeamsViewController::viewWillAppear() {
    loadTeamsDefaults();
    myDatabase.RetrievePlayersCD(QStringLiteral("All"), false);
    teamChooser->clear();
    chosenTeam.reset();
    playersForSelectedTeam.clear();
    reloadPlayerTable();
    resetTeamsPage();
    seasonPopup->setEnabled(true);
    teamPopup->setEnabled(false);
    seasonChooser->fillSeasons();
    loadSeason(seasonChooser->reselectStored(storedSeason));
    // With no season to go back to, this page has always shown no item rather than the placeholder.
    if (storedSeason.saveSeason == 1 && storedSeason.index < 0)
        seasonPopup->setCurrentIndex(-1);
    rememberPlayerFields();
}

void TeamsViewController::viewWillDisappear() {
    seasonChooser->writeStored(storedSeason.index);
    myDatabase.SaveMyDatabase();
}

void TeamsViewController::loadTeamsDefaults() {
    // An absent key leaves its value as it was.
    storedSeason = SeasonChooser::readStored(storedSeason);
    const std::pair<QString, qint64*> keys[] = {{QStringLiteral("NameFormat"), &nameFormat},
                                                {QStringLiteral("TeamNameFormat"), &teamNameFormat}};
    for (const auto& [key, value] : keys)
        UserDefaults::readInto(*value, UserDefaults::storedInteger(key));
}
