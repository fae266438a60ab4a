#pragma once

#include "BoxScoreEngine.h"
#include "BoxScoreSheet.h"

#include <vector>

class QPushButton;
class QScrollArea;

// The order sheet: one side's batting or pitching order as a column of player buttons, one for every
// listed player ("player1" from the top). The user selects a player and moves him up or down a row at a
// time; each move exchanges the two entries of BoxScoreOrderSingleton's `players` at once. In a pitching
// order the starting and the save pitcher can be neither selected nor passed. OK numbers the rows 1 to n
// from the top in the hand-over object's `order_number`.
class BoxScoreOrderViewController : public BoxScoreSheet {
    Q_OBJECT
public:
    // players: the loaded players, to title the rows ("Ruth, B"; "Not found" for an unknown ID).
    BoxScoreOrderViewController(const BoxScoreEngine::PlayersByID& players, QWidget* parent = nullptr);

    void playerClicked(int tag);
    void upButtonClicked();
    void dnButtonClicked();
    void okSheet() override;

    // The arrows for a selected row: each off where its neighbouring row does not exist or, in a
    // pitching order, holds the starting or the save pitcher.
    void setMoveButtons(int row);
    bool isStarterOrSavePitcher(const QString& playerID) const;

    struct PlayerStruct {
        QPushButton* button = nullptr;
        QString name = QStringLiteral(" ");
        qint64 order = 0;
        QString playerID = QStringLiteral(" "); // the row's first occupant
    };
    std::vector<PlayerStruct> playerInfo;
    int upper_limit = 0;
    int selected_player = 0;
    QPushButton* selectedPlayerButton = nullptr;

private:
    bool isPitchingOrder() const;
    // Moves the selected player to the neighbouring row (-1 up, +1 down), unless that row is anchored.
    void moveSelected(int step);
    // Whether a moving player may take that row: it is listed and holds no anchored pitcher.
    bool canMoveInto(int row) const;
    void highlight(QPushButton* button, bool on);

    QScrollArea* orderScroll = nullptr;
    QPushButton* upButton = nullptr;
    QPushButton* dnButton = nullptr;
};
