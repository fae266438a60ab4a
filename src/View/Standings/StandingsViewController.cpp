// The page's controls and their layout; the page's behaviour lives in the other
// StandingsViewController*.cpp files.
#include "StandingsViewController.h"

#include "GameDate.h"
#include "PageControls.h"
#include "StandingsTableModel.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QSignalBlocker>
#include <QTableView>
#include <QVBoxLayout>

namespace {

// Titles start hidden. League titles are bold at 1.2 times the point size; division titles are
// only bold.
QLabel* makeTitle(QWidget* parent, const QString& outlet, bool league) {
    auto* label = new QLabel(parent);
    label->setObjectName(outlet);
    QFont font = label->font();
    font.setBold(true);
    if (league)
        font.setPointSizeF(font.pointSizeF() * 1.2);
    label->setFont(font);
    label->hide();
    return label;
}

QLineEdit* makeNumberField(QWidget* parent, const QString& outlet, const QString& text, const QString& tip) {
    auto* field = new QLineEdit(text, parent);
    field->setObjectName(outlet);
    field->setToolTip(tip);
    // Wide enough for five digits plus 24 pixels of frame and padding, which covers the default
    // 9999.
    field->setMaximumWidth(field->fontMetrics().horizontalAdvance(QStringLiteral("99999")) + 24);
    return field;
}

} // namespace

// Order matters: the build functions create every widget before seasonChooser wraps seasonPopup.
// The magic numbers are then shown or hidden from the check box's initial unchecked state. Signals
// and the tab order are set up last, once all the controls they name exist.
StandingsViewController::StandingsViewController(QWidget* parent)
    : Page(QStringLiteral("StandingsID"), parent) {
    QWidget* topBar = buildTopBar();
    QWidget* range = buildRangeControls();
    QWidget* divisions = buildDivisionTables();
    QWidget* wildCard = buildWildCardTable();

    auto* body = new QHBoxLayout;
    body->setSpacing(16);
    body->addWidget(divisions, 1);
    body->addWidget(wildCard);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(24, 16, 24, 16);
    layout->addWidget(topBar);
    layout->addWidget(range);
    // The error label sits between the range controls and the tables.
    leftOutLabel = makeErrorLabel(this, QStringLiteral("leftOutLabel"));
    layout->addWidget(leftOutLabel);
    layout->addSpacing(8);
    layout->addLayout(body, 1);

    seasonChooser = std::make_unique<SeasonChooser>(seasonPopup);
    showMagicNumbers(pennantRaceCheckBox->isChecked());
    connectControls();
    setTabOrder();
}

StandingsViewController::~StandingsViewController() = default;

// The blocker suppresses dateChanged until the end of scope, so setting a picker from code never
// reaches startDatePickerClicked or endDatePickerClicked.
void StandingsViewController::setPickerDate(QDateEdit* picker, const QDateTime& date) {
    const QSignalBlocker blocker(picker);
    picker->setDate(gameDay(date));
}

QDateTime StandingsViewController::pickerDate(const QDateEdit* picker) {
    return storedInstantOfDay(picker->date());
}

// The grid of the division tables: the National League's column (tables 1, 3, 5), the American League's
// (tables 2, 4, 6), then the column of a season with one league or none, or of the Negro league beside
// the other two (tables 7, 8, 9).
int StandingsViewController::gridColumnOf(size_t table) {
    // Tables 0 to 5 alternate between columns 0 and 1, and tables 6 to 8 share column 2. For
    // example, table 5 goes to column 1 and table 7 to column 2.
    return table < 6 ? static_cast<int>(table % 2) : 2;
}

// Pairs share a row in the first two columns: table 5 goes to row 2. In column 2, table 7 goes to
// row 1.
int StandingsViewController::gridRowOf(size_t table) {
    return table < 6 ? static_cast<int>(table / 2) : static_cast<int>(table - 6);
}

QWidget* StandingsViewController::buildTopBar() {
    auto* bar = new QWidget(this);
    QLabel* heading = makeHeading(bar, QStringLiteral("StandingsHeading"), QStringLiteral("Standings"));

    seasonPopup = new QComboBox(bar);
    seasonPopup->setObjectName(QStringLiteral("seasonPopup"));
    seasonPopup->addItem(QStringLiteral("Season"));
    seasonPopup->setToolTip(QStringLiteral("The season whose standings are shown"));
    seasonPopup->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    seasonPopup->setMinimumContentsLength(10);

    pennantRaceCheckBox = new QCheckBox(QStringLiteral("Pennant race"), bar);
    pennantRaceCheckBox->setObjectName(QStringLiteral("pennantRaceCheckBox"));
    pennantRaceCheckBox->setToolTip(
        QStringLiteral("Show magic numbers and, in a season with a wild card, the "
                       "wild-card race"));
    // Starts disabled.
    pennantRaceCheckBox->setEnabled(false);
    gamesInSeasonNumber = new QLabel(bar);
    gamesInSeasonNumber->setObjectName(QStringLiteral("gamesInSeasonNumber"));
    // Hidden until there is a season count to show.
    gamesInSeasonNumber->hide();

    auto* layout = new QHBoxLayout(bar);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(heading);
    layout->addSpacing(24);
    layout->addWidget(seasonPopup);
    layout->addSpacing(24);
    layout->addWidget(pennantRaceCheckBox);
    layout->addWidget(gamesInSeasonNumber);
    layout->addStretch();
    return bar;
}

QWidget* StandingsViewController::buildRangeControls() {
    auto* bar = new QWidget(this);
    rangeCheckBox = new QCheckBox(QStringLiteral("Only games in a range"), bar);
    rangeCheckBox->setObjectName(QStringLiteral("rangeCheckBox"));
    dateRadioButton = makeRadio(bar, QStringLiteral("dateRadioButton"), QStringLiteral("Dates"));
    gameRadioButton = makeRadio(bar, QStringLiteral("gameRadioButton"), QStringLiteral("Game numbers"));
    // Ids 1 and 2 are what idClicked passes to rangeButtonsClicked.
    rangeRadios = new QButtonGroup(this);
    rangeRadios->addButton(dateRadioButton, 1);
    rangeRadios->addButton(gameRadioButton, 2);

    startLabel = new QLabel(QStringLiteral("From:"), bar);
    startLabel->setObjectName(QStringLiteral("startLabel"));
    endLabel = new QLabel(QStringLiteral("To:"), bar);
    endLabel->setObjectName(QStringLiteral("endLabel"));
    dateStartDatePicker =
        makeDatePicker(bar, QStringLiteral("dateStartDatePicker"), QStringLiteral("The first day counted"));
    dateEndDatePicker =
        makeDatePicker(bar, QStringLiteral("dateEndDatePicker"), QStringLiteral("The last day counted"));
    // The defaults 1 and 9999 span every game number up to four digits.
    gameStartTextField = makeNumberField(bar, QStringLiteral("gameStartTextField"), QStringLiteral("1"),
                                         QStringLiteral("The first game number counted"));
    gameEndTextField = makeNumberField(bar, QStringLiteral("gameEndTextField"), QStringLiteral("9999"),
                                       QStringLiteral("The last game number counted"));
    gameNumberErrorLabel = makeErrorLabel(bar, QStringLiteral("gameNumberErrorLabel"));

    auto* layout = new QHBoxLayout(bar);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(rangeCheckBox);
    layout->addSpacing(12);
    layout->addWidget(dateRadioButton);
    layout->addWidget(gameRadioButton);
    layout->addSpacing(24);
    layout->addWidget(startLabel);
    layout->addWidget(dateStartDatePicker);
    layout->addWidget(gameStartTextField);
    layout->addSpacing(12);
    layout->addWidget(endLabel);
    layout->addWidget(dateEndDatePicker);
    layout->addWidget(gameEndTextField);
    layout->addSpacing(12);
    layout->addWidget(gameNumberErrorLabel);
    layout->addStretch();
    return bar;
}

QWidget* StandingsViewController::buildDivisionTables() {
    auto* holder = new QWidget(this);
    auto* grid = new QGridLayout(holder);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setHorizontalSpacing(12);
    grid->setVerticalSpacing(4);
    // League titles take row 0 of grid columns 0 to 2.
    for (int column = 0; column < 3; ++column) {
        leagueLabels[static_cast<size_t>(column)] =
            makeTitle(holder, QStringLiteral("league%1LeagueLabel").arg(column + 1), true);
        grid->addWidget(leagueLabels[static_cast<size_t>(column)], 0, column);
    }
    for (size_t i = 0; i < tableViews.size(); ++i) {
        const int number = static_cast<int>(i) + 1;
        divisionLabels[i] = makeTitle(holder, QStringLiteral("label%1DivisionLabel").arg(number), false);
        // Models are parented to the page, and each view is moved into the holder so it lays out
        // in the grid.
        tableModels[i] = new StandingsTableModel(StandingsTableModel::Kind::division, this);
        tableViews[i] = makeTable(QStringLiteral("table%1Table").arg(number), tableModels[i]);
        tableViews[i]->setParent(holder);
        tableViews[i]->hide();
        const int row = gridRowOf(i);
        // A division's title goes at row 1 + 2 × row and its table just below, so the three pairs
        // use rows 1 to 6.
        grid->addWidget(divisionLabels[i], 1 + 2 * row, gridColumnOf(i));
        grid->addWidget(tableViews[i], 2 + 2 * row, gridColumnOf(i));
    }
    // Row 7 is the first empty row below the last table, so it takes all spare height and keeps
    // the tables packed at the top.
    grid->setRowStretch(7, 1);
    // Room the tables cannot take (they stop at a long name's width) stays to their right.
    grid->setColumnStretch(3, 1);
    divisionGrid = grid;
    return holder;
}

QWidget* StandingsViewController::buildWildCardTable() {
    wcTable = new QWidget(this);
    wcTable->setObjectName(QStringLiteral("wcTableBox"));
    QLabel* title = makeTitle(wcTable, QStringLiteral("wildCardLabel"), true);
    title->setText(QStringLiteral("Wild Card"));
    title->show();
    wildCardModel = new StandingsTableModel(StandingsTableModel::Kind::wildCard, this);
    wildCardTableView = makeTable(QStringLiteral("wcTable"), wildCardModel);
    wildCardTableView->setParent(wcTable);
    // As wide as its rows' names need (set at each reload); the division tables take the rest of the page.
    wildCardTableView->setSizePolicy(QSizePolicy::Minimum, QSizePolicy::Maximum);
    // Lifts the maximum width that makeTable sets, so the reload can size this table to its names.
    wildCardTableView->setMaximumWidth(QWIDGETSIZE_MAX);
    auto* layout = new QVBoxLayout(wcTable);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(title);
    layout->addWidget(wildCardTableView);
    layout->addStretch(1);
    // Hidden until the page shows a wild-card race.
    wcTable->hide();
    return wcTable;
}

QTableView* StandingsViewController::makeTable(const QString& identifier, StandingsTableModel* model) {
    // Created with the page as parent; each caller then moves it into its own holder.
    auto* table = new QTableView(this);
    // The table's identifier is its object name, as on the other pages.
    table->setObjectName(identifier);
    table->setModel(model);
    table->setSelectionMode(QAbstractItemView::NoSelection);
    table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // Reachable by Tab to scroll a long table with the keys; Tab itself leaves the table.
    table->setTabKeyNavigation(false);
    table->setAlternatingRowColors(true);
    table->setWordWrap(false);
    table->setShowGrid(false);
    table->setCornerButtonEnabled(false);
    // As tall as its rows (a division is short): the space below stays free rather than white.
    table->setSizeAdjustPolicy(QAbstractScrollArea::AdjustToContents);
    table->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Maximum);
    QHeaderView* rows = table->verticalHeader();
    rows->hide();
    rows->setSectionResizeMode(QHeaderView::Fixed);
    // Fixed row height: the font's height plus 6 pixels.
    rows->setDefaultSectionSize(table->fontMetrics().height() + 6);
    QHeaderView* header = table->horizontalHeader();
    header->setSectionsClickable(false);
    header->setHighlightSections(false);
    header->setStretchLastSection(false);
    header->setMinimumSectionSize(20);
    // The numbers take the room their widest value needs; the team's name takes the rest, and a name
    // still too long for it shows whole in the cell's tooltip.
    const QFontMetrics metrics = table->fontMetrics();
    const auto fit = [&metrics](const char* widest) {
        return metrics.horizontalAdvance(QString::fromUtf8(widest)) + 10;
    };
    // The array is indexed by column; entry 0 is unused because the name column stretches. A
    // wild-card model has five columns, so the loop stops at column 4 and the Magic width is never
    // counted.
    const int widths[] = {0, fit("000"), fit("000"), fit("1.000"), fit("+00½"), fit("Magic")};
    int numbersWidth = 0;
    for (int column = 1; column < model->columnCount(); ++column) {
        header->resizeSection(column, widths[column]);
        numbersWidth += widths[column];
    }
    header->setSectionResizeMode(StandingsTableModel::nameColumn, QHeaderView::Stretch);
    // The columns always fit across: the name gives way first, down to a short name.
    table->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // At least the numbers plus room for a mid-length name, so the numbers never scroll out of
    // sight.
    table->setMinimumWidth(numbersWidth + fit("Milwaukee") + 2 * table->frameWidth());
    // No wider than a long name needs: a table across the whole page would part names from numbers.
    table->setMaximumWidth(numbersWidth + 2 * fit("San Francisco Giants") + 2 * table->frameWidth());
    return table;
}

void StandingsViewController::connectControls() {
    // activated: only the user's choices, not the page's own refills.
    connect(seasonPopup, &QComboBox::activated, this, &StandingsViewController::seasonPopupButton);
    connect(rangeCheckBox, &QCheckBox::clicked, this, &StandingsViewController::RangeButtonClicked);
    connect(rangeRadios, &QButtonGroup::idClicked, this, &StandingsViewController::rangeButtonsClicked);
    connect(dateStartDatePicker, &QDateEdit::dateChanged, this,
            &StandingsViewController::startDatePickerClicked);
    connect(dateEndDatePicker, &QDateEdit::dateChanged, this, &StandingsViewController::endDatePickerClicked);
    // textEdited: only the user's typing, not the page filling a field.
    for (QLineEdit* field : {gameStartTextField, gameEndTextField})
        connect(field, &QLineEdit::textEdited, this, [this, field] { controlTextDidChange(field); });
    connect(pennantRaceCheckBox, &QCheckBox::clicked, this,
            &StandingsViewController::PennantRaceButtonClicked);
}

void StandingsViewController::setTabOrder() {
    const QList<QWidget*> order = {seasonPopup,        pennantRaceCheckBox, rangeCheckBox,
                                   dateRadioButton,    gameRadioButton,     dateStartDatePicker,
                                   gameStartTextField, dateEndDatePicker,   gameEndTextField};
    // Chains each control to the next in the list, so Tab follows the controls from left to right
    // across the top and range bars.
    for (qsizetype i = 1; i < order.size(); ++i)
        QWidget::setTabOrder(order[i - 1], order[i]);
}
