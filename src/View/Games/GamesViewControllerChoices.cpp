// The choice of lines: team, opponent, player, game number or date, hitting or pitching; the table set
// that shows them; the guidance dots; and the settling of changed games before other lines are loaded.
#include "GamesViewController.h"

#include "EntryEngine.h"
#include "GameBookkeeping.h"
#include "GameDate.h"
#include "GameDerivation.h"
#include "GameRedating.h"
#include "LineListing.h"
#include "SeasonSchedule.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QTableView>

namespace {

// A nameFormat of 1 gives "first last"; any other value gives "last, first". For example,
// firstName Ann and lastName Lee give "Ann Lee" under 1 and "Lee, Ann" otherwise.
QString playerTitle(const Player& player, qint64 nameFormat) {
    return nameFormat == 1 ? player.firstName + QLatin1Char(' ') + player.lastName
                           : player.lastName + QStringLiteral(", ") + player.firstName;
}

// The placeholder always sits at index 0 and the titles follow from index 1, so a popup index i
// above 0 stands for element i-1 of the list the titles came from. A selected* value of 0
// therefore means nothing is chosen.
void resetPopup(QComboBox* popup, const QString& placeholder, const QStringList& titles = {}) {
    popup->clear();
    popup->addItem(placeholder);
    popup->addItems(titles);
    popup->setCurrentIndex(0);
}

} // namespace

// ---- reset and dots ----

void GamesViewController::ResetGamesPage() {
    // Findings still to come would belong to the lines no longer listed.
    cancelChecks();
    resetLineForm();
    // Both kinds: the other kind's list would otherwise come back with the next switch.
    showHittingLines({});
    showPitchingLines({});
    itemsForValidationTable.clear();
    showFindings();
    // Each line popup is emptied or reset to its placeholder and then disabled, and its selected*
    // index is zeroed. UpdateGuidanceDots reads a zero as unset.
    playerChooser->clear();
    playerPopup->setEnabled(false);
    selectedPlayer = 0;
    resetPopup(gameDatePopup, QStringLiteral("Game Date"));
    gameDatePopup->setEnabled(false);
    selectedDate = 0;
    resetPopup(gameNumberPopup, QStringLiteral("Game Number"));
    gameNumberPopup->setEnabled(false);
    selectedGameNumber = 0;
    includePitchersCheckBox->hide();
    includeInactivePlayersCheckBox->hide();
    hittingButton->setEnabled(false);
    pitchingButton->setEnabled(false);
    // Back to "Player", so a later switch between hitting and pitching resets the form rather than
    // relisting a number or date that is no longer chosen.
    showWhichTable = QStringLiteral("Player");
    SetTotalFieldsHidden(true);
}

void GamesViewController::HideGuidanceDots() {
    for (QLabel* dot : {pickASeasonDot, pickATeamDot, pickADateDot, pickAGameNumberDot, pickAPlayerDot})
        dot->hide();
}

// Starts from all five dots hidden. Only the stages named below show any dot, so any other stage
// string leaves them all hidden.
void GamesViewController::UpdateGuidanceDots(const QString& stage) {
    HideGuidanceDots();
    const bool seasonUnset = selectedSeason <= 0;
    const bool teamUnset = selectedTeam <= 0;
    // Indices at or below 0 are the placeholders, so this is true only when none of the three ways
    // to list lines has a real choice.
    const bool noLineChoice = selectedPlayer <= 0 && selectedDate <= 0 && selectedGameNumber <= 0;
    const bool early = stage == QLatin1String("Load") || stage == QLatin1String("NoSeason");
    const bool lineStage = stage == QLatin1String("Team") || stage == QLatin1String("GameNumber") ||
                           stage == QLatin1String("Date");
    // For example, stage "Season" with no team chosen shows only the team dot, and the season dot
    // stays hidden even if the season is unset.
    if (early || lineStage) {
        pickASeasonDot->setVisible(seasonUnset);
        pickATeamDot->setVisible(teamUnset);
    } else if (stage == QLatin1String("Season")) {
        pickATeamDot->setVisible(teamUnset);
    }
    // "Player" shows the three line dots but never the season or team dots. The line stages show
    // the line dots on top of the season and team dots above.
    if ((lineStage || stage == QLatin1String("Player")) && noLineChoice) {
        for (QLabel* dot : {pickAPlayerDot, pickAGameNumberDot, pickADateDot})
            dot->show();
    }
}

// ---- team and opponent ----

void GamesViewController::FillTeamPopups() {
    // Both choosers are filled from the same season teams in the same name format. The team choice
    // goes back to 0 because the popups start over.
    teamChooser->fillTeams(seasonTeams, teamNameFormat);
    opponentChooser->fillTeams(seasonTeams, teamNameFormat);
    selectedTeam = 0;
}

// An index whose id is empty, such as the placeholder, stops any running load and clears the whole
// page. Any other index starts the team's load.
void GamesViewController::teamPopupButton(int index) {
    selectedTeam = index;
    const QString teamID = teamChooser->idAt(index);
    if (teamID.isEmpty()) {
        loads->cancel();
        ResetGamesPage();
    } else {
        // The changes made to the team listed so far are settled by its own rules first.
        settleChangedGames();
        // This is set only after the settling, because writeSettledGames rederives with
        // currentTeamID and so must still see the team whose games were changed.
        currentTeamID = teamID;
        const bool hitting = hittingOrPitching == QLatin1String("Hitting");
        includePitchersCheckBox->setVisible(hitting);
        includeInactivePlayersCheckBox->setVisible(hitting);
        // The choices of lines are filled, and turned on, when the team's lines are in.
        playerChooser->clear();
        selectedPlayer = 0;
        // Empty choices also empty gameNumbersForPopup and datesForPopup. An index chosen before
        // the load can then never reach the previous team's numbers or days.
        showGameNumberChoices({});
        showGameDateChoices({});
        // The load's snapshot lambda reads currentTeamID, so it needs the assignment above to have
        // happened first.
        startTeamLoad();
        clearDecisionCheckboxes();
        enableDecisionCheckboxes(false);
        // The lines listed so far are records of the lists the load replaces.
        showHittingLines({});
        showPitchingLines({});
        showWhichTable = QStringLiteral("Player");
        ShowTableSet(hitting ? QStringLiteral("Hitter") : QStringLiteral("Pitcher"));
    }
    // This runs on both branches, so the form never keeps a line of the team that was listed
    // before.
    resetLineForm();
    SetTotalFieldsHidden(true);
    UpdateGuidanceDots(QStringLiteral("Team"));
}

void GamesViewController::opponentPopupButton(int index) {
    const QString teamID = opponentChooser->idAt(index);
    // An empty id, as from the placeholder, is stored as kUndefined instead of the empty string.
    opponentID = teamID.isEmpty() ? kUndefined : teamID;
}

// ---- the three ways to list lines ----

void GamesViewController::FillPlayerPopup() {
    const bool hitting = hittingOrPitching == QLatin1String("Hitting");
    std::vector<PlayerPtr> players;
    for (const PlayerPtr& player : loadedPlayers) {
        // A player with active 0 is listed only while the include-inactive box is ticked, whether
        // hitting or pitching is shown.
        const bool active = includeInactivePlayersCheckBox->isChecked() || player->active != 0;
        // When hitting, pitcher 0 is always listed and pitcher 1 only with the include-pitchers
        // box. When pitching, only pitcher 1 is listed. A player with any other pitcher value is
        // never listed.
        const bool ofMode =
            hitting ? player->pitcher == 0 || (player->pitcher == 1 && includePitchersCheckBox->isChecked())
                    : player->pitcher == 1;
        if (active && ofMode)
            players.push_back(player);
    }
    playerChooser->fill(players, [this](const Player& player) { return playerTitle(player, nameFormat); });
    // The list was rebuilt, so an earlier index may now point at a different player.
    selectedPlayer = 0;
}

void GamesViewController::FillGameNumberPopup() {
    showGameNumberChoices(hittingOrPitching == QLatin1String("Pitching")
                              ? distinctGameNumbers(std::span<const PitcherGamePtr>(loadedPitcherGames))
                              : distinctGameNumbers(std::span<const HitterGamePtr>(loadedHitterGames)));
}

void GamesViewController::showGameNumberChoices(std::vector<qint64> numbers) {
    // Kept in popup order, so ShowLinesForGameNumber maps popup index i to element i-1.
    gameNumbersForPopup = std::move(numbers);
    QStringList titles;
    for (qint64 number : gameNumbersForPopup)
        titles.append(QString::number(number));
    resetPopup(gameNumberPopup, QStringLiteral("Game Number"), titles);
    selectedGameNumber = 0;
}

void GamesViewController::FillGameDatePopup() {
    showGameDateChoices(hittingOrPitching == QLatin1String("Pitching")
                            ? distinctDays(std::span<const PitcherGamePtr>(loadedPitcherGames))
                            : distinctDays(std::span<const HitterGamePtr>(loadedHitterGames)));
}

void GamesViewController::showGameDateChoices(std::vector<QDate> days) {
    datesForPopup = std::move(days);
    QStringList titles;
    for (const QDate& day : datesForPopup)
        titles.append(formatGameDate(storedInstantOfDay(day)));
    resetPopup(gameDatePopup, QStringLiteral("Game Date"), titles);
    selectedDate = 0;
}

// The chosen number and day are kept by value rather than by index, because the refill can move
// them. For example, if 12 was chosen at index 3 and the new list is [10, 12], then
// selectedGameNumber becomes 2. A value that is gone leaves the index at the 0 set by the refill,
// which is the placeholder.
void GamesViewController::refillGameChoices() {
    // Copied before the refill, which resets the choices.
    const bool keepNumber = selectedGameNumber > 0;
    // This is the value listed last by ShowLinesForGameNumber. It is read only when keepNumber
    // says a number was chosen.
    const qint64 number = gameNumberFromMenu;
    const bool keepDay = selectedDate > 0;
    const QDate day = gameDateFromMenu;
    FillGameNumberPopup();
    FillGameDatePopup();
    if (keepNumber) {
        const auto found = std::find(gameNumbersForPopup.begin(), gameNumbersForPopup.end(), number);
        if (found != gameNumbersForPopup.end())
            selectedGameNumber = found - gameNumbersForPopup.begin() + 1;
        gameNumberPopup->setCurrentIndex(int(selectedGameNumber));
    }
    if (keepDay) {
        const auto found = std::find(datesForPopup.begin(), datesForPopup.end(), day);
        if (found != datesForPopup.end())
            selectedDate = found - datesForPopup.begin() + 1;
        gameDatePopup->setCurrentIndex(int(selectedDate));
    }
}

void GamesViewController::playerPopupButton(int index) {
    // The raw index is stored even when it is the placeholder. UpdateGuidanceDots then reads 0 as
    // no player.
    selectedPlayer = index;
    const PlayerPtr player = playerChooser->at(index);
    if (!player) {
        resetLineForm();
    } else {
        showWhichTable = QStringLiteral("Player");
        // Choosing a player clears any number or date choice, because the three ways to list lines
        // exclude each other.
        gameNumberPopup->setCurrentIndex(0);
        gameDatePopup->setCurrentIndex(0);
        selectedDate = 0;
        selectedGameNumber = 0;
        playerID = player->ID;
        ShowTableSet(hittingOrPitching == QLatin1String("Hitting") ? QStringLiteral("Hitter")
                                                                   : QStringLiteral("Pitcher"));
        ListLinesOfPlayer(playerID);
    }
    SetTotalFieldsHidden(true);
    UpdateGuidanceDots(QStringLiteral("Player"));
}

void GamesViewController::gameNumberPopupButton(int index) {
    selectedGameNumber = index;
    ShowLinesForGameNumber();
}

void GamesViewController::gameDatePopupButton(int index) {
    selectedDate = index;
    ShowLinesForDate();
}

// The index must lie in 1..count. For example, with count 5, the placeholder 0 only refreshes the
// dots and returns false so that the caller does not index the list. Index 5 passes, and the
// caller reads element 4.
bool GamesViewController::showNumberOrDateTable(const QString& choice, qint64 index, size_t count) {
    const bool byNumber = choice == QLatin1String("Number");
    const QString stage = byNumber ? QStringLiteral("GameNumber") : QStringLiteral("Date");
    if (index <= 0 || index > qint64(count)) {
        UpdateGuidanceDots(stage);
        return false;
    }
    showWhichTable = choice;
    ShowTableSet(hittingOrPitching == QLatin1String("Hitting") ? QStringLiteral("DateNumberHitter")
                                                               : QStringLiteral("DateNumberPitcher"));
    // The three ways to list lines exclude each other.
    (byNumber ? gameDatePopup : gameNumberPopup)->setCurrentIndex(0);
    (byNumber ? selectedDate : selectedGameNumber) = 0;
    playerPopup->setCurrentIndex(0);
    selectedPlayer = 0;
    return true;
}

void GamesViewController::ShowLinesForGameNumber() {
    if (!showNumberOrDateTable(QStringLiteral("Number"), selectedGameNumber, gameNumbersForPopup.size()))
        return;
    // Minus 1 for the placeholder at popup index 0. showNumberOrDateTable has already checked the
    // range.
    gameNumberFromMenu = gameNumbersForPopup[size_t(selectedGameNumber - 1)];
    ListLinesOfGameNumber(gameNumberFromMenu);
    SetTotalFieldsHidden(true);
    UpdateGuidanceDots(QStringLiteral("GameNumber"));
}

void GamesViewController::ShowLinesForDate() {
    if (!showNumberOrDateTable(QStringLiteral("Date"), selectedDate, datesForPopup.size()))
        return;
    gameDateFromMenu = datesForPopup[size_t(selectedDate - 1)];
    ListLinesOfDate(gameDateFromMenu);
    SetTotalFieldsHidden(true);
    UpdateGuidanceDots(QStringLiteral("Date"));
}

void GamesViewController::PitcherHitterSegmentedControl(int segment) {
    // Segment 0 is hitting and any other segment is pitching. Switching to pitching hides the
    // include-pitchers box and clears the decision boxes, and leaves the include-inactive box as
    // it was.
    const bool hitting = segment == 0;
    hittingOrPitching = hitting ? QStringLiteral("Hitting") : QStringLiteral("Pitching");
    includePitchersCheckBox->setVisible(hitting);
    if (hitting)
        includeInactivePlayersCheckBox->show();
    else
        clearDecisionCheckboxes();
    // A player's table belongs to one kind only, so its form is reset. A number or date table is
    // relisted with the other kind's lines instead.
    if (showWhichTable == QLatin1String("Player")) {
        resetLineForm();
        ShowTableSet(hitting ? QStringLiteral("Hitter") : QStringLiteral("Pitcher"));
    } else {
        // The lines of the number or date chosen, of the other kind; listed afresh, so an edit made in
        // the other kind shows.
        ShowTableSet(hitting ? QStringLiteral("DateNumberHitter") : QStringLiteral("DateNumberPitcher"));
        RefillShownLines();
    }
    // The refills rebuild all three popups for the new kind. This sets them back to their
    // placeholders and zeroes the player, number and date choices.
    FillPlayerPopup();
    FillGameNumberPopup();
    FillGameDatePopup();
    SetTotalFieldsHidden(true);
}

// The player list depends on this box, so it is rebuilt, and any line in the form may belong to a
// player who is no longer listed.
void GamesViewController::IncludePitchersButton() {
    FillPlayerPopup();
    resetLineForm();
}

// Refilling the player list covers both boxes, since FillPlayerPopup reads both.
void GamesViewController::IncludeInactivePlayersButton() {
    IncludePitchersButton();
}

// ---- lists and the table set ----

QTableView* GamesViewController::shownTable() const {
    // The first visible table in this order wins. If none is visible, the hitter table is
    // returned.
    for (QTableView* table :
         {hitterTableView, gameNumberDateHitterTableView, pitcherTableView, gameNumberDatePitcherTableView})
        if (!table->isHidden())
            return table;
    return hitterTableView;
}

void GamesViewController::ShowTableSet(const QString& tableSet) {
    // Each table set name maps to exactly one table.
    const std::pair<const char*, QTableView*> sets[] = {
        {"Hitter", hitterTableView},
        {"Pitcher", pitcherTableView},
        {"DateNumberHitter", gameNumberDateHitterTableView},
        {"DateNumberPitcher", gameNumberDatePitcherTableView}};
    QTableView* shown = nullptr;
    for (const auto& [name, table] : sets)
        if (tableSet == QLatin1String(name))
            shown = table;
    // An unknown name changes nothing, not even the selection or the form.
    if (!shown)
        return;
    // "Pitcher" and "DateNumberPitcher" both contain "Pitcher", so both get the pitcher labels and
    // fields.
    const bool pitching = tableSet.contains(QLatin1String("Pitcher"));
    // Exactly one table stays visible.
    for (const auto& [name, table] : sets)
        table->setVisible(table == shown);
    // A table that comes or goes takes its selection with it.
    clearLineSelection();
    setFormLabels(pitching ? QStringLiteral("Pitcher") : QStringLiteral("Hitter"));
    clearTextFields(1, pitching ? 20 : 18);
    setPitchingFieldsHidden(pitching);
    if (pitching)
        enableDecisionCheckboxes(false);
}

void GamesViewController::showHittingLines(std::vector<HitterGamePtr> lines) {
    // Both hitting models are fed from the same lines, one for the player layout and one for the
    // number-or-date layout, so the hidden table is current when its set is shown.
    hGamesTable = std::move(lines);
    hittingPlayerModel->setRows(hittingLineRows(hGamesTable, LineTable::OfPlayer, lineNames()));
    hittingNumberDateModel->setRows(hittingLineRows(hGamesTable, LineTable::OfNumberOrDate, lineNames()));
    clearLineSelection();
}

void GamesViewController::showPitchingLines(std::vector<PitcherGamePtr> lines) {
    // A line that meets isQualityStart gets qs set to 1. A line that does not keeps whatever qs it
    // already had.
    for (const PitcherGamePtr& line : lines) {
        if (isQualityStart(*line))
            line->qs = 1;
    }
    pGamesTable = std::move(lines);
    pitchingPlayerModel->setRows(pitchingLineRows(pGamesTable, LineTable::OfPlayer, lineNames()));
    pitchingNumberDateModel->setRows(pitchingLineRows(pGamesTable, LineTable::OfNumberOrDate, lineNames()));
    clearLineSelection();
}

void GamesViewController::ListLinesOfPlayer(const QString& id) {
    // Lists only the kind now shown. The other kind's table keeps its earlier lines.
    const auto ofPlayer = [&id](const auto& line) { return line.playerID == id; };
    if (hittingOrPitching == QLatin1String("Hitting"))
        showHittingLines(linesWhere(std::span<const HitterGamePtr>(loadedHitterGames), ofPlayer));
    else
        showPitchingLines(linesWhere(std::span<const PitcherGamePtr>(loadedPitcherGames), ofPlayer));
}

void GamesViewController::ListLinesOfGameNumber(qint64 number) {
    // Both kinds are listed, so a number choice fills the hitting and pitching tables at once.
    const auto ofNumber = [number](const auto& line) { return line.game_number == number; };
    showHittingLines(linesWhere(std::span<const HitterGamePtr>(loadedHitterGames), ofNumber));
    showPitchingLines(linesWhere(std::span<const PitcherGamePtr>(loadedPitcherGames), ofNumber));
}

void GamesViewController::ListLinesOfDate(const QDate& day) {
    // The stored game_date is turned into its local day before it is compared with the chosen day.
    const auto ofDay = [&day](const auto& line) { return localDay(line.game_date) == day; };
    showHittingLines(linesWhere(std::span<const HitterGamePtr>(loadedHitterGames), ofDay));
    showPitchingLines(linesWhere(std::span<const PitcherGamePtr>(loadedPitcherGames), ofDay));
}

// Any other value of showWhichTable lists nothing.
void GamesViewController::RefillShownLines() {
    if (showWhichTable == QLatin1String("Player"))
        ListLinesOfPlayer(playerID);
    else if (showWhichTable == QLatin1String("Number"))
        ListLinesOfGameNumber(gameNumberFromMenu);
    else if (showWhichTable == QLatin1String("Date"))
        ListLinesOfDate(gameDateFromMenu);
}

// ---- changed games ----

bool GamesViewController::seasonHasSchedule() const {
    // With no listed season there is no schedule, so the unscheduled rules apply.
    return listedSeason && hasScheduleFile(*listedSeason);
}

void GamesViewController::settleChangedGames() {
    // Nothing is saved when no game was changed.
    if (changedGameIDs.isEmpty())
        return;
    writeSettledGames();
    myDatabase.SaveMyDatabase();
}

void GamesViewController::writeSettledGames() {
    if (changedGameIDs.isEmpty())
        return;
    // The games of the season listed: derived again by this page's rules from the season's lines. A game
    // left without lines keeps its place in a scheduled season, its result cleared; in a season without
    // a schedule it goes, once the store confirms that no line names it.
    QSet<QString> settled;
    // Only changed games that belong to the loaded season are settled here. Changed ids of other
    // games stay marked for later.
    for (const GamePtr& game : loadedGames) {
        if (changedGameIDs.contains(game->ID))
            settled.insert(game->ID);
    }
    const SeasonIndex season(seasonRecords());
    const std::vector<QString> withoutLines =
        rederiveMarkedGames(loadedGames, settled, season, currentTeamID);
    redateMarkedGames(loadedGames, settled, season);
    // UpdateGameCD takes a position, so this loop runs before any deletion below, while the
    // positions still match loadedGames.
    for (qsizetype position = 0; position < qsizetype(loadedGames.size()); ++position) {
        if (settled.contains(loadedGames[size_t(position)]->ID))
            myDatabase.UpdateGameCD(position);
    }
    if (!seasonHasSchedule()) {
        // Each game is searched for again rather than taken by a kept position, because every
        // deletion shifts the positions of the games after it.
        for (const QString& gameID : withoutLines) {
            const auto found = std::find_if(loadedGames.begin(), loadedGames.end(),
                                            [&gameID](const GamePtr& game) { return game->ID == gameID; });
            if (found != loadedGames.end() && !storeHoldsLinesOf(gameID))
                deleteGameAt(found - loadedGames.begin());
        }
    }
    // Only the settled ids are unmarked. Anything left was changed outside this season's loaded
    // games.
    changedGameIDs.subtract(settled);
    // Games marked elsewhere and not of this season go through the common bookkeeping.
    if (!changedGameIDs.isEmpty())
        rederiveChangedGames();
}
