// The page's lifecycle: what it loads, resets and stores as the menu shows and leaves it.
#include "BoxScoreViewController.h"

#include "SeasonLoading.h"
#include "UserDefaults.h"

#include <QCheckBox>
#include <QComboBox>
#include <QRadioButton>
#include <QSignalBlocker>
#include <QTabBar>

void BoxScoreViewController::viewDidLoad() {
    if (managedContext == nullptr)
        myDatabase.SetupMyDatabase();
}

void BoxScoreViewController::viewWillAppear() {
    loadBoxScoreDefaults();
    // Another page may have replaced the loaded rows and runs since the page was left: no game is shown
    // until one is chosen again.
    closeShownGame();
    tableListingButtonState = BoxScoreEngine::kVisitorHomeListing;
    homeVisitorButton->setChecked(true);
    {
        const QSignalBlocker quiet(homeVisitorControl);
        homeVisitorControl->setCurrentIndex(0);
    }
    homeVisitorControlState = homeVisitorControl->currentIndex() + 1;
}

void BoxScoreViewController::viewDidAppear() {
    onlyShowButton->setChecked(false);
    onlyShowButtonState = 0;
    teamSelected.clear();
    // No team is chosen any more, whatever the popup showed when the page was left.
    teamPopup->setCurrentIndex(0);
    onlyShowButton->hide();
    fillSeasonPopup();
    filterGameListing();
}

void BoxScoreViewController::viewWillDisappear() {
    loading->cancel();
    seasonChooser->writeStored(UDselectedSeasonIndex);
    writeBackChangedRows();
    myDatabase.SaveMyDatabase();
    storeChanged = false;
}

void BoxScoreViewController::loadBoxScoreDefaults() {
    const SeasonChooser::Stored stored = SeasonChooser::readStored({UDsaveSeason, UDselectedSeasonIndex});
    UDsaveSeason = stored.saveSeason;
    UDselectedSeasonIndex = stored.index;
    UserDefaults::readInto(teamNameFormat, UserDefaults::storedInteger(QStringLiteral("TeamNameFormat")));
    UserDefaults::readInto(UDlistFormat, UserDefaults::storedInteger(QStringLiteral("ListFormat")));
}
