// The page's controls and their layout; the page's behaviour lives in the other
// SeasonsViewController*.cpp files.
#include "SeasonsViewController.h"

#include "PageControls.h"
#include "PageTable.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabBar>
#include <QVBoxLayout>

namespace {

// The editor column's fixed width, applied in buildEditor; the tables take the rest of the row.
constexpr int editorWidth = 360;

// Each pair is a column identifier and its header title. The identifiers are what columnOf and
// addHeaderTips find columns by.
const QList<QPair<QString, QString>> seasonColumns = {
    {QStringLiteral("nameID"), QStringLiteral("Season")},
    {QStringLiteral("alID"), QStringLiteral("AL")},
    {QStringLiteral("nlID"), QStringLiteral("NL")},
    {QStringLiteral("negroID"), QStringLiteral("Negro")},
    {QStringLiteral("eastID"), QStringLiteral("East")},
    {QStringLiteral("centralID"), QStringLiteral("Central")},
    {QStringLiteral("westID"), QStringLiteral("West")},
    {QStringLiteral("wcID"), QStringLiteral("WC")},
    {QStringLiteral("gmsID"), QStringLiteral("Games")},
    {QStringLiteral("wctID"), QStringLiteral("WC Teams")},
    {QStringLiteral("scheduleID"), QStringLiteral("Schedule")},
};

// Tips only for the shortened or less plain headers; the seasons columns not listed here get no
// tip.
const QList<QPair<QString, QString>> seasonColumnTips = {
    {QStringLiteral("wcID"), QStringLiteral("Wild card")},
    {QStringLiteral("gmsID"), QStringLiteral("Games in the season")},
    {QStringLiteral("wctID"), QStringLiteral("Wild-card teams")},
    {QStringLiteral("scheduleID"), QStringLiteral("The schedule file imported for the season")},
};

// The teams table uses the first seven identifiers of the seasons table, with "Team" as the first
// title, and gets no header tips.
const QList<QPair<QString, QString>> teamColumns = {
    {QStringLiteral("nameID"), QStringLiteral("Team")},
    {QStringLiteral("alID"), QStringLiteral("AL")},
    {QStringLiteral("nlID"), QStringLiteral("NL")},
    {QStringLiteral("negroID"), QStringLiteral("Negro")},
    {QStringLiteral("eastID"), QStringLiteral("East")},
    {QStringLiteral("centralID"), QStringLiteral("Central")},
    {QStringLiteral("westID"), QStringLiteral("West")},
};

// Every column fits its contents and the last takes the room left over; when the room is short the
// table scrolls sideways rather than cutting texts.
void fitColumns(PageTable* table) {
    QHeaderView* header = table->horizontalHeader();
    // A floor of 40 for every section, however short its contents.
    header->setMinimumSectionSize(40);
    header->setSectionResizeMode(QHeaderView::ResizeToContents);
    header->setStretchLastSection(true);
}

void addHeaderTips(PageTable* table, const QList<QPair<QString, QString>>& tips) {
    // A column whose header item is missing is skipped rather than dereferenced.
    for (const auto& [identifier, tip] : tips)
        if (QTableWidgetItem* header = table->horizontalHeaderItem(table->columnOf(identifier)))
            header->setToolTip(tip);
}

} // namespace

SeasonsViewController::SeasonsViewController(QWidget* parent) : Page(QStringLiteral("SeasonsID"), parent) {
    // The three builders run before the layouts, because each one sets the member pointers that
    // the later steps use. connectControls and setTabOrder come last, since they read every one of
    // those members.
    QLabel* heading = makeHeading(this, QStringLiteral("SeasonsHeading"), QStringLiteral("Seasons"));

    QWidget* segmentBar = buildSegmentBar();
    QWidget* tables = buildTables();
    QWidget* editor = buildEditor();

    auto* top = new QHBoxLayout;
    top->addWidget(heading);
    top->addSpacing(24);
    top->addWidget(segmentBar);
    top->addStretch();

    auto* body = new QHBoxLayout;
    body->setSpacing(16);
    // Stretch 1 gives the tables all the spare width; the editor keeps its fixed width.
    body->addWidget(tables, 1);
    body->addWidget(editor);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(24, 16, 24, 16);
    layout->addLayout(top);
    layout->addSpacing(8);
    layout->addLayout(body, 1);

    connectControls();
    setTabOrder();
}

QWidget* SeasonsViewController::buildSegmentBar() {
    segmentedControl = new QTabBar(this);
    segmentedControl->setObjectName(QStringLiteral("segmentedControl"));
    // Tab 0 is Season and tab 1 is Team; currentChanged hands handleSegmentedControl that index.
    segmentedControl->addTab(QStringLiteral("Season"));
    segmentedControl->addTab(QStringLiteral("Team"));
    segmentedControl->setExpanding(false);
    segmentedControl->setDrawBase(false);
    // StrongFocus lets the bar take the focus both by Tab and by click, so it can start the tab
    // order.
    segmentedControl->setFocusPolicy(Qt::StrongFocus);
    segmentedControl->setToolTip(QStringLiteral("Seasons, or the teams of one season"));
    return segmentedControl;
}

QWidget* SeasonsViewController::buildTables() {
    auto* holder = new QWidget(this);
    // Both tables share the holder's column. The teams table starts hidden, so only the seasons
    // table shows at first.
    seasonsTableView = new PageTable(QStringLiteral("SeasonsTable"), seasonColumns, holder);
    fitColumns(seasonsTableView);
    addHeaderTips(seasonsTableView, seasonColumnTips);
    leaguesTableView = new PageTable(QStringLiteral("LeagueTable"), teamColumns, holder);
    fitColumns(leaguesTableView);
    // The team names take the room; the six marks keep theirs.
    leaguesTableView->horizontalHeader()->setStretchLastSection(false);
    leaguesTableView->horizontalHeader()->setSectionResizeMode(
        leaguesTableView->columnOf(QStringLiteral("nameID")), QHeaderView::Stretch);
    auto* layout = new QVBoxLayout(holder);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(seasonsTableView);
    layout->addWidget(leaguesTableView);
    leaguesTableView->hide();
    return holder;
}

QWidget* SeasonsViewController::buildEditor() {
    auto* editor = new QWidget(this);
    editor->setObjectName(QStringLiteral("SeasonsEditor"));
    // The fixed width keeps the editor the same size whichever boxes are shown or hidden.
    editor->setFixedWidth(editorWidth);
    auto* layout = new QVBoxLayout(editor);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(buildSeasonNameBox());
    layout->addWidget(buildTeamNameBox());
    // One name error label, placed under both the season box and the team box.
    nameBoxErrorLabel =
        makeErrorLabel(this, QStringLiteral("nameBoxErrorLabel"), QStringLiteral("Please enter a Name"));
    layout->addWidget(nameBoxErrorLabel);
    layout->addWidget(buildGroupingsBox());
    layout->addWidget(buildWildCardBox());
    layout->addWidget(buildScheduleInputBox());
    layout->addWidget(buildActionsBox());
    layout->addStretch();
    return editor;
}

QLineEdit* SeasonsViewController::makeField(const QString& outlet, const QString& placeholder) {
    // Every text field of the editor is made here with its object name and its placeholder hint.
    auto* field = new QLineEdit(this);
    field->setObjectName(outlet);
    field->setPlaceholderText(placeholder);
    field->setClearButtonEnabled(false);
    return field;
}

QCheckBox* SeasonsViewController::makeGroupingButton(const QString& outlet, const QString& title) {
    auto* button = new QCheckBox(title, this);
    button->setObjectName(outlet);
    return button;
}

QGroupBox* SeasonsViewController::buildSeasonNameBox() {
    seasonNameBox = new QGroupBox(QStringLiteral("Season"), this);
    seasonNameBox->setObjectName(QStringLiteral("seasonNameBox"));
    seasonNameField = makeField(QStringLiteral("seasonNameField"), QStringLiteral("Season name, e.g. 1927"));
    copySeasonPopupMenu = new QComboBox(this);
    copySeasonPopupMenu->setObjectName(QStringLiteral("copySeasonPopupMenu"));
    copySeasonPopupMenu->setToolTip(QStringLiteral("Create the new season as a copy of this season"));
    // The copy popup is wrapped by its own chooser, whose placeholder at index 0 reads "Copy
    // Season" instead of "Season".
    copySeasonChooser = std::make_unique<SeasonChooser>(copySeasonPopupMenu, QStringLiteral("Copy Season"));
    copyTeamsButton = new QCheckBox(QStringLiteral("Copy its teams"), this);
    copyTeamsButton->setObjectName(QStringLiteral("copyTeamsButton"));
    // Copying teams starts checked, so the players box starts enabled; connectControls keeps the
    // two in step.
    copyTeamsButton->setChecked(true);
    copyPlayersButton = new QCheckBox(QStringLiteral("and their players"), this);
    copyPlayersButton->setObjectName(QStringLiteral("copyPlayersButton"));

    auto* layout = new QFormLayout(seasonNameBox);
    layout->addRow(QStringLiteral("Name:"), seasonNameField);
    layout->addRow(QStringLiteral("Copy of:"), copySeasonPopupMenu);
    auto* copyRow = new QHBoxLayout;
    copyRow->addWidget(copyTeamsButton);
    copyRow->addWidget(copyPlayersButton);
    copyRow->addStretch();
    layout->addRow(QString(), copyRow);
    return seasonNameBox;
}

QGroupBox* SeasonsViewController::buildTeamNameBox() {
    teamNameBox = new QGroupBox(QStringLiteral("Team"), this);
    teamNameBox->setObjectName(QStringLiteral("teamNameBox"));
    seasonPopupMenu = new QComboBox(this);
    seasonPopupMenu->setObjectName(QStringLiteral("seasonPopupMenu"));
    seasonPopupMenu->setToolTip(QStringLiteral("The season whose teams are listed"));
    // The team box's season popup uses the chooser's default placeholder, "Season".
    seasonChooser = std::make_unique<SeasonChooser>(seasonPopupMenu);
    teamCityField = makeField(QStringLiteral("teamCityField"), QStringLiteral("e.g. New York"));
    teamNameField = makeField(QStringLiteral("teamNameField"), QStringLiteral("e.g. Yankees"));
    teamAbbrField = makeField(QStringLiteral("teamAbbrField"), QStringLiteral("e.g. NYY"));
    teamStadiumField = makeField(QStringLiteral("teamStadiumField"), QStringLiteral("optional"));

    auto* layout = new QFormLayout(teamNameBox);
    layout->addRow(QStringLiteral("Season:"), seasonPopupMenu);
    layout->addRow(QStringLiteral("City:"), teamCityField);
    layout->addRow(QStringLiteral("Name:"), teamNameField);
    layout->addRow(QStringLiteral("Abbreviation:"), teamAbbrField);
    layout->addRow(QStringLiteral("Stadium:"), teamStadiumField);
    return teamNameBox;
}

QGroupBox* SeasonsViewController::buildGroupingsBox() {
    groupingsBox = new QGroupBox(QStringLiteral("Leagues and Divisions"), this);
    groupingsBox->setObjectName(QStringLiteral("groupingsBox"));
    // The league and division marks are check boxes. Their clicks reach handleLeagueRadioButtons
    // and handleDivisionRadioButtons with the box that was clicked.
    ALButton = makeGroupingButton(QStringLiteral("ALButton"), QStringLiteral("AL"));
    NLButton = makeGroupingButton(QStringLiteral("NLButton"), QStringLiteral("NL"));
    NegroButton = makeGroupingButton(QStringLiteral("NegroButton"), QStringLiteral("Negro"));
    eastButton = makeGroupingButton(QStringLiteral("eastButton"), QStringLiteral("East"));
    centralButton = makeGroupingButton(QStringLiteral("centralButton"), QStringLiteral("Central"));
    westButton = makeGroupingButton(QStringLiteral("westButton"), QStringLiteral("West"));
    groupingsBoxErrorLabel = makeErrorLabel(this, QStringLiteral("groupingsBoxErrorLabel"));

    auto* layout = new QGridLayout(groupingsBox);
    layout->addWidget(new QLabel(QStringLiteral("Leagues:"), groupingsBox), 0, 0);
    layout->addWidget(ALButton, 0, 1);
    layout->addWidget(NLButton, 0, 2);
    layout->addWidget(NegroButton, 0, 3);
    layout->addWidget(new QLabel(QStringLiteral("Divisions:"), groupingsBox), 1, 0);
    layout->addWidget(eastButton, 1, 1);
    layout->addWidget(centralButton, 1, 2);
    layout->addWidget(westButton, 1, 3);
    // The error label spans all four columns under the two rows of marks.
    layout->addWidget(groupingsBoxErrorLabel, 2, 0, 1, 4);
    // The empty fifth column takes the spare width, so the marks stay packed to the left.
    layout->setColumnStretch(4, 1);
    return groupingsBox;
}

QGroupBox* SeasonsViewController::buildWildCardBox() {
    wcBox = new QGroupBox(QStringLiteral("Games and Wild Card"), this);
    wcBox->setObjectName(QStringLiteral("wcBox"));
    gamesInSeasonLabel = new QLabel(QStringLiteral("Games in season:"), this);
    gamesInSeasonLabel->setObjectName(QStringLiteral("gamesInSeasonLabel"));
    gamesInSeasonField = makeField(QStringLiteral("gamesInSeasonField"), QStringLiteral("e.g. 162"));
    gamesInSeasonLabel->setBuddy(gamesInSeasonField);
    wildCardButtonState = new QCheckBox(QStringLiteral("Wild card"), this);
    wildCardButtonState->setObjectName(QStringLiteral("wildCardButtonState"));
    wildCardTeamsLabel = new QLabel(QStringLiteral("Wild-card teams:"), this);
    wildCardTeamsLabel->setObjectName(QStringLiteral("wildCardTeamsLabel"));
    wildCardTeamsField = makeField(QStringLiteral("wildCardTeamsField"), QStringLiteral("e.g. 2"));
    wildCardTeamsLabel->setBuddy(wildCardTeamsField);

    auto* layout = new QGridLayout(wcBox);
    layout->addWidget(gamesInSeasonLabel, 0, 0);
    layout->addWidget(gamesInSeasonField, 0, 1);
    layout->addWidget(wildCardButtonState, 1, 0, 1, 2);
    layout->addWidget(wildCardTeamsLabel, 2, 0);
    layout->addWidget(wildCardTeamsField, 2, 1);
    seasonNumbersErrorLabel = makeErrorLabel(wcBox, QStringLiteral("seasonNumbersErrorLabel"));
    layout->addWidget(seasonNumbersErrorLabel, 3, 0, 1, 2);
    layout->setColumnStretch(1, 1);
    return wcBox;
}

QGroupBox* SeasonsViewController::buildScheduleInputBox() {
    scheduleInputBox = new QGroupBox(QStringLiteral("Schedule"), this);
    scheduleInputBox->setObjectName(QStringLiteral("scheduleInputBox"));
    fileSelectionButton = makeButton(this, QStringLiteral("fileSelectionButton"),
                                     QStringLiteral("Choose Schedule File…"), ReturnPresses::No);
    filenameTextField = makeField(QStringLiteral("filenameTextField"), QStringLiteral("No schedule file"));
    // Read-only, so the file name is only shown and never typed. It is also left out of the fields
    // whose textEdited marks a change.
    filenameTextField->setReadOnly(true);
    auto* note =
        new QLabel(QStringLiteral("The file's games are imported when you update the season."), this);
    note->setWordWrap(true);

    auto* layout = new QVBoxLayout(scheduleInputBox);
    auto* row = new QHBoxLayout;
    row->addWidget(fileSelectionButton);
    row->addWidget(filenameTextField, 1);
    layout->addLayout(row);
    layout->addWidget(note);
    // The schedule box starts hidden.
    scheduleInputBox->hide();
    return scheduleInputBox;
}

QGroupBox* SeasonsViewController::buildActionsBox() {
    actionsBox = new QGroupBox(this);
    actionsBox->setObjectName(QStringLiteral("actionsBox"));
    updateButtonState = makeButton(this, QStringLiteral("updateButtonState"), QStringLiteral("Update Season"),
                                   ReturnPresses::No);
    addButtonState =
        makeButton(this, QStringLiteral("addButtonState"), QStringLiteral("Add Season"), ReturnPresses::No);
    deleteButtonState = makeButton(this, QStringLiteral("deleteButtonState"), QStringLiteral("Delete Season"),
                                   ReturnPresses::No);
    // The dot's tip tells the user an edit is waiting for Update.
    updateDot = makeDot(this, QStringLiteral("updateDot"),
                        QStringLiteral("Changed: press Update to keep the change"));

    auto* layout = new QHBoxLayout(actionsBox);
    // The dot sits just left of the Update button it refers to.
    layout->addWidget(updateDot);
    layout->addWidget(updateButtonState);
    layout->addWidget(addButtonState);
    layout->addWidget(deleteButtonState);
    return actionsBox;
}

void SeasonsViewController::connectControls() {
    connect(segmentedControl, &QTabBar::currentChanged, this, &SeasonsViewController::handleSegmentedControl);
    connect(addButtonState, &QPushButton::clicked, this, &SeasonsViewController::handleAddButton);
    connect(updateButtonState, &QPushButton::clicked, this, &SeasonsViewController::handleUpdateButton);
    connect(deleteButtonState, &QPushButton::clicked, this, &SeasonsViewController::handleDeleteButton);
    // activated: only the user's choices, not the page's own refills.
    connect(copySeasonPopupMenu, &QComboBox::activated, this, &SeasonsViewController::handleCopySeasonPopup);
    connect(seasonPopupMenu, &QComboBox::activated, this, &SeasonsViewController::handleSeasonPopup);
    // clicked, unlike toggled, fires for the user's clicks and not for setChecked, so the page
    // setting the box does not run the handler.
    connect(wildCardButtonState, &QCheckBox::clicked, this, &SeasonsViewController::handleWildCardCheckbox);
    connect(fileSelectionButton, &QPushButton::clicked, this,
            &SeasonsViewController::handleScheduleInputButton);
    // toggled fires on every change, including the page's own setChecked, so the players box
    // always follows the teams box. The next line sets the starting state, because connecting
    // emits nothing.
    connect(copyTeamsButton, &QCheckBox::toggled, copyPlayersButton, &QCheckBox::setEnabled);
    copyPlayersButton->setEnabled(copyTeamsButton->isChecked());
    // Each lambda captures its own box, so one handler serves all three leagues and knows which
    // was clicked.
    for (QCheckBox* league : {ALButton, NLButton, NegroButton})
        connect(league, &QCheckBox::clicked, this, [this, league] { handleLeagueRadioButtons(league); });
    for (QCheckBox* division : {eastButton, centralButton, westButton})
        connect(division, &QCheckBox::clicked, this,
                [this, division] { handleDivisionRadioButtons(division); });
    // textEdited: only the user's typing marks a change, not the page filling a field.
    for (QLineEdit* field : {seasonNameField, teamNameField, teamCityField, teamAbbrField, teamStadiumField,
                             gamesInSeasonField, wildCardTeamsField})
        connect(field, &QLineEdit::textEdited, this, [this, field] { controlTextDidChange(field); });
    // The lambda reads selectedRowSeason each time it runs, so the answer reflects the selection
    // at that moment, not at connection.
    returnAddsOrUpdates(
        seasonNameField, [this] { return selectedRowSeason >= 0; }, updateDot, addButtonState,
        updateButtonState);
    returnAddsOrUpdates(
        teamNameField, [this] { return selectedRowTeam >= 0; }, updateDot, addButtonState, updateButtonState);
    // Both tables report to one handler, which gets the table along with the newly selected row
    // and column.
    for (PageTable* table : {seasonsTableView, leaguesTableView})
        connect(table, &PageTable::selectionDidChange, this,
                [this, table](int row, int column) { tableViewSelectionDidChange(table, row, column); });
}

void SeasonsViewController::setTabOrder() {
    // Reading order: the segments, the table on the left, then the editor top to bottom.
    const QList<QWidget*> order = {
        segmentedControl,   seasonsTableView,    leaguesTableView,  seasonNameField,    copySeasonPopupMenu,
        copyTeamsButton,    copyPlayersButton,   seasonPopupMenu,   teamCityField,      teamNameField,
        teamAbbrField,      teamStadiumField,    ALButton,          NLButton,           NegroButton,
        eastButton,         centralButton,       westButton,        gamesInSeasonField, wildCardButtonState,
        wildCardTeamsField, fileSelectionButton, filenameTextField, updateButtonState,  addButtonState,
        deleteButtonState};
    // Starting at 1 links each widget after the one before it, so the 26 widgets give 25 links,
    // from the segment bar to the Delete button.
    for (qsizetype i = 1; i < order.size(); ++i)
        QWidget::setTabOrder(order[i - 1], order[i]);
}
