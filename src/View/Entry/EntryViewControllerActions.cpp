// The actions of the mode boxes, the game controls, the scheduled-game popups, the player popups and
// the list filters.
#include "EntryViewController.h"

#include "DisplayNames.h"
#include "GameDate.h"
#include "TextNumbers.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>
#include <limits>

namespace {

// The stepper reports 1 for a click up and 0 for a click down; gameNumberBump ignores any other
// value.
constexpr int stepUp = 1;
constexpr int stepDown = 0;

} // namespace

// ---- mode ----

// A message of one mode ("Duplicate player") says nothing about the other.
void EntryViewController::GameEntryCheckboxPressed() {
    // Only one mode box stays checked, so the state table sees a single mode.
    playerEntryCheckbox->setChecked(false);
    showMessage(QString());
    setEntryState(QStringLiteral("Game"));
}

void EntryViewController::PlayerEntryCheckboxPressed() {
    gameEntryCheckbox->setChecked(false);
    showMessage(QString());
    setEntryState(QStringLiteral("Player"));
}

// ---- game ----

void EntryViewController::SwapTeamAndOpponentButtonPressed() {
    swapTeamAndOpponent();
}

// The picker's date replaces only selectedDate; the game number and opponent are left as they are.
void EntryViewController::datePicker() {
    selectedDate = storedInstantOfDay(gameDate->date());
}

void EntryViewController::gameNumberBump(int stepperValue) {
    // The step starts from the field's text rather than selectedGameNumber, so a number typed by
    // hand is what gets stepped, e.g. "12" steps up to 13.
    qint64 number = leadingIntegerValue(gameNumberTextField->text());
    // A number at the 64-bit limit stays there rather than wrapping round.
    if (stepperValue == stepUp)
        number = number < std::numeric_limits<qint64>::max() ? number + 1 : number;
    else if (stepperValue == stepDown)
        number = number > std::numeric_limits<qint64>::min() ? number - 1 : number;
    else
        return;
    // The field and selectedGameNumber are set together, so the line's number and the shown number
    // agree.
    selectedGameNumber = number;
    gameNumberTextField->setText(QString::number(number));
}

// ---- scheduled games ----

void EntryViewController::handleGameNumberPopup(int index) {
    // Item 0 is the placeholder and item i is scheduledGames[i - 1]; any index of 0 or below, -1
    // included, clears the choice.
    if (index > 0)
        showScheduledGame(index);
    else
        clearScheduledGame(index);
}

void EntryViewController::handleGameDatePopup(int index) {
    if (index > 0)
        showScheduledGame(index);
    else
        clearScheduledGame(index);
}

void EntryViewController::showScheduledGame(qint64 index) {
    // An index past the list is ignored: with 3 games the items are 0 to 3, and index 4 returns
    // before the vector is read.
    if (index > static_cast<qint64>(scheduledGames.size()))
        return;
    // The game record behind the item decides; its texts are for reading only.
    const GamePtr& game = scheduledGames[static_cast<size_t>(index - 1)].game;
    setSelectedDate(game->date);
    selectedGameNumber = game->game_number;
    // Both popups move to the same index, so the number and the date show one game.
    gameNumberPopup->setCurrentIndex(static_cast<int>(index));
    gameDatePopup->setCurrentIndex(static_cast<int>(index));
    // The opponent is found from the game number and the current team, so currentTeamID must
    // already be the chosen team's.
    const auto [opponentName, opponent] =
        opponentForScheduledGame(loadedGames, loadedTeams, selectedGameNumber, currentTeamID);
    opponentTextField->setText(opponentName);
    opponentID = opponent;
    showWhetherTeamIsHome(game);
    // Players can be chosen only once a game is fixed; clearScheduledGame disables the choice
    // again.
    enablePlayerChoice(true);
    showNextStepDots(QStringLiteral("HitterPitcher"));
}

void EntryViewController::showWhetherTeamIsHome(const GamePtr& game) {
    homeTeamCheckbox->setChecked(game && game->homeID == currentTeamID);
    homeTeamCheckbox->setVisible(game != nullptr);
}

void EntryViewController::clearScheduledGame(qint64 index) {
    // The placeholder: the date of the first listed game, when the team has one.
    if (!scheduledGames.empty())
        setSelectedDate(scheduledGames.front().game->date);
    selectedGameNumber = 0;
    // Both popups return to the index given, normally the placeholder.
    gameNumberPopup->setCurrentIndex(static_cast<int>(index));
    gameDatePopup->setCurrentIndex(static_cast<int>(index));
    opponentTextField->clear();
    opponentID.clear();
    showWhetherTeamIsHome(nullptr);
    // Clearing the opponent's text and ID alone would leave the popup's opponent behind, so
    // selectedOpponent is reset too.
    selectedOpponent = 0;
    enablePlayerChoice(false);
    showNextStepDots(QStringLiteral("ScheduleFilename"));
}

// ---- players ----

void EntryViewController::hittersPopupButton(int index) {
    selectedHitter = index;
    // Choosing a hitter resets the pitcher popup, so a line is only ever a hitting or a pitching
    // one.
    selectedPitcher = 0;
    pitchersPopup->setCurrentIndex(0);
    enteringHittingData = true;
    enteringPitchingData = false;
    const PlayerPtr player = entryForItem(hittersForSelectedTeam, index);
    // When no player stands behind the item, such as the placeholder, the page returns to the Team
    // state with nothing shown.
    if (!player) {
        setEntryState(QStringLiteral("Team"));
        return;
    }
    showChosenPlayer(*player);
    setEntryState(QStringLiteral("Hitter"));
    // The totals use playerID, which showChosenPlayer has just set; swapping these steps would
    // show the previous player's season.
    showHittingTotals(seasonHittingTotals(loadedHitterGames, playerID));
    focusEntryField(1);
}

void EntryViewController::pitchersPopupButton(int index) {
    selectedPitcher = index;
    selectedHitter = 0;
    hittersPopup->setCurrentIndex(0);
    enteringHittingData = false;
    enteringPitchingData = true;
    const PlayerPtr player = entryForItem(pitchersForSelectedTeam, index);
    if (!player) {
        setEntryState(QStringLiteral("Team"));
        return;
    }
    showChosenPlayer(*player);
    setEntryState(QStringLiteral("Pitcher"));
    showPitchingTotals(seasonPitchingTotals(loadedPitcherGames, playerID));
    focusEntryField(1);
}

void EntryViewController::showChosenPlayer(const Player& player) {
    playerID = player.ID;
    // The player's team becomes the current one, which later lookups of the opponent and home team
    // rely on.
    currentTeamID = player.teamID;
    playerTextField->setText(playerDisplayName(player, nameFormat));
}

void EntryViewController::IncludePitchersButton() {
    // Pitchers only change the hitters list, whereas inactive players change both lists.
    setEntryState(QStringLiteral("IncludePitchers"));
    buildHittersList();
}

void EntryViewController::IncludeInactivePlayersButton() {
    setEntryState(QStringLiteral("IncludeInactive"));
    buildPitchersList();
    buildHittersList();
}
