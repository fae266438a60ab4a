#pragma once

#include "ManagedObject.h"
#include "Page.h"
#include "ScheduleListing.h"
#include "ScheduleTeamButtons.h"
#include "SeasonChooser.h"
#include "TeamChooser.h"
#include "myCoreData.h"

#include <QDateTime>
#include <QList>
#include <QStringList>
#include <memory>
#include <optional>
#include <vector>

class QButtonGroup;
class QCheckBox;
class QComboBox;
class QDateEdit;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QTableView;
class ScheduleTableModel;
class SeasonLoading;
struct LoadedScheduleSeason;

// False once the loaded game's row has been deleted from the store (it stays loaded, but inert).
inline bool isStillStored(const Game& game) {
    return !game.row || !game.row->isDeleted();
}

// The Schedule page: the games of one season in a table, by game number or by date, narrowed to a
// date or game-number range and to one team, sorted by column; and what can be done to the listed
// games: choosing the home team, giving a game a new date (its lines follow), numbering the season's
// games anew in date order, deleting games with everything stored for them, and writing changed games
// back. The methods are split by subject into ScheduleViewController*.cpp files; the computation that
// needs no widgets is in ScheduleListing and ScheduleTeamButtons.
class ScheduleViewController : public Page {
    Q_OBJECT
public:
    explicit ScheduleViewController(QWidget* parent = nullptr);
    ~ScheduleViewController() override;

    void viewDidLoad() override;
    void viewWillAppear() override;
    void viewDidAppear() override;
    void viewWillDisappear() override;
    void prepareForSave() override;

    // The season's records load off the main thread; the listing follows on their delivery.
    bool isLoadingSeason() const;

    // ---- actions ----
    void handleSeasonPopup(int index);
    void handleTeamPopup(int index);
    void handleOnlyShowButton();
    void handleDateGameRangeButton();
    void handleRangeButtons(int tag);
    void handleStartDatePicker();
    void handleEndDatePicker();
    void controlTextDidChange(QObject* sender);
    void handleTableListingButtons(int tag);

    // ---- table ----
    int numberOfRowsInTableView(const QObject* table) const;
    // The cell of one column of one listed game, for a display, colour or alignment role.
    QVariant viewForTableColumn(int column, int row, int role) const;
    // A click on a column's header: the column becomes the selected one and, when it has a sort
    // prototype, the first sort descriptor (its direction flips when it already was).
    void tableViewColumnClicked(int column);
    void tableViewSortDescriptorsDidChange();
    void tableViewSelectionDidChange(const QObject* table);

    // ---- listing ----
    void loadScheduleDefaults();
    void scheduleSeasonChosen(const SeasonPtr& season);
    void fillTeamPopup();
    void buildScheduleListing();
    void resetTableListing();
    void filterScheduleListing(bool keepOrder);
    void refreshListing();
    // The range box with the controls of the chosen kind of range when the range box is checked;
    // hidden otherwise.
    void showRangeBox();
    // The range controls as the shared range preferences left them, over the page's defaults.
    void showStoredRange();
    // The range pickers take the first and last game dates of the listed season.
    void startRangeAtSeasonDates();
    void setRangeControls(RangeBy mode);
    void setSortPrototypes();
    void sortListingByColumn(bool ascending);

    // ---- game actions ----
    void showSelectedGame();
    void handleHomeTeamButtons(int tag);
    void setHomeTeam(int tag);
    void handleDateChangePicker();
    void applyPickedDate();
    void handleUpdateGameButton();
    void changeGameDate();
    void handleRenumberButton();
    void renumberGames();
    // Renumbering without its save and refresh: the games in date order numbered 1 to n, each written
    // back, and the lines of every renumbered game given its new number.
    void numberSeasonGamesByDate();
    void handleDeleteGameButton();
    void deleteSelectedGames();
    QString gamesWithWhatGoesWithThem(const QStringList& gameIDs);
    // The games changed here (a home club set, a date picked without Update) written into the store,
    // then saved; writeChangedGames leaves the save to its caller (File > Save).
    void saveChangedGames();
    void writeChangedGames();
    // Whether a game changed here waits for writeChangedGames (a game gone from the store since waits
    // for nothing: it cannot be written).
    bool holdsStoreEdits() const override;
    void setHittingLinesDate(const QString& gameID, const QDateTime& date);
    void setPitchingLinesDate(const QString& gameID, const QDateTime& date);

    // ---- page state ----
    std::vector<GamePtr> mainSchedule;
    std::vector<GamePtr> scheduleForTable;
    GamePtr currentGame = std::make_shared<Game>();
    qsizetype currentGamesIndex = -1;
    SeasonChooser::Stored storedSeason{-1, 0}; // "SaveSeason" and the popup index kept in "Season"
    StoredRange UDrange; // the range controls' state, kept in the shared range preferences
    qint64 UDlistFormat = -1;
    QString teamSelected;
    qint64 teamNameFormat = 1;
    qint64 onlyShowButtonState = -1;
    qint64 tableListingButtonState = -1;
    qint64 seasonFilename = 0;
    QDateTime selectedTeamDate = QDateTime::currentDateTime();
    int selectedRow = -1;
    std::optional<QList<int>> indexSet;
    TeamButtons teamButtons;
    myCoreData myDatabase;

    // The table's selected column (-1: none) and its first sort descriptor.
    struct SortDescriptor {
        int column = -1;
        bool ascending = true;
    };
    int selectedColumn = -1;
    std::vector<SortDescriptor> sortDescriptors;

private:
    // ---- layout ----
    QWidget* buildTopBar();
    QWidget* buildTable();
    QWidget* buildSidePanel();
    QWidget* buildRangeControls();
    QGroupBox* buildTableListingBox();
    QGroupBox* buildGameInformationBox();
    QGroupBox* buildActionsBox();
    void connectControls();
    void setTabOrder();

    // ---- helpers ----
    ListingFilter listingFilter() const;
    RowRules rowRules() const;
    void reloadTable();
    void redrawRow(int row);
    QList<int> selectedRows() const;
    void showNoGameSelected();
    // Disabling or hiding the control that has the focus would pass the focus on along the tab order,
    // to Renumber at the end of it, where one more Space would number the whole season anew: the
    // focus goes back to the table first.
    void keepFocusOff(QWidget* going);
    void hideGameInformation();
    void setGameActionsEnabled(bool update, bool remove);
    // Renumbering changes every game of the season: the user says yes to it first.
    bool confirmRenumber() const;
    QString listedSeasonName() const;
    void setTeamButtonsOff();
    // A change asked of a game that is not among the loaded games changes nothing; the controls say so.
    void showRefusedChange();
    // Another page may have replaced the loaded games (with one team's games, or another season's)
    // since the listing was made: the listing's own season is fetched again, the listing rebuilt and
    // the selected game chosen again, so that a change acts on it as stored. True when the selected game
    // is among the loaded games; otherwise the page has said why it cannot be changed.
    bool bringSelectedGameBack();
    void sayWhyGameCannotChange(qint64 gameNumber, bool stored);
    int listedRowOf(const QString& gameID) const;
    QDateTime pickedDate() const;
    // Game-number field: the number for a text of digits only, 1 to 99,999; nullopt otherwise.
    static std::optional<qint64> gameNumberOf(const QString& text);
    bool acceptGameNumberField(QLineEdit* field, QLabel* errorLabel, qint64& stored);

    // The changed copy of the selected game takes the place of the loaded game and of the season's
    // game in mainSchedule, so the change survives every rebuild of the listing until written back.
    void keepSelectedGameChange();
    // Dirty games of mainSchedule; after a retrieval they take the place of the fresh loaded games.
    std::vector<GamePtr> pendingChanges() const;
    void restorePendingChanges(const std::vector<GamePtr>& pending);
    // Writes loadedGames[position] into its row; when the game's date differs from the stored one,
    // the game's lines take the new date too.
    void writeGameBack(qsizetype position);
    qsizetype loadedGamePosition(const QString& gameID) const;
    // Another page may have replaced the loaded games since the listing was built (with one team's
    // games, or another season's) while the page kept its listing. Numbering from them would leave the
    // other games with their old numbers, twice over: the listed season's games are fetched anew, with
    // the changes still waiting for the write-back.
    bool listedGamesAreLoaded() const;
    // True when the listing's season was fetched anew (and the listing rebuilt).
    bool loadListedSeasonGames();
    void retrieveListedSeasonGames();
    // After games changed or went in the store: the season's games fetched anew (changes still
    // waiting for the write-back kept), the listing rebuilt, no game chosen.
    void relistSeasonGames();
    void endGameAction();

    // The season's teams, pitchers, games and lines: rows taken now, records built on a worker and
    // installed, with the listing, on delivery. A newer choice supersedes the load; leaving cancels it.
    void startSeasonLoad(const SeasonPtr& season);
    void installSeason(LoadedScheduleSeason loaded);
    // While a season loads, the controls that act on the loaded games and lines are off.
    std::unique_ptr<SeasonLoading> makeSeasonLoading();

    // No season shown: the listing, its names and the team popup go, and no game can be changed.
    void clearShownSeason();
    // Says so when the range kept in the shared range preferences leaves none of the season's games.
    void explainEmptyRange();

    // Names, pitcher names and game-number counts the cells read, made at every reload.
    ListingNames listingNames;
    // The shown season's teams and pitchers as this page loaded them; other pages may replace the
    // loaded lists while the page keeps its listing.
    std::vector<TeamPtr> seasonTeams;
    std::vector<PlayerPtr> seasonPitchers;
    QString shownSeasonID;
    QLabel* rangeEmptyLabel = nullptr;
    QLabel* loadProgressLabel = nullptr;
    std::unique_ptr<SeasonLoading> loading;
    bool sortPrototypesSet = false;

    // ---- controls (children of the page; tests find them by object name) ----
    QComboBox* seasonPopup = nullptr;
    QComboBox* teamPopup = nullptr;
    std::unique_ptr<SeasonChooser> seasonChooser;
    std::unique_ptr<TeamChooser> teamChooser;
    QCheckBox* onlyShowButton = nullptr;
    QCheckBox* rangeCheckBox = nullptr;
    QGroupBox* rangeBox = nullptr;
    QRadioButton* dateRadioButton = nullptr;
    QRadioButton* gameRadioButton = nullptr;
    QButtonGroup* rangeRadios = nullptr;
    QDateEdit* dateStartDatePicker = nullptr;
    QDateEdit* dateEndDatePicker = nullptr;
    QLineEdit* gameStartTextField = nullptr;
    QLineEdit* gameEndTextField = nullptr;
    QLabel* gameStartErrorLabel = nullptr;
    QLabel* gameEndErrorLabel = nullptr;
    QLabel* startLabel = nullptr;
    QLabel* endLabel = nullptr;
    QGroupBox* tableListingBox = nullptr;
    QRadioButton* homeVisitorButton = nullptr;
    QRadioButton* winnerLoserButton = nullptr;
    QButtonGroup* tableListingButtons = nullptr;
    QTableView* scheduleTableView = nullptr;
    ScheduleTableModel* scheduleTableModel = nullptr;
    QGroupBox* gameInformationBox = nullptr;
    QRadioButton* team1Button = nullptr;
    QRadioButton* team2Button = nullptr;
    QButtonGroup* homeTeamButtons = nullptr;
    QDateEdit* dateChangePicker = nullptr;
    QPushButton* updateGameButton = nullptr;
    QLabel* updateGameDot = nullptr;
    QGroupBox* actionsBox = nullptr;
    QPushButton* deleteGameButton = nullptr;
    QPushButton* renumberButton = nullptr;
};
