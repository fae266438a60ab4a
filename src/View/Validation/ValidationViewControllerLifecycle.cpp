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
// dropped, nothing is removed.
void ValidationViewController::viewWillDisappear() {
    cancelOrphanSearch();
}
