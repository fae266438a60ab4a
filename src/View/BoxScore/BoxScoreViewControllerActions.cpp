// The user's actions: the popups, the filter and listing, the side shown, and the sheets that edit the
// shown game with what their results do.
#include "BoxScoreViewController.h"

#include "BoxScoreGamesTableModel.h"
#include "BoxScoreInningsScoreViewController.h"
#include "BoxScoreInningsSingleton.h"
#include "BoxScoreOrderSingleton.h"
#include "BoxScoreOrderViewController.h"
#include "BoxScorePositionSingleton.h"
#include "BoxScorePositionsViewController.h"
#include "ButtonTitle.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QSet>
#include <QTabBar>

using namespace BoxScoreEngine;

namespace {

// The team's city, or "Not Found".
QString cityOf(const std::vector<TeamPtr>& teams, const QString& teamID) {
    // A plain search over the page's own team list: null entries are passed over, and when no team
    // has the ID the kNotFound text is returned, not an empty city.
    for (const TeamPtr& team : teams)
        if (team && team->ID == teamID)
            return team->city;
    return kNotFound;
}

// The first row of the kind whose player matches among the shown game's rows, passing over those given.
BoxScorePtr rowOfKind(const QString& playerID, bool pitching, const QSet<const BoxScore*>& passed = {}) {
    // Searches loadedBoxScores, the shown game's rows, in their stored order. The player is
    // matched with containsID rather than by equality, and rows in `passed` are skipped, so a
    // caller can step on to the next matching row of the same player.
    for (const BoxScorePtr& row : loadedBoxScores)
        if (row && row->pitcher_flag == pitching && containsID(row->playerID, playerID) &&
            !passed.contains(row.get()))
            return row;
    return nullptr;
}

} // namespace

// ---- season, team and listing ----

void BoxScoreViewController::seasonPopupButton(int index) {
    // A null season means the popup names none. The shown game's changes are then written back and
    // a save is queued before the listing is cleared, so edits made so far reach the store.
    const SeasonPtr season = seasonChooser->at(index);
    if (!season) {
        writeBackChangedRows();
        scheduleSave();
        UDselectedSeasonIndex = 0;
        loadedPitcherGames.clear();
        // The popup names no season, so no season's games stay listed to be opened.
        clearShownSeason();
        return;
    }
    // A newly chosen season starts with the list not narrowed: the check box and its state are
    // both reset before the load begins.
    onlyShowButton->setChecked(false);
    onlyShowButtonState = 0;
    UDselectedSeasonIndex = index;
    boxScoreSeasonChosen(season);
}

void BoxScoreViewController::teamPopupButton(int index) {
    // A negative index, such as -1, returns at once; the upper bound is checked against the
    // chooser's record count.
    if (index < 0 || index > int(teamChooser->records().size()))
        return;
    // Changing team first closes the shown game, writing back its changes, since that game may not
    // be in the list that follows.
    closeShownGame();
    teamSelected = teamChooser->idAt(index);
    // A list narrowed to the team left behind must widen again when no team is chosen.
    const bool wasNarrowed = onlyShowButtonState == 1;
    // Index 0 narrows nothing, so the check box is hidden and both its state and its tick are
    // cleared.
    if (index == 0) {
        onlyShowButton->hide();
        onlyShowButtonState = 0;
        onlyShowButton->setChecked(false);
    } else {
        onlyShowButton->setText(QStringLiteral("Only show ") + teamPopup->itemText(index));
        onlyShowButton->show();
        // For a real team the box keeps its tick. Moving from one team to another while narrowed
        // therefore stays narrowed, now to the new team.
        onlyShowButtonState = onlyShowButton->isChecked() ? 1 : 0;
    }
    // The listing is filtered again only when narrowing is on now or was on before the change;
    // otherwise the same rows are only redrawn.
    if (onlyShowButtonState == 1 || wasNarrowed)
        filterGameListing();
    else
        gamesTableModel->redraw();
}

void BoxScoreViewController::onlyShowButtonClicked() {
    // The state follows the check box; filterGameListing reads it to narrow the list or widen it.
    onlyShowButtonState = onlyShowButton->isChecked() ? 1 : 0;
    filterGameListing();
}

void BoxScoreViewController::tableListingButtons(int tag) {
    // The tag is stored before the redraw, which reads it to list games by visitor and home or by
    // winner and loser. The shown game is closed first and its selection cleared.
    tableListingButtonState = tag;
    closeShownGame();
    gamesTableModel->redraw();
}

void BoxScoreViewController::homeVisitorSegmentedControl(int segment) {
    // The tab index 0 or 1 is kept as segment + 1, so the state holds 1 or 2; sideTeamID reads it
    // when the side is drawn.
    homeVisitorControlState = segment + 1;
    if (!currentGame)
        return;
    // Drawing the pitchers may anchor the starter and the save pitcher anew.
    drawSelectedSide();
    // Written back after drawing, so any rows the drawing changed reach the store.
    writeBackChangedRows();
    scheduleSave();
}

// ---- the line score ----

void BoxScoreViewController::teamClicked() {
    if (!currentGame)
        return;
    // Only a hand-edited store holds a longer one; the sheet could neither show nor keep it whole.
    const int storedInnings =
        inningsOfRunStrings(currentBoxScoreRuns->visitor_runs, currentBoxScoreRuns->home_runs);
    // A line score that is too long is refused: lineScoreErrorLabel says why, and no sheet opens.
    if (storedInnings > kMostSheetInnings) {
        lineScoreErrorLabel->setText(
            QStringLiteral("The stored line score of game %1 has %2 innings; the sheet shows at most %3.")
                .arg(currentGame->game_number)
                .arg(storedInnings)
                .arg(kMostSheetInnings));
        lineScoreErrorLabel->show();
        return;
    }
    lineScoreErrorLabel->hide();
    // The sheet reads its input from the shared innings hand-over, so every field is filled before
    // the sheet is created.
    BoxScoreInningsSingleton& handOver = BoxScoreInningsSingleton::shared();
    handOver.the_home_team = cityOf(seasonTeams, currentGame->homeID);
    handOver.the_visitor_team = cityOf(seasonTeams, currentGame->visitorID);
    handOver.home_inning_runs = currentBoxScoreRuns->home_runs;
    handOver.visitor_inning_runs = currentBoxScoreRuns->visitor_runs;
    handOver.innings = currentBoxScoreRuns->innings;
    // The ID is kept so inningsSheetDone can drop the result if another game is shown by the time
    // the sheet closes.
    sheetGameID = currentGame->ID;
    auto* sheet =
        new BoxScoreInningsScoreViewController(lineScoreRuns(*currentGame, currentGamePitching), this);
    connect(sheet, &QDialog::finished, this, &BoxScoreViewController::inningsSheetDone);
    // open() returns at once; the result arrives later through finished as 1 for OK or 0 for
    // Cancel.
    sheet->open();
}

void BoxScoreViewController::inningsSheetDone(int response) {
    // Only OK, with the same game still shown, applies the sheet's values; any other case drops
    // them.
    if (response != 1 || !currentGame || currentGame->ID != sheetGameID)
        return;
    const BoxScoreInningsSingleton& handOver = BoxScoreInningsSingleton::shared();
    currentBoxScoreRuns->home_runs = handOver.home_inning_runs;
    currentBoxScoreRuns->visitor_runs = handOver.visitor_inning_runs;
    currentBoxScoreRuns->gameID = currentGame->ID;
    currentBoxScoreRuns->innings = handOver.innings;
    // Into the runs record's own row; the R H E totals come from the lines and stay.
    myDatabase.UpdateBoxScoreRunsCD();
    // Entered runs change the colour: innings 0 shows grey, more shows the normal text colour.
    showInningsColor(handOver.innings);
    showRunStrings();
    // Marked by hand, because writeBackChangedRows looks only at dirty box score rows and never
    // sees the runs record.
    storeChanged = true;
    scheduleSave();
}

// ---- positions ----

void BoxScoreViewController::hitterClicked(int slot) {
    // Any earlier highlight is removed first, even when the click is then ignored.
    unhighlightSelectedName();
    if (!currentGame || slot < 0 || slot >= int(hittingInfo.size()) ||
        hittingInfo[size_t(slot)].playerID.isEmpty())
        return;
    const QString playerID = hittingInfo[size_t(slot)].playerID;
    // The hitter's batting row may be missing; the sheet then gets kNotFound as the position and
    // no substitute flag.
    const BoxScorePtr row = battingRowOf(loadedBoxScores, playerID);
    BoxScorePositionSingleton& handOver = BoxScorePositionSingleton::shared();
    handOver.name = lastNameOf(playerLookup, playerID);
    handOver.position = row ? row->position : kNotFound;
    handOver.substitute = row && row->substitute_flag;
    handOver.player_id = playerID;
    selectedHitterIndex = slot;
    selectedHitterPitcherButton = hittingInfo[size_t(slot)].name;
    // The name stays highlighted while the sheet is open; positionsSheetDone removes the highlight
    // on either result.
    setButtonTitleColor(boxScoreHighlight(), selectedHitterPitcherButton);
    sheetGameID = currentGame->ID;
    auto* sheet = new BoxScorePositionsViewController(this);
    connect(sheet, &QDialog::finished, this, &BoxScoreViewController::positionsSheetDone);
    sheet->open();
    // Only one selection index is set at a time, so positionsSheetDone can tell that a hitter's
    // sheet was open.
    selectedPitcherIndex = -1;
}

void BoxScoreViewController::positionsSheetDone(int response) {
    if (response != 1) {
        if (selectedHitterIndex >= 0 || selectedPitcherIndex >= 0)
            unhighlightSelectedName();
        return;
    }
    // A result for a pitcher, or for a game no longer shown, changes nothing.
    if (selectedHitterIndex < 0 || !currentGame || currentGame->ID != sheetGameID)
        return;
    unhighlightSelectedName();
    const BoxScorePositionSingleton& handOver = BoxScorePositionSingleton::shared();
    // The row is found again by the sheet's player ID, not by slot, since the section may have
    // been redrawn while the sheet was open.
    const BoxScorePtr row = battingRowOf(loadedBoxScores, handOver.player_id);
    if (!row)
        return;
    row->position = handOver.position;
    row->substitute_flag = handOver.substitute;
    // The dirty flag is what makes writeBackChangedRows send this row to the store.
    row->dirty_flag = true;
    // The name is rewritten only if the slot still shows the same player; a substitute's name is
    // indented by two blanks, then followed by the position.
    if (selectedHitterIndex < int(hittingInfo.size()) &&
        hittingInfo[size_t(selectedHitterIndex)].playerID == handOver.player_id)
        showName(hittingInfo[size_t(selectedHitterIndex)].name,
                 (handOver.substitute ? QStringLiteral("  ") : QString()) + handOver.name +
                     QStringLiteral(" ") + handOver.position);
    writeBackChangedRows();
    scheduleSave();
}

void BoxScoreViewController::pitcherClicked(int slot) {
    unhighlightSelectedName();
    // A pitcher's click only highlights his name; no sheet opens for pitchers.
    if (slot < 0 || slot >= int(pitchingInfo.size()) || pitchingInfo[size_t(slot)].playerID.isEmpty())
        return;
    selectedPitcherIndex = slot;
    selectedHitterPitcherButton = pitchingInfo[size_t(slot)].name;
    setButtonTitleColor(boxScoreHighlight(), selectedHitterPitcherButton);
    selectedHitterIndex = -1;
}

void BoxScoreViewController::unhighlightSelectedName() {
    // The normal button text colour is taken from the page's palette.
    if (selectedHitterPitcherButton)
        setButtonTitleColor(palette().color(QPalette::ButtonText), selectedHitterPitcherButton);
    selectedHitterPitcherButton = nullptr;
}

// ---- batting and pitching order ----

void BoxScoreViewController::battingOrderButtonClicked() {
    openOrderSheet(false);
}

void BoxScoreViewController::pitchingOrderButtonClicked() {
    openOrderSheet(true);
}

void BoxScoreViewController::openOrderSheet(bool pitching) {
    if (!currentGame)
        return;
    BoxScoreOrderSingleton& handOver = BoxScoreOrderSingleton::shared();
    // The hand-over lists are refilled from the section as drawn, in slot order, so the sheet
    // lists players top down.
    handOver.players.clear();
    handOver.order_number.clear();
    handOver.num_players = 0;
    handOver.order_type = pitching ? QStringLiteral("Pitching") : QStringLiteral("Batting");
    for (const SectionSlot& slot : pitching ? pitchingInfo : hittingInfo) {
        // Empty slots are skipped; a player without a row of this kind is listed with order number
        // 0.
        if (slot.playerID.isEmpty())
            continue;
        const BoxScorePtr row = rowOfKind(slot.playerID, pitching);
        handOver.players << slot.playerID;
        handOver.order_number.push_back(row ? row->order_number : 0);
        ++handOver.num_players;
    }
    sheetGameID = currentGame->ID;
    auto* sheet = new BoxScoreOrderViewController(playerLookup, this);
    // The handler depends on the kind, since a pitching result also redraws the starter and save
    // anchors.
    connect(sheet, &QDialog::finished, this,
            pitching ? &BoxScoreViewController::pitchingOrderSheetDone
                     : &BoxScoreViewController::battingOrderSheetDone);
    sheet->open();
}

void BoxScoreViewController::battingOrderSheetDone(int response) {
    if (response != 1 || !currentGame || currentGame->ID != sheetGameID)
        return;
    applyOrder(false);
    // Redrawn after the numbers change, so the section shows the new order.
    showHitters();
    writeBackChangedRows();
    scheduleSave();
}

void BoxScoreViewController::pitchingOrderSheetDone(int response) {
    if (response != 1 || !currentGame || currentGame->ID != sheetGameID)
        return;
    applyOrder(true);
    // Drawing puts the starter first and the save pitcher last again.
    showPitchers();
    writeBackChangedRows();
    scheduleSave();
}

void BoxScoreViewController::applyOrder(bool pitching) {
    const BoxScoreOrderSingleton& handOver = BoxScoreOrderSingleton::shared();
    // A player listed twice (two rows of one kind) numbers his second row with his second place.
    QSet<const BoxScore*> numbered;
    // Stops at the shorter of the two lists, so uneven lists are never read past their end.
    for (qsizetype i = 0; i < handOver.players.size() && i < qsizetype(handOver.order_number.size()); ++i) {
        // Rows already numbered in this pass are skipped, so the second mention of a player
        // reaches his second row.
        const BoxScorePtr row = rowOfKind(handOver.players[i], pitching, numbered);
        if (!row)
            continue;
        numbered.insert(row.get());
        // An unchanged number leaves the row clean, so an untouched order writes nothing.
        if (row->order_number == handOver.order_number[size_t(i)])
            continue;
        row->order_number = handOver.order_number[size_t(i)];
        row->dirty_flag = true;
    }
}
