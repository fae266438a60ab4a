/*
 * Builds the Top Five page's widgets and fills its tables. The constructor lays out a heading, a
 * top bar of season, league, player-or-team, minimum, hitter-or-pitcher, Go, dot and progress
 * controls, and a scrolling grid of tables. It then wraps the season popup in a SeasonChooser and
 * connects each control to its action. fillColumnTitles and reloadTopFiveTables read the
 * hitter-or-pitcher segment through mode(), so they follow any change of that value. tableLists is
 * indexed from 1 with one element per table, while tableViews is indexed from 0.
 */
#include "TopFiveViewController.h"

#include "PageControls.h"
#include "PageTable.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

namespace {

// One table per list. The last one, table 23, is shown only for pitchers, so hitters see 22
// tables.
constexpr int tableCount = 23;
// Tables fill the grid row by row: table K sits at row (K - 1) / 5 and column (K - 1) % 5. Table
// 23 therefore lands at row 4, column 2.
constexpr int tablesPerRow = 5;

} // namespace

TopFiveViewController::TopFiveViewController(QWidget* parent)
    : Page(QStringLiteral("TopFiveID"), parent), run(new BackgroundRun(this)) {
    buildLayout();
    // The chooser wraps seasonPopup, which exists only once buildLayout has run. connectControls
    // likewise needs every control already built.
    seasonChooser = std::make_unique<SeasonChooser>(seasonPopup);
    connectControls();
}

TopFiveViewController::~TopFiveViewController() = default;

void TopFiveViewController::buildLayout() {
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(makeHeading(this, QStringLiteral("topFiveHeading"), tr("Top Five")));
    layout->addWidget(buildTopBar());
    layout->addWidget(buildTables(), 1);
}

QWidget* TopFiveViewController::buildTopBar() {
    auto* bar = new QWidget(this);
    auto* row = new QHBoxLayout(bar);
    row->setContentsMargins(0, 0, 0, 0);

    seasonPopup = new QComboBox(bar);
    seasonPopup->setObjectName(QStringLiteral("seasonPopup"));
    leaguePopup = new QComboBox(bar);
    leaguePopup->setObjectName(QStringLiteral("leaguePopup"));
    playerTeamPopup = new QComboBox(bar);
    playerTeamPopup->setObjectName(QStringLiteral("playerTeamPopup"));

    auto* gamesLabel = new QLabel(tr("Minimum games:"), bar);
    gamesTextField = new QLineEdit(bar);
    gamesTextField->setObjectName(QStringLiteral("gamesTextField"));
    gamesTextField->setMaximumWidth(70);
    gamesTextField->setToolTip(tr("Digits only; the qualifier of the starred lists"));
    gamesLabel->setBuddy(gamesTextField);
    // The number and unit keep these placeholders until updateQualifierLabel sets them from the
    // segment, the row kind and minGames.
    minGamesNumberLabel = new QLabel(QStringLiteral("0"), bar);
    minGamesNumberLabel->setObjectName(QStringLiteral("minGamesNumberLabel"));
    minGamesLabel = new QLabel(QStringLiteral("ABs"), bar);
    minGamesLabel->setObjectName(QStringLiteral("minGamesLabel"));
    minGamesErrorLabel = makeErrorLabel(bar, QStringLiteral("minGamesErrorLabel"));

    // Exclusive, checkable buttons act as a two-segment control. Each button's id (0 for hitters,
    // 1 for pitchers) is what idClicked passes to processSegmentedControl and what selectSegment
    // checks.
    segmentedControl = new QButtonGroup(bar);
    segmentedControl->setObjectName(QStringLiteral("segmentedControl"));
    segmentedControl->setExclusive(true);
    const QStringList segments{tr("Hitters"), tr("Pitchers")};
    const QStringList segmentNames{QStringLiteral("hittersSegment"), QStringLiteral("pitchersSegment")};
    std::vector<QPushButton*> segmentButtons;
    for (int i = 0; i < segments.size(); ++i) {
        auto* button = makeButton(bar, segmentNames[i], segments[i], ReturnPresses::No);
        button->setCheckable(true);
        segmentedControl->addButton(button, i);
        segmentButtons.push_back(button);
    }

    goButton = makeButton(bar, QStringLiteral("goButton"), tr("Go"), ReturnPresses::Yes,
                          tr("Compute the lists with the chosen season, league, rows and minimum"));
    // Go and the dot are switched on and off together by updateGoState, whenever a staged control
    // differs from the applied values.
    updateDot = makeDot(bar, QStringLiteral("updateDot"), tr("Press Go to apply the changes"));

    statusMessageLabel = new QLabel(bar);
    statusMessageLabel->setObjectName(QStringLiteral("statusMessageLabel"));
    progressBar = new QProgressBar(bar);
    progressBar->setObjectName(QStringLiteral("progressBar"));
    // The range of 0 to 3 follows the run's steps: 1 while hitting data is retrieved, 2 for
    // pitching data, and 3 once the lists are shown.
    progressBar->setRange(0, 3);
    progressBar->setTextVisible(false);
    progressBar->setMaximumWidth(120);
    // Both stay hidden until a run starts. startTopFiveComputation shows them, and showListsOfRun
    // hides them a second after completion.
    statusMessageLabel->hide();
    progressBar->hide();

    row->addWidget(seasonPopup);
    row->addWidget(leaguePopup);
    row->addWidget(playerTeamPopup);
    row->addSpacing(12);
    row->addWidget(gamesLabel);
    row->addWidget(gamesTextField);
    row->addWidget(minGamesNumberLabel);
    row->addWidget(minGamesLabel);
    row->addWidget(minGamesErrorLabel);
    row->addSpacing(12);
    for (QPushButton* button : segmentButtons)
        row->addWidget(button);
    row->addSpacing(12);
    row->addWidget(goButton);
    row->addWidget(updateDot);
    row->addStretch(1);
    row->addWidget(statusMessageLabel);
    row->addWidget(progressBar);

    // Tab order follows the row's left-to-right order, so keyboard focus moves the way the
    // controls appear.
    setTabOrder(seasonPopup, leaguePopup);
    setTabOrder(leaguePopup, playerTeamPopup);
    setTabOrder(playerTeamPopup, gamesTextField);
    setTabOrder(gamesTextField, segmentButtons[0]);
    setTabOrder(segmentButtons[0], segmentButtons[1]);
    setTabOrder(segmentButtons[1], goButton);
    return bar;
}

namespace {
constexpr int kNarrowestTable = 180;
} // namespace

QWidget* TopFiveViewController::buildTables() {
    auto* scroll = new QScrollArea(this);
    scroll->setObjectName(QStringLiteral("topFiveScrollArea"));
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    auto* grid = new QWidget(scroll);
    auto* layout = new QGridLayout(grid);
    layout->setContentsMargins(0, 0, 0, 0);
    // k counts from 1, so each object name, from table1 to table23, matches the index of its list
    // in tableLists.
    for (int k = 1; k <= tableCount; ++k) {
        auto* table = new PageTable(
            QStringLiteral("table%1").arg(k),
            {{QStringLiteral("nameID"), tr("Name")}, {QStringLiteral("dataID"), QString()}}, grid);
        table->horizontalHeader()->setSectionResizeMode(0, QHeaderView::Stretch);
        table->horizontalHeader()->setSectionResizeMode(1, QHeaderView::ResizeToContents);
        table->horizontalHeader()->setSectionsClickable(false);
        table->horizontalHeader()->setToolTip(QString());
        table->setSelectionMode(QAbstractItemView::NoSelection);
        table->setFocusPolicy(Qt::NoFocus);
        table->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        table->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        // Room for fifteen rows and the header, so no list scrolls.
        const int rowHeight = table->verticalHeader()->defaultSectionSize();
        table->setFixedHeight(rowHeight * TopFive::listLength +
                              table->horizontalHeader()->sizeHint().height() + 4);
        // The four lists of a row share the page's width. A name too long for its list loses letters in
        // the middle, so the team's tag at its end stays in view; the tooltip holds it whole.
        table->setMinimumWidth(kNarrowestTable);
        table->setTextElideMode(Qt::ElideMiddle);
        layout->addWidget(table, (k - 1) / tablesPerRow, (k - 1) % tablesPerRow);
        tableViews.push_back(table);
    }
    // The row below the last row of tables (row 5 with 23 tables) takes all spare height, which
    // keeps the tables packed at the top of the scroll area.
    layout->setRowStretch((tableCount - 1) / tablesPerRow + 1, 1);
    scroll->setWidget(grid);
    return scroll;
}

void TopFiveViewController::connectControls() {
    // activated fires only on user choices, not on setCurrentIndex from code. Filling or
    // reselecting the popups therefore triggers no action.
    connect(seasonPopup, &QComboBox::activated, this, &TopFiveViewController::seasonPopupButton);
    connect(leaguePopup, &QComboBox::activated, this, &TopFiveViewController::leaguePopupButton);
    connect(playerTeamPopup, &QComboBox::activated, this, &TopFiveViewController::playerTeamPopupButton);
    connect(segmentedControl, &QButtonGroup::idClicked, this,
            &TopFiveViewController::processSegmentedControl);
    connect(goButton, &QPushButton::clicked, this, &TopFiveViewController::goButtonClicked);
    connect(gamesTextField, &QLineEdit::textChanged, this, &TopFiveViewController::controlTextDidChange);
    // Progress reports from the run update the status text and the bar's step.
    connect(run, &BackgroundRun::progress, this, [this](const QString& text, int value) {
        statusMessageLabel->setText(text);
        progressBar->setValue(value);
    });
}

// ---- tables ----

void TopFiveViewController::fillTableIDs() {
    tableIDs.clear();
    for (int k = 0; k <= tableCount; ++k)
        tableIDs.append(QStringLiteral("table%1").arg(k));
}

void TopFiveViewController::fillColumnTitles() {
    // A segment other than 0 or 1, such as the initial -1, gives a one-element list. In that case
    // every header below reads empty.
    columnTitle = hitterPitcherSegmentValue == 0 || hitterPitcherSegmentValue == 1
                      ? TopFive::columnTitles(mode())
                      : QStringList{QStringLiteral("N/A")};
    // The titles go up with the mode, whether the tables have rows or not.
    for (int k = 1; k <= tableCount; ++k) {
        PageTable* table = tableViews[static_cast<size_t>(k - 1)];
        // Element 0 of columnTitle belongs to no table: table K takes element K. Tables past the
        // end of the list get an empty header.
        table->horizontalHeaderItem(1)->setText(k < columnTitle.size() ? columnTitle[k] : QString());
    }
    // Table 23 has a list only in pitcher mode, so it is hidden for hitters.
    tableViews.back()->setVisible(mode() == TopFiveMode::Pitchers);
}

void TopFiveViewController::reloadTopFiveTables() {
    for (int k = 1; k <= tableCount; ++k) {
        PageTable* table = tableViews[static_cast<size_t>(k - 1)];
        // Table 23 stays empty outside pitcher mode even if tableLists reaches it. An empty
        // tableLists empties every table, which is how a starting run clears the earlier lists.
        const bool shown = k < tableCount || mode() == TopFiveMode::Pitchers;
        const LeaderList empty;
        const LeaderList& list =
            shown && static_cast<size_t>(k) < tableLists.size() ? tableLists[static_cast<size_t>(k)] : empty;
        // The row count follows names, and values is read at the same row, so each list is
        // expected to hold one value per name.
        table->setRowCount(static_cast<int>(list.names.size()));
        for (int row = 0; row < list.names.size(); ++row) {
            table->setTextCell(row, QStringLiteral("nameID"), list.names[row]);
            table->setTextCell(row, QStringLiteral("dataID"), list.values[row]);
            table->item(row, 1)->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
        }
    }
}

TopFiveMode TopFiveViewController::mode() const {
    // Only segment 1 means pitchers; 0 and the unset -1 both read as hitters.
    return hitterPitcherSegmentValue == 1 ? TopFiveMode::Pitchers : TopFiveMode::Hitters;
}
