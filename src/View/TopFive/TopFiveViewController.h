#pragma once

#include "BackgroundRun.h"
#include "Page.h"
#include "SeasonChooser.h"
#include "SeasonLoad.h"
#include "TopFiveEngine.h"
#include "myCoreData.h"

#include <QStringList>
#include <memory>
#include <vector>

class QButtonGroup;
class QComboBox;
class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;
class PageTable;

// The Top Five page: for one season, the leaders of every hitting or every pitching statistic, for
// players or for teams of one league or all, in 22 or 23 small tables. The page computes from the season
// it loaded on this visit: rows taken on the main thread, records built and lists computed in the
// background by TopFiveEngine.
class TopFiveViewController : public Page {
    Q_OBJECT
public:
    explicit TopFiveViewController(QWidget* parent = nullptr);
    ~TopFiveViewController() override;

    void viewDidLoad() override;
    void viewWillAppear() override;
    void viewDidAppear() override;
    void viewWillDisappear() override;

    // ---- actions ----
    void seasonPopupButton(int index);
    void leaguePopupButton(int index);
    void playerTeamPopupButton(int index);
    void processSegmentedControl(int segment);
    void goButtonClicked();
    void controlTextDidChange();

    // ---- page state ----
    qint64 seasonPopupValue = 0;
    qint64 leaguePopupValue = 0;
    qint64 playerTeamPopupValue = 0;
    qint64 hitterPitcherSegmentValue = -1;
    qint64 minGames = 0;
    qint64 UDsaveSeason = -1;
    qint64 UDseasonPopupValue = 0;
    qint64 UDhitterPitcherSegmentValue = 0;
    // The values the shown lists were computed with. The season is the one loaded on this visit (0: none),
    // not the stored choice.
    qint64 prevSeasonPopupValue = 0;
    qint64 prevLeaguePopupValue = -1;
    qint64 prevPlayerTeamPopupValue = -1;
    qint64 prevMinGames = -1;
    QString appliedLeagueFilter = QStringLiteral("mlb");

    QStringList tableIDs;
    QStringList columnTitle;
    // Element K: the names and values table K shows.
    std::vector<LeaderList> tableLists;
    myCoreData myDatabase;

    // The season's records as this visit loaded them, shared with the other pages showing the same
    // season; null until the load has been built on the worker.
    SharedSeasonRecords seasonData;

    // Started runs; the tables show a run's lists only when no newer run has started.
    BackgroundRun* computation() const { return run; }

    void fillTableIDs();
    void fillColumnTitles();
    void reloadTopFiveTables();
    void startTopFiveComputation();

private:
    void buildLayout();
    QWidget* buildTopBar();
    QWidget* buildTables();
    void connectControls();

    void resetTopFivePopups();
    void loadTopFiveDefaults();
    void saveTopFiveDefaults();
    void fillSeasonPopup();
    void fillLeaguePopup(const Season& season);
    void loadSeason(const SeasonPtr& season);
    void updateQualifierLabel();
    void storePreviousValues();
    // Go and the dot follow whether any control differs from the value the shown lists were computed with.
    void updateGoState();
    void selectSegment(qint64 segment);
    void showListsOfRun(TopFiveLists lists, quint64 generation);
    // A season is chosen on this visit: loaded, or still being built on the worker.
    bool hasSeasonLoad() const { return seasonData != nullptr || pendingLoad != nullptr; }
    void releaseSeason();
    TopFiveMode mode() const;

    std::unique_ptr<SeasonChooser> seasonChooser;
    BackgroundRun* run = nullptr;
    // This visit's load while its records are not built yet: the next run builds them from it.
    std::shared_ptr<const SeasonLoad> pendingLoad;

    QComboBox* seasonPopup = nullptr;
    QComboBox* leaguePopup = nullptr;
    QComboBox* playerTeamPopup = nullptr;
    QLineEdit* gamesTextField = nullptr;
    QLabel* minGamesNumberLabel = nullptr;
    QLabel* minGamesLabel = nullptr;
    QLabel* minGamesErrorLabel = nullptr;
    QButtonGroup* segmentedControl = nullptr;
    QPushButton* goButton = nullptr;
    QLabel* updateDot = nullptr;
    QLabel* statusMessageLabel = nullptr;
    QProgressBar* progressBar = nullptr;
    std::vector<PageTable*> tableViews; // element K - 1 is table K
};
