#pragma once

#include "Page.h"
#include "SeasonChooser.h"
#include "SeasonsScheduleImport.h"
#include "myCoreData.h"

#include <QUrl>
#include <memory>
#include <optional>
#include <vector>

class QAbstractButton;
class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTabBar;
class PageTable;
struct ScheduleImportSummary;

// The Seasons page. Segment 0 ("Season") creates, copies, updates and deletes seasons and imports a
// season's games from a schedule file; segment 1 ("Team") enters the teams of the season chosen in
// its popup. Both segments share the six league and division buttons, the three action buttons and
// the change dot. The methods are split by subject into SeasonsViewController*.cpp files.
class SeasonsViewController : public Page {
    Q_OBJECT
public:
    explicit SeasonsViewController(QWidget* parent = nullptr);

    void viewDidLoad() override;
    void viewWillAppear() override;
    void viewWillDisappear() override;

    // ---- actions ----
    void handleSegmentedControl(int segment);
    void handleAddButton();
    void handleUpdateButton();
    void handleDeleteButton();
    void handleCopySeasonPopup(int index);
    void handleSeasonPopup(int index);
    void handleWildCardCheckbox();
    void handleScheduleInputButton();
    void handleLeagueRadioButtons(QAbstractButton* sender);
    void handleDivisionRadioButtons(QAbstractButton* sender);
    // Change marking of the seven text fields; any other sender is reported on the console.
    void controlTextDidChange(QObject* sender);

    // ---- tables ----
    int numberOfRowsInTableView(const QObject* table) const;
    // row: the chosen row or -1; column: the chosen column or -1.
    void tableViewSelectionDidChange(const QObject* table, int row, int column);

    // ---- seasons ----
    void addSeason();
    // False when the name or the number fields refuse their text: nothing is written and the message
    // says why.
    bool updateSeason();
    void deleteSeason();
    void copySeason(qint64 from, const QString& name);
    static void sortSeasons(std::vector<SeasonPtr>& seasons);
    void sortSeasonsByColumn();
    void sortTeamsByColumn();
    bool compareSeasonsByColumn(const SeasonPtr& a, const SeasonPtr& b) const;
    bool compareTeamsByColumn(const TeamPtr& a, const TeamPtr& b) const;
    void loadSeason(qsizetype position);
    void selectSeasonRow(int row);
    // Both season popups, from the loaded seasons.
    void refillSeasonChoosers();
    void restoreSeasonTitle();
    void loadSeasonsDefaults();
    void takeSnapshot();
    void updateSeasonOrTeam();

    // ---- teams ----
    void addTeam();
    void updateTeam();
    void deleteTeam();

    // ---- schedule file ----
    std::optional<QString> selectScheduleFile();
    void handleScheduleInput();
    void readAbbreviations(const QString& path);

    // ---- control operations ----
    void enableActionButtons(bool update, bool add, bool remove);
    void setActionButtonTitles(const QString& update, const QString& add, const QString& remove);
    void enableSeasonSettings(bool enabled);
    void hideSeasonSettings(bool hidden);
    void clearSeasonSettings();
    void enableGroupingButtons(bool enabled);
    void clearGroupingButtons();
    void enableSeasonGroupings(const SeasonPtr& season);
    void hideSeasonNameControls(bool hidden);
    void enableSeasonNameControls(bool name, bool copy);
    void hideTeamControls(bool hidden);
    void enableTeamControls(bool popup, bool fields);
    void clearTeamFields();
    void showTable(const QString& which);
    void showWildCardTeams();
    void resetSeasonsPage();
    void setUpSeasonSegment();
    void setUpTeamSegment();

    // ---- page state ----
    qint64 selectedCopySeasonIndex = 0;
    int selectedRowSeason = -1;
    int selectedColSeason = -1;
    bool fileSelected = false;
    std::optional<QString> filePath;
    std::optional<QUrl> fileURL;
    SeasonChooser::Stored storedSeason{-1, 0}; // "SaveSeason"; "Season": the season's place in the list + 1
    QString selectedSeasonTitle;
    int selectedRowTeam = -1;
    int selectedColTeam = -1;
    std::vector<TeamPtr> teamsForSelectedSeason;
    std::vector<Abbreviation> abbreviations;
    SeasonPtr theSeason = std::make_shared<Season>();
    QString seasonNameValue;
    QString teamNameValue;
    QString teamCityValue;
    QString teamAbbrValue;
    QString teamStadiumValue;
    qint64 initialLeagueButtonStates = 0;
    qint64 initialDivisionButtonStates = 0;
    QString gamesInSeasonValue;
    QString wildCardTeamsValue;

    myCoreData myDatabase;

private:
    // ---- layout ----
    QWidget* buildSegmentBar();
    QWidget* buildTables();
    QWidget* buildEditor();
    QGroupBox* buildSeasonNameBox();
    QGroupBox* buildTeamNameBox();
    QGroupBox* buildGroupingsBox();
    QGroupBox* buildWildCardBox();
    QGroupBox* buildScheduleInputBox();
    QGroupBox* buildActionsBox();
    QLineEdit* makeField(const QString& outlet, const QString& placeholder);
    QCheckBox* makeGroupingButton(const QString& outlet, const QString& title);
    void connectControls();
    void setTabOrder();

    // ---- helpers ----
    // The segments of the page's tab bar.
    static constexpr int seasonSegment = 0;
    static constexpr int teamSegment = 1;
    int selectedSegment() const;
    bool isOn(const QAbstractButton* button) const;
    qint64 stateOf(const QAbstractButton* button) const;
    qint64 leagueButtonStates() const;
    qint64 divisionButtonStates() const;
    void markGroupingChange(qint64 states, qint64 initialStates);
    // Hides the change dot, except while a schedule file waits for its import.
    void hideChangeDot();
    void fillSeasonFromControls(Season& season) const;
    // Games 1 to 999 and wild-card teams 0 to 99 (an empty field is 0). Shows the refusal of the first
    // field it refuses; true when both are accepted.
    bool checkSeasonNumbers();
    // An empty name, or one another season has, is refused the way Add refuses it; `renamed` is the
    // season being updated (its own name is not a duplicate), or null for a new season.
    bool checkSeasonName(const QString& name, const SeasonPtr& renamed);
    void refindRememberedSeason();
    QString seasonWithWhatGoesWithIt(const Season& season);
    QString teamWithWhatGoesWithIt(const Team& team);
    void showLoadedSeasonInPopup();
    void dropTeamRowChoice();
    void syncSeasonRows();
    void clearLoadedTeams();
    void reloadSeasonsTable();
    void reloadTeamsTable();
    void fillSeasonRow(int row, const Season& season);
    void fillTeamRow(int row, const Team& team);
    void seasonsSelectionDidChange(int row, int column);
    void teamsSelectionDidChange(int row, int column);
    void showSeasonInControls(const Season& season);
    void showTeamInControls(const Team& team);
    QString leagueFromButtons() const;
    QString divisionFromButtons() const;
    // The season the season popup names, once it is loaded; null on the placeholder.
    SeasonPtr seasonOfTeamPopup() const;
    bool teamChecksFail();
    void makeExclusive(QAbstractButton* clicked, const std::vector<QAbstractButton*>& group);

    // ---- schedule helpers ----
    // The season of the chosen seasons-table row, while the seasons segment shows one; else null.
    SeasonPtr seasonOfChosenRow() const;
    // A chosen schedule file belongs to the season it was chosen for; any other season forgets it.
    void forgetScheduleFileUnlessFor(const QString& seasonID);
    void forgetScheduleFile();
    // Imports the schedule file at the path into the season.
    void importScheduleFile(const SeasonPtr& season, const QString& path);
    QString lookUpTeamCode(const QString& code, const std::vector<TeamPtr>& teams,
                           ScheduleImportSummary& summary);
    // True when the file's games may be stored: the season has none yet, or the user agrees to add
    // them to those it has.
    bool importAddsToStoredGames(const SeasonPtr& season, const QString& fileName, const ScheduleFile& file);
    // True when the file's games may be stored: every team code gives a team of the season, or the
    // user agrees to store those games without their teams.
    bool importDespiteUnmatchedCodes(const SeasonPtr& season, const QString& fileName,
                                     const ScheduleFile& file, const std::vector<TeamPtr>& seasonTeams) const;
    // The season's schedule file is this one, whose import stored games into it.
    void nameScheduleFile(const SeasonPtr& season, const QString& fileName);
    void reportImport(const ScheduleImportSummary& summary);

    // Both popups are filled from the same list; an item stands for the season that filled it.
    std::unique_ptr<SeasonChooser> seasonChooser;
    std::unique_ptr<SeasonChooser> copySeasonChooser;
    // The season the pending schedule file was chosen for.
    QString scheduleFileSeasonID;

    // ---- controls (children of the page; tests find them by object name) ----
    QTabBar* segmentedControl = nullptr;
    QGroupBox* seasonNameBox = nullptr;
    QLineEdit* seasonNameField = nullptr;
    QComboBox* copySeasonPopupMenu = nullptr;
    QCheckBox* copyTeamsButton = nullptr;
    QCheckBox* copyPlayersButton = nullptr;
    QCheckBox* ALButton = nullptr;
    QCheckBox* NLButton = nullptr;
    QCheckBox* NegroButton = nullptr;
    QCheckBox* eastButton = nullptr;
    QCheckBox* centralButton = nullptr;
    QCheckBox* westButton = nullptr;
    QGroupBox* groupingsBox = nullptr;
    QLabel* groupingsBoxErrorLabel = nullptr;
    QLabel* gamesInSeasonLabel = nullptr;
    QLineEdit* gamesInSeasonField = nullptr;
    QGroupBox* wcBox = nullptr;
    QCheckBox* wildCardButtonState = nullptr;
    QLabel* wildCardTeamsLabel = nullptr;
    QLineEdit* wildCardTeamsField = nullptr;
    QLabel* nameBoxErrorLabel = nullptr;
    QLabel* seasonNumbersErrorLabel = nullptr;
    QGroupBox* actionsBox = nullptr;
    QPushButton* updateButtonState = nullptr;
    QPushButton* addButtonState = nullptr;
    QPushButton* deleteButtonState = nullptr;
    QLabel* updateDot = nullptr;
    QGroupBox* scheduleInputBox = nullptr;
    QPushButton* fileSelectionButton = nullptr;
    QLineEdit* filenameTextField = nullptr;
    PageTable* seasonsTableView = nullptr;
    PageTable* leaguesTableView = nullptr;
    QGroupBox* teamNameBox = nullptr;
    QComboBox* seasonPopupMenu = nullptr;
    QLineEdit* teamNameField = nullptr;
    QLineEdit* teamCityField = nullptr;
    QLineEdit* teamAbbrField = nullptr;
    QLineEdit* teamStadiumField = nullptr;
};
