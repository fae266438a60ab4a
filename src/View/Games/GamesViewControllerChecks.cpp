// The check boxes, a run of the checks, the findings table and its order.
#include "GamesViewController.h"

#include "FindingOrder.h"

#include <QCheckBox>
#include <QHeaderView>
#include <QLabel>
#include <QTableView>

QCheckBox* GamesViewController::checkBox(GameCheck check) const {
    return checkBoxes[static_cast<size_t>(check)];
}

GameCheckBoxes GamesViewController::checkBoxStates() const {
    GameCheckBoxes on{};
    for (size_t i = 0; i < checkBoxes.size(); ++i)
        on[i] = checkBoxes[i]->isChecked();
    return on;
}

void GamesViewController::ClearValidationCheckboxes() {
    for (QCheckBox* box : checkBoxes)
        box->setChecked(false);
}

void GamesViewController::checkboxClicked() {
    redrawDot->show();
}

void GamesViewController::redrawClicked() {
    RunGameValidation();
    redrawDot->hide();
}

void GamesViewController::RunGameValidation() {
    runChecks(SeasonIndex(seasonRecords()));
}

void GamesViewController::runChecks(const SeasonIndex& season) {
    const GameCheckBoxes on = checkBoxStates();
    showCheckRun(on, runGameChecks(season, on));
}

void GamesViewController::showCheckRun(const GameCheckBoxes& on, GameCheckRun run) {
    checkCounts = run.counts;
    for (int i = 0; i < kGameCheckCount; ++i) {
        const auto check = static_cast<GameCheck>(i);
        checkBox(check)->setText(checkTitle(check, on[size_t(i)], checkCounts[size_t(i)]));
    }
    itemsForValidationTable = std::move(run.findings);
    // A run lists the findings by game number again.
    findingSortColumn = -1;
    validationTableView->horizontalHeader()->setSortIndicatorShown(false);
    showFindings();
}

void GamesViewController::showFindings() {
    findingModel->setRows(itemsForValidationTable);
}

void GamesViewController::validationColumnClicked(int column) {
    if (!sortPrototypesSet || column < 0 || column >= findingModel->columnCount())
        return;
    // The first click on a column orders it the way its prototype says (the date ascending, the others
    // descending); another click on the same column turns the order round.
    findingSortAscending = column == findingSortColumn ? !findingSortAscending : column == 0;
    findingSortColumn = column;
    sortFindingsByColumn(itemsForValidationTable, column, findingSortAscending);
    showFindings();
    QHeaderView* header = validationTableView->horizontalHeader();
    header->setSortIndicator(column, findingSortAscending ? Qt::AscendingOrder : Qt::DescendingOrder);
    header->setSortIndicatorShown(true);
}
