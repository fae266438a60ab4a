// The page's lifecycle and its page memory in the user defaults.
#include "ScheduleViewController.h"

#include "UserDefaults.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QRadioButton>

namespace {

const QString teamNameFormatKey = QStringLiteral("TeamNameFormat");
const QString listFormatKey = QStringLiteral("ListFormat");

} // namespace

void ScheduleViewController::viewDidLoad() {
    if (managedContext == nullptr)
        myDatabase.SetupMyDatabase();
}

void ScheduleViewController::viewWillAppear() {
    loadScheduleDefaults();
    showStoredRange();

    hideGameInformation();
    homeVisitorButton->setChecked(true);
    tableListingButtonState = homeVisitorListing;
    setGameActionsEnabled(false, false);
    updateGameDot->hide();
}

void ScheduleViewController::viewDidAppear() {
    if (!loadedSeasons.empty()) {
        onlyShowButton->setChecked(false);
        onlyShowButtonState = 0;
        teamSelected.clear();
        // The popup shows what the page now filters by: no team.
        teamPopup->setCurrentIndex(0);
        onlyShowButton->hide();
        seasonChooser->fillSeasons();
        if (const SeasonPtr season = seasonChooser->reselectStored(storedSeason))
            scheduleSeasonChosen(season);
    }
    setSortPrototypes();
    refreshListing();
}

void ScheduleViewController::viewWillDisappear() {
    SeasonChooser::writeStoredIndex(storedSeason.index);
    writeStoredRange(UDrange);
    saveChangedGames();
}

void ScheduleViewController::loadScheduleDefaults() {
    storedSeason = SeasonChooser::readStored(storedSeason);
    UserDefaults::readInto(teamNameFormat, UserDefaults::storedInteger(teamNameFormatKey));
    UserDefaults::readInto(UDlistFormat, UserDefaults::storedInteger(listFormatKey));
}
