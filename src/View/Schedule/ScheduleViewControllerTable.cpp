// The table: its rows and cells, reloading it, and what choosing rows does to the page.
#include "ScheduleViewController.h"

#include "GameDate.h"
#include "NameLookups.h"
#include "ScheduleTableModel.h"

#include <QButtonGroup>
#include <QDateEdit>
#include <QGroupBox>
#include <QItemSelectionModel>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalBlocker>
#include <QTableView>
#include <algorithm>

namespace {

// The two foreground colours the cells hand the view: red for games rowIsRed marks, blue for a
// repeated game number.
const QColor red(0xd0, 0x10, 0x10);
const QColor blue(0x10, 0x40, 0xe0);

bool isNumberColumn(int column) {
    // The game number and the two scores are right-aligned; every other column keeps the view's
    // default alignment.
    return column == GameColumn || column == WScoreColumn || column == LScoreColumn;
}

} // namespace

int ScheduleViewController::numberOfRowsInTableView(const QObject* table) const {
    // Only the table named "ScheduleTable" is answered. A null object or any other object gets -1,
    // and the count is that of scheduleForTable, the games the listing shows.
    if (table == nullptr || table->objectName() != QStringLiteral("ScheduleTable"))
        return -1;
    return static_cast<int>(scheduleForTable.size());
}

RowRules ScheduleViewController::rowRules() const {
    // Gathers the page choices that rowIsRed judges a row by. It is built again for each cell, so
    // it always reflects the buttons as they stand now.
    return RowRules{onlyShowButtonState, teamSelected, seasonFilename, tableListingButtonState};
}

QVariant ScheduleViewController::viewForTableColumn(int column, int row, int role) const {
    // Rows outside scheduleForTable and columns with no cell identifier give an empty QVariant,
    // which the view treats as no data.
    if (row < 0 || row >= static_cast<int>(scheduleForTable.size()) || cellIdentifier(column).isEmpty())
        return QVariant();
    const Game& game = *scheduleForTable[static_cast<size_t>(row)];
    switch (role) {
    case Qt::DisplayRole:
    case Qt::ToolTipRole: // the whole text of a name the column is too narrow for
        return cellText(game, column, tableListingButtonState, listingNames);
    case Qt::ForegroundRole:
        // The date keeps the table's own colour; a repeated game number is blue whatever the row.
        if (column == DateColumn)
            return QVariant();
        if (column == GameColumn && gameNumberIsRepeated(game, listingNames))
            return blue;
        // Any other column is red only when the row rules mark the game; otherwise it keeps the
        // view's colour.
        return rowIsRed(game, rowRules()) ? QVariant(red) : QVariant();
    case Qt::TextAlignmentRole:
        if (isNumberColumn(column))
            return QVariant::fromValue(Qt::AlignRight | Qt::AlignVCenter);
        return QVariant();
    default:
        return QVariant();
    }
}

void ScheduleViewController::reloadTable() {
    // The listing names and the repeated-number counts are rebuilt before the model reloads,
    // because the cells read both while they are drawn.
    listingNames = makeListingNames(seasonTeams, seasonPitchers);
    countGameNumbers(listingNames, scheduleForTable);
    // The old rows' selection goes with them; the page hears of it as of any other selection change.
    const bool hadSelection = scheduleTableView->selectionModel()->hasSelection();
    scheduleTableModel->reload();
    if (hadSelection)
        tableViewSelectionDidChange(scheduleTableView);
}

void ScheduleViewController::redrawRow(int row) {
    scheduleTableModel->redrawRow(row, DateColumn);
}

// ---- selection ----

QList<int> ScheduleViewController::selectedRows() const {
    QList<int> rows;
    // Selected indexes past the end of scheduleForTable are left out, so a selection outliving a
    // shorter listing is never used to index it. The rows are returned in ascending order.
    for (const QModelIndex& index : scheduleTableView->selectionModel()->selectedRows())
        if (index.row() < static_cast<int>(scheduleForTable.size()))
            rows.append(index.row());
    std::sort(rows.begin(), rows.end());
    return rows;
}

void ScheduleViewController::keepFocusOff(QWidget* going) {
    const QWidget* focus = focusWidget();
    // The focus moves to the table only when it sits on `going` or inside it. That way, hiding or
    // disabling that widget lands the focus on the table rather than wherever Qt would pass it.
    if (focus != nullptr && (focus == going || going->isAncestorOf(focus)))
        scheduleTableView->setFocus(Qt::OtherFocusReason);
}

void ScheduleViewController::hideGameInformation() {
    keepFocusOff(gameInformationBox);
    gameInformationBox->hide();
}

void ScheduleViewController::setGameActionsEnabled(bool update, bool remove) {
    // Each button loses the focus before it is disabled, for the same reason as in
    // hideGameInformation.
    if (!update)
        keepFocusOff(updateGameButton);
    if (!remove)
        keepFocusOff(deleteGameButton);
    updateGameButton->setEnabled(update);
    deleteGameButton->setEnabled(remove);
}

void ScheduleViewController::showNoGameSelected() {
    selectedRow = -1;
    // An empty Game rather than null, so code reading currentGame still has an object. The value
    // -1 marks both no row and no loaded position.
    currentGame = std::make_shared<Game>();
    currentGamesIndex = -1;
    hideGameInformation();
    setGameActionsEnabled(false, false);
}

qsizetype ScheduleViewController::loadedGamePosition(const QString& gameID) const {
    // Looks for the game's ID in loadedGames and skips null entries. The first match decides: it
    // gives its position, or -1 if isStillStored rejects it, with no further search. Example: the
    // ID at position 3, still stored, gives 3.
    for (size_t position = 0; position < loadedGames.size(); ++position)
        if (loadedGames[position] && loadedGames[position]->ID == gameID)
            return isStillStored(*loadedGames[position]) ? static_cast<qsizetype>(position) : -1;
    return -1;
}

void ScheduleViewController::tableViewSelectionDidChange(const QObject* table) {
    if (table != scheduleTableView)
        return;
    const QList<int> rows = selectedRows();
    indexSet = rows;
    // A pending date belongs to the game it was picked for.
    updateGameDot->hide();
    // With several rows there is no single game to show or update, but Delete stays on for all of
    // them. One row shows its game, and no rows clear the page.
    if (rows.size() > 1) {
        selectedRow = -1;
        currentGamesIndex = -1;
        hideGameInformation();
        setGameActionsEnabled(false, true);
    } else if (rows.size() == 1) {
        selectedRow = rows.first();
        // currentGame is the listing's own entry. currentGamesIndex is -1 when the game is not
        // among loadedGames or is no longer stored.
        currentGame = scheduleForTable[static_cast<size_t>(selectedRow)];
        selectedTeamDate = currentGame->date;
        currentGamesIndex = loadedGamePosition(currentGame->ID);
        gameInformationBox->show();
        setGameActionsEnabled(false, true);
        showSelectedGame();
    } else {
        showNoGameSelected();
    }
}

void ScheduleViewController::setTeamButtonsOff() {
    // An exclusive group keeps one button on; both go off only with the group open.
    homeTeamButtons->setExclusive(false);
    team1Button->setChecked(false);
    team2Button->setChecked(false);
    homeTeamButtons->setExclusive(true);
}

void ScheduleViewController::showSelectedGame() {
    teamButtons = teamButtonsFor(*currentGame,
                                 [this](const QString& teamID) { return teamFullName(seasonTeams, teamID); });
    {
        // The picker's signals are blocked while its date is set, so showing a game does not count
        // as the user picking a new date.
        const QSignalBlocker blocker(dateChangePicker);
        dateChangePicker->setDate(gameDay(currentGame->date));
    }
    team1Button->setText(teamButtons[0].name);
    team2Button->setText(teamButtons[1].name);
    // Both buttons are cleared first, so a game with no home team shows none instead of the
    // previous game's. If both states are true, only team1Button is checked.
    setTeamButtonsOff();
    const std::array<bool, 2> home = homeButtonStates(*currentGame, teamButtons);
    if (home[0])
        team1Button->setChecked(true);
    else if (home[1])
        team2Button->setChecked(true);
}
