// The check boxes, a run of the checks, the findings table and its order.
#include "GamesViewController.h"

#include "FindingOrder.h"
#include "SeasonIndex.h"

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

namespace {

// The records the checks read, copied without their rows: the main thread goes on editing the page's
// records while a worker checks the copies.
template <class Record>
std::vector<std::shared_ptr<Record>> checkCopies(const std::vector<std::shared_ptr<Record>>& records) {
    std::vector<std::shared_ptr<Record>> copies;
    copies.reserve(records.size());
    for (const std::shared_ptr<Record>& record : records) {
        if (!record)
            continue;
        auto copy = std::make_shared<Record>(*record);
        copy->row = nullptr;
        copies.push_back(std::move(copy));
    }
    return copies;
}

const QString kCheckingText = QStringLiteral("Checking the season's games...");

struct CheckInput {
    GameCheckBoxes on{};
    std::vector<GamePtr> games;
    std::vector<HitterGamePtr> hitting;
    std::vector<PitcherGamePtr> pitching;
    std::vector<TeamPtr> teams;
    std::vector<PlayerPtr> players;
};

struct CheckOutput {
    GameCheckBoxes on{};
    GameCheckRun run;
};

CheckOutput runChecksOn(const CheckInput& input, const BackgroundRun::Progress&) {
    const SeasonIndex season(
        SeasonRecordsView{input.games, input.hitting, input.pitching, input.teams, input.players});
    return {input.on, runGameChecks(season, input.on)};
}

} // namespace

void GamesViewController::RunGameValidation() {
    // The records seasonRecords() names.
    const auto takeInput = [this] {
        return CheckInput{checkBoxStates(),
                          checkCopies(loadedGames),
                          checkCopies(validationHitterGames),
                          checkCopies(validationPitcherGames),
                          checkCopies(seasonTeams),
                          checkCopies(validationPlayers)};
    };
    loadProgressLabel->setText(kCheckingText);
    loadProgressLabel->show();
    checkRun->start(takeInput, runChecksOn, [this](CheckOutput output) {
        if (!loads->isRunning())
            loadProgressLabel->hide();
        showCheckRun(output.on, std::move(output.run));
    });
}

void GamesViewController::cancelChecks() {
    if (!checkRun->isRunning())
        return;
    checkRun->cancel();
    if (!loads->isRunning())
        loadProgressLabel->hide();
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
