#pragma once

#include "GameRange.h"
#include "Page.h"
#include "SeasonChooser.h"
#include "StandingsEngine.h"
#include "myCoreData.h"

#include <QDateTime>
#include <array>
#include <memory>

class QButtonGroup;
class QCheckBox;
class QComboBox;
class QDateEdit;
class QGridLayout;
class QLabel;
class QLineEdit;
class QRadioButton;
class QTableView;
class StandingsTableModel;

// The Standings page: the division tables of the season chosen in its popup, laid out by leagues and
// divisions, with wins, losses, percentage and games back over all games or a range of dates or game
// numbers; with the pennant race on, magic numbers and, in a season with a wild card, the wild-card
// table. Every change of season or range recomputes at once; nothing is written to the store.
class StandingsViewController : public Page {
    Q_OBJECT
public:
    explicit StandingsViewController(QWidget* parent = nullptr);
    ~StandingsViewController() override;

    void viewDidLoad() override;
    void viewWillAppear() override;
    void viewWillDisappear() override;

    // ---- actions ----
    void seasonPopupButton(int index);
    void RangeButtonClicked();
    void rangeButtonsClicked(int tag);
    void startDatePickerClicked();
    void endDatePickerClicked();
    void controlTextDidChange(const QObject* sender);
    void PennantRaceButtonClicked();

    // ---- season and standings ----
    void loadStandingsDefaults();
    void fillSeasonPopup();
    // Loads the season: its titles and table layout, its teams and games (copied for this page), and
    // the standings.
    void loadStandingsSeason(const SeasonPtr& season);
    void recomputeStandings();
    // The range choice of the controls: off, by dates or by game numbers, over the bounds in the fields.
    RangeTest rangeOfControls() const;

    enum class RangeControls { Off, On, Dates, GameNumbers };
    void setRangeControls(RangeControls mode);

    // ---- tables ----
    void setStandingsTitles();
    void reloadStandingsTables();
    // The rows a table shows now: tables 1 to 9, and 10 for the wild-card table.
    const StandingList& rowsOfTable(int number) const;

    // ---- remembered values ----
    qint64 UDsaveSeason = -1;
    qint64 UDselectedSeasonIndex = 0;
    qint64 UDrangeCheckBox = 0;
    qint64 UDdateGameRadios = -1;
    QDateTime UDdateStart = QDateTime::currentDateTime();
    QDateTime UDdateEnd = QDateTime::currentDateTime();
    qint64 UDgameStart = -1;
    qint64 UDgameEnd = -1;
    qint64 UDteamNameFormat = 1;

    StandingsEngine engine;
    myCoreData myDatabase;

private:
    QWidget* buildTopBar();
    QWidget* buildRangeControls();
    QWidget* buildDivisionTables();
    QWidget* buildWildCardTable();
    // The stored range choice as the fields hold it.
    StoredRange rangeFields() const;
    // A picker shows the day of a date without reporting a change; a picker's date is its day's start.
    static void setPickerDate(QDateEdit* picker, const QDateTime& date);
    static QDateTime pickerDate(const QDateEdit* picker);
    // Where table 1 + table stands in the grid of the division tables.
    static int gridColumnOf(size_t table);
    static int gridRowOf(size_t table);
    // Every table at least as wide as its columns with every name whole; the wild card no wider.
    void fitTablesToNames();
    static int widthForWholeNames(QTableView* table);
    QTableView* makeTable(const QString& identifier, StandingsTableModel* model);
    void connectControls();
    void setTabOrder();
    // Magic numbers, the games-in-season label and, in a season with a wild card, the wild-card table.
    void computePennantRace();
    // Whether the pennant race has a wild-card table: a season with a wild card, games, and the American
    // or National League.
    bool hasWildCardRace() const;
    // The magic-number column of the division tables, shown while the pennant race is on.
    void showMagicNumbers(bool shown);
    // The range controls the check box and the radio buttons call for.
    void showRangeControls();

    bool tablesShown = false; // false from each appearance until the standings are computed again

    std::unique_ptr<SeasonChooser> seasonChooser;

    // ---- controls (children of the page; tests find them by object name) ----
    QComboBox* seasonPopup = nullptr;
    QCheckBox* rangeCheckBox = nullptr;
    QRadioButton* dateRadioButton = nullptr;
    QRadioButton* gameRadioButton = nullptr;
    QButtonGroup* rangeRadios = nullptr;
    QDateEdit* dateStartDatePicker = nullptr;
    QDateEdit* dateEndDatePicker = nullptr;
    QLineEdit* gameStartTextField = nullptr;
    QLineEdit* gameEndTextField = nullptr;
    QLabel* gameNumberErrorLabel = nullptr;
    QLabel* startLabel = nullptr;
    QLabel* endLabel = nullptr;
    QCheckBox* pennantRaceCheckBox = nullptr;
    QLabel* gamesInSeasonNumber = nullptr;
    QLabel* leftOutLabel = nullptr; // the teams no shown table holds, and why
    QGridLayout* divisionGrid = nullptr;
    std::array<QLabel*, 3> leagueLabels{};
    std::array<QLabel*, 9> divisionLabels{};
    std::array<QTableView*, 9> tableViews{};
    std::array<StandingsTableModel*, 9> tableModels{};
    QWidget* wcTable = nullptr; // the wild-card table with its title
    QTableView* wildCardTableView = nullptr;
    StandingsTableModel* wildCardModel = nullptr;
};
