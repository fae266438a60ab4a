// The page's states and guide dots, each kept as a table: a state names the steps that set up its
// controls, a step of the guide names the dots still to be followed. Also the small operations on
// groups of controls that the tables use.
#include "EntryViewController.h"

#include "GameDate.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <algorithm>

// One step of a state: an operation on a group of controls, its flags, and the condition under which it
// runs (checked when the step is reached).
struct EntryViewController::StateStep {
    // Each action maps to one case of applyStateStep. The paired on/off and enable/disable actions
    // share a case there, and the action itself picks which side is set. For the Show... actions a
    // true flag hides the area, so HideThreeAreas is three Show... calls with true.
    enum class Action {
        DisableModeCheckboxes,
        EnableModeCheckboxes,
        GameEntryModeOn,   // game entry on, player entry off
        PlayerEntryModeOn, // the reverse
        EnableSeasonPopup,
        EnableTeamPopup, // first: enabled
        ApplyRow,        // name: the state whose steps run here
        HideThreeAreas,  // totals, pitching fields, hitting fields
        EnableNewPlayerFields,
        ShowGameControlsForSchedule,
        EnableGameControls, // first: enabled, second: opponent
        EnablePlayerChoice,
        DisableBothButtons,
        RecordButtonOnly,    // Record on, Add Player off
        AddPlayerButtonOnly, // the reverse
        ClearNewPlayerFields,
        ShowPlayerBox, // first: the game-entry box, else the new-player box
        EmptyPlayerLists,
        ClearCurrentTeam,
        EmptyTeamChoice, // no teams, the team popup at its placeholder
        ResetScheduledGameChoice,
        ShowTotals, // first: hide
        ShowHittingFields,
        ShowPitchingFields,
        EnableHittingFields, // first: enabled
        EnablePitchingFields,
        EnableTotals,
        FillEntryFieldsWithZero, // lastTag: fields 1 to lastTag
        ClearPitchingCheckboxes,
        ResetPlayerPopups,
        ShowDots, // name: the step of the dot table
    };
    // Checked by stateConditionHolds at the moment the step is reached, not when the state starts.
    // An earlier step in the same row can therefore change the outcome of a later condition, as
    // PlayerEntryModeOn does before the TeamIsCurrent steps of "Player".
    enum class When {
        Always,
        SeasonIsCurrent,
        NoSeasonIsCurrent,
        GameEntryOn,
        PlayerEntryOn,
        SeasonHasSchedule,
        TeamIsCurrent,
        NoTeamIsCurrent,
        SeasonIndexKept,
    };
    Action action;
    // The meaning of first and second depends on the action, as noted on each Action. Actions
    // without such a note ignore them.
    bool first = false;
    bool second = false;
    // Points at a string literal, so it lives for the whole program. It is read as Latin-1, and
    // only ApplyRow and ShowDots use it.
    const char* name = nullptr;
    When when = When::Always;
    // Read only by FillEntryFieldsWithZero, and left at 0 by every other step.
    int lastTag = 0;
};

// A named state. setEntryState picks the first row whose name matches exactly, and runs its steps
// in order.
struct EntryViewController::StateRow {
    QString name;
    std::vector<StateStep> steps;
};

// One dot of a guide step: shown (or, with shown false, hidden) when its condition holds.
struct EntryViewController::DotRule {
    // recordDot and addPlayerDot have no entry: no step shows them.
    enum class Dot { Season, Team, Opponent, Hitter, Pitcher, FirstName, LastName, Date, GameNumber };
    // Checked by dotRuleHolds when the guide step is shown. When the condition fails, the rule
    // leaves its dot hidden, since showNextStepDots hides every dot first.
    enum class When {
        Always,
        NoSeasonChosen,
        NoTeamChosen,
        NoOpponentChosen,
        NoOpponentChosenWithoutSchedule,
        NoPlayerChosen,
        FirstNameEmpty,
        LastNameEmpty,
        SeasonHasSchedule,
    };
    Dot dot;
    When when = When::Always;
    bool shown = true;
};

// The rules of one guide step, applied in order. showNextStepDots applies every row with a
// matching step name, not only the first.
struct EntryViewController::DotRow {
    QString step;
    std::vector<DotRule> rules;
};

// ---- the state table ----

const std::vector<EntryViewController::StateRow>& EntryViewController::stateTable() {
    using A = StateStep::Action;
    using W = StateStep::When;
    // Builds a step that always runs, with no name and a lastTag of 0.
    auto step = [](A action, bool first = false, bool second = false) {
        return StateStep{action, first, second};
    };
    // Takes the step by value and returns a copy with its condition set, so a shared step such as
    // bothButtonsOff is never changed.
    auto when = [](W condition, StateStep s) {
        s.when = condition;
        return s;
    };
    auto applyRow = [](const char* row) { return StateStep{A::ApplyRow, false, false, row}; };
    auto dots = [](const char* guideStep) { return StateStep{A::ShowDots, false, false, guideStep}; };
    // The fields tagged 1 to lastTag get "0".
    auto zeroFields = [](int lastTag) {
        StateStep s{A::FillEntryFieldsWithZero};
        s.lastTag = lastTag;
        return s;
    };
    // Steps used in many rows. Each row stores its own copy.
    const StateStep hideThreeAreas = step(A::HideThreeAreas);
    const StateStep bothButtonsOff = step(A::DisableBothButtons);

    // Built once, on the first call; the helpers above only matter then. Rows nest through
    // ApplyRow: "Game" runs "Load", and "Load" runs "Team" when a season is current. That chain
    // ends because "Team" applies no row. With a current season, "Load" runs Team's steps mid-row,
    // then continues with its own later steps. Those later steps turn the new-player fields,
    // player choice and both buttons off again, but they leave the mode checkboxes as "Team"
    // enabled them.
    static const std::vector<StateRow> table = {
        {QStringLiteral("Load"),
         {step(A::DisableModeCheckboxes), step(A::GameEntryModeOn), step(A::EnableSeasonPopup),
          when(W::SeasonIsCurrent, step(A::EnableTeamPopup, true)),
          when(W::SeasonIsCurrent, step(A::EnableGameControls, true, true)),
          when(W::SeasonIsCurrent, applyRow("Team")),
          when(W::NoSeasonIsCurrent, step(A::EnableTeamPopup, false)),
          when(W::NoSeasonIsCurrent, step(A::EnableGameControls, false, false)), hideThreeAreas,
          step(A::EnableNewPlayerFields, false), step(A::EnablePlayerChoice, false), bothButtonsOff,
          step(A::ClearNewPlayerFields), step(A::ShowPlayerBox, true), dots("Load")}},
        {QStringLiteral("Season"),
         {hideThreeAreas, step(A::EnableNewPlayerFields, false), step(A::ShowGameControlsForSchedule),
          step(A::EnableGameControls, true, true), step(A::EnablePlayerChoice, false), bothButtonsOff,
          step(A::EnableTeamPopup, true), step(A::EmptyPlayerLists), step(A::ClearCurrentTeam),
          dots("Season")}},
        {QStringLiteral("NoSeason"),
         {hideThreeAreas, step(A::EnableNewPlayerFields, false), step(A::EnableGameControls, true, false),
          step(A::EnablePlayerChoice, false), bothButtonsOff, step(A::EmptyTeamChoice),
          step(A::EmptyPlayerLists), step(A::EnableTeamPopup, false), dots("NoSeason")}},
        {QStringLiteral("Team"),
         {hideThreeAreas, step(A::EnableModeCheckboxes), step(A::EnablePlayerChoice, true),
          when(W::GameEntryOn, step(A::EnableNewPlayerFields, false)),
          when(W::GameEntryOn, step(A::EnableGameControls, true, true)),
          when(W::GameEntryOn, step(A::EnablePlayerChoice, true)), when(W::GameEntryOn, bothButtonsOff),
          when(W::PlayerEntryOn, step(A::EnableNewPlayerFields, true)),
          when(W::PlayerEntryOn, step(A::EnableGameControls, false, false)),
          when(W::PlayerEntryOn, step(A::EnablePlayerChoice, false)),
          when(W::PlayerEntryOn, step(A::AddPlayerButtonOnly)),
          // With a schedule the player is chosen only after a scheduled game.
          when(W::SeasonHasSchedule, step(A::EnablePlayerChoice, false)), dots("Team")}},
        {QStringLiteral("NoTeam"),
         {hideThreeAreas, step(A::DisableModeCheckboxes), step(A::EnableNewPlayerFields, false),
          step(A::EnableGameControls, false, true), step(A::EnablePlayerChoice, false), bothButtonsOff,
          step(A::ResetScheduledGameChoice), dots("Season")}},
        {QStringLiteral("Hitter"),
         {step(A::ShowTotals, false), step(A::ShowPitchingFields, true), step(A::ShowHittingFields, false),
          step(A::EnableHittingFields, true), step(A::EnableTotals, true), zeroFields(17),
          step(A::EnableNewPlayerFields, false), step(A::EnableGameControls, true, true),
          step(A::EnablePlayerChoice, true), step(A::RecordButtonOnly), dots("HitterPitcher")}},
        {QStringLiteral("Pitcher"),
         {step(A::ShowTotals, false), step(A::ShowHittingFields, true), step(A::ShowPitchingFields, false),
          step(A::EnablePitchingFields, true), step(A::EnableTotals, true), zeroFields(11),
          step(A::ClearPitchingCheckboxes), step(A::EnableNewPlayerFields, false),
          step(A::EnableGameControls, true, true), step(A::EnablePlayerChoice, true),
          step(A::RecordButtonOnly), dots("HitterPitcher")}},
        {QStringLiteral("RecordGame"),
         {step(A::EnableHittingFields, false), step(A::EnablePitchingFields, false),
          step(A::EnableTotals, false), bothButtonsOff}},
        {QStringLiteral("AddPlayer"), {step(A::ClearNewPlayerFields)}},
        {QStringLiteral("Game"),
         {applyRow("Load"), step(A::ShowPlayerBox, true),
          when(W::SeasonIndexKept, step(A::EnableTeamPopup, true)), step(A::EnablePlayerChoice, true),
          dots("Game")}},
        {QStringLiteral("Player"),
         {step(A::PlayerEntryModeOn), hideThreeAreas, step(A::EnablePlayerChoice, false),
          step(A::EnableGameControls, false, false),
          when(W::TeamIsCurrent, step(A::EnableNewPlayerFields, true)),
          when(W::TeamIsCurrent, step(A::AddPlayerButtonOnly)),
          when(W::NoTeamIsCurrent, step(A::EnableNewPlayerFields, false)),
          when(W::NoTeamIsCurrent, bothButtonsOff), step(A::ShowPlayerBox, false), step(A::ResetPlayerPopups),
          dots("Player")}},
        {QStringLiteral("IncludeInactive"),
         {hideThreeAreas, bothButtonsOff, step(A::ResetPlayerPopups), dots("IncludePitchers")}},
        {QStringLiteral("IncludePitchers"),
         {hideThreeAreas, bothButtonsOff, step(A::ResetPlayerPopups), dots("IncludePitchers")}},
    };
    return table;
}

// Used for any name not in the state table. Its "Hide" guide step matches no row of the dot table,
// so it leaves every dot hidden.
const EntryViewController::StateRow& EntryViewController::fallbackStateRow() {
    using A = StateStep::Action;
    static const StateRow row{QString(),
                              {StateStep{A::EnableNewPlayerFields, false},
                               StateStep{A::EnableGameControls, true, false},
                               StateStep{A::EnablePlayerChoice, false}, StateStep{A::DisableBothButtons},
                               StateStep{A::ShowDots, false, false, "Hide"}}};
    return row;
}

// An unknown name falls back to fallbackStateRow instead of doing nothing. Each condition is
// checked just before its step, so steps see the changes made by the steps before them, including
// those of nested rows run by ApplyRow.
void EntryViewController::setEntryState(const QString& state) {
    const std::vector<StateRow>& table = stateTable();
    const auto found =
        std::find_if(table.begin(), table.end(), [&state](const StateRow& row) { return row.name == state; });
    const StateRow& row = found != table.end() ? *found : fallbackStateRow();
    for (const StateStep& step : row.steps)
        if (stateConditionHolds(step))
            applyStateStep(step);
}

// Reads the controller's state as it is now, so the same step can pass in one row and fail in the
// next.
bool EntryViewController::stateConditionHolds(const StateStep& step) const {
    using W = StateStep::When;
    switch (step.when) {
    case W::Always:
        return true;
    case W::SeasonIsCurrent:
        return !currentSeasonID.isEmpty();
    case W::NoSeasonIsCurrent:
        return currentSeasonID.isEmpty();
    case W::GameEntryOn:
        return gameEntryCheckbox->isChecked();
    case W::PlayerEntryOn:
        return playerEntryCheckbox->isChecked();
    case W::SeasonHasSchedule:
        return seasonHasSchedule;
    case W::TeamIsCurrent:
        return !currentTeamID.isEmpty();
    case W::NoTeamIsCurrent:
        return currentTeamID.isEmpty();
    case W::SeasonIndexKept:
        // A stored index of 0 or below counts as not kept.
        return storedSeason.index > 0;
    }
    // Reached only for a value outside the enum, and such a step is skipped.
    return false;
}

void EntryViewController::applyStateStep(const StateStep& step) {
    using A = StateStep::Action;
    switch (step.action) {
    case A::DisableModeCheckboxes:
    case A::EnableModeCheckboxes:
        // Both checkboxes are enabled by EnableModeCheckboxes and disabled by
        // DisableModeCheckboxes.
        gameEntryCheckbox->setEnabled(step.action == A::EnableModeCheckboxes);
        playerEntryCheckbox->setEnabled(step.action == A::EnableModeCheckboxes);
        break;
    case A::GameEntryModeOn:
    case A::PlayerEntryModeOn:
        // Exactly one mode ends up checked.
        gameEntryCheckbox->setChecked(step.action == A::GameEntryModeOn);
        playerEntryCheckbox->setChecked(step.action == A::PlayerEntryModeOn);
        break;
    case A::EnableSeasonPopup:
        seasonPopup->setEnabled(true);
        break;
    case A::EnableTeamPopup:
        teamPopup->setEnabled(step.first);
        break;
    case A::ApplyRow:
        // Runs the named row's steps here, before the rest of the current row continues.
        setEntryState(QString::fromLatin1(step.name));
        break;
    case A::HideThreeAreas:
        // True hides each area, so all three are hidden.
        showTotals(true);
        showPitchingFields(true);
        showHittingFields(true);
        break;
    case A::EnableNewPlayerFields:
        enableNewPlayerFields(step.first);
        break;
    case A::ShowGameControlsForSchedule:
        showGameControlsForSchedule();
        break;
    case A::EnableGameControls:
        enableGameControls(step.first, step.second);
        break;
    case A::EnablePlayerChoice:
        enablePlayerChoice(step.first);
        break;
    case A::DisableBothButtons:
        disableBothButtons();
        break;
    case A::RecordButtonOnly:
    case A::AddPlayerButtonOnly:
        recordButton->setEnabled(step.action == A::RecordButtonOnly);
        addPlayerButton->setEnabled(step.action == A::AddPlayerButtonOnly);
        break;
    case A::ClearNewPlayerFields:
        clearNewPlayerFields();
        break;
    case A::ShowPlayerBox:
        // The two boxes are always set opposite to each other.
        playerBox->setVisible(step.first);
        newPlayerBox->setVisible(!step.first);
        break;
    case A::EmptyPlayerLists:
        emptyPlayerLists();
        break;
    case A::ClearCurrentTeam:
        currentTeamID.clear();
        break;
    case A::EmptyTeamChoice:
        // Leaves selectedTeam at 0, so the NoTeamChosen dot rule holds afterwards.
        loadedTeams.clear();
        teamChooser->clear();
        currentTeamID.clear();
        selectedTeam = 0;
        break;
    case A::ResetScheduledGameChoice:
        resetScheduledGameChoice();
        break;
    case A::ShowTotals:
        showTotals(step.first);
        break;
    case A::ShowHittingFields:
        showHittingFields(step.first);
        break;
    case A::ShowPitchingFields:
        showPitchingFields(step.first);
        break;
    case A::EnableHittingFields:
        enableHittingFields(step.first);
        break;
    case A::EnablePitchingFields:
        enablePitchingFields(step.first);
        break;
    case A::EnableTotals:
        enableTotals(step.first);
        break;
    case A::FillEntryFieldsWithZero:
        // Fills fields 1 to lastTag with "0". For example, "Hitter" passes 17 and "Pitcher" passes
        // 11.
        fillEntryFields(1, step.lastTag, QStringLiteral("0"));
        break;
    case A::ClearPitchingCheckboxes:
        clearPitchingCheckboxes();
        break;
    case A::ResetPlayerPopups:
        resetPlayerPopups();
        break;
    case A::ShowDots:
        showNextStepDots(QString::fromLatin1(step.name));
        break;
    }
}

// ---- the guide dots ----

const std::vector<EntryViewController::DotRow>& EntryViewController::dotTable() {
    using D = DotRule::Dot;
    using W = DotRule::When;
    // Copied into both the "HitterPitcher" and "IncludePitchers" rows.
    const std::vector<DotRule> playerStillToChoose = {{D::Hitter, W::NoPlayerChosen},
                                                      {D::Pitcher, W::NoPlayerChosen}};
    // Built once, on the first call. A rule with no condition always holds, so "ScheduleFilename"
    // always shows the game-number and date dots.
    static const std::vector<DotRow> table = {
        {QStringLiteral("NoSeason"), {{D::Season, W::NoSeasonChosen}}},
        {QStringLiteral("Season"),
         {{D::Team, W::NoTeamChosen}, {D::Opponent, W::NoOpponentChosenWithoutSchedule}}},
        {QStringLiteral("Game"), {{D::Team, W::NoTeamChosen}, {D::Opponent, W::SeasonHasSchedule, false}}},
        {QStringLiteral("Player"),
         {{D::Season, W::NoSeasonChosen},
          {D::Team, W::NoTeamChosen},
          {D::FirstName, W::FirstNameEmpty},
          {D::LastName, W::LastNameEmpty}}},
        {QStringLiteral("Team"),
         {{D::Hitter, W::NoPlayerChosen},
          {D::Pitcher, W::NoPlayerChosen},
          {D::Opponent, W::NoOpponentChosen}}},
        {QStringLiteral("ScheduleFilename"), {{D::GameNumber}, {D::Date}, {D::Opponent, W::Always, false}}},
        {QStringLiteral("FirstName"), {{D::FirstName, W::FirstNameEmpty}}},
        {QStringLiteral("LastName"), {{D::LastName, W::LastNameEmpty}}},
        {QStringLiteral("Opponent"),
         {{D::Team, W::NoTeamChosen},
          {D::Opponent, W::NoOpponentChosen},
          {D::Hitter, W::NoPlayerChosen},
          {D::Pitcher, W::NoPlayerChosen}}},
        {QStringLiteral("HitterPitcher"), playerStillToChoose},
        {QStringLiteral("IncludePitchers"), playerStillToChoose},
    };
    return table;
}

// An unknown step shows nothing, leaving every dot hidden.
void EntryViewController::showNextStepDots(const QString& step) {
    // Only the dots of the last step stay: every call starts from none.
    hideAllStepDots();
    for (const DotRow& row : dotTable()) {
        if (row.step != step)
            continue;
        for (const DotRule& rule : row.rules)
            if (dotRuleHolds(rule))
                dotLabel(rule)->setVisible(rule.shown);
    }
}

// A selection of 0 or below counts as not chosen. NoPlayerChosen needs both the hitter and the
// pitcher unchosen. If either is chosen, both player dots stay hidden.
bool EntryViewController::dotRuleHolds(const DotRule& rule) const {
    using W = DotRule::When;
    switch (rule.when) {
    case W::Always:
        return true;
    case W::NoSeasonChosen:
        return selectedSeason <= 0;
    case W::NoTeamChosen:
        return selectedTeam <= 0;
    case W::NoOpponentChosen:
        return selectedOpponent <= 0;
    case W::NoOpponentChosenWithoutSchedule:
        return !seasonHasSchedule && selectedOpponent <= 0;
    case W::NoPlayerChosen:
        return selectedHitter <= 0 && selectedPitcher <= 0;
    case W::FirstNameEmpty:
        return firstNameTextField->text().isEmpty();
    case W::LastNameEmpty:
        return lastNameTextField->text().isEmpty();
    case W::SeasonHasSchedule:
        return seasonHasSchedule;
    }
    // Reached only for a value outside the enum, and such a rule then does nothing.
    return false;
}

QLabel* EntryViewController::dotLabel(const DotRule& rule) const {
    using D = DotRule::Dot;
    switch (rule.dot) {
    case D::Season:
        return pickASeasonDot;
    case D::Team:
        return pickATeamDot;
    case D::Opponent:
        return pickAnOpponentDot;
    case D::Hitter:
        return pickAHitterDot;
    case D::Pitcher:
        return pickAPitcherDot;
    case D::FirstName:
        return firstNameDot;
    case D::LastName:
        return lastNameDot;
    case D::Date:
        return pickADateDot;
    case D::GameNumber:
        return pickAGameNumberDot;
    }
    // Reached only for a value outside the enum.
    return pickASeasonDot;
}

void EntryViewController::hideAllStepDots() {
    // Also hides recordDot and addPlayerDot, which no rule ever shows.
    for (QLabel* dot : {pickASeasonDot, pickATeamDot, pickAnOpponentDot, pickAHitterDot, pickAPitcherDot,
                        firstNameDot, lastNameDot, recordDot, addPlayerDot, pickADateDot, pickAGameNumberDot})
        dot->hide();
}

// ---- operations on groups of controls ----

void EntryViewController::enableNewPlayerFields(bool enabled) {
    firstNameTextField->setEnabled(enabled);
    lastNameTextField->setEnabled(enabled);
    pitcherCheckbox->setEnabled(enabled);
}

// The two sets of controls are always swapped. With a schedule, the game-number and date popups
// and the opponent text field are shown. Without one, the typed game number, stepper, date picker
// and opponent popup are shown.
void EntryViewController::showGameControlsForSchedule() {
    gameNumberTextField->setHidden(seasonHasSchedule);
    gameNumberStepper->setHidden(seasonHasSchedule);
    gameDate->setHidden(seasonHasSchedule);
    opponentPopup->setHidden(seasonHasSchedule);
    gameNumberPopup->setVisible(seasonHasSchedule);
    gameDatePopup->setVisible(seasonHasSchedule);
    opponentTextField->setVisible(seasonHasSchedule);
    // Without a schedule the game may not exist yet, so who is at home is not known here.
    if (!seasonHasSchedule)
        showWhetherTeamIsHome(nullptr);
}

// With a schedule, opponent is ignored. The game-number and date popups are also forced off when
// their lists are empty, even if enabled is true. Without a schedule, the opponent popup follows
// opponent alone. For example, the "NoTeam" row's (false, true) turns the number, stepper and date
// off, but turns the opponent popup on.
void EntryViewController::enableGameControls(bool enabled, bool opponent) {
    if (seasonHasSchedule) {
        gameNumberPopup->setEnabled(enabled);
        gameDatePopup->setEnabled(enabled);
        opponentTextField->setEnabled(enabled);
        if (teamGameNumbers.isEmpty())
            gameNumberPopup->setEnabled(false);
        if (teamGameDates.isEmpty())
            gameDatePopup->setEnabled(false);
        return;
    }
    gameNumberTextField->setEnabled(enabled);
    gameNumberStepper->setEnabled(enabled);
    gameDate->setEnabled(enabled);
    opponentPopup->setEnabled(opponent);
}

// Disabling also resets both popups and clears the chosen hitter and pitcher, so no player choice
// is kept while the controls are off.
void EntryViewController::enablePlayerChoice(bool enabled) {
    hittersPopup->setEnabled(enabled);
    pitchersPopup->setEnabled(enabled);
    includePitchersCheckBox->setEnabled(enabled);
    includeInactivePlayersCheckBox->setEnabled(enabled);
    if (!enabled)
        resetPlayerPopups();
}

// Setting both selections to 0 makes the NoPlayerChosen dot rule hold.
void EntryViewController::resetPlayerPopups() {
    hittersPopup->setCurrentIndex(0);
    pitchersPopup->setCurrentIndex(0);
    selectedHitter = 0;
    selectedPitcher = 0;
}

// The date goes back to now through setSelectedDate, so the picker shows it too.
void EntryViewController::resetScheduledGameChoice() {
    gameNumberPopup->setCurrentIndex(0);
    gameDatePopup->setCurrentIndex(0);
    selectedGameNumber = 0;
    setSelectedDate(QDateTime::currentDateTime());
    opponentTextField->clear();
    showWhetherTeamIsHome(nullptr);
}

void EntryViewController::clearPitchingCheckboxes() {
    for (QCheckBox* box : pitchingCheckboxes())
        box->setChecked(false);
}

void EntryViewController::clearNewPlayerFields() {
    firstNameTextField->clear();
    lastNameTextField->clear();
    pitcherCheckbox->setChecked(false);
}

void EntryViewController::emptyPlayerLists() {
    // The popups go with their lists, so no item is left standing for a player no longer listed.
    hittersForSelectedTeam.clear();
    pitchersForSelectedTeam.clear();
    // Refilled from the now empty lists.
    fillHittersPopup();
    fillPitchersPopup();
}

void EntryViewController::disableBothButtons() {
    recordButton->setEnabled(false);
    addPlayerButton->setEnabled(false);
}

// Keeps selectedDate and the picker in step. Setting selectedDate alone would leave the picker
// showing the old day.
void EntryViewController::setSelectedDate(const QDateTime& date) {
    selectedDate = date;
    showSelectedDateInPicker();
}

void EntryViewController::showSelectedDateInPicker() {
    // Not a choice of the user's: the picker's action must not run.
    const QSignalBlocker blocker(gameDate);
    gameDate->setDate(gameDay(selectedDate));
}
