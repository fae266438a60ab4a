// The games list: season and team popups, the listing, the table's rows and cells, sorting, and what
// choosing a row does.
#include "BoxScoreViewController.h"

#include "BoxScoreGamesTableModel.h"
#include "GameBookkeeping.h"
#include "SeasonLoading.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QGroupBox>
#include <QItemSelectionModel>
#include <QTableView>

using namespace BoxScoreEngine;

namespace {

const QColor kRed(0xd0, 0x10, 0x10);

// True for the game number and the two score columns, which the table right-aligns; every other
// column takes the view's default alignment.
bool isNumberColumn(int column) {
    return column == int(GameColumn::Game) || column == int(GameColumn::WScore) ||
           column == int(GameColumn::LScore);
}

} // namespace

// ---- season and team ----

void BoxScoreViewController::fillSeasonPopup() {
    // The seasons as stored now: another page may have renamed or deleted them since the last visit.
    myDatabase.RetrieveSeasonsCD();
    seasonChooser->fillSeasons(loadedSeasons);
    // The stored choice is matched against the refilled popup, and the index it settles on is the
    // one the page keeps and writes back when it is left.
    SeasonChooser::Stored stored = SeasonChooser::readStored({UDsaveSeason, UDselectedSeasonIndex});
    SeasonPtr season = seasonChooser->reselectStored(stored);
    UDselectedSeasonIndex = stored.index;
    // Without the remembered season the page still lists the season it showed; the popup names it.
    if (!season && UDsaveSeason != 1 && !shownSeasonID.isEmpty()) {
        season = seasonChooser->selectSeasonWithID(shownSeasonID);
        UDselectedSeasonIndex = seasonChooser->indexOf(season);
    }
    // A found season starts a load, and the list fills only when that load delivers; with no
    // season, everything of the previous season is dropped so nothing stale stays listed.
    if (season)
        boxScoreSeasonChosen(season);
    else
        clearShownSeason();
}

void BoxScoreViewController::clearShownSeason() {
    // Any load still running is cancelled before the shown season's state is emptied below.
    loading->cancel();
    closeShownGame();
    shownSeasonID.clear();
    seasonTeams.clear();
    playerLookup.clear();
    gameNames = {};
    mainSchedule.clear();
    scheduleForTable = {};
    // With no season the team popup is emptied and disabled; installSeason enables it again once a
    // season arrives.
    teamChooser->fillTeams({}, teamNameFormat);
    teamPopup->setEnabled(false);
    onlyShowButton->hide();
    // false, because with the list emptied there is no row to keep, so the shown game is closed.
    reloadTable(false);
}

void BoxScoreViewController::boxScoreSeasonChosen(const SeasonPtr& season) {
    // currentSeasonID changes at once, while shownSeasonID changes only when the load delivers, in
    // installSeason.
    currentSeasonID = season->ID;
    startSeasonLoad(season);
}

void BoxScoreViewController::fillTeamPopup() {
    std::vector<TeamPtr> offered;
    for (const TeamPtr& team : seasonTeams)
        if (leagueFilter == QLatin1String("mlb") || leagueFilter == team->league)
            offered.push_back(team);
    teamChooser->fillTeams(offered, teamNameFormat);
    onlyShowButton->hide();
}

// ---- listing ----

void BoxScoreViewController::buildGameListing() {
    mainSchedule.clear();
    mainSchedule.reserve(loadedGames.size());
    // Null entries are skipped; mainSchedule is the unnarrowed base from which every later
    // listGames call narrows and sorts.
    for (const GamePtr& game : loadedGames)
        if (game)
            mainSchedule.push_back(copyGame(*game));
    scheduleForTable = listGames(mainSchedule, {false, QString(), UDlistFormat == 1});
    // -1 marks the list as unsorted, so the next header click starts a fresh order instead of
    // reversing an old one.
    sortColumn = -1;
}

void BoxScoreViewController::filterGameListing() {
    // Rebuilt from mainSchedule with the only-show toggle and the chosen team, so narrowing drops
    // any sort; the reload keeps the shown game when it is still listed.
    scheduleForTable = listGames(mainSchedule, {onlyShowButtonState == 1, teamSelected, UDlistFormat == 1});
    sortColumn = -1;
    reloadTable(true);
}

void BoxScoreViewController::reloadTable(bool keepShownGame) {
    // -1 when keeping is not asked or no game is shown; otherwise it is the row rowOfGame finds in
    // the new listing.
    const int row = currentGame && keepShownGame ? rowOfGame(scheduleForTable, currentGame->ID) : -1;
    {
        // While this flag is set, tableViewSelectionDidChange returns at once, so the reload and
        // reselection do not close the shown game or load it again.
        ignoreSelection = true;
        gamesTableModel->reload();
        if (row >= 0) {
            scheduleTableView->selectRow(row);
            scheduleTableView->scrollTo(gamesTableModel->index(row, 0));
        }
        ignoreSelection = false;
    }
    // A negative row closes the shown game, because no table row is selected for it.
    if (row < 0)
        closeShownGame();
}

// ---- table ----

int BoxScoreViewController::numberOfRowsInTableView() const {
    return int(scheduleForTable.games.size());
}

QString BoxScoreViewController::tableColumnTitle(int column) const {
    return gameColumnTitle(column, tableListingButtonState);
}

QVariant BoxScoreViewController::viewForTableColumn(int column, int row, int role) const {
    // Out-of-range rows, and columns with no cell identifier, yield an empty value, so the view
    // draws nothing there.
    if (row < 0 || row >= numberOfRowsInTableView() || gameCellIdentifier(column).isEmpty())
        return QVariant();
    switch (role) {
    case Qt::DisplayRole:
    case Qt::ToolTipRole: // the whole of a name the column is too narrow for
        return gameCellText(scheduleForTable, row, column, tableListingButtonState, gameNames);
    case Qt::ForegroundRole: {
        // The date keeps the table's own colour.
        if (column == int(GameColumn::Date))
            return QVariant();
        const Game& game = *scheduleForTable.games[size_t(row)];
        // Whether a row is red depends on the narrowing (the only-show toggle and the chosen team)
        // as well as on the listing mode.
        return gameRowIsRed(game, onlyShowButtonState == 1, teamSelected, tableListingButtonState)
                   ? QVariant(kRed)
                   : QVariant();
    }
    case Qt::TextAlignmentRole:
        if (isNumberColumn(column))
            return QVariant::fromValue(Qt::AlignRight | Qt::AlignVCenter);
        return QVariant();
    default:
        return QVariant();
    }
}

void BoxScoreViewController::tableViewColumnClicked(int column) {
    if (!isSortableGameColumn(column))
        return;
    // A click on the sorted column flips the order, and a new column starts in its own first-click
    // direction: with column 3 sorted ascending, another click on 3 gives descending, while a
    // click on 5 gives firstClickAscending(5).
    sortAscending = column == sortColumn ? !sortAscending : firstClickAscending(column);
    sortColumn = column;
    // The sort orders the games the list shows: a team's games stay narrowed to that team.
    scheduleForTable = listGames(mainSchedule, {onlyShowButtonState == 1, teamSelected, false});
    sortGames(scheduleForTable, column, sortAscending, tableListingButtonState, gameNames);
    reloadTable(true);
}

void BoxScoreViewController::tableViewSelectionDidChange() {
    if (ignoreSelection)
        return;
    // Only the first selected row is used.
    const QModelIndexList rows = scheduleTableView->selectionModel()->selectedRows();
    if (rows.isEmpty()) {
        closeShownGame();
        return;
    }
    const int row = rows.front().row();
    if (row < 0 || row >= numberOfRowsInTableView())
        return;
    const GamePtr game = scheduleForTable.games[size_t(row)];
    // Choosing the game already shown again does nothing, so its sheets are not reset.
    if (currentGame && currentGame->ID == game->ID)
        return;
    // The changed rows of the game being left are written back before its sheets are reset and the
    // new box score is loaded.
    writeBackChangedRows();
    resetBoxScoreSheets();
    loadBoxScore(game);
    boxScoreContainer->show();
    battingPitchingOrderBox->show();
    writeBackChangedRows();
    scheduleSave();
}
