// The line form: its fields by mode, the selected lines into the form, the totals, the decision boxes.
#include "GamesViewController.h"

#include "Innings.h"
#include "LineForm.h"
#include "LineListing.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTableView>

#include <algorithm>

namespace {

// Label i goes above field tag i+1; the last entry, "G", sits on the game number field, which is
// tag 18 in hitting.
const char* const kHittingLabels[18] = {"AB", "R",   "H",  "RBI", "2B",  "3B", "HR", "BB", "SO",
                                        "E",  "HBP", "DP", "SF",  "Sac", "SB", "CS", "PB", "G"};
// In pitching, tags 12 to 19 (W through Sh) are shown as the eight decision boxes instead of text
// fields, and tag 20 holds the game number.
const char* const kPitchingLabels[20] = {"IP", "H", "BB", "SO",  "ER", "R",  "HR", "WP", "HBP", "E",
                                         "Bk", "W", "L",  "Hld", "Sv", "BS", "GS", "CG", "Sh",  "G"};

// The values index decisionBoxes in this order; the tag handlers below take tag 1 as Win, 3 as
// Hold and 4 as Save, one above the value.
enum Decision { Win, Loss, Hold, Save, BlownSave, Started, Complete, Shutout };

} // namespace

// Tags run 1 to 20 and map to textFields one lower; any other tag gives null, which
// clearTextFields skips.
QLineEdit* GamesViewController::textField(int tag) const {
    return tag >= 1 && tag <= 20 ? textFields[size_t(tag - 1)] : nullptr;
}

// Any mode other than "Pitching", an empty one included, puts the game number at tag 18.
int GamesViewController::gameNumberTag() const {
    return hittingOrPitching == QLatin1String("Pitching") ? 20 : 18;
}

// The table set is matched by substring; a name with neither word leaves every label as it was.
// Hitting hides the last two labels, for which it has no fields.
void GamesViewController::setFormLabels(const QString& tableSet) {
    if (tableSet.contains(QLatin1String("Pitcher"))) {
        for (int i = 0; i < 20; ++i) {
            labels[size_t(i)]->setText(QString::fromLatin1(kPitchingLabels[i]));
            labels[size_t(i)]->show();
        }
    } else if (tableSet.contains(QLatin1String("Hitter"))) {
        for (int i = 0; i < 18; ++i) {
            labels[size_t(i)]->setText(QString::fromLatin1(kHittingLabels[i]));
            labels[size_t(i)]->show();
        }
        labels[18]->hide();
        labels[19]->hide();
    }
}

// True means the pitching layout: fields 12 to 18 give way to decision boxes, and field 20 carries
// the game number. Field 19 is hidden in both modes, since hitting has 18 fields and pitching
// shows Sh as a box.
void GamesViewController::setPitchingFieldsHidden(bool pitching) {
    for (int tag = 12; tag <= 18; ++tag)
        textField(tag)->setHidden(pitching);
    textField(19)->hide();
    textField(20)->setVisible(pitching);
    for (QCheckBox* box : decisionBoxes)
        box->setVisible(pitching);
}

// The opponent popup goes back to its first entry on every call, whatever range of tags is
// cleared.
void GamesViewController::clearTextFields(int from, int to) {
    for (int tag = from; tag <= to; ++tag)
        if (QLineEdit* field = textField(tag))
            field->clear();
    opponentPopup->setCurrentIndex(0);
}

void GamesViewController::clearDecisionCheckboxes() {
    for (QCheckBox* box : decisionBoxes)
        box->setChecked(false);
}

void GamesViewController::enableDecisionCheckboxes(bool enabled) {
    for (QCheckBox* box : decisionBoxes)
        box->setEnabled(enabled);
}

// Pitching fills all 19 total fields, hitting only the first 17, so positions 17 and 18 stay
// hidden in hitting even while totals show.
void GamesViewController::SetTotalFieldsHidden(bool hidden) {
    const bool hitting = hittingOrPitching == QLatin1String("Hitting");
    for (int i = 0; i < 19; ++i)
        totalFields[size_t(i)]->setVisible(!hidden && !(hitting && i >= 17));
}

// Decision boxes are left out; enableDecisionCheckboxes sets them.
void GamesViewController::setFormEnabled(bool enabled) {
    for (QWidget* control :
         std::initializer_list<QWidget*>{updateButton, deleteButton, gameDate, opponentPopup})
        control->setEnabled(enabled);
    for (QLineEdit* field : textFields)
        field->setEnabled(enabled);
}

void GamesViewController::clearLineSelection() {
    // The page drops the selection itself: it is not taken for the user's choice.
    filling = true;
    // tableViewSelectionDidChange returns at once while filling is set, so clearing these four
    // tables raises no selection handling.
    for (QTableView* table :
         {hitterTableView, gameNumberDateHitterTableView, pitcherTableView, gameNumberDatePitcherTableView})
        table->clearSelection();
    filling = false;
    selectedRow = -1;
    indexSet.clear();
    noChangeLabel->hide();
    // Update and Delete are about to be disabled; focus moves to the shown table so it is not left
    // on a disabled button.
    if (updateButton->hasFocus() || deleteButton->hasFocus())
        shownTable()->setFocus();
    setFormEnabled(false);
    clearTextFields(1, 20);
    clearDecisionCheckboxes();
    enableDecisionCheckboxes(false);
    SetTotalFieldsHidden(true);
    hideFormMessage();
}

// Empties the line list of the current mode before clearing the form; a mode that is neither word
// only clears.
void GamesViewController::resetLineForm() {
    if (hittingOrPitching == QLatin1String("Pitching"))
        showPitchingLines({});
    else if (hittingOrPitching == QLatin1String("Hitting"))
        showHittingLines({});
    clearLineSelection();
}

// Button 0 is Hitting and 1 Pitching; with none checked (-1) the mode stays as it was.
void GamesViewController::readHitterPitcherControl() {
    const int segment = hitterPitcherControl->checkedId();
    if (segment == 0)
        hittingOrPitching = QStringLiteral("Hitting");
    else if (segment == 1)
        hittingOrPitching = QStringLiteral("Pitching");
}

// ---- the selected lines into the form ----

void GamesViewController::tableViewSelectionDidChange(int tableNumber) {
    // Tables 1 and 2 hold hitting lines, 3 and 4 pitching; 1 and 3 are the players' tables, 2 and
    // 4 those by game number or date.
    const std::array<QTableView*, 4> tables{hitterTableView, gameNumberDateHitterTableView, pitcherTableView,
                                            gameNumberDatePitcherTableView};
    if (filling || tableNumber < 1 || tableNumber > 4)
        return;
    QTableView* table = tables[size_t(tableNumber - 1)];
    // Only the rows chosen in the table the user sees count.
    if (table->isHidden())
        return;
    const bool pitching = tableNumber >= 3;
    const size_t listed = pitching ? pGamesTable.size() : hGamesTable.size();
    std::vector<size_t> rows;
    for (const QModelIndex& index : table->selectionModel()->selectedRows())
        rows.push_back(size_t(index.row()));
    // Sorted so indexSet is in list order and a lone row is rows.front().
    std::sort(rows.begin(), rows.end());
    // A row past the list (a table not yet redrawn) makes the whole choice void.
    if (std::any_of(rows.begin(), rows.end(), [listed](size_t row) { return row >= listed; }))
        rows.clear();
    hideFormMessage();
    if (rows.empty()) {
        clearLineSelection();
        return;
    }
    // Example: rows 4 and 2 chosen in table 2 give indexSet {2, 4}, selectedRow -1, the no-change
    // label, and a form where only the game number, date, opponent and Update can be used.
    indexSet = rows;
    selectedRow = rows.size() == 1 ? qint64(rows.front()) : -1;
    noChangeLabel->setVisible(rows.size() > 1);
    const bool playersTable = tableNumber == 1 || tableNumber == 3;
    if (rows.size() == 1) {
        if (pitching)
            fillFormWithPitchingLine(*pGamesTable[rows.front()]);
        else
            fillFormWithHittingLine(*hGamesTable[rows.front()]);
        setFormEnabled(true);
        enableDecisionCheckboxes(pitching);
        // A single line's totals show only in the players' tables.
        SetTotalFieldsHidden(!playersTable);
    } else {
        clearTextFields(1, 20);
        setFormEnabled(false);
        clearDecisionCheckboxes();
        enableDecisionCheckboxes(false);
        prepareMultiLineForm(tableNumber);
        SetTotalFieldsHidden(false);
    }
    showLineTotals();
}

// Field i+1 takes the count at position i; opponentID must be set before the popup index is looked
// up from it.
void GamesViewController::fillFormWithHittingLine(const HitterGame& line) {
    for (size_t i = 0; i < kHittingFormCounts.size(); ++i)
        textFields[i]->setText(QString::number(line.*kHittingFormCounts[i]));
    textField(18)->setText(QString::number(line.game_number));
    gameDate->setDate(localDay(line.game_date));
    opponentID = line.opponentID;
    opponentPopup->setCurrentIndex(opponentPopupIndex());
}

// Innings go to tag 1 as text, counts follow from tag 2, and a box is checked only when its value
// is exactly 1.
void GamesViewController::fillFormWithPitchingLine(const PitcherGame& line) {
    textField(1)->setText(shortestFloatText(line.ip));
    for (size_t i = 0; i < kPitchingFormCounts.size(); ++i)
        textField(int(i) + 2)->setText(QString::number(line.*kPitchingFormCounts[i]));
    for (size_t i = 0; i < kDecisionFields.size(); ++i)
        decisionBoxes[i]->setChecked(line.*kDecisionFields[i] == 1);
    textField(20)->setText(QString::number(line.game_number));
    gameDate->setDate(localDay(line.game_date));
    opponentID = line.opponentID;
    opponentPopup->setCurrentIndex(opponentPopupIndex());
}

void GamesViewController::prepareMultiLineForm(int tableNumber) {
    // The markers that keep each line's own value: game number -1, the day 1 January 1900, no opponent.
    // A player's lines are of different games: their number and date are never set all at once.
    const bool numberOrDateTable = tableNumber == 2 || tableNumber == 4;
    // setFormEnabled(false) ran just before, so this re-enables only the number and date (for
    // tables 2 and 4), Update and the opponent; Delete stays disabled.
    QLineEdit* number = textField(gameNumberTag());
    number->setText(QStringLiteral("-1"));
    number->setEnabled(numberOrDateTable);
    gameDate->setDate(kKeepDate);
    gameDate->setEnabled(numberOrDateTable);
    updateButton->setEnabled(true);
    opponentPopup->setEnabled(true);
    opponentPopup->setCurrentIndex(0);
    opponentID = kUndefined;
}

int GamesViewController::opponentPopupIndex() const {
    return opponentChooser->indexOfID(opponentID);
}

void GamesViewController::showLineTotals() {
    if (indexSet.empty())
        return;
    const std::vector<size_t> rows = rowsToTotal(indexSet);
    // Any mode other than "Hitting" is totalled as pitching.
    if (hittingOrPitching == QLatin1String("Hitting")) {
        const auto sums = hittingTotals(hGamesTable, rows);
        for (size_t i = 0; i < sums.size(); ++i)
            totalFields[i]->setText(QString::number(sums[i]));
        return;
    }
    const PitchingTotals totals = pitchingTotals(pGamesTable, rows);
    // Innings are summed as outs and turned back into innings text for field 0; the other counts
    // follow from field 1.
    totalFields[0]->setText(inningsText(inningsFromOuts(totals.outs)));
    for (size_t i = 0; i < totals.counts.size(); ++i)
        totalFields[i + 1]->setText(QString::number(totals.counts[i]));
}

// ---- decision boxes ----

void GamesViewController::WinLossCheckboxes(int tag) {
    // Tag 1 (Win) clears Loss, any other tag clears Win; Hold and Save go off either way, and the
    // clicked box keeps its state.
    const Decision other = tag == 1 ? Loss : Win;
    for (Decision off : {other, Hold, Save})
        decisionBoxes[off]->setChecked(false);
}

void GamesViewController::HoldSaveCheckboxes(int tag) {
    // Any tag other than 3 or 4 is taken as Blown Save, which clears Hold, Save and the starter
    // boxes but leaves Win and Loss.
    std::vector<Decision> off;
    if (tag == 3)
        off = {Save, BlownSave, Win, Loss, Started, Complete, Shutout};
    else if (tag == 4)
        off = {Hold, BlownSave, Win, Loss, Started, Complete, Shutout};
    else
        off = {Hold, Save, Started, Complete, Shutout};
    for (Decision box : off)
        decisionBoxes[box]->setChecked(false);
}

// The tag is not used: any starter box clears Save, Blown Save and Hold.
void GamesViewController::StarterCheckboxes(int) {
    for (Decision off : {Save, BlownSave, Hold})
        decisionBoxes[off]->setChecked(false);
}

// ---- messages beside the form ----

void GamesViewController::showFormMessage(const QString& text) {
    invalidEntryLabel->setText(text);
    invalidEntryLabel->show();
}

void GamesViewController::hideFormMessage() {
    invalidEntryLabel->hide();
}
