// The page's controls, their layout and connections; the behaviour lives in the other
// EntryViewController*.cpp files.
#include "EntryViewController.h"

#include "PageControls.h"

#include <QAbstractItemView>
#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QDateEdit>
#include <QFormLayout>
#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>

namespace {

// Entry fields and totals share one column width, so each total sits under its field.
constexpr int columnWidth = 52;
// The entry grid and the totals grid both use this spacing with columnWidth, so the Nth total
// lines up under the Nth field.
constexpr int columnSpacing = 6;
// The count of entry fields and of totals. The loops fill the first 17 of label, TextField,
// totalsLabel and Totals, with names counted from 1, as TextField1 to TextField17.
constexpr int fieldCount = 17;

// The text colour of the opponent warning.
const QColor messageColour(0xc0, 0x1c, 0x28);

// Copies the widget's font, sets its weight and multiplies its point size: a scale of 1.25 on a 10
// point font gives 12.5 points, and 1.0 changes only the weight.
QFont scaledFont(const QWidget* widget, qreal scale, bool bold) {
    QFont font = widget->font();
    font.setBold(bold);
    font.setPointSizeF(font.pointSizeF() * scale);
    return font;
}

// The widget keeps its room while hidden, so the controls around it do not move as it comes and goes.
void keepRoomWhenHidden(QWidget* widget) {
    QSizePolicy policy = widget->sizePolicy();
    policy.setRetainSizeWhenHidden(true);
    widget->setSizePolicy(policy);
}

// Keys with which a closed popup steps through its items, or searches them by a typed letter, and
// chooses each item it passes.
bool stepsThroughItems(const QKeyEvent& key) {
    // Shortcuts with Alt, Control or Meta go on to the popup as usual. Shift is allowed, so a
    // capital letter still searches.
    if (key.modifiers() & (Qt::AltModifier | Qt::ControlModifier | Qt::MetaModifier))
        return false;
    switch (key.key()) {
    case Qt::Key_Up:
    case Qt::Key_Down:
    case Qt::Key_PageUp:
    case Qt::Key_PageDown:
    case Qt::Key_Home:
    case Qt::Key_End:
        return true;
    default:
        // Any other key counts only when the first character of its text is printable and not a
        // space, so Space, Tab, Return and Escape are left alone.
        return !key.text().isEmpty() && key.text().front().isPrint() && !key.text().front().isSpace();
    }
}

// Choosing a player moves the focus into his line, so a player popup must not choose as the keyboard
// steps through it (only the first player could be reached) or as the wheel turns over it. Such keys
// open its list and move there instead, the wheel does nothing, and the choice is made when the list
// commits it (Return or a click); closing the list otherwise leaves the choice as it was.
bool holdsBackUncommittedChoice(QComboBox* popup, QEvent* event) {
    // While the list is open, the keys and the wheel are the list's.
    if (popup->view()->isVisible())
        return false;
    // A closed popup ignores the wheel altogether, so scrolling the page over it cannot change the
    // player.
    if (event->type() == QEvent::Wheel)
        return true;
    if (event->type() != QEvent::KeyPress)
        return false;
    const auto* key = static_cast<const QKeyEvent*>(event);
    // Keys that do not step, such as Return or Space, go on to the popup untouched.
    if (!stepsThroughItems(*key))
        return false;
    // showPopup opens the list, and sendEvent then delivers the copy of the key to the list view
    // at once, before this filter returns.
    popup->showPopup();
    // The key that opened the list moves in it, so Down, End or a letter is not lost.
    QKeyEvent forwarded(QEvent::KeyPress, key->key(), key->modifiers(), key->text(), key->isAutoRepeat(),
                        key->count());
    QCoreApplication::sendEvent(popup->view(), &forwarded);
    // Returning true swallows the original key, so the closed popup does not also act on it and
    // make a choice.
    return true;
}

} // namespace

// The build helpers create the members they return. connectControls and setTabOrder use those
// members, so both must run after every helper.
EntryViewController::EntryViewController(QWidget* parent) : Page(QStringLiteral("EntryID"), parent) {
    QLabel* heading = makeHeading(this, QStringLiteral("EntryHeading"), QStringLiteral("Entry"));

    auto* choices = new QHBoxLayout;
    choices->setSpacing(12);
    // The season and team box takes 3 parts of the row's width, and the game box and the player
    // column take 4 each.
    choices->addWidget(buildSeasonTeamBox(), 3);
    choices->addWidget(buildGameInformationBox(), 4);
    // The player box and the new-player box stack in one column, with a stretch below that keeps
    // them at its top.
    auto* playerColumn = new QVBoxLayout;
    playerColumn->setContentsMargins(0, 0, 0, 0);
    playerColumn->addWidget(buildPlayerBox());
    playerColumn->addWidget(buildNewPlayerBox());
    playerColumn->addStretch();
    choices->addLayout(playerColumn, 4);

    // The warning is built hidden but keeps its room, so showing it does not push the entry row
    // down.
    opponentWarningLabel = makeLabel(QStringLiteral("opponentWarningLabel"));
    QPalette palette = opponentWarningLabel->palette();
    palette.setColor(QPalette::WindowText, messageColour);
    opponentWarningLabel->setPalette(palette);
    opponentWarningLabel->setFont(scaledFont(opponentWarningLabel, 1.0, true));
    keepRoomWhenHidden(opponentWarningLabel);
    opponentWarningLabel->hide();

    // Each row ends in a stretch, so its content keeps its natural width at the left.
    auto* entryRow = new QHBoxLayout;
    entryRow->addWidget(buildEntryArea());
    entryRow->addStretch();

    // The decision boxes sit at the left and the Record and Add Player buttons at the right.
    auto* decisionRow = new QHBoxLayout;
    decisionRow->addWidget(buildPitchingCheckboxes());
    decisionRow->addStretch();
    decisionRow->addWidget(buildActionsBox());

    auto* totalsRow = new QHBoxLayout;
    // buildTotalsArea also creates dividingLine, which the page layout below adds above this row.
    totalsRow->addWidget(buildTotalsArea());
    totalsRow->addStretch();

    // From top to bottom: the heading, the choices, the warning, the entry line, the decision
    // boxes and actions, the titled line and the totals. The final stretch keeps them all at the
    // top.
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(24, 16, 24, 16);
    layout->addWidget(heading);
    layout->addSpacing(4);
    layout->addLayout(choices);
    layout->addWidget(opponentWarningLabel);
    layout->addLayout(entryRow);
    layout->addLayout(decisionRow);
    layout->addWidget(dividingLine);
    layout->addLayout(totalsRow);
    layout->addStretch(1);

    connectControls();
    // The chain includes widgets that are hidden at this point; Qt's focus chain passes over them
    // while they are hidden.
    setTabOrder();
}

// ---- building blocks ----

QLabel* EntryViewController::makeDot(const QString& outlet, const QString& tip) {
    // Forwards to the PageControls helper of the same name, with the page as parent.
    return ::makeDot(this, outlet, tip);
}

// The label is owned by the page through its Qt parent, and its object name is the outlet name.
QLabel* EntryViewController::makeLabel(const QString& outlet, const QString& text) {
    auto* created = new QLabel(text, this);
    created->setObjectName(outlet);
    return created;
}

QComboBox* EntryViewController::makePopup(const QString& outlet, const QString& placeholder) {
    return ::makePopup(this, outlet, placeholder);
}

QCheckBox* EntryViewController::makeCheckBox(const QString& outlet, const QString& title) {
    return ::makeCheckBox(this, outlet, title);
}

QGroupBox* EntryViewController::buildSeasonTeamBox() {
    seasonTeamBox = new QGroupBox(QStringLiteral("Season and Team"), this);
    // Object names match the outlet names, so each control can be found by the name it is stored
    // under.
    seasonTeamBox->setObjectName(QStringLiteral("seasonTeamBox"));
    seasonPopup = makePopup(QStringLiteral("seasonPopup"), QStringLiteral("Season"));
    seasonPopup->setToolTip(QStringLiteral("The season of the games"));
    // Each chooser is made on its popup at once, so it exists before connectControls links that
    // popup's activated signal.
    seasonChooser = std::make_unique<SeasonChooser>(seasonPopup);
    teamPopup = makePopup(QStringLiteral("teamPopup"), QStringLiteral("Team"));
    teamChooser = std::make_unique<TeamChooser>(teamPopup);
    teamPopup->setToolTip(QStringLiteral("The team whose lines you enter, or to which you add players"));
    pickASeasonDot = makeDot(QStringLiteral("pickASeasonDot"), QStringLiteral("Choose a season"));
    pickATeamDot = makeDot(QStringLiteral("pickATeamDot"), QStringLiteral("Choose a team"));
    gameEntryCheckbox = makeCheckBox(QStringLiteral("gameEntryCheckbox"), QStringLiteral("Game entry"));
    gameEntryCheckbox->setToolTip(QStringLiteral("Record players' lines of a game"));
    playerEntryCheckbox = makeCheckBox(QStringLiteral("playerEntryCheckbox"), QStringLiteral("Player entry"));
    playerEntryCheckbox->setToolTip(QStringLiteral("Add players to the team"));

    auto* layout = new QFormLayout(seasonTeamBox);
    layout->addRow(QStringLiteral("Season:"), rowOf({seasonPopup, pickASeasonDot}));
    layout->addRow(QStringLiteral("Team:"), rowOf({teamPopup, pickATeamDot}));
    layout->addRow(QStringLiteral("Mode:"), rowOf({gameEntryCheckbox, playerEntryCheckbox}, true));
    return seasonTeamBox;
}

// Two arrow buttons stacked with no spacing. The up arrow calls gameNumberBump with 1 and the down
// arrow calls it with 0.
QWidget* EntryViewController::buildGameNumberStepper() {
    gameNumberStepper = new QWidget(this);
    gameNumberStepper->setObjectName(QStringLiteral("gameNumberStepper"));
    gameNumberStepper->setToolTip(QStringLiteral("One game up or down (also the Up and Down keys)"));
    auto makeStep = [this](const QString& outlet, Qt::ArrowType arrow) {
        auto* step = new QToolButton(gameNumberStepper);
        step->setObjectName(outlet);
        step->setArrowType(arrow);
        step->setFixedSize(18, 12);
        // The keyboard steps from the number field itself.
        step->setFocusPolicy(Qt::NoFocus);
        // While held down, a button repeats its click, stepping one game per repeat.
        step->setAutoRepeat(true);
        return step;
    };
    gameNumberStepUp = makeStep(QStringLiteral("gameNumberStepUp"), Qt::UpArrow);
    gameNumberStepDown = makeStep(QStringLiteral("gameNumberStepDown"), Qt::DownArrow);
    auto* layout = new QVBoxLayout(gameNumberStepper);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(gameNumberStepUp);
    layout->addWidget(gameNumberStepDown);
    return gameNumberStepper;
}

QGroupBox* EntryViewController::buildGameInformationBox() {
    gameInformationBox = new QGroupBox(QStringLiteral("Game"), this);
    gameInformationBox->setObjectName(QStringLiteral("gameInformationBox"));

    gameNumberTextField = new QLineEdit(this);
    gameNumberTextField->setObjectName(QStringLiteral("gameNumberTextField"));
    gameNumberTextField->setToolTip(QStringLiteral("The game's number in the season, 1 to 99999"));
    // The width is capped at 90 pixels, so the stepper, the popup and the dot fit beside the
    // field.
    gameNumberTextField->setMaximumWidth(90);
    gameNumberPopup = makePopup(QStringLiteral("gameNumberPopup"), QStringLiteral("Game Number"));
    gameNumberPopup->setToolTip(QStringLiteral("A scheduled game of the team, by number"));
    pickAGameNumberDot = makeDot(QStringLiteral("pickAGameNumberDot"), QStringLiteral("Choose a game"));

    gameDate = new QDateEdit(this);
    gameDate->setObjectName(QStringLiteral("gameDate"));
    // The date can be picked from a calendar as well as typed, in the format gameDatePickerFormat
    // gives.
    gameDate->setCalendarPopup(true);
    gameDate->setDisplayFormat(gameDatePickerFormat());
    gameDate->setToolTip(QStringLiteral("The day of the game"));
    gameDatePopup = makePopup(QStringLiteral("gameDatePopup"), QStringLiteral("Date"));
    gameDatePopup->setToolTip(QStringLiteral("A scheduled game of the team, by date"));
    pickADateDot = makeDot(QStringLiteral("pickADateDot"), QStringLiteral("Choose a game"));

    opponentPopup = makePopup(QStringLiteral("opponentPopup"), QStringLiteral("Team"));
    // The opponent popup has its own TeamChooser, apart from teamChooser on the team popup.
    opponentChooser = std::make_unique<TeamChooser>(opponentPopup);
    opponentPopup->setToolTip(QStringLiteral("The team played against"));
    opponentTextField = new QLineEdit(this);
    opponentTextField->setObjectName(QStringLiteral("opponentTextField"));
    // Read only, because it reports the opponent of the chosen scheduled game rather than taking
    // one.
    opponentTextField->setReadOnly(true);
    opponentTextField->setToolTip(QStringLiteral("The opponent in the chosen game"));
    pickAnOpponentDot = makeDot(QStringLiteral("pickAnOpponentDot"), QStringLiteral("Choose an opponent"));

    homeTeamCheckbox = makeCheckBox(QStringLiteral("homeTeamCheckbox"), QStringLiteral("Home team"));
    // It only reports the chosen scheduled game: the schedule, not this page, says who is at home.
    homeTeamCheckbox->setEnabled(false);
    homeTeamCheckbox->setToolTip(QStringLiteral("Whether the team plays at home in the chosen game"));
    // Built hidden; the room it keeps holds the swap button in its place in the row.
    homeTeamCheckbox->hide();
    keepRoomWhenHidden(homeTeamCheckbox);
    // Return on the page's focused buttons presses them, as Space does.
    swapTeamAndOpponentButton = makeButton(this, QStringLiteral("swapTeamAndOpponentButton"),
                                           QStringLiteral("Swap Team and Opponent"), ReturnPresses::Yes,
                                           QStringLiteral("Enter the other team's lines of the same game"));
    // It comes and goes with the choice of an opponent; the boxes beside it should not shift then.
    keepRoomWhenHidden(swapTeamAndOpponentButton);

    auto* layout = new QFormLayout(gameInformationBox);
    // Each row puts the typed control first and its schedule popup after it; the popups and the
    // read-only opponent field are hidden just below.
    layout->addRow(
        QStringLiteral("Game number:"),
        rowOf({gameNumberTextField, buildGameNumberStepper(), gameNumberPopup, pickAGameNumberDot}, true));
    layout->addRow(QStringLiteral("Date:"), rowOf({gameDate, gameDatePopup, pickADateDot}, true));
    layout->addRow(QStringLiteral("Opponent:"), rowOf({opponentPopup, opponentTextField, pickAnOpponentDot}));
    // An empty label gives the home box and the swap button a row of their own under the opponent.
    layout->addRow(QString(), rowOf({homeTeamCheckbox, swapTeamAndOpponentButton}, true));
    // Until a season says otherwise, the controls for a season without a schedule.
    gameNumberPopup->hide();
    gameDatePopup->hide();
    opponentTextField->hide();
    return gameInformationBox;
}

QGroupBox* EntryViewController::buildPlayerBox() {
    playerBox = new QGroupBox(QStringLiteral("Player"), this);
    playerBox->setObjectName(QStringLiteral("playerBox"));
    includePitchersCheckBox =
        makeCheckBox(QStringLiteral("includePitchersCheckBox"), QStringLiteral("Pitchers as hitters"));
    includePitchersCheckBox->setToolTip(QStringLiteral("List the pitchers among the hitters too"));
    includeInactivePlayersCheckBox =
        makeCheckBox(QStringLiteral("includeInactivePlayersCheckBox"), QStringLiteral("Inactive players"));
    includeInactivePlayersCheckBox->setToolTip(QStringLiteral("List the inactive players too"));
    hittersPopup = makePopup(QStringLiteral("hittersPopup"), QStringLiteral("Hitter"));
    hittersPopup->setToolTip(QStringLiteral("Enter a hitting line for this player"));
    pitchersPopup = makePopup(QStringLiteral("pitchersPopup"), QStringLiteral("Pitcher"));
    pitchersPopup->setToolTip(QStringLiteral("Enter a pitching line for this player"));
    // Both dots carry the same hint, because either a hitter or a pitcher completes the choice.
    pickAHitterDot =
        makeDot(QStringLiteral("pickAHitterDot"), QStringLiteral("Choose a hitter or a pitcher"));
    pickAPitcherDot =
        makeDot(QStringLiteral("pickAPitcherDot"), QStringLiteral("Choose a hitter or a pitcher"));

    auto* layout = new QFormLayout(playerBox);
    layout->addRow(QStringLiteral("List:"),
                   rowOf({includePitchersCheckBox, includeInactivePlayersCheckBox}, true));
    layout->addRow(QStringLiteral("Hitter:"), rowOf({hittersPopup, pickAHitterDot}));
    layout->addRow(QStringLiteral("Pitcher:"), rowOf({pitchersPopup, pickAPitcherDot}));
    return playerBox;
}

QGroupBox* EntryViewController::buildNewPlayerBox() {
    newPlayerBox = new QGroupBox(QStringLiteral("New Player"), this);
    newPlayerBox->setObjectName(QStringLiteral("newPlayerBox"));
    // Both name fields report edits to controlTextDidChange and add the player on Return.
    firstNameTextField = new QLineEdit(this);
    firstNameTextField->setObjectName(QStringLiteral("firstNameTextField"));
    firstNameTextField->setPlaceholderText(QStringLiteral("First name"));
    lastNameTextField = new QLineEdit(this);
    lastNameTextField->setObjectName(QStringLiteral("lastNameTextField"));
    lastNameTextField->setPlaceholderText(QStringLiteral("Last name"));
    pitcherCheckbox = makeCheckBox(QStringLiteral("pitcherCheckbox"), QStringLiteral("Pitcher"));
    firstNameDot = makeDot(QStringLiteral("firstNameDot"), QStringLiteral("Type the first name"));
    lastNameDot = makeDot(QStringLiteral("lastNameDot"), QStringLiteral("Type the last name"));

    auto* layout = new QFormLayout(newPlayerBox);
    layout->addRow(QStringLiteral("First name:"), rowOf({firstNameTextField, firstNameDot}));
    layout->addRow(QStringLiteral("Last name:"), rowOf({lastNameTextField, lastNameDot}));
    layout->addRow(QString(), rowOf({pitcherCheckbox}, true));
    // The box is built hidden and keeps no room, so the player column closes up while it is away.
    newPlayerBox->hide();
    return newPlayerBox;
}

QWidget* EntryViewController::buildEntryArea() {
    auto* area = new QWidget(this);
    area->setObjectName(QStringLiteral("entryArea"));
    playerTextField = makeLabel(QStringLiteral("playerTextField"));
    // The player's name is bold and a quarter larger, shown above the line's fields.
    playerTextField->setFont(scaledFont(playerTextField, 1.25, true));
    keepRoomWhenHidden(playerTextField);

    auto* grid = new QGridLayout(area);
    grid->setContentsMargins(0, 4, 0, 0);
    grid->setHorizontalSpacing(columnSpacing);
    grid->setVerticalSpacing(2);
    // Row 0 holds the name across all 17 columns; row 1 holds the captions and row 2 the fields,
    // one column each.
    grid->addWidget(playerTextField, 0, 0, 1, fieldCount);
    for (int i = 0; i < fieldCount; ++i) {
        // Names count from 1, so column 0 gets label1 and TextField1.
        const QString number = QString::number(i + 1);
        label[i] = makeLabel(QStringLiteral("label") + number);
        label[i]->setAlignment(Qt::AlignCenter);
        label[i]->setFixedWidth(columnWidth);
        TextField[i] = new QLineEdit(this);
        TextField[i]->setObjectName(QStringLiteral("TextField") + number);
        TextField[i]->setFixedWidth(columnWidth);
        TextField[i]->setAlignment(Qt::AlignCenter);
        // Captions and fields keep their places when some of them are hidden, so the columns never
        // close up.
        keepRoomWhenHidden(label[i]);
        keepRoomWhenHidden(TextField[i]);
        grid->addWidget(label[i], 1, i);
        grid->addWidget(TextField[i], 2, i);
    }
    return area;
}

QWidget* EntryViewController::buildPitchingCheckboxes() {
    auto* holder = new QWidget(this);
    holder->setObjectName(QStringLiteral("pitchingCheckboxes"));
    // The titles are how the decision rules tell the boxes apart.
    winCheckbox = makeCheckBox(QStringLiteral("winCheckbox"), QStringLiteral("W"));
    lossCheckbox = makeCheckBox(QStringLiteral("lossCheckbox"), QStringLiteral("L"));
    holdCheckbox = makeCheckBox(QStringLiteral("holdCheckbox"), QStringLiteral("Hold"));
    saveCheckbox = makeCheckBox(QStringLiteral("saveCheckbox"), QStringLiteral("Save"));
    blownSaveCheckbox = makeCheckBox(QStringLiteral("blownSaveCheckbox"), QStringLiteral("Blown Save"));
    gameStartedCheckbox = makeCheckBox(QStringLiteral("gameStartedCheckbox"), QStringLiteral("Game Started"));
    completeGameCheckbox =
        makeCheckBox(QStringLiteral("completeGameCheckbox"), QStringLiteral("Complete Game"));
    shutoutCheckbox = makeCheckBox(QStringLiteral("shutoutCheckbox"), QStringLiteral("Shutout"));
    // Only W and L get tooltips, which spell out their one-letter titles.
    winCheckbox->setToolTip(QStringLiteral("Win"));
    lossCheckbox->setToolTip(QStringLiteral("Loss"));
    auto* layout = new QHBoxLayout(holder);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(14);
    // The boxes are laid out in pitchingCheckboxes order, which is also their tab order.
    for (QCheckBox* box : pitchingCheckboxes()) {
        keepRoomWhenHidden(box);
        layout->addWidget(box);
    }
    return holder;
}

QGroupBox* EntryViewController::buildActionsBox() {
    // The box has no title and only frames the two actions with their dots.
    actionsBox = new QGroupBox(this);
    actionsBox->setObjectName(QStringLiteral("actionsBox"));
    recordButton =
        makeButton(this, QStringLiteral("recordButton"), QStringLiteral("Record"), ReturnPresses::Yes,
                   QStringLiteral("Record the line (Return in any of its fields)"));
    addPlayerButton = makeButton(this, QStringLiteral("addPlayerButton"), QStringLiteral("Add Player"),
                                 ReturnPresses::Yes, QStringLiteral("Add the player to the team"));
    // Each dot sits just before its button.
    recordDot = makeDot(QStringLiteral("recordDot"), QStringLiteral("Record the line"));
    addPlayerDot = makeDot(QStringLiteral("addPlayerDot"), QStringLiteral("Add the player"));
    auto* layout = new QHBoxLayout(actionsBox);
    layout->setContentsMargins(8, 4, 8, 4);
    layout->addWidget(recordDot);
    layout->addWidget(recordButton);
    layout->addSpacing(8);
    layout->addWidget(addPlayerDot);
    layout->addWidget(addPlayerButton);
    return actionsBox;
}

QWidget* EntryViewController::buildTotalsArea() {
    // The line carries the area's title, so the totals never read as a second set of fields.
    dividingLine = new QFrame(this);
    dividingLine->setObjectName(QStringLiteral("dividingLine"));
    {
        // The titled line is two sunken rules around a bold title, stretched 1 to 12, so the title
        // sits near the left end.
        auto makeRule = [this] {
            auto* rule = new QFrame(dividingLine);
            rule->setFrameShape(QFrame::HLine);
            rule->setFrameShadow(QFrame::Sunken);
            return rule;
        };
        // The title and the rules are children of dividingLine, so hiding the line hides them too.
        auto* title = new QLabel(QStringLiteral("Season totals"), dividingLine);
        title->setFont(scaledFont(title, 1.0, true));
        auto* layout = new QHBoxLayout(dividingLine);
        layout->setContentsMargins(0, 8, 0, 0);
        layout->addWidget(makeRule(), 1);
        layout->addWidget(title);
        layout->addWidget(makeRule(), 12);
    }
    // The line keeps its room when hidden, as the totals below it do.
    keepRoomWhenHidden(dividingLine);

    auto* area = new QWidget(this);
    area->setObjectName(QStringLiteral("totalsArea"));
    auto* grid = new QGridLayout(area);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setHorizontalSpacing(columnSpacing);
    grid->setVerticalSpacing(2);
    // Puts a caption in the given row and its value in the row below. Both are centred, one column
    // wide and keep their room when hidden.
    auto place = [grid](QLabel* caption, QLabel* value, int row, int column) {
        for (QLabel* cell : {caption, value}) {
            cell->setAlignment(Qt::AlignCenter);
            cell->setFixedWidth(columnWidth);
            keepRoomWhenHidden(cell);
        }
        grid->addWidget(caption, row, column);
        grid->addWidget(value, row + 1, column);
    };
    // The counts go in rows 0 and 1, with the i-th total in column i, the same column as the i-th
    // field above.
    for (int i = 0; i < fieldCount; ++i) {
        const QString number = QString::number(i + 1);
        totalsLabel[i] = makeLabel(QStringLiteral("totalsLabel") + number);
        Totals[i] = makeLabel(QStringLiteral("Totals") + number);
        place(totalsLabel[i], Totals[i], 0, i);
    }
    // A little air between the counts and the rates.
    constexpr int ratesRow = 3;
    // Row 2 stays empty and at least 6 pixels high; the rates and counters use rows 3 and 4.
    grid->setRowMinimumHeight(2, 6);
    // Rates first; a pitcher's counters take the places of the OBP and OPS pairs, which a pitcher
    // does not show.
    avgERALabel = makeLabel(QStringLiteral("avgERALabel"));
    avgERATotal = makeLabel(QStringLiteral("avgERATotal"));
    slgWHIPLabel = makeLabel(QStringLiteral("slgWHIPLabel"));
    slgWHIPTotal = makeLabel(QStringLiteral("slgWHIPTotal"));
    obpLabel = makeLabel(QStringLiteral("obpLabel"));
    obpTotal = makeLabel(QStringLiteral("obpTotal"));
    opsLabel = makeLabel(QStringLiteral("opsLabel"));
    opsTotal = makeLabel(QStringLiteral("opsTotal"));
    // The four rates take columns 0 to 3.
    place(avgERALabel, avgERATotal, ratesRow, 0);
    place(slgWHIPLabel, slgWHIPTotal, ratesRow, 1);
    place(obpLabel, obpTotal, ratesRow, 2);
    place(opsLabel, opsTotal, ratesRow, 3);

    // Unlike the count and rate captions, the counters get their titles when they are built.
    winLossLabel = makeLabel(QStringLiteral("winLossLabel"), QStringLiteral("W-L"));
    winLossTotal = makeLabel(QStringLiteral("winLossTotal"));
    holdsLabel = makeLabel(QStringLiteral("holdsLabel"), QStringLiteral("Holds"));
    holdsTotal = makeLabel(QStringLiteral("holdsTotal"));
    savesLabel = makeLabel(QStringLiteral("savesLabel"), QStringLiteral("Saves"));
    savesTotal = makeLabel(QStringLiteral("savesTotal"));
    blownSavesLabel = makeLabel(QStringLiteral("blownSavesLabel"), QStringLiteral("BS"));
    blownSavesTotal = makeLabel(QStringLiteral("blownSavesTotal"));
    gamesStartedLabel = makeLabel(QStringLiteral("gamesStartedLabel"), QStringLiteral("GS"));
    gamesStartedTotal = makeLabel(QStringLiteral("gamesStartedTotal"));
    completeGamesLabel = makeLabel(QStringLiteral("completeGamesLabel"), QStringLiteral("CG"));
    completeGamesTotal = makeLabel(QStringLiteral("completeGamesTotal"));
    shutoutsLabel = makeLabel(QStringLiteral("shutoutsLabel"), QStringLiteral("SHO"));
    shutoutsTotal = makeLabel(QStringLiteral("shutoutsTotal"));
    qualityStartsLabel = makeLabel(QStringLiteral("qualityStartsLabel"), QStringLiteral("QS"));
    qualityStartsTotal = makeLabel(QStringLiteral("qualityStartsTotal"));
    // The tooltips spell out the abbreviated titles.
    winLossLabel->setToolTip(QStringLiteral("Won and lost"));
    blownSavesLabel->setToolTip(QStringLiteral("Blown saves"));
    gamesStartedLabel->setToolTip(QStringLiteral("Games started"));
    completeGamesLabel->setToolTip(QStringLiteral("Complete games"));
    shutoutsLabel->setToolTip(QStringLiteral("Shutouts"));
    qualityStartsLabel->setToolTip(QStringLiteral("Quality starts"));
    // These two pairs share the cells of the OBP and OPS pairs. A grid lets two widgets sit in one
    // cell, and they overlap unless one pair is hidden.
    place(winLossLabel, winLossTotal, ratesRow, 2);
    place(holdsLabel, holdsTotal, ratesRow, 3);
    // The other counters run on from column 4 to column 9.
    place(savesLabel, savesTotal, ratesRow, 4);
    place(blownSavesLabel, blownSavesTotal, ratesRow, 5);
    place(gamesStartedLabel, gamesStartedTotal, ratesRow, 6);
    place(completeGamesLabel, completeGamesTotal, ratesRow, 7);
    place(shutoutsLabel, shutoutsTotal, ratesRow, 8);
    place(qualityStartsLabel, qualityStartsTotal, ratesRow, 9);
    return area;
}

// ---- connections and keyboard ----

void EntryViewController::connectControls() {
    // activated and clicked: only the user's choices reach the actions, not the page's own changes.
    connect(seasonPopup, &QComboBox::activated, this, &EntryViewController::seasonsPopupButton);
    connect(teamPopup, &QComboBox::activated, this, &EntryViewController::teamPopupButton);
    connect(opponentPopup, &QComboBox::activated, this, &EntryViewController::opponentPopupButton);
    connect(gameNumberPopup, &QComboBox::activated, this, &EntryViewController::handleGameNumberPopup);
    connect(gameDatePopup, &QComboBox::activated, this, &EntryViewController::handleGameDatePopup);
    connect(hittersPopup, &QComboBox::activated, this, &EntryViewController::hittersPopupButton);
    connect(pitchersPopup, &QComboBox::activated, this, &EntryViewController::pitchersPopupButton);
    connect(gameEntryCheckbox, &QCheckBox::clicked, this, &EntryViewController::GameEntryCheckboxPressed);
    connect(playerEntryCheckbox, &QCheckBox::clicked, this, &EntryViewController::PlayerEntryCheckboxPressed);
    connect(includePitchersCheckBox, &QCheckBox::clicked, this, &EntryViewController::IncludePitchersButton);
    connect(includeInactivePlayersCheckBox, &QCheckBox::clicked, this,
            &EntryViewController::IncludeInactivePlayersButton);
    connect(swapTeamAndOpponentButton, &QPushButton::clicked, this,
            &EntryViewController::SwapTeamAndOpponentButtonPressed);
    connect(recordButton, &QPushButton::clicked, this, &EntryViewController::RecordButtonPressed);
    connect(addPlayerButton, &QPushButton::clicked, this, &EntryViewController::AddPlayerButtonPressed);
    // Unlike the popups' activated signal, dateTimeChanged fires on every change, including those
    // the page makes itself.
    connect(gameDate, &QDateEdit::dateTimeChanged, this, &EntryViewController::datePicker);
    // Up passes 1 and down passes 0 to gameNumberBump, the same values the Up and Down keys use in
    // eventFilter.
    connect(gameNumberStepUp, &QToolButton::clicked, this, [this] { gameNumberBump(1); });
    connect(gameNumberStepDown, &QToolButton::clicked, this, [this] { gameNumberBump(0); });
    // The filter turns Up and Down in the number field into the same steps the arrows take.
    gameNumberTextField->installEventFilter(this);
    // Return in any field of a line records it, as the Record button does.
    for (QLineEdit* field : TextField)
        connect(field, &QLineEdit::returnPressed, this, [this] {
            if (recordButton->isEnabled())
                RecordButtonPressed();
        });
    // The popups' keys and wheel go through holdsBackUncommittedChoice in eventFilter.
    hittersPopup->installEventFilter(this);
    pitchersPopup->installEventFilter(this);
    for (QLineEdit* field : {firstNameTextField, lastNameTextField}) {
        // textEdited reports only the user's typing, not text the page sets.
        connect(field, &QLineEdit::textEdited, this, [this, field] { controlTextDidChange(field); });
        // Return adds the player; addPlayer refuses a duplicate name however it is reached.
        connect(field, &QLineEdit::returnPressed, this, &EntryViewController::AddPlayerButtonPressed);
    }
    // connectDecisionBoxes also installs this page as the boxes' event filter, which
    // recordsOnReturn relies on.
    connectDecisionBoxes();
}

// The checks run in order: Up and Down in the enabled number field, then Return on a decision box,
// then the player popups. Anything not taken goes to Page::eventFilter.
bool EntryViewController::eventFilter(QObject* watched, QEvent* event) {
    if (watched == gameNumberTextField && event->type() == QEvent::KeyPress &&
        gameNumberTextField->isEnabled()) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Up || key == Qt::Key_Down) {
            gameNumberBump(key == Qt::Key_Up ? 1 : 0);
            // Returning true consumes the key, so the field itself never sees it.
            return true;
        }
    }
    if (recordsOnReturn(watched, event))
        return true;
    // A player popup's wheel and stepping keys are held back while its list is closed.
    if ((watched == hittersPopup || watched == pitchersPopup) &&
        holdsBackUncommittedChoice(static_cast<QComboBox*>(watched), event))
        return true;
    return Page::eventFilter(watched, event);
}

// Only a key press of Return or Enter on one of the eight decision boxes is taken here.
bool EntryViewController::recordsOnReturn(QObject* watched, QEvent* event) {
    if (event->type() != QEvent::KeyPress)
        return false;
    const auto boxes = pitchingCheckboxes();
    // Events on any other watched object are left for the next check.
    if (std::find(boxes.begin(), boxes.end(), watched) == boxes.end())
        return false;
    const int key = static_cast<QKeyEvent*>(event)->key();
    if (key != Qt::Key_Return && key != Qt::Key_Enter)
        return false;
    if (recordButton->isEnabled())
        RecordButtonPressed();
    // The key is consumed even when Record is disabled, so in that case it does nothing at all.
    return true;
}

void EntryViewController::connectDecisionBoxes() {
    // Return on a box of the line records it, as in the line's fields; Space still ticks the box.
    for (QCheckBox* box : pitchingCheckboxes())
        box->installEventFilter(this);
    // Each group's handler receives the box that was clicked, so it knows which box of its group
    // changed.
    for (QCheckBox* box : {winCheckbox, lossCheckbox})
        connect(box, &QCheckBox::clicked, this, [this, box] { WinLossCheckboxes(box); });
    for (QCheckBox* box : {holdCheckbox, saveCheckbox, blownSaveCheckbox})
        connect(box, &QCheckBox::clicked, this, [this, box] { HoldSaveCheckboxes(box); });
    for (QCheckBox* box : {gameStartedCheckbox, completeGameCheckbox, shutoutCheckbox})
        connect(box, &QCheckBox::clicked, this, [this, box] { StarterCheckboxes(box); });
}

void EntryViewController::setTabOrder() {
    // The entry road: season, team, mode, game, opponent, player, the line's fields and boxes, Record.
    QList<QWidget*> order = {seasonPopup,
                             teamPopup,
                             gameEntryCheckbox,
                             playerEntryCheckbox,
                             gameNumberTextField,
                             gameNumberPopup,
                             gameDate,
                             gameDatePopup,
                             opponentPopup,
                             opponentTextField,
                             swapTeamAndOpponentButton,
                             includePitchersCheckBox,
                             includeInactivePlayersCheckBox,
                             hittersPopup,
                             pitchersPopup,
                             firstNameTextField,
                             lastNameTextField,
                             pitcherCheckbox};
    // All 17 line fields, then the eight decision boxes, follow the player controls.
    for (QLineEdit* field : TextField)
        order.append(field);
    for (QCheckBox* box : pitchingCheckboxes())
        order.append(box);
    // Record, then Add Player, close the chain.
    order.append({recordButton, addPlayerButton});
    // Each widget is chained to the one before it, so the pairs run from the season popup to Add
    // Player.
    for (qsizetype i = 1; i < order.size(); ++i)
        QWidget::setTabOrder(order[i - 1], order[i]);
}

// One fixed order of the eight decision boxes, shared by the layout, the tab order and the Return
// filter; each call builds a new vector.
std::vector<QCheckBox*> EntryViewController::pitchingCheckboxes() const {
    return {winCheckbox,       lossCheckbox,        holdCheckbox,         saveCheckbox,
            blownSaveCheckbox, gameStartedCheckbox, completeGameCheckbox, shutoutCheckbox};
}
