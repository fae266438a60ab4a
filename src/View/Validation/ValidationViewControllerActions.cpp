#include "ValidationViewController.h"

#include "Alerts.h"
#include "ConsoleLine.h"
#include "ManagedObjectContext.h"
#include "PageTable.h"

#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <mutex>

// ---- survey ----

namespace {

// The console name of the survey's and the detail's reading, as of the fetches they replace.
const QString kTextsCaller = QStringLiteral("FetchTextsCD");

std::mutex searchHookMutex;
std::function<void()> searchStartHook;

void runSearchStartHook() {
    std::function<void()> hook;
    {
        const std::lock_guard<std::mutex> lock(searchHookMutex);
        hook = searchStartHook;
    }
    if (hook)
        hook();
}

} // namespace

void ValidationViewController::setSearchStartHook(std::function<void()> hook) {
    const std::lock_guard<std::mutex> lock(searchHookMutex);
    searchStartHook = std::move(hook);
}

// A whole store has too many rows to count on the main thread: only the taking runs here.
void ValidationViewController::showSeasonSummary() {
    surveyRun.start([] { return takeStoreSnapshot(kTextsCaller); },
                    [](const ContextSnapshotPtr& snapshot, const BackgroundRun::Progress&) {
                        return seasonSummary(surveyKeys(snapshot));
                    },
                    [this](std::vector<SeasonData> rows) {
                        seasonData = std::move(rows);
                        fillSummaryTable();
                    });
}

void ValidationViewController::showSeasonDetail(const QString& seasonID) {
    shownSeasonID = seasonID;
    const auto show = [this](std::vector<DetailData> rows) {
        detailRecord = std::move(rows);
        fillDetailTable();
    };
    // No season (the "Orphan" row): no games to count.
    if (seasonID.isEmpty()) {
        detailRun.cancel();
        show({});
        return;
    }
    struct Taken {
        ContextSnapshotPtr snapshot;
        QString seasonID;
    };
    detailRun.start(
        [seasonID] {
            return Taken{takeStoreSnapshot(kTextsCaller), seasonID};
        },
        [](const Taken& taken, const BackgroundRun::Progress&) {
            return seasonDetailOf(taken.snapshot, taken.seasonID);
        },
        show);
}

void ValidationViewController::tableViewSelectionDidChange(const QObject* table, int row) {
    if (table == seasonsTableView) {
        selectedSeasonRow = row;
        if (row < 0 || row >= int(seasonData.size())) {
            setDetailFieldsHidden(true);
            return;
        }
        // By the row's season ID: two seasons may share a name.
        showSeasonDetail(seasonData[size_t(row)].id);
    } else if (table == detailDataTableView) {
        selectedDetailRow = row;
    }
}

void ValidationViewController::buttonClicked(int tag) {
    switch (tag) {
    case 1:
        teamsData = myDatabase.RetrieveTeamsCoreData(currentSeasonID);
        break;
    case 2:
        playersData = myDatabase.RetrievePlayersCoreData(currentSeasonID);
        break;
    case 3:
        gamesData = myDatabase.RetrieveGamesCoreData(currentSeasonID);
        break;
    case 4:
        hittingGamesData = myDatabase.RetrieveHittingGamesCoreData(currentSeasonID);
        break;
    case 5:
        pitchingGamesData = myDatabase.RetrievePitchingGamesCoreData(currentSeasonID);
        break;
    case 6:
        boxscoresData = myDatabase.RetrieveBoxScoresCoreData(currentSeasonID);
        break;
    default:
        printConsoleLine({QStringLiteral("Button Tag:"), QString::number(tag), QStringLiteral("not found")});
    }
}

// ---- orphan search ----

void ValidationViewController::checkForOrphans() {
    if (!orphanRun.isRunning())
        runOrphanSearch([this](OrphanFindings findings) { takeFindings(std::move(findings)); });
}

void ValidationViewController::runOrphanSearch(std::function<void(OrphanFindings)> then,
                                               std::shared_ptr<const std::vector<Orphan>> confirmed) {
    statusMessageLabel->setToolTip(QString());
    statusMessageLabel->show();
    progressBar->show();
    orphanSearchRunning = true;
    setSearchControlsEnabled(false);
    // Only the taking runs here; reading the keys and the search run on the worker.
    orphanRun.start(
        [this] {
            ContextSnapshotPtr snapshot = takeStoreSnapshot(QStringLiteral("FetchAllSeasonsCD"));
            takenAt = snapshot ? TakenMoment::of(*snapshot) : TakenMoment::now();
            return snapshot;
        },
        [confirmed](const ContextSnapshotPtr& snapshot, const BackgroundRun::Progress& progress) {
            runSearchStartHook();
            return searchSnapshot(
                snapshot, [&](const QString& text, int value) { progress.report(text, value); },
                [&] { return progress.cancelled(); }, confirmed.get());
        },
        [this, then = std::move(then)](OrphanFindings findings) {
            finishOrphanSearch();
            then(std::move(findings));
        });
}

void ValidationViewController::setOrphanStatus(const QString& text, int step) {
    statusMessageLabel->setText(text);
    if (step >= 0)
        progressBar->setValue(step);
}

void ValidationViewController::finishOrphanSearch() {
    progressBar->hide();
    orphanSearchRunning = false;
    setSearchControlsEnabled(true);
}

// Each search replaces the findings of the one before.
bool ValidationViewController::takeFindings(OrphanFindings findings) {
    orphans = std::move(findings.search.orphans);
    orphanCounts = std::move(findings.countsBySeason);
    if (!findings.search.problem.isEmpty()) {
        showOrphanResult(tr("The orphan search stopped."));
        Alerts::showError(tr("The orphan search stopped."), findings.search.problem);
        return false;
    }
    if (orphans.empty()) {
        showOrphanResult(tr("No orphans found"));
        return false;
    }
    const QString found =
        orphans.size() == 1 ? tr("Found 1 orphan record") : tr("Found %1 orphan records").arg(orphans.size());
    showOrphanResult(found + QStringLiteral(" — ") + orphanCounts.join(QStringLiteral("; ")),
                     orphanCounts.join(QLatin1Char('\n')));
    return true;
}

void ValidationViewController::showOrphanResult(const QString& text, const QString& details) {
    statusMessageLabel->setText(text);
    statusMessageLabel->setToolTip(details.isEmpty() ? text : details);
    statusMessageLabel->show();
}

void ValidationViewController::cancelOrphanSearch() {
    if (!orphanRun.isRunning())
        return;
    orphanRun.cancel();
    orphans.clear();
    orphanCounts.clear();
    finishOrphanSearch();
}

// ---- removal ----

namespace {

QString recordCount(qsizetype count) {
    return count == 1 ? QStringLiteral("1 record") : QStringLiteral("%1 records").arg(count);
}

} // namespace

void ValidationViewController::removeAllOrphans() {
    if (orphanRun.isRunning())
        return;
    // Nothing found yet is not a clean store: no search may have run since the store last changed.
    if (orphans.empty()) {
        runOrphanSearch([this](OrphanFindings findings) {
            if (takeFindings(std::move(findings)))
                confirmRemoval(true);
        });
        return;
    }
    confirmRemoval(false);
}

void ValidationViewController::confirmRemoval(bool searchedNow) {
    const int answer = Alerts::ask({tr("Remove the orphan records found?"),
                                    tr("Orphans per season:\n") + orphanCounts.join(QLatin1Char('\n')),
                                    {tr("Remove"), tr("Cancel")}});
    if (answer != 0)
        return;
    // Findings of a search that saw the store as it still is are fresh; otherwise only what the user
    // confirmed and a search of the store as it is now still finds goes.
    if (searchedNow && takenAt == TakenMoment::now()) {
        OrphanFindings fresh;
        fresh.search.orphans = orphans;
        removeFreshFindings(std::move(fresh));
        return;
    }
    searchAgainAndRemove();
}

void ValidationViewController::searchAgainAndRemove() {
    runOrphanSearch([this](OrphanFindings fresh) { removeFreshFindings(std::move(fresh)); },
                    std::make_shared<const std::vector<Orphan>>(orphans));
}

void ValidationViewController::removeFreshFindings(OrphanFindings fresh) {
    if (!fresh.search.problem.isEmpty()) {
        showOrphanResult(tr("Nothing was removed."));
        Alerts::showError(tr("Nothing was removed."), fresh.search.problem);
        return;
    }
    // The rows may have changed on this thread while the worker searched them: search again.
    if (takenAt != TakenMoment::now()) {
        searchAgainAndRemove();
        return;
    }
    // By row, not by ID: in a damaged store an orphan may share its ID with a record that is kept.
    std::vector<ManagedObjectPtr> doomed;
    doomed.reserve(fresh.search.orphans.size());
    for (const Orphan& orphan : fresh.search.orphans)
        doomed.push_back(orphan.record->row);
    const qsizetype removed = myDatabase.DeleteRowsCD(doomed);
    myDatabase.SaveMyDatabase();
    orphans.clear();
    orphanCounts.clear();
    showSeasonSummary();
    showSeasonDetail(shownSeasonID);
    showOrphanResult(tr("Removed %1").arg(recordCount(removed)));
}
