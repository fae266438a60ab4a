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
#include <utility>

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
    // The page reads none of the app-wide lines; emptying them as it comes into view frees what the
    // page shown before loaded. A season load leaves them alone.
    loadedPlayers.clear();
    loadedHitterGames.clear();
    loadedPitcherGames.clear();
    hittingGamesCD.clear();
    pitchingGamesCD.clear();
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
    // The next visit loads the season again: its records need not stay while the page is away.
    m_season = std::make_shared<const LoadedSeason>();
    m_model->setRows({});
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
    // From the page's own load of the season: the app-wide teams may belong to another page.
    for (const TeamPtr& team : m_season->teams)
        if (leagueFilter == QLatin1String("mlb") || leagueFilter == team->league)
            listed.push_back(team);
    m_teams->fillTeams(listed, UDteamNameFormat);
}

void LeaderboardViewController::clearLeaderboardLists() {
    m_teams->clear();
    m_season = std::make_shared<const LoadedSeason>();
    m_model->setRows({});
}

// ---- the season load ----
// Only the rows are taken on the main thread; the records are built and the rows computed on the pool,
// where the pause after "Completed" runs too. A newer season choice or leaving the page drops what is
// left.

namespace {

struct LoadSnapshot {
    std::shared_ptr<const SeasonLoad> load;
    LeaderboardChoice choice;
};

struct LoadResult {
    SharedSeasonRecords season;
    std::vector<LeaderRow> rows;
};

LoadResult buildLoadedSeason(const LoadSnapshot& snapshot, const BackgroundRun::Progress& progress) {
    // The season's players and both kinds of lines are built in one piece; their three steps are told
    // in order before it.
    for (int step = 1; step <= 3; ++step)
        progress.report(QString::fromLatin1(kLoadTexts[step]), step);
    SharedSeasonRecords season = snapshot.load->records();
    progress.report(QString::fromLatin1(kLoadTexts[4]), 4);
    if (progress.cancelled())
        return {season, {}};
    return {season, buildLeaderRows(*season, snapshot.choice)};
}

} // namespace

void LeaderboardViewController::loadSeason(const SeasonPtr& season) {
    m_load.cancel();
    currentSeasonID = season->ID;
    enableSeasonControls(true);
    fillLeaguePopup(*season);
    teamPopup->setEnabled(false);
    statusMessageLabel->show();
    progressBar->show();
    showProgress(QString::fromLatin1(kLoadTexts[0]), 0);
    const Values used = currentValues();
    m_seasonArriving = true;
    m_updateWhenArrived = false;
    auto load = std::make_shared<const SeasonLoad>(SeasonLoad::take(season->ID));
    m_load.start(
        [load, choice = choiceOf(used)] {
            return LoadSnapshot{load, choice};
        },
        buildLoadedSeason,
        [this, used](LoadResult result) {
            m_season = std::move(result.season);
            m_seasonArriving = false;
            if (std::exchange(m_updateWhenArrived, false) && !(currentValues() == used))
                computeLeaderboard();
            else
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
    m_seasonArriving = false;
    m_updateWhenArrived = false;
    if (!isLoading())
        return;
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
