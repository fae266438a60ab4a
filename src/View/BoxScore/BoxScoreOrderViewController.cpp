#include "BoxScoreOrderViewController.h"

#include "BoxScoreOrderSingleton.h"
#include "ButtonTitle.h"
#include "PageControls.h"

#include <QGridLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

using namespace BoxScoreEngine;

namespace {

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
    auto* column = new QGridLayout;
    column->setVerticalSpacing(2);
    for (int row = 0; row < kRows; ++row) {
        PlayerStruct info;
        info.button =
            makeButton(content, QStringLiteral("player%1").arg(row + 1), QString(), ReturnPresses::No);
        info.button->setFlat(true);
        info.button->setStyleSheet(QStringLiteral("text-align: left; padding: 2px 8px;"));
        info.button->hide();
        connect(info.button, &QPushButton::clicked, this, [this, row] { playerClicked(row); });
        auto* place = new QLabel(QStringLiteral("%1.").arg(row + 1), content);
        place->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        place->hide();
        column->addWidget(place, row, 0);
        column->addWidget(info.button, row, 1);
        placeLabels.push_back(place);
        playerInfo.push_back(info);
    }
    column->setRowStretch(kRows, 1);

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
    grid->addLayout(column, 1, 0);
    grid->addLayout(arrows, 1, 1);
    grid->setColumnMinimumWidth(0, 200);
    setContent(content);

    // Rows beyond the listed players stay hidden and out of reach.
    const int listed = std::min<int>(int(handOver.players.size()), kRows);
    upper_limit = int(std::min<qint64>(handOver.num_players, listed));
    for (int i = 0; i < listed; ++i) {
        PlayerStruct& info = playerInfo[size_t(i)];
        info.order = i < int(handOver.order_number.size()) ? handOver.order_number[size_t(i)] : 0;
        info.playerID = handOver.players[i];
        info.button->setText(rowTitle(players, info.playerID));
        info.button->show();
        placeLabels[size_t(i)]->show();
        if (isPitchingOrder() && isStarterOrSavePitcher(info.playerID))
            info.button->setEnabled(false);
    }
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
    setButtonTitleColor(on ? boxScoreHighlight() : palette().color(QPalette::ButtonText), button);
}

void BoxScoreOrderViewController::playerClicked(int tag) {
    if (tag < 0 || tag >= upper_limit)
        return;
    if (selectedPlayerButton)
        highlight(selectedPlayerButton, false);
    QPushButton* button = playerInfo[size_t(tag)].button;
    highlight(button, true);
    setMoveButtons(tag);
    selected_player = tag;
    selectedPlayerButton = button;
    if (isPitchingOrder() && isStarterOrSavePitcher(BoxScoreOrderSingleton::shared().players.value(tag))) {
        upButton->setEnabled(false);
        dnButton->setEnabled(false);
    }
}

void BoxScoreOrderViewController::setMoveButtons(int row) {
    upButton->setEnabled(row != 0);
    dnButton->setEnabled(row + 1 != upper_limit);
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
    if (isPitchingOrder() && isStarterOrSavePitcher(playerInfo[size_t(to)].playerID))
        return;
    QPushButton* fromButton = playerInfo[size_t(from)].button;
    QPushButton* toButton = playerInfo[size_t(to)].button;
    const QString title = fromButton->text();
    fromButton->setText(toButton->text());
    toButton->setText(title);
    highlight(fromButton, false);
    QStringList& players = BoxScoreOrderSingleton::shared().players;
    players.swapItemsAt(from, to);
    selected_player = to;
    selectedPlayerButton = toButton;
    highlight(toButton, true);
    setMoveButtons(to);
    toButton->setFocus();
}
