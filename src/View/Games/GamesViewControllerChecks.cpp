// The check boxes, a run of the checks, the findings table and its order.
#include "GamesViewController.h"

#include "FindingOrder.h"
#include "LineRows.h"
#include "PlayerRows.h"
#include "SeasonIndex.h"
#include "TakenRecords.h"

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

const QString kCheckingText = QStringLiteral("Checking the season's games...");

// The season the checks run over, as the store holds it when Redraw is pressed or an edit is written.
struct CheckInput {
    GameCheckBoxes on{};
    ContextSnapshotPtr snapshot;
    QString seasonID;
};

struct CheckOutput {
    GameCheckBoxes on{};
    GameCheckRun run;
};

// On the worker: the season's lists as the season's load fetches and orders them, built from the
// snapshot, then checked.
CheckOutput runChecksOn(const CheckInput& input, const BackgroundRun::Progress&) {
    const Predicate ofSeason = keyEquals(QStringLiteral("season_id"), input.seasonID);
    const auto rowsOf = [&](ListKind kind) { return takeListRows(input.snapshot, kind, ofSeason); };
    const std::vector<TeamPtr> teams = teamsFromTakenRows(rowsOf(ListKind::Teams));
    const std::vector<GamePtr> games = gamesFromTakenRows(rowsOf(ListKind::Games));
    const std::vector<PlayerPtr> players =
        playersFromTakenRows(rowsOf(ListKind::Players), firstTeamByID(teams));
    const std::vector<HitterGamePtr> hitting = hitterGamesFromTakenRows(rowsOf(ListKind::Hitting));
    const std::vector<PitcherGamePtr> pitching = pitcherGamesFromTakenRows(rowsOf(ListKind::Pitching));
    const SeasonIndex season(SeasonRecordsView{games, hitting, pitching, teams, players});
    return {input.on, runGameChecks(season, input.on)};
}

} // namespace

void GamesViewController::RunGameValidation() {
    // The page's season lists are the store's rows of the listed season: the worker reads them from a
    // snapshot, which costs this thread only the rows changed since the last one.
    const auto takeInput = [this] {
        return CheckInput{checkBoxStates(),
                          takeStoreSnapshot(QStringLiteral("RetrieveTeamsCD(retrievalType:)")),
                          listedSeason ? listedSeason->ID : QString()};
    };
    loadProgressLabel->setText(kCheckingText);
    loadProgressLabel->show();
    checkRun->start(takeInput, runChecksOn, [this](CheckOutput output) {
        if (!loadRun->isRunning())
            loadProgressLabel->hide();
        showCheckRun(output.on, std::move(output.run));
    });
}

void GamesViewController::cancelChecks() {
    if (!checkRun->isRunning())
        return;
    checkRun->cancel();
    if (!loadRun->isRunning())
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
