// Appearing, loading a season and leaving.
#include "GamesViewController.h"

#include "UserDefaults.h"

#include <QCheckBox>
#include <QComboBox>
#include <QRadioButton>

void GamesViewController::viewDidLoad() {
    if (managedContext == nullptr)
        myDatabase.SetupMyDatabase();
}

void GamesViewController::viewWillAppear() {
    SeasonChooser::Stored stored{UDsaveSeason, UDselectedSeasonIndex};
    stored = SeasonChooser::readStored(stored);
    UDsaveSeason = stored.saveSeason;
    UDselectedSeasonIndex = stored.index;
    UserDefaults::readInto(nameFormat, UserDefaults::storedInteger(QStringLiteral("NameFormat")));
    UserDefaults::readInto(teamNameFormat, UserDefaults::storedInteger(QStringLiteral("TeamNameFormat")));

    teamChooser->clear();
    opponentChooser->clear();
    playerChooser->clear();
    gameNumbersForPopup.clear();
    datesForPopup.clear();
    gameNumberPopup->clear();
    gameNumberPopup->addItem(QStringLiteral("Game Number"));
    gameDatePopup->clear();
    gameDatePopup->addItem(QStringLiteral("Game Date"));
    for (QWidget* control : std::initializer_list<QWidget*>{teamPopup, playerPopup, gameNumberPopup,
                                                            gameDatePopup, hittingButton, pitchingButton})
        control->setEnabled(false);
    // Shown again once a team is chosen.
    includePitchersCheckBox->hide();
    includeInactivePlayersCheckBox->hide();
    readHitterPitcherControl();
    ShowTableSet(hittingOrPitching == QLatin1String("Hitting") ? QStringLiteral("Hitter")
                                                               : QStringLiteral("Pitcher"));
    resetLineForm();
    SetTotalFieldsHidden(true);
    clearDecisionCheckboxes();
    ClearValidationCheckboxes();
    listedSeason = nullptr;

    seasonChooser->fillSeasons();
    const SeasonPtr season = seasonChooser->reselectStored(stored);
    UDselectedSeasonIndex = stored.index;
    // Without a season to bring back (not remembered, or gone since), nothing of the last one stays.
    if (season)
        LoadSeason(season, static_cast<int>(stored.index));
    else
        clearListedSeason();
    UpdateGuidanceDots(QStringLiteral("Load"));
}

void GamesViewController::viewDidAppear() {
    sortPrototypesSet = true;
}

void GamesViewController::viewWillDisappear() {
    // A load delivering after the page left would replace the lists another page works on.
    loads->cancel();
    cancelChecks();
    seasonChooser->writeStored(UDselectedSeasonIndex);
    settleChangedGames();
    myDatabase.SaveMyDatabase();
    releaseLoadedLines();
}

void GamesViewController::prepareForSave() {
    // File > Save saves right after: one save, so one failure is told once.
    writeSettledGames();
}

void GamesViewController::seasonPopupButton(int index) {
    selectedSeason = index;
    const SeasonPtr season = seasonChooser->at(index);
    if (!season) {
        settleChangedGames();
        clearListedSeason();
        UpdateGuidanceDots(QStringLiteral("NoSeason"));
        return;
    }
    UDselectedSeasonIndex = index;
    LoadSeason(season, index);
}

void GamesViewController::LoadSeason(const SeasonPtr& season, int popupIndex) {
    // The games changed under the season listed so far are settled by its own rules first.
    settleChangedGames();
    currentSeasonID = season->ID;
    listedSeason = season;
    selectedSeason = popupIndex;
    // The teams come with the season's records; until then there is no team to choose.
    seasonTeams.clear();
    seasonPlayers.clear();
    teamChooser->clear();
    opponentChooser->clear();
    selectedTeam = 0;
    ResetGamesPage();
    UpdateGuidanceDots(QStringLiteral("Season"));
    startSeasonLoad();
}

void GamesViewController::clearListedSeason() {
    loads->cancel();
    listedSeason = nullptr;
    seasonTeams.clear();
    seasonPlayers.clear();
    selectedSeason = 0;
    selectedTeam = -1;
    teamChooser->clear();
    opponentChooser->clear();
    teamPopup->setEnabled(false);
    ResetGamesPage();
}
