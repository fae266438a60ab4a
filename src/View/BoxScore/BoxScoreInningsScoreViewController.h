#pragma once

#include "BoxScoreSheet.h"

#include <vector>

class QComboBox;
class QLabel;
class QLineEdit;

// The line-score sheet: both teams' runs by inning in a grid of cells, one column per inning, and the
// number of innings. It opens on BoxScoreInningsSingleton, keeping the stored line score at its length
// (one inning or more; nine innings of "0" when there is none), and on OK writes the run strings and
// the innings back into it. OK is refused, with the bad cell marked, until every shown cell holds a whole
// number of runs, or "x" in the home team's last inning.
class BoxScoreInningsScoreViewController : public BoxScoreSheet {
    Q_OBJECT
public:
    explicit BoxScoreInningsScoreViewController(QWidget* parent = nullptr);

    // The popup's choice: that many innings are shown; hidden cells keep their texts.
    void inningsPopupButtonSelected(int index);
    void okSheet() override;

    int numberOfInnings = 0;

private:
    QWidget* buildGrid(int columns);
    void loadInningRuns();
    void setInningsColumns();
    void markCell(QLineEdit* cell, bool bad);
    QStringList cellTexts(const std::vector<QLineEdit*>& row) const;

    QLabel* homeTeamName = nullptr;
    QLabel* visitorTeamName = nullptr;
    QComboBox* inningsPopup = nullptr;
    QLabel* invalidEntryLabel = nullptr;
    std::vector<QLineEdit*> homeTextFields;
    std::vector<QLineEdit*> visitorTextFields;
    std::vector<QLabel*> inningLabelTextFields;
};
