#pragma once

#include "BackgroundRun.h"
#include "Page.h"
#include "ValidationEngine.h"
#include "myCoreData.h"

#include <vector>

class PageTable;
class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;

// The Validation page: the record counts of every season with a row of records that belong to none,
// the per-game counts of the chosen season, and the orphan search with its removal. The search reads
// every kind of record into its own snapshot on the main thread, finds the orphans on a worker and
// hands them back; while it runs, page switches are refused (orphanSearchRunning) and Check and Remove
// are disabled. The removal asks first, finds the orphans again on a fresh snapshot and deletes only
// what the user confirmed and that run still found, each record by its own row, in one save.
class ValidationViewController : public Page {
    Q_OBJECT
public:
    explicit ValidationViewController(QWidget* parent = nullptr);
    ~ValidationViewController() override;

    void viewDidLoad() override;
    void viewWillAppear() override;
    void viewWillDisappear() override;

    // ---- survey ----
    void showSeasonSummary();
    // The games of the season with their line and box-score counts; an empty ID (the "Orphan" row)
    // shows no games.
    void showSeasonDetail(const QString& seasonID);
    void setDetailFieldsHidden(bool hidden);
    void tableViewSelectionDidChange(const QObject* table, int row);
    // Loads one kind of record of the current season (tags 1 to 6).
    void buttonClicked(int tag);

    // ---- orphan search and removal ----
    void checkForOrphans();
    void startOrphanSearch();
    void setOrphanStatus(const QString& text, int step);
    void setOrphanStatusText(const QString& text);
    void finishOrphanSearch();
    void removeAllOrphans();

    // The keys of every record the survey counts.
    StoreKeys readStoreKeys();
    // Every record of the store; `withStatus` shows each retrieval's status text as it starts. A failed
    // retrieval stops the reading and names itself in `failure`.
    StoreSnapshot readStoreSnapshot(bool withStatus);

    // ---- page state ----
    std::vector<DetailData> detailRecord;
    // The records of the current season loaded by the record buttons; the detail counts without them.
    std::vector<TeamPtr> teamsData;
    std::vector<PlayerPtr> playersData;
    std::vector<GamePtr> gamesData;
    std::vector<BoxScorePtr> boxscoresData;
    std::vector<HitterGamePtr> hittingGamesData;
    std::vector<PitcherGamePtr> pitchingGamesData;
    std::vector<SeasonData> seasonData;
    std::vector<Orphan> orphans;
    int selectedSeasonRow = -1;
    int selectedDetailRow = -1;
    QString shownSeasonID; // the season whose detail is shown; empty: none
    myCoreData myDatabase;

private:
    void buildLayout();
    QWidget* buildRecordFields();
    QWidget* buildRecordButtons();
    void fillSummaryTable();
    void fillDetailTable();
    void setSearchControlsEnabled(bool enabled);
    void cancelOrphanSearch();
    void deliverOrphanSearch(OrphanSearch search);
    // Keeps a search's findings and says what it found; true when there is something to remove.
    bool takeFindings(OrphanSearch search);
    // The status line after a search or a removal; `details` (by default the text) is its tool tip.
    void showOrphanResult(const QString& text, const QString& details = QString());

    PageTable* seasonsTableView = nullptr;
    PageTable* detailDataTableView = nullptr;
    QLabel* statusMessageLabel = nullptr;
    QProgressBar* progressBar = nullptr;
    QPushButton* checkForOrphansButton = nullptr;
    QPushButton* removeAllOrphansButton = nullptr;
    std::vector<QWidget*> recordFields; // the five captions, then the five values
    BackgroundRun orphanRun;
};
