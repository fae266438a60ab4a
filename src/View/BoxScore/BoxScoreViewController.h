#pragma once

#include "BoxScoreEngine.h"
#include "BoxScoreGamesListing.h"
#include "Page.h"
#include "SeasonChooser.h"
#include "TeamChooser.h"
#include "myCoreData.h"

#include <memory>
#include <vector>

class BoxScoreGamesTableModel;
struct LoadedBoxScoreSeason;
class QButtonGroup;
class QCheckBox;
class QComboBox;
class QFrame;
class QGridLayout;
class QGroupBox;
class QLabel;
class QPushButton;
class QRadioButton;
class QScrollArea;
class QTabBar;
class QTableView;
class SeasonLoading;

// The Box Score page: on the left the chosen season's games, narrowed to one team's and listed by
// visitor and home or by winner and loser; on the right the chosen game's box score for one side at a
// time (line score, batting and pitching rows with totals, notes, header), and the sheets that edit it:
// the runs by inning, the batting or pitching order, and a hitter's positions. A box score is built from
// the game's own lines and rows, fetched by its ID; the rows it lacks are created when it is first shown.
// The game shown is always the game selected in the list and the only one a sheet edits. The methods are
// split by subject into BoxScoreViewController*.cpp files; the computations are in BoxScoreEngine.
class BoxScoreViewController : public Page {
    Q_OBJECT
public:
    // Writes a player's or a club's name on its button, cut to the room a name has beside its figures
    // (whole in the tooltip).
    static void showName(QPushButton* name, const QString& text);
    explicit BoxScoreViewController(QWidget* parent = nullptr);
    ~BoxScoreViewController() override;

    void viewDidLoad() override;
    void viewWillAppear() override;
    void viewDidAppear() override;
    void viewWillDisappear() override;

    // The season's names and games load off the main thread; the list follows on their delivery.
    bool isLoadingSeason() const;

    // ---- actions ----
    void seasonPopupButton(int index);
    void teamPopupButton(int index);
    void onlyShowButtonClicked();
    void tableListingButtons(int tag);
    void homeVisitorSegmentedControl(int segment);
    void teamClicked();
    void hitterClicked(int slot);
    void pitcherClicked(int slot);
    void battingOrderButtonClicked();
    void pitchingOrderButtonClicked();

    // ---- sheet results (1 OK, 0 Cancel) ----
    void inningsSheetDone(int response);
    void positionsSheetDone(int response);
    void battingOrderSheetDone(int response);
    void pitchingOrderSheetDone(int response);

    // ---- games table ----
    int numberOfRowsInTableView() const;
    QVariant viewForTableColumn(int column, int row, int role) const;
    QString tableColumnTitle(int column) const;
    // A click on a sortable header orders the list by it; a second click on it reverses the order.
    void tableViewColumnClicked(int column);
    void tableViewSelectionDidChange();

    // ---- page state ----
    // The season's games as listed when the season was chosen (copies: other pages' changes to the loaded
    // games do not reach them), and the games the table shows.
    std::vector<GamePtr> mainSchedule;
    BoxScoreEngine::GamesListing scheduleForTable;
    // The game shown; null while none is.
    GamePtr currentGame;
    std::vector<PitcherGamePtr> currentGamePitching;
    std::vector<HitterGamePtr> currentGameHitting;
    qint64 UDsaveSeason = -1;
    qint64 UDselectedSeasonIndex = 0;
    qint64 UDlistFormat = -1;
    QString teamSelected;
    qint64 teamNameFormat = 1;
    qint64 onlyShowButtonState = -1;
    qint64 homeVisitorControlState = BoxScoreEngine::kVisitorSide;
    qint64 tableListingButtonState = -1;
    int selectedHitterIndex = -1;
    int selectedPitcherIndex = -1;
    QPushButton* selectedHitterPitcherButton = nullptr;
    int sortColumn = -1;
    bool sortAscending = true;
    myCoreData myDatabase;

    // One drawn row of a section: its name button, its stat line and the player drawn (empty: none).
    struct SectionSlot {
        QPushButton* name = nullptr;
        QLabel* stats = nullptr;
        QString playerID;
    };
    // In batting and pitching order from the top: 16 and 9 at first, more when a side has more rows.
    std::vector<SectionSlot> hittingInfo;
    std::vector<SectionSlot> pitchingInfo;

private:
    // ---- layout ----
    QWidget* buildGamesSide();
    QWidget* buildBoxScoreSide();
    QWidget* buildLineScore(QWidget* parent);
    QWidget* buildSection(QWidget* parent, bool pitching);
    QWidget* buildNotes(QWidget* parent, const QString& section, const QString& title, int lines);
    // The section has at least `count` slots; new ones go under the last, hidden, with the totals below.
    void ensureSlots(bool pitching, size_t count);
    static constexpr size_t kFirstHitterSlots = 16;
    static constexpr size_t kFirstPitcherSlots = 9;
    void connectControls();
    void setTabOrder();

    // ---- season, team and listing ----
    void loadBoxScoreDefaults();
    void fillSeasonPopup();
    void boxScoreSeasonChosen(const SeasonPtr& season);
    // The season's players, teams and games: rows taken now, records built on a worker and installed,
    // with the list, on delivery. A newer choice supersedes the load; leaving cancels it.
    void startSeasonLoad(const SeasonPtr& season);
    void installSeason(LoadedBoxScoreSeason loaded);
    // While a season loads, the list and the controls that narrow it are off.
    std::unique_ptr<SeasonLoading> makeSeasonLoading();
    void fillTeamPopup();
    void buildGameListing();
    void filterGameListing();
    // The table shows the listing anew; the game shown stays selected when it is listed, else none is.
    void reloadTable(bool keepShownGame);

    // ---- the game shown ----
    // Writes the shown game's changed rows back; the store is saved after the next drawing.
    void writeBackChangedRows();
    void saveIfChanged();
    void scheduleSave();
    void loadBoxScore(const GamePtr& game);
    void createMissingBoxScoreRows();
    void drawSelectedSide();
    void showInningsColor(qint64 innings);
    // Rows of labels for innings past the ninth, made once and kept for the next game.
    void addLaterInningsRows(size_t rows);
    static QString runsText(qint64 runs);
    void showRunStrings();
    void showLineScoreTotals();
    void showHitters();
    void showPitchers();
    void showNotes();
    void showHeader();
    void showSectionTeamNames();
    // No game shown: both boxes hidden, the selection cleared.
    void closeShownGame();
    void resetBoxScoreSheets();
    void unhighlightSelectedName();
    void openOrderSheet(bool pitching);
    // Each listed player's row of the kind takes the order number of the place the sheet left him in.
    void applyOrder(bool pitching);
    // No season shown: the listing, the names and the team popup go, and no game can be opened.
    void clearShownSeason();
    BoxScoreEngine::PlayersByID playerLookup;
    // The shown season and its teams as this page loaded them; other pages may replace the loaded lists.
    QString shownSeasonID;
    std::vector<TeamPtr> seasonTeams;

    std::unique_ptr<SeasonChooser> seasonChooser;
    std::unique_ptr<TeamChooser> teamChooser;
    BoxScoreEngine::GameNames gameNames;
    // A row or the runs record was created or changed since the last save.
    bool storeChanged = false;
    bool saveScheduled = false;
    // Set while the page itself selects a row, which loads nothing.
    bool ignoreSelection = false;
    // The game a sheet was opened for: its result applies to that game only.
    QString sheetGameID;

    // ---- controls (children of the page; tests find them by object name) ----
    QComboBox* seasonPopup = nullptr;
    QComboBox* teamPopup = nullptr;
    QCheckBox* onlyShowButton = nullptr;
    QLabel* loadProgressLabel = nullptr;
    std::unique_ptr<SeasonLoading> loading;
    QGroupBox* tableListingBox = nullptr;
    QRadioButton* homeVisitorButton = nullptr;
    QRadioButton* winnerLoserButton = nullptr;
    QButtonGroup* tableListingGroup = nullptr;
    QTableView* scheduleTableView = nullptr;
    BoxScoreGamesTableModel* gamesTableModel = nullptr;
    QScrollArea* boxScoreScroll = nullptr;
    QFrame* boxScoreContainer = nullptr;
    QGroupBox* battingPitchingOrderBox = nullptr;
    QPushButton* runsButton = nullptr;
    QPushButton* battingOrderButton = nullptr;
    QPushButton* pitchingOrderButton = nullptr;
    QLabel* dateString = nullptr;
    QLabel* stadiumString = nullptr;
    QPushButton* visitingTeam = nullptr;
    QPushButton* homeTeam = nullptr;
    QLabel* visitorInningsString = nullptr;
    QLabel* homeInningsString = nullptr;
    QLabel* inningsHeader = nullptr;
    // Innings past the ninth go on rows of their own below, nine to a row, so a long game does not
    // push the R-H-E totals out of view.
    struct InningsRow {
        QLabel* header = nullptr;
        QLabel* visitor = nullptr;
        QLabel* home = nullptr;
    };
    std::vector<InningsRow> laterInnings;
    QGridLayout* lineScoreGrid = nullptr;
    QLabel* visitorScoreTotalsString = nullptr;
    QLabel* homeScoreTotalsString = nullptr;
    QTabBar* homeVisitorControl = nullptr;
    QLabel* hittingTeamString = nullptr;
    QLabel* pitchingTeamString = nullptr;
    QLabel* fieldingTeamString = nullptr;
    QLabel* battingTeamString = nullptr;
    QLabel* baserunningTeamString = nullptr;
    QLabel* hittingLineupTotalsString = nullptr;
    QLabel* pitchingLineupTotalsString = nullptr;
    QLabel* hittingTotalsTitle = nullptr;
    QLabel* pitchingTotalsTitle = nullptr;
    QGridLayout* hittingGrid = nullptr;
    QGridLayout* pitchingGrid = nullptr;
    // Says why the shown game's line score cannot be edited.
    QLabel* lineScoreErrorLabel = nullptr;
    QLabel* fieldingTitle = nullptr;
    QLabel* battingTitle = nullptr;
    QLabel* baserunningTitle = nullptr;
    QLabel* pitchingNotesTitle = nullptr;
    std::vector<QLabel*> fieldingCollection;
    std::vector<QLabel*> battingCollection;
    std::vector<QLabel*> baserunningCollection;
    std::vector<QLabel*> pitchingCollection;
};
