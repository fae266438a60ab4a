// The page's lifecycle and page memory, the season popup and the loading of a season.
#include "StandingsViewController.h"

#include "AppState.h"
#include "UserDefaults.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>

namespace {

const QString teamNameFormatKey = QStringLiteral("TeamNameFormat");

} // namespace

void StandingsViewController::viewDidLoad() {
    if (managedContext == nullptr)
        myDatabase.SetupMyDatabase();
}

void StandingsViewController::viewWillAppear() {
    setRangeControls(RangeControls::Off);
    gameStartTextField->setText(QStringLiteral("1"));
    gameEndTextField->setText(QStringLiteral("9999"));
    setPickerDate(dateEndDatePicker, QDateTime::currentDateTime());

    UDrangeCheckBox = 0;
    UDdateGameRadios = 0;
    UDgameStart = 1;
    UDgameEnd = 9999;
    UDdateStart = pickerDate(dateStartDatePicker);
    UDdateEnd = pickerDate(dateEndDatePicker);
    gamesInSeasonNumber->hide();
    gameNumberErrorLabel->hide();
    leftOutLabel->hide();
    loadStandingsDefaults();

    // No rows until a season is loaded on this visit (or the range is changed).
    tablesShown = false;
    reloadStandingsTables();

    rangeCheckBox->setChecked(UDrangeCheckBox == 1);
    if (UDgameStart >= 2)
        gameStartTextField->setText(QString::number(UDgameStart));
    if (UDdateGameRadios == 1)
        dateRadioButton->setChecked(true);
    else if (UDdateGameRadios == 2)
        gameRadioButton->setChecked(true);
    if (UDgameEnd >= 2)
        gameEndTextField->setText(QString::number(UDgameEnd));
    setPickerDate(dateStartDatePicker, UDdateStart);
    setPickerDate(dateEndDatePicker, UDdateEnd);
    showRangeControls();

    fillSeasonPopup();
}

void StandingsViewController::viewWillDisappear() {
    seasonChooser->writeStored(UDselectedSeasonIndex);
    writeStoredRange(rangeFields());
}

void StandingsViewController::loadStandingsDefaults() {
    SeasonChooser::Stored season = SeasonChooser::readStored({UDsaveSeason, UDselectedSeasonIndex});
    UDsaveSeason = season.saveSeason;
    UDselectedSeasonIndex = season.index;
    UserDefaults::readInto(UDteamNameFormat, UserDefaults::storedInteger(teamNameFormatKey));

    const StoredRange range = readStoredRange(rangeFields());
    UDrangeCheckBox = range.checkBox;
    UDdateGameRadios = range.radios;
    UDdateStart = range.startDate;
    UDdateEnd = range.endDate;
    UDgameStart = range.startGame;
    UDgameEnd = range.endGame;
}

StoredRange StandingsViewController::rangeFields() const {
    StoredRange range;
    range.checkBox = UDrangeCheckBox;
    range.radios = UDdateGameRadios;
    range.startDate = UDdateStart;
    range.endDate = UDdateEnd;
    range.startGame = UDgameStart;
    range.endGame = UDgameEnd;
    return range;
}

// ---- season popup ----

void StandingsViewController::fillSeasonPopup() {
    // The seasons as stored now: another page may have renamed or deleted them since the last visit.
    myDatabase.RetrieveSeasonsCD();
    seasonChooser->fillSeasons(loadedSeasons);
    SeasonChooser::Stored stored = SeasonChooser::readStored({UDsaveSeason, UDselectedSeasonIndex});
    const SeasonPtr season = seasonChooser->reselectStored(stored);
    UDselectedSeasonIndex = stored.index;
    if (season)
        loadStandingsSeason(season);
}

void StandingsViewController::seasonPopupButton(int index) {
    const SeasonPtr season = seasonChooser->at(index);
    if (!season)
        return;
    UDselectedSeasonIndex = index;
    loadStandingsSeason(season);
}

void StandingsViewController::loadStandingsSeason(const SeasonPtr& season) {
    currentSeasonID = season->ID;
    myDatabase.RetrieveTeamsCD(QStringLiteral("Season"));
    myDatabase.RetrieveGamesCD(QStringLiteral("Season"));
    // The page's own copies: another page that replaces the loaded lists later changes nothing here.
    engine.loadSeason(*season, loadedTeams, loadedGames);
    setStandingsTitles();
    // A season without games has no race: the box goes off with what it showed.
    const bool hasGames = season->games_in_season > 0;
    if (!hasGames && pennantRaceCheckBox->isChecked()) {
        pennantRaceCheckBox->setChecked(false);
        showMagicNumbers(false);
        gamesInSeasonNumber->hide();
    }
    pennantRaceCheckBox->setEnabled(hasGames);
    recomputeStandings();
}
