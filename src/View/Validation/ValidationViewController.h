#pragma once

#include "BackgroundRun.h"
#include "OrphanSearchRows.h"
#include "Page.h"
#include "TakenRecords.h"
#include "ValidationEngine.h"
#include "myCoreData.h"

#include <functional>
#include <memory>
#include <vector>

class PageTable;
class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;

// The Validation page: the record counts of every season with a row of records that belong to none,
// the per-game counts of the chosen season, and the orphan search with its removal. The season counts,
// the detail and the search each take a snapshot of the store on the main thread (the price of the rows
// changed since the last one) and read from it on a worker only the keys they count and search by; the
// results come back to the main thread. While a search runs, page switches are refused
// (orphanSearchRunning) and Check and Remove are disabled. The removal asks first, finds the orphans
// again on a fresh snapshot on the worker and then, on the main thread, deletes only what the user
// confirmed and that run still found, each record by its own row, in one save.
class ValidationViewController : public Page {
    Q_OBJECT
public:
    explicit ValidationViewController(QWidget* parent = nullptr);
    ~ValidationViewController() override;

    void viewDidLoad() override;
    void viewWillAppear() override;
    void viewWillDisappear() override;

    // ---- survey ----
    // Takes a snapshot now and counts it on a worker; the table fills when the counts arrive.
    void showSeasonSummary();
    // True while the season counts or the detail are still to arrive.
    bool isSurveying() const { return surveyRun.isRunning() || detailRun.isRunning(); }
    // The games of the season with their line and box-score counts, counted on a worker like the
    // season counts; an empty ID (the "Orphan" row) shows no games at once.
    void showSeasonDetail(const QString& seasonID);
    void setDetailFieldsHidden(bool hidden);
    void tableViewSelectionDidChange(const QObject* table, int row);
    // Loads one kind of record of the current season (tags 1 to 6).
    void buttonClicked(int tag);

    // ---- orphan search and removal ----
    void checkForOrphans();
    void setOrphanStatus(const QString& text, int step);
    void finishOrphanSearch();
    void removeAllOrphans();

    // Test seam: runs on the worker as each orphan search starts, before it reads its snapshot.
    static void setSearchStartHook(std::function<void()> hook);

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
    QStringList orphanCounts; // the findings' "Season: counts" lines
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
    // Takes a snapshot now and searches it on the worker; `then` gets the findings on the main thread.
    // With `confirmed`, the findings keep only orphans whose rows are among the confirmed ones.
    void runOrphanSearch(std::function<void(OrphanFindings)> then,
                         std::shared_ptr<const std::vector<Orphan>> confirmed = nullptr);
    // Keeps a search's findings and says what it found; true when there is something to remove.
    bool takeFindings(OrphanFindings findings);
    // Asks before removing the findings; `searchedNow`: they come from the search Remove just ran.
    void confirmRemoval(bool searchedNow);
    void searchAgainAndRemove();
    // Deletes the rows of a fresh search's findings, on the main thread, when the store is still as
    // that search took it.
    void removeFreshFindings(OrphanFindings fresh);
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
    BackgroundRun surveyRun;
    BackgroundRun detailRun;
    TakenMoment takenAt; // when the current or last search took its snapshot
};
