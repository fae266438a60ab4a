#pragma once

#include "BoxScoreSheet.h"

#include <QStringList>

class QButtonGroup;
class QCheckBox;
class QLabel;

// The positions sheet: one hitter's fielding positions, one check box each, and whether he came in as a
// substitute. It opens on BoxScorePositionSingleton; every click rebuilds the position text in the order
// the boxes were switched on, shows it beside the name and writes it, with the substitute flag, into the
// hand-over object at once.
class BoxScorePositionsViewController : public BoxScoreSheet {
    Q_OBJECT
public:
    explicit BoxScorePositionsViewController(QWidget* parent = nullptr);

    // The code of a position box's tag (1 "P" ... 9 "RF", 10 "DH", 11 "PH", 12 "PR"); "Unused" for 0.
    static QString positionCode(int tag);
    // tag: a position box's tag, or the substitute box's (above 12).
    void checkboxClicked(int tag);

    QStringList positionArray;
    QString thePlayerName;
    QString thePlayerPosition;
    bool thePlayerSubstitute = false;

private:
    QCheckBox* makeBox(const QString& outlet, const QString& title, int tag);
    void setPositionBoxes(const QString& position);

    QLabel* playerName = nullptr;
    QCheckBox* substituteBox = nullptr;
    QButtonGroup* boxes = nullptr;
};
