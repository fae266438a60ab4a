// The page's controls and their layout; the lifecycle lives in TeamsViewControllerLifecycle.cpp, the
// popups and the table in TeamsViewControllerChoices.cpp, the player editing in
// TeamsViewControllerActions.cpp.
#include "TeamsViewController.h"

#include "PageControls.h"
#include "PageTable.h"
#include "UserDefaults.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// Fixed width of the right-hand editor column; the player table takes the rest of the row's width
// through its stretch factor 1 in the body layout.
constexpr int editorWidth = 360;

// Each pair is a column key and its header title. setTextCell, setMarkCell and columnOf find cells
// by these keys. playerGoesBefore treats column 1 as "pitcherID" and 2 as "activeID", the places
// they hold here, so the order of this list and those numbers go together.
const QList<QPair<QString, QString>> playerColumns = {
    {QStringLiteral("nameID"), QStringLiteral("Player")},
    {QStringLiteral("pitcherID"), QStringLiteral("Pitcher")},
    {QStringLiteral("activeID"), QStringLiteral("Active")},
};

} // namespace

// The three build methods fill the member control pointers, and connectControls and setTabOrder
// read them, so those two calls must stay after every box is built.
TeamsViewController::TeamsViewController(QWidget* parent) : Page(QStringLiteral("TeamsID"), parent) {
    QLabel* heading = makeHeading(this, QStringLiteral("TeamsHeading"), QStringLiteral("Teams"));

    playerTable = new PageTable(QStringLiteral("playerTable"), playerColumns, this);
    // Tab leaves the table rather than stepping through its cells, which would choose a player.
    playerTable->setTabKeyNavigation(false);
    // Every column first sizes to its contents, never narrower than 70 pixels. The name column is
    // then switched to Stretch so that it alone takes the spare width; the later, specific call
    // overrides the general one.
    QHeaderView* header = playerTable->horizontalHeader();
    header->setMinimumSectionSize(70);
    header->setSectionResizeMode(QHeaderView::ResizeToContents);
    header->setSectionResizeMode(playerTable->columnOf(QStringLiteral("nameID")), QHeaderView::Stretch);

    auto* editor = new QWidget(this);
    editor->setObjectName(QStringLiteral("TeamsEditor"));
    editor->setFixedWidth(editorWidth);
    auto* editorLayout = new QVBoxLayout(editor);
    editorLayout->setContentsMargins(0, 0, 0, 0);
    editorLayout->addWidget(buildSeasonAndTeamBox());
    editorLayout->addWidget(buildPlayerNameBox());
    editorLayout->addWidget(buildActionsBox());
    // Keeps the three boxes packed at the top of the column rather than spread over its height.
    editorLayout->addStretch();

    auto* body = new QHBoxLayout;
    body->setSpacing(16);
    body->addWidget(playerTable, 1);
    body->addWidget(editor);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(24, 16, 24, 16);
    layout->addWidget(heading);
    layout->addSpacing(8);
    layout->addLayout(body, 1);

    connectControls();
    setTabOrder();
}

// The object name is what tests use to find the field.
QLineEdit* TeamsViewController::makeField(const QString& outlet, const QString& placeholder) {
    auto* field = new QLineEdit(this);
    field->setObjectName(outlet);
    field->setPlaceholderText(placeholder);
    return field;
}

QGroupBox* TeamsViewController::buildSeasonAndTeamBox() {
    seasonAndTeamBox = new QGroupBox(QStringLiteral("Season and Team"), this);
    seasonAndTeamBox->setObjectName(QStringLiteral("seasonAndTeamBox"));
    // The popups are created as children of the page; the form layout below places them inside the
    // box.
    seasonPopup = new QComboBox(this);
    seasonPopup->setObjectName(QStringLiteral("seasonPopup"));
    seasonPopup->setToolTip(QStringLiteral("The season whose teams are offered"));
    teamPopup = new QComboBox(this);
    teamPopup->setObjectName(QStringLiteral("teamPopup"));
    teamPopup->setToolTip(QStringLiteral("The team whose players are listed"));
    // The choosers are held by unique_ptr members, which are destroyed before the base class
    // deletes the popups handed to them. The choice handlers ask them for the season or team at a
    // popup index.
    seasonChooser = std::make_unique<SeasonChooser>(seasonPopup);
    teamChooser = std::make_unique<TeamChooser>(teamPopup);
    auto* layout = new QFormLayout(seasonAndTeamBox);
    layout->addRow(QStringLiteral("Season:"), seasonPopup);
    layout->addRow(QStringLiteral("Team:"), teamPopup);
    return seasonAndTeamBox;
}

QGroupBox* TeamsViewController::buildPlayerNameBox() {
    playerNameBox = new QGroupBox(QStringLiteral("Player"), this);
    playerNameBox->setObjectName(QStringLiteral("playerNameBox"));
    firstNameField = makeField(QStringLiteral("firstNameField"), QStringLiteral("e.g. John"));
    lastNameField = makeField(QStringLiteral("lastNameField"), QStringLiteral("e.g. Smith"));
    firstNameErrorLabel = makeErrorLabel(this, QStringLiteral("firstNameErrorLabel"),
                                         QStringLiteral("Please enter a first name"));
    lastNameErrorLabel = makeErrorLabel(this, QStringLiteral("lastNameErrorLabel"),
                                        QStringLiteral("Please enter a last name"));
    duplicateNameLabel = makeErrorLabel(this, QStringLiteral("duplicateNameLabel"),
                                        QStringLiteral("This team already has a player with this name."));
    pitcherCheckBox = new QCheckBox(QStringLiteral("Pitcher"), this);
    pitcherCheckBox->setObjectName(QStringLiteral("pitcherCheckBox"));
    activeCheckBox = new QCheckBox(QStringLiteral("Active"), this);
    activeCheckBox->setObjectName(QStringLiteral("activeCheckBox"));

    auto* flags = new QHBoxLayout;
    flags->addWidget(pitcherCheckBox);
    flags->addWidget(activeCheckBox);
    flags->addStretch();
    auto* layout = new QFormLayout(playerNameBox);
    layout->addRow(QStringLiteral("First name:"), firstNameField);
    // Rows with an empty label put each message under the field it belongs to.
    layout->addRow(QString(), firstNameErrorLabel);
    layout->addRow(QStringLiteral("Last name:"), lastNameField);
    layout->addRow(QString(), lastNameErrorLabel);
    layout->addRow(QString(), duplicateNameLabel);
    layout->addRow(QString(), flags);
    return playerNameBox;
}

QGroupBox* TeamsViewController::buildActionsBox() {
    actionsBox = new QGroupBox(this);
    actionsBox->setObjectName(QStringLiteral("actionsBox"));
    updateButton =
        makeButton(this, QStringLiteral("updateButton"), QStringLiteral("Update"), ReturnPresses::No);
    addButton = makeButton(this, QStringLiteral("addButton"), QStringLiteral("Add"), ReturnPresses::No);
    deleteButton =
        makeButton(this, QStringLiteral("deleteButton"), QStringLiteral("Delete"), ReturnPresses::No);
    // Shown while the fields differ from what rememberPlayerFields stored. It is hidden again on
    // each new edit check and when the row choice is dropped.
    updateDot = makeDot(this, QStringLiteral("updateDot"),
                        QStringLiteral("Changed: press Update to keep the change"));

    auto* layout = new QHBoxLayout(actionsBox);
    layout->addWidget(updateDot);
    layout->addWidget(updateButton);
    layout->addWidget(addButton);
    layout->addWidget(deleteButton);
    return actionsBox;
}

void TeamsViewController::connectControls() {
    // activated: only the user's choices, not the page's own refills.
    connect(seasonPopup, &QComboBox::activated, this, &TeamsViewController::seasonPopupButton);
    connect(teamPopup, &QComboBox::activated, this, &TeamsViewController::teamPopupButton);
    // textEdited: only the user's typing marks a change, not the page filling a field.
    for (QLineEdit* field : {firstNameField, lastNameField}) {
        // The lambda passes the field as the sender; controlTextDidChange returns at once for
        // anything but a line edit.
        connect(field, &QLineEdit::textEdited, this, [this, field] { controlTextDidChange(field); });
        // The lambda reads selectedRowPlayer each time it is called, so it reflects the row chosen
        // then, not at connection.
        returnAddsOrUpdates(
            field, [this] { return selectedRowPlayer >= 0; }, updateDot, addButton, updateButton);
    }
    // clicked, unlike toggled, is not emitted by setChecked. So showPlayerInFields and
    // clearPlayerFields never mark a change.
    for (QCheckBox* box : {pitcherCheckBox, activeCheckBox})
        connect(box, &QCheckBox::clicked, this, [this, box] { CheckboxClicked(box); });
    connect(addButton, &QPushButton::clicked, this, &TeamsViewController::addButtonClicked);
    connect(updateButton, &QPushButton::clicked, this, &TeamsViewController::updateButtonClicked);
    connect(deleteButton, &QPushButton::clicked, this, &TeamsViewController::deleteButtonClicked);
    // The slot receives the row and the column. A column of 0 or more sorts the rows and reloads
    // the table.
    connect(playerTable, &PageTable::selectionDidChange, this,
            &TeamsViewController::tableViewSelectionDidChange);
}

void TeamsViewController::setTabOrder() {
    // Choose, then pick a player, then edit him.
    const QList<QWidget*> order = {seasonPopup,   teamPopup,       playerTable,    firstNameField,
                                   lastNameField, pitcherCheckBox, activeCheckBox, updateButton,
                                   addButton,     deleteButton};
    // Each call links one widget to the next, so the list order is the Tab order. Ten widgets take
    // nine calls, starting from the pair at 0 and 1.
    for (qsizetype i = 1; i < order.size(); ++i)
        QWidget::setTabOrder(order[i - 1], order[i]);
}

// ---- control operations ----

void TeamsViewController::rememberPlayerFields() {
    // The baseline that namesAreRemembered and CheckboxClicked compare against. The flags are
    // stored as 0 or 1, the same values stateOf gives.
    firstNameValue = firstNameField->text();
    lastNameValue = lastNameField->text();
    initialPitcherButtonState = pitcherCheckBox->isChecked() ? 1 : 0;
    initialActiveButtonState = activeCheckBox->isChecked() ? 1 : 0;
}

// The popups are turned off too, so callers that want them back must turn them on again, as
// finishRowAction does.
void TeamsViewController::resetTeamsPage() {
    seasonPopup->setEnabled(false);
    teamPopup->setEnabled(false);
    enablePlayerFields(false);
    firstNameErrorLabel->hide();
    lastNameErrorLabel->hide();
    duplicateNameLabel->hide();
    setActionButtons(false, false, false);
    // Update and Delete are off, so no row may stay chosen.
    dropRowChoice();
}

// Only the values are reset; the error labels and the remembered baseline stay as they were.
// Programmatic clear and setChecked emit neither textEdited nor clicked.
void TeamsViewController::clearPlayerFields() {
    firstNameField->clear();
    lastNameField->clear();
    pitcherCheckBox->setChecked(false);
    activeCheckBox->setChecked(false);
}

// The arguments are in the order Update, Add, Delete. For example, (false, true, false) leaves
// only Add on, as after choosing a team.
void TeamsViewController::setActionButtons(bool update, bool add, bool remove) {
    updateButton->setEnabled(update);
    addButton->setEnabled(add);
    deleteButton->setEnabled(remove);
}

// The element type is named because a braced list mixing QLineEdit* and QCheckBox* cannot deduce
// one common type. The action buttons are left untouched.
void TeamsViewController::enablePlayerFields(bool enabled) {
    for (QWidget* control :
         std::initializer_list<QWidget*>{firstNameField, lastNameField, pitcherCheckBox, activeCheckBox})
        control->setEnabled(enabled);
}
