// The game shown: loading it by its ID, creating the rows it lacks, drawing its line score, sections,
// notes and header, and writing its changes back.
#include "BoxScoreViewController.h"

#include "BoxScoreInningsSingleton.h"
#include "BoxScoreOrderSingleton.h"
#include "BoxScorePositionSingleton.h"
#include "BoxScoreSheet.h"
#include "GameDate.h"

#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLocale>
#include <QPushButton>
#include <QSignalBlocker>
#include <QTabBar>
#include <QTableView>
#include <QTimer>
#include <algorithm>

using namespace BoxScoreEngine;

namespace {

// A row of figures without the blanks that pad it on the right: they would only widen the side.
void showFigures(QLabel* label, QString figures) {
    // Only trailing blanks go; blanks at the start stay.
    while (figures.endsWith(QLatin1Char(' ')))
        figures.chop(1);
    label->setText(figures);
}

// A player's figures so far in the shown game's own season, from the store.
class ShownGameSeason : public SeasonToDate {
public:
    // Holds a reference to the page's store, so it lives only as long as one drawing and is built
    // on the stack each time.
    ShownGameSeason(myCoreData& database, const QString& seasonID)
        : m_database(database), m_seasonID(seasonID) {}

    std::pair<qint64, qint64> decisions(const PitcherGame& line) override {
        // Each count is asked of the store for the player and the shown game's season, up to the
        // line's game date and game number.
        return m_database.DecisionsSoFarInSeason(line.playerID, m_seasonID, line.game_date, line.game_number);
    }
    qint64 saves(const PitcherGame& line) override {
        return m_database.SavesSoFarInSeason(line.playerID, m_seasonID, line.game_date, line.game_number);
    }
    qint64 holds(const PitcherGame& line) override {
        return m_database.HoldsSoFarInSeason(line.playerID, m_seasonID, line.game_date, line.game_number);
    }
    qint64 homeRuns(const HitterGame& line) override {
        return m_database.HomeRunsSoFarInSeason(line.playerID, m_seasonID, line.game_date, line.game_number);
    }

private:
    myCoreData& m_database;
    QString m_seasonID;
};

// Like cityOf, but returns the team itself, or null when no team in the list has the ID.
TeamPtr teamWithID(const std::vector<TeamPtr>& teams, const QString& teamID) {
    for (const TeamPtr& team : teams)
        if (team && team->ID == teamID)
            return team;
    return nullptr;
}

// The section's lines, top down; a section without notes takes no room.
void showLines(const std::vector<QLabel*>& labels, const QStringList& lines) {
    // The box that holds the labels is taken as the first label's parent and hidden when there are
    // no lines.
    if (!labels.empty())
        labels.front()->parentWidget()->setVisible(!lines.isEmpty());
    for (size_t i = 0; i < labels.size(); ++i) {
        // Lines beyond the labels are not shown; labels beyond the lines are blanked and hidden.
        const bool shown = qsizetype(i) < lines.size();
        labels[i]->setText(shown ? lines[qsizetype(i)] : QString());
        labels[i]->setVisible(shown);
    }
}

} // namespace

// ---- writing back ----

void BoxScoreViewController::writeBackChangedRows() {
    // The loaded rows are the shown game's only while one is shown.
    if (!currentGame)
        return;
    // The store's update runs only if some loaded row is dirty, and only then is the store marked
    // changed.
    if (std::any_of(loadedBoxScores.begin(), loadedBoxScores.end(),
                    [](const BoxScorePtr& row) { return row && row->dirty_flag; })) {
        myDatabase.UpdateDirtyBoxScoresCD();
        storeChanged = true;
    }
}

void BoxScoreViewController::scheduleSave() {
    // After the box score is drawn, so a save of the whole store does not hold up what the user chose.
    if (!storeChanged || saveScheduled)
        return;
    saveScheduled = true;
    // A zero timeout runs saveIfChanged once control returns to the event loop, after the drawing
    // already under way.
    QTimer::singleShot(0, this, &BoxScoreViewController::saveIfChanged);
}

void BoxScoreViewController::saveIfChanged() {
    // Cleared first, so a change made during the save can queue another.
    saveScheduled = false;
    if (!storeChanged)
        return;
    myDatabase.SaveMyDatabase();
    storeChanged = false;
}

void BoxScoreViewController::closeShownGame() {
    writeBackChangedRows();
    scheduleSave();
    unhighlightSelectedName();
    // Null marks that no game is shown. The write-back must come before it, since
    // writeBackChangedRows returns once this is null.
    currentGame = nullptr;
    lineScoreErrorLabel->hide();
    boxScoreContainer->hide();
    battingPitchingOrderBox->hide();
    // Set around the clearing, so the selection change it sets off loads nothing.
    ignoreSelection = true;
    scheduleTableView->selectionModel()->clearSelection();
    ignoreSelection = false;
}

void BoxScoreViewController::resetBoxScoreSheets() {
    // Puts the three hand-overs back to empty values; the innings strings become nine zeros in
    // groups of three.
    BoxScoreOrderSingleton& order = BoxScoreOrderSingleton::shared();
    order.num_players = 0;
    order.starting_pitcher.clear();
    order.save_pitcher.clear();
    order.order_type = QStringLiteral("None");
    order.players.clear();
    order.order_number.clear();
    BoxScoreInningsSingleton& innings = BoxScoreInningsSingleton::shared();
    innings.the_home_team.clear();
    innings.the_visitor_team.clear();
    innings.home_inning_runs = QStringLiteral("0 0 0  0 0 0  0 0 0");
    innings.visitor_inning_runs = QStringLiteral("0 0 0  0 0 0  0 0 0");
    innings.innings = 0;
    BoxScorePositionSingleton& position = BoxScorePositionSingleton::shared();
    position.player_id.clear();
    position.name.clear();
    position.position.clear();
    position.substitute = false;
}

// ---- loading ----

void BoxScoreViewController::loadBoxScore(const GamePtr& game) {
    // Set first, because every step below reads currentGame.
    currentGame = game;
    lineScoreErrorLabel->hide();
    // These fill loadedBoxScores and currentBoxScoreRuns, which the rest of this method needs; the
    // rows must be loaded before the missing ones are worked out.
    myDatabase.RetrieveBoxScoresCD(game->ID);
    myDatabase.RetrieveBoxScoreRunsCD(game->ID);
    currentGamePitching = myDatabase.RetrieveGamePitchingLinesCD(game->ID);
    currentGameHitting = myDatabase.RetrieveGameHittingLinesCD(game->ID);
    createMissingBoxScoreRows();
    // A runs record whose gameID still contains kUndefined was never stored for this game, so it
    // is tied to the game and saved as a new record.
    if (currentBoxScoreRuns->gameID.contains(kUndefined)) {
        currentBoxScoreRuns->seasonID = game->seasonID;
        currentBoxScoreRuns->gameID = game->ID;
        myDatabase.SaveBoxScoreRunsCD(currentBoxScoreRuns);
        storeChanged = true;
    }
    showInningsColor(currentBoxScoreRuns->innings);
    showRunStrings();
    showHeader();
    drawSelectedSide();
}

void BoxScoreViewController::createMissingBoxScoreRows() {
    for (const BoxScorePtr& row :
         missingBoxScoreRows(currentGame->ID, currentGamePitching, currentGameHitting, loadedBoxScores)) {
        loadedBoxScores.push_back(row);
        myDatabase.SaveBoxScoreCD(row);
        storeChanged = true;
    }
}

// ---- drawing ----

void BoxScoreViewController::drawSelectedSide() {
    // The highlight goes, since the slots may now show other players.
    unhighlightSelectedName();
    showLineScoreTotals();
    showHitters();
    showPitchers();
    const QString teamID = sideTeamID(*currentGame, homeVisitorControlState);
    showFigures(hittingLineupTotalsString, hittingTotalsLine(teamID, currentGameHitting));
    showFigures(pitchingLineupTotalsString, pitchingTotalsLine(teamID, currentGamePitching));
    showNotes();
    showSectionTeamNames();
}

void BoxScoreViewController::showInningsColor(qint64 innings) {
    // Runs never entered (innings 0) show grey.
    const QColor colour = innings > 0 ? palette().color(QPalette::WindowText) : QColor(187, 187, 187);
    // Later rows are coloured too, hidden ones included, so a row shown later already has the
    // right colour.
    std::vector<QLabel*> rows = {visitorInningsString, homeInningsString};
    for (const InningsRow& later : laterInnings)
        rows.insert(rows.end(), {later.visitor, later.home});
    for (QLabel* runs : rows) {
        QPalette textPalette = runs->palette();
        textPalette.setColor(QPalette::WindowText, colour);
        runs->setPalette(textPalette);
    }
}

void BoxScoreViewController::showRunStrings() {
    constexpr qsizetype kInningsPerRow = 9;
    const QStringList visitor = runEntries(currentBoxScoreRuns->visitor_runs);
    const QStringList home = runEntries(currentBoxScoreRuns->home_runs);
    // The longer list sets the count; for example, 9 visitor entries and 8 home ones give 9
    // innings.
    const qsizetype innings = std::max(visitor.size(), home.size());
    // Four rows show every inning of the longest games ever played; a longer stored line score
    // (thousands of innings, as a rule a mistake) sums the rest on one row rather than building rows
    // without end.
    constexpr qsizetype kMostShownInnings = 4 * kInningsPerRow;
    // For example, 40 stored innings show 36 on four rows, and restSummed is true.
    const qsizetype shownInnings = std::min(innings, kMostShownInnings);
    const bool restSummed = innings > shownInnings;
    const auto rowOf = [&](qsizetype first) {
        // The last row may be short: with 12 innings shown, the row starting at 9 takes 3.
        const qsizetype count = std::min(kInningsPerRow, shownInnings - first);
        return alignedRunTexts(visitor.mid(first, count).join(QLatin1Char(' ')),
                               home.mid(first, count).join(QLatin1Char(' ')), int(first) + 1);
    };
    const AlignedRuns runs = rowOf(0);
    visitorInningsString->setText(runs.visitor);
    homeInningsString->setText(runs.home);
    inningsHeader->setText(runs.innings);
    // Rows after the first: 9 innings give 0, 12 or 18 give 1, 19 gives 2 and 36 gives 3. A summed
    // rest takes one row more.
    const size_t laterRows = shownInnings > kInningsPerRow ? size_t((shownInnings - 1) / kInningsPerRow) : 0;
    addLaterInningsRows(laterRows + (restSummed ? 1 : 0));
    // Every made row is filled or emptied, including rows left from an earlier, longer game.
    for (size_t i = 0; i < laterInnings.size(); ++i) {
        const InningsRow& row = laterInnings[i];
        AlignedRuns later;
        if (i < laterRows)
            later = rowOf(qsizetype(i + 1) * kInningsPerRow);
        else if (i == laterRows && restSummed)
            later = {runsText(runsOfEntries(visitor.mid(shownInnings))),
                     runsText(runsOfEntries(home.mid(shownInnings))),
                     innings == shownInnings + 1
                         ? QStringLiteral("inning %1").arg(innings)
                         : QStringLiteral("innings %1-%2").arg(shownInnings + 1).arg(innings)};
        // A row with no header text lies beyond this game's innings and is hidden.
        const bool shown = !later.innings.isEmpty();
        row.header->setText(later.innings);
        row.visitor->setText(later.visitor);
        row.home->setText(later.home);
        for (QLabel* label : {row.header, row.visitor, row.home})
            label->setVisible(shown);
    }
}

QString BoxScoreViewController::runsText(qint64 runs) {
    return runs == 1 ? QStringLiteral("1 run") : QStringLiteral("%1 runs").arg(runs);
}

void BoxScoreViewController::addLaterInningsRows(size_t rows) {
    while (laterInnings.size() < rows) {
        QWidget* box = inningsHeader->parentWidget();
        // Each later row takes three grid rows: the first starts at grid row 3, the second at 6.
        const int gridRow = 3 * int(laterInnings.size() + 1);
        InningsRow row{new QLabel(box), new QLabel(box), new QLabel(box)};
        // Numbered from 2, the first row being the unnumbered labels; tests find the labels by
        // these names.
        const QString number = QString::number(laterInnings.size() + 2);
        row.header->setObjectName(QStringLiteral("inningsHeader") + number);
        row.visitor->setObjectName(QStringLiteral("visitorInningsString") + number);
        row.home->setObjectName(QStringLiteral("homeInningsString") + number);
        for (QLabel* label : {row.header, row.visitor, row.home})
            label->setFont(inningsHeader->font());
        // The current palettes are copied, so a row made mid-game takes the colour already shown.
        row.visitor->setPalette(visitorInningsString->palette());
        row.home->setPalette(homeInningsString->palette());
        row.header->setContentsMargins(0, 6, 0, 0); // apart from the rows above
        // A later row has no totals: it may reach under R-H-E, so its two-digit innings do not push
        // the totals away from the first nine.
        lineScoreGrid->addWidget(row.header, gridRow, 1, 1, 2);
        lineScoreGrid->addWidget(row.visitor, gridRow + 1, 1, 1, 2);
        lineScoreGrid->addWidget(row.home, gridRow + 2, 1, 1, 2);
        laterInnings.push_back(row);
    }
}

void BoxScoreViewController::showLineScoreTotals() {
    const LineScoreTotals totals = lineScoreTotals(*currentGame, currentGameHitting, currentGamePitching);
    visitorScoreTotalsString->setText(totals.visitor);
    homeScoreTotalsString->setText(totals.home);
}

namespace {

void fillSlots(std::vector<BoxScoreViewController::SectionSlot>& sectionSlots,
               const std::vector<SectionRow>& rows) {
    // Every slot is filled: those past the rows are blanked and hidden, so a shorter side leaves
    // nothing from the other side.
    for (size_t i = 0; i < sectionSlots.size(); ++i) {
        BoxScoreViewController::SectionSlot& slot = sectionSlots[i];
        const bool shown = i < rows.size();
        // Hidden slots get an empty player ID, which hitterClicked, pitcherClicked and
        // openOrderSheet skip.
        slot.playerID = shown ? rows[i].playerID : QString();
        BoxScoreViewController::showName(slot.name, shown ? rows[i].name : QString());
        showFigures(slot.stats, shown ? rows[i].stats : QString());
        slot.name->setVisible(shown);
        slot.stats->setVisible(shown);
    }
}

} // namespace

void BoxScoreViewController::showHitters() {
    const QString teamID = sideTeamID(*currentGame, homeVisitorControlState);
    const std::vector<SectionRow> rows =
        battingSection(teamID, loadedBoxScores, currentGameHitting, playerLookup);
    // Slots are added before filling, so every row has a place to go.
    ensureSlots(false, rows.size());
    fillSlots(hittingInfo, rows);
}

void BoxScoreViewController::showPitchers() {
    const QString teamID = sideTeamID(*currentGame, homeVisitorControlState);
    ShownGameSeason counts(myDatabase, currentGame->seasonID);
    const PitchingSection section =
        pitchingSection(teamID, loadedBoxScores, currentGamePitching, playerLookup, counts);
    BoxScoreOrderSingleton& order = BoxScoreOrderSingleton::shared();
    // The starter and save pitcher the engine found are left in the order hand-over.
    order.starting_pitcher = section.anchors.starter;
    order.save_pitcher = section.anchors.save;
    ensureSlots(true, section.rows.size());
    fillSlots(pitchingInfo, section.rows);
}

void BoxScoreViewController::showNotes() {
    const QString teamID = sideTeamID(*currentGame, homeVisitorControlState);
    ShownGameSeason counts(myDatabase, currentGame->seasonID);
    const Notes notes = gameNotes(teamID, currentGameHitting, currentGamePitching, playerLookup, counts);
    showLines(fieldingCollection, notes.fielding);
    showLines(battingCollection, notes.batting);
    showLines(baserunningCollection, notes.baserunning);
    showLines(pitchingCollection, notes.pitching);
    fieldingTitle->setVisible(!notes.fielding.isEmpty());
    battingTitle->setVisible(!notes.batting.isEmpty());
    baserunningTitle->setVisible(!notes.baserunning.isEmpty());
}

void BoxScoreViewController::showHeader() {
    const TeamPtr home = teamWithID(seasonTeams, currentGame->homeID);
    const TeamPtr visitor = teamWithID(seasonTeams, currentGame->visitorID);
    // The buttons take their names from gameNames; the stadium and tab cities come from the home
    // and visiting teams in seasonTeams.
    showName(homeTeam, gameTeamName(gameNames, currentGame->homeID));
    showName(visitingTeam, gameTeamName(gameNames, currentGame->visitorID));
    dateString->setText(QLocale().toString(gameDay(currentGame->date), QLocale::LongFormat));
    stadiumString->setText(home ? home->stadium : QString());
    // The tab bar's signals are held while its texts change, so relabelling is not taken as a side
    // being chosen.
    const QSignalBlocker quiet(homeVisitorControl);
    homeVisitorControl->setTabText(0, visitor ? visitor->city : kNotFound);
    homeVisitorControl->setTabText(1, home ? home->city : kNotFound);
}

void BoxScoreViewController::showSectionTeamNames() {
    const TeamPtr team = teamWithID(seasonTeams, sideTeamID(*currentGame, homeVisitorControlState));
    // The batting and pitching sections take the city and club name, and the notes take the city
    // alone.
    const QString fullName = team ? team->city + QStringLiteral(" ") + team->name : kNotFound;
    const QString city = team ? team->city : kNotFound;
    hittingTeamString->setText(fullName);
    pitchingTeamString->setText(fullName);
    battingTeamString->setText(city);
    fieldingTeamString->setText(city);
    baserunningTeamString->setText(city);
}
