// Choosing the season, the team and the opponent: what each choice loads and which popups it fills.
#include "EntryViewController.h"

#include "DisplayNames.h"
#include "SeasonSchedule.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

// ---- season ----

void EntryViewController::seasonsPopupButton(int index) {
    selectedSeason = index;
    // Item 0 is the placeholder: the state drops to NoSeason and the prompt dot returns, while the
    // loaded lists and storedSeason are left untouched.
    if (index == 0) {
        setEntryState(QStringLiteral("NoSeason"));
        pickASeasonDot->show();
        // No team is listed any more, so there is nothing to swap.
        updateSwapButton();
        return;
    }
    // A season chosen by hand starts without the kept opponent.
    opponentID.clear();
    opponentIndex = 0;
    selectedOpponent = 0;
    // Kept in storedSeason so viewWillDisappear writes this index back and the next visit can
    // reselect the season.
    storedSeason.index = index;
    // loadSeason accepts a null season: it then empties the league and division lists and returns
    // before anything is retrieved.
    loadSeason(seasonChooser->at(index));
}

void EntryViewController::loadSeason(const SeasonPtr& season) {
    leaguesInSeason.clear();
    divisionsInSeason.clear();
    if (!season)
        return;
    currentSeasonID = season->ID;
    // The flags go in a fixed order, AL, NL, Negro and west, central, east, and reach
    // teamsForPopups alongside the user's league and division settings.
    leaguesInSeason = {season->AL, season->NL, season->Negro};
    divisionsInSeason = {season->west, season->central, season->east};
    // The games changed so far belong to the lists about to be replaced.
    settleChangedGames();
    myDatabase.RetrieveTeamsCD(QStringLiteral("Season"));
    myDatabase.RetrieveGamesCD(QStringLiteral("Season"));
    // The game popups go back to their placeholders because no team is chosen yet; loadTeam
    // refills them when the season has a schedule.
    forgetScheduledGames();
    // Must run before buildTeamLists and any later loadTeam, since loadTeam and updateSwapButton
    // branch on seasonHasSchedule.
    detectSeasonSchedule(currentSeasonID);
    buildTeamLists();
    setEntryState(QStringLiteral("Season"));
    updateSwapButton();
}

void EntryViewController::detectSeasonSchedule(const QString& seasonID) {
    seasonHasSchedule = false;
    for (const SeasonPtr& season : loadedSeasons) {
        if (season->ID == seasonID) {
            seasonHasSchedule = hasScheduleFile(*season);
            break;
        }
    }
    showGameControlsForSchedule();
}

// ---- teams ----

bool EntryViewController::teamListsBelongToCurrentSeason() const {
    // An empty list counts as current; otherwise only the first team's seasonID is checked, on the
    // rule that the list is built for one season at a time.
    return teamsForPopup.empty() || teamsForPopup.front()->seasonID == currentSeasonID;
}

void EntryViewController::buildTeamLists() {
    teamsForPopup =
        teamsForPopups(loadedTeams, leaguesInSeason, divisionsInSeason, leagueSettings, divisionSettings);
    teamChooser->fillTeams(teamsForPopup, teamNameFormat);
    // Both choosers get the same list in the same order, which lets swapTeamAndOpponent carry
    // indexes from one popup to the other.
    opponentChooser->fillTeams(teamsForPopup, teamNameFormat);
    opponentIndex = opponentChooser->indexOfID(opponentID);
    currentTeamID.clear();
    selectedTeam = 0;
    selectedOpponent = opponentIndex;
    // An index below 1 means the kept opponent was not found in the new list, so its ID is
    // dropped.
    if (opponentIndex < 1) {
        opponentID.clear();
    } else {
        // A kept opponent stays chosen.
        opponentPopup->setCurrentIndex(static_cast<int>(opponentIndex));
    }
}

void EntryViewController::teamPopupButton(int index) {
    selectedTeam = index;
    loadTeam(index);
}

void EntryViewController::loadTeam(qint64 index) {
    if (selectedTeam == 0) {
        currentTeamID.clear();
        setEntryState(QStringLiteral("NoTeam"));
    }
    if (selectedTeam < 1) {
        updateSwapButton();
        return;
    }
    settleChangedGames();
    if (const TeamPtr team = teamChooser->at(index)) {
        currentTeamID = team->ID;
        // With a schedule the opponent comes from the chosen game, so the team is compared with
        // the opponent only when games are typed by number.
        if (!seasonHasSchedule)
            warnIfTeamMatchesOpponent();
    }
    myDatabase.RetrievePlayersCD(QStringLiteral("Team"), false);
    myDatabase.RetrieveHittingGamesCD(QStringLiteral("Team"), false);
    myDatabase.RetrievePitchingGamesCD(QStringLiteral("Team"), false);
    buildPitchersList();
    buildHittersList();
    setEntryState(QStringLiteral("Team"));
    if (seasonHasSchedule) {
        myDatabase.RetrieveGamesCD(QStringLiteral("Team"));
        buildScheduleLists();
        fillGameDatePopup();
        fillGameNumberPopup();
        opponentID.clear();
        opponentTextField->clear();
        showWhetherTeamIsHome(nullptr);
        showNextStepDots(QStringLiteral("ScheduleFilename"));
    }
    updateSwapButton();
}

void EntryViewController::warnIfTeamMatchesOpponent() {
    showMessage(currentTeamID == opponentID ? QStringLiteral("Team and Opponent match") : QString());
}

// ---- opponent ----

void EntryViewController::opponentPopupButton(int index) {
    selectedOpponent = index;
    // Cleared first so the placeholder, or an index the chooser cannot resolve, leaves no
    // opponent.
    opponentID.clear();
    if (const TeamPtr team = opponentChooser->at(index)) {
        opponentID = team->ID;
        warnIfTeamMatchesOpponent();
    }
    showNextStepDots(QStringLiteral("Opponent"));
    updateSwapButton();
}

void EntryViewController::updateSwapButton() {
    swapTeamAndOpponentButton->hide();
    if (selectedTeam > 0 && selectedOpponent > 0)
        swapTeamAndOpponentButton->show();
    // With a schedule the opponent follows from the game, so there is nothing to swap.
    if (seasonHasSchedule)
        swapTeamAndOpponentButton->hide();
}
