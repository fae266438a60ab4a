#pragma once

#include "BackgroundRun.h"
#include "GameChecks.h"
#include "GamesLineTables.h"
#include "LineUpdatePlan.h"
#include "Page.h"
#include "PopupChoice.h"
#include "SeasonChooser.h"
#include "SeasonIndex.h"
#include "SeasonLoading.h"
#include "TeamChooser.h"
#include "myCoreData.h"

#include <QDate>
#include <QString>
#include <array>
#include <memory>
#include <optional>
#include <vector>

class QButtonGroup;
class QCheckBox;
class QComboBox;
class QDateEdit;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QTableView;
// What the loads of a season and of a team deliver (GamesViewControllerChoicesLoad.cpp).
struct LoadedGamesSeason;
struct LoadedGamesTeam;

// The Edit Games page: a team's stored hitting or pitching lines, listed by player, game number or date,
// go into a form where one line is changed in full, or several lines get a new opponent, game number or
// date; a line can be deleted. Every change reaches the lines' games (re-derived at once) and the
// season's findings: eleven groups of checks over the season's games and lines, chosen by check boxes.
// The computations are the engines of src/Engines/Games; a chosen season or team loads, and the checks
// run, on a worker, so the window stays responsive on a large store. The methods are split by subject
// into GamesViewController*.cpp files.
class GamesViewController : public Page {
    Q_OBJECT
public:
    explicit GamesViewController(QWidget* parent = nullptr);
    ~GamesViewController() override;

    void viewDidLoad() override;
    void viewWillAppear() override;
    void viewDidAppear() override;
    void viewWillDisappear() override;
    void prepareForSave() override;

    // A season's or a team's records load, and the checks run, off the main thread; tests wait for them.
    const SeasonLoading* loading() const { return loads.get(); }
    BackgroundRun* checking() const { return checkRun; }
    bool busy() const { return loads->isRunning() || checkRun->isRunning(); }

    // ---- season, team and the lines listed ----
    void seasonPopupButton(int index);
    void LoadSeason(const SeasonPtr& season, int popupIndex);
    void teamPopupButton(int index);
    void opponentPopupButton(int index);
    void playerPopupButton(int index);
    void gameNumberPopupButton(int index);
    void gameDatePopupButton(int index);
    // 0 hitting, 1 pitching.
    void PitcherHitterSegmentedControl(int segment);
    void IncludePitchersButton();
    void IncludeInactivePlayersButton();

    // ---- the form ----
    // tableNumber: 1 a player's hitting lines, 2 hitting lines of a number or date, 3 and 4 the same
    // for pitching lines. Only the table shown counts.
    void tableViewSelectionDidChange(int tableNumber);
    void WinLossCheckboxes(int tag);
    void HoldSaveCheckboxes(int tag);
    void StarterCheckboxes(int tag);
    void updateButtonClicked();
    void deleteButtonClicked();

    // ---- the checks ----
    void checkboxClicked();
    void redrawClicked();
    // Runs the checks ticked on a worker, over copies of the season's records as they stand; the
    // findings follow when it is done. A newer run supersedes one still running.
    void RunGameValidation();
    void ClearValidationCheckboxes();
    // A click on a header of the findings table orders the findings by that column: the date column
    // ascending first, the others descending; a second click on the same column turns the order round.
    void validationColumnClicked(int column);

    // ---- page state ----
    myCoreData myDatabase;
    qint64 selectedSeason = -1;
    qint64 selectedTeam = -1;
    qint64 selectedPlayer = -1;
    qint64 selectedGameNumber = -1;
    qint64 selectedDate = -1;
    qint64 UDselectedSeasonIndex = 0;
    qint64 UDsaveSeason = -1;
    qint64 nameFormat = -1;
    qint64 teamNameFormat = -1;
    QString hittingOrPitching = QStringLiteral("Hitting");
    QString showWhichTable = QStringLiteral("Player");
    QString playerID;
    QString opponentID;
    std::vector<qint64> gameNumbersForPopup;
    std::vector<QDate> datesForPopup;
    std::vector<HitterGamePtr> hGamesTable;
    std::vector<PitcherGamePtr> pGamesTable;
    std::vector<Validation> itemsForValidationTable;
    qint64 gameNumberFromMenu = 0;
    QDate gameDateFromMenu;
    // The selected rows of the table shown, ascending; -1 / empty when none.
    qint64 selectedRow = -1;
    std::vector<size_t> indexSet;
    GameCheckCounts checkCounts{};

private:
    // ---- layout (GamesViewController.cpp) ----
    QWidget* buildChoices();
    QWidget* buildLineTables();
    QWidget* buildChecks();
    QWidget* buildForm();
    QTableView* makeTable(const QString& identifier, QAbstractItemModel* model);
    void connectControls();
    void setTabOrder();

    // ---- choices and lists (GamesViewControllerChoices.cpp) ----
    void ResetGamesPage();
    // No season listed: no teams to choose, no lines, no findings.
    void clearListedSeason();
    void UpdateGuidanceDots(const QString& stage);
    void HideGuidanceDots();
    void FillTeamPopups();
    void FillPlayerPopup();
    void FillGameNumberPopup();
    void FillGameDatePopup();
    // The popups offer these numbers and days, none chosen.
    void showGameNumberChoices(std::vector<qint64> numbers);
    void showGameDateChoices(std::vector<QDate> days);
    // Both popups filled again from the lines as they now stand, each keeping its choice while the
    // lines still have that number or day.
    void refillGameChoices();
    void ShowLinesForGameNumber();
    // The number-and-date table for a choice ("Number" or "Date") of popup index `index` among `count`
    // items; false, with only the dots redrawn, for the placeholder.
    bool showNumberOrDateTable(const QString& choice, qint64 index, size_t count);
    void ShowLinesForDate();
    void ShowTableSet(const QString& tableSet);
    void ListLinesOfPlayer(const QString& id);
    void ListLinesOfGameNumber(qint64 number);
    void ListLinesOfDate(const QDate& day);
    // The shown list of the mode filled again for the choice that filled it.
    void RefillShownLines();
    void showHittingLines(std::vector<HitterGamePtr> lines);
    void showPitchingLines(std::vector<PitcherGamePtr> lines);
    // ---- loads on a worker (GamesViewControllerChoicesLoad.cpp) ----
    // A season choice and a team choice take their rows on the main thread, build the records and
    // compute what the page computes from them on the worker, and install the records into the lists
    // the page edits through on delivery. A newer choice supersedes a load still running; a store changed
    // since the rows were taken is taken again, so the records installed always match the store.
    void startSeasonLoad();
    void installSeason(LoadedGamesSeason loaded);
    void startTeamLoad();
    void installTeam(LoadedGamesTeam loaded);
    // While a load runs: its progress text shown; the lines, the form, the choices of lines and Redraw
    // off, so nothing acts on lists half replaced. The team popup is off during a season's load.
    std::unique_ptr<SeasonLoading> makeLoads();
    // The controls that choose among the lines a team's load brings.
    std::vector<QWidget*> choicesOfLines() const;
    // The titles of the check boxes and the findings of a run of the checks.
    void showCheckRun(const GameCheckBoxes& on, GameCheckRun run);
    // Settles the games changed since the last settling and saves: before other lines are loaded and
    // when the page is left. Before File > Save only writeSettledGames runs, which leaves the save to it.
    void settleChangedGames();
    void writeSettledGames();
    bool seasonHasSchedule() const;

    // ---- the form (GamesViewControllerForm.cpp) ----
    int gameNumberTag() const;
    QLineEdit* textField(int tag) const;
    void setFormLabels(const QString& tableSet);
    void setPitchingFieldsHidden(bool pitching);
    void clearTextFields(int from, int to);
    void clearDecisionCheckboxes();
    void enableDecisionCheckboxes(bool enabled);
    void SetTotalFieldsHidden(bool hidden);
    void setFormEnabled(bool enabled);
    // The form empty and disabled, no line selected: after every change of the listed lines or of the
    // table shown, and after every update or delete.
    void resetLineForm();
    // No row selected in any table: the form empty and disabled, no totals.
    void clearLineSelection();
    QTableView* shownTable() const;
    void readHitterPitcherControl();
    void fillFormWithHittingLine(const HitterGame& line);
    void fillFormWithPitchingLine(const PitcherGame& line);
    void prepareMultiLineForm(int tableNumber);
    void showLineTotals();
    int opponentPopupIndex() const;
    void showFormMessage(const QString& text);
    void hideFormMessage();

    // ---- update and delete (GamesViewControllerActions.cpp) ----
    void UpdateSelectedLine();
    void DeleteSelectedLine();
    // What the form asks of the selected lines, with the values of one line read in full.
    struct FormReading {
        std::vector<LineRequest> requests;
        std::optional<HitterGame> hitting;
        std::optional<PitcherGame> pitching;
    };
    // Null when a field is refused (the user is told beside the form and the field has the focus).
    std::optional<FormReading> readForm();
    std::optional<FormReading> readOneHittingLine(const HitterGame& line);
    std::optional<FormReading> readOnePitchingLine(const PitcherGame& line);
    std::optional<FormReading> readSeveralLines();
    // The count fields from firstTag on into the line's fields; false when one is refused.
    template <class Line, size_t N>
    bool readCounts(Line& values, const std::array<qint64 Line::*, N>& fields, int firstTag);
    // The game number, date and opponent the form asks of one line; null when the number is refused.
    std::optional<LineRequest> readLineRequest(const LineKeys& line);
    // Several lines change only after the user says yes to what they all get and the games it changes.
    bool confirmSeveralLines(const FormReading& reading, const UpdatePlan& plan) const;
    UpdateInput updateInputFor(const FormReading& reading) const;
    // The home team of each game the plan creates, all asked before anything is written; nullopt when
    // the user cancels one.
    std::optional<std::vector<QString>> askHomeTeams(const UpdatePlan& plan) const;
    // "Ann Adams's line of game 4": the words of the delete question.
    QString lineWords(const LineKeys& line) const;
    std::nullopt_t refuseField(int tag, const QString& why);
    // Positions of the selected lines in the loaded list, or nullopt (and the user told) when one of
    // them has no position or no stored row of its own.
    std::optional<std::vector<qsizetype>> locateSelectedLines();
    // Every line of this kind of the season whose player has one of the selected lines.
    std::vector<LineKeys> seasonLinesOfPlayers(const QSet<QString>& playerIDs) const;
    // False when a line's row took no write (each line's row was found before, so it should).
    bool applyUpdate(const UpdatePlan& plan, const FormReading& reading,
                     const std::vector<qsizetype>& positions);
    void createPlannedGames(const UpdatePlan& plan, const std::vector<QString>& homeTeams);
    // The checks' copy of a line gives way to the loaded line (the same record from then on), or goes.
    template <class Line> void replaceInSeasonList(const std::shared_ptr<Line>& line);
    template <class Line> void removeFromSeasonList(const std::shared_ptr<Line>& line);
    // The marked games re-derived from the season's lines as they stand and written into their rows;
    // then the checks run over the same records.
    void rederiveAndCheck(const QSet<QString>& marked);
    SeasonRecordsView seasonRecords() const;
    void endLineEdit();

    // ---- the checks (GamesViewControllerChecks.cpp) ----
    GameCheckBoxes checkBoxStates() const;
    // Drops a run of the checks still going (its season is no longer listed).
    void cancelChecks();
    void showFindings();
    // The findings' names and messages (in that order) wrap: a text wider than its column takes more
    // lines, and its row grows to them, so every finding reads whole at any window size. Rows are
    // measured after each run and when one of these columns changes width.
    QList<int> wrappedFindingColumns() const;
    void fitFindingRowsToTexts();
    // One fit for all the width changes of one turn of the event loop (a window being resized sends
    // many).
    void fitFindingRowsSoon();
    QCheckBox* checkBox(GameCheck check) const;

    // ---- choosers and models ----
    std::unique_ptr<SeasonChooser> seasonChooser;
    std::unique_ptr<TeamChooser> teamChooser;
    std::unique_ptr<TeamChooser> opponentChooser;
    std::unique_ptr<PopupChoice<Player>> playerChooser;
    HittingLineModel* hittingPlayerModel = nullptr;
    HittingLineModel* hittingNumberDateModel = nullptr;
    PitchingLineModel* pitchingPlayerModel = nullptr;
    PitchingLineModel* pitchingNumberDateModel = nullptr;
    FindingModel* findingModel = nullptr;
    SeasonPtr listedSeason;
    // The listed season's teams and players as this page loaded them; other pages replace the app-wide
    // lists while this page keeps its lines.
    std::vector<TeamPtr> seasonTeams;
    std::vector<PlayerPtr> seasonPlayers;
    LineNames lineNames() const { return {seasonTeams, seasonPlayers}; }
    bool sortPrototypesSet = false;
    bool findingRowsFitPending = false;
    int findingSortColumn = -1;
    bool findingSortAscending = true;
    std::unique_ptr<SeasonLoading> loads;
    BackgroundRun* checkRun = nullptr;
    // Set while the page fills popups and tables itself, so their signals are not taken for the user's.
    bool filling = false;

    // ---- controls (children of the page; tests find them by object name) ----
    QComboBox* seasonPopup = nullptr;
    QComboBox* teamPopup = nullptr;
    QComboBox* playerPopup = nullptr;
    QComboBox* gameNumberPopup = nullptr;
    QComboBox* gameDatePopup = nullptr;
    QComboBox* opponentPopup = nullptr;
    QRadioButton* hittingButton = nullptr;
    QRadioButton* pitchingButton = nullptr;
    QButtonGroup* hitterPitcherControl = nullptr;
    QCheckBox* includePitchersCheckBox = nullptr;
    QCheckBox* includeInactivePlayersCheckBox = nullptr;
    QLabel* pickASeasonDot = nullptr;
    QLabel* pickATeamDot = nullptr;
    QLabel* pickAPlayerDot = nullptr;
    QLabel* pickAGameNumberDot = nullptr;
    QLabel* pickADateDot = nullptr;
    QTableView* hitterTableView = nullptr;
    QTableView* gameNumberDateHitterTableView = nullptr;
    QTableView* pitcherTableView = nullptr;
    QTableView* gameNumberDatePitcherTableView = nullptr;
    QTableView* validationTableView = nullptr;
    std::array<QLineEdit*, 20> textFields{};
    std::array<QLabel*, 20> labels{};
    std::array<QLabel*, 19> totalFields{};
    std::array<QCheckBox*, 8> decisionBoxes{};
    QDateEdit* gameDate = nullptr;
    QPushButton* updateButton = nullptr;
    QPushButton* deleteButton = nullptr;
    QPushButton* redrawButton = nullptr;
    QLabel* redrawDot = nullptr;
    QLabel* loadProgressLabel = nullptr;
    QLabel* invalidEntryLabel = nullptr;
    // Shown with the form for several lines: what its markers mean.
    QLabel* noChangeLabel = nullptr;
    std::array<QCheckBox*, kGameCheckCount> checkBoxes{};
};
