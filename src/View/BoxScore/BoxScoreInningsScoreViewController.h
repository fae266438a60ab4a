#pragma once

#include "BoxScoreEngine.h"
#include "BoxScoreSheet.h"

#include <vector>

class QComboBox;
class QLabel;
class QLineEdit;

// The line-score sheet: both teams' runs by inning in a grid of cells, one column per inning, and the
// number of innings. It opens on BoxScoreInningsSingleton, keeping the stored line score at its length
// (one inning or more, at most kMostSheetInnings; nine innings when there is none). A line score never
// entered (innings 0) opens with empty cells; an entered one shows as stored. On OK it writes the run
// strings and the innings back into the hand-over object. OK is refused, with the bad cell marked, until
// every shown cell holds a whole number of runs, or "x" in the home team's last inning; and when a
// team's innings add up to other than its known R, the user is asked whether to store them anyway.
class BoxScoreInningsScoreViewController : public BoxScoreSheet {
    Q_OBJECT
public:
    // runs: each team's R, for the teams whose opponents' pitching lines give one.
    explicit BoxScoreInningsScoreViewController(const BoxScoreEngine::LineScoreRuns& runs,
                                                QWidget* parent = nullptr);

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
    // True when each known R equals its team's innings, or the user chose to store them anyway.
    bool runsMayBeStored(const QStringList& visitorEntries, const QStringList& homeEntries) const;

    BoxScoreEngine::LineScoreRuns lineScoreRuns;

    QLabel* homeTeamName = nullptr;
    QLabel* visitorTeamName = nullptr;
    QComboBox* inningsPopup = nullptr;
    QLabel* invalidEntryLabel = nullptr;
    std::vector<QLineEdit*> homeTextFields;
    std::vector<QLineEdit*> visitorTextFields;
    std::vector<QLabel*> inningLabelTextFields;
};
