/*
 * Builds the line-score sheet from the shared BoxScoreInningsSingleton and writes it back on OK.
 * The constructor makes one grid column per offered inning, then loadInningRuns fills every cell
 * and setInningsColumns hides the columns past numberOfInnings. The popup changes only which
 * columns are visible. okSheet reads just the shown cells and stops at the first one that
 * firstUnacceptableInning refuses. Before touching the hand-over object, it asks through
 * runsMayBeStored whenever a team's total disagrees with its known R.
 */
#include "BoxScoreInningsScoreViewController.h"

#include "Alerts.h"
#include "BoxScoreEngine.h"
#include "BoxScoreInningsSingleton.h"
#include "PageControls.h"

#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>
#include <algorithm>

using namespace BoxScoreEngine;

namespace {

// The grid offers at least this many innings; a longer stored game brings its own.
constexpr int kGridInnings = 20;
// A dynamic property set on a refused cell alongside its red border, and cleared as soon as the
// user edits that cell.
const char* const kBadCellProperty = "invalidEntry";

} // namespace

BoxScoreInningsScoreViewController::BoxScoreInningsScoreViewController(const LineScoreRuns& runs,
                                                                       QWidget* parent)
    : BoxScoreSheet(QStringLiteral("BoxScoreInningsWindowController"), QStringLiteral("Runs by Inning"),
                    parent),
      lineScoreRuns(runs) {
    // The number of stored innings decides how many columns and popup items get built, so it is
    // read before anything else.
    const BoxScoreInningsSingleton& handOver = BoxScoreInningsSingleton::shared();
    // The page opens no longer line score; a cap here keeps a stray one from building endless cells.
    const int stored = std::min(inningsOfRunStrings(handOver.visitor_inning_runs, handOver.home_inning_runs),
                                kMostSheetInnings);

    auto* content = new QWidget(this);
    auto* inningsLabel = new QLabel(QStringLiteral("Innings:"), content);
    inningsPopup = new QComboBox(content);
    inningsPopup->setObjectName(QStringLiteral("inningsPopup"));
    inningsPopup->setToolTip(QStringLiteral("How many innings the game had"));
    // Item i reads i + 1, so the popup index is always innings minus one; loadInningRuns and
    // inningsPopupButtonSelected both rely on that. A game shorter than 20 innings still offers 20
    // items.
    for (int innings = 1; innings <= std::max(kGridInnings, stored); ++innings)
        inningsPopup->addItem(QString::number(innings));
    inningsLabel->setBuddy(inningsPopup);
    auto* top = new QHBoxLayout;
    top->addWidget(inningsLabel);
    top->addWidget(inningsPopup);
    top->addStretch();

    invalidEntryLabel = makeErrorLabel(
        content, QStringLiteral("invalidEntryLabel"),
        QStringLiteral("Each inning takes a whole number of runs; the home team's last inning may be x."));

    auto* layout = new QVBoxLayout(content);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addLayout(top);
    // The grid gets exactly as many columns as the popup has items, so every popup choice has
    // cells to show.
    layout->addWidget(buildGrid(std::max(kGridInnings, stored)));
    layout->addWidget(invalidEntryLabel);
    setContent(content);

    // Must follow buildGrid: it sizes its work by the cells built there.
    loadInningRuns();
    connect(inningsPopup, &QComboBox::activated, this,
            &BoxScoreInningsScoreViewController::inningsPopupButtonSelected);

    // The popup, then the visiting row, then the home row, then the buttons.
    QWidget* previous = inningsPopup;
    // Tab runs along the whole visiting row, then the home row, in inning order.
    for (const auto* row : {&visitorTextFields, &homeTextFields})
        for (QLineEdit* cell : *row) {
            setTabOrder(previous, cell);
            previous = cell;
        }
    setTabOrder(previous, cancelButton);
    setTabOrder(cancelButton, okButton);
}

QWidget* BoxScoreInningsScoreViewController::buildGrid(int columns) {
    auto* grid = new QWidget(this);
    auto* layout = new QGridLayout(grid);
    layout->setContentsMargins(0, 8, 0, 8);
    layout->setHorizontalSpacing(4);
    const BoxScoreInningsSingleton& handOver = BoxScoreInningsSingleton::shared();
    visitorTeamName = new QLabel(handOver.the_visitor_team, grid);
    visitorTeamName->setObjectName(QStringLiteral("visitorTeamName"));
    homeTeamName = new QLabel(handOver.the_home_team, grid);
    homeTeamName->setObjectName(QStringLiteral("homeTeamName"));
    layout->addWidget(visitorTeamName, 1, 0);
    layout->addWidget(homeTeamName, 2, 0);
    layout->setColumnMinimumWidth(0, 120);

    // A cell is as wide as three digits plus padding, though setMaxLength lets five characters be
    // typed.
    const int cellWidth = fontMetrics().horizontalAdvance(QStringLiteral("000")) + 16;
    for (int inning = 1; inning <= columns; ++inning) {
        // A little room after every third inning, as line scores are printed.
        const int gridColumn = inning + (inning - 1) / 3;
        // Column 0 holds the team names, and each completed group of three innings shifts the
        // later ones one column right: inning 1 goes to column 1, inning 4 to column 5, inning 7
        // to column 9. The skipped columns (4, 8, …) get a 6-pixel minimum width and serve as the
        // gaps.
        if (inning > 1 && (inning - 1) % 3 == 0)
            layout->setColumnMinimumWidth(gridColumn - 1, 6);
        auto* label = new QLabel(QString::number(inning), grid);
        label->setObjectName(QStringLiteral("inning%1Label").arg(inning));
        label->setAlignment(Qt::AlignCenter);
        // Labels, visiting cells and home cells are pushed in step, so index i in all three
        // vectors belongs to inning i + 1.
        inningLabelTextFields.push_back(label);
        layout->addWidget(label, 0, gridColumn);
        for (auto [row, fields, name] :
             {std::tuple{1, &visitorTextFields, "visitor"}, {2, &homeTextFields, "home"}}) {
            auto* cell = new QLineEdit(grid);
            cell->setObjectName(QStringLiteral("%1%2TextField").arg(QLatin1String(name)).arg(inning));
            cell->setFixedWidth(cellWidth);
            cell->setAlignment(Qt::AlignCenter);
            cell->setMaxLength(5);
            // Typing clears this cell's mark and hides the error label; the next OK checks every
            // shown cell again.
            connect(cell, &QLineEdit::textEdited, this, [this, cell] { markCell(cell, false); });
            fields->push_back(cell);
            layout->addWidget(cell, row, gridColumn);
        }
    }
    // The stretch goes to the column after the last inning: 20 innings occupy columns up to 20 +
    // 19 / 3 = 26, so column 27 takes the spare width.
    layout->setColumnStretch(columns + (columns - 1) / 3 + 1, 1);
    return grid;
}

void BoxScoreInningsScoreViewController::loadInningRuns() {
    const BoxScoreInningsSingleton& handOver = BoxScoreInningsSingleton::shared();
    // The shown innings are capped at the number of cells built, which keeps the popup index set
    // below in range.
    const int cells = int(visitorTextFields.size());
    numberOfInnings =
        std::min(inningsOfRunStrings(handOver.visitor_inning_runs, handOver.home_inning_runs), cells);
    // Runs never entered are no line score of zeros: the cells wait for the user's figures.
    const bool entered = handOver.innings > 0;
    // One text per cell is read from each list, hidden columns included, so a hidden column shows
    // its text again when the popup widens the grid.
    const QStringList visitor = inningCells(handOver.visitor_inning_runs, cells);
    const QStringList home = inningCells(handOver.home_inning_runs, cells);
    for (int i = 0; i < cells; ++i) {
        visitorTextFields[size_t(i)]->setText(entered ? visitor[i] : QString());
        homeTextFields[size_t(i)]->setText(entered ? home[i] : QString());
    }
    // The popup index is innings minus one: 9 innings selects the item that reads 9.
    inningsPopup->setCurrentIndex(numberOfInnings - 1);
    setInningsColumns();
}

void BoxScoreInningsScoreViewController::setInningsColumns() {
    for (size_t i = 0; i < visitorTextFields.size(); ++i) {
        // Only visibility changes here, so a hidden cell keeps its text.
        const bool shown = int(i) < numberOfInnings;
        visitorTextFields[i]->setVisible(shown);
        homeTextFields[i]->setVisible(shown);
        inningLabelTextFields[i]->setVisible(shown);
    }
}

void BoxScoreInningsScoreViewController::inningsPopupButtonSelected(int index) {
    if (index < 0 || index >= inningsPopup->count())
        return;
    // The item's text is the innings count, equal to index + 1.
    numberOfInnings = inningsPopup->itemText(index).toInt();
    setInningsColumns();
    // Shrinks or grows the sheet to fit the new number of visible columns.
    adjustSize();
}

QStringList BoxScoreInningsScoreViewController::cellTexts(const std::vector<QLineEdit*>& row) const {
    QStringList texts;
    // Only the shown innings are read: with 9 chosen, cells 10 and beyond are neither checked nor
    // stored.
    for (int i = 0; i < numberOfInnings; ++i)
        texts << row[size_t(i)]->text();
    return texts;
}

void BoxScoreInningsScoreViewController::markCell(QLineEdit* cell, bool bad) {
    cell->setProperty(kBadCellProperty, bad);
    // The red border marks the refusal; an empty style sheet restores the default look.
    cell->setStyleSheet(bad ? QStringLiteral("QLineEdit { border: 2px solid #c01c28; }") : QString());
    if (!bad)
        invalidEntryLabel->hide();
}

void BoxScoreInningsScoreViewController::okSheet() {
    const QStringList visitor = cellTexts(visitorTextFields);
    const QStringList home = cellTexts(homeTextFields);
    // bad->inning counts from 1, hence the - 1 when indexing the cell vectors; bad->home picks the
    // row.
    if (const auto bad = firstUnacceptableInning(visitor, home)) {
        QLineEdit* cell = (bad->home ? homeTextFields : visitorTextFields)[size_t(bad->inning - 1)];
        markCell(cell, true);
        invalidEntryLabel->show();
        cell->setFocus();
        cell->selectAll();
        return;
    }
    // Each accepted text goes through inningEntry, and those entries feed both the totals check
    // and the stored run strings.
    QStringList visitorEntries, homeEntries;
    for (const QString& text : visitor)
        visitorEntries << inningEntry(text);
    for (const QString& text : home)
        homeEntries << inningEntry(text);
    // When the user chooses to go back, the hand-over object is left unchanged and the sheet stays
    // open.
    if (!runsMayBeStored(visitorEntries, homeEntries))
        return;
    BoxScoreInningsSingleton& handOver = BoxScoreInningsSingleton::shared();
    handOver.visitor_inning_runs = runString(visitorEntries);
    handOver.home_inning_runs = runString(homeEntries);
    // Stores innings together with the run strings, so the sheet's next opening sees innings > 0
    // and shows these figures rather than empty cells.
    handOver.innings = numberOfInnings;
    done(1);
}

bool BoxScoreInningsScoreViewController::runsMayBeStored(const QStringList& visitorEntries,
                                                         const QStringList& homeEntries) const {
    const BoxScoreInningsSingleton& handOver = BoxScoreInningsSingleton::shared();
    QStringList disagreements;
    // Only a team with a known R is compared; a team without one never disagrees. Example: innings
    // 1 0 2 add up to 3, and against an R of 4 they add one line naming that team.
    const auto compare = [&](const QString& team, const QStringList& entries, std::optional<qint64> runs) {
        const qint64 innings = runsOfEntries(entries);
        if (runs && innings != *runs)
            disagreements << QStringLiteral("%1: the innings add up to %2, the R column says %3.")
                                 .arg(team)
                                 .arg(innings)
                                 .arg(*runs);
    };
    compare(handOver.the_visitor_team, visitorEntries, lineScoreRuns.visitor);
    compare(handOver.the_home_team, homeEntries, lineScoreRuns.home);
    if (disagreements.isEmpty())
        return true;
    // The last button is the default and what Escape answers: going back changes nothing.
    const int answer = Alerts::ask({QStringLiteral("The runs by inning do not match the runs scored."),
                                    disagreements.join(QLatin1Char('\n')) +
                                        QStringLiteral("\n\nThe R column comes from the pitching lines."),
                                    {QStringLiteral("Store anyway"), QStringLiteral("Go back")}});
    // Only the first button stores; 1 or -1 keeps the sheet open.
    return answer == 0;
}
