/*
 * Builds the fixed-width text of a game's box score and keeps its stored rows in order. Per-player
 * hitting and pitching lines become right-aligned stat columns, team totals, line-score figures
 * and notes, all filtered by team through containsID. BoxScore rows give each player a place in
 * the batting or pitching order: missingBoxScoreRows makes rows for lines that have none, and
 * anchorPitchingOrder moves the starter first and the save pitcher last before pitchingSection
 * sorts them. Any row whose order changes is marked dirty, and the changes land on the caller's
 * shared objects. Run strings hold one space-separated entry per inning and are parsed, aligned
 * and checked cell by cell.
 */
#include "BoxScoreEngine.h"

#include "Innings.h"

#include <algorithm>
#include <functional>

namespace BoxScoreEngine {

namespace {

// The single space used as a separator between fields and between inning columns, and as the blank
// that keeps touching figures apart.
const QString kBlank = QStringLiteral(" ");

// Inserts each count at its column: at the column itself when it has two digits or more, one further
// when it has one, so it stands right-aligned in two characters. Columns are positions in the text as
// the earlier insertions left it, so a wide count pushes every later one right; where a wide figure
// before it reaches the column, a blank keeps the two apart ("10⅓ 18", not "10⅓18").
QString insertCounts(QString text, const std::vector<std::pair<int, qint64>>& columns) {
    // Insertions push the text along, so its length grows with every count rather than staying at
    // the starting width.
    for (const auto& [column, count] : columns) {
        const int at = count >= 10 ? column : column + 1;
        // Example: with "10⅓" at positions 1–3 and a hit count of 18 at column 4, at is 4 and
        // text[3] is not a blank, so " 18" is inserted.
        const bool touches = at > 0 && at <= text.size() && text[at - 1] != QLatin1Char(' ');
        text.insert(at, (touches ? kBlank : QString()) + QString::number(count));
    }
    return text;
}

// A team matches when its ID occurs anywhere inside the line's team reference; an empty teamID
// matches nothing.
bool ofTeam(const QString& lineTeamID, const QString& teamID) {
    return containsID(lineTeamID, teamID);
}

// The player's first line for the team, or null.
template <typename Line>
std::shared_ptr<Line> firstLineOf(const std::vector<std::shared_ptr<Line>>& lines, const QString& playerID,
                                  const QString& teamID) {
    // The player is matched by exact ID but the team by containment; null lines are skipped, and
    // the first match wins.
    for (const auto& line : lines)
        if (line && line->playerID == playerID && ofTeam(line->teamID, teamID))
            return line;
    return nullptr;
}

// Null rows are dropped here, so the sort and order code that use the result never meet one.
std::vector<BoxScorePtr> sideRows(const QString& teamID, const std::vector<BoxScorePtr>& rows,
                                  bool pitching) {
    std::vector<BoxScorePtr> side;
    for (const BoxScorePtr& row : rows)
        if (row && row->pitcher_flag == pitching && ofTeam(row->teamID, teamID))
            side.push_back(row);
    return side;
}

// Returns 0 when no row matches, so the first new row gets order 1. Rows must not be null;
// missingBoxScoreRows filters them out first.
qint64 highestOrder(const std::vector<BoxScorePtr>& rows, const QString& gameID, const QString& teamID,
                    bool pitching) {
    qint64 highest = 0;
    for (const BoxScorePtr& row : rows)
        if (row->pitcher_flag == pitching && containsID(row->gameID, gameID) &&
            containsID(row->teamID, teamID))
            highest = std::max(highest, row->order_number);
    return highest;
}

bool hasRow(const std::vector<BoxScorePtr>& rows, const QString& gameID, const QString& playerID,
            bool pitching) {
    // A player already has a row when any row of the same role, pitching or batting, is in this
    // game, whatever its team.
    return std::any_of(rows.begin(), rows.end(), [&](const BoxScorePtr& row) {
        return row->pitcher_flag == pitching && containsID(row->playerID, playerID) &&
               containsID(row->gameID, gameID);
    });
}

// A new row starts dirty, so it is saved even though nothing has edited it yet.
template <typename Line> BoxScorePtr newRowFor(const Line& line, qint64 order, bool pitching) {
    auto row = std::make_shared<BoxScore>();
    row->seasonID = line.seasonID;
    row->gameID = line.gameID;
    row->teamID = line.teamID;
    row->playerID = line.playerID;
    row->order_number = order;
    row->pitcher_flag = pitching;
    row->dirty_flag = true;
    return row;
}

template <typename Line>
void addMissingRows(const QString& gameID, const std::vector<std::shared_ptr<Line>>& lines, bool pitching,
                    std::vector<BoxScorePtr>& all, std::vector<BoxScorePtr>& created) {
    for (const auto& line : lines) {
        if (!line || !containsID(line->gameID, gameID) || hasRow(all, line->gameID, line->playerID, pitching))
            continue;
        // Each new row is added to all before the next line is looked at. Example: with the team's
        // pitchers at orders 1 and 2, two new pitchers get 3 and then 4, and a second line for the
        // same player finds the first one's row and is skipped.
        const qint64 order = highestOrder(all, line->gameID, line->teamID, pitching) + 1;
        BoxScorePtr row = newRowFor(*line, order, pitching);
        all.push_back(row);
        created.push_back(row);
    }
}

// The dirty flag is raised only when the order really changes, so re-anchoring an already correct
// order leaves nothing to save.
void setOrder(BoxScore& row, qint64 order) {
    if (row.order_number == order)
        return;
    row.order_number = order;
    row.dirty_flag = true;
}

// A pointer to one qint64 counter of a line, so a single list of rules can name which count each
// note looks at.
template <typename Line> using CountField = qint64 Line::*;

// Each note: its label, then one entry per line of the team whose count is above 0, separated by ", ".
// Empty notes are left out.
template <typename Line>
QStringList buildNotes(const std::vector<std::shared_ptr<Line>>& lines, const QString& teamID,
                       const std::vector<std::pair<const char*, CountField<Line>>>& rules,
                       const std::function<QString(const Line&, CountField<Line>)>& entry) {
    QStringList notes;
    for (const auto& [label, field] : rules) {
        QString note;
        for (const auto& line : lines) {
            // A line counts only when its chosen counter is above 0; the count itself appears only
            // if entry adds it.
            if (!line || !ofTeam(line->teamID, teamID) || (*line).*field <= 0)
                continue;
            // The label goes before the first entry and ", " before each later one. Example: "2B :
            // Smith, Jones".
            note += note.isEmpty() ? QString::fromLatin1(label) : QStringLiteral(", ");
            note += entry(*line, field);
        }
        if (!note.isEmpty())
            notes << note;
    }
    return notes;
}

bool isDigits(const QString& text) {
    // Only ASCII 0–9 pass, and an empty text is not a number.
    return !text.isEmpty() && std::all_of(text.begin(), text.end(), [](QChar c) {
        return c >= QLatin1Char('0') && c <= QLatin1Char('9');
    });
}

} // namespace

// A substring test: the reference may hold the ID among other text. An empty ID never matches,
// which is what turns off anchoring when no starter or save was found.
bool containsID(const QString& reference, const QString& id) {
    return !id.isEmpty() && reference.contains(id);
}

PlayersByID playersByID(const std::vector<PlayerPtr>& players) {
    PlayersByID byID;
    byID.reserve(static_cast<qsizetype>(players.size()));
    // For duplicate IDs the first player kept wins; null players are skipped.
    for (const PlayerPtr& player : players)
        if (player && !byID.contains(player->ID))
            byID.insert(player->ID, player);
    return byID;
}

QString lastNameOf(const PlayersByID& players, const QString& playerID) {
    const PlayerPtr player = players.value(playerID);
    // An unknown ID gives kPlayerNotFound instead of an empty name, so the line still shows
    // something.
    return player ? player->lastName : kPlayerNotFound;
}

// Any side value other than kHomeSide or kVisitorSide gives an empty ID, which containsID never
// matches.
QString sideTeamID(const Game& game, qint64 side) {
    if (side == kHomeSide)
        return game.homeID;
    if (side == kVisitorSide)
        return game.visitorID;
    return QString();
}

// ---- stat lines ----

QString formatHitterLine(const HitterGame& line) {
    // Columns 0, 4, 8, … give each count two characters with a two-blank gap. Example: ab 5 and r
    // 3 give " 5   3…".
    return insertCounts(
        QString(22, QLatin1Char(' ')),
        {{0, line.ab}, {4, line.r}, {8, line.h}, {12, line.rbi}, {16, line.bb}, {20, line.so}});
}

QString formatPitcherLine(const PitcherGame& line) {
    QString text(25, QLatin1Char(' '));
    const QString innings = inningsText(line.ip);
    // A two-character innings text starts at 0; any other length starts at 1, so a one-character
    // text stands right-aligned in two characters.
    text.insert(innings.size() == 2 ? 0 : 1, innings);
    return insertCounts(
        text, {{4, line.h}, {8, line.r}, {12, line.er}, {16, line.bb}, {20, line.so}, {24, line.hr}});
}

QString hittingTotalsLine(const QString& teamID, const std::vector<HitterGamePtr>& lines) {
    HitterGame sum;
    for (const HitterGamePtr& line : lines) {
        if (!line || !ofTeam(line->teamID, teamID))
            continue;
        sum.ab += line->ab;
        sum.r += line->r;
        sum.h += line->h;
        sum.rbi += line->rbi;
        sum.bb += line->bb;
        sum.so += line->so;
    }
    return formatHitterLine(sum);
}

QString pitchingTotalsLine(const QString& teamID, const std::vector<PitcherGamePtr>& lines) {
    PitcherGame sum;
    // Innings start from 0 and are summed through addInnings on their shortest text forms, not
    // added as floats.
    sum.ip = 0;
    for (const PitcherGamePtr& line : lines) {
        if (!line || !ofTeam(line->teamID, teamID))
            continue;
        sum.ip = addInnings(shortestFloatText(line->ip), shortestFloatText(sum.ip));
        sum.h += line->h;
        sum.r += line->r;
        sum.er += line->er;
        sum.bb += line->bb;
        sum.so += line->so;
        sum.hr += line->hr;
    }
    return formatPitcherLine(sum);
}

LineScoreTotals lineScoreTotals(const Game& game, const std::vector<HitterGamePtr>& hitting,
                                const std::vector<PitcherGamePtr>& pitching) {
    struct Sums {
        qint64 runsAllowed = 0, hitsAllowed = 0, errors = 0;
    };
    Sums home, visitor;
    const auto sumsOf = [&](const QString& teamID) -> Sums* {
        // The home ID is tried first, so a reference containing both IDs counts as home; lines of
        // neither team are left out.
        if (containsID(teamID, game.homeID))
            return &home;
        if (containsID(teamID, game.visitorID))
            return &visitor;
        return nullptr;
    };
    for (const PitcherGamePtr& line : pitching) {
        if (Sums* sums = line ? sumsOf(line->teamID) : nullptr) {
            // A side's pitchers give the runs and hits they allowed. Its errors add up from both
            // its pitching and its hitting lines.
            sums->runsAllowed += line->r;
            sums->hitsAllowed += line->h;
            sums->errors += line->e;
        }
    }
    for (const HitterGamePtr& line : hitting)
        if (Sums* sums = line ? sumsOf(line->teamID) : nullptr)
            sums->errors += line->e;
    const auto text = [](qint64 r, qint64 h, qint64 e) {
        // Each figure is right-aligned in two characters. Example: 3, 10, 0 give " 3 10  0".
        return QString::asprintf("%2lld %2lld %2lld", static_cast<long long>(r), static_cast<long long>(h),
                                 static_cast<long long>(e));
    };
    // The first text holds the runs and hits the visitors' pitchers allowed and the home side's
    // errors; the second holds the reverse.
    return {text(visitor.runsAllowed, visitor.hitsAllowed, home.errors),
            text(home.runsAllowed, home.hitsAllowed, visitor.errors)};
}

LineScoreRuns lineScoreRuns(const Game& game, const std::vector<PitcherGamePtr>& pitching) {
    LineScoreRuns runs;
    for (const PitcherGamePtr& line : pitching) {
        if (!line)
            continue;
        // The home team's pitchers allowed the visitors' runs, and the other way round.
        std::optional<qint64>* scored = containsID(line->teamID, game.homeID)      ? &runs.visitor
                                        : containsID(line->teamID, game.visitorID) ? &runs.home
                                                                                   : nullptr;
        // A side stays empty when no pitching line of the other team exists, which sets "no
        // figures" apart from 0 runs.
        if (scored)
            *scored = scored->value_or(0) + line->r;
    }
    return runs;
}

// ---- rows of a game ----

void sortBoxScoresByOrder(std::vector<BoxScorePtr>& rows) {
    // The sort is stable, so rows with equal order numbers keep the order they came in. Rows must
    // not be null.
    std::stable_sort(rows.begin(), rows.end(), [](const BoxScorePtr& a, const BoxScorePtr& b) {
        return a->order_number < b->order_number;
    });
}

std::vector<BoxScorePtr> missingBoxScoreRows(const QString& gameID,
                                             const std::vector<PitcherGamePtr>& pitching,
                                             const std::vector<HitterGamePtr>& hitting,
                                             const std::vector<BoxScorePtr>& rows) {
    // Only the pointers are copied, so the caller's vector is untouched. It also never receives
    // the new rows: they are returned for the caller to add.
    std::vector<BoxScorePtr> all;
    for (const BoxScorePtr& row : rows)
        if (row)
            all.push_back(row);
    std::vector<BoxScorePtr> created;
    // Pitching and batting rows are numbered apart, since highestOrder only counts rows of the
    // same role.
    addMissingRows(gameID, pitching, true, all, created);
    addMissingRows(gameID, hitting, false, all, created);
    return created;
}

BoxScorePtr battingRowOf(const std::vector<BoxScorePtr>& rows, const QString& playerID) {
    // Takes the first batting row whose player reference contains the ID, in any game or team.
    for (const BoxScorePtr& row : rows)
        if (row && !row->pitcher_flag && containsID(row->playerID, playerID))
            return row;
    return nullptr;
}

// ---- starting and save pitcher ----

StarterAndSave starterAndSavePitcher(const QString& teamID, const std::vector<PitcherGamePtr>& lines) {
    StarterAndSave found;
    for (const PitcherGamePtr& line : lines) {
        if (!line || !ofTeam(line->teamID, teamID))
            continue;
        // The flags must be exactly 1. When several lines carry one, the last line wins.
        if (line->gs == 1)
            found.starter = line->playerID;
        if (line->sv == 1)
            found.save = line->playerID;
    }
    return found;
}

StarterAndSave anchorPitchingOrder(const QString& teamID, const std::vector<BoxScorePtr>& rows,
                                   const std::vector<PitcherGamePtr>& lines) {
    const StarterAndSave anchors = starterAndSavePitcher(teamID, lines);
    const std::vector<BoxScorePtr> team = sideRows(teamID, rows, true);
    for (const BoxScorePtr& row : team) {
        // A starter who also saved the game belongs last, which the step below sees to.
        const bool startedOnly =
            containsID(row->playerID, anchors.starter) && !containsID(row->playerID, anchors.save);
        // The starter swaps numbers with whoever held 1. Example: starter at 3 and another pitcher
        // at 1 leave the starter at 1 and the other at 3. When no row held 1, the starter simply
        // takes 1.
        if (startedOnly && row->order_number != 1) {
            const auto first = std::find_if(
                team.begin(), team.end(), [](const BoxScorePtr& other) { return other->order_number == 1; });
            if (first != team.end())
                setOrder(**first, row->order_number);
            setOrder(*row, 1);
        }
    }
    // Runs after the starter step, so a starter who also saved ends up last.
    for (const BoxScorePtr& row : team) {
        if (!containsID(row->playerID, anchors.save))
            continue;
        qint64 highestOther = 0;
        bool isHighest = true;
        for (const BoxScorePtr& other : team) {
            if (other == row)
                continue;
            highestOther = std::max(highestOther, other->order_number);
            isHighest = isHighest && other->order_number < row->order_number;
        }
        // The save pitcher moves only when another row's order is equal or higher. Example: orders
        // 1, 2, 3 with the save at 2 give the save 4, leaving 2 unused.
        if (!isHighest)
            setOrder(*row, highestOther + 1);
    }
    return anchors;
}

// ---- counts so far this season ----

DecisionTexts pitcherDecisionText(const std::vector<PitcherGamePtr>& lines, const QString& playerID,
                                  SeasonToDate& counts) {
    DecisionTexts texts;
    for (const PitcherGamePtr& line : lines) {
        if (!line || !containsID(line->playerID, playerID))
            continue;
        // A line with both flags shows "L". The win-loss record comes from counts.decisions, and a
        // later line of the player replaces an earlier text.
        if (line->w == 1 || line->l == 1) {
            const auto [wins, losses] = counts.decisions(*line);
            texts.decision = QStringLiteral(" (%1, %2-%3)")
                                 .arg(line->l == 1 ? QStringLiteral("L") : QStringLiteral("W"))
                                 .arg(wins)
                                 .arg(losses);
        }
        if (line->sv == 1)
            texts.save = QStringLiteral(" (S, %1)").arg(counts.saves(*line));
        if (line->hld == 1)
            texts.hold = QStringLiteral(" (H, %1)").arg(counts.holds(*line));
    }
    return texts;
}

// ---- sections of one side ----

std::vector<SectionRow> battingSection(const QString& teamID, const std::vector<BoxScorePtr>& rows,
                                       const std::vector<HitterGamePtr>& hitting,
                                       const PlayersByID& players) {
    // Batters appear by order number; a batter with no hitting line for the team gets kNotFound in
    // both the name and the stats column.
    std::vector<BoxScorePtr> batters = sideRows(teamID, rows, false);
    sortBoxScoresByOrder(batters);
    std::vector<SectionRow> section;
    for (const BoxScorePtr& row : batters) {
        const HitterGamePtr line = firstLineOf(hitting, row->playerID, teamID);
        if (!line) {
            section.push_back({kNotFound, kNotFound, row->playerID});
            continue;
        }
        // Substitutes are indented two blanks under the player they replaced; the name is followed
        // by the position.
        const QString indent = row->substitute_flag ? QStringLiteral("  ") : QString();
        section.push_back({indent + lastNameOf(players, row->playerID) + kBlank + row->position,
                           formatHitterLine(*line), row->playerID});
    }
    return section;
}

PitchingSection pitchingSection(const QString& teamID, const std::vector<BoxScorePtr>& rows,
                                const std::vector<PitcherGamePtr>& pitching, const PlayersByID& players,
                                SeasonToDate& counts) {
    PitchingSection section;
    std::vector<BoxScorePtr> pitchers = sideRows(teamID, rows, true);
    // Anchoring comes before sorting so that the sort already sees the starter first and the save
    // pitcher last. The rows changed are the caller's own objects.
    section.anchors = anchorPitchingOrder(teamID, pitchers, pitching);
    sortBoxScoresByOrder(pitchers);
    for (const BoxScorePtr& row : pitchers) {
        const PitcherGamePtr line = firstLineOf(pitching, row->playerID, teamID);
        const DecisionTexts texts = pitcherDecisionText(pitching, row->playerID, counts);
        // Without a line the name becomes kNotFound, but any decision, save or hold texts are
        // still appended.
        const QString name = line ? lastNameOf(players, row->playerID) : kNotFound;
        section.rows.push_back({name + texts.decision + texts.save + texts.hold,
                                line ? formatPitcherLine(*line) : kNotFound, row->playerID});
    }
    return section;
}

// ---- notes ----

Notes gameNotes(const QString& teamID, const std::vector<HitterGamePtr>& hitting,
                const std::vector<PitcherGamePtr>& pitching, const PlayersByID& players,
                SeasonToDate& counts) {
    using H = HitterGame;
    using P = PitcherGame;
    const std::function<QString(const H&, CountField<H>)> hitterEntry = [&](const H& line,
                                                                            CountField<H> field) {
        QString entry = lastNameOf(players, line.playerID);
        // Only home runs add the player's season count in brackets, e.g. "Smith(12)"; other
        // hitting notes show just the name.
        if (field == &H::hr)
            entry += QStringLiteral("(%1)").arg(counts.homeRuns(line));
        return entry;
    };
    // Pitching notes show only names, whatever counter the rule names.
    const std::function<QString(const P&, CountField<P>)> pitcherEntry = [&](const P& line, CountField<P>) {
        return lastNameOf(players, line.playerID);
    };
    Notes notes;
    notes.fielding = buildNotes<H>(hitting, teamID, {{"E : ", &H::e}, {"PB: ", &H::pb}}, hitterEntry);
    notes.batting = buildNotes<H>(hitting, teamID,
                                  {{"2B : ", &H::dou},
                                   {"3B : ", &H::tri},
                                   {"HR : ", &H::hr},
                                   {"HBP: ", &H::hbp},
                                   {"GDP: ", &H::dp},
                                   {"SF : ", &H::sf},
                                   {"SAC: ", &H::sac}},
                                  hitterEntry);
    notes.baserunning = buildNotes<H>(hitting, teamID, {{"SB: ", &H::sb}, {"CS: ", &H::cs}}, hitterEntry);
    notes.pitching = buildNotes<P>(pitching, teamID, {{"WP : ", &P::wp}, {"HBP: ", &P::hbp}}, pitcherEntry);
    return notes;
}

// ---- run strings ----

QStringList runEntries(const QString& runString) {
    // Runs of blanks are skipped, so the double blank after every third inning reads the same as
    // one.
    return runString.split(QLatin1Char(' '), Qt::SkipEmptyParts);
}

QString runString(const QStringList& entries) {
    QString text;
    // Every third entry is followed by two blanks and the others by one, trailing separator
    // included. Example: 1, 0, 2, 0 give "1 0 2  0 ", which runEntries reads back as the same four
    // entries.
    for (qsizetype i = 0; i < entries.size(); ++i)
        text += entries[i] + ((i + 1) % 3 == 0 ? QStringLiteral("  ") : kBlank);
    return text;
}

int inningsOfRunStrings(const QString& visitorRuns, const QString& homeRuns) {
    const auto innings = std::max(runEntries(visitorRuns).size(), runEntries(homeRuns).size());
    // The longer side sets the count, and with no entries on either side it is 9.
    return innings == 0 ? 9 : int(innings);
}

qint64 runsOfEntries(const QStringList& entries) {
    qint64 runs = 0;
    for (const QString& entry : entries)
        runs += entry.toLongLong(); // "x" reads 0
    return runs;
}

// Each column is as wide as the wider of the two entries and the inning number. A side without an
// entry gets blanks. Example, from inning 1: "0 10" and "2" give "0 10", "2   " and "1  2".
AlignedRuns alignedRunTexts(const QString& visitorRuns, const QString& homeRuns, int firstInning) {
    const QStringList visitor = runEntries(visitorRuns);
    const QStringList home = runEntries(homeRuns);
    const qsizetype innings = std::max(visitor.size(), home.size());
    AlignedRuns aligned;
    for (qsizetype i = 0; i < innings; ++i) {
        const QString v = visitor.value(i);
        const QString h = home.value(i);
        const QString number = QString::number(i + firstInning);
        const qsizetype width = std::max({v.size(), h.size(), number.size()});
        if (i > 0) {
            // Two blanks go before the fourth, seventh, … column, matching the grouping of
            // runString.
            const QString separator = i % 3 == 0 ? QStringLiteral("  ") : kBlank;
            aligned.visitor += separator;
            aligned.home += separator;
            aligned.innings += separator;
        }
        aligned.visitor += v.rightJustified(width);
        aligned.home += h.rightJustified(width);
        aligned.innings += number.rightJustified(width);
    }
    return aligned;
}

QStringList inningCells(const QString& runString, int innings) {
    const QStringList entries = runEntries(runString);
    QStringList cells;
    // Innings beyond the entries show "0", and entries beyond the innings asked for are dropped.
    for (int i = 0; i < innings; ++i)
        cells << (i < entries.size() ? entries[i] : QStringLiteral("0"));
    return cells;
}

bool isAcceptableInningCell(const QString& text, bool homeLastInning) {
    const QString cell = text.trimmed();
    // "x" or "X" is accepted only in the home side's last inning; everything else must be one to
    // three ASCII digits after trimming.
    if (homeLastInning && cell.compare(QLatin1String("x"), Qt::CaseInsensitive) == 0)
        return true;
    return isDigits(cell) && cell.size() <= 3;
}

QString inningEntry(const QString& text) {
    const QString cell = text.trimmed();
    if (cell.compare(QLatin1String("x"), Qt::CaseInsensitive) == 0)
        return QStringLiteral("x");
    // Any x case becomes lowercase "x"; digits are re-read as a number, so "007" becomes "7", and
    // text that is not a number gives "0".
    return QString::number(cell.toInt());
}

std::optional<CellPosition> firstUnacceptableInning(const QStringList& visitorCells,
                                                    const QStringList& homeCells) {
    // Visitor cells are checked before home cells, and the inning reported counts from 1.
    for (qsizetype i = 0; i < visitorCells.size(); ++i)
        if (!isAcceptableInningCell(visitorCells[i], false))
            return CellPosition{false, int(i) + 1};
    for (qsizetype i = 0; i < homeCells.size(); ++i)
        if (!isAcceptableInningCell(homeCells[i], i + 1 == homeCells.size()))
            return CellPosition{true, int(i) + 1};
    return std::nullopt;
}

} // namespace BoxScoreEngine
