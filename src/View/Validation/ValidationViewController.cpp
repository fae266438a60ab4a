/*
 * Builds the Validation page's widgets and fills its two tables from the page's state vectors. The
 * constructor lays out the page and routes the orphan run's progress to the status line; the
 * destructor stops a search still running. buildLayout stacks the season table, the detail table,
 * the read-only record fields, the record buttons and the orphan row, then connects selections and
 * clicks to handlers defined with the page's actions. fillSummaryTable and fillDetailTable rewrite
 * every row from seasonData and detailRecord, so they run after those vectors are replaced.
 */
#include "ValidationViewController.h"

#include "PageTable.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// The object name is the outlet name passed in; autoDefault is off so the button does not make
// itself a dialog's default when it takes the focus.
QPushButton* makeButton(const QString& outlet, const QString& title, QWidget* parent) {
    auto* button = new QPushButton(title, parent);
    button->setObjectName(outlet);
    button->setAutoDefault(false);
    return button;
}

} // namespace

ValidationViewController::ValidationViewController(QWidget* parent)
    : Page(QStringLiteral("ValidationID"), parent) {
    buildLayout();
    // Each progress report carries a text and a step; setOrphanStatus shows the text and moves the
    // bar only for a step of zero or more.
    connect(&orphanRun, &BackgroundRun::progress, this, &ValidationViewController::setOrphanStatus);
}

ValidationViewController::~ValidationViewController() {
    // A search still running is cancelled before the widgets go; cancelOrphanSearch also drops its
    // findings and re-enables Check and Remove.
    cancelOrphanSearch();
}

void ValidationViewController::buildLayout() {
    auto* layout = new QVBoxLayout(this);
    auto* title = new QLabel(tr("Records per season"), this);
    layout->addWidget(title);
    seasonsTableView = new PageTable(QStringLiteral("SeasonDataTable"),
                                     {{QStringLiteral("NameCellID"), tr("Season")},
                                      {QStringLiteral("TeamsCellID"), tr("Teams")},
                                      {QStringLiteral("PlayersCellID"), tr("Players")},
                                      {QStringLiteral("GamesCellID"), tr("Games")},
                                      {QStringLiteral("HittingCellID"), tr("Hitting")},
                                      {QStringLiteral("PitchingCellID"), tr("Pitching")},
                                      {QStringLiteral("BoxScoresCellID"), tr("Box Scores")}},
                                     this);
    // The stretch factors share the page's height between the tables, 2 to 3, before the fixed
    // rows below them.
    layout->addWidget(seasonsTableView, 2);
    layout->addWidget(new QLabel(tr("Games of the chosen season"), this));
    detailDataTableView = new PageTable(QStringLiteral("detailDataTable"),
                                        {{QStringLiteral("GameNumberCellID"), tr("Game")},
                                         {QStringLiteral("HittingGamesCellID"), tr("Hitting")},
                                         {QStringLiteral("PitchingGamesCellID"), tr("Pitching")},
                                         {QStringLiteral("BoxScoresCellID"), tr("Box Scores")}},
                                        this);
    layout->addWidget(detailDataTableView, 3);
    layout->addWidget(buildRecordFields());
    layout->addWidget(buildRecordButtons());

    auto* orphanRow = new QHBoxLayout;
    checkForOrphansButton =
        makeButton(QStringLiteral("checkForOrphansButton"), tr("Check for Orphans"), this);
    removeAllOrphansButton =
        makeButton(QStringLiteral("removeAllOrphansButton"), tr("Remove Orphans…"), this);
    statusMessageLabel = new QLabel(this);
    statusMessageLabel->setObjectName(QStringLiteral("statusMessageLabel"));
    // A long finding is cut at the row's end (its tool tip holds it all) rather than widening the page.
    statusMessageLabel->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    progressBar = new QProgressBar(this);
    progressBar->setObjectName(QStringLiteral("progressBar"));
    // Steps reported through setOrphanStatus land in this range; a negative step leaves the bar
    // where it was.
    progressBar->setRange(0, 12);
    // Check and Remove keep their place whether the bar shows or not: the next click lands where
    // the last one did.
    QSizePolicy barPolicy = progressBar->sizePolicy();
    barPolicy.setRetainSizeWhenHidden(true);
    progressBar->setSizePolicy(barPolicy);
    progressBar->hide();
    orphanRow->addWidget(checkForOrphansButton);
    orphanRow->addWidget(removeAllOrphansButton);
    orphanRow->addWidget(statusMessageLabel, 1);
    orphanRow->addWidget(progressBar, 1);
    layout->addLayout(orphanRow);

    // Both tables feed one handler, which tells them apart by the table passed; the column is
    // ignored.
    connect(seasonsTableView, &PageTable::selectionDidChange, this,
            [this](int row, int) { tableViewSelectionDidChange(seasonsTableView, row); });
    connect(detailDataTableView, &PageTable::selectionDidChange, this,
            [this](int row, int) { tableViewSelectionDidChange(detailDataTableView, row); });
    connect(checkForOrphansButton, &QPushButton::clicked, this, &ValidationViewController::checkForOrphans);
    connect(removeAllOrphansButton, &QPushButton::clicked, this, &ValidationViewController::removeAllOrphans);
    // Remove changes many records: it comes last in the tab order, after Check.
    setTabOrder(seasonsTableView, detailDataTableView);
    setTabOrder(checkForOrphansButton, removeAllOrphansButton);
}

QWidget* ValidationViewController::buildRecordFields() {
    auto* box = new QWidget(this);
    auto* layout = new QGridLayout(box);
    layout->setContentsMargins(0, 0, 0, 0);
    // The pairs are object-name stems and captions; each stem gets a "Label" and a "Value" suffix
    // below.
    const QList<QPair<QString, QString>> fields = {{QStringLiteral("recordID"), tr("Record ID")},
                                                   {QStringLiteral("seasonID"), tr("Season ID")},
                                                   {QStringLiteral("teamID"), tr("Team ID")},
                                                   {QStringLiteral("gameID"), tr("Game ID")},
                                                   {QStringLiteral("reason"), tr("Reason")}};
    std::vector<QWidget*> values;
    for (int i = 0; i < fields.size(); ++i) {
        auto* caption = new QLabel(fields[i].second, box);
        caption->setObjectName(fields[i].first + QStringLiteral("Label"));
        auto* value = new QLineEdit(box);
        value->setObjectName(fields[i].first + QStringLiteral("Value"));
        value->setReadOnly(true);
        // Three caption–value pairs to a grid row: for i = 4 (Reason), row 4 / 3 = 1, caption
        // column (4 % 3) * 2 = 2, value column 3.
        layout->addWidget(caption, i / 3, (i % 3) * 2);
        layout->addWidget(value, i / 3, (i % 3) * 2 + 1);
        recordFields.push_back(caption);
        values.push_back(value);
    }
    // Captions first, then values, as the header describes recordFields; setDetailFieldsHidden
    // shows or hides all ten together.
    recordFields.insert(recordFields.end(), values.begin(), values.end());
    return box;
}

QWidget* ValidationViewController::buildRecordButtons() {
    auto* box = new QWidget(this);
    auto* layout = new QHBoxLayout(box);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(new QLabel(tr("Load the current season's:"), box));
    const QStringList titles = {tr("Teams"),   tr("Players"),  tr("Games"),
                                tr("Hitting"), tr("Pitching"), tr("Box Scores")};
    // Tags start at 1 to match buttonClicked's cases 1 to 6, so titles are read at tag - 1; tag 6
    // is Box Scores.
    for (int tag = 1; tag <= titles.size(); ++tag) {
        QPushButton* button = makeButton(QStringLiteral("recordButton%1").arg(tag), titles[tag - 1], box);
        // The tag is captured by value, so each button reports its own number.
        connect(button, &QPushButton::clicked, this, [this, tag] { buttonClicked(tag); });
        layout->addWidget(button);
    }
    layout->addStretch(1);
    return box;
}

void ValidationViewController::fillSummaryTable() {
    // The row count is set first, silently, so every row written below exists; rows past the new
    // count are dropped with it.
    seasonsTableView->setRowCountSilently(int(seasonData.size()));
    // Row i shows seasonData[i], the order tableViewSelectionDidChange relies on to look a
    // selected row's season ID back up.
    for (int row = 0; row < int(seasonData.size()); ++row) {
        const SeasonData& s = seasonData[size_t(row)];
        seasonsTableView->setTextCell(row, QStringLiteral("NameCellID"), s.name);
        seasonsTableView->setCountCell(row, QStringLiteral("TeamsCellID"), s.teams);
        seasonsTableView->setCountCell(row, QStringLiteral("PlayersCellID"), s.players);
        seasonsTableView->setCountCell(row, QStringLiteral("GamesCellID"), s.games);
        seasonsTableView->setCountCell(row, QStringLiteral("HittingCellID"), s.hitting);
        seasonsTableView->setCountCell(row, QStringLiteral("PitchingCellID"), s.pitching);
        seasonsTableView->setCountCell(row, QStringLiteral("BoxScoresCellID"), s.boxscores);
    }
}

void ValidationViewController::fillDetailTable() {
    // Same order as the season table: one row per DetailData, in the order detailRecord holds
    // them.
    detailDataTableView->setRowCountSilently(int(detailRecord.size()));
    for (int row = 0; row < int(detailRecord.size()); ++row) {
        const DetailData& d = detailRecord[size_t(row)];
        // The game number is a number cell; the other three are counts of the lines and box scores
        // that refer to the game.
        detailDataTableView->setNumberCell(row, QStringLiteral("GameNumberCellID"), d.game_number);
        detailDataTableView->setCountCell(row, QStringLiteral("HittingGamesCellID"), d.hitting_games);
        detailDataTableView->setCountCell(row, QStringLiteral("PitchingGamesCellID"), d.pitching_games);
        detailDataTableView->setCountCell(row, QStringLiteral("BoxScoresCellID"), d.box_scores);
    }
}

void ValidationViewController::setDetailFieldsHidden(bool hidden) {
    for (QWidget* field : recordFields)
        field->setHidden(hidden);
}

// Check and Remove go on and off together; runOrphanSearch turns them off and finishOrphanSearch
// turns them back on.
void ValidationViewController::setSearchControlsEnabled(bool enabled) {
    checkForOrphansButton->setEnabled(enabled);
    removeAllOrphansButton->setEnabled(enabled);
}
