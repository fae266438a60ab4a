/*
 * Reads the leaderboard page's controls into a comparable Values snapshot, turns that snapshot
 * into the LeaderboardChoice that buildLeaderRows takes, and keeps the table, the category
 * checkboxes and the pending-update dot in step with each edit. Each action handler stores the
 * changed setting in its UD field or member, reruns the show or limit helpers that depend on it,
 * and ends with refreshDot. refreshDot compares the current snapshot against m_built, the snapshot
 * the shown rows came from. Rows change only through showRows, which computeLeaderboard also uses,
 * and showRows records m_built so the dot clears.
 */
#include "LeaderboardViewController.h"

#include "AppState.h"
#include "GameDate.h"
#include "PageControls.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QTableView>

// Every field takes part, with minimum compared through its ab and ip separately; a field left out
// here would never make the dot show.
bool LeaderboardViewController::Values::operator==(const Values& other) const {
    return leagueFilter == other.leagueFilter && teamID == other.teamID && kind == other.kind &&
           style == other.style && rangeOn == other.rangeOn && radios == other.radios &&
           startDay == other.startDay && endDay == other.endDay && startGame == other.startGame &&
           endGame == other.endGame && minimum.ab == other.minimum.ab && minimum.ip == other.minimum.ip &&
           name == other.name && hittingMask == other.hittingMask && pitchingMask == other.pitchingMask;
}

// ---- what the controls say ----

LeaderKind LeaderboardViewController::kind() const {
    // Anything but a checked pitcher button counts as Hitters, so with neither radio checked the
    // kind is Hitters.
    return pitcherButton->isChecked() ? LeaderKind::Pitchers : LeaderKind::Hitters;
}

LeaderStyle LeaderboardViewController::style() const {
    if (playerButton->isChecked())
        return LeaderStyle::Players;
    // Neither arises when both radios are unchecked, as checkOneOf leaves them for a stored value
    // other than 0 or 1.
    return teamButton->isChecked() ? LeaderStyle::Teams : LeaderStyle::Neither;
}

LeaderboardViewController::Values LeaderboardViewController::currentValues() const {
    Values values;
    // Item 0 is the all-leagues entry and maps to "mlb"; any other title is lowercased, so "AL"
    // becomes "al", the form fillTeamPopup compares team leagues against.
    values.leagueFilter =
        leaguePopup->currentIndex() > 0 ? leaguePopup->currentText().toLower() : QStringLiteral("mlb");
    values.teamID = m_teams->idAt(teamPopup->currentIndex());
    values.kind = static_cast<int>(kind());
    values.style = static_cast<int>(style());
    values.rangeOn = UDrange.on();
    values.radios = UDrange.radios;
    // The snapshot keeps days rather than stored instants; choiceOf turns them back with
    // storedInstantOfDay.
    values.startDay = gameDay(UDrange.startDate);
    values.endDay = gameDay(UDrange.endDate);
    values.startGame = UDrange.startGame;
    values.endGame = UDrange.endGame;
    values.minimum = m_minimum;
    values.name = nameTextField->text();
    values.hittingMask = m_hitting.mask();
    values.pitchingMask = m_pitching.mask();
    return values;
}

LeaderboardChoice LeaderboardViewController::choiceOf(const Values& values) const {
    LeaderboardChoice choice;
    choice.kind = static_cast<LeaderKind>(values.kind);
    choice.style = static_cast<LeaderStyle>(values.style);
    choice.teamID = values.teamID;
    choice.leagueFilter = values.leagueFilter;
    choice.name = values.name;
    choice.minimumAB = values.minimum.ab;
    choice.minimumIP = values.minimum.ip;
    // The range box is carried as the integer 1 or 0, as UDrange.checkBox stores it.
    choice.range.checkBox = values.rangeOn ? 1 : 0;
    choice.range.radios = values.radios;
    choice.range.startDate = storedInstantOfDay(values.startDay);
    choice.range.endDate = storedInstantOfDay(values.endDay);
    choice.range.startGame = values.startGame;
    choice.range.endGame = values.endGame;
    return choice;
}

// ---- rows and columns ----

void LeaderboardViewController::computeLeaderboard() {
    // One snapshot both builds the choice and becomes m_built, so the dot compares against exactly
    // what the rows came from.
    const Values used = currentValues();
    showRows(buildLeaderRows(*m_season, choiceOf(used)), used);
}

void LeaderboardViewController::showRows(std::vector<LeaderRow> rows, const Values& used) {
    // m_built is set before refreshDot runs below, so the dot hides for the values just built.
    m_built = used;
    m_model->setRows(std::move(rows));
    showColumns();
    refreshDot();
}

// The columns of the kind and style the rows were built for, with that kind's categories as chosen now.
void LeaderboardViewController::showColumns() {
    m_model->setColumns(columns());
    // New columns drop any sort, and -1 matches no column, so the next header click starts afresh.
    m_sortColumn = -1;
    tableView->horizontalHeader()->setSortIndicatorShown(false);
}

void LeaderboardViewController::refreshDot() {
    const bool pending = !(currentValues() == m_built);
    updateDot->setVisible(pending);
}

// ---- controls that follow others ----

void LeaderboardViewController::showKind() {
    setCategoryTitles();
    limitCategorySelection();
    updateMinimumLabels();
}

void LeaderboardViewController::showStyle() {
    // Neither counts as player rows here; only Teams disables the player filters.
    const bool players = style() != LeaderStyle::Teams;
    const bool loading = isLoading();
    // The text fields and team popup also stay disabled while a load runs; the labels follow the
    // style alone.
    for (QWidget* control : std::initializer_list<QWidget*>{minTextField, nameTextField, teamPopup})
        control->setEnabled(players && !loading);
    for (QWidget* control : std::initializer_list<QWidget*>{nameLabel, minimumLabel})
        control->setEnabled(players);
}

// The range box stays in view whatever the style: its range holds for team rows too.
void LeaderboardViewController::showRange() {
    const bool on = UDrange.on();
    rangeCheckbox->setChecked(on);
    for (QWidget* control :
         std::initializer_list<QWidget*>{dateRadioButton, gameRadioButton, startLabel, endLabel})
        control->setEnabled(on);
    // The date pickers or the game fields are enabled only when the range is on and set to go by
    // them.
    const RangeBy by = UDrange.by();
    dateStartDatePicker->setEnabled(on && by == RangeBy::Dates);
    dateEndDatePicker->setEnabled(on && by == RangeBy::Dates);
    gameStartTextField->setEnabled(on && by == RangeBy::GameNumbers);
    gameEndTextField->setEnabled(on && by == RangeBy::GameNumbers);
}

void LeaderboardViewController::setCategoryTitles() {
    const LeaderKind shown = kind();
    const CategorySelection& selection = shown == LeaderKind::Hitters ? m_hitting : m_pitching;
    categoriesBox->setTitle(shown == LeaderKind::Hitters ? QStringLiteral("Hitting Categories")
                                                         : QStringLiteral("Pitching Categories"));
    // Boxes are indexed by tag, so slot 0 is not used. Boxes past the kind's last code are hidden
    // but still get a title and checked state.
    for (int tag = 1; tag <= 23; ++tag) {
        QCheckBox* box = checkboxes[static_cast<size_t>(tag)];
        box->setVisible(tag <= lastCategoryCode(shown));
        box->setText(categoryTitle(shown, tag));
        box->setChecked(selection.flags[static_cast<size_t>(tag)]);
    }
}

void LeaderboardViewController::limitCategorySelection() {
    const CategorySelection& selection = kind() == LeaderKind::Hitters ? m_hitting : m_pitching;
    // Once the selection holds kMaxLeaderCategories codes, only checked boxes stay enabled, so one
    // can still be unchecked but none added.
    const bool more = static_cast<int>(selection.codes.size()) < kMaxLeaderCategories;
    for (int tag = 1; tag <= 23; ++tag) {
        QCheckBox* box = checkboxes[static_cast<size_t>(tag)];
        box->setEnabled(box->isChecked() || more);
    }
}

void LeaderboardViewController::updateMinimumLabels() {
    const bool hitters = kind() == LeaderKind::Hitters;
    minGamesNumberLabel->setText(QString::number(hitters ? m_minimum.ab : m_minimum.ip));
    minGamesLabel->setText(hitters ? QStringLiteral("ABs") : QStringLiteral("IPs"));
}

// ---- actions ----

void LeaderboardViewController::leaguePopupAction(int index) {
    // leagueFilter is set here, while currentValues reads the popup itself; both map item 0 to
    // "mlb".
    leagueFilter = index > 0 ? leaguePopup->itemText(index).toLower() : QStringLiteral("mlb");
    refreshDot();
}

// The team is the one the item stands for, by its index. A team means player rows, and the style is
// stored with it so that the same table comes back next time.
void LeaderboardViewController::teamPopupAction(int index) {
    // Choosing a real team (index above 0) forces Players style, since checkOneOf with 0 checks
    // playerButton, and the forced style is stored too.
    if (index > 0 && style() != LeaderStyle::Players) {
        checkOneOf(playerButton, teamButton, 0);
        UDplayerTeamButtonValue = 0;
        showStyle();
    }
    refreshDot();
}

void LeaderboardViewController::hitterPitcherAction(int tag) {
    UDhitterPitcherButtonValue = tag;
    showKind();
    refreshDot();
}

void LeaderboardViewController::playerTeamAction(int tag) {
    UDplayerTeamButtonValue = tag;
    showStyle();
    refreshDot();
}

void LeaderboardViewController::rangeCheckboxAction() {
    UDrange.checkBox = rangeCheckbox->isChecked() ? 1 : 0;
    showRange();
    refreshDot();
}

void LeaderboardViewController::rangeButtons(int tag) {
    UDrange.radios = tag;
    showRange();
    refreshDot();
}

void LeaderboardViewController::dateStartDatePickerAction() {
    UDrange.startDate = storedInstantOfDay(dateStartDatePicker->date());
    refreshDot();
}

void LeaderboardViewController::dateEndDatePickerAction() {
    UDrange.endDate = storedInstantOfDay(dateEndDatePicker->date());
    refreshDot();
}

void LeaderboardViewController::controlTextDidChange(QObject* sender) {
    if (sender == minTextField) {
        // Only an accepted number replaces m_minimum; a refused one leaves the last good minimum
        // in force.
        if (const auto games = checkNumberField(minTextField, minimumGamesRule(), minimumErrorLabel)) {
            m_minimum = minimumOfGames(*games);
            updateMinimumLabels();
        }
    } else if (sender == gameStartTextField || sender == gameEndTextField) {
        // A number too large for the range is refused, never read as another number.
        const std::optional<qint64> first = gameNumberFieldRule().valueOf(gameStartTextField->text());
        const std::optional<qint64> last = gameNumberFieldRule().valueOf(gameEndTextField->text());
        // Each field keeps its last accepted value when refused, so a bad end number leaves a good
        // start number still applied.
        UDrange.startGame = first.value_or(UDrange.startGame);
        UDrange.endGame = last.value_or(UDrange.endGame);
        // The error shows while either field is refused.
        showNumberRefusal(gameNumberErrorLabel, gameNumberFieldRule(), !first || !last);
    }
    refreshDot();
}

void LeaderboardViewController::updateButtonAction() {
    // Rows built before the season arrives would come from no records at all: the update waits for them.
    if (m_seasonArriving) {
        // The request is remembered; when the season arrives the rows are recomputed if the values
        // changed meanwhile.
        m_updateWhenArrived = true;
        return;
    }
    // Unchanged values rebuild nothing.
    if (!(currentValues() == m_built))
        computeLeaderboard();
    refreshDot();
}

void LeaderboardViewController::categoryButtonAction(int tag) {
    const LeaderKind shown = kind();
    CategorySelection& selection = shown == LeaderKind::Hitters ? m_hitting : m_pitching;
    // The new selection's mask goes into the UD field so the choice is saved with the others.
    selection = toggledCategory(selection, shown, tag, checkboxes[static_cast<size_t>(tag)]->isChecked());
    (shown == LeaderKind::Hitters ? UDhittingCheckboxes : UDpitchingCheckboxes) = selection.mask();
    setCategoryTitles();
    limitCategorySelection();
    // Columns are rebuilt only when the toggled kind is the kind of the shown rows; otherwise they
    // would not fit the rows.
    if (static_cast<int>(shown) == m_built.kind)
        showColumns();
    refreshDot();
}

void LeaderboardViewController::tableViewColumnClicked(int column) {
    // A new column sorts ascending only for column 0 and descending otherwise; clicking the same
    // column again flips it. For example, clicking column 3 gives descending, and clicking it
    // again gives ascending.
    const bool ascending = column == m_sortColumn ? !m_sortAscending : column == 0;
    const Qt::SortOrder order = ascending ? Qt::AscendingOrder : Qt::DescendingOrder;
    m_model->sort(column, order);
    // If the model did not take the sort as asked, the stored sort and the header indicator are
    // left as they were.
    if (m_model->sortColumn() != column || m_model->sortOrder() != order)
        return;
    m_sortColumn = column;
    m_sortAscending = ascending;
    tableView->horizontalHeader()->setSortIndicator(column, order);
    tableView->horizontalHeader()->setSortIndicatorShown(true);
}
