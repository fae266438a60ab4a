// The set-up of the page's two segments, the control operations, change marking and the remembered
// season.
#include "SeasonsViewController.h"

#include "ConsoleLine.h"
#include "PageTable.h"
#include "UserDefaults.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabBar>
#include <algorithm>

// Set-up runs before the snapshot, so the change dot compares later edits with the cleared
// controls of the new segment. Any segment other than 0 or 1 sets nothing up but still takes the
// snapshot.
void SeasonsViewController::handleSegmentedControl(int segment) {
    forgetScheduleFile();
    if (segment == seasonSegment) {
        setUpSeasonSegment();
        wcBox->show();
    } else if (segment == teamSegment) {
        setUpTeamSegment();
        wcBox->hide();
    }
    takeSnapshot();
    showWildCardTeams();
}

// The tab bar's current index: 0 for the season segment and 1 for the team segment.
int SeasonsViewController::selectedSegment() const {
    return segmentedControl->currentIndex();
}

// ---- segment set-up ----

void SeasonsViewController::resetSeasonsPage() {
    // Both branches hide the schedule box. Any other segment gets only the shared steps below.
    if (selectedSegment() == seasonSegment) {
        scheduleInputBox->hide();
        clearSeasonSettings();
        enableSeasonSettings(false);
        enableSeasonNameControls(false, false);
        showTable(QStringLiteral("Season"));
    } else if (selectedSegment() == teamSegment) {
        scheduleInputBox->hide();
        enableSeasonSettings(false);
        enableTeamControls(true, false);
        clearTeamFields();
        showTable(QStringLiteral("Team"));
    }
    // Update and delete go off below, so no row may stay chosen.
    leaguesTableView->clearSelectionSilently();
    enableGroupingButtons(false);
    clearGroupingButtons();
    groupingsBoxErrorLabel->hide();
    nameBoxErrorLabel->hide();
    enableActionButtons(false, false, false);
}

// After this, only Add is on, the name, games and wild-card fields are empty, and all six grouping
// buttons are enabled and unchecked.
void SeasonsViewController::setUpSeasonSegment() {
    // No row stays chosen, so no schedule file can belong to one.
    forgetScheduleFile();
    filenameTextField->clear();
    scheduleInputBox->hide();
    setActionButtonTitles(QStringLiteral("Update Season"), QStringLiteral("Add Season"),
                          QStringLiteral("Delete Season"));
    enableActionButtons(false, true, false);
    wcBox->show();
    // Showing the settings shows the wild-card field and label whatever the checkbox says. The
    // next call must follow it, so that they are hidden again while the checkbox is off.
    hideSeasonSettings(false);
    showWildCardTeams();
    // Enabling also empties the games and wild-card fields.
    enableSeasonSettings(true);
    hideSeasonNameControls(false);
    enableSeasonNameControls(true, true);
    enableGroupingButtons(true);
    clearGroupingButtons();
    hideTeamControls(true);
    showTable(QStringLiteral("Season"));
    // Update and delete are off, so the table shows no row as chosen.
    seasonsTableView->clearSelectionSilently();
    // The table is refilled after its selection is cleared, so no stale row stays highlighted
    // against the new data.
    reloadSeasonsTable();
}

// Only Add is on, the season settings and name controls are hidden, and the team fields are empty
// and editable.
void SeasonsViewController::setUpTeamSegment() {
    setActionButtonTitles(QStringLiteral("Update Team"), QStringLiteral("Add Team"),
                          QStringLiteral("Delete Team"));
    enableActionButtons(false, true, false);
    hideSeasonSettings(true);
    hideSeasonNameControls(true);
    hideTeamControls(false);
    enableGroupingButtons(true);
    clearGroupingButtons();
    enableTeamControls(true, true);
    clearTeamFields();
    showTable(QStringLiteral("Team"));
    leaguesTableView->clearSelectionSilently();
    seasonPopupMenu->setEnabled(true);
    wcBox->hide();
    scheduleInputBox->hide();
    // The stored index is the season's place in the list, which a column sort may have changed since
    // the popups were filled: the list's season is loaded, and the popup then shows that season.
    seasonChooser->reselectStored(storedSeason);
    // The stored index is the season's place plus one, so 0 means no season. For example, index 3
    // loads loadedSeasons[2], the third season.
    if (storedSeason.saveSeason == 1) {
        if (storedSeason.index > 0) {
            loadSeason(storedSeason.index - 1);
            showLoadedSeasonInPopup();
        }
    } else {
        // Without a remembered season, the copy popup goes back to its first item.
        copySeasonPopupMenu->setCurrentIndex(0);
    }
    // A season chosen in the seasons table stays chosen here, and the popup names it.
    if (seasonPopupMenu->currentIndex() <= 0) {
        const int row = seasonsTableView->selectedRowIndex();
        if (row >= 0 && row < static_cast<int>(loadedSeasons.size()) &&
            loadedSeasons[static_cast<size_t>(row)] == theSeason) {
            loadSeason(row);
            showLoadedSeasonInPopup();
        }
    }
    // The grouping buttons are narrowed to the season's flags only when seasonNameValue, as it
    // stands here, has at least four characters.
    if (seasonNameValue.size() >= 4)
        enableSeasonGroupings(theSeason);
}

// ---- control operations ----

void SeasonsViewController::enableActionButtons(bool update, bool add, bool remove) {
    // Each flag drives one button. Update, Add and Delete keep the titles that
    // setActionButtonTitles gave them.
    updateButtonState->setEnabled(update);
    addButtonState->setEnabled(add);
    deleteButtonState->setEnabled(remove);
}

void SeasonsViewController::setActionButtonTitles(const QString& update, const QString& add,
                                                  const QString& remove) {
    updateButtonState->setText(update);
    addButtonState->setText(add);
    deleteButtonState->setText(remove);
}

// Besides enabling, this always empties the games and wild-card fields and hides their error, so
// typed numbers are lost on every call.
void SeasonsViewController::enableSeasonSettings(bool enabled) {
    gamesInSeasonField->setEnabled(enabled);
    wildCardTeamsField->setEnabled(enabled);
    wildCardButtonState->setEnabled(enabled);
    gamesInSeasonField->clear();
    wildCardTeamsField->clear();
    seasonNumbersErrorLabel->hide();
}

// Hiding or showing also empties both number fields. The wcBox is part of the list, so hiding the
// settings hides the wild-card box too.
void SeasonsViewController::hideSeasonSettings(bool hidden) {
    for (QWidget* control :
         std::initializer_list<QWidget*>{gamesInSeasonField, wildCardTeamsField, wildCardButtonState,
                                         gamesInSeasonLabel, wildCardTeamsLabel, wcBox})
        control->setHidden(hidden);
    gamesInSeasonField->clear();
    wildCardTeamsField->clear();
    seasonNumbersErrorLabel->hide();
}

// Unchecking the wild-card box does not change the field's visibility; showWildCardTeams does
// that.
void SeasonsViewController::clearSeasonSettings() {
    gamesInSeasonField->clear();
    wildCardTeamsField->clear();
    wildCardButtonState->setChecked(false);
    seasonNumbersErrorLabel->hide();
}

// The same six buttons serve both segments.
void SeasonsViewController::enableGroupingButtons(bool enabled) {
    for (QCheckBox* button : {ALButton, NLButton, NegroButton, eastButton, westButton, centralButton})
        button->setEnabled(enabled);
}

void SeasonsViewController::clearGroupingButtons() {
    for (QCheckBox* button : {ALButton, NLButton, NegroButton, eastButton, westButton, centralButton})
        button->setChecked(false);
}

// All six buttons are enabled first, then each one whose season flag is 0 is disabled. For
// example, a season with AL=1, NL=1 and all other flags 0 leaves only AL and NL clickable. A null
// season leaves all six enabled.
void SeasonsViewController::enableSeasonGroupings(const SeasonPtr& season) {
    enableGroupingButtons(true);
    if (!season)
        return;
    const std::pair<QCheckBox*, qint64> flags[] = {
        {ALButton, season->AL},     {NLButton, season->NL},           {NegroButton, season->Negro},
        {eastButton, season->east}, {centralButton, season->central}, {westButton, season->west}};
    for (const auto& [button, flag] : flags)
        if (flag == 0)
            button->setEnabled(false);
}

void SeasonsViewController::hideSeasonNameControls(bool hidden) {
    seasonNameBox->setHidden(hidden);
    seasonNameField->setHidden(hidden);
    copySeasonPopupMenu->setHidden(hidden);
}

// The name field is emptied whatever the flags say.
void SeasonsViewController::enableSeasonNameControls(bool name, bool copy) {
    seasonNameField->setEnabled(name);
    copySeasonPopupMenu->setEnabled(copy);
    seasonNameField->clear();
}

void SeasonsViewController::hideTeamControls(bool hidden) {
    for (QWidget* control : std::initializer_list<QWidget*>{teamNameBox, seasonPopupMenu, teamNameField,
                                                            teamCityField, teamAbbrField, teamStadiumField})
        control->setHidden(hidden);
}

// The popup and the four text fields are switched separately, so the popup can stay usable while
// the fields are locked.
void SeasonsViewController::enableTeamControls(bool popup, bool fields) {
    seasonPopupMenu->setEnabled(popup);
    for (QLineEdit* field : {teamCityField, teamNameField, teamAbbrField, teamStadiumField})
        field->setEnabled(fields);
}

void SeasonsViewController::clearTeamFields() {
    for (QLineEdit* field : {teamNameField, teamCityField, teamAbbrField, teamStadiumField})
        field->clear();
}

// Any string other than "Season" or "Team" changes neither table.
void SeasonsViewController::showTable(const QString& which) {
    if (which == QStringLiteral("Season")) {
        seasonsTableView->show();
        leaguesTableView->hide();
    } else if (which == QStringLiteral("Team")) {
        seasonsTableView->hide();
        // A season chosen in the seasons table may have changed the list while the table was hidden.
        reloadTeamsTable();
        leaguesTableView->show();
    }
}

// The wild-card count field and its label are visible only while the checkbox is checked.
void SeasonsViewController::showWildCardTeams() {
    const bool on = wildCardButtonState->isChecked();
    wildCardTeamsField->setVisible(on);
    wildCardTeamsLabel->setVisible(on);
}

void SeasonsViewController::handleWildCardCheckbox() {
    showWildCardTeams();
}

// ---- change marking ----

bool SeasonsViewController::isOn(const QAbstractButton* button) const {
    return button->isChecked();
}

qint64 SeasonsViewController::stateOf(const QAbstractButton* button) const {
    return isOn(button) ? 1 : 0;
}

// The three buttons are packed as decimal digits: NL is the hundreds digit, AL the tens and Negro
// the ones. For example, NL and Negro on gives 101. The value is compared with the one held at the
// snapshot.
qint64 SeasonsViewController::leagueButtonStates() const {
    return stateOf(NLButton) * 100 + stateOf(ALButton) * 10 + stateOf(NegroButton);
}

// The same packing for divisions: east is 100, west 10 and central 1. For example, west alone
// gives 10.
qint64 SeasonsViewController::divisionButtonStates() const {
    return stateOf(eastButton) * 100 + stateOf(westButton) * 10 + stateOf(centralButton);
}

void SeasonsViewController::takeSnapshot() {
    // The snapshot is what the controls are compared with: right after it nothing has changed.
    hideChangeDot();
    seasonNameValue = seasonNameField->text();
    teamNameValue = teamNameField->text();
    teamCityValue = teamCityField->text();
    teamAbbrValue = teamAbbrField->text();
    teamStadiumValue = teamStadiumField->text();
    initialLeagueButtonStates = leagueButtonStates();
    initialDivisionButtonStates = divisionButtonStates();
    gamesInSeasonValue = gamesInSeasonField->text();
    wildCardTeamsValue = wildCardTeamsField->text();
}

// A sender that is not a QLineEdit returns here without any output.
void SeasonsViewController::controlTextDidChange(QObject* sender) {
    const auto* field = qobject_cast<const QLineEdit*>(sender);
    if (field == nullptr)
        return;
    // The dot is decided by this field alone. Typing a field back to its snapshot text hides the
    // dot even while another field still differs.
    hideChangeDot();
    // The number check runs on every edit of either number field and shows its refusal straight
    // away.
    if (field == gamesInSeasonField || field == wildCardTeamsField)
        checkSeasonNumbers();
    const std::pair<const QLineEdit*, const QString*> snapshots[] = {
        {seasonNameField, &seasonNameValue},      {teamNameField, &teamNameValue},
        {teamCityField, &teamCityValue},          {teamAbbrField, &teamAbbrValue},
        {teamStadiumField, &teamStadiumValue},    {gamesInSeasonField, &gamesInSeasonValue},
        {wildCardTeamsField, &wildCardTeamsValue}};
    for (const auto& [known, snapshot] : snapshots) {
        if (field == known) {
            if (field->text() != *snapshot)
                updateDot->show();
            return;
        }
    }
    // This is reached only by a line edit outside the seven, such as the file-name field.
    printConsoleLine({QStringLiteral("None of the above")});
}

void SeasonsViewController::hideChangeDot() {
    // A chosen schedule file is a change of its own until Update imports it.
    updateDot->setVisible(fileSelected);
}

// Equal states leave the dot as hideChangeDot set it. A difference shows the dot only while Update
// is enabled, since otherwise there is nothing to apply it to.
void SeasonsViewController::markGroupingChange(qint64 states, qint64 initialStates) {
    if (states == initialStates)
        return;
    if (updateButtonState->isEnabled())
        updateDot->show();
}

// Buttons are matched by their title, not by pointer, so the clicked button and any button sharing
// its title keep their state.
void SeasonsViewController::makeExclusive(QAbstractButton* clicked,
                                          const std::vector<QAbstractButton*>& group) {
    for (QAbstractButton* button : group)
        if (button->text() != clicked->text())
            button->setChecked(false);
}

void SeasonsViewController::handleLeagueRadioButtons(QAbstractButton* sender) {
    hideChangeDot();
    // In the team segment the league buttons act as one radio group. In the season segment any
    // number of them may be checked.
    if (selectedSegment() == teamSegment)
        makeExclusive(sender, {ALButton, NLButton, NegroButton});
    markGroupingChange(leagueButtonStates(), initialLeagueButtonStates);
}

void SeasonsViewController::handleDivisionRadioButtons(QAbstractButton* sender) {
    hideChangeDot();
    if (selectedSegment() == teamSegment)
        makeExclusive(sender, {eastButton, centralButton, westButton});
    markGroupingChange(divisionButtonStates(), initialDivisionButtonStates);
}

// ---- remembered season ----

void SeasonsViewController::restoreSeasonTitle() {
    // The index counts from 1. For example, with 3 seasons and index 5, the index becomes 2 and
    // the title comes from loadedSeasons[1]. With an empty list, index 0 is left alone, a positive
    // index becomes -1, and no title is set. An index below 1 keeps the old title.
    const auto count = static_cast<qint64>(loadedSeasons.size());
    // count - 1, not count: the stored index is lowered one further than the last season.
    if (count < storedSeason.index)
        storedSeason.index = count - 1;
    if (storedSeason.index >= 1)
        selectedSeasonTitle = loadedSeasons[static_cast<size_t>(storedSeason.index - 1)]->name;
}

// The remembered title is looked up again. The first season with that exact name wins, and its
// place plus one is stored. For example, a match at position 2 stores 3. No match leaves 0.
void SeasonsViewController::refindRememberedSeason() {
    // By name, so a season renamed since it was remembered is no longer the remembered one.
    storedSeason.index = 0;
    for (size_t position = 0; position < loadedSeasons.size(); ++position) {
        if (loadedSeasons[position]->name == selectedSeasonTitle) {
            storedSeason.index = static_cast<qint64>(position) + 1;
            return;
        }
    }
}

// A result of 0 or below leaves the popup as it is.
void SeasonsViewController::showLoadedSeasonInPopup() {
    // A column sort re-orders the season list but not the popups; the item shown is the one that
    // stands for the loaded season, so teams are never added to a season other than the one shown.
    if (const int item = seasonChooser->indexOf(theSeason); item > 0)
        seasonPopupMenu->setCurrentIndex(item);
}

// Both popups are refilled from the same loaded list, so their items line up season for season.
void SeasonsViewController::refillSeasonChoosers() {
    seasonChooser->fillSeasons();
    copySeasonChooser->fillSeasons();
}
