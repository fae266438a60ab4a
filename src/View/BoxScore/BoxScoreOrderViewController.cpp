/*
 * Builds the order sheet from BoxScoreOrderSingleton: one flat button per listed player, plus Up
 * and Down buttons that move the selected row. A move swaps the two buttons' titles and the
 * matching entries of the shared players list, so the hand-over object matches what is shown. In a
 * pitching order, the rows of the starting and the save pitcher are disabled and no move enters
 * them. OK then renumbers the places from 1.
 */
#include "BoxScoreOrderViewController.h"

#include "BoxScoreOrderSingleton.h"
#include "ButtonTitle.h"
#include "PageControls.h"

#include <QGridLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>
#include <algorithm>

using namespace BoxScoreEngine;

namespace {

// The rows shown before the column scrolls: as many as a long batting order uses.
constexpr int kUnscrolledRows = 16;

// An id missing from players shows kPlayerNotFound; a found player shows the last name, a comma
// and the first initial.
QString rowTitle(const PlayersByID& players, const QString& playerID) {
    const PlayerPtr player = players.value(playerID);
    if (!player)
        return kPlayerNotFound;
    return player->lastName + QStringLiteral(", ") + player->firstName.left(1);
}

} // namespace

BoxScoreOrderViewController::BoxScoreOrderViewController(const PlayersByID& players, QWidget* parent)
    : BoxScoreSheet(QStringLiteral("BoxScoreOrderWindowController"), QStringLiteral("Order"), parent) {
    const BoxScoreOrderSingleton& handOver = BoxScoreOrderSingleton::shared();
    auto* content = new QWidget(this);
    auto* title =
        new QLabel(handOver.order_type == QLatin1String("Pitching") ? QStringLiteral("Pitching order")
                                                                    : QStringLiteral("Batting order"),
                   content);
    title->setObjectName(QStringLiteral("orderTitle"));
    // One row per listed player, however many the side used.
    const int listed = int(std::min<qint64>(handOver.num_players, handOver.players.size()));
    // num_players is capped by the size of the players list, so players[row] below stays in range:
    // a num_players of 20 with 16 entries gives 16 rows. upper_limit bounds every row index the
    // handlers accept.
    upper_limit = listed;
    auto* rows = new QWidget;
    auto* column = new QGridLayout(rows);
    column->setContentsMargins(0, 0, 0, 0);
    column->setVerticalSpacing(2);
    for (int row = 0; row < listed; ++row) {
        PlayerStruct info;
        info.button = makeButton(rows, QStringLiteral("player%1").arg(row + 1), QString(), ReturnPresses::No);
        info.button->setFlat(true);
        info.button->setStyleSheet(QStringLiteral("text-align: left; padding: 2px 8px;"));
        // Each lambda captures a row, not a player: after a move, that row's button shows the
        // moved player and a click still means the row.
        connect(info.button, &QPushButton::clicked, this, [this, row] { playerClicked(row); });
        auto* place = new QLabel(QStringLiteral("%1.").arg(row + 1), rows);
        place->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        column->addWidget(place, row, 0);
        column->addWidget(info.button, row, 1);
        // order_number may be shorter than the list of players; a missing number reads as 0.
        info.order = row < int(handOver.order_number.size()) ? handOver.order_number[size_t(row)] : 0;
        info.playerID = handOver.players[row];
        info.button->setText(rowTitle(players, info.playerID));
        // A fixed pitcher's button is disabled, so that row cannot be selected by clicking.
        if (isPitchingOrder() && isStarterOrSavePitcher(info.playerID))
            info.button->setEnabled(false);
        playerInfo.push_back(info);
    }
    column->setRowStretch(listed, 1);
    // A long order scrolls rather than growing past the screen.
    orderScroll = new QScrollArea(content);
    orderScroll->setObjectName(QStringLiteral("orderScroll"));
    orderScroll->setWidgetResizable(true);
    orderScroll->setFrameShape(QFrame::NoFrame);
    orderScroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    orderScroll->setWidget(rows);
    // Sizes the column for 16 rows, each being a button's height plus the 2-pixel spacing; a
    // shorter order uses its own height.
    const int rowHeight = playerInfo.empty() ? 0 : playerInfo.front().button->sizeHint().height() + 2;
    orderScroll->setMinimumHeight(std::min(rows->sizeHint().height(), kUnscrolledRows * rowHeight));
    // Leaves room for the vertical scroll bar, so a scrolling column does not crop names.
    orderScroll->setMinimumWidth(rows->sizeHint().width() +
                                 orderScroll->verticalScrollBar()->sizeHint().width());

    upButton = makeButton(content, QStringLiteral("upButton"), QStringLiteral("Up"), ReturnPresses::No,
                          QStringLiteral("Move the selected player up one place"));
    dnButton = makeButton(content, QStringLiteral("dnButton"), QStringLiteral("Down"), ReturnPresses::No,
                          QStringLiteral("Move the selected player down one place"));
    connect(upButton, &QPushButton::clicked, this, &BoxScoreOrderViewController::upButtonClicked);
    connect(dnButton, &QPushButton::clicked, this, &BoxScoreOrderViewController::dnButtonClicked);
    auto* arrows = new QVBoxLayout;
    arrows->addStretch();
    arrows->addWidget(upButton);
    arrows->addWidget(dnButton);
    arrows->addStretch();

    auto* grid = new QGridLayout(content);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->addWidget(title, 0, 0, 1, 2);
    grid->addWidget(orderScroll, 1, 0);
    grid->addLayout(arrows, 1, 1);
    grid->setColumnMinimumWidth(0, 200);
    setContent(content);

    // Nothing is selected yet, so neither move applies.
    upButton->setEnabled(false);
    dnButton->setEnabled(false);
}

bool BoxScoreOrderViewController::isPitchingOrder() const {
    return BoxScoreOrderSingleton::shared().order_type == QLatin1String("Pitching");
}

bool BoxScoreOrderViewController::isStarterOrSavePitcher(const QString& playerID) const {
    const BoxScoreOrderSingleton& handOver = BoxScoreOrderSingleton::shared();
    return containsID(playerID, handOver.save_pitcher) || containsID(playerID, handOver.starting_pitcher);
}

void BoxScoreOrderViewController::highlight(QPushButton* button, bool on) {
    // The highlight is only the title colour; turning it off restores the palette's button-text
    // colour.
    setButtonTitleColor(on ? boxScoreHighlight() : palette().color(QPalette::ButtonText), button);
}

void BoxScoreOrderViewController::playerClicked(int tag) {
    if (tag < 0 || tag >= upper_limit)
        return;
    // Only one row is highlighted at a time: the previous selection is switched off first.
    if (selectedPlayerButton)
        highlight(selectedPlayerButton, false);
    QPushButton* button = playerInfo[size_t(tag)].button;
    highlight(button, true);
    setMoveButtons(tag);
    selected_player = tag;
    selectedPlayerButton = button;
    // Reads the id currently in that row from the shared list, so after moves it checks the player
    // now shown. A fixed pitcher turns both arrows off, whatever its neighbours allow.
    if (isPitchingOrder() && isStarterOrSavePitcher(BoxScoreOrderSingleton::shared().players.value(tag))) {
        upButton->setEnabled(false);
        dnButton->setEnabled(false);
    }
}

bool BoxScoreOrderViewController::canMoveInto(int row) const {
    // Out-of-range rows refuse, which switches Up off on the first row and Down off on the last.
    if (row < 0 || row >= upper_limit)
        return false;
    return !(isPitchingOrder() &&
             isStarterOrSavePitcher(BoxScoreOrderSingleton::shared().players.value(row)));
}

void BoxScoreOrderViewController::setMoveButtons(int row) {
    upButton->setEnabled(canMoveInto(row - 1));
    dnButton->setEnabled(canMoveInto(row + 1));
}

void BoxScoreOrderViewController::upButtonClicked() {
    moveSelected(-1);
}

void BoxScoreOrderViewController::dnButtonClicked() {
    moveSelected(+1);
}

void BoxScoreOrderViewController::moveSelected(int step) {
    const int from = selected_player;
    const int to = from + step;
    if (!selectedPlayerButton || to < 0 || to >= upper_limit)
        return;
    // No move enters a fixed pitcher's row, so starters and save pitchers keep their places.
    if (!canMoveInto(to))
        return;
    QPushButton* fromButton = playerInfo[size_t(from)].button;
    QPushButton* toButton = playerInfo[size_t(to)].button;
    // Only the titles trade places; the buttons stay in their rows, so playerInfo[i].button
    // remains row i's button.
    const QString title = fromButton->text();
    fromButton->setText(toButton->text());
    toButton->setText(title);
    highlight(fromButton, false);
    QStringList& players = BoxScoreOrderSingleton::shared().players;
    // The shared list swaps in step with the titles; later fixed-pitcher checks read this list, so
    // they follow the moved players.
    players.swapItemsAt(from, to);
    // The selection follows the player: Down from row 2 selects row 3, and that row's arrows are
    // worked out anew.
    selected_player = to;
    selectedPlayerButton = toButton;
    highlight(toButton, true);
    setMoveButtons(to);
    // Scrolls the moved row into view when the column scrolls.
    orderScroll->ensureWidgetVisible(toButton);
    toButton->setFocus();
}

void BoxScoreOrderViewController::okSheet() {
    // Each row's place becomes its number, so the order has no two players on one number and no gap,
    // whatever numbers the rows brought.
    BoxScoreOrderSingleton& handOver = BoxScoreOrderSingleton::shared();
    // One number per entry of players, in the current order: 16 entries get 1 to 16, whatever
    // numbers the rows opened with.
    handOver.order_number.clear();
    for (qsizetype place = 1; place <= handOver.players.size(); ++place)
        handOver.order_number.push_back(place);
    done(1);
}
