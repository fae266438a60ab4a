/*
 * Builds the Leaderboard page's widgets in code and wires them to its action slots. viewDidLoad
 * calls the builders for the choices bar, the range controls, the 23 category boxes and the table,
 * then connectControls, which needs the widgets they create, then sets the focus order and the
 * empty starting state. The table's model takes its columns from columns(), which reads the kind
 * and style of the last rebuild (m_built) and the categories chosen now for that kind. The
 * destructor cancels any background season load.
 */
#include "LeaderboardViewController.h"

#include "AppState.h"
#include "PageControls.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QTableView>
#include <QVBoxLayout>

namespace {

// The table always has this many statistic columns after the name; unused ones are blank.
constexpr int kCategoryColumns = kMaxLeaderCategories;

// Each field gets an object name and a maximum width in pixels; the parent widget owns it.
QLineEdit* makeField(QWidget* parent, const QString& outlet, const QString& text, int width) {
    auto* field = new QLineEdit(text, parent);
    field->setObjectName(outlet);
    field->setMaximumWidth(width);
    return field;
}

} // namespace

// Nothing is built here: every widget pointer stays null until viewDidLoad.
LeaderboardViewController::LeaderboardViewController(QWidget* parent)
    : Page(QStringLiteral("LeaderboardID"), parent) {}

// A running load is cancelled before the page's members are destroyed.
LeaderboardViewController::~LeaderboardViewController() {
    m_load.cancel();
}

QWidget* LeaderboardViewController::buildChoices() {
    auto* bar = new QWidget(this);
    QLabel* heading = makeHeading(bar, QStringLiteral("LeaderboardHeading"), QStringLiteral("Leaderboard"));
    seasonPopup = new QComboBox(bar);
    seasonPopup->setObjectName(QStringLiteral("seasonPopup"));
    leaguePopup = new QComboBox(bar);
    leaguePopup->setObjectName(QStringLiteral("leaguePopup"));
    teamPopup = new QComboBox(bar);
    teamPopup->setObjectName(QStringLiteral("teamPopup"));
    teamPopup->setMinimumContentsLength(14);
    // The choosers wrap the popups made just above, so they exist only after buildChoices;
    // viewDidLoad clears them afterwards.
    m_seasons = std::make_unique<SeasonChooser>(seasonPopup);
    m_teams = std::make_unique<TeamChooser>(teamPopup);

    hitterButton = makeRadio(bar, QStringLiteral("hitterButton"), QStringLiteral("Hitters"));
    pitcherButton = makeRadio(bar, QStringLiteral("pitcherButton"), QStringLiteral("Pitchers"));
    playerButton = makeRadio(bar, QStringLiteral("playerButton"), QStringLiteral("Players"));
    teamButton = makeRadio(bar, QStringLiteral("teamButton"), QStringLiteral("Teams"));
    // Each pair is one choice, but either pair may start with neither button on.
    for (auto pair : {std::pair{hitterButton, pitcherButton}, std::pair{playerButton, teamButton}}) {
        auto* group = new QButtonGroup(bar);
        group->addButton(pair.first, 0);
        group->addButton(pair.second, 1);
        // One handler serves both pairs: the group whose button 0 is hitterButton is the
        // hitter/pitcher pair. The id passed is 0 for a pair's first button and 1 for its second.
        connect(group, &QButtonGroup::idClicked, this, [this, group](int tag) {
            if (group->button(0) == hitterButton)
                hitterPitcherAction(tag);
            else
                playerTeamAction(tag);
        });
    }

    minimumLabel = makeLabel(bar, QStringLiteral("minimumLabel"), QStringLiteral("Minimum games:"));
    minTextField = makeField(bar, QStringLiteral("minTextField"), QString(), 60);
    minTextField->setToolTip(
        QStringLiteral("Games played: a hitter needs 3.1 at-bats a game, a pitcher an inning"));
    minimumLabel->setBuddy(minTextField);
    // These start as "0" and "ABs"; viewDidLoad calls updateMinimumLabels once the page is built.
    minGamesNumberLabel = makeLabel(bar, QStringLiteral("minGamesNumberLabel"), QStringLiteral("0"));
    minGamesLabel = makeLabel(bar, QStringLiteral("minGamesLabel"), QStringLiteral("ABs"));
    minimumErrorLabel = makeErrorLabel(bar, QStringLiteral("minimumErrorLabel"));
    nameLabel = makeLabel(bar, QStringLiteral("nameLabel"), QStringLiteral("Name:"));
    nameTextField = makeField(bar, QStringLiteral("nameTextField"), QString(), 160);
    nameLabel->setBuddy(nameTextField);

    updateButton = makeButton(bar, QStringLiteral("updateButton"), QStringLiteral("Update"),
                              ReturnPresses::Yes, QStringLiteral("Rebuild the table with the choices made"));
    updateDot = makeDot(bar, QStringLiteral("updateDot"), QStringLiteral("A change waits for Update"));

    // First row: heading, season, league and team popups, then the two radio pairs; the second row
    // holds the minimum, the name and Update with its dot.
    auto* top = new QHBoxLayout;
    top->addWidget(heading);
    top->addSpacing(12);
    top->addWidget(seasonPopup);
    top->addWidget(leaguePopup);
    top->addWidget(teamPopup);
    top->addSpacing(12);
    top->addWidget(hitterButton);
    top->addWidget(pitcherButton);
    top->addSpacing(12);
    top->addWidget(playerButton);
    top->addWidget(teamButton);
    top->addStretch(1);

    auto* second = new QHBoxLayout;
    second->addWidget(minimumLabel);
    second->addWidget(minTextField);
    second->addWidget(minGamesNumberLabel);
    second->addWidget(minGamesLabel);
    second->addWidget(minimumErrorLabel);
    second->addSpacing(18);
    second->addWidget(nameLabel);
    second->addWidget(nameTextField);
    second->addStretch(1);
    second->addWidget(updateButton);
    second->addWidget(updateDot);

    // Zero margins let the bar line up with the rest of the page.
    auto* layout = new QVBoxLayout(bar);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addLayout(top);
    layout->addLayout(second);
    return bar;
}

QWidget* LeaderboardViewController::buildRangeControls() {
    auto* holder = new QWidget(this);
    rangeCheckbox = new QCheckBox(QStringLiteral("Only games in a range"), holder);
    rangeCheckbox->setObjectName(QStringLiteral("rangeCheckbox"));
    rangeBox = new QGroupBox(QStringLiteral("Range"), holder);
    rangeBox->setObjectName(QStringLiteral("rangeBox"));
    dateRadioButton = makeRadio(rangeBox, QStringLiteral("dateRadioButton"), QStringLiteral("Dates"));
    gameRadioButton = makeRadio(rangeBox, QStringLiteral("gameRadioButton"), QStringLiteral("Game numbers"));
    // Ids 1 for dates and 2 for game numbers are what rangeButtons receives.
    auto* group = new QButtonGroup(rangeBox);
    group->addButton(dateRadioButton, 1);
    group->addButton(gameRadioButton, 2);
    connect(group, &QButtonGroup::idClicked, this, &LeaderboardViewController::rangeButtons);
    startLabel = makeLabel(rangeBox, QStringLiteral("startLabel"), QStringLiteral("From"));
    endLabel = makeLabel(rangeBox, QStringLiteral("endLabel"), QStringLiteral("To"));
    dateStartDatePicker = makeDatePicker(rangeBox, QStringLiteral("dateStartDatePicker"));
    dateEndDatePicker = makeDatePicker(rangeBox, QStringLiteral("dateEndDatePicker"));
    // The defaults 1 and 9999 match startGame and endGame in Values.
    gameStartTextField = makeField(rangeBox, QStringLiteral("gameStartTextField"), QStringLiteral("1"), 80);
    gameStartTextField->setToolTip(QStringLiteral("The first game number"));
    gameEndTextField = makeField(rangeBox, QStringLiteral("gameEndTextField"), QStringLiteral("9999"), 80);
    gameEndTextField->setToolTip(QStringLiteral("The last game number"));
    gameNumberErrorLabel = makeErrorLabel(rangeBox, QStringLiteral("gameNumberErrorLabel"));

    auto* grid = new QGridLayout(rangeBox);
    grid->addWidget(dateRadioButton, 0, 1);
    grid->addWidget(gameRadioButton, 0, 2);
    grid->addWidget(startLabel, 1, 0);
    grid->addWidget(dateStartDatePicker, 1, 1);
    grid->addWidget(gameStartTextField, 1, 2);
    grid->addWidget(endLabel, 2, 0);
    grid->addWidget(dateEndDatePicker, 2, 1);
    grid->addWidget(gameEndTextField, 2, 2);
    grid->addWidget(gameNumberErrorLabel, 3, 0, 1, 3);

    auto* layout = new QVBoxLayout(holder);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(rangeCheckbox);
    layout->addWidget(rangeBox);
    return holder;
}

// Tags 1 to 23 are stored at checkboxes[tag], leaving slot 0 empty, and laid out three to a row:
// tag 1 at row 0 column 0, tag 4 at row 1 column 0, tag 23 at row 7 column 1. The boxes are made
// without text.
QGroupBox* LeaderboardViewController::buildCategories() {
    categoriesBox = new QGroupBox(QStringLiteral("Hitting Categories"), this);
    categoriesBox->setObjectName(QStringLiteral("categoriesBox"));
    auto* grid = new QGridLayout(categoriesBox);
    for (int tag = 1; tag <= 23; ++tag) {
        auto* box = new QCheckBox(categoriesBox);
        box->setObjectName(QStringLiteral("checkbox%1").arg(tag));
        // Each click passes the box's own tag to categoryButtonAction.
        connect(box, &QCheckBox::clicked, this, [this, tag] { categoryButtonAction(tag); });
        checkboxes[static_cast<size_t>(tag)] = box;
        grid->addWidget(box, (tag - 1) / 3, (tag - 1) % 3);
    }
    return categoriesBox;
}

QWidget* LeaderboardViewController::buildTable() {
    auto* holder = new QWidget(this);
    tableView = new QTableView(holder);
    tableView->setObjectName(QStringLiteral("leadersTable"));
    // The model gets its columns here from columns(), which at this point reads the default
    // m_built.
    m_model = new Model(columns(), tableView);
    tableView->setModel(m_model);
    tableView->setSelectionBehavior(QAbstractItemView::SelectRows);
    tableView->verticalHeader()->hide();
    tableView->horizontalHeader()->setSectionsClickable(true);
    // Every column fits its contents except column 0, the name, which takes the spare width; the
    // second call must follow the first to override it.
    tableView->horizontalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
    tableView->horizontalHeader()->setSectionResizeMode(0, QHeaderView::Stretch);
    connect(tableView->horizontalHeader(), &QHeaderView::sectionClicked, this,
            &LeaderboardViewController::tableViewColumnClicked);
    statusMessageLabel = makeLabel(holder, QStringLiteral("statusMessageLabel"), QString());
    progressBar = new QProgressBar(holder);
    progressBar->setObjectName(QStringLiteral("progressBar"));
    // Progress values run from 0 to 5; the status text and bar stay hidden until a load reports
    // progress.
    progressBar->setRange(0, 5);
    statusMessageLabel->hide();
    progressBar->hide();
    auto* status = new QHBoxLayout;
    status->addWidget(statusMessageLabel);
    status->addWidget(progressBar, 1);
    auto* layout = new QVBoxLayout(holder);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(tableView, 1);
    layout->addLayout(status);
    return holder;
}

void LeaderboardViewController::viewDidLoad() {
    QWidget* choices = buildChoices();
    auto* side = new QVBoxLayout;
    side->addWidget(buildRangeControls());
    side->addWidget(buildCategories());
    side->addStretch(1);
    auto* body = new QHBoxLayout;
    body->addLayout(side);
    body->addWidget(buildTable(), 1);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(choices);
    layout->addLayout(body, 1);
    // connectControls needs every widget, so it runs after all four builders.
    connectControls();

    // The chain set here runs through the popups, hitterButton and playerButton, the minimum, name
    // and Update, the range controls, the 23 boxes in tag order and then the table.
    setTabOrder(seasonPopup, leaguePopup);
    setTabOrder(leaguePopup, teamPopup);
    setTabOrder(teamPopup, hitterButton);
    setTabOrder(hitterButton, playerButton);
    setTabOrder(playerButton, minTextField);
    setTabOrder(minTextField, nameTextField);
    setTabOrder(nameTextField, updateButton);
    setTabOrder(updateButton, rangeCheckbox);
    setTabOrder(rangeCheckbox, dateRadioButton);
    setTabOrder(dateRadioButton, dateStartDatePicker);
    setTabOrder(dateStartDatePicker, dateEndDatePicker);
    setTabOrder(dateEndDatePicker, gameStartTextField);
    setTabOrder(gameStartTextField, gameEndTextField);
    QWidget* previous = gameEndTextField;
    for (int tag = 1; tag <= 23; ++tag) {
        setTabOrder(previous, checkboxes[static_cast<size_t>(tag)]);
        previous = checkboxes[static_cast<size_t>(tag)];
    }
    setTabOrder(previous, tableView);

    // The starting state has no season or team to choose and only "MLB" in a disabled league
    // popup.
    m_seasons->clear();
    leaguePopup->addItem(QStringLiteral("MLB"));
    leaguePopup->setEnabled(false);
    m_teams->clear();
    // connectControls has already run, so this reaches dateEndDatePickerAction whenever it changes
    // the date.
    dateEndDatePicker->setDate(QDate::currentDate());
    updateMinimumLabels();
    // The database is set up only when no context exists yet.
    if (!managedContext)
        myDatabase.SetupMyDatabase();
}

void LeaderboardViewController::connectControls() {
    // activated and textEdited come from the user only, so filling popups or setting field text in
    // code calls no action; dateChanged is raised by setDate too.
    connect(seasonPopup, &QComboBox::activated, this, &LeaderboardViewController::seasonPopupAction);
    connect(leaguePopup, &QComboBox::activated, this, &LeaderboardViewController::leaguePopupAction);
    connect(teamPopup, &QComboBox::activated, this, &LeaderboardViewController::teamPopupAction);
    connect(rangeCheckbox, &QCheckBox::clicked, this, &LeaderboardViewController::rangeCheckboxAction);
    connect(dateStartDatePicker, &QDateEdit::dateChanged, this,
            &LeaderboardViewController::dateStartDatePickerAction);
    connect(dateEndDatePicker, &QDateEdit::dateChanged, this,
            &LeaderboardViewController::dateEndDatePickerAction);
    for (QLineEdit* field : {minTextField, nameTextField, gameStartTextField, gameEndTextField})
        connect(field, &QLineEdit::textEdited, this, [this, field] { controlTextDidChange(field); });
    connect(updateButton, &QPushButton::clicked, this, &LeaderboardViewController::updateButtonAction);
    connect(&m_load, &BackgroundRun::progress, this, &LeaderboardViewController::showProgress);
}

std::vector<LeaderboardViewController::Model::Column> LeaderboardViewController::columns() const {
    // The kind and style the rows were built for, with that kind's categories as chosen now.
    const LeaderKind shownKind = static_cast<LeaderKind>(m_built.kind);
    // Any kind other than Hitters uses the pitching selection.
    const CategorySelection& selection = shownKind == LeaderKind::Hitters ? m_hitting : m_pitching;
    std::vector<Model::Column> list;
    // The formats are copied into the lambdas here; a later change to them shows only after the
    // columns are built again.
    const qint64 nameFormat = UDnameFormat;
    const qint64 teamNameFormat = UDteamNameFormat;
    list.push_back({leaderNameHeader(shownKind, static_cast<LeaderStyle>(m_built.style)),
                    [nameFormat, teamNameFormat](const LeaderRow& row) {
                        return leaderNameText(row, nameFormat, teamNameFormat);
                    },
                    [shownKind](const LeaderRow& a, const LeaderRow& b, bool ascending) {
                        // The name column sorts with code 0.
                        return leaderSortsBefore(a, b, shownKind, 0, ascending);
                    }});
    for (int position = 0; position < kCategoryColumns; ++position) {
        // Positions past the chosen codes get -1: with three codes, positions 0 to 2 get
        // categories and the rest blank columns.
        const int code = position < static_cast<int>(selection.codes.size())
                             ? selection.codes[static_cast<size_t>(position)]
                             : -1;
        Model::Column column;
        column.alignment = Qt::AlignRight | Qt::AlignVCenter;
        if (code < 0) {
            // A blank column has a single space as title and cells, and no sort function.
            column.title = QStringLiteral(" ");
            column.text = [](const LeaderRow&) { return QStringLiteral(" "); };
        } else {
            column.title = categoryHeader(shownKind, code);
            column.text = [shownKind, code](const LeaderRow& row) {
                return leaderCellText(row, shownKind, code);
            };
            column.sortsBefore = [shownKind, code](const LeaderRow& a, const LeaderRow& b, bool ascending) {
                return leaderSortsBefore(a, b, shownKind, code, ascending);
            };
        }
        list.push_back(std::move(column));
    }
    return list;
}
