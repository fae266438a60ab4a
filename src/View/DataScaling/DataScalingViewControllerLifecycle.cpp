#include "DataScalingViewController.h"

#include "AppState.h"
#include "UserDefaults.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

void DataScalingViewController::viewDidLoad() {
    if (!managedContext)
        myDatabase.SetupMyDatabase();
}

void DataScalingViewController::viewWillAppear() {
    // Every visit starts with no team and the hitters.
    updateScalingPageState(Stage::NoSeason);
    loadScalingDefaults();
    showLayout(Mode::Hitting);
    fillSeasonPopup();
    clearScaleFields();
}

void DataScalingViewController::viewDidAppear() {}

void DataScalingViewController::viewWillDisappear() {
    m_seasons->writeStored(UDselectedSeasonIndex);
    myDatabase.SaveMyDatabase();
}

void DataScalingViewController::loadScalingDefaults() {
    const SeasonChooser::Stored stored = SeasonChooser::readStored({UDsaveSeason, UDselectedSeasonIndex});
    UDsaveSeason = stored.saveSeason;
    UDselectedSeasonIndex = stored.index;
    UserDefaults::readInto(nameFormat, UserDefaults::storedInteger(QStringLiteral("NameFormat")));
    UserDefaults::readInto(teamNameFormat, UserDefaults::storedInteger(QStringLiteral("TeamNameFormat")));
}

void DataScalingViewController::fillSeasonPopup() {
    // The seasons as stored now: another page may have renamed or deleted them since the last visit.
    myDatabase.RetrieveSeasonsCD();
    m_seasons->fillSeasons(loadedSeasons);
    SeasonChooser::Stored stored = SeasonChooser::readStored({UDsaveSeason, UDselectedSeasonIndex});
    const SeasonPtr season = m_seasons->reselectStored(stored);
    UDselectedSeasonIndex = stored.index;
    if (season)
        loadSeason(season);
}

void DataScalingViewController::loadSeason(const SeasonPtr& season) {
    currentSeasonID = season->ID;
    myDatabase.RetrieveTeamsCD(QStringLiteral("Season"));
    fillTeamPopup();
}

void DataScalingViewController::fillTeamPopup() {
    m_teams->fillTeams(loadedTeams, teamNameFormat);
    updateScalingPageState(Stage::SeasonLoaded);
}

void DataScalingViewController::buildHitterList() {
    std::vector<ScalingHitterRow> rows =
        scalingHitterRows(loadedPlayers, loadedHitterGames, includePitchersCheckBox->isChecked());
    m_hitters.setRows(std::move(rows));
}

void DataScalingViewController::buildPitcherList() {
    m_pitchers.setRows(scalingPitcherRows(loadedPlayers, loadedPitcherGames));
}

void DataScalingViewController::emptyPlayerLists() {
    m_hitters.setRows({});
    m_pitchers.setRows({});
    m_chosenPlayerID.clear();
    clearScaleFields();
}

void DataScalingViewController::updateScalingPageState(Stage stage) {
    const bool hitting = m_mode == Mode::Hitting;
    switch (stage) {
    case Stage::SeasonLoaded:
    case Stage::NoSeason:
        if (stage == Stage::NoSeason) {
            loadedTeams.clear();
            m_teams->clear();
        }
        teamPopup->setEnabled(stage == Stage::SeasonLoaded);
        currentTeamID.clear();
        [[fallthrough]];
    case Stage::NoTeam:
        emptyPlayerLists();
        m_hitters.view()->setEnabled(false);
        m_pitchers.view()->setEnabled(false);
        includePitchersCheckBox->setEnabled(false);
        setScaleControlsEnabled(false);
        scaleItDot->hide();
        break;
    case Stage::TeamChosen:
        includePitchersCheckBox->setEnabled(hitting);
        m_hitters.view()->setEnabled(true);
        m_pitchers.view()->setEnabled(true);
        setScaleControlsEnabled(false);
        break;
    case Stage::PlayerChosen:
        includePitchersCheckBox->setEnabled(hitting);
        scaleItDot->setVisible(ScaleButton->isEnabled() && scaleValueTextField->text() != QLatin1String("1"));
        break;
    case Stage::NoPlayer:
        m_chosenPlayerID.clear();
        clearScaleFields();
        setScaleControlsEnabled(false);
        scaleItDot->hide();
        break;
    }
}
