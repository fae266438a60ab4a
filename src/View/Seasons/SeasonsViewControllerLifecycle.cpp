// The page's lifecycle and its page memory in the user defaults.
#include "SeasonsViewController.h"

#include <QCheckBox>

void SeasonsViewController::viewDidLoad() {
    if (managedContext == nullptr)
        myDatabase.SetupMyDatabase();
}

void SeasonsViewController::viewWillAppear() {
    // A file chosen before the page was left is not imported behind the user's back.
    forgetScheduleFile();
    resetSeasonsPage();
    clearLoadedTeams();
    reloadTeamsTable();
    loadSeasonsDefaults();
    copyTeamsButton->hide();
    copyPlayersButton->hide();
    restoreSeasonTitle();
    refillSeasonChoosers();
    if (selectedSegment() == seasonSegment)
        setUpSeasonSegment();
    else
        setUpTeamSegment();
    takeSnapshot();
}

void SeasonsViewController::viewWillDisappear() {
    SeasonChooser::writeStoredIndex(storedSeason.index);
    myDatabase.SaveMyDatabase();
}

void SeasonsViewController::loadSeasonsDefaults() {
    storedSeason = SeasonChooser::readStored(storedSeason);
}
