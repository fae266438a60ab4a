// What the page does to the listed games: the home team, a new date (the game's lines follow),
// numbering the season anew, deleting games with everything stored for them, and writing changed games
// back.
#include "ScheduleViewController.h"

#include "Alerts.h"
#include "CountText.h"
#include "GameBookkeeping.h"
#include "GameDate.h"
#include "RowForUpdate.h"
#include "ScheduleTableModel.h"

#include <QDateEdit>
#include <QGroupBox>
#include <QItemSelectionModel>
#include <QLabel>
#include <QPushButton>
#include <QSignalBlocker>
#include <QTableView>
#include <algorithm>

namespace {

const QString dateKey = QStringLiteral("date");

// The game's loaded hitting or pitching lines take the date; writeBack(position) writes each one.
template <typename Line, typename WriteBack>
void setLoadedLinesDate(const std::vector<std::shared_ptr<Line>>& lines, const QString& gameID,
                        const QDateTime& date, WriteBack writeBack) {
    // Lines of no game carry "Undefined": they are not one game's lines.
    if (gameID.isEmpty() || gameID == kUndefined)
        return;
    for (size_t position = 0; position < lines.size(); ++position) {
        const std::shared_ptr<Line>& line = lines[position];
        if (line && line->gameID == gameID) {
            line->game_date = date;
            writeBack(static_cast<qsizetype>(position));
        }
    }
}

// The first position of each game ID in the loaded games; a game deleted from the store since it was
// loaded has none.
QHash<QString, qsizetype> loadedGamePositions() {
    QHash<QString, qsizetype> positions;
    positions.reserve(static_cast<qsizetype>(loadedGames.size()));
    for (size_t position = 0; position < loadedGames.size(); ++position)
        if (loadedGames[position] && isStillStored(*loadedGames[position]) &&
            !positions.contains(loadedGames[position]->ID))
            positions.insert(loadedGames[position]->ID, static_cast<qsizetype>(position));
    return positions;
}

} // namespace

// ---- the home team ----

void ScheduleViewController::showRefusedChange() {
    // The button or the picker moved before the page could refuse the change: they show the game again.
    if (selectedRow >= 0)
        showSelectedGame();
}

int ScheduleViewController::listedRowOf(const QString& gameID) const {
    for (size_t row = 0; row < scheduleForTable.size(); ++row)
        if (scheduleForTable[row]->ID == gameID)
            return static_cast<int>(row);
    return -1;
}

void ScheduleViewController::sayWhyGameCannotChange(qint64 gameNumber, bool stored) {
    const QString where = stored ? QStringLiteral("in this listing") : QStringLiteral("in the store");
    Alerts::ask({QStringLiteral("Warning"),
                 QStringLiteral("Game %1 is no longer %2, so it cannot be changed. The listing now shows the "
                                "season's games as they are stored.")
                     .arg(gameNumber)
                     .arg(where),
                 {QStringLiteral("OK")}});
}

bool ScheduleViewController::bringSelectedGameBack() {
    if (selectedRow < 0)
        return false;
    // The game may have gone from the store since it was chosen.
    if (currentGamesIndex >= 0 && loadedGamePosition(currentGame->ID) == currentGamesIndex)
        return true;
    currentGamesIndex = -1;
    const QString gameID = currentGame->ID;
    const qint64 gameNumber = currentGame->game_number;
    QWidget* focus = focusWidget();
    loadListedSeasonGames();
    refreshListing();
    const int row = listedRowOf(gameID);
    if (row < 0 || loadedGamePosition(gameID) < 0) {
        endGameAction();
        sayWhyGameCannotChange(gameNumber, loadedGamePosition(gameID) >= 0);
        return false;
    }
    const QModelIndex index = scheduleTableModel->index(row, 0);
    scheduleTableView->selectionModel()->setCurrentIndex(index, QItemSelectionModel::ClearAndSelect |
                                                                    QItemSelectionModel::Rows);
    scheduleTableView->scrollTo(index);
    // The control the user changed has it again, as if the listing had never gone.
    if (focus != nullptr && focus->isVisible() && focus->isEnabled())
        focus->setFocus(Qt::OtherFocusReason);
    return currentGamesIndex >= 0;
}

void ScheduleViewController::handleHomeTeamButtons(int tag) {
    if (selectedRow < 0) {
        showRefusedChange();
        return;
    }
    if (!bringSelectedGameBack())
        return;
    setHomeTeam(tag);
    scheduleTableModel->redrawRow(selectedRow, GameColumn);
    scheduleTableView->selectionModel()->select(scheduleTableModel->index(selectedRow, 0),
                                                QItemSelectionModel::ClearAndSelect |
                                                    QItemSelectionModel::Rows);
    // The buttons show the game as it now is, also when it was chosen again above.
    showSelectedGame();
}

void ScheduleViewController::setHomeTeam(int tag) {
    if (!::setHomeTeam(*currentGame, tag, teamButtons))
        return;
    currentGame->dirty_flag = true;
    keepSelectedGameChange();
    noteHeldStoreEdit();
}

void ScheduleViewController::keepSelectedGameChange() {
    // The listed copy may show a blanked date; the kept game shows its own date again.
    GamePtr kept = copyGame(*currentGame);
    kept->dateString = formatGameDate(kept->date);
    if (currentGamesIndex >= 0 && currentGamesIndex < static_cast<qsizetype>(loadedGames.size()))
        loadedGames[static_cast<size_t>(currentGamesIndex)] = kept;
    for (GamePtr& game : mainSchedule) {
        if (game->ID == kept->ID) {
            game = copyGame(*kept);
            break;
        }
    }
}

// ---- a new date ----

QDateTime ScheduleViewController::pickedDate() const {
    // The picker chooses the day, and a game's date is its day: no time of day is kept, which would not
    // exist on the new day where the clocks skip it.
    return storedInstantOfDay(dateChangePicker->date());
}

void ScheduleViewController::handleDateChangePicker() {
    if (selectedRow < 0) {
        showRefusedChange();
        return;
    }
    if (currentGamesIndex < 0 || loadedGamePosition(currentGame->ID) != currentGamesIndex) {
        const QDate picked = dateChangePicker->date();
        if (!bringSelectedGameBack())
            return;
        // Choosing the game again showed its own date.
        const QSignalBlocker blocker(dateChangePicker);
        dateChangePicker->setDate(picked);
    }
    updateGameButton->setEnabled(true);
    updateGameDot->show();
    if (dateChangePicker->date() == gameDay(selectedTeamDate))
        updateGameDot->hide();
    applyPickedDate();
    redrawRow(selectedRow);
}

void ScheduleViewController::applyPickedDate() {
    currentGame->date = pickedDate();
    currentGame->dateString = formatGameDate(currentGame->date);
    currentGame->dirty_flag = true;
    keepSelectedGameChange();
    noteHeldStoreEdit();
}

void ScheduleViewController::handleUpdateGameButton() {
    changeGameDate();
}

void ScheduleViewController::changeGameDate() {
    if (currentGamesIndex < 0 || currentGamesIndex >= static_cast<qsizetype>(loadedGames.size()))
        return;
    const QDateTime date = pickedDate();
    const GamePtr& game = loadedGames[static_cast<size_t>(currentGamesIndex)];
    game->date = date;
    game->dateString = formatGameDate(date);
    if (const ManagedObjectPtr row = rowForUpdate(loadedGames, gamesCD, currentGamesIndex))
        row->setValue(dateKey, date);
    const QString gameID = currentGame->ID;
    setHittingLinesDate(gameID, date);
    setPitchingLinesDate(gameID, date);
    // Lines that no page has loaded carry the game's date too.
    myDatabase.SetGameLinesDateCD(gameID, date);
    relistSeasonGames();
}

void ScheduleViewController::setHittingLinesDate(const QString& gameID, const QDateTime& date) {
    setLoadedLinesDate(loadedHitterGames, gameID, date,
                       [](qsizetype position) { globalDatabase.updateHittingGameCD(position); });
}

void ScheduleViewController::setPitchingLinesDate(const QString& gameID, const QDateTime& date) {
    setLoadedLinesDate(loadedPitcherGames, gameID, date,
                       [](qsizetype position) { globalDatabase.updatePitchingGameCD(position); });
}

// ---- numbering ----

void ScheduleViewController::handleRenumberButton() {
    renumberGames();
}

QString ScheduleViewController::listedSeasonName() const {
    if (mainSchedule.empty())
        return QString();
    const QString seasonID = mainSchedule.front()->seasonID;
    for (const SeasonPtr& season : seasonChooser->records())
        if (season && season->ID == seasonID)
            return season->name;
    return QString();
}

bool ScheduleViewController::confirmRenumber() const {
    const qsizetype count = static_cast<qsizetype>(mainSchedule.size());
    const QString games = count == 1 ? QStringLiteral("the only game")
                                     : QStringLiteral("all %1 games").arg(countNumberText(count));
    const QString season = listedSeasonName();
    const QString ofSeason = season.isEmpty() ? QString() : QStringLiteral(" of the season ") + season;
    const Alerts::Question question{
        QStringLiteral("Warning"),
        QStringLiteral("Renumber %1%2 in date order? Every game gets a new number.").arg(games, ofSeason),
        {QStringLiteral("Yes"), QStringLiteral("No")}};
    return Alerts::ask(question) == 0;
}

void ScheduleViewController::renumberGames() {
    if (mainSchedule.empty())
        return;
    // The question counts the games of the season as stored, which are the games renumbered.
    if (loadListedSeasonGames())
        refreshListing();
    if (mainSchedule.empty() || !confirmRenumber())
        return;
    numberSeasonGamesByDate();
    myDatabase.SaveMyDatabase();
    refreshListing();
    endGameAction();
}

bool ScheduleViewController::listedGamesAreLoaded() const {
    if (mainSchedule.size() != loadedGames.size())
        return false;
    const QHash<QString, qsizetype> positions = loadedGamePositions();
    return std::all_of(mainSchedule.begin(), mainSchedule.end(),
                       [&positions](const GamePtr& game) { return positions.contains(game->ID); });
}

bool ScheduleViewController::loadListedSeasonGames() {
    if (mainSchedule.empty() || listedGamesAreLoaded())
        return false;
    const std::vector<GamePtr> pending = pendingChanges();
    retrieveListedSeasonGames();
    restorePendingChanges(pending);
    buildScheduleListing();
    return true;
}

void ScheduleViewController::retrieveListedSeasonGames() {
    // A listing kept from an earlier visit may show another season than the one another page has made
    // current since; its own season's games are the ones to list again.
    const QString listedSeasonID = mainSchedule.empty() ? currentSeasonID : mainSchedule.front()->seasonID;
    if (listedSeasonID == currentSeasonID) {
        myDatabase.RetrieveGamesCD(QStringLiteral("Season"));
        return;
    }
    loadedGames = myDatabase.RetrieveGamesCoreData(listedSeasonID);
    gamesCD.clear();
    for (const GamePtr& game : loadedGames)
        gamesCD.push_back(game->row);
}

void ScheduleViewController::numberSeasonGamesByDate() {
    loadListedSeasonGames();
    QHash<QString, qint64> previousNumbers;
    previousNumbers.reserve(static_cast<qsizetype>(mainSchedule.size()));
    for (const GamePtr& game : mainSchedule)
        previousNumbers.insert(game->ID, game->game_number);

    numberGamesByDate(mainSchedule);

    const QHash<QString, qsizetype> positions = loadedGamePositions();
    QHash<QString, qint64> newNumbers;
    for (const GamePtr& game : mainSchedule) {
        const qsizetype position = positions.value(game->ID, -1);
        if (position < 0)
            continue;
        loadedGames[static_cast<size_t>(position)] = game;
        writeGameBack(position);
        if (previousNumbers.value(game->ID) != game->game_number)
            newNumbers.insert(game->ID, game->game_number);
    }
    // The lines find their game by number too: they follow it.
    myDatabase.SetGameLinesNumbersCD(newNumbers);
}

// ---- deleting ----

void ScheduleViewController::handleDeleteGameButton() {
    deleteSelectedGames();
}

// "game 5 on May 3, 1950 and its 18 hitting lines, 4 pitching lines, 22 box-score rows and 1
// runs-by-inning record", or "these 3 games and their …": the question names everything the delete
// takes with the games.
QString ScheduleViewController::gamesWithWhatGoesWithThem(const QStringList& gameIDs) {
    QString games = QStringLiteral("these %1 games").arg(countNumberText(gameIDs.size()));
    if (gameIDs.size() == 1) {
        const int row = listedRowOf(gameIDs.front());
        games = row < 0 ? QStringLiteral("this game")
                        : QStringLiteral("game %1 on %2")
                              .arg(scheduleForTable[static_cast<size_t>(row)]->game_number)
                              .arg(formatGameDate(scheduleForTable[static_cast<size_t>(row)]->date));
    }
    const RecordsGoingWith along = myDatabase.RecordsGoingWithGamesCD(gameIDs);
    return withWhatGoesAlong(
        games, gameIDs.size() == 1 ? QStringLiteral("its") : QStringLiteral("their"),
        {{along.hittingLines, QStringLiteral("hitting line"), QStringLiteral("hitting lines")},
         {along.pitchingLines, QStringLiteral("pitching line"), QStringLiteral("pitching lines")},
         {along.boxScoreRows, QStringLiteral("box-score row"), QStringLiteral("box-score rows")},
         {along.runsRecords, QStringLiteral("runs-by-inning record"),
          QStringLiteral("runs-by-inning records")}});
}

void ScheduleViewController::deleteSelectedGames() {
    if (!indexSet)
        return;
    const QList<int> rows = *indexSet;
    if (rows.isEmpty())
        return;
    const auto listed = [this](int row) {
        return row >= 0 && row < static_cast<int>(scheduleForTable.size());
    };
    // The listed games themselves: each goes by its own row, as two games may share an ID.
    std::vector<GamePtr> games;
    if (rows.size() == 1) {
        if (listed(selectedRow))
            games.push_back(scheduleForTable[static_cast<size_t>(selectedRow)]);
    } else {
        for (int row : rows)
            if (listed(row))
                games.push_back(scheduleForTable[static_cast<size_t>(row)]);
    }
    QStringList gameIDs;
    for (const GamePtr& game : games)
        gameIDs.append(game->ID);
    if (gameIDs.isEmpty() || !confirmDelete(gamesWithWhatGoesWithThem(gameIDs)))
        return;
    for (const GamePtr& game : games) {
        const QString gameID = game->ID;
        myDatabase.DeleteGameCD(game);
        myDatabase.DeleteHittingGamesCD(gameID);
        myDatabase.DeletePitchingGamesCD(gameID);
        myDatabase.DeleteBoxScoresCD(gameID);
        myDatabase.DeleteBoxScoreRunsCD(gameID);
    }
    relistSeasonGames();
}

// ---- writing back ----

std::vector<GamePtr> ScheduleViewController::pendingChanges() const {
    std::vector<GamePtr> pending;
    for (const GamePtr& game : mainSchedule)
        if (game->dirty_flag)
            pending.push_back(copyGame(*game));
    return pending;
}

void ScheduleViewController::restorePendingChanges(const std::vector<GamePtr>& pending) {
    if (pending.empty())
        return;
    const QHash<QString, qsizetype> positions = loadedGamePositions();
    for (const GamePtr& game : pending) {
        const qsizetype position = positions.value(game->ID, -1);
        if (position >= 0)
            loadedGames[static_cast<size_t>(position)] = game;
    }
}

void ScheduleViewController::writeGameBack(qsizetype position) {
    const GamePtr& game = loadedGames[static_cast<size_t>(position)];
    // A date picked without Update reaches the store here; the game's lines go with it.
    if (game->row && game->row->hasValue(dateKey) && game->row->dateValue(dateKey) != game->date)
        myDatabase.SetGameLinesDateCD(game->ID, game->date);
    game->dirty_flag = false;
    myDatabase.UpdateGameCD(position);
}

void ScheduleViewController::saveChangedGames() {
    writeChangedGames();
    myDatabase.SaveMyDatabase();
}

void ScheduleViewController::writeChangedGames() {
    const QHash<QString, qsizetype> positions = loadedGamePositions();
    QSet<QString> written;
    for (const GamePtr& game : mainSchedule) {
        if (!game->dirty_flag)
            continue;
        const qsizetype position = positions.value(game->ID, -1);
        if (position < 0)
            continue;
        loadedGames[static_cast<size_t>(position)] = game;
        writeGameBack(position);
        written.insert(game->ID);
    }
    for (const GamePtr& game : scheduleForTable)
        if (written.contains(game->ID))
            game->dirty_flag = false;
}

bool ScheduleViewController::holdsStoreEdits() const {
    // Asked at every look of the recovery file's timer: the listing is only walked, unless a game waits.
    if (std::none_of(mainSchedule.begin(), mainSchedule.end(),
                     [](const GamePtr& game) { return game->dirty_flag; }))
        return false;
    const QHash<QString, qsizetype> positions = loadedGamePositions();
    return std::any_of(mainSchedule.begin(), mainSchedule.end(), [&positions](const GamePtr& game) {
        return game->dirty_flag && positions.contains(game->ID);
    });
}

void ScheduleViewController::relistSeasonGames() {
    updateGameDot->hide();
    setGameActionsEnabled(false, false);

    const std::vector<GamePtr> pending = pendingChanges();
    retrieveListedSeasonGames();
    restorePendingChanges(pending);
    buildScheduleListing();
    refreshListing();
    endGameAction();
}

void ScheduleViewController::endGameAction() {
    scheduleTableView->clearSelection();
    indexSet.reset();
    showNoGameSelected();
    updateGameDot->hide();
    reloadTable();
}
