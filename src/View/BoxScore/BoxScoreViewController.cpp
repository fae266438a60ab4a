// The page's controls and their layout; the page's behaviour lives in the other
// BoxScoreViewController*.cpp files.
#include "BoxScoreViewController.h"

#include "BoxScoreGamesTableModel.h"
#include "PageControls.h"
#include "PageTable.h"
#include "SeasonLoading.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QFontDatabase>
#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSplitter>
#include <QTabBar>
#include <QTableView>
#include <QVBoxLayout>
#include <algorithm>

using namespace BoxScoreEngine;

namespace {

// The property under which a name button keeps its action tip, so showName can rebuild the tooltip
// after replacing it.
const char* const kActionTipProperty = "actionTip";

// Column titles over the stat lines, each over its column of the texts the engine writes.
const QString kHittingColumns = QStringLiteral("AB   R   H RBI  BB  SO");
const QString kPitchingColumns = QStringLiteral("IP   H   R  ER  BB  SO  HR");

// The system's fixed-width font, so the figures of one line sit under the column titles character
// by character.
QFont fixedFont() {
    return QFontDatabase::systemFont(QFontDatabase::FixedFont);
}

// Lines of figures set in columns.
QLabel* makeFixedLabel(QWidget* parent, const QString& outlet, const QString& text = QString()) {
    QLabel* label = makeLabel(parent, outlet, text);
    label->setFont(fixedFont());
    return label;
}

QLabel* makeTitle(QWidget* parent, const QString& outlet, const QString& text) {
    QLabel* title = makeLabel(parent, outlet, text);
    QFont font = title->font();
    font.setBold(true);
    title->setFont(font);
    return title;
}

// The room on each side of the divider that keeps the games and the box score apart.
constexpr int kSidesGap = 4;

// The most room a name takes beside its figures, a player's or a club's: a longer name is cut (whole in
// its tooltip).
constexpr int kNameWidth = 180;

// A name that opens or marks something: a flat button whose title reads like text.
QPushButton* makeNameButton(QWidget* parent, const QString& outlet, const QString& tip) {
    // Created without a title: showName sets it once a name is known.
    QPushButton* button = makeButton(parent, outlet, QString(), ReturnPresses::No, tip);
    button->setFlat(true);
    button->setStyleSheet(QStringLiteral("QPushButton { text-align: left; padding: 1px 4px; }"));
    // The tip is kept twice: as the tooltip, which showName may replace with the whole name, and
    // as the property it is rebuilt from.
    button->setProperty(kActionTipProperty, tip);
    return button;
}

// The box score's scroll area asks for the width of the shown box score's widest line and a vertical
// scroll bar beside it.
class FiguresScrollArea : public QScrollArea {
public:
    using QScrollArea::QScrollArea;

    // The widest line plus the scroll bar plus the frame on both sides: a container asking 400
    // with a 15-pixel bar and no frame asks for 415.
    QSize sizeHint() const override {
        const int figures = widget() != nullptr ? widget()->sizeHint().width() : 0;
        return {figures + verticalScrollBar()->sizeHint().width() + 2 * frameWidth(),
                QScrollArea::sizeHint().height()};
    }

protected:
    // QScrollArea filters its widget's events; a layout request on the widget means its size hint
    // may have changed, and updateGeometry makes the splitter read the new hint.
    bool eventFilter(QObject* watched, QEvent* event) override {
        // Another game's lines (more innings, a longer club name) change the width asked for.
        if (watched == widget() && event->type() == QEvent::LayoutRequest)
            updateGeometry();
        return QScrollArea::eventFilter(watched, event);
    }
};

// Gives its last side the width that side asks for (its size hint) and the first side the rest, as the
// hint follows what the side shows, until the user moves the divider.
class HintFollowingSplitter : public QSplitter {
public:
    // splitterMoved is emitted for drags of the handle, not for setSizes, so the page's own
    // resizing below never sets the flag.
    explicit HintFollowingSplitter(QWidget* parent) : QSplitter(Qt::Horizontal, parent) {
        connect(this, &QSplitter::splitterMoved, this, [this] { userMovedDivider = true; });
    }

protected:
    bool event(QEvent* event) override {
        // The base class handles the event first, so the sizes compared below are the ones it has
        // just laid out.
        const bool handled = QSplitter::event(event);
        // Only with exactly two sides does widget(1) name the box score; once the user drags the
        // divider, the page stops overriding it.
        if (event->type() == QEvent::LayoutRequest && !userMovedDivider && count() == 2) {
            const int asked = widget(1)->sizeHint().width();
            // Sizes are reset only when they differ, so a request that changes nothing leaves them
            // alone; a 1000-pixel splitter with a 5-pixel handle and 420 asked gives {575, 420},
            // and std::max keeps the first side at 0 when the window is narrower than asked.
            if (sizes().constLast() != asked)
                setSizes({std::max(0, width() - handleWidth() - asked), asked});
        }
        return handled;
    }

private:
    bool userMovedDivider = false;
};

// A popup on its placeholder item, as wide as its longest item.
QComboBox* makePopup(QWidget* parent, const QString& outlet, const QString& placeholder, const QString& tip,
                     int minimumLength) {
    // The placeholder becomes item 0, shown until a real item is chosen.
    auto* popup = new QComboBox(parent);
    popup->setObjectName(outlet);
    popup->addItem(placeholder);
    popup->setToolTip(tip);
    // The popup widens to its longest item as items arrive, and never narrows below minimumLength
    // characters.
    popup->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    popup->setMinimumContentsLength(minimumLength);
    return popup;
}

} // namespace

BoxScoreViewController::BoxScoreViewController(QWidget* parent) : Page(QStringLiteral("BoxScoreID"), parent) {
    // Games on the left, box score on the right; neither side may be collapsed to nothing by a
    // drag.
    auto* splitter = new HintFollowingSplitter(this);
    splitter->setObjectName(QStringLiteral("BoxScoreSplitter"));
    splitter->setChildrenCollapsible(false);
    splitter->addWidget(buildGamesSide());
    splitter->addWidget(buildBoxScoreSide());
    // The box score is as wide as the shown game's figures whatever the window: the games take every
    // pixel the window gives beyond.
    splitter->setStretchFactor(0, 1);
    splitter->setStretchFactor(1, 0);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(24, 16, 24, 16);
    layout->addWidget(splitter);

    // The choosers are given the popups, so they are made after buildGamesSide has created them.
    seasonChooser = std::make_unique<SeasonChooser>(seasonPopup);
    teamChooser = std::make_unique<TeamChooser>(teamPopup);
    // Needs every control built, including the table's selection model, which exists only once the
    // model is set.
    connectControls();
    setTabOrder();
    loading = makeSeasonLoading();
}

BoxScoreViewController::~BoxScoreViewController() {
    // The table and its model ask the page for rows and report selections: they go first, while the
    // page is still whole. A load still running delivers nothing.
    loading.reset();
    delete scheduleTableView;
}

QWidget* BoxScoreViewController::buildGamesSide() {
    auto* side = new QWidget(this);
    QLabel* heading = makeHeading(side, QStringLiteral("BoxScoreHeading"), QStringLiteral("Box Score"));

    seasonPopup = makePopup(side, QStringLiteral("seasonPopup"), QStringLiteral("Season"),
                            QStringLiteral("The season whose games are listed"), 10);
    teamPopup = makePopup(side, QStringLiteral("teamPopup"), QStringLiteral("Team"),
                          QStringLiteral("A team whose games are marked, or shown alone"), 14);
    teamPopup->setEnabled(false);

    onlyShowButton = new QCheckBox(QStringLiteral("Only show "), side);
    onlyShowButton->setObjectName(QStringLiteral("onlyShowButton"));
    onlyShowButton->hide();

    loadProgressLabel = new QLabel(side);
    loadProgressLabel->setObjectName(QStringLiteral("loadProgressLabel"));
    loadProgressLabel->hide();

    tableListingBox = new QGroupBox(side);
    tableListingBox->setObjectName(QStringLiteral("tableListingBox"));
    tableListingBox->setFlat(true);
    homeVisitorButton =
        makeRadio(tableListingBox, QStringLiteral("homeVisitorButton"), QStringLiteral("Visitor and home"));
    winnerLoserButton =
        makeRadio(tableListingBox, QStringLiteral("winnerLoserButton"), QStringLiteral("Winner and loser"));
    tableListingGroup = new QButtonGroup(this);
    // The ids are the listing values, so idClicked hands tableListingButtons the chosen listing
    // directly.
    tableListingGroup->addButton(homeVisitorButton, int(kVisitorHomeListing));
    tableListingGroup->addButton(winnerLoserButton, int(kWinnerLoserListing));
    homeVisitorButton->setChecked(true);
    auto* listingLayout = new QHBoxLayout(tableListingBox);
    listingLayout->setContentsMargins(0, 0, 0, 0);
    listingLayout->addWidget(homeVisitorButton);
    listingLayout->addWidget(winnerLoserButton);
    listingLayout->addStretch();

    scheduleTableView = new QTableView(side);
    scheduleTableView->setObjectName(QStringLiteral("GamesTable"));
    // The table is the model's parent, so the model is deleted with the table.
    gamesTableModel = new BoxScoreGamesTableModel(*this, scheduleTableView);
    scheduleTableView->setModel(gamesTableModel);
    setUpGamesTable(scheduleTableView, QAbstractItemView::SingleSelection, 36,
                    QStringLiteral("Click a title to order the games by it; click again to reverse"));
    QHeaderView* header = scheduleTableView->horizontalHeader();
    // Each column is sized to fit a sample of the widest text expected in it.
    const auto fit = [&](const char* widest) {
        return columnWidthFor(scheduleTableView, QString::fromUtf8(widest));
    };
    header->resizeSection(int(GameColumn::Date), fit("Sep 30, 2019"));
    header->resizeSection(int(GameColumn::Game), fit("Game"));
    for (GameColumn column : {GameColumn::WScore, GameColumn::LScore})
        header->resizeSection(int(column), fit("Score"));
    for (GameColumn column : {GameColumn::Winner, GameColumn::Loser})
        header->resizeSection(int(column), fit("New York Yankees"));
    // The pitchers share the room the other columns leave: a long name is cut there, and read whole in
    // its tooltip, so the games fit beside the box score once the window gives them the room.
    shareRoomLeft(scheduleTableView, {int(GameColumn::WPitcher), int(GameColumn::LPitcher)},
                  fit("W Pitcher"));

    auto* top = new QHBoxLayout;
    top->addWidget(heading);
    top->addSpacing(16);
    top->addWidget(seasonPopup);
    top->addWidget(teamPopup);
    top->addWidget(onlyShowButton);
    top->addWidget(loadProgressLabel);
    top->addStretch();

    auto* layout = new QVBoxLayout(side);
    // The games side keeps kSidesGap on its right and the box score side the same on its left, so
    // the divider has 2 × kSidesGap of room around it.
    layout->setContentsMargins(0, 0, kSidesGap, 0);
    layout->addLayout(top);
    layout->addWidget(tableListingBox);
    // Stretch 1 gives the table all the height the popups and the listing leave.
    layout->addWidget(scheduleTableView, 1);
    return side;
}

QWidget* BoxScoreViewController::buildBoxScoreSide() {
    auto* side = new QWidget(this);

    battingPitchingOrderBox = new QGroupBox(side);
    battingPitchingOrderBox->setObjectName(QStringLiteral("battingPitchingOrderBox"));
    battingPitchingOrderBox->setFlat(true);
    runsButton =
        makeButton(battingPitchingOrderBox, QStringLiteral("runsButton"), QStringLiteral("Runs by Inning…"),
                   ReturnPresses::Yes, QStringLiteral("Enter both teams' runs in each inning"));
    battingOrderButton = makeButton(battingPitchingOrderBox, QStringLiteral("battingOrderButton"),
                                    QStringLiteral("Batting Order…"), ReturnPresses::Yes,
                                    QStringLiteral("Put the shown team's hitters in batting order"));
    pitchingOrderButton = makeButton(
        battingPitchingOrderBox, QStringLiteral("pitchingOrderButton"), QStringLiteral("Pitching Order…"),
        ReturnPresses::Yes, QStringLiteral("Put the shown team's pitchers in the order they pitched"));
    auto* orderLayout = new QHBoxLayout(battingPitchingOrderBox);
    orderLayout->setContentsMargins(0, 0, 0, 0);
    orderLayout->addWidget(runsButton);
    orderLayout->addWidget(battingOrderButton);
    orderLayout->addWidget(pitchingOrderButton);
    orderLayout->addStretch();
    // Hidden, like the container below, until something else shows it.
    battingPitchingOrderBox->hide();
    lineScoreErrorLabel = makeErrorLabel(side, QStringLiteral("lineScoreErrorLabel"));

    // Made without a parent; setWidget below places it in the scroll area.
    boxScoreContainer = new QFrame;
    boxScoreContainer->setObjectName(QStringLiteral("boxScoreContainer"));
    dateString = makeTitle(boxScoreContainer, QStringLiteral("dateString"), QString());
    stadiumString = makeLabel(boxScoreContainer, QStringLiteral("stadiumString"));

    homeVisitorControl = new QTabBar(boxScoreContainer);
    homeVisitorControl->setObjectName(QStringLiteral("homeVisitorControl"));
    homeVisitorControl->addTab(QStringLiteral("Visitor"));
    homeVisitorControl->addTab(QStringLiteral("Home"));
    homeVisitorControl->setToolTip(QStringLiteral("The team whose batting and pitching are shown"));
    homeVisitorControl->setExpanding(false);

    auto* layout = new QVBoxLayout(boxScoreContainer);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(dateString);
    layout->addWidget(stadiumString);
    layout->addSpacing(6);
    // Top to bottom: date, stadium, line score, the team tabs, batting lines, three groups of
    // batting notes, pitching lines, pitching notes.
    layout->addWidget(buildLineScore(boxScoreContainer));
    layout->addSpacing(10);
    layout->addWidget(homeVisitorControl);
    layout->addWidget(buildSection(boxScoreContainer, false));
    layout->addWidget(
        buildNotes(boxScoreContainer, QStringLiteral("fielding"), QStringLiteral("Fielding"), 3));
    layout->addWidget(buildNotes(boxScoreContainer, QStringLiteral("batting"), QStringLiteral("Batting"), 8));
    layout->addWidget(
        buildNotes(boxScoreContainer, QStringLiteral("baserunning"), QStringLiteral("Baserunning"), 2));
    layout->addSpacing(10);
    layout->addWidget(buildSection(boxScoreContainer, true));
    // An empty title means buildNotes creates no heading for the pitching notes.
    layout->addWidget(buildNotes(boxScoreContainer, QStringLiteral("pitching"), QString(), 2));
    layout->addStretch();
    boxScoreContainer->hide();

    boxScoreScroll = new FiguresScrollArea(side);
    boxScoreScroll->setObjectName(QStringLiteral("boxScoreScroll"));
    // The container is stretched to the viewport's width, while FiguresScrollArea asks for the
    // container's own hinted width.
    boxScoreScroll->setWidgetResizable(true);
    boxScoreScroll->setFrameShape(QFrame::NoFrame);
    boxScoreScroll->setWidget(boxScoreContainer);

    auto* sideLayout = new QVBoxLayout(side);
    sideLayout->setContentsMargins(kSidesGap, 0, 0, 0);
    sideLayout->addWidget(battingPitchingOrderBox);
    sideLayout->addWidget(lineScoreErrorLabel);
    sideLayout->addWidget(boxScoreScroll, 1);
    return side;
}

QWidget* BoxScoreViewController::buildLineScore(QWidget* parent) {
    auto* box = new QWidget(parent);
    box->setObjectName(QStringLiteral("lineScore"));
    const QString tip = QStringLiteral("Enter both teams' runs in each inning");
    // Both team names carry the runs tip and, like the runs button, lead to teamClicked.
    visitingTeam = makeNameButton(box, QStringLiteral("visitingTeam"), tip);
    homeTeam = makeNameButton(box, QStringLiteral("homeTeam"), tip);
    visitorInningsString = makeFixedLabel(box, QStringLiteral("visitorInningsString"));
    homeInningsString = makeFixedLabel(box, QStringLiteral("homeInningsString"));
    visitorScoreTotalsString = makeFixedLabel(box, QStringLiteral("visitorScoreTotalsString"));
    homeScoreTotalsString = makeFixedLabel(box, QStringLiteral("homeScoreTotalsString"));
    // The totals header is fixed text; the innings header is filled for each game, whose innings
    // vary.
    QLabel* totalsHeader = makeFixedLabel(box, QStringLiteral("totalsHeader"), QStringLiteral(" R  H  E"));
    inningsHeader = makeFixedLabel(box, QStringLiteral("inningsHeader"));

    auto* grid = new QGridLayout(box);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setHorizontalSpacing(8); // the side is narrow: team names, nine innings and R-H-E must fit
    grid->setVerticalSpacing(2);
    grid->addWidget(inningsHeader, 0, 1);
    grid->addWidget(totalsHeader, 0, 2);
    grid->addWidget(visitingTeam, 1, 0);
    grid->addWidget(visitorInningsString, 1, 1);
    grid->addWidget(visitorScoreTotalsString, 1, 2);
    grid->addWidget(homeTeam, 2, 0);
    grid->addWidget(homeInningsString, 2, 1);
    grid->addWidget(homeScoreTotalsString, 2, 2);
    // The empty fourth column takes the spare width, so the names, innings and totals stay at
    // their natural widths on the left.
    grid->setColumnStretch(3, 1);
    // R-H-E stand further from the ninth inning than the groups of three innings stand from each other.
    const int totalsGap = totalsHeader->fontMetrics().horizontalAdvance(QStringLiteral("  "));
    for (QLabel* totals : {totalsHeader, visitorScoreTotalsString, homeScoreTotalsString})
        totals->setContentsMargins(totalsGap, 0, 0, 0);
    lineScoreGrid = grid;
    return box;
}

QWidget* BoxScoreViewController::buildSection(QWidget* parent, bool pitching) {
    auto* box = new QWidget(parent);
    box->setObjectName(pitching ? QStringLiteral("pitchingSection") : QStringLiteral("battingSection"));
    QLabel* teamLabel =
        makeTitle(box, pitching ? QStringLiteral("pitchingTeamString") : QStringLiteral("hittingTeamString"),
                  QString());
    (pitching ? pitchingTeamString : hittingTeamString) = teamLabel;
    QLabel* columns =
        makeFixedLabel(box, pitching ? QStringLiteral("pitchingColumns") : QStringLiteral("hittingColumns"),
                       pitching ? kPitchingColumns : kHittingColumns);
    QLabel* kind =
        makeTitle(box, QString(), pitching ? QStringLiteral("Pitching") : QStringLiteral("Batting"));

    auto* grid = new QGridLayout(box);
    grid->setContentsMargins(0, 4, 0, 4);
    grid->setHorizontalSpacing(12);
    grid->setVerticalSpacing(0);
    // Row 0 holds the team's name across both columns, row 1 the title and column titles; player
    // slots begin at row 2.
    grid->addWidget(teamLabel, 0, 0, 1, 2);
    grid->addWidget(kind, 1, 0);
    grid->addWidget(columns, 1, 1);

    QLabel* totalsTitle = makeLabel(box, QString(), QStringLiteral("Totals"));
    totalsTitle->setIndent(4);
    QLabel* totals = makeFixedLabel(box, pitching ? QStringLiteral("pitchingLineupTotalsString")
                                                  : QStringLiteral("hittingLineupTotalsString"));
    (pitching ? pitchingLineupTotalsString : hittingLineupTotalsString) = totals;
    (pitching ? pitchingGrid : hittingGrid) = grid;
    (pitching ? pitchingTotalsTitle : hittingTotalsTitle) = totalsTitle;
    // The third column takes the spare width so the names and figures stay together on the left.
    grid->setColumnStretch(2, 1);
    // Comes after the grid, totals title and totals members are set, since ensureSlots reads them
    // from those members.
    ensureSlots(pitching, pitching ? kFirstPitcherSlots : kFirstHitterSlots);
    teamLabel->hide();
    return box;
}

void BoxScoreViewController::showName(QPushButton* name, const QString& text) {
    // A name longer than the room beside the figures is cut, and read whole in the tooltip: the side is
    // narrow, and a long name must not push the figures out of view.
    const int room = kNameWidth - 16; // inside the button's padding
    // elidedText cuts the name and ends it with an ellipsis only when it is wider than room.
    const QString shown = name->fontMetrics().elidedText(text, Qt::ElideRight, room);
    const QString actionTip = name->property(kActionTipProperty).toString();
    name->setText(shown);
    // Whole names keep the plain action tip; a cut name's tooltip gives the trimmed full name, a
    // line break, then the action tip.
    name->setToolTip(shown == text ? actionTip : text.trimmed() + QLatin1Char('\n') + actionTip);
}

void BoxScoreViewController::ensureSlots(bool pitching, size_t count) {
    // The side's slots and grid, chosen once by the pitching flag.
    std::vector<SectionSlot>& info = pitching ? pitchingInfo : hittingInfo;
    QGridLayout* grid = pitching ? pitchingGrid : hittingGrid;
    const QString kindName = pitching ? QStringLiteral("pitcher") : QStringLiteral("hitter");
    const QString tip =
        pitching ? QStringLiteral("Mark this pitcher") : QStringLiteral("Set this hitter's positions");
    // Slots are only added, never removed: with nine slots and count 12, slots 9, 10 and 11 are
    // made at grid rows 11 to 13, named "hitter10" to "hitter12"; a smaller count adds none.
    while (info.size() < count) {
        const int slot = int(info.size());
        QWidget* box = grid->parentWidget();
        SectionSlot entry;
        entry.name = makeNameButton(box, QStringLiteral("%1%2").arg(kindName).arg(slot + 1), tip);
        // Every row's figures start at one place, whatever its name.
        entry.name->setMinimumWidth(kNameWidth);
        entry.stats = makeFixedLabel(box, QStringLiteral("%1Stat%2").arg(kindName).arg(slot + 1));
        entry.name->hide();
        entry.stats->hide();
        grid->addWidget(entry.name, slot + 2, 0);
        grid->addWidget(entry.stats, slot + 2, 1);
        // The slot index is captured by value, so each button reports its own row.
        connect(entry.name, &QPushButton::clicked, this,
                [this, slot, pitching] { pitching ? pitcherClicked(slot) : hitterClicked(slot); });
        // A slot added for a long side joins the reading order after the one above it.
        if (!info.empty())
            QWidget::setTabOrder(info.back().name, entry.name);
        info.push_back(entry);
    }
    // The totals stay under the last slot.
    QLabel* totalsTitle = pitching ? pitchingTotalsTitle : hittingTotalsTitle;
    QLabel* totals = pitching ? pitchingLineupTotalsString : hittingLineupTotalsString;
    // Removing and adding again moves the totals to the row after the last slot: with twelve
    // slots, row 14.
    grid->removeWidget(totalsTitle);
    grid->removeWidget(totals);
    grid->addWidget(totalsTitle, int(info.size()) + 2, 0);
    grid->addWidget(totals, int(info.size()) + 2, 1);
}

QWidget* BoxScoreViewController::buildNotes(QWidget* parent, const QString& section, const QString& title,
                                            int lines) {
    auto* box = new QWidget(parent);
    auto* layout = new QVBoxLayout(box);
    layout->setContentsMargins(0, 2, 0, 2);
    layout->setSpacing(1);
    // No title means no heading label, and the matching title member is set to null.
    QLabel* heading = title.isEmpty() ? nullptr : makeTitle(box, section + QStringLiteral("Title"), title);
    QLabel* teamLabel = makeLabel(box, section + QStringLiteral("TeamString"));
    teamLabel->hide();
    if (section == QLatin1String("fielding")) {
        fieldingTitle = heading;
        fieldingTeamString = teamLabel;
    } else if (section == QLatin1String("batting")) {
        battingTitle = heading;
        battingTeamString = teamLabel;
    } else if (section == QLatin1String("baserunning")) {
        baserunningTitle = heading;
        baserunningTeamString = teamLabel;
    }
    if (heading) {
        heading->hide();
        layout->addWidget(heading);
    }
    // Any section other than the three named, "pitching" included, fills pitchingCollection.
    std::vector<QLabel*>& collection = section == QLatin1String("fielding")      ? fieldingCollection
                                       : section == QLatin1String("batting")     ? battingCollection
                                       : section == QLatin1String("baserunning") ? baserunningCollection
                                                                                 : pitchingCollection;
    for (int line = 1; line <= lines; ++line) {
        // Labels are numbered from 1 within their section, as "batting3Label".
        QLabel* label = makeLabel(box, QStringLiteral("%1%2Label").arg(section).arg(line));
        // Wrapped, so a long note grows downward instead of widening the box score.
        label->setWordWrap(true);
        label->setIndent(4);
        label->hide();
        layout->addWidget(label);
        collection.push_back(label);
    }
    return box;
}

void BoxScoreViewController::connectControls() {
    // activated: only the user's choices, not the page's own refills.
    connect(seasonPopup, &QComboBox::activated, this, &BoxScoreViewController::seasonPopupButton);
    connect(teamPopup, &QComboBox::activated, this, &BoxScoreViewController::teamPopupButton);
    connect(onlyShowButton, &QCheckBox::clicked, this, &BoxScoreViewController::onlyShowButtonClicked);
    connect(tableListingGroup, &QButtonGroup::idClicked, this, &BoxScoreViewController::tableListingButtons);
    // Connected to the selection model, which the table has only after setModel in buildGamesSide.
    connect(scheduleTableView->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            &BoxScoreViewController::tableViewSelectionDidChange);
    connect(scheduleTableView->horizontalHeader(), &QHeaderView::sectionClicked, this,
            &BoxScoreViewController::tableViewColumnClicked);
    // currentChanged fires whether the user or the code switches the tab.
    connect(homeVisitorControl, &QTabBar::currentChanged, this,
            &BoxScoreViewController::homeVisitorSegmentedControl);
    connect(visitingTeam, &QPushButton::clicked, this, &BoxScoreViewController::teamClicked);
    connect(homeTeam, &QPushButton::clicked, this, &BoxScoreViewController::teamClicked);
    connect(runsButton, &QPushButton::clicked, this, &BoxScoreViewController::teamClicked);
    connect(battingOrderButton, &QPushButton::clicked, this,
            &BoxScoreViewController::battingOrderButtonClicked);
    connect(pitchingOrderButton, &QPushButton::clicked, this,
            &BoxScoreViewController::pitchingOrderButtonClicked);
}

// Each call puts the second widget right after the first, so the chain fixes the whole order.
void BoxScoreViewController::setTabOrder() {
    // Reading order: the popups, the listing, the table, then the box score top to bottom.
    QList<QWidget*> order = {seasonPopup,         teamPopup,         onlyShowButton, homeVisitorButton,
                             winnerLoserButton,   scheduleTableView, runsButton,     battingOrderButton,
                             pitchingOrderButton, visitingTeam,      homeTeam,       homeVisitorControl};
    // Only slots that exist at this point are chained here; later slots join in ensureSlots after
    // the slot above them.
    for (const SectionSlot& slot : hittingInfo)
        order << slot.name;
    for (const SectionSlot& slot : pitchingInfo)
        order << slot.name;
    for (qsizetype i = 1; i < order.size(); ++i)
        QWidget::setTabOrder(order[i - 1], order[i]);
}
