// The page's lifecycle and its page memory in the user defaults.
#include "ScheduleViewController.h"

#include "SeasonLoading.h"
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
    onlyShowButton->setChecked(false);
    onlyShowButtonState = 0;
    teamSelected.clear();
    // The popup shows what the page now filters by: no team.
    teamPopup->setCurrentIndex(0);
    onlyShowButton->hide();
    // The seasons as stored now: another page may have renamed or deleted them since the last visit.
    myDatabase.RetrieveSeasonsCD();
    seasonChooser->fillSeasons(loadedSeasons);
    SeasonPtr season = seasonChooser->reselectStored(storedSeason);
    // Without the remembered season the page still lists the season it showed; the popup names it,
    // and its records are fetched afresh.
    if (!season && storedSeason.saveSeason != 1 && !shownSeasonID.isEmpty()) {
        season = seasonChooser->selectSeasonWithID(shownSeasonID);
        storedSeason.index = seasonChooser->indexOf(season);
    }
    rangeCheckBox->setEnabled(season != nullptr);
    if (season)
        scheduleSeasonChosen(season);
    else
        clearShownSeason();
    setSortPrototypes();
    refreshListing();
}

void ScheduleViewController::viewWillDisappear() {
    loading->cancel();
    seasonChooser->writeStored(storedSeason.index);
    writeStoredRange(UDrange);
    saveChangedGames();
    releaseLoadedLines();
}

void ScheduleViewController::prepareForSave() {
    writeChangedGames();
}

void ScheduleViewController::loadScheduleDefaults() {
    storedSeason = SeasonChooser::readStored(storedSeason);
    UserDefaults::readInto(teamNameFormat, UserDefaults::storedInteger(teamNameFormatKey));
    UserDefaults::readInto(UDlistFormat, UserDefaults::storedInteger(listFormatKey));
}
