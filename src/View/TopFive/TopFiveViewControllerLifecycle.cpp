#include "TopFiveViewController.h"

#include "AppState.h"
#include "UserDefaults.h"

#include <QAbstractButton>
#include <QButtonGroup>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>

namespace {

const QString typeKey = QStringLiteral("Type");

} // namespace

void TopFiveViewController::viewDidLoad() {
    resetTopFivePopups();
    leaguePopup->setEnabled(false);
    playerTeamPopup->setEnabled(false);
    updateDot->hide();
    if (!managedContext)
        myDatabase.SetupMyDatabase();
}

void TopFiveViewController::viewWillAppear() {
    // Lists are computed only from a season loaded on this visit: what an earlier visit loaded may
    // have changed in the store since.
    releaseSeason();
    prevSeasonPopupValue = 0;
    statusMessageLabel->hide();
    progressBar->hide();
    tableLists.clear();
    loadTopFiveDefaults();
    fillTableIDs();
    fillColumnTitles();
    reloadTopFiveTables();
    fillSeasonPopup();
    updateGoState();
}

void TopFiveViewController::viewDidAppear() {}

void TopFiveViewController::viewWillDisappear() {
    saveTopFiveDefaults();
    // The next visit loads again; the season's records need not stay while the page is away.
    releaseSeason();
}

void TopFiveViewController::releaseSeason() {
    run->cancel();
    seasonData.reset();
    pendingLoad.reset();
}

void TopFiveViewController::resetTopFivePopups() {
    seasonChooser->clear();
    leaguePopup->clear();
    leaguePopup->addItem(QStringLiteral("MLB"));
    playerTeamPopup->clear();
    playerTeamPopup->addItems({QStringLiteral("Player"), QStringLiteral("Team")});
    leaguePopup->setEnabled(false);
    playerTeamPopup->setEnabled(false);
    goButton->setEnabled(false);
}

void TopFiveViewController::loadTopFiveDefaults() {
    SeasonChooser::Stored stored = SeasonChooser::readStored({UDsaveSeason, 0});
    UDsaveSeason = stored.saveSeason;
    UDseasonPopupValue = stored.index;
    seasonPopupValue = stored.index;
    UDhitterPitcherSegmentValue = 0;
    UserDefaults::readInto(UDhitterPitcherSegmentValue, UserDefaults::storedInteger(typeKey));
    // Only the two segments exist; another stored value reads as hitters.
    if (UDhitterPitcherSegmentValue != 1)
        UDhitterPitcherSegmentValue = 0;
    hitterPitcherSegmentValue = UDhitterPitcherSegmentValue;
    selectSegment(hitterPitcherSegmentValue);
    updateQualifierLabel();
}

void TopFiveViewController::saveTopFiveDefaults() {
    seasonChooser->writeStored(UDseasonPopupValue);
    UserDefaults::setInteger(typeKey, UDhitterPitcherSegmentValue);
}

void TopFiveViewController::fillSeasonPopup() {
    // The seasons as stored now: another page may have renamed or deleted them since the last visit.
    myDatabase.RetrieveSeasonsCD();
    seasonChooser->fillSeasons(loadedSeasons);
    SeasonChooser::Stored stored = SeasonChooser::readStored({UDsaveSeason, UDseasonPopupValue});
    const SeasonPtr season = seasonChooser->reselectStored(stored);
    UDseasonPopupValue = stored.index;
    seasonPopupValue = seasonPopup->currentIndex();
    if (!season)
        return;
    loadSeason(season);
    storePreviousValues();
    startTopFiveComputation();
}

void TopFiveViewController::fillLeaguePopup(const Season& season) {
    QStringList titles{QStringLiteral("MLB")};
    if (season.AL == 1)
        titles.append(QStringLiteral("AL"));
    if (season.NL == 1)
        titles.append(QStringLiteral("NL"));
    if (season.Negro == 1)
        titles.append(QStringLiteral("Negro"));
    leaguePopup->clear();
    leaguePopup->addItems(titles);
    leaguePopup->setCurrentIndex(0);
    leagueFilter = QStringLiteral("mlb");
}

void TopFiveViewController::loadSeason(const SeasonPtr& season) {
    currentSeasonID = season->ID;
    leaguePopup->setEnabled(true);
    playerTeamPopup->setEnabled(true);
    fillLeaguePopup(*season);
    playerTeamPopupValue = playerTeamPopup->currentIndex();
    leaguePopupValue = leaguePopup->currentIndex();
    // Only the rows are taken here; the next run builds the records on the worker. The app-wide lists
    // stay as other pages left them.
    seasonData.reset();
    pendingLoad = std::make_shared<const SeasonLoad>(SeasonLoad::take(season->ID));
    prevSeasonPopupValue = seasonChooser->indexOf(season);
}

void TopFiveViewController::selectSegment(qint64 segment) {
    if (QAbstractButton* button = segmentedControl->button(static_cast<int>(segment)))
        button->setChecked(true);
}
