// The page's lifecycle and page memory, the season and team popups, the range controls, and the
// building, filtering and sorting of the listing.
#include "ScheduleViewController.h"

#include "DisplayNames.h"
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

const QString saveSeasonKey = QStringLiteral("SaveSeason");
const QString seasonKey = QStringLiteral("Season");
const QString teamNameFormatKey = QStringLiteral("TeamNameFormat");
const QString rangeCheckBoxKey = QStringLiteral("RangeCheckBox");
const QString rangeRadioButtonsKey = QStringLiteral("RangeRadioButtons");
const QString rangeStartDateKey = QStringLiteral("RangeStartDate");
const QString rangeEndDateKey = QStringLiteral("RangeEndDate");
const QString rangeStartGameKey = QStringLiteral("RangeStartGame");
const QString rangeEndGameKey = QStringLiteral("RangeEndGame");
const QString listFormatKey = QStringLiteral("ListFormat");

constexpr qint64 highestGameNumber = 99999;

const QColor black(0, 0, 0);
const QColor grey(170, 170, 170);      // 2/3 of white
const QColor lightGrey(221, 221, 221); // 13/15 of white

// A stored value that is not a date leaves the field as it is.
void readDate(const QString& key, QDateTime& field) {
    if (!UserDefaults::contains(key))
        return;
    const QDateTime date = UserDefaults::object(key).toDateTime();
    if (date.isValid())
        field = date;
}

void setTextColor(QWidget* control, const QColor& color) {
    QPalette palette = control->palette();
    for (QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled})
        palette.setColor(group, QPalette::Text, color);
    control->setPalette(palette);
}

void setPickerDate(QDateEdit* picker, const QDateTime& date) {
    const QSignalBlocker blocker(picker);
    picker->setDate(date.toLocalTime().date());
}

QDateTime pickerDate(const QDateEdit* picker) {
    return picker->date().startOfDay();
}

} // namespace

// ---- lifecycle ----

void ScheduleViewController::viewDidLoad() {
    if (managedContext == nullptr)
        myDatabase.SetupMyDatabase();
}

void ScheduleViewController::viewWillAppear() {
    rangeBox->hide();
    gameStartTextField->setText(QStringLiteral("1"));
    gameEndTextField->setText(QStringLiteral("9999"));
    gameStartErrorLabel->hide();
    gameEndErrorLabel->hide();
    setPickerDate(dateEndDatePicker, QDateTime::currentDateTime());

    UDrangeCheckBox = 0;
    UDdateGameRadios = 0;
    UDgameStart = 1;
    UDgameEnd = 9999;
    UDdateStart = pickerDate(dateStartDatePicker);
    UDdateEnd = pickerDate(dateEndDatePicker);
    loadScheduleDefaults();

    rangeCheckBox->setChecked(UDrangeCheckBox == 1);
    if (UDgameStart > 1)
        gameStartTextField->setText(QString::number(UDgameStart));
    if (UDdateGameRadios == 1)
        dateRadioButton->setChecked(true);
    else if (UDdateGameRadios == 2)
        gameRadioButton->setChecked(true);
    gameEndTextField->setText(QString::number(UDgameEnd));
    setPickerDate(dateStartDatePicker, UDdateStart);
    setPickerDate(dateEndDatePicker, UDdateEnd);
    showRangeBox();

    hideGameInformation();
    homeVisitorButton->setChecked(true);
    tableListingButtonState = homeVisitorListing;
    setGameActionsEnabled(false, false);
    updateGameDot->hide();
}

void ScheduleViewController::viewDidAppear() {
    if (!loadedSeasons.empty()) {
        onlyShowButton->setChecked(false);
        onlyShowButtonState = 0;
        teamSelected.clear();
        // The popup shows what the page now filters by: no team.
        teamPopup->setCurrentIndex(0);
        onlyShowButton->hide();
        fillSeasonPopup();
    }
    setSortPrototypes();
    refreshListing();
}

void ScheduleViewController::viewWillDisappear() {
    UserDefaults::setInteger(seasonKey, UDselectedSeasonIndex);
    UserDefaults::setInteger(rangeCheckBoxKey, UDrangeCheckBox);
    UserDefaults::setInteger(rangeRadioButtonsKey, UDdateGameRadios);
    UserDefaults::setObject(rangeStartDateKey, UDdateStart);
    UserDefaults::setObject(rangeEndDateKey, UDdateEnd);
    UserDefaults::setInteger(rangeStartGameKey, UDgameStart);
    UserDefaults::setInteger(rangeEndGameKey, UDgameEnd);
    saveChangedGames();
}

void ScheduleViewController::loadScheduleDefaults() {
    UserDefaults::readInto(UDsaveSeason, UserDefaults::storedInteger(saveSeasonKey));
    UserDefaults::readInto(UDselectedSeasonIndex, UserDefaults::storedInteger(seasonKey));
    UserDefaults::readInto(teamNameFormat, UserDefaults::storedInteger(teamNameFormatKey));
    UserDefaults::readInto(UDrangeCheckBox, UserDefaults::storedInteger(rangeCheckBoxKey));
    UserDefaults::readInto(UDdateGameRadios, UserDefaults::storedInteger(rangeRadioButtonsKey));
    readDate(rangeStartDateKey, UDdateStart);
    readDate(rangeEndDateKey, UDdateEnd);
    UserDefaults::readInto(UDgameStart, UserDefaults::storedInteger(rangeStartGameKey));
    UserDefaults::readInto(UDgameEnd, UserDefaults::storedInteger(rangeEndGameKey));
    UserDefaults::readInto(UDlistFormat, UserDefaults::storedInteger(listFormatKey));
}

// ---- season popup ----

void ScheduleViewController::fillSeasonPopup() {
    const auto count = static_cast<qint64>(loadedSeasons.size());
    // count - 1, not count: the stored index is lowered one further than the last season.
    if (UDselectedSeasonIndex > count)
        UDselectedSeasonIndex = count - 1;
    popupSeasons = loadedSeasons;
    seasonPopup->clear();
    seasonPopup->addItem(QStringLiteral("Season"));
    for (const SeasonPtr& season : popupSeasons)
        seasonPopup->addItem(season->name);
    if (UDsaveSeason == 1) {
        seasonPopup->setCurrentIndex(static_cast<int>(qBound<qint64>(0, UDselectedSeasonIndex, count)));
        if (UDselectedSeasonIndex > 0)
            scheduleSeasonChosen(UDselectedSeasonIndex - 1);
    } else {
        seasonPopup->setCurrentIndex(0);
    }
}

void ScheduleViewController::handleSeasonPopup(int index) {
    if (index <= 0) {
        // Changes waiting for the write-back are written before their listing goes.
        saveChangedGames();
        UDselectedSeasonIndex = 0;
        teamPopup->setEnabled(false);
        onlyShowButton->hide();
        rangeCheckBox->setEnabled(false);
        rangeBox->hide();
        mainSchedule.clear();
        scheduleForTable.clear();
        reloadTable();
        return;
    }
    if (index > static_cast<int>(popupSeasons.size()))
        return;
    onlyShowButton->setChecked(false);
    onlyShowButtonState = 0;
    hideGameInformation();
    UDselectedSeasonIndex = index;
    rangeCheckBox->setEnabled(true);
    rangeBox->setVisible(rangeCheckBox->isChecked());
    scheduleSeasonChosen(index - 1);
}

void ScheduleViewController::scheduleSeasonChosen(qsizetype position) {
    saveChangedGames();
    if (position < 0 || position >= static_cast<qsizetype>(popupSeasons.size()))
        return;
    const SeasonPtr& season = popupSeasons[static_cast<size_t>(position)];
    currentSeasonID = season->ID;
    seasonFilename = season->schedule_filename.size();

    myDatabase.RetrievePitchersCD(currentSeasonID);
    myDatabase.RetrieveTeamsCD(QStringLiteral("Season"));
    myDatabase.RetrieveGamesCD(QStringLiteral("Season"));
    myDatabase.RetrieveHittingGamesCD(QStringLiteral("Season"), false);
    myDatabase.RetrievePitchingGamesCD(QStringLiteral("Season"), false);

    buildScheduleListing();
    refreshListing();
    teamPopup->setEnabled(true);
    fillTeamPopup();
    reloadTable();
}

// ---- team popup and team filter ----

void ScheduleViewController::fillTeamPopup() {
    teamPopupIDs = {QString()};
    QStringList titles = {QStringLiteral("Team")};
    for (const TeamPtr& team : loadedTeams) {
        if (leagueFilter == QStringLiteral("mlb") || leagueFilter == team->league) {
            titles.append(teamDisplayName(*team, teamNameFormat));
            teamPopupIDs.append(team->ID);
        }
    }
    teamPopup->clear();
    teamPopup->addItems(titles);
    teamPopup->setCurrentIndex(0);
    // The placeholder stands for no team, so no team stays marked behind it.
    teamSelected = teamPopupIDs.first();
    onlyShowButton->hide();
}

void ScheduleViewController::handleTeamPopup(int index) {
    if (index < 0 || index >= teamPopupIDs.size())
        return;
    teamSelected = teamPopupIDs[index];
    if (index == 0) {
        onlyShowButton->hide();
        onlyShowButtonState = 0;
        onlyShowButton->setChecked(false);
    } else {
        hideGameInformation();
        onlyShowButton->setText(QStringLiteral("Only show ") + teamPopup->itemText(index));
        onlyShowButton->show();
        onlyShowButtonState = onlyShowButton->isChecked() ? 1 : 0;
    }
    refreshListing();
}

void ScheduleViewController::handleOnlyShowButton() {
    onlyShowButtonState = onlyShowButton->isChecked() ? 1 : 0;
    refreshListing();
}

// ---- range controls ----

void ScheduleViewController::startRangeAtSeasonDates() {
    if (mainSchedule.empty())
        return;
    const auto [first, last] =
        std::minmax_element(mainSchedule.begin(), mainSchedule.end(),
                            [](const GamePtr& a, const GamePtr& b) { return a->date < b->date; });
    setPickerDate(dateStartDatePicker, (*first)->date);
    setPickerDate(dateEndDatePicker, (*last)->date);
    UDdateStart = pickerDate(dateStartDatePicker);
    UDdateEnd = pickerDate(dateEndDatePicker);
}

void ScheduleViewController::handleDateGameRangeButton() {
    // A range switched on holds the whole season until the user narrows it.
    if (rangeCheckBox->isChecked())
        startRangeAtSeasonDates();
    showRangeBox();
    UDrangeCheckBox = rangeCheckBox->isChecked() ? 1 : 0;
    refreshListing();
}

void ScheduleViewController::handleRangeButtons(int tag) {
    if (tag == 1) {
        setRangeControls(RangeMode::Dates);
        UDdateGameRadios = 1;
    } else if (tag == 2) {
        setRangeControls(RangeMode::GameNumbers);
        UDdateGameRadios = 2;
    }
    refreshListing();
}

void ScheduleViewController::showRangeBox() {
    if (rangeCheckBox->isChecked()) {
        rangeBox->show();
        if (dateRadioButton->isChecked())
            setRangeControls(RangeMode::Dates);
        else if (gameRadioButton->isChecked())
            setRangeControls(RangeMode::GameNumbers);
    } else {
        rangeBox->hide();
    }
}

void ScheduleViewController::setRangeControls(RangeMode mode) {
    rangeBox->show();
    const bool dates = mode == RangeMode::Dates;
    const bool games = mode == RangeMode::GameNumbers;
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
    UDdateStart = pickerDate(dateStartDatePicker);
    refreshListing();
}

void ScheduleViewController::handleEndDatePicker() {
    UDdateEnd = pickerDate(dateEndDatePicker);
    refreshListing();
}

std::optional<qint64> ScheduleViewController::gameNumberOf(const QString& text) {
    if (text.isEmpty())
        return std::nullopt;
    for (QChar c : text)
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return std::nullopt;
    bool ok = false;
    const qint64 number = text.toLongLong(&ok);
    if (!ok || number < 1 || number > highestGameNumber)
        return std::nullopt;
    return number;
}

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
    if (!acceptGameNumberField(gameStartTextField, gameStartErrorLabel, UDgameStart)) {
        gameEndErrorLabel->setVisible(!gameNumberOf(gameEndTextField->text()));
        return;
    }
    if (!acceptGameNumberField(gameEndTextField, gameEndErrorLabel, UDgameEnd))
        return;
    refreshListing();
}

void ScheduleViewController::handleTableListingButtons(int tag) {
    tableListingButtonState = tag;
    hideGameInformation();
    reloadTable();
}

// ---- the listing ----

ListingFilter ScheduleViewController::listingFilter() const {
    ListingFilter filter;
    filter.rangeOn = rangeCheckBox->isChecked();
    if (dateRadioButton->isChecked())
        filter.rangeMode = RangeMode::Dates;
    else if (gameRadioButton->isChecked())
        filter.rangeMode = RangeMode::GameNumbers;
    filter.dateStart = UDdateStart;
    filter.dateEnd = UDdateEnd;
    filter.gameStart = UDgameStart;
    filter.gameEnd = UDgameEnd;
    filter.onlyShowTeam = onlyShowButtonState == 1;
    filter.teamSelected = teamSelected;
    filter.listByDate = UDlistFormat == 1;
    return filter;
}

void ScheduleViewController::buildScheduleListing() {
    mainSchedule = copyGames(loadedGames);
    resetTableListing();
    if (UDlistFormat == 1) {
        orderByDate(scheduleForTable);
        blankRepeatedDates(scheduleForTable);
    }
}

void ScheduleViewController::resetTableListing() {
    scheduleForTable = copyGames(mainSchedule);
}

void ScheduleViewController::filterScheduleListing(bool keepOrder) {
    filterListing(scheduleForTable, listingFilter(), keepOrder);
    reloadTable();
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
    if (column == DateColumn)
        return true;
    if (column >= GameColumn && column <= LScoreColumn)
        return false;
    return std::nullopt;
}

} // namespace

void ScheduleViewController::setSortPrototypes() {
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
    sortListingByColumn(first.ascending);
    reloadTable();
    QHeaderView* header = scheduleTableView->horizontalHeader();
    header->setSortIndicator(first.column, first.ascending ? Qt::AscendingOrder : Qt::DescendingOrder);
    header->setSortIndicatorShown(true);
}

void ScheduleViewController::sortListingByColumn(bool ascending) {
    resetTableListing();
    filterScheduleListing(true);
    ::sortListingByColumn(scheduleForTable, selectedColumn, ascending);
}
