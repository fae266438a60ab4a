// The page's controls, their layout and connections; the behaviour lives in the other
// GamesViewController*.cpp files.
#include "GamesViewController.h"

#include "GameDate.h"
#include "LineForm.h"
#include "PageControls.h"
#include "PageTable.h"

#include <QAbstractItemView>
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
#include <QLocale>
#include <QPushButton>
#include <QRadioButton>
#include <QSplitter>
#include <QStyle>
#include <QTableView>
#include <QVBoxLayout>

namespace {

// Form fields, labels and totals share one column width, so each total sits under its field.
constexpr int kFieldWidth = 44;

// Builds a caption aligned to the right, so each caption's text ends against the control it names
// in the next grid column.
QLabel* caption(QWidget* parent, const QString& text) {
    auto* label = new QLabel(text, parent);
    label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    return label;
}

// The boxes in the order they stand on the page: the checks of lines, then of games, then the totals.
constexpr GameCheck kBoxOrder[] = {GameCheck::Opponent,       GameCheck::Hitting, GameCheck::Pitching,
                                   GameCheck::Game,           GameCheck::Tie,     GameCheck::GameRuns,
                                   GameCheck::GameHits,       GameCheck::GameHR,  GameCheck::GameWalks,
                                   GameCheck::GameStrikeouts, GameCheck::GameHBP};

// Gives the object name of a check's box, which is the name tests use to find that box.
QString checkBoxOutlet(GameCheck check) {
    // The table is indexed by the check's enumerator value, not by where the box stands on the
    // page. Its entries follow GameCheck's declaration order, which differs from kBoxOrder, so a
    // new check needs its name at its enumerator's index.
    static const char* const outlets[kGameCheckCount] = {
        "hittingCheckbox",  "pitchingCheckbox",     "gameCheckbox",           "gameHBPCheckbox",
        "gameHRCheckbox",   "gameWalksCheckbox",    "gameStrikeoutsCheckbox", "gameHitsCheckbox",
        "gameRunsCheckbox", "gameOpponentCheckbox", "gameTieCheckbox"};
    // The cast turns the check into its position in the table. The table has exactly
    // kGameCheckCount entries, so every check has a name.
    return QString::fromLatin1(outlets[static_cast<size_t>(check)]);
}

// Index i is the decision box that gets tag i + 1. The tag chooses the box's handler in
// connectControls, so these names and kDecisionTips must stay in step. For example,
// "blownSaveCheckbox" at index 4 gets tag 5 and goes to HoldSaveCheckboxes.
const char* const kDecisionOutlets[8] = {"winCheckbox",          "lossCheckbox",      "holdCheckbox",
                                         "saveCheckbox",         "blownSaveCheckbox", "gameStartedCheckbox",
                                         "completeGameCheckbox", "shutoutCheckbox"};
const char* const kDecisionTips[8] = {"Win",        "Loss",         "Hold",          "Save",
                                      "Blown save", "Game started", "Complete game", "Shutout"};

// The list of a popup opens as wide as its longest item, whatever the width the popup has on the page:
// a player's long name is read whole before it is chosen.
void fitListToLongestItem(QComboBox* popup) {
    // Measures every item in the list view's own font and sets only the list's minimum width. The
    // popup keeps whatever width the layout gives it on the page.
    const auto fit = [popup] {
        const QFontMetrics metrics(popup->view()->font());
        int widest = 0;
        for (int item = 0; item < popup->count(); ++item)
            widest = std::max(widest, metrics.horizontalAdvance(popup->itemText(item)));
        // The room beyond the widest text is the frame on both sides, a scroll bar's width in case
        // the list scrolls, and a fixed margin of 24 pixels. With a 1-pixel frame and a 16-pixel
        // scroll bar that is 2 + 16 + 24 = 42.
        const int room = 2 * popup->view()->frameWidth() +
                         popup->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, popup) + 24;
        popup->view()->setMinimumWidth(widest + room);
    };
    QAbstractItemModel* items = popup->model();
    // Every change to the items refits the list, so a popup filled after this call still opens
    // wide enough. With the popup as context, the connections end when the popup is destroyed.
    QObject::connect(items, &QAbstractItemModel::rowsInserted, popup, fit);
    QObject::connect(items, &QAbstractItemModel::rowsRemoved, popup, fit);
    QObject::connect(items, &QAbstractItemModel::modelReset, popup, fit);
    QObject::connect(items, &QAbstractItemModel::dataChanged, popup, fit);
    // This first fit covers the items already present when the function is called.
    fit();
}

} // namespace

// The parts are built first, then the choosers over the popups those parts made, then the
// connections and the tab order. Each of these steps needs the widgets made before it.
GamesViewController::GamesViewController(QWidget* parent)
    : Page(QStringLiteral("EditGamesID"), parent), checkRun(new BackgroundRun(this)) {
    // The heading is made first but only added to the layout further down, above the choices.
    QLabel* heading = makeHeading(this, QStringLiteral("EditGamesHeading"), QStringLiteral("Edit Games"));

    // The lines over the checks: side by side neither the line tables' many columns nor a finding's
    // message would fit a window of the default size. The user moves the split; the lines start with the
    // larger part.
    auto* middle = new QSplitter(Qt::Vertical, this);
    middle->setObjectName(QStringLiteral("linesChecksSplitter"));
    // No pane can be dragged shut, so neither the line tables nor the checks can vanish from the
    // window.
    middle->setChildrenCollapsible(false);
    middle->addWidget(buildLineTables());
    middle->addWidget(buildChecks());
    // Stretch factors 3 and 2 share the splitter's room three fifths to the lines and two fifths
    // to the checks.
    middle->setStretchFactor(0, 3);
    middle->setStretchFactor(1, 2);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(24, 16, 24, 16);
    layout->addWidget(heading);
    layout->addWidget(buildChoices());
    // Only the splitter takes the spare height; the heading, the choices and the form keep their
    // natural heights.
    layout->addWidget(middle, 1);
    layout->addWidget(buildForm());

    // The choosers wrap popups created in buildChoices and buildForm, so they can only be made
    // once both have run.
    seasonChooser = std::make_unique<SeasonChooser>(seasonPopup);
    teamChooser = std::make_unique<TeamChooser>(teamPopup);
    opponentChooser = std::make_unique<TeamChooser>(opponentPopup, QStringLiteral("Opponent"));
    playerChooser = std::make_unique<PopupChoice<Player>>(playerPopup, QStringLiteral("Player"));

    // The connections read each table's selection model and every box, so they must follow the
    // building. makeLoads also runs inside connectControls.
    connectControls();
    setTabOrder();
}

GamesViewController::~GamesViewController() = default;

// ---- building blocks ----

QWidget* GamesViewController::buildChoices() {
    auto* box = new QGroupBox(QStringLiteral("Lines"), this);
    box->setObjectName(QStringLiteral("linesBox"));
    seasonPopup = makePopup(this, QStringLiteral("seasonPopup"), QStringLiteral("Season"));
    seasonPopup->setToolTip(QStringLiteral("The season whose lines and games you check"));
    teamPopup = makePopup(this, QStringLiteral("teamPopup"), QStringLiteral("Team"));
    teamPopup->setToolTip(QStringLiteral("The team whose lines you edit"));
    playerPopup = makePopup(this, QStringLiteral("playerPopup"), QStringLiteral("Player"));
    playerPopup->setToolTip(QStringLiteral("List every line of one player"));
    // Only the player popup gets a list wider than itself, because player names are the longest
    // items these popups hold.
    fitListToLongestItem(playerPopup);
    gameNumberPopup = makePopup(this, QStringLiteral("gameNumberPopup"), QStringLiteral("Game Number"));
    gameNumberPopup->setToolTip(QStringLiteral("List the team's lines of one game"));
    gameDatePopup = makePopup(this, QStringLiteral("gameDatePopup"), QStringLiteral("Game Date"));
    gameDatePopup->setToolTip(QStringLiteral("List the team's lines of one day"));
    pickASeasonDot = makeDot(this, QStringLiteral("pickASeasonDot"), QStringLiteral("Choose a season"));
    pickATeamDot = makeDot(this, QStringLiteral("pickATeamDot"), QStringLiteral("Choose a team"));
    pickAPlayerDot = makeDot(this, QStringLiteral("pickAPlayerDot"), QStringLiteral("Choose a player"));
    pickAGameNumberDot =
        makeDot(this, QStringLiteral("pickAGameNumberDot"), QStringLiteral("Or a game number"));
    pickADateDot = makeDot(this, QStringLiteral("pickADateDot"), QStringLiteral("Or a date"));

    hittingButton = new QRadioButton(QStringLiteral("Hitting"), this);
    hittingButton->setObjectName(QStringLiteral("hittingButton"));
    // Hitting starts checked, which matches the page's initial hittingOrPitching of "Hitting".
    hittingButton->setChecked(true);
    pitchingButton = new QRadioButton(QStringLiteral("Pitching"), this);
    pitchingButton->setObjectName(QStringLiteral("pitchingButton"));
    hitterPitcherControl = new QButtonGroup(this);
    hitterPitcherControl->setObjectName(QStringLiteral("hitterPitcherControl"));
    // The ids 0 and 1 are the segment that PitcherHitterSegmentedControl receives through
    // idClicked.
    hitterPitcherControl->addButton(hittingButton, 0);
    hitterPitcherControl->addButton(pitchingButton, 1);
    includePitchersCheckBox =
        makeCheckBox(this, QStringLiteral("includePitchersCheckBox"), QStringLiteral("Include pitchers"));
    includeInactivePlayersCheckBox = makeCheckBox(this, QStringLiteral("includeInactivePlayersCheckBox"),
                                                  QStringLiteral("Include inactive players"));
    loadProgressLabel = makeLabel(this, QStringLiteral("loadProgressLabel"));
    // The label stays hidden until a load shows its progress here.
    loadProgressLabel->hide();

    // The grid has two rows of six columns: captions in columns 0 and 2, popups with their dots in
    // columns 1, 3 and 4, and the mode and inclusion controls in column 5. The date popup shares
    // the "Game:" caption with the number popup.
    auto* layout = new QGridLayout(box);
    layout->setHorizontalSpacing(8);
    layout->addWidget(caption(box, QStringLiteral("Season:")), 0, 0);
    layout->addLayout(rowOf({seasonPopup, pickASeasonDot}), 0, 1);
    layout->addWidget(caption(box, QStringLiteral("Team:")), 0, 2);
    layout->addLayout(rowOf({teamPopup, pickATeamDot}), 0, 3);
    layout->addWidget(loadProgressLabel, 0, 4);
    layout->addLayout(rowOf({hittingButton, pitchingButton}, true), 0, 5);
    layout->addWidget(caption(box, QStringLiteral("Player:")), 1, 0);
    layout->addLayout(rowOf({playerPopup, pickAPlayerDot}), 1, 1);
    layout->addWidget(caption(box, QStringLiteral("Game:")), 1, 2);
    layout->addLayout(rowOf({gameNumberPopup, pickAGameNumberDot}), 1, 3);
    layout->addLayout(rowOf({gameDatePopup, pickADateDot}), 1, 4);
    layout->addLayout(rowOf({includePitchersCheckBox, includeInactivePlayersCheckBox}, true), 1, 5);
    // Only the columns holding controls stretch, so the caption columns keep their width.
    layout->setColumnStretch(1, 2);
    layout->setColumnStretch(3, 2);
    layout->setColumnStretch(4, 2);
    layout->setColumnStretch(5, 3);
    return box;
}

// Builds one table over a model the page owns. Extended selection lets several rows be chosen
// together for the form that edits several lines.
QTableView* GamesViewController::makeTable(const QString& identifier, QAbstractItemModel* model) {
    auto* table = new QTableView(this);
    table->setObjectName(identifier);
    table->setModel(model);
    // The titles are never bold here (the findings show their order with the header's arrow), so the
    // count columns stay as narrow as their titles and numbers.
    setUpGamesTable(table, QAbstractItemView::ExtendedSelection, 16, QString(), TitleRoom::AsShown);
    // Widths from the titles and the widest texts a column usually holds; the rows shown widen them.
    QHeaderView* header = table->horizontalHeader();
    // Each column starts at the width of a sample text it usually holds: two digits for counts,
    // four digits for a game number, a formatted sample date, a team name, or a check name. The
    // match goes by the exact title text, so a renamed title falls back to the two-digit width.
    for (int column = 0; column < model->columnCount(); ++column) {
        const QString title = model->headerData(column, Qt::Horizontal, Qt::DisplayRole).toString();
        QString widest = QStringLiteral("00");
        if (title == QLatin1String("Date"))
            widest = formatGameDate(storedInstantOfDay(QDate(2000, 9, 30)));
        else if (title == QLatin1String("Opponent") || title == QLatin1String("Player"))
            widest = QStringLiteral("Harbor City Gulls");
        else if (title == QLatin1String("Name") || title == QLatin1String("Type"))
            widest = QStringLiteral("Game Strikeouts");
        else if (title == QLatin1String("G") || title == QLatin1String("Game"))
            widest = QStringLiteral("0000");
        header->resizeSection(column, columnWidthFor(table, widest));
    }
    // Once these starting widths are set, the rows already present can only widen the columns.
    fitColumnsToRows(table, TitleRoom::AsShown);
    return table;
}

QWidget* GamesViewController::buildLineTables() {
    // Each kind of line has two models: a player's table with the running rate, and a
    // game-number-or-date table that names whose line each row is.
    hittingPlayerModel = new HittingLineModel(hittingLineColumns(LineTable::OfPlayer), this);
    hittingNumberDateModel = new HittingLineModel(hittingLineColumns(LineTable::OfNumberOrDate), this);
    pitchingPlayerModel = new PitchingLineModel(pitchingLineColumns(LineTable::OfPlayer), this);
    pitchingNumberDateModel = new PitchingLineModel(pitchingLineColumns(LineTable::OfNumberOrDate), this);
    hitterTableView = makeTable(QStringLiteral("hGamesTable"), hittingPlayerModel);
    gameNumberDateHitterTableView = makeTable(QStringLiteral("hNumberDateTable"), hittingNumberDateModel);
    pitcherTableView = makeTable(QStringLiteral("pGamesTable"), pitchingPlayerModel);
    gameNumberDatePitcherTableView = makeTable(QStringLiteral("pNumberDateTable"), pitchingNumberDateModel);
    auto* holder = new QWidget(this);
    auto* layout = new QVBoxLayout(holder);
    layout->setContentsMargins(0, 0, 0, 0);
    // Adding the tables in this order stacks them in one place, with only one shown at a time.
    for (QTableView* table :
         {hitterTableView, gameNumberDateHitterTableView, pitcherTableView, gameNumberDatePitcherTableView})
        layout->addWidget(table);
    // Only the player's hitting table shows at first, which matches hitting mode and the initial
    // showWhichTable of "Player". The other three wait hidden.
    gameNumberDateHitterTableView->hide();
    pitcherTableView->hide();
    gameNumberDatePitcherTableView->hide();
    return holder;
}

QWidget* GamesViewController::buildChecks() {
    auto* box = new QGroupBox(QStringLiteral("Checks"), this);
    box->setObjectName(QStringLiteral("checksBox"));
    auto* boxes = new QGridLayout;
    boxes->setHorizontalSpacing(12);
    boxes->setVerticalSpacing(2);
    int position = 0;
    // The boxes fill columns of six, top to bottom. Position p goes to row p % 6 and column p / 6.
    for (GameCheck check : kBoxOrder) {
        QCheckBox* created = makeCheckBox(this, checkBoxOutlet(check), plainCheckTitle(check));
        checkBoxes[static_cast<size_t>(check)] = created;
        // With eleven boxes, positions 0 to 5 fill column 0 (Opponent through GameRuns). Positions
        // 6 to 10 go to rows 0 to 4 of column 1 (GameHits through GameHBP).
        boxes->addWidget(created, position % 6, position / 6);
        ++position;
    }
    redrawButton = makeButton(this, QStringLiteral("redrawButton"), QStringLiteral("Redraw"),
                              ReturnPresses::Yes, QStringLiteral("Run the checks that are ticked"));
    redrawDot =
        makeDot(this, QStringLiteral("redrawDot"), QStringLiteral("The checks have changed: press Redraw"));
    // Row 5 of column 1 is the one cell the eleven boxes leave free, so Redraw and its dot sit
    // under the last box.
    boxes->addLayout(rowOf({redrawButton, redrawDot}, true), 5, 1);
    // Row 6 takes all the spare height, which keeps the boxes and Redraw at the top of the box.
    boxes->setRowStretch(6, 1);

    findingModel = new FindingModel(findingColumns(), this);
    validationTableView = makeTable(QStringLiteral("ValidationTable"), findingModel);
    // Only one finding can be selected at a time, unlike the line tables.
    validationTableView->setSelectionMode(QAbstractItemView::SingleSelection);
    QHeaderView* findingTitles = validationTableView->horizontalHeader();
    findingTitles->setSectionsClickable(true);
    findingTitles->setToolTip(QStringLiteral("Click a title to order the findings by it"));
    // The message takes the room the other columns leave, so a finding reads without scrolling across;
    // a longer text wraps onto the lines its row grows to. Below a readable width the table scrolls
    // instead. A name is as wide as the longest pair of cities; a player's long name wraps.
    const QList<int> wrapped = wrappedFindingColumns();
    // The message column, the last of the wrapped columns, takes the width the other columns
    // leave. It never shrinks below the width of the sample text; below that the table scrolls
    // sideways.
    shareRoomLeft(validationTableView, {wrapped.back()},
                  columnWidthFor(validationTableView, QStringLiteral("Must have 2 starting")),
                  TitleRoom::AsShown);
    validationTableView->setWordWrap(true);
    // After each new set of findings, the name column (the first wrapped column) is capped at the
    // width of a sample pair of cities, so a longer name wraps instead of crowding the message.
    // Row heights are then measured again.
    connect(findingModel, &QAbstractItemModel::modelReset, this, [this, wrapped] {
        const int widestName =
            columnWidthFor(validationTableView, QStringLiteral("San Francisco vs Philadelphia"));
        // The cap only narrows the column; a column already narrower than the sample keeps its
        // width.
        if (validationTableView->columnWidth(wrapped.front()) > widestName)
            validationTableView->setColumnWidth(wrapped.front(), widestName);
        fitFindingRowsToTexts();
    });
    // Only width changes of the wrapped columns can change row heights. fitFindingRowsSoon gathers
    // the many changes of one resize into a single fit.
    connect(findingTitles, &QHeaderView::sectionResized, this, [this, wrapped](int column) {
        if (wrapped.contains(column))
            fitFindingRowsSoon();
    });

    auto* layout = new QHBoxLayout(box);
    layout->addLayout(boxes);
    // The findings table takes all the spare width of the Checks box.
    layout->addWidget(validationTableView, 1);
    return box;
}

QWidget* GamesViewController::buildForm() {
    auto* box = new QGroupBox(QStringLiteral("Line"), this);
    box->setObjectName(QStringLiteral("lineBox"));
    auto* grid = new QGridLayout;
    grid->setHorizontalSpacing(4);
    grid->setVerticalSpacing(2);
    // Twenty fields, tagged 1 to 20. Each sits in column tag - 1, with its label in row 0, the
    // field in row 1 and its total in row 2. Every array here is indexed by tag - 1.
    for (int tag = 1; tag <= 20; ++tag) {
        auto* label = new QLabel(this);
        label->setObjectName(QStringLiteral("label%1").arg(tag));
        label->setAlignment(Qt::AlignCenter);
        labels[size_t(tag - 1)] = label;
        auto* field = new QLineEdit(this);
        field->setObjectName(QStringLiteral("TextField%1").arg(tag));
        // Fields and totals share one fixed width, so each total sits directly under its field.
        field->setFixedWidth(kFieldWidth);
        field->setAlignment(Qt::AlignRight);
        textFields[size_t(tag - 1)] = field;
        grid->addWidget(label, 0, tag - 1);
        grid->addWidget(field, 1, tag - 1, Qt::AlignHCenter);
        // Field 20 has no total, which is why totalFields holds only 19 entries.
        if (tag <= 19) {
            auto* total = new QLabel(this);
            total->setObjectName(QStringLiteral("rt_%1").arg(tag));
            total->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
            total->setFixedWidth(kFieldWidth);
            total->setToolTip(QStringLiteral(
                "Totals of the lines chosen, or of the player's lines through the one chosen"));
            totalFields[size_t(tag - 1)] = total;
            grid->addWidget(total, 2, tag - 1, Qt::AlignHCenter);
        }
    }
    // In pitching mode the decisions take the places of fields 12 to 19.
    for (int box = 0; box < 8; ++box) {
        QCheckBox* decision = makeCheckBox(this, QString::fromLatin1(kDecisionOutlets[box]), QString());
        decision->setToolTip(QString::fromLatin1(kDecisionTips[box]));
        // The tag, 1 to 8, later chooses the box's handler in connectControls.
        decision->setProperty("tag", box + 1);
        decisionBoxes[size_t(box)] = decision;
        // The decision boxes stay hidden until the form is in pitching mode.
        decision->hide();
        // Box b goes in column 11 + b, the column of field 12 + b: box 0 shares field 12's column
        // and box 7 shares field 19's column.
        grid->addWidget(decision, 1, 11 + box, Qt::AlignHCenter);
    }
    // Column 20 lies past the last field and takes the spare width, so the fields stay packed at
    // the left.
    grid->setColumnStretch(20, 1);

    gameDate = makeDatePicker(this, QStringLiteral("gameDate"));
    // The picker refuses dates before 1 January 1800.
    gameDate->setMinimumDate(QDate(1800, 1, 1));
    opponentPopup = makePopup(this, QStringLiteral("opponentPopup"), QStringLiteral("Opponent"));
    opponentPopup->setToolTip(QStringLiteral("The team the line was played against"));
    invalidEntryLabel = makeErrorLabel(this, QStringLiteral("invalidEntryLabel"));
    updateButton = makeButton(this, QStringLiteral("updateButton"), QStringLiteral("Update"),
                              ReturnPresses::Yes, QStringLiteral("Write the form into the lines chosen"));
    deleteButton = makeButton(this, QStringLiteral("deleteButton"), QStringLiteral("Delete"),
                              ReturnPresses::No, QStringLiteral("Delete the line chosen"));

    auto* actions = new QHBoxLayout;
    actions->setSpacing(8);
    actions->addWidget(new QLabel(QStringLiteral("Date:"), this));
    actions->addWidget(gameDate);
    actions->addWidget(new QLabel(QStringLiteral("Opponent:"), this));
    actions->addWidget(opponentPopup, 1);
    // The error message gets twice the stretch of the opponent popup, so a refusal reads in one
    // line beside the form.
    actions->addWidget(invalidEntryLabel, 2);
    actions->addStretch();
    actions->addWidget(updateButton);
    actions->addWidget(deleteButton);

    // The markers of the form for several lines read as values; the form says they change nothing.
    noChangeLabel = new QLabel(
        QStringLiteral("Game number -1, the date %1 and no opponent chosen mean \"no change\": each line "
                       "chosen keeps its own.")
            .arg(QLocale().toString(kKeepDate, gameDatePickerFormat())),
        this);
    noChangeLabel->setObjectName(QStringLiteral("noChangeLabel"));
    // The long explanation wraps to the form's width instead of widening the page.
    noChangeLabel->setWordWrap(true);
    noChangeLabel->hide();

    auto* layout = new QVBoxLayout(box);
    layout->addLayout(grid);
    layout->addLayout(actions);
    layout->addWidget(noChangeLabel);
    return box;
}

void GamesViewController::connectControls() {
    // QComboBox::activated fires only on the user's choice, not when the page sets an index.
    // Filling the popups therefore does not run these handlers.
    connect(seasonPopup, &QComboBox::activated, this, &GamesViewController::seasonPopupButton);
    connect(teamPopup, &QComboBox::activated, this, &GamesViewController::teamPopupButton);
    connect(opponentPopup, &QComboBox::activated, this, &GamesViewController::opponentPopupButton);
    connect(playerPopup, &QComboBox::activated, this, &GamesViewController::playerPopupButton);
    connect(gameNumberPopup, &QComboBox::activated, this, &GamesViewController::gameNumberPopupButton);
    connect(gameDatePopup, &QComboBox::activated, this, &GamesViewController::gameDatePopupButton);
    connect(hitterPitcherControl, &QButtonGroup::idClicked, this,
            &GamesViewController::PitcherHitterSegmentedControl);
    // Unlike toggled, clicked fires only on the user's click and not on setChecked, so the page
    // can set the box itself quietly.
    connect(includePitchersCheckBox, &QCheckBox::clicked, this, &GamesViewController::IncludePitchersButton);
    connect(includeInactivePlayersCheckBox, &QCheckBox::clicked, this,
            &GamesViewController::IncludeInactivePlayersButton);
    // The tables are numbered 1 to 4 in this order, which is the numbering
    // tableViewSelectionDidChange expects.
    int tableNumber = 0;
    for (QTableView* table :
         {hitterTableView, gameNumberDateHitterTableView, pitcherTableView, gameNumberDatePitcherTableView}) {
        // Each lambda holds its own copy of its table's number.
        const int number = ++tableNumber;
        connect(table->selectionModel(), &QItemSelectionModel::selectionChanged, this,
                [this, number] { tableViewSelectionDidChange(number); });
    }
    for (QCheckBox* decision : decisionBoxes) {
        const int tag = decision->property("tag").toInt();
        connect(decision, &QCheckBox::clicked, this, [this, tag] {
            // Tags 1 and 2 are win and loss; tags 3 to 5 are hold, save and blown save; tags 6 to
            // 8 are game started, complete game and shutout. For example, tag 7 (complete game)
            // goes to StarterCheckboxes.
            if (tag <= 2)
                WinLossCheckboxes(tag);
            else if (tag <= 5)
                HoldSaveCheckboxes(tag);
            else
                StarterCheckboxes(tag);
        });
    }
    connect(updateButton, &QPushButton::clicked, this, &GamesViewController::updateButtonClicked);
    connect(deleteButton, &QPushButton::clicked, this, &GamesViewController::deleteButtonClicked);
    for (QLineEdit* field : textFields)
        connect(field, &QLineEdit::returnPressed, this, [this] {
            // Pressing Return in a field updates only while Update is enabled, the same as a click
            // on the button.
            if (updateButton->isEnabled())
                updateButtonClicked();
        });
    for (QCheckBox* box : checkBoxes)
        connect(box, &QCheckBox::clicked, this, &GamesViewController::checkboxClicked);
    connect(redrawButton, &QPushButton::clicked, this, &GamesViewController::redrawClicked);
    // The loads object is created here; busy() and loading() use it without a null check, so they
    // need construction to have finished.
    loads = makeLoads();
    // A click on a findings title reorders the findings, as validationColumnClicked describes.
    connect(validationTableView->horizontalHeader(), &QHeaderView::sectionClicked, this,
            &GamesViewController::validationColumnClicked);
}

void GamesViewController::setTabOrder() {
    // The editing road: season, team, kind of line, the choice of lines, the table, the form, Update,
    // Delete; then the checks.
    QList<QWidget*> order = {seasonPopup,
                             teamPopup,
                             hittingButton,
                             pitchingButton,
                             playerPopup,
                             gameNumberPopup,
                             gameDatePopup,
                             includePitchersCheckBox,
                             includeInactivePlayersCheckBox,
                             hitterTableView,
                             gameNumberDateHitterTableView,
                             pitcherTableView,
                             gameNumberDatePitcherTableView};
    // Each of fields 12 to 19 is followed by the decision box that shares its column, so whichever
    // of the two the mode shows keeps the same place in the tab order.
    for (int tag = 1; tag <= 20; ++tag) {
        order.append(textFields[size_t(tag - 1)]);
        if (tag >= 12 && tag <= 19)
            order.append(decisionBoxes[size_t(tag - 12)]);
    }
    // The date, opponent and actions come after the fields, in the order they stand on the page.
    order.append({gameDate, opponentPopup, updateButton, deleteButton});
    // The check boxes follow in page order (kBoxOrder), not in enumerator order.
    for (GameCheck check : kBoxOrder)
        order.append(checkBoxes[static_cast<size_t>(check)]);
    order.append({redrawButton, validationTableView});
    // Each widget is chained to the one before it. Qt's tab focus passes over widgets that are
    // hidden or cannot take focus, so this one chain serves both modes and all four tables.
    for (qsizetype i = 1; i < order.size(); ++i)
        QWidget::setTabOrder(order[i - 1], order[i]);
}
