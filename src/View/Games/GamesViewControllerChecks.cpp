// The check boxes, a run of the checks, the findings table and its order.
#include "GamesViewController.h"

#include "FindingOrder.h"
#include "LineRows.h"
#include "PlayerRows.h"
#include "SeasonIndex.h"
#include "SeasonLoad.h"
#include "TakenRecords.h"

#include <QCheckBox>
#include <QHash>
#include <QHeaderView>
#include <QLabel>
#include <QStyle>
#include <QTableView>
#include <QTextLayout>
#include <QTimer>

#include <cmath>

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
    const Predicate ofSeason = rowsOfSeason(input.seasonID);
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
        return CheckInput{checkBoxStates(), takeSeasonSnapshot(),
                          listedSeason ? listedSeason->ID : QString()};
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

namespace {

// The height of the text wrapped at word boundaries into lines `width` across, as a view draws it.
int wrappedTextHeight(const QString& text, const QFont& font, int width) {
    QTextLayout layout(text, font);
    QTextOption option;
    option.setWrapMode(QTextOption::WordWrap);
    layout.setTextOption(option);
    layout.beginLayout();
    qreal height = 0;
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        line.setLineWidth(width);
        height += line.height();
    }
    layout.endLayout();
    return int(std::ceil(height));
}

} // namespace

QList<int> GamesViewController::wrappedFindingColumns() const {
    QList<int> columns;
    for (int column = 0; column < findingModel->columnCount(); ++column) {
        const QString title = findingModel->headerData(column, Qt::Horizontal, Qt::DisplayRole).toString();
        if (title == QLatin1String("Name") || title == QLatin1String("Message"))
            columns.append(column);
    }
    return columns;
}

void GamesViewController::fitFindingRowsToTexts() {
    QHeaderView* rows = validationTableView->verticalHeader();
    const QFont font = validationTableView->font();
    const QFontMetrics metrics(font);
    const int plainHeight = rows->defaultSectionSize();
    const int padding = plainHeight - metrics.height();
    // The room a cell's text has: the column less the style's margin on each side.
    const int margin = validationTableView->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr,
                                                                 validationTableView) +
                       1;
    std::vector<std::pair<int, int>> rooms; // column, room
    for (int column : wrappedFindingColumns())
        rooms.emplace_back(column, std::max(1, validationTableView->columnWidth(column) - 2 * margin));
    // A season's findings repeat their texts: each is laid out once per column.
    std::vector<QHash<QString, int>> heights(rooms.size());
    for (int row = 0; row < findingModel->rowCount(); ++row) {
        int height = plainHeight;
        for (size_t i = 0; i < rooms.size(); ++i) {
            const auto& [column, room] = rooms[i];
            const QString text = findingModel->index(row, column).data().toString();
            auto known = heights[i].constFind(text);
            if (known == heights[i].constEnd()) {
                const int needed = metrics.horizontalAdvance(text) <= room
                                       ? plainHeight
                                       : wrappedTextHeight(text, font, room) + padding;
                known = heights[i].insert(text, needed);
            }
            height = std::max(height, *known);
        }
        if (rows->sectionSize(row) != height)
            rows->resizeSection(row, height);
    }
}

void GamesViewController::fitFindingRowsSoon() {
    if (findingRowsFitPending)
        return;
    findingRowsFitPending = true;
    QTimer::singleShot(0, this, [this] {
        findingRowsFitPending = false;
        fitFindingRowsToTexts();
    });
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
