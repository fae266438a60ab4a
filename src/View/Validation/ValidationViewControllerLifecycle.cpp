#include "ValidationViewController.h"

#include <QLabel>
#include <QProgressBar>

void ValidationViewController::viewDidLoad() {
    if (managedContext == nullptr)
        myDatabase.SetupMyDatabase();
}

void ValidationViewController::viewWillAppear() {
    showSeasonSummary();
    if (!shownSeasonID.isEmpty())
        showSeasonDetail(shownSeasonID);
    statusMessageLabel->show();
    statusMessageLabel->setText(QStringLiteral(" "));
    progressBar->hide();
}

// Leaving the page (the window closing included) stops a search still running: its findings are
// dropped, nothing is removed. Counts still to come are dropped too; the next appearance counts anew.
void ValidationViewController::viewWillDisappear() {
    cancelOrphanSearch();
    surveyRun.cancel();
}
