// The page's lifecycle and its page memory in the user defaults.
#include "SeasonsViewController.h"

#include <algorithm>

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
    const bool listed = storedSeason.index > 0 && storedSeason.index <= qint64(loadedSeasons.size());
    SeasonChooser::writeStored(storedSeason.index,
                               listed ? loadedSeasons[size_t(storedSeason.index - 1)] : nullptr);
    myDatabase.SaveMyDatabase();
}

void SeasonsViewController::loadSeasonsDefaults() {
    storedSeason = SeasonChooser::readStored(storedSeason);
    // The stored ID names the season even after a rename has moved it in the list.
    if (storedSeason.seasonID) {
        const auto found =
            std::find_if(loadedSeasons.begin(), loadedSeasons.end(), [&](const SeasonPtr& season) {
                return season && season->ID == *storedSeason.seasonID;
            });
        storedSeason.index = found == loadedSeasons.end() ? 0 : (found - loadedSeasons.begin()) + 1;
        storedSeason.seasonID.reset();
    }
}
