#pragma once

#include "BoxScore.h"
#include "Game.h"
#include "HitterGame.h"
#include "PitcherGame.h"
#include "Player.h"

#include <QHash>
#include <QString>
#include <QStringList>
#include <optional>
#include <utility>
#include <vector>

// The Box Score page's computations, free of widgets: the rows a game still needs, the batting and
// pitching sections of one side with their stat lines and totals, the anchoring of the starting and the
// save pitcher, the notes, the line-score totals, and the reading, checking and writing of run strings.
namespace BoxScoreEngine {

inline const QString kNotFound = QStringLiteral("Not Found");
inline const QString kPlayerNotFound = QStringLiteral("Not found");

// Containment of IDs, as the page matches records to a game, a team or a player: the ID's text occurs
// within the reference. The empty ID is contained in nothing.
bool containsID(const QString& reference, const QString& id);

// Players by ID, the first of each ID winning; built once per season rather than searched per row.
using PlayersByID = QHash<QString, PlayerPtr>;
PlayersByID playersByID(const std::vector<PlayerPtr>& players);
// The player's last name, or "Not found".
QString lastNameOf(const PlayersByID& players, const QString& playerID);

// ---- sides ----

// The side shown: 1 the visiting team, 2 the home team.
inline constexpr qint64 kVisitorSide = 1;
inline constexpr qint64 kHomeSide = 2;
// The team of the side; the empty text for any other state, which matches no record.
QString sideTeamID(const Game& game, qint64 side);

// ---- stat lines ----

// AB, R, H, RBI, BB and SO, each right-aligned in two characters, the columns four apart; a wider
// count pushes the later columns right. Trailing blanks are kept.
QString formatHitterLine(const HitterGame& line);
// Innings (with the thirds signs), then H, R, ER, BB, SO and HR in the same columns.
QString formatPitcherLine(const PitcherGame& line);

// The side's hitting sums (AB, R, H, RBI, BB, SO) as a stat line; all of the side's lines count.
QString hittingTotalsLine(const QString& teamID, const std::vector<HitterGamePtr>& lines);
// The side's pitching sums, innings added in thirds.
QString pitchingTotalsLine(const QString& teamID, const std::vector<PitcherGamePtr>& lines);

// R, H and E of each team, "%2d %2d %2d": a team's runs and hits are those the other team's pitchers
// allowed; its errors those of its own pitching and hitting lines. Lines of neither team count nowhere.
struct LineScoreTotals {
    QString home;
    QString visitor;
};
LineScoreTotals lineScoreTotals(const Game& game, const std::vector<HitterGamePtr>& hitting,
                                const std::vector<PitcherGamePtr>& pitching);

// Each team's R as the line score shows it (the runs the other team's pitchers allowed), known only when
// the other team has pitching lines in the game; a game entered for one club alone has no R to hold the
// innings to for the other.
struct LineScoreRuns {
    std::optional<qint64> visitor;
    std::optional<qint64> home;
};
LineScoreRuns lineScoreRuns(const Game& game, const std::vector<PitcherGamePtr>& pitching);

// ---- rows of a game ----

// Stable sort by order number: rows with equal numbers keep their order.
void sortBoxScoresByOrder(std::vector<BoxScorePtr>& rows);

// The rows the game still needs: one pitching row for every pitching line's player without one, then one
// batting row for every hitting line's player without one, in line order. Each new row takes the next
// number after the highest its team already has for that kind (gaps stay); it is marked changed.
std::vector<BoxScorePtr> missingBoxScoreRows(const QString& gameID,
                                             const std::vector<PitcherGamePtr>& pitching,
                                             const std::vector<HitterGamePtr>& hitting,
                                             const std::vector<BoxScorePtr>& rows);

// The player's batting row (not a pitching row) among the game's rows; null when he has none.
BoxScorePtr battingRowOf(const std::vector<BoxScorePtr>& rows, const QString& playerID);

// ---- starting and save pitcher ----

struct StarterAndSave {
    QString starter = kNotFound;
    QString save = kNotFound;
};
// The player IDs of the team's starting pitcher (gs 1) and of its pitcher credited with the save (sv 1);
// a later line overrides an earlier one; "Not Found" when there is none, which matches no row.
StarterAndSave starterAndSavePitcher(const QString& teamID, const std::vector<PitcherGamePtr>& lines);

// Puts the team's starter first and its save pitcher last among the given pitching rows. The starter
// takes number 1 and the row that held 1 takes the starter's number; the save pitcher, unless he already
// stands above every other row of the team, takes one more than the highest, so a gap left by a deleted
// line never puts him before another pitcher; a starter who also saved the game goes last. Every row whose
// number changes is marked changed, so the stored order becomes the order drawn and a second call changes
// nothing. Returns the two pitchers.
StarterAndSave anchorPitchingOrder(const QString& teamID, const std::vector<BoxScorePtr>& rows,
                                   const std::vector<PitcherGamePtr>& lines);

// ---- counts so far this season ----

// A player's figures up to and including a line's game within that game's season: lines of an earlier
// date, or of the same date and a game number not above the line's. The page answers them from the store.
class SeasonToDate {
public:
    virtual ~SeasonToDate() = default;
    // (wins, losses)
    virtual std::pair<qint64, qint64> decisions(const PitcherGame& line) = 0;
    virtual qint64 saves(const PitcherGame& line) = 0;
    virtual qint64 holds(const PitcherGame& line) = 0;
    // Home runs hit, not games with a home run.
    virtual qint64 homeRuns(const HitterGame& line) = 0;
};

// " (W, 5-3)", " (L, 5-3)" (a line with both shows the loss), " (S, 12)", " (H, 4)"; each empty when it
// does not apply. Lines whose playerID contains the ID count; a later one replaces what an earlier set.
struct DecisionTexts {
    QString decision;
    QString save;
    QString hold;
};
DecisionTexts pitcherDecisionText(const std::vector<PitcherGamePtr>& lines, const QString& playerID,
                                  SeasonToDate& counts);

// ---- sections of one side ----

// One drawn row of a section: the name button's title, the stat line and the player drawn.
struct SectionRow {
    QString name;
    QString stats;
    QString playerID;
};

// Every batting row of the side, in batting order: two blanks for a substitute, the last name, a
// blank and the row's positions, beside the player's stat line; "Not Found" twice for a row without a
// hitting line.
std::vector<SectionRow> battingSection(const QString& teamID, const std::vector<BoxScorePtr>& rows,
                                       const std::vector<HitterGamePtr>& hitting, const PlayersByID& players);

// Every pitching row of the side, in pitching order, after anchoring the starter and the save pitcher
// (which may renumber rows, see anchorPitchingOrder): the last name followed by the decision, save and
// hold texts, beside the stat line; "Not Found" for a row without a pitching line.
struct PitchingSection {
    std::vector<SectionRow> rows;
    StarterAndSave anchors;
};
PitchingSection pitchingSection(const QString& teamID, const std::vector<BoxScorePtr>& rows,
                                const std::vector<PitcherGamePtr>& pitching, const PlayersByID& players,
                                SeasonToDate& counts);

// ---- notes ----

// The side's notes, each section's non-empty notes in their fixed order ("2B : Gehrig, Ruth"). A player
// is listed once per line with a count above 0; a home-run entry is followed by his home runs so far this
// season in parentheses ("Ruth(60)").
struct Notes {
    QStringList fielding;    // "E : ", "PB: "
    QStringList batting;     // "2B : ", "3B : ", "HR : ", "HBP: ", "GDP: ", "SF : ", "SAC: "
    QStringList baserunning; // "SB: ", "CS: "
    QStringList pitching;    // "WP : ", "HBP: "
};
Notes gameNotes(const QString& teamID, const std::vector<HitterGamePtr>& hitting,
                const std::vector<PitcherGamePtr>& pitching, const PlayersByID& players,
                SeasonToDate& counts);

// ---- run strings ----

// The entries of a run string: split at every blank, empty pieces dropped.
QStringList runEntries(const QString& runString);
// Entries joined as the line-score sheet writes them: one blank after each, two after every third.
QString runString(const QStringList& entries);
// The innings a stored line score has: the longer of its two rows; 9 when both are empty.
int inningsOfRunStrings(const QString& visitorRuns, const QString& homeRuns);
// The line-score sheet shows at most this many innings (the longest game on record went 26); a longer
// stored line score is not opened in it.
inline constexpr int kMostSheetInnings = 30;
// The runs a row of innings adds up to; "x" (the home team did not bat) adds none.
qint64 runsOfEntries(const QStringList& entries);
// Both rows of the line score as the page shows them: each inning's two entries right-aligned in a
// column as wide as the wider of them (a ten-run inning widens its column in both rows), one blank
// between innings and two after every third, nothing where a row has no entry. `innings` heads the
// columns with the innings' numbers (an inning from the tenth on is at least two characters wide).
// `firstInning` numbers rows that begin later in the game.
struct AlignedRuns {
    QString visitor;
    QString home;
    QString innings;
};
AlignedRuns alignedRunTexts(const QString& visitorRuns, const QString& homeRuns, int firstInning = 1);
// A row's cell texts for the given number of innings: the row's entries, "0" where the row is short.
QStringList inningCells(const QString& runString, int innings);

// A cell of the line-score sheet holds a whole number of runs, 0 or more (at most three digits, blanks
// around it allowed); the home team's last inning may also hold "x" (it did not bat).
bool isAcceptableInningCell(const QString& text, bool homeLastInning);
// The entry a cell's acceptable text becomes: "7" for " 07 ", "x" for "X".
QString inningEntry(const QString& text);

struct CellPosition {
    bool home = false;
    int inning = 0; // from 1
};
// The first cell that is not acceptable, the visiting row first; nullopt when all are.
std::optional<CellPosition> firstUnacceptableInning(const QStringList& visitorCells,
                                                    const QStringList& homeCells);

} // namespace BoxScoreEngine
