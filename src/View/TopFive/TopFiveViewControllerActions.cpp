/*
 * Handles the Top Five page's controls and runs the list computation. Popup and text changes only
 * stage values and refresh Go's state. Go compares the staged values with the prev values the
 * shown lists were computed with, copies them over and starts a run, while a segment click starts
 * a run at once. startTopFiveComputation packs the applied values into a run, and
 * computeTopFiveRun builds the season's records if needed and computes the lists in the
 * background. showListsOfRun then puts those lists in the tables.
 */
#include "TopFiveViewController.h"

#include "AppState.h"
#include "PageControls.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>

void TopFiveViewController::seasonPopupButton(int index) {
    seasonPopupValue = index;
    // Index 0 leaves the remembered season as it was, so only a real pick is written back when the
    // page goes.
    if (index > 0)
        UDseasonPopupValue = index;
    updateGoState();
}

void TopFiveViewController::leaguePopupButton(int index) {
    leaguePopupValue = index;
    // leagueFilter follows the popup at once. The run instead reads appliedLeagueFilter, which
    // only Go updates.
    leagueFilter = leaguePopup->itemText(index).toLower();
    updateGoState();
}

void TopFiveViewController::playerTeamPopupButton(int index) {
    playerTeamPopupValue = index;
    updateGoState();
}

void TopFiveViewController::controlTextDidChange() {
    const std::optional<qint64> games =
        checkNumberField(gamesTextField, TopFive::minGamesRule(), minGamesErrorLabel);
    // Text the rule rejects leaves minGames at its last accepted value, and the error label
    // carries the message.
    if (!games)
        return;
    minGames = *games;
    updateQualifierLabel();
    updateGoState();
}

void TopFiveViewController::processSegmentedControl(int segment) {
    hitterPitcherSegmentValue = segment;
    UDhitterPitcherSegmentValue = segment;
    fillColumnTitles();
    updateQualifierLabel();
    // A segment change recomputes without Go, using the applied values rather than any that are
    // still staged.
    startTopFiveComputation();
}

void TopFiveViewController::goButtonClicked() {
    bool updateArraysAndTablesFlag = false;
    // A season is loaded only when a real one is picked and it differs from the loaded one. A null
    // season from the chooser leaves the flag unset.
    if (seasonPopupValue > 0 && seasonPopupValue != prevSeasonPopupValue) {
        if (const SeasonPtr season = seasonChooser->at(static_cast<int>(seasonPopupValue))) {
            loadSeason(season);
            updateArraysAndTablesFlag = true;
        }
    }
    if (prevLeaguePopupValue != leaguePopupValue)
        updateArraysAndTablesFlag = true;
    if (prevPlayerTeamPopupValue != playerTeamPopupValue) {
        updateQualifierLabel();
        updateArraysAndTablesFlag = true;
    }
    if (prevMinGames != minGames)
        updateArraysAndTablesFlag = true;
    // This must come before the run starts, because the request reads prevPlayerTeamPopupValue,
    // prevMinGames and appliedLeagueFilter.
    storePreviousValues();
    if (updateArraysAndTablesFlag)
        startTopFiveComputation();
    // This runs after storePreviousValues, so with nothing left staged Go is disabled and the dot
    // hidden.
    updateGoState();
}

void TopFiveViewController::storePreviousValues() {
    prevMinGames = minGames;
    prevLeaguePopupValue = leaguePopupValue;
    prevPlayerTeamPopupValue = playerTeamPopupValue;
    appliedLeagueFilter = leaguePopup->itemText(static_cast<int>(leaguePopupValue)).toLower();
    // With the popup empty or unselected, itemText gives an empty string, so the filter falls back
    // to mlb.
    if (appliedLeagueFilter.isEmpty())
        appliedLeagueFilter = QStringLiteral("mlb");
}

void TopFiveViewController::updateGoState() {
    const bool seasonChosen = seasonPopupValue > 0;
    // Example: with season 2 picked and loaded, league 1 staged against an applied 0 makes staged
    // true, so Go is enabled and the dot shows.
    const bool staged =
        seasonChosen &&
        (seasonPopupValue != prevSeasonPopupValue || leaguePopupValue != prevLeaguePopupValue ||
         playerTeamPopupValue != prevPlayerTeamPopupValue || minGames != prevMinGames);
    goButton->setEnabled(staged);
    updateDot->setVisible(staged);
    const bool choosing = seasonChosen && hasSeasonLoad();
    leaguePopup->setEnabled(choosing);
    playerTeamPopup->setEnabled(choosing);
}

void TopFiveViewController::updateQualifierLabel() {
    qint64 number = 0;
    QString unit;
    if (playerTeamPopupValue == 0) {
        // Players who are hitters show the at-bats TopFive derives from minGames. Pitchers show
        // minGames itself as innings. A row kind of 2 or more leaves both labels unchanged.
        number = hitterPitcherSegmentValue == 0 ? TopFive::minimumAtBats(minGames) : minGames;
        unit = hitterPitcherSegmentValue == 0 ? QStringLiteral("ABs") : QStringLiteral("IPs");
    } else if (playerTeamPopupValue == 1) {
        number = minGames;
        unit = QStringLiteral("Games");
    } else {
        return;
    }
    minGamesNumberLabel->setText(QString::number(number));
    minGamesLabel->setText(unit);
}

namespace {

// What a run computes from: the season's records, or this visit's load to build them from first.
struct TopFiveRun {
    std::shared_ptr<const SeasonLoad> load;
    TopFiveRequest request;
};

struct TopFiveRunResult {
    SharedSeasonRecords season;
    TopFiveLists lists;
};

TopFiveRunResult computeTopFiveRun(const TopFiveRun& input, const BackgroundRun::Progress& progress) {
    if (input.request.mode == TopFiveMode::Hitters)
        progress.report(QStringLiteral("Retrieving Hitting Data"), 1);
    else
        progress.report(QStringLiteral("Retrieving Pitching Data"), 2);
    TopFiveRequest request = input.request;
    // Only a run with no records yet builds them here, from this visit's load, inside the
    // background run.
    if (!request.season)
        request.season = input.load->records();
    // A cancelled run still returns the records it built, but no lists.
    if (progress.cancelled())
        return {request.season, {}};
    return {request.season, TopFive::computeLists(request)};
}

} // namespace

void TopFiveViewController::startTopFiveComputation() {
    // The previous lists are cleared first, so they never stay on screen while a run with
    // different values works.
    tableLists.clear();
    reloadTopFiveTables();
    if (!hasSeasonLoad()) {
        // Nothing loaded on this visit: no lists, and no run over whatever another page loaded.
        run->cancel();
        statusMessageLabel->hide();
        progressBar->hide();
        return;
    }
    statusMessageLabel->setText(QString());
    progressBar->setValue(0);
    statusMessageLabel->show();
    progressBar->show();
    TopFiveRun input;
    // Once records exist no load is passed, so they are not built a second time.
    input.load = seasonData ? nullptr : pendingLoad;
    input.request.season = seasonData;
    input.request.leagueFilter = appliedLeagueFilter;
    input.request.mode = mode();
    input.request.rowKind = prevPlayerTeamPopupValue == 1 ? TopFiveRowKind::Teams : TopFiveRowKind::Players;
    // Before any Go, prevMinGames is still -1, so the current minimum is used.
    input.request.minGames = prevMinGames < 0 ? minGames : prevMinGames;
    run->start([input] { return input; }, computeTopFiveRun,
               [this](TopFiveRunResult result) {
                   // The records stay for the next choices of this visit; the taken rows are no longer
                   // needed.
                   seasonData = std::move(result.season);
                   pendingLoad.reset();
                   showListsOfRun(std::move(result.lists), run->generation());
               });
}

void TopFiveViewController::showListsOfRun(TopFiveLists lists, quint64 generation) {
    tableLists = std::move(lists.tables);
    reloadTopFiveTables();
    statusMessageLabel->setText(QStringLiteral("Complete"));
    progressBar->setValue(3);
    // The texts go a second later, unless a newer run has started meanwhile.
    QTimer::singleShot(1000, this, [this, generation] {
        // Example: a run shown with generation 4 hides the texts a second later only if no
        // generation 5 has started and no run is active.
        if (run->generation() == generation && !run->isRunning()) {
            statusMessageLabel->hide();
            progressBar->hide();
        }
    });
}
