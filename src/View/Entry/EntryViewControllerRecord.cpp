// Recording a line: the check of what was typed and chosen, the line itself, its game, and the
// player's totals afterwards. Also the exchange of team and opponent, for the other club's lines.
#include "EntryViewController.h"

#include "Alerts.h"
#include "DisplayNames.h"
#include "GameBookkeeping.h"
#include "LineUpdatePlan.h"
#include "NameLookups.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>

namespace {

constexpr int lastHittingTag = 17;
constexpr int lastPitchingTag = 11;

qint64 stateOf(const QCheckBox* box) {
    return box->isChecked() ? 1 : 0;
}

bool askToRecordAnother(const QString& question) {
    return Alerts::ask(
               {QStringLiteral("Warning"), question, {QStringLiteral("Yes"), QStringLiteral("No")}}) == 0;
}

} // namespace

void EntryViewController::RecordButtonPressed() {
    recordLine();
}

void EntryViewController::recordLine() {
    // A line that is not ready ends the action with everything left as chosen, so the user can mend
    // what the message line names and record again.
    if (enteringHittingData) {
        if (!lineIsReady(lastHittingTag) || !hittingLineAgreed() || !recordHittingLine())
            return;
    }
    if (enteringPitchingData) {
        if (!lineIsReady(lastPitchingTag) || !pitchingLineAgreed() || !recordPitchingLine())
            return;
    }
    resetPlayerPopups();
}

// ---- a second line in one game ----

// A second line of one player in one game, or a second winner or loser of one club, would double a
// player's totals: such a line is recorded only when the user says so. No leaves everything as typed.
bool EntryViewController::hittingLineAgreed() {
    const PlayerPtr player = chosenPlayer(hittersForSelectedTeam, selectedHitter);
    return !player || secondLineAgreed(loadedHitterGames, *player);
}

bool EntryViewController::pitchingLineAgreed() {
    const PlayerPtr player = chosenPlayer(pitchersForSelectedTeam, selectedPitcher);
    if (!player)
        return true;
    const qint64 gameNumber = lineGameNumber();
    // The winning and the losing pitcher of a game are of different clubs: refused, not asked.
    for (const auto& [box, heldByOther] :
         {std::pair{winCheckbox, PitchingDecision::Loss}, std::pair{lossCheckbox, PitchingDecision::Win}}) {
        const QString holderID =
            box->isChecked() ? otherPitcherWithDecision(loadedPitcherGames, currentTeamID, currentSeasonID,
                                                        gameNumber, heldByOther, QString())
                             : QString();
        if (!holderID.isEmpty()) {
            showMessage(decisionsOfOneClubRefusal(loadedPlayerName(holderID),
                                                  heldByOther == PitchingDecision::Loss, gameNumber));
            return false;
        }
    }
    if (!secondLineAgreed(loadedPitcherGames, *player))
        return false;
    const struct {
        const QCheckBox* box;
        PitchingDecision decision;
        QString question;
    } decisions[] = {
        {winCheckbox, PitchingDecision::Win,
         QStringLiteral("%1 already has the win in game %2. Record another winning pitcher?")},
        {lossCheckbox, PitchingDecision::Loss,
         QStringLiteral("%1 already has the loss in game %2. Record another losing pitcher?")},
    };
    for (const auto& [box, decision, question] : decisions) {
        if (!box->isChecked())
            continue;
        const QString holderID = otherPitcherWithDecision(loadedPitcherGames, currentTeamID, currentSeasonID,
                                                          gameNumber, decision, player->ID);
        if (!holderID.isEmpty() &&
            !askToRecordAnother(question.arg(loadedPlayerName(holderID), QString::number(gameNumber))))
            return false;
    }
    return true;
}

template <typename Line>
bool EntryViewController::secondLineAgreed(const std::vector<std::shared_ptr<Line>>& lines,
                                           const Player& player) const {
    const qint64 gameNumber = lineGameNumber();
    if (!hasLineInGame(lines, player.ID, currentSeasonID, gameNumber))
        return true;
    // One pass over the text, so a "%2" in a name stays as it is.
    return askToRecordAnother(QStringLiteral("%1 already has a line in game %2. Record another?")
                                  .arg(playerDisplayName(player, nameFormat), QString::number(gameNumber)));
}

QString EntryViewController::loadedPlayerName(const QString& id) const {
    for (const PlayerPtr& player : loadedPlayers)
        if (player->ID == id)
            return playerDisplayName(*player, nameFormat);
    return QStringLiteral("Another pitcher");
}

bool EntryViewController::lineIsReady(int lastTag) {
    showMessage(QString());
    const QStringList texts = entryTexts(lastTag);
    if (const std::optional<FieldProblem> problem = firstUnacceptableField(texts, enteringPitchingData)) {
        if (problem->verdict == FieldVerdict::InningsThirdsTooLarge) {
            Alerts::ask({QStringLiteral("Warning"),
                         QStringLiteral("Use .1 for 1/3 and .2 for 2/3"),
                         {QStringLiteral("OK")}});
        }
        showMessage(QStringLiteral("Unacceptable Data"));
        focusEntryField(problem->tag);
        return false;
    }
    const QString missing = missingBeforeRecording(currentTeamID, opponentID, lineGameNumber());
    if (!missing.isEmpty()) {
        showMessage(missing);
        return false;
    }
    // A scheduled game names its opponent itself; a typed number may belong to a game of other clubs.
    const QString otherClubsGame =
        seasonHasSchedule
            ? QString()
            : typedGameRefusal(loadedGames, loadedTeams, lineGameNumber(), currentTeamID, opponentID);
    if (!otherClubsGame.isEmpty()) {
        showMessage(otherClubsGame);
        return false;
    }
    return true;
}

void EntryViewController::focusEntryField(int tag) {
    QLineEdit* entryField = TextField[static_cast<size_t>(tag - 1)];
    entryField->setFocus(Qt::TabFocusReason);
    entryField->selectAll();
}

qint64 EntryViewController::lineGameNumber() const {
    if (seasonHasSchedule)
        return selectedGameNumber;
    // A number that is not one (letters, 0, too long) reads 0, which no line may have.
    return typedGameNumber(gameNumberTextField->text()).value_or(0);
}

PlayerPtr EntryViewController::chosenPlayer(const std::vector<PlayerPtr>& list, qint64 index) const {
    const PlayerPtr chosen = entryForItem(list, index);
    if (!chosen)
        return nullptr;
    // The lists may have been replaced by another page since the popup was filled.
    for (const PlayerPtr& player : loadedPlayers)
        if (player->ID == chosen->ID)
            return chosen;
    return nullptr;
}

QString EntryViewController::gameIDForNumber(qint64 gameNumber) const {
    for (const GamePtr& game : loadedGames)
        if (game->game_number == gameNumber)
            return game->ID;
    return QStringLiteral("Not Found");
}

template <typename Line> bool EntryViewController::placeLineInGame(Line& line) {
    line.game_date = selectedDate;
    line.playerID = playerID;
    line.seasonID = currentSeasonID;
    line.teamID = currentTeamID;
    line.ID = newRecordID();
    line.opponentID = opponentID;
    line.game_number = lineGameNumber();
    if (!findOrCreateGame(line.game_number, currentTeamID, opponentID, currentSeasonID))
        return false;
    line.gameID = gameIDForNumber(line.game_number);
    setEntryState(QStringLiteral("RecordGame"));
    return true;
}

bool EntryViewController::recordHittingLine() {
    const PlayerPtr player = chosenPlayer(hittersForSelectedTeam, selectedHitter);
    if (!player)
        return true;
    auto line = std::make_shared<HitterGame>();
    fillHittingCounts(*line, entryTexts(lastHittingTag));
    if (!placeLineInGame(*line))
        return false;
    myDatabase.SaveHittingGameCD(line);
    loadedHitterGames.push_back(line);
    showHittingTotals(seasonHittingTotals(loadedHitterGames, line->playerID));
    hittersPopup->setFocus();
    return true;
}

bool EntryViewController::recordPitchingLine() {
    const PlayerPtr player = chosenPlayer(pitchersForSelectedTeam, selectedPitcher);
    if (!player)
        return true;
    auto line = std::make_shared<PitcherGame>();
    fillPitchingCounts(*line, entryTexts(lastPitchingTag));
    line->w = stateOf(winCheckbox);
    line->l = stateOf(lossCheckbox);
    line->hld = stateOf(holdCheckbox);
    line->sv = stateOf(saveCheckbox);
    line->bs = stateOf(blownSaveCheckbox);
    line->gs = stateOf(gameStartedCheckbox);
    line->cg = stateOf(completeGameCheckbox);
    line->sh = stateOf(shutoutCheckbox);
    if (!placeLineInGame(*line))
        return false;
    myDatabase.SavePitchingGameCD(line);
    loadedPitcherGames.push_back(line);
    showPitchingTotals(seasonPitchingTotals(loadedPitcherGames, line->playerID));
    pitchersPopup->setFocus();
    return true;
}

// ---- the other club's lines ----

void EntryViewController::swapTeamAndOpponent() {
    // Both popups list the same teams in the same order, so the indexes carry over.
    std::swap(selectedTeam, selectedOpponent);
    std::swap(opponentID, currentTeamID);
    teamPopup->setCurrentIndex(static_cast<int>(selectedTeam));
    if (seasonHasSchedule)
        opponentTextField->setText(teamFullName(opponentID));
    else
        opponentPopup->setCurrentIndex(static_cast<int>(selectedOpponent));
    loadTeam(selectedTeam);
}
