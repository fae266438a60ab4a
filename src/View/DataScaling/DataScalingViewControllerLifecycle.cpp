/*
 * Runs the Data Scaling page's visits and loads. Each appearance resets the page to NoSeason,
 * reads the stored choices, refills the season popup and loads the stored season. Leaving writes
 * the index back, saves the store and drops the records. A season's records are built in the
 * background before the team popup fills, and a team's rows are built in the background from those
 * records; updateScalingPageState alone sets the controls for each Stage.
 */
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
    // The next visit loads again; the season's records need not stay while the page is away.
    releaseSeason();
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
    // reselectStored can move the stored index, as when that season is gone, and the page keeps
    // the index it settled on. With no season, nothing loads and the page stays at NoSeason.
    UDselectedSeasonIndex = stored.index;
    if (season)
        loadSeason(season);
}

void DataScalingViewController::loadSeason(const SeasonPtr& season) {
    currentSeasonID = season->ID;
    // No team to choose until the season's records are built.
    updateScalingPageState(Stage::NoSeason);
    // Only the snapshot is taken here on the main thread; the records are built from it in the
    // background, and the finish callback installs them and fills the team popup.
    auto load = std::make_shared<const SeasonLoad>(SeasonLoad::take(season->ID));
    m_run->start([load] { return load; },
                 [](const std::shared_ptr<const SeasonLoad>& taken, const BackgroundRun::Progress&) {
                     return taken->records();
                 },
                 [this](SharedSeasonRecords records) {
                     m_season = std::move(records);
                     fillTeamPopup();
                 });
}

namespace {

// Everything the background step reads, copied when the load starts, so the step touches neither
// the controls nor the page's members.
struct TeamLoad {
    SharedSeasonRecords season;
    QString teamID;
    bool includePitchers = false;
};

struct TeamLists {
    ScalingTeamRecords team;
    std::vector<ScalingHitterRow> hitters;
    std::vector<ScalingPitcherRow> pitchers;
};

TeamLists teamLists(const TeamLoad& load, const BackgroundRun::Progress&) {
    TeamLists lists;
    lists.team = scalingTeamRecords(*load.season, load.teamID);
    lists.pitchers = scalingPitcherRows(lists.team.players, lists.team.pitching);
    lists.hitters = scalingHitterRows(lists.team.players, lists.team.hitting, load.includePitchers);
    return lists;
}

} // namespace

void DataScalingViewController::loadTeam(const TeamPtr& team) {
    m_team = {};
    // Nothing of the team shown before stays while this one is summed.
    updateScalingPageState(Stage::NoTeam);
    currentTeamID = team->ID;
    // The box is disabled from NoTeam until TeamChosen, so its state cannot change while this load
    // runs.
    const TeamLoad load{m_season, team->ID, includePitchersCheckBox->isChecked()};
    m_run->start([load] { return load; }, teamLists,
                 [this](TeamLists lists) {
                     // m_team is kept so that includePitchersButton can rebuild the hitters
                     // without another load.
                     m_team = std::move(lists.team);
                     m_pitchers.setRows(std::move(lists.pitchers));
                     m_hitters.setRows(std::move(lists.hitters));
                     updateScalingPageState(Stage::TeamChosen);
                 });
}

void DataScalingViewController::releaseSeason() {
    m_run->cancel();
    m_season.reset();
    m_team = {};
}

void DataScalingViewController::fillTeamPopup() {
    m_teams->fillTeams(m_season->teams, teamNameFormat);
    updateScalingPageState(Stage::SeasonLoaded);
}

void DataScalingViewController::buildHitterList() {
    m_hitters.setRows(
        scalingHitterRows(m_team.players, m_team.hitting, includePitchersCheckBox->isChecked()));
}

void DataScalingViewController::emptyPlayerLists() {
    m_hitters.setRows({});
    m_pitchers.setRows({});
    m_chosenPlayerID.clear();
    clearScaleFields();
}

void DataScalingViewController::updateScalingPageState(Stage stage) {
    const bool hitting = m_mode == Mode::Hitting;
    // SeasonLoaded and NoSeason fall through to NoTeam. For NoSeason, the records are released and
    // the team popup is emptied and disabled; for SeasonLoaded, the popup is enabled. Both then
    // empty the lists and disable the tables, the checkbox and the Scale controls, as NoTeam does.
    switch (stage) {
    case Stage::SeasonLoaded:
    case Stage::NoSeason:
        if (stage == Stage::NoSeason) {
            releaseSeason();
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
    // The checkbox applies only to the hitter list, so it is enabled only in hitting mode.
    case Stage::TeamChosen:
        includePitchersCheckBox->setEnabled(hitting);
        m_hitters.view()->setEnabled(true);
        m_pitchers.view()->setEnabled(true);
        setScaleControlsEnabled(false);
        break;
    case Stage::PlayerChosen:
        includePitchersCheckBox->setEnabled(hitting);
        // The Scale controls stay as showPlayer set them; the dot shows only when Scale is usable
        // and the target is not 1.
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
