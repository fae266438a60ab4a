/*
 * Maps stored hitting and pitching line rows to HitterGame and PitcherGame records and back, and
 * builds the filters of the line retrieval modes. Each count lives in one table of key and member
 * pointer per record type. Reading walks that table through a LineLayout of column indexes, and
 * writing walks it directly, so the same keys are read and written. Every reader goes through
 * recordsFromTakenRows, which rebuilds the layout only when the rows' entity changes. Writers come
 * in two layers: the result write sets the counts and game keys, and the full write adds the owner
 * keys after it.
 */
#include "LineRows.h"

#include <QVariant>
#include <array>
#include <optional>
#include <type_traits>
#include <utility>

namespace {

// Pairs a stored key with the qint64 member it fills; readLine and writeCounts both walk these
// tables, so an entry added here is read and written alike.
template <class Record> struct CountKey {
    QString key;
    qint64 Record::*field;
};

// Built once: a full-season load reads these keys from tens of thousands of rows.
const std::array<CountKey<HitterGame>, 17>& hittingCountKeys() {
    // A function-local static is initialised once, on the first call, even when first calls race
    // on several threads. The array size must equal the number of entries: a shorter list would
    // leave trailing entries with an empty key and a null member pointer.
    static const std::array<CountKey<HitterGame>, 17> keys{{
        {QStringLiteral("ab"), &HitterGame::ab},
        {QStringLiteral("r"), &HitterGame::r},
        {QStringLiteral("h"), &HitterGame::h},
        {QStringLiteral("rbi"), &HitterGame::rbi},
        {QStringLiteral("dou"), &HitterGame::dou},
        {QStringLiteral("tri"), &HitterGame::tri},
        {QStringLiteral("hr"), &HitterGame::hr},
        {QStringLiteral("bb"), &HitterGame::bb},
        {QStringLiteral("so"), &HitterGame::so},
        {QStringLiteral("e"), &HitterGame::e},
        {QStringLiteral("dp"), &HitterGame::dp},
        {QStringLiteral("hbp"), &HitterGame::hbp},
        {QStringLiteral("sf"), &HitterGame::sf},
        {QStringLiteral("sac"), &HitterGame::sac},
        {QStringLiteral("sb"), &HitterGame::sb},
        {QStringLiteral("cs"), &HitterGame::cs},
        {QStringLiteral("pb"), &HitterGame::pb},
    }};
    return keys;
}

// "ip" is not in this table: it is a float, read and written on its own.
const std::array<CountKey<PitcherGame>, 18>& pitchingCountKeys() {
    static const std::array<CountKey<PitcherGame>, 18> keys{{
        {QStringLiteral("h"), &PitcherGame::h},
        {QStringLiteral("bb"), &PitcherGame::bb},
        {QStringLiteral("so"), &PitcherGame::so},
        {QStringLiteral("er"), &PitcherGame::er},
        {QStringLiteral("r"), &PitcherGame::r},
        {QStringLiteral("hr"), &PitcherGame::hr},
        {QStringLiteral("wp"), &PitcherGame::wp},
        {QStringLiteral("hbp"), &PitcherGame::hbp},
        {QStringLiteral("e"), &PitcherGame::e},
        {QStringLiteral("balks"), &PitcherGame::balks},
        {QStringLiteral("w"), &PitcherGame::w},
        {QStringLiteral("l"), &PitcherGame::l},
        {QStringLiteral("hld"), &PitcherGame::hld},
        {QStringLiteral("sv"), &PitcherGame::sv},
        {QStringLiteral("bs"), &PitcherGame::bs},
        {QStringLiteral("gs"), &PitcherGame::gs},
        {QStringLiteral("cg"), &PitcherGame::cg},
        {QStringLiteral("sh"), &PitcherGame::sh},
    }};
    return keys;
}

// The keys shared by the layout and the writers; each must match the stored key exactly.
const QString kID = QStringLiteral("id");
const QString kPlayerID = QStringLiteral("player_id");
const QString kTeamID = QStringLiteral("team_id");
const QString kGameID = QStringLiteral("game_id");
const QString kSeasonID = QStringLiteral("season_id");
const QString kOpponentID = QStringLiteral("opponent_id");
const QString kGameNumber = QStringLiteral("game_number");
const QString kDate = QStringLiteral("date");
const QString kIP = QStringLiteral("ip");

// Where each stored value sits in a row of one entity: looked up once per batch of rows, not once
// per value, since a full season holds tens of thousands of lines.
template <class Line, std::size_t N> struct LineLayout {
    // Every index is looked up once here; the counts follow the table's order, so counts[i]
    // belongs to countKeys[i].
    LineLayout(const EntityDescription& entity, const std::array<CountKey<Line>, N>& countKeys)
        : entity(&entity), id(entity.indexOf(kID)), playerID(entity.indexOf(kPlayerID)),
          teamID(entity.indexOf(kTeamID)), gameID(entity.indexOf(kGameID)),
          seasonID(entity.indexOf(kSeasonID)), opponentID(entity.indexOf(kOpponentID)),
          gameNumber(entity.indexOf(kGameNumber)), date(entity.indexOf(kDate)), ip(entity.indexOf(kIP)) {
        for (std::size_t i = 0; i < N; ++i)
            counts[i] = {entity.indexOf(countKeys[i].key), countKeys[i].field};
    }

    // Identifies the entity the indexes belong to: recordsFromTakenRows compares it with each
    // row's entity to decide whether the layout still fits.
    const EntityDescription* entity;
    int id, playerID, teamID, gameID, seasonID, opponentID, gameNumber, date, ip;
    std::array<std::pair<int, qint64 Line::*>, N> counts;
};

// An absent value reads as 0: a row without "sb" gives sb 0, not the record's default.
qint64 intAt(const RowValues& row, int index) {
    const QVariant& held = row.valueAt(index);
    return held.isValid() ? held.toLongLong() : 0;
}

// Rows of early versions may lack the texts of a line; the field then keeps "Undefined".
QString textAt(const RowValues& row, int index) {
    const QVariant& held = row.valueAt(index);
    return held.isValid() ? held.toString() : kUndefined;
}

// Fills every count, then the texts, the game number and the date, and for pitching lines "ip" as
// well. The date is kept only when it is stored as a QDateTime; any other type, absent included,
// gives an invalid QDateTime.
template <class Line, std::size_t N>
void readLine(const RowValues& row, const LineLayout<Line, N>& layout, Line& line) {
    for (const auto& [index, field] : layout.counts)
        line.*field = intAt(row, index);
    line.playerID = textAt(row, layout.playerID);
    line.teamID = textAt(row, layout.teamID);
    line.gameID = textAt(row, layout.gameID);
    line.seasonID = textAt(row, layout.seasonID);
    line.opponentID = textAt(row, layout.opponentID);
    line.ID = textAt(row, layout.id);
    line.game_number = intAt(row, layout.gameNumber);
    const QVariant& date = row.valueAt(layout.date);
    line.game_date = date.metaType().id() == QMetaType::QDateTime ? date.toDateTime() : QDateTime();
    // Compiled only for PitcherGame, so HitterGame needs no ip member.
    if constexpr (std::is_same_v<Line, PitcherGame>) {
        const QVariant& ip = row.valueAt(layout.ip);
        // An absent "ip" gives 0.
        line.ip = ip.isValid() ? ip.toFloat() : 0;
    }
}

// The game keys a write-back changes along with the counts.
template <class Line> void writeGameKeys(const Line& line, ManagedObject& row) {
    row.setValue(kGameNumber, line.game_number);
    row.setValue(kDate, line.game_date);
    row.setValue(kOpponentID, line.opponentID);
    row.setValue(kGameID, line.gameID);
}

// Called only by the full writes, after the result keys.
template <class Line> void writeOwnerKeys(const Line& line, ManagedObject& row) {
    row.setValue(kPlayerID, line.playerID);
    row.setValue(kTeamID, line.teamID);
    row.setValue(kSeasonID, line.seasonID);
    row.setValue(kID, line.ID);
}

// Writes in table order, each count as its qint64 member.
template <class Line, std::size_t N>
void writeCounts(const Line& line, ManagedObject& row, const std::array<CountKey<Line>, N>& keys) {
    for (const auto& count : keys)
        row.setValue(count.key, line.*count.field);
}

// Records start as copies of one default record: a default record asks for the current local time,
// which costs more than reading the whole row, and every built record replaces that date anyway.
template <class Line, std::size_t N>
std::vector<std::shared_ptr<Line>> recordsFromTakenRows(const std::vector<TakenRow>& rows,
                                                        const std::array<CountKey<Line>, N>& countKeys) {
    std::vector<std::shared_ptr<Line>> records;
    // Returns before the default record is made, so an empty batch costs nothing.
    if (rows.empty())
        return records;
    records.reserve(rows.size());
    const Line blank;
    // Empty until the first row. Rows all of one entity build it once; rows alternating between
    // two entities rebuild it at each change.
    std::optional<LineLayout<Line, N>> layout;
    for (const TakenRow& taken : rows) {
        if (!layout || layout->entity != &taken.values.entity())
            layout.emplace(taken.values.entity(), countKeys);
        // Each record is a copy of blank, then overwritten field by field by readLine.
        auto line = std::make_shared<Line>(blank);
        readLine(taken.values, *layout, *line);
        // Set after reading, so the record keeps the row it came from.
        line->row = taken.row;
        records.push_back(std::move(line));
    }
    return records;
}

} // namespace

HitterGamePtr hitterGameFromRow(const ManagedObjectPtr& row) {
    // The one-element list guarantees front() has a record.
    return recordsFromTakenRows({takeRow(row)}, hittingCountKeys()).front();
}

std::vector<HitterGamePtr> hitterGamesFromRows(const RowList& rows) {
    return recordsFromTakenRows(takeRows(rows), hittingCountKeys());
}

std::vector<HitterGamePtr> hitterGamesFromTakenRows(const std::vector<TakenRow>& rows) {
    return recordsFromTakenRows(rows, hittingCountKeys());
}

void writeHitterGameResultToRow(const HitterGame& line, ManagedObject& row) {
    // Counts first, then the game keys; the owner keys are left as the row holds them.
    writeCounts(line, row, hittingCountKeys());
    writeGameKeys(line, row);
}

void writeHitterGameToRow(const HitterGame& line, ManagedObject& row) {
    // A full write is the result write followed by the owner keys.
    writeHitterGameResultToRow(line, row);
    writeOwnerKeys(line, row);
}

PitcherGamePtr pitcherGameFromRow(const ManagedObjectPtr& row) {
    return recordsFromTakenRows({takeRow(row)}, pitchingCountKeys()).front();
}

std::vector<PitcherGamePtr> pitcherGamesFromRows(const RowList& rows) {
    return recordsFromTakenRows(takeRows(rows), pitchingCountKeys());
}

std::vector<PitcherGamePtr> pitcherGamesFromTakenRows(const std::vector<TakenRow>& rows) {
    return recordsFromTakenRows(rows, pitchingCountKeys());
}

void writePitcherGameResultToRow(const PitcherGame& line, ManagedObject& row) {
    // ip stays in innings notation: 6.2 is stored as 6.2.
    row.setValue(kIP, line.ip);
    writeCounts(line, row, pitchingCountKeys());
    writeGameKeys(line, row);
}

void writePitcherGameToRow(const PitcherGame& line, ManagedObject& row) {
    writePitcherGameResultToRow(line, row);
    writeOwnerKeys(line, row);
}

// Modes match exactly and case-sensitively. "Team" and "Season" filter on currentTeamID and
// currentSeasonID as they are at the call. "Decision" with withDecisionMode false falls through to
// the last line: ("Decision", false) gives {false, nullopt}, as an unknown mode does.
LineModeFilter lineModeFilter(const QString& mode, bool withDecisionMode) {
    if (mode == QLatin1String("Team"))
        return {true, keyEquals(kTeamID, currentTeamID)};
    if (mode == QLatin1String("Season"))
        return {true, keyEquals(kSeasonID, currentSeasonID)};
    if (withDecisionMode && mode == QLatin1String("Decision"))
        return {true, decisionLinesPredicate(currentSeasonID)};
    return {mode == QLatin1String("All"), std::nullopt};
}

// Tests w and l for exactly 1: a line with w 2 and l 0 does not match.
Predicate decisionLinesPredicate(const QString& seasonID) {
    return keyEquals(kSeasonID, seasonID) &&
           (keyEquals(QStringLiteral("w"), 1) || keyEquals(QStringLiteral("l"), 1));
}
