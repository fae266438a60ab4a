#pragma once

#include "BackgroundRun.h"
#include "LeaderboardEngine.h"
#include "Page.h"
#include "RowTableModel.h"
#include "SeasonChooser.h"
#include "SeasonLoad.h"
#include "TeamChooser.h"
#include "myCoreData.h"

#include <QDate>
#include <array>
#include <memory>
#include <vector>

class QCheckBox;
class QComboBox;
class QDateEdit;
class QGroupBox;
class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QRadioButton;
class QTableView;

// The Leaderboard page: player or team totals of a season over an optional range of dates or game
// numbers, narrowed by league, team, name and a qualifying minimum, with up to twelve chosen statistics
// per row in a table that sorts by column. The numbers come from LeaderboardEngine; this class keeps
// the controls, the stored choices and the season load.
class LeaderboardViewController : public Page {
    Q_OBJECT
public:
    explicit LeaderboardViewController(QWidget* parent = nullptr);
    ~LeaderboardViewController() override;

    void viewDidLoad() override;
    void viewWillAppear() override;
    void viewDidAppear() override;
    void viewWillDisappear() override;

    // ---- actions ----
    void seasonPopupAction(int index);
    void leaguePopupAction(int index);
    void teamPopupAction(int index);
    void hitterPitcherAction(int tag);
    void playerTeamAction(int tag);
    void rangeCheckboxAction();
    void rangeButtons(int tag);
    void dateStartDatePickerAction();
    void dateEndDatePickerAction();
    void controlTextDidChange(QObject* sender);
    void updateButtonAction();
    void categoryButtonAction(int tag);
    // A click on a column's header sorts by that column: a first click on the name A to Z, on a
    // statistic highest first; a further click on the same header reverses the order.
    void tableViewColumnClicked(int column);

    // ---- what the page shows ----
    const std::vector<LeaderRow>& rows() const { return m_model->rows(); }
    bool isLoading() const { return m_load.isRunning(); }
    // The season the rows are built from, as this visit loaded it; empty records while none is.
    const SharedSeasonRecords& seasonRecords() const { return m_season; }

    // The controls' values a rebuild uses; the dot shows while they differ from the last rebuild's.
    struct Values {
        QString leagueFilter;
        QString teamID;
        int kind = 0;
        int style = -1;
        bool rangeOn = false;
        qint64 radios = 0;
        QDate startDay;
        QDate endDay;
        qint64 startGame = 1;
        qint64 endGame = 9999;
        LeaderMinimum minimum;
        QString name;
        qint64 hittingMask = 0;
        qint64 pitchingMask = 0;
        bool operator==(const Values& other) const;
    };
    Values currentValues() const;

    // ---- stored choices ----
    qint64 UDhitterPitcherButtonValue = 0;
    qint64 UDplayerTeamButtonValue = -1;
    qint64 UDnameFormat = 1;
    qint64 UDteamNameFormat = 1;
    qint64 UDhittingCheckboxes = kDefaultCategoryMask;
    qint64 UDpitchingCheckboxes = kDefaultCategoryMask;
    StoredRange UDrange;
    SeasonChooser::Stored UDseason;

private:
    using Model = RowTableModel<LeaderRow>;

    // ---- layout ----
    QWidget* buildChoices();
    QWidget* buildRangeControls();
    QGroupBox* buildCategories();
    QWidget* buildTable();
    void connectControls();

    // ---- stored choices ----
    void loadLeaderboardDefaults();
    void saveLeaderboardDefaults() const;

    // ---- controls ----
    // Sets one button of an exclusive pair (value 0 or 1), or neither (any other value).
    static void checkOneOf(QRadioButton* first, QRadioButton* second, qint64 value);
    LeaderKind kind() const;
    LeaderStyle style() const;
    void showKind();
    void showStyle();
    void showRange();
    void setCategoryTitles();
    void limitCategorySelection();
    void updateMinimumLabels();
    void refreshDot();

    // ---- season and rows ----
    void fillSeasonPopup();
    void fillLeaguePopup(const Season& season);
    void fillTeamPopup();
    // No season shown: only "MLB", no team, no rows; nothing to choose until a season is.
    void showNoSeason();
    void enableSeasonControls(bool enabled);
    void clearLeaderboardLists();
    void loadSeason(const SeasonPtr& season);
    void finishLeaderboardLoad();
    void stopLoad();
    void showProgress(const QString& text, int value);
    void hideProgress();
    LeaderboardChoice choiceOf(const Values& values) const;
    void computeLeaderboard();
    void showRows(std::vector<LeaderRow> rows, const Values& used);
    void showColumns();
    std::vector<Model::Column> columns() const;

    // ---- controls ----
    QComboBox* seasonPopup = nullptr;
    QComboBox* leaguePopup = nullptr;
    QComboBox* teamPopup = nullptr;
    QRadioButton* hitterButton = nullptr;
    QRadioButton* pitcherButton = nullptr;
    QRadioButton* playerButton = nullptr;
    QRadioButton* teamButton = nullptr;
    QLabel* minimumLabel = nullptr;
    QLineEdit* minTextField = nullptr;
    QLabel* minGamesNumberLabel = nullptr;
    QLabel* minGamesLabel = nullptr;
    QLabel* minimumErrorLabel = nullptr;
    QLabel* nameLabel = nullptr;
    QLineEdit* nameTextField = nullptr;
    QCheckBox* rangeCheckbox = nullptr;
    QGroupBox* rangeBox = nullptr;
    QRadioButton* dateRadioButton = nullptr;
    QRadioButton* gameRadioButton = nullptr;
    QLabel* startLabel = nullptr;
    QLabel* endLabel = nullptr;
    QDateEdit* dateStartDatePicker = nullptr;
    QDateEdit* dateEndDatePicker = nullptr;
    QLineEdit* gameStartTextField = nullptr;
    QLineEdit* gameEndTextField = nullptr;
    QLabel* gameNumberErrorLabel = nullptr;
    QGroupBox* categoriesBox = nullptr;
    std::array<QCheckBox*, 24> checkboxes{}; // by tag; position 0 unused
    QTableView* tableView = nullptr;
    QLabel* statusMessageLabel = nullptr;
    QProgressBar* progressBar = nullptr;
    QLabel* updateDot = nullptr;
    QPushButton* updateButton = nullptr;

    std::unique_ptr<SeasonChooser> m_seasons;
    std::unique_ptr<TeamChooser> m_teams;
    Model* m_model = nullptr;
    int m_sortColumn = -1;
    bool m_sortAscending = true;

    // The season the rows are built from, as this visit loaded it (shared with the other pages showing
    // it); empty while none is loaded.
    SharedSeasonRecords m_season = std::make_shared<const LoadedSeason>();
    bool m_seasonArriving = false;    // a season load is under way and its records have not come yet
    bool m_updateWhenArrived = false; // Update was pressed before they came
    Values m_built;                   // the values the last rebuild used
    LeaderMinimum m_minimum;          // the minimum in force
    CategorySelection m_hitting;
    CategorySelection m_pitching;
    BackgroundRun m_load;
    myCoreData myDatabase;
};
