/*
 * Carries out the Data Scaling page's user actions. Choosing a season or a team starts a
 * background load through loadSeason or loadTeam. Every other action moves the page to a Stage
 * through updateScalingPageState, which enables and empties the controls. The chosen player is
 * held only by ID, and fillScaleFields looks it up in the table on show, so a rebuilt or re-sorted
 * list never leaves another player's totals in the fields.
 */
#include "DataScalingViewController.h"

#include "AppState.h"
#include "DisplayNames.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

void DataScalingViewController::seasonsPopupButton(int index) {
    const SeasonPtr season = m_seasons->at(index);
    if (!season) {
        updateScalingPageState(Stage::NoSeason);
        return;
    }
    UDselectedSeasonIndex = index;
    loadSeason(season);
}

void DataScalingViewController::teamPopupButton(int index) {
    const TeamPtr team = m_teams->at(index);
    if (!team) {
        // Cancelling first keeps a team load that is still running from filling the tables after
        // they have been emptied.
        m_run->cancel();
        m_team = {};
        updateScalingPageState(Stage::NoTeam);
        return;
    }
    loadTeam(team);
}

// The hitter list is rebuilt at once from m_team, with no background run, and the chosen hitter
// may drop out of it, so the choice is cleared first.
void DataScalingViewController::includePitchersButton() {
    updateScalingPageState(Stage::NoPlayer);
    buildHitterList();
}

void DataScalingViewController::hittingPitchingRadioButtons(int tag) {
    // The other table's selection would otherwise come back with empty fields beside it.
    m_hitters.clearSelection();
    m_pitchers.clearSelection();
    updateScalingPageState(Stage::NoPlayer);
    // Tag 1 means pitching; any other tag means hitting.
    showLayout(tag == 1 ? Mode::Pitching : Mode::Hitting);
}

void DataScalingViewController::tableViewSelectionDidChange(Mode table) {
    if (table != m_mode)
        return;
    const QString playerID =
        table == Mode::Hitting ? m_hitters.selectedPlayerID() : m_pitchers.selectedPlayerID();
    if (playerID.isEmpty()) {
        updateScalingPageState(Stage::NoPlayer);
        return;
    }
    // A sort keeps the selection on its player; only a different player refills the fields.
    if (playerID != m_chosenPlayerID)
        choosePlayer(playerID);
}

void DataScalingViewController::choosePlayer(const QString& playerID) {
    m_chosenPlayerID = playerID;
    if (!fillScaleFields())
        return;
    updateScalingPageState(Stage::PlayerChosen);
}

// Scaling needs a nonzero base: at-bats for a hitter, outs for a pitcher. A pitcher with 0 outs
// still shows his totals, but Scale stays disabled.
bool DataScalingViewController::fillScaleFields() {
    showTargetError(QString());
    if (m_mode == Mode::Hitting) {
        if (const ScalingHitterRow* row = m_hitters.rowOfPlayer(m_chosenPlayerID))
            return showPlayer(*row->player, hittingFieldTexts(row->sums.totals), row->sums.totals.ab != 0);
    } else if (const ScalingPitcherRow* row = m_pitchers.rowOfPlayer(m_chosenPlayerID)) {
        return showPlayer(*row->player, pitchingFieldTexts(row->sums), row->sums.outs != 0);
    }
    // The player is not in the table on show, as after a rebuild without him; NoPlayer clears his
    // ID and the fields.
    updateScalingPageState(Stage::NoPlayer);
    return false;
}

bool DataScalingViewController::showPlayer(const Player& player, const QStringList& texts, bool hasBase) {
    currentTeamID = player.teamID;
    playerTextField->setText(playerDisplayName(player, nameFormat));
    setFieldTexts(texts);
    setScaleControlsEnabled(hasBase);
    return true;
}

void DataScalingViewController::tableViewColumnClicked(Mode table, int column) {
    if (table == Mode::Hitting)
        m_hitters.sortByColumn(column);
    else
        m_pitchers.sortByColumn(column);
    // The selection follows its player; should it ever not, no other player's totals stay on show.
    const QString selected =
        table == Mode::Hitting ? m_hitters.selectedPlayerID() : m_pitchers.selectedPlayerID();
    // Only the table on show can leave stale totals in the fields; sorting the hidden table
    // changes nothing here.
    if (table == m_mode && selected != m_chosenPlayerID) {
        m_hitters.clearSelection();
        m_pitchers.clearSelection();
        updateScalingPageState(Stage::NoPlayer);
    }
}

void DataScalingViewController::scaleTheData() {
    // Every projection starts again from the totals.
    if (!fillScaleFields() || !ScaleButton->isEnabled())
        return;
    const QString typed = scaleValueTextField->text();
    const ScalingTarget target =
        m_mode == Mode::Hitting ? readHittingTarget(typed) : readPitchingTarget(typed);
    if (!target.usable()) {
        showTargetError(target.error);
        return;
    }
    // The row exists: fillScaleFields found it just above, and nothing in between removes it.
    if (m_mode == Mode::Hitting)
        setFieldTexts(hittingFieldTexts(m_hitters.rowOfPlayer(m_chosenPlayerID)->sums.totals, target));
    else
        setFieldTexts(pitchingFieldTexts(m_pitchers.rowOfPlayer(m_chosenPlayerID)->sums, target));
    scaleItDot->hide();
}

void DataScalingViewController::controlTextDidChange() {
    showTargetError(QString());
    // The dot shows for any text other than 1, empty text included.
    scaleItDot->setVisible(scaleValueTextField->text() != QLatin1String("1"));
}
