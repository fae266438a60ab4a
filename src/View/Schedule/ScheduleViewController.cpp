// The page's controls and their layout; the page's behaviour lives in the other
// ScheduleViewController*.cpp files.
#include "ScheduleViewController.h"

#include "GameDate.h"
#include "PageControls.h"
#include "PageTable.h"
#include "ScheduleTableModel.h"
#include "SeasonLoading.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTableView>
#include <QVBoxLayout>
#include <algorithm>

namespace {

// The game's home-team buttons show club names only once a game is chosen: room for a long one
// ("Los Angeles Angels of Anaheim").
constexpr int narrowestSidePanel = 270;
// A day whose date text is among the widest: a long month name and a two-digit day.
const QDate widestDay(2019, 9, 30);

} // namespace

ScheduleViewController::ScheduleViewController(QWidget* parent) : Page(QStringLiteral("ScheduleID"), parent) {
    QWidget* topBar = buildTopBar();
    QWidget* table = buildTable();
    QWidget* side = buildSidePanel();

    auto* body = new QHBoxLayout;
    body->setSpacing(16);
    body->addWidget(table, 1);
    body->addWidget(side);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(24, 16, 24, 16);
    layout->addWidget(topBar);
    layout->addSpacing(8);
    layout->addLayout(body, 1);

    connectControls();
    setTabOrder();
    loading = makeSeasonLoading();
}

ScheduleViewController::~ScheduleViewController() {
    // The table and its model ask the page for rows and report selections: they go first, while the
    // page is still whole. A load still running delivers nothing.
    loading.reset();
    delete scheduleTableView;
}

QWidget* ScheduleViewController::buildTopBar() {
    auto* bar = new QWidget(this);
    QLabel* heading = makeHeading(bar, QStringLiteral("ScheduleHeading"), QStringLiteral("Schedule"));

    seasonPopup = new QComboBox(bar);
    seasonPopup->setObjectName(QStringLiteral("seasonPopup"));
    seasonPopup->addItem(QStringLiteral("Season"));
    seasonPopup->setToolTip(QStringLiteral("The season whose games are listed"));
    seasonPopup->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    seasonPopup->setMinimumContentsLength(10);
    seasonChooser = std::make_unique<SeasonChooser>(seasonPopup);

    teamPopup = new QComboBox(bar);
    teamPopup->setObjectName(QStringLiteral("teamPopup"));
    teamPopup->addItem(QStringLiteral("Team"));
    teamPopup->setToolTip(QStringLiteral("A team whose games are marked, or shown alone"));
    teamPopup->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    teamPopup->setMinimumContentsLength(16);
    teamChooser = std::make_unique<TeamChooser>(teamPopup);
    teamPopup->setEnabled(false);

    onlyShowButton = new QCheckBox(QStringLiteral("Only show "), bar);
    onlyShowButton->setObjectName(QStringLiteral("onlyShowButton"));
    onlyShowButton->hide();

    loadProgressLabel = new QLabel(bar);
    loadProgressLabel->setObjectName(QStringLiteral("loadProgressLabel"));
    loadProgressLabel->hide();

    auto* layout = new QHBoxLayout(bar);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(heading);
    layout->addSpacing(24);
    layout->addWidget(seasonPopup);
    layout->addSpacing(12);
    layout->addWidget(teamPopup);
    layout->addSpacing(12);
    layout->addWidget(onlyShowButton);
    layout->addSpacing(12);
    layout->addWidget(loadProgressLabel);
    layout->addStretch();
    return bar;
}

QWidget* ScheduleViewController::buildTable() {
    scheduleTableView = new QTableView(this);
    // The table's identifier is its object name, as on the other pages.
    scheduleTableView->setObjectName(QStringLiteral("ScheduleTable"));
    scheduleTableModel = new ScheduleTableModel(*this, scheduleTableView);
    scheduleTableModel->setTable(scheduleTableView);
    scheduleTableView->setModel(scheduleTableModel);
    // Fixed row heights and column widths: a full season's rows are never measured.
    setUpGamesTable(scheduleTableView, QAbstractItemView::ExtendedSelection, 40,
                    QStringLiteral("Click the Date or Game title to order the games by it"));
    QHeaderView* header = scheduleTableView->horizontalHeader();
    header->setSortIndicatorShown(false);
    const auto fit = [&](const char* widest) {
        return columnWidthFor(scheduleTableView, QString::fromUtf8(widest));
    };
    header->resizeSection(DateColumn,
                          columnWidthFor(scheduleTableView, formatGameDate(storedInstantOfDay(widestDay))));
    header->resizeSection(GameColumn, fit("Game"));
    for (int column : {WScoreColumn, LScoreColumn})
        header->resizeSection(column, fit("Score"));
    // The team columns follow the longest name shown. The pitchers share the room left: a long last
    // name is cut there, and read whole in its tooltip, rather than pushing the table sideways.
    for (int column : {WinnerColumn, LoserColumn})
        header->resizeSection(column, fit("San Francisco Giants"));
    for (int column : {WPitcherColumn, LPitcherColumn})
        header->setSectionResizeMode(column, QHeaderView::Stretch);
    return scheduleTableView;
}

QWidget* ScheduleViewController::buildSidePanel() {
    auto* side = new QWidget(this);
    side->setObjectName(QStringLiteral("ScheduleSidePanel"));
    auto* layout = new QVBoxLayout(side);
    layout->setContentsMargins(0, 0, 0, 0);
    QWidget* range = buildRangeControls();
    layout->addWidget(range);
    layout->addWidget(buildTableListingBox());
    layout->addWidget(buildGameInformationBox());
    layout->addWidget(buildActionsBox());
    layout->addStretch();
    // As wide as its widest group, counting the ones shown later, so the table keeps a steady width and
    // every room the panel does not need.
    int widest = narrowestSidePanel;
    for (const QWidget* group :
         {range, static_cast<QWidget*>(rangeBox), static_cast<QWidget*>(tableListingBox),
          static_cast<QWidget*>(gameInformationBox), static_cast<QWidget*>(actionsBox)})
        widest = std::max(widest, group->sizeHint().width());
    side->setFixedWidth(widest);
    return side;
}

QWidget* ScheduleViewController::buildRangeControls() {
    auto* holder = new QWidget(this);
    // The switch stands outside its group: the group is hidden while the switch is off.
    rangeCheckBox = new QCheckBox(QStringLiteral("Only games in a range"), holder);
    rangeCheckBox->setObjectName(QStringLiteral("rangeCheckBox"));

    rangeBox = new QGroupBox(QStringLiteral("Range"), holder);
    rangeBox->setObjectName(QStringLiteral("rangeBox"));
    dateRadioButton = makeRadio(rangeBox, QStringLiteral("dateRadioButton"), QStringLiteral("Dates"));
    gameRadioButton = makeRadio(rangeBox, QStringLiteral("gameRadioButton"), QStringLiteral("Game numbers"));
    rangeRadios = new QButtonGroup(this);
    rangeRadios->addButton(dateRadioButton, 1);
    rangeRadios->addButton(gameRadioButton, 2);
    dateRadioButton->setChecked(true);

    startLabel = new QLabel(QStringLiteral("From:"), rangeBox);
    startLabel->setObjectName(QStringLiteral("startLabel"));
    endLabel = new QLabel(QStringLiteral("To:"), rangeBox);
    endLabel->setObjectName(QStringLiteral("endLabel"));
    dateStartDatePicker = makeDatePicker(this, QStringLiteral("dateStartDatePicker"));
    dateEndDatePicker = makeDatePicker(this, QStringLiteral("dateEndDatePicker"));
    gameStartTextField = new QLineEdit(QStringLiteral("1"), rangeBox);
    gameStartTextField->setObjectName(QStringLiteral("gameStartTextField"));
    gameStartTextField->setToolTip(QStringLiteral("The first game number"));
    gameEndTextField = new QLineEdit(QStringLiteral("9999"), rangeBox);
    gameEndTextField->setObjectName(QStringLiteral("gameEndTextField"));
    gameEndTextField->setToolTip(QStringLiteral("The last game number"));
    for (QLineEdit* field : {gameStartTextField, gameEndTextField})
        field->setMaximumWidth(90);
    const QString numberRule = QStringLiteral("Enter a whole number from 1 to 99,999.");
    gameStartErrorLabel = makeErrorLabel(this, QStringLiteral("gameStartErrorLabel"), numberRule);
    gameEndErrorLabel = makeErrorLabel(this, QStringLiteral("gameEndErrorLabel"), numberRule);

    auto* grid = new QGridLayout(rangeBox);
    // The two choices share a row across both columns: over their own columns the wider one would widen
    // the panel.
    auto* choices = new QHBoxLayout;
    choices->addWidget(dateRadioButton);
    choices->addWidget(gameRadioButton);
    choices->addStretch();
    grid->addLayout(choices, 0, 1, 1, 2);
    grid->addWidget(startLabel, 1, 0);
    grid->addWidget(dateStartDatePicker, 1, 1);
    grid->addWidget(gameStartTextField, 1, 2);
    grid->addWidget(gameStartErrorLabel, 2, 1, 1, 2);
    grid->addWidget(endLabel, 3, 0);
    grid->addWidget(dateEndDatePicker, 3, 1);
    grid->addWidget(gameEndTextField, 3, 2);
    grid->addWidget(gameEndErrorLabel, 4, 1, 1, 2);
    grid->setColumnStretch(1, 1);

    auto* layout = new QVBoxLayout(holder);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(rangeCheckBox);
    layout->addWidget(rangeBox);
    rangeEmptyLabel = new QLabel(
        QStringLiteral("No game of this season falls within the range. The range is shared with the "
                       "Leaderboard and Standings pages; change it or turn it off to list the games."),
        holder);
    rangeEmptyLabel->setObjectName(QStringLiteral("rangeEmptyLabel"));
    rangeEmptyLabel->setWordWrap(true);
    rangeEmptyLabel->hide();
    layout->addWidget(rangeEmptyLabel);
    rangeBox->hide();
    return holder;
}

QGroupBox* ScheduleViewController::buildTableListingBox() {
    tableListingBox = new QGroupBox(QStringLiteral("Show"), this);
    tableListingBox->setObjectName(QStringLiteral("tableListingBox"));
    homeVisitorButton =
        makeRadio(tableListingBox, QStringLiteral("homeVisitorButton"), QStringLiteral("Visitor and home"));
    winnerLoserButton =
        makeRadio(tableListingBox, QStringLiteral("winnerLoserButton"), QStringLiteral("Winner and loser"));
    tableListingButtons = new QButtonGroup(this);
    tableListingButtons->addButton(homeVisitorButton, 1);
    tableListingButtons->addButton(winnerLoserButton, 2);
    homeVisitorButton->setChecked(true);
    // One above the other: side by side they would widen the panel past the range box.
    auto* layout = new QVBoxLayout(tableListingBox);
    layout->addWidget(homeVisitorButton);
    layout->addWidget(winnerLoserButton);
    return tableListingBox;
}

QGroupBox* ScheduleViewController::buildGameInformationBox() {
    gameInformationBox = new QGroupBox(QStringLiteral("Game"), this);
    gameInformationBox->setObjectName(QStringLiteral("gameInformationBox"));
    auto* homeLabel = new QLabel(QStringLiteral("Home team:"), gameInformationBox);
    team1Button = makeRadio(gameInformationBox, QStringLiteral("team1Button"), QString());
    team2Button = makeRadio(gameInformationBox, QStringLiteral("team2Button"), QString());
    homeTeamButtons = new QButtonGroup(this);
    homeTeamButtons->addButton(team1Button, 1);
    homeTeamButtons->addButton(team2Button, 2);
    auto* dateLabel = new QLabel(QStringLiteral("Date:"), gameInformationBox);
    dateChangePicker = makeDatePicker(this, QStringLiteral("dateChangePicker"));
    dateLabel->setBuddy(dateChangePicker);
    updateGameButton =
        makeButton(gameInformationBox, QStringLiteral("updateGameButton"), QStringLiteral("Update"),
                   ReturnPresses::No, QStringLiteral("Give the game and its lines the new date"));
    updateGameDot = makeDot(gameInformationBox, QStringLiteral("updateGameDot"),
                            QStringLiteral("Changed: press Update to date the game's lines too"));

    auto* grid = new QGridLayout(gameInformationBox);
    // The clubs go under their title, across the whole box: a long club name fits the narrow panel.
    grid->addWidget(homeLabel, 0, 0, 1, 4);
    grid->addWidget(team1Button, 1, 0, 1, 4);
    grid->addWidget(team2Button, 2, 0, 1, 4);
    grid->addWidget(dateLabel, 3, 0);
    grid->addWidget(dateChangePicker, 3, 1);
    // The button goes under the date, so the panel stays narrow and leaves the table its room.
    auto* update = new QHBoxLayout;
    update->addWidget(updateGameDot);
    update->addWidget(updateGameButton);
    update->addStretch();
    grid->addLayout(update, 4, 1, 1, 3);
    grid->setColumnStretch(3, 1);
    gameInformationBox->hide();
    return gameInformationBox;
}

QGroupBox* ScheduleViewController::buildActionsBox() {
    actionsBox = new QGroupBox(QStringLiteral("Games"), this);
    actionsBox->setObjectName(QStringLiteral("actionsBox"));
    deleteGameButton = makeButton(
        actionsBox, QStringLiteral("deleteGameButton"), QStringLiteral("Delete"), ReturnPresses::No,
        QStringLiteral("Delete the selected games with their lines and box scores"));
    renumberButton =
        makeButton(actionsBox, QStringLiteral("renumberButton"), QStringLiteral("Renumber"),
                   ReturnPresses::No, QStringLiteral("Number all of the season's games anew, in date order"));
    auto* layout = new QHBoxLayout(actionsBox);
    layout->addWidget(deleteGameButton);
    layout->addWidget(renumberButton);
    layout->addStretch();
    deleteGameButton->setEnabled(false);
    updateGameButton->setEnabled(false);
    return actionsBox;
}

void ScheduleViewController::connectControls() {
    // activated: only the user's choices, not the page's own refills.
    connect(seasonPopup, &QComboBox::activated, this, &ScheduleViewController::handleSeasonPopup);
    connect(teamPopup, &QComboBox::activated, this, &ScheduleViewController::handleTeamPopup);
    connect(onlyShowButton, &QCheckBox::clicked, this, &ScheduleViewController::handleOnlyShowButton);
    connect(rangeCheckBox, &QCheckBox::clicked, this, &ScheduleViewController::handleDateGameRangeButton);
    connect(rangeRadios, &QButtonGroup::idClicked, this, &ScheduleViewController::handleRangeButtons);
    connect(dateStartDatePicker, &QDateEdit::dateChanged, this,
            &ScheduleViewController::handleStartDatePicker);
    connect(dateEndDatePicker, &QDateEdit::dateChanged, this, &ScheduleViewController::handleEndDatePicker);
    // textEdited: only the user's typing, not the page filling a field.
    for (QLineEdit* field : {gameStartTextField, gameEndTextField})
        connect(field, &QLineEdit::textEdited, this, [this, field] { controlTextDidChange(field); });
    connect(tableListingButtons, &QButtonGroup::idClicked, this,
            &ScheduleViewController::handleTableListingButtons);
    connect(scheduleTableView->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            [this] { tableViewSelectionDidChange(scheduleTableView); });
    connect(scheduleTableView->horizontalHeader(), &QHeaderView::sectionClicked, this,
            &ScheduleViewController::tableViewColumnClicked);
    connect(homeTeamButtons, &QButtonGroup::idClicked, this, &ScheduleViewController::handleHomeTeamButtons);
    connect(dateChangePicker, &QDateEdit::dateChanged, this, &ScheduleViewController::handleDateChangePicker);
    connect(updateGameButton, &QPushButton::clicked, this, &ScheduleViewController::handleUpdateGameButton);
    connect(deleteGameButton, &QPushButton::clicked, this, &ScheduleViewController::handleDeleteGameButton);
    connect(renumberButton, &QPushButton::clicked, this, &ScheduleViewController::handleRenumberButton);
}

void ScheduleViewController::setTabOrder() {
    // Reading order: the popups, the table, then the side panel top to bottom.
    const QList<QWidget*> order = {
        seasonPopup,      teamPopup,         onlyShowButton,      scheduleTableView,  rangeCheckBox,
        dateRadioButton,  gameRadioButton,   dateStartDatePicker, gameStartTextField, dateEndDatePicker,
        gameEndTextField, homeVisitorButton, winnerLoserButton,   team1Button,        team2Button,
        dateChangePicker, updateGameButton,  deleteGameButton,    renumberButton};
    for (qsizetype i = 1; i < order.size(); ++i)
        QWidget::setTabOrder(order[i - 1], order[i]);
}
