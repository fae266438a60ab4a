// The season and team popups, the range controls, and the building, filtering and sorting of the
// listing.
#include "ScheduleViewController.h"

#include "DisplayNames.h"
#include "GameDate.h"
#include "SeasonLoading.h"
#include "UserDefaults.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalBlocker>
#include <QTableView>
#include <algorithm>

namespace {

// The largest number either game field accepts; gameNumberOf turns anything above it, such as
// "100000", into no number, and that field's error label shows.
constexpr qint64 highestGameNumber = 99999;

// Text colour of enabled range controls; setRangeControls gives disabled date pickers lightGrey
// and disabled number fields grey.
const QColor black(0, 0, 0);
const QColor grey(170, 170, 170);      // 2/3 of white
const QColor lightGrey(221, 221, 221); // 13/15 of white

// Sets the Text role in all three colour groups, so the chosen colour also holds while the control
// is disabled, where the style would otherwise apply its own disabled colour.
void setTextColor(QWidget* control, const QColor& color) {
    QPalette palette = control->palette();
    for (QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled})
        palette.setColor(group, QPalette::Text, color);
    control->setPalette(palette);
}

void setPickerDate(QDateEdit* picker, const QDateTime& date) {
    // The blocker stops the picker emitting dateChanged for a date set from code, and it releases
    // the signals when it leaves scope.
    const QSignalBlocker blocker(picker);
    picker->setDate(gameDay(date));
}

QDateTime pickerDate(const QDateEdit* picker) {
    return storedInstantOfDay(picker->date());
}

} // namespace

// ---- season popup ----

void ScheduleViewController::handleSeasonPopup(int index) {
    // Index 0 and any negative index both mean no season: the remembered index becomes 0 and the
    // shown season is cleared.
    if (index <= 0) {
        storedSeason.index = 0;
        clearShownSeason();
        return;
    }
    const SeasonPtr season = seasonChooser->at(index);
    // When the chooser has no season at this index, nothing changes, not even the remembered
    // index.
    if (!season)
        return;
    onlyShowButton->setChecked(false);
    onlyShowButtonState = 0;
    hideGameInformation();
    storedSeason.index = index;
    rangeCheckBox->setEnabled(true);
    rangeBox->setVisible(rangeCheckBox->isChecked());
    scheduleSeasonChosen(season);
}

void ScheduleViewController::clearShownSeason() {
    // Cancelled first, so a season load still in progress is stopped before the fields it fills
    // are cleared.
    loading->cancel();
    // Changes waiting for the write-back are written before their listing goes.
    saveChangedGames();
    hideGameInformation();
    shownSeasonID.clear();
    seasonTeams.clear();
    seasonPitchers.clear();
    teamChooser->fillTeams({}, teamNameFormat);
    teamSelected.clear();
    teamPopup->setEnabled(false);
    onlyShowButton->hide();
    rangeCheckBox->setEnabled(false);
    rangeBox->hide();
    // Both lists are emptied before reloadTable, so the table shows no rows.
    mainSchedule.clear();
    scheduleForTable.clear();
    reloadTable();
}

void ScheduleViewController::scheduleSeasonChosen(const SeasonPtr& season) {
    // Pending changes are written before the null check, so they are saved even when no season
    // follows.
    saveChangedGames();
    if (!season)
        return;
    currentSeasonID = season->ID;
    startSeasonLoad(season);
}

// ---- team popup and team filter ----

void ScheduleViewController::fillTeamPopup() {
    std::vector<TeamPtr> teams;
    // "mlb" keeps every team; any other value keeps only teams whose league equals it exactly.
    for (const TeamPtr& team : seasonTeams)
        if (leagueFilter == QStringLiteral("mlb") || leagueFilter == team->league)
            teams.push_back(team);
    teamChooser->fillTeams(teams, teamNameFormat);
    // The placeholder stands for no team, so no team stays marked behind it.
    teamSelected.clear();
    onlyShowButton->hide();
}

void ScheduleViewController::handleTeamPopup(int index) {
    // The popup holds one more item than records, with the placeholder at 0, so with 30 teams the
    // indices 0 to 30 pass.
    if (index < 0 || index > static_cast<int>(teamChooser->records().size()))
        return;
    teamSelected = teamChooser->idAt(index);
    if (index == 0) {
        onlyShowButton->hide();
        onlyShowButtonState = 0;
        onlyShowButton->setChecked(false);
    } else {
        hideGameInformation();
        // The label takes the popup's item text, so it uses the same name format as the popup.
        onlyShowButton->setText(QStringLiteral("Only show ") + teamPopup->itemText(index));
        onlyShowButton->show();
        // A button left checked stays in force, so the listing switches straight to the newly
        // chosen team.
        onlyShowButtonState = onlyShowButton->isChecked() ? 1 : 0;
    }
    refreshListing();
}

void ScheduleViewController::handleOnlyShowButton() {
    onlyShowButtonState = onlyShowButton->isChecked() ? 1 : 0;
    refreshListing();
}

// ---- range controls ----

void ScheduleViewController::showStoredRange() {
    // Defaults go on the controls first, with today in the end picker; the stored range then
    // overwrites them.
    rangeBox->hide();
    gameStartTextField->setText(QStringLiteral("1"));
    gameEndTextField->setText(QStringLiteral("9999"));
    gameStartErrorLabel->hide();
    gameEndErrorLabel->hide();
    setPickerDate(dateEndDatePicker, QDateTime::currentDateTime());

    StoredRange shown;
    // The dates now on the pickers are handed to readStoredRange along with the rest of the
    // default range.
    shown.startDate = pickerDate(dateStartDatePicker);
    shown.endDate = pickerDate(dateEndDatePicker);
    UDrange = readStoredRange(shown);

    rangeCheckBox->setChecked(UDrange.on());
    // A start of 1 leaves the "1" already in the field; the end number is always written.
    if (UDrange.startGame > 1)
        gameStartTextField->setText(QString::number(UDrange.startGame));
    // When the stored range names neither mode, the radio buttons keep their state.
    if (UDrange.by() == RangeBy::Dates)
        dateRadioButton->setChecked(true);
    else if (UDrange.by() == RangeBy::GameNumbers)
        gameRadioButton->setChecked(true);
    gameEndTextField->setText(QString::number(UDrange.endGame));
    setPickerDate(dateStartDatePicker, UDrange.startDate);
    setPickerDate(dateEndDatePicker, UDrange.endDate);
    showRangeBox();
}

void ScheduleViewController::startRangeAtSeasonDates() {
    // With no games the range keeps the dates it had.
    if (mainSchedule.empty())
        return;
    // Games are compared by date alone; with games on April 1, April 1 and September 30 the range
    // becomes April 1 to September 30.
    const auto [first, last] =
        std::minmax_element(mainSchedule.begin(), mainSchedule.end(),
                            [](const GamePtr& a, const GamePtr& b) { return a->date < b->date; });
    setPickerDate(dateStartDatePicker, (*first)->date);
    setPickerDate(dateEndDatePicker, (*last)->date);
    // Read back from the pickers, so UDrange holds each picker's day rather than the game's own
    // instant.
    UDrange.startDate = pickerDate(dateStartDatePicker);
    UDrange.endDate = pickerDate(dateEndDatePicker);
}

void ScheduleViewController::handleDateGameRangeButton() {
    // A range switched on holds the whole season until the user narrows it.
    if (rangeCheckBox->isChecked())
        startRangeAtSeasonDates();
    showRangeBox();
    UDrange.checkBox = rangeCheckBox->isChecked() ? 1 : 0;
    refreshListing();
}

// Tag 1 means dates and tag 2 game numbers; any other tag changes no control but still refreshes
// the listing.
void ScheduleViewController::handleRangeButtons(int tag) {
    if (tag == 1) {
        setRangeControls(RangeBy::Dates);
        UDrange.radios = 1;
    } else if (tag == 2) {
        setRangeControls(RangeBy::GameNumbers);
        UDrange.radios = 2;
    }
    refreshListing();
}

void ScheduleViewController::showRangeBox() {
    // With neither radio checked, the box shows with its controls left as they were.
    if (rangeCheckBox->isChecked()) {
        rangeBox->show();
        if (dateRadioButton->isChecked())
            setRangeControls(RangeBy::Dates);
        else if (gameRadioButton->isChecked())
            setRangeControls(RangeBy::GameNumbers);
    } else {
        rangeBox->hide();
    }
}

void ScheduleViewController::setRangeControls(RangeBy mode) {
    // Shown before the mode check, so a mode that is neither still shows the box.
    rangeBox->show();
    const bool dates = mode == RangeBy::Dates;
    const bool games = mode == RangeBy::GameNumbers;
    if (!dates && !games)
        return;
    for (QDateEdit* picker : {dateStartDatePicker, dateEndDatePicker}) {
        picker->setEnabled(dates);
        setTextColor(picker, dates ? black : lightGrey);
    }
    for (QLineEdit* field : {gameStartTextField, gameEndTextField}) {
        field->setEnabled(games);
        setTextColor(field, games ? black : grey);
    }
}

void ScheduleViewController::handleStartDatePicker() {
    UDrange.startDate = pickerDate(dateStartDatePicker);
    refreshListing();
}

void ScheduleViewController::handleEndDatePicker() {
    UDrange.endDate = pickerDate(dateEndDatePicker);
    refreshListing();
}

// Examples: "007" gives 7; "0", "12a", "-5" and "" give no number.
std::optional<qint64> ScheduleViewController::gameNumberOf(const QString& text) {
    if (text.isEmpty())
        return std::nullopt;
    for (QChar c : text)
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return std::nullopt;
    bool ok = false;
    const qint64 number = text.toLongLong(&ok);
    // The ok check catches digit strings too long for qint64, such as twenty nines.
    if (!ok || number < 1 || number > highestGameNumber)
        return std::nullopt;
    return number;
}

// A bad value shows the error label and leaves stored as it was, so the range keeps its last valid
// number.
bool ScheduleViewController::acceptGameNumberField(QLineEdit* field, QLabel* errorLabel, qint64& stored) {
    const std::optional<qint64> number = gameNumberOf(field->text());
    errorLabel->setVisible(!number);
    if (number)
        stored = *number;
    return number.has_value();
}

void ScheduleViewController::controlTextDidChange(QObject* sender) {
    if (sender != gameStartTextField && sender != gameEndTextField)
        return;
    // Both fields are read on every change, in order: the first number is kept even when the last is
    // not valid, and the listing follows only when both are.
    if (!acceptGameNumberField(gameStartTextField, gameStartErrorLabel, UDrange.startGame)) {
        // With the first field bad, the last field's label is still brought up to date, but its
        // number is not stored.
        gameEndErrorLabel->setVisible(!gameNumberOf(gameEndTextField->text()));
        return;
    }
    if (!acceptGameNumberField(gameEndTextField, gameEndErrorLabel, UDrange.endGame))
        return;
    refreshListing();
}

void ScheduleViewController::handleTableListingButtons(int tag) {
    // Only the display changes, so the table is reloaded without refiltering.
    tableListingButtonState = tag;
    hideGameInformation();
    reloadTable();
}

// ---- the listing ----

ListingFilter ScheduleViewController::listingFilter() const {
    ListingFilter filter;
    filter.rangeOn = rangeCheckBox->isChecked();
    // With neither radio checked, rangeMode keeps its default.
    if (dateRadioButton->isChecked())
        filter.rangeMode = RangeBy::Dates;
    else if (gameRadioButton->isChecked())
        filter.rangeMode = RangeBy::GameNumbers;
    filter.dateStart = UDrange.startDate;
    filter.dateEnd = UDrange.endDate;
    filter.gameStart = UDrange.startGame;
    filter.gameEnd = UDrange.endGame;
    filter.onlyShowTeam = onlyShowButtonState == 1;
    filter.teamSelected = teamSelected;
    filter.listByDate = UDlistFormat == 1;
    return filter;
}

void ScheduleViewController::buildScheduleListing() {
    mainSchedule = copyGames(loadedGames);
    resetTableListing();
    // List format 1 orders the table copy by date and blanks each date that repeats the one
    // before.
    if (UDlistFormat == 1) {
        orderByDate(scheduleForTable);
        blankRepeatedDates(scheduleForTable);
    }
}

void ScheduleViewController::resetTableListing() {
    scheduleForTable = copyGames(mainSchedule);
}

void ScheduleViewController::filterScheduleListing(bool keepOrder) {
    // keepOrder is false for a refresh and true when a column sort follows.
    filterListing(scheduleForTable, listingFilter(), keepOrder);
    reloadTable();
    explainEmptyRange();
}

void ScheduleViewController::explainEmptyRange() {
    if (!rangeEmptyLabel)
        return;
    // With a range on, 162 games in the season and an empty table, the label shows; while
    // only-show is on, an empty table is not put down to the range.
    const bool emptiedByRange = rangeCheckBox->isChecked() && !mainSchedule.empty() &&
                                scheduleForTable.empty() && onlyShowButtonState != 1;
    rangeEmptyLabel->setVisible(emptiedByRange);
}

void ScheduleViewController::refreshListing() {
    // A refresh puts the listing back into its own order, so no column shows as the sort column.
    scheduleTableView->horizontalHeader()->setSortIndicatorShown(false);
    resetTableListing();
    filterScheduleListing(false);
}

// ---- sorting ----

namespace {

// The sort descriptor prototype of a column: its first direction; none past the sixth column.
std::optional<bool> sortPrototype(int column) {
    // The date column starts ascending, so a first click puts the earliest games first.
    if (column == DateColumn)
        return true;
    // Every column from GameColumn to LScoreColumn starts descending, so a first click puts the
    // highest values first.
    if (column >= GameColumn && column <= LScoreColumn)
        return false;
    return std::nullopt;
}

} // namespace

void ScheduleViewController::setSortPrototypes() {
    // Until this runs, every header click takes the no-prototype branch and orders nothing.
    sortPrototypesSet = true;
}

void ScheduleViewController::tableViewColumnClicked(int column) {
    // Choosing a column drops the chosen rows: the rows are about to be ordered anew.
    scheduleTableView->clearSelection();
    selectedColumn = column;
    const std::optional<bool> prototype = sortPrototypesSet ? sortPrototype(column) : std::nullopt;
    if (!prototype) {
        // The header moves its indicator on every click; a column without a prototype orders nothing,
        // so the indicator goes back to the column the listing is ordered by.
        QHeaderView* header = scheduleTableView->horizontalHeader();
        if (header->isSortIndicatorShown() && !sortDescriptors.empty())
            header->setSortIndicator(sortDescriptors.front().column, sortDescriptors.front().ascending
                                                                         ? Qt::AscendingOrder
                                                                         : Qt::DescendingOrder);
        return;
    }
    // Clicking the front column again flips its direction; any other column moves to the front
    // with its first direction. From [Game descending], a Date click gives [Date ascending, Game
    // descending].
    if (!sortDescriptors.empty() && sortDescriptors.front().column == column) {
        sortDescriptors.front().ascending = !sortDescriptors.front().ascending;
    } else {
        std::erase_if(sortDescriptors, [column](const SortDescriptor& d) { return d.column == column; });
        sortDescriptors.insert(sortDescriptors.begin(), SortDescriptor{column, *prototype});
    }
    tableViewSortDescriptorsDidChange();
}

void ScheduleViewController::tableViewSortDescriptorsDidChange() {
    if (sortDescriptors.empty())
        return;
    const SortDescriptor& first = sortDescriptors.front();
    // Sorts by selectedColumn, which tableViewColumnClicked sets to this same column before
    // calling here.
    sortListingByColumn(first.ascending);
    // filterScheduleListing reloaded the table before the sort, so this second reload is what
    // shows the sorted order.
    reloadTable();
    QHeaderView* header = scheduleTableView->horizontalHeader();
    header->setSortIndicator(first.column, first.ascending ? Qt::AscendingOrder : Qt::DescendingOrder);
    header->setSortIndicatorShown(true);
}

void ScheduleViewController::sortListingByColumn(bool ascending) {
    // Starts again from the full season so the listing is refiltered with its order kept, then
    // sorted.
    resetTableListing();
    filterScheduleListing(true);
    ::sortListingByColumn(scheduleForTable, selectedColumn, ascending);
}
