#include "LeaderboardViewController.h"

#include "AppState.h"
#include "GameDate.h"
#include "UserDefaults.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QRadioButton>
#include <QTimer>

namespace {

const QString typeKey = QStringLiteral("Type");
const QString styleKey = QStringLiteral("Style");
const QString nameFormatKey = QStringLiteral("NameFormat");
const QString teamNameFormatKey = QStringLiteral("TeamNameFormat");
const QString hittingKey = QStringLiteral("HittingCheckboxes");
const QString pitchingKey = QStringLiteral("PitchingCheckboxes");

const char* const kLoadTexts[] = {"Retrieving Team Data", "Retrieving Player Data", "Retrieving Hitting Data",
                                  "Retrieving Pitching Data", "Processing Data"};

} // namespace

void LeaderboardViewController::checkOneOf(QRadioButton* first, QRadioButton* second, qint64 value) {
    QButtonGroup* group = first->group();
    group->setExclusive(false);
    first->setChecked(value == 0);
    second->setChecked(value == 1);
    group->setExclusive(true);
}

// ---- stored choices ----

void LeaderboardViewController::loadLeaderboardDefaults() {
    UDseason = SeasonChooser::readStored({});
    UDhitterPitcherButtonValue = 0;
    UDplayerTeamButtonValue = -1;
    UserDefaults::readInto(UDhitterPitcherButtonValue, UserDefaults::storedInteger(typeKey));
    UserDefaults::readInto(UDplayerTeamButtonValue, UserDefaults::storedInteger(styleKey));
    UserDefaults::readInto(UDnameFormat, UserDefaults::storedInteger(nameFormatKey));
    UserDefaults::readInto(UDteamNameFormat, UserDefaults::storedInteger(teamNameFormatKey));
    StoredRange defaults;
    defaults.startDate = storedInstantOfDay(dateStartDatePicker->date());
    defaults.endDate = storedInstantOfDay(dateEndDatePicker->date());
    UDrange = readStoredRange(defaults);
    UDhittingCheckboxes = kDefaultCategoryMask;
    UDpitchingCheckboxes = kDefaultCategoryMask;
    UserDefaults::readInto(UDhittingCheckboxes, UserDefaults::storedInteger(hittingKey));
    UserDefaults::readInto(UDpitchingCheckboxes, UserDefaults::storedInteger(pitchingKey));
}

void LeaderboardViewController::saveLeaderboardDefaults() const {
    m_seasons->writeStored(UDseason.index);
    UserDefaults::setInteger(typeKey, UDhitterPitcherButtonValue);
    UserDefaults::setInteger(styleKey, UDplayerTeamButtonValue);
    writeStoredRange(UDrange);
    UserDefaults::setInteger(pitchingKey, UDpitchingCheckboxes);
    UserDefaults::setInteger(hittingKey, UDhittingCheckboxes);
}

// ---- lifecycle ----

void LeaderboardViewController::viewWillAppear() {
    loadLeaderboardDefaults();
    m_hitting = decodeCategoryMask(UDhittingCheckboxes, LeaderKind::Hitters);
    m_pitching = decodeCategoryMask(UDpitchingCheckboxes, LeaderKind::Pitchers);

    checkOneOf(hitterButton, pitcherButton, UDhitterPitcherButtonValue);
    checkOneOf(playerButton, teamButton, UDplayerTeamButtonValue);
    // The range as stored; the fields show the stored numbers whatever they are.
    for (QDateEdit* picker : {dateStartDatePicker, dateEndDatePicker})
        picker->blockSignals(true);
    if (UDrange.startDate.isValid())
        dateStartDatePicker->setDate(gameDay(UDrange.startDate));
    if (UDrange.endDate.isValid())
        dateEndDatePicker->setDate(gameDay(UDrange.endDate));
    for (QDateEdit* picker : {dateStartDatePicker, dateEndDatePicker})
        picker->blockSignals(false);
    gameStartTextField->setText(QString::number(UDrange.startGame));
    gameEndTextField->setText(QString::number(UDrange.endGame));
    gameNumberErrorLabel->hide();
    checkOneOf(dateRadioButton, gameRadioButton, UDrange.radios - 1);

    // League and team start afresh at each visit; the minimum and the name filter stay.
    leaguePopup->setCurrentIndex(0);
    leagueFilter = QStringLiteral("mlb");

    showKind();
    showRange();
    showStyle();
    clearLeaderboardLists();
}

void LeaderboardViewController::viewDidAppear() {
    // The seasons as stored now: another page may have renamed or deleted them since the last visit.
    if (managedContext)
        myDatabase.RetrieveSeasonsCD();
    if (loadedSeasons.empty()) {
        m_seasons->clear();
        showNoSeason();
    } else {
        fillSeasonPopup();
    }
    if (!isLoading())
        computeLeaderboard();
    refreshDot();
}

void LeaderboardViewController::viewWillDisappear() {
    stopLoad();
    saveLeaderboardDefaults();
}

// ---- season ----

void LeaderboardViewController::fillSeasonPopup() {
    m_seasons->fillSeasons(loadedSeasons);
    if (const SeasonPtr season = m_seasons->reselectStored(UDseason))
        loadSeason(season);
    else
        showNoSeason();
}

void LeaderboardViewController::showNoSeason() {
    // The leagues of the season shown last are not this visit's to offer.
    leaguePopup->clear();
    leaguePopup->addItem(QStringLiteral("MLB"));
    leagueFilter = QStringLiteral("mlb");
    teamPopup->setEnabled(false);
    enableSeasonControls(false);
}

void LeaderboardViewController::seasonPopupAction(int index) {
    UDseason.index = index;
    if (const SeasonPtr season = m_seasons->at(index)) {
        loadSeason(season);
        return;
    }
    stopLoad();
    showNoSeason();
    computeLeaderboard();
}

void LeaderboardViewController::enableSeasonControls(bool enabled) {
    leaguePopup->setEnabled(enabled);
    minTextField->setEnabled(false);
    nameTextField->setEnabled(false);
    clearLeaderboardLists();
}

void LeaderboardViewController::fillLeaguePopup(const Season& season) {
    QStringList titles{QStringLiteral("MLB")};
    if (season.AL == 1)
        titles << QStringLiteral("AL");
    if (season.NL == 1)
        titles << QStringLiteral("NL");
    if (season.Negro == 1)
        titles << QStringLiteral("Negro");
    leaguePopup->clear();
    leaguePopup->addItems(titles);
    leaguePopup->setCurrentIndex(0);
    leagueFilter = QStringLiteral("mlb");
}

void LeaderboardViewController::fillTeamPopup() {
    std::vector<TeamPtr> listed;
    // From the page's own copy of the season: the loaded teams may belong to another page by now.
    for (const Team& team : m_season->teams)
        if (leagueFilter == QLatin1String("mlb") || leagueFilter == team.league)
            listed.push_back(std::make_shared<Team>(team));
    m_teams->fillTeams(listed, UDteamNameFormat);
}

void LeaderboardViewController::clearLeaderboardLists() {
    m_teams->clear();
    loadedPlayers.clear();
    loadedHitterGames.clear();
    loadedPitcherGames.clear();
    hittingGamesCD.clear();
    pitchingGamesCD.clear();
    m_season = std::make_shared<const LeaderboardSeason>();
    m_model->setRows({});
}

// ---- the season load ----
// The retrievals run on the main thread, one step per turn of the event loop so that each status text
// is drawn before its work; the rows are built on the pool from the page's own copies, and the pause
// after "Completed" runs there too. A newer season choice or leaving the page drops what is left.

void LeaderboardViewController::loadSeason(const SeasonPtr& season) {
    m_load.cancel();
    currentSeasonID = season->ID;
    enableSeasonControls(true);
    fillLeaguePopup(*season);
    teamPopup->setEnabled(false);
    m_loadStep = ++m_loads;
    m_loadStage = 0;
    statusMessageLabel->show();
    progressBar->show();
    showProgress(QString::fromLatin1(kLoadTexts[0]), 0);
    const quint64 load = m_loadStep;
    QTimer::singleShot(0, this, [this, load] { runLoadStep(load); });
}

void LeaderboardViewController::runLoadStep(quint64 load) {
    if (load != m_loadStep)
        return;
    const QString season = QStringLiteral("Season");
    switch (m_loadStage++) {
    case 0:
        myDatabase.RetrieveTeamsCD(season);
        break;
    case 1:
        myDatabase.RetrievePlayersCD(season, false);
        break;
    case 2:
        myDatabase.RetrieveHittingGamesCD(season, false);
        break;
    case 3:
        myDatabase.RetrievePitchingGamesCD(season, false);
        break;
    default:
        processLoadedSeason();
        return;
    }
    showProgress(QString::fromLatin1(kLoadTexts[m_loadStage]), m_loadStage);
    QTimer::singleShot(0, this, [this, load] { runLoadStep(load); });
}

namespace {

struct LoadSnapshot {
    std::shared_ptr<const LeaderboardSeason> season;
    LeaderboardChoice choice;
};

struct LoadResult {
    std::shared_ptr<const LeaderboardSeason> season;
    std::vector<LeaderRow> rows;
};

// Copies of the loaded lists, taken on the main thread: the worker never sees the shared records.
std::shared_ptr<const LeaderboardSeason> copyLoadedSeason() {
    auto season = std::make_shared<LeaderboardSeason>();
    season->teams.reserve(loadedTeams.size());
    for (const TeamPtr& team : loadedTeams)
        season->teams.push_back(*team);
    season->players.reserve(loadedPlayers.size());
    for (const PlayerPtr& player : loadedPlayers)
        season->players.push_back(*player);
    season->hitting.reserve(loadedHitterGames.size());
    for (const HitterGamePtr& line : loadedHitterGames)
        season->hitting.push_back(*line);
    season->pitching.reserve(loadedPitcherGames.size());
    for (const PitcherGamePtr& line : loadedPitcherGames)
        season->pitching.push_back(*line);
    return season;
}

} // namespace

void LeaderboardViewController::processLoadedSeason() {
    m_loadStep = 0;
    const Values used = currentValues();
    const LeaderboardChoice choice = choiceOf(used);
    m_load.start(
        [choice] {
            return LoadSnapshot{copyLoadedSeason(), choice};
        },
        [](const LoadSnapshot& snapshot, const BackgroundRun::Progress&) {
            return LoadResult{snapshot.season, buildLeaderRows(*snapshot.season, snapshot.choice)};
        },
        [this, used](LoadResult result) {
            m_season = std::move(result.season);
            showRows(std::move(result.rows), used);
            showProgress(QStringLiteral("Completed"), 5);
            m_load.start([] { return 0; },
                         [](int, const BackgroundRun::Progress& progress) {
                             progress.pause(1000);
                             return 0;
                         },
                         [this](int) {
                             hideProgress();
                             finishLeaderboardLoad();
                         });
        });
}

void LeaderboardViewController::finishLeaderboardLoad() {
    fillTeamPopup();
    showStyle();
}

void LeaderboardViewController::stopLoad() {
    if (!isLoading())
        return;
    m_loadStep = 0;
    m_load.cancel();
    hideProgress();
    showStyle();
}

void LeaderboardViewController::showProgress(const QString& text, int value) {
    statusMessageLabel->setText(text);
    progressBar->setValue(value);
}

void LeaderboardViewController::hideProgress() {
    statusMessageLabel->hide();
    progressBar->hide();
}
