#pragma once

#include "BoxScoreEngine.h"
#include "BoxScoreSheet.h"

#include <vector>

class QLabel;
class QPushButton;

// The order sheet: one side's batting or pitching order as a column of up to sixteen player buttons.
// The user selects a player and moves him up or down a row at a time; each move exchanges the two
// entries of BoxScoreOrderSingleton's `players` at once, while each row keeps its order number. In a
// pitching order the starting and the save pitcher can be neither selected nor passed.
class BoxScoreOrderViewController : public BoxScoreSheet {
    Q_OBJECT
public:
    static constexpr int kRows = 16;

    // players: the loaded players, to title the rows ("Ruth, B"; "Not found" for an unknown ID).
    BoxScoreOrderViewController(const BoxScoreEngine::PlayersByID& players, QWidget* parent = nullptr);

    void playerClicked(int tag);
    void upButtonClicked();
    void dnButtonClicked();

    // The arrows for a selected row: Up off on the first row, Down off on the last listed one.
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
    void highlight(QPushButton* button, bool on);

    // The place of each row in the order ("1."), shown beside the rows in use.
    std::vector<QLabel*> placeLabels;
    QPushButton* upButton = nullptr;
    QPushButton* dnButton = nullptr;
};
