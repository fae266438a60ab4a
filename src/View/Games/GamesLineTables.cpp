/*
 * Builds the column layouts and row data for tables of per-game hitting lines, pitching lines and
 * validation findings. Each column is a RowColumn holding a title, a function that turns one row
 * into its cell text, a null third member and an alignment. The hitting and pitching column lists
 * start with the key columns from addKeyColumns, then counts, and for pitching also the decision
 * marks. lineRows pairs each line with its opponent's name, adds the player's name for
 * OfNumberOrDate tables, and adds a running average or ERA for OfPlayer tables, which only the
 * OfPlayer columns show.
 */
#include "GamesLineTables.h"

#include "GameDate.h"
#include "Innings.h"
#include "LineListing.h"
#include "NameLookups.h"

namespace {

constexpr Qt::Alignment kNumber = Qt::AlignRight | Qt::AlignVCenter;
constexpr Qt::Alignment kMark = Qt::AlignCenter;

// A left-aligned column whose text comes straight from the given function.
template <class Row> RowColumn<Row> textColumn(const char* title, std::function<QString(const Row&)> text) {
    return {QString::fromUtf8(title), std::move(text), nullptr, Qt::AlignLeft | Qt::AlignVCenter};
}

// Line is deduced from the member pointer, and each cell shows that count of the row's line as a
// plain number.
template <class Row, class Line> RowColumn<Row> countColumn(const char* title, qint64 Line::*field) {
    return {QString::fromLatin1(title),
            [field](const Row& row) { return QString::number((*row.line).*field); }, nullptr, kNumber};
}

// A decision or flag: a check mark exactly when it is 1.
RowColumn<PitchingLineRow> markColumn(const char* title, qint64 PitcherGame::*field) {
    return {QString::fromLatin1(title),
            [field](const PitchingLineRow& row) {
                return (*row.line).*field == 1 ? QStringLiteral("\u2713") : QString();
            },
            nullptr, kMark};
}

// Every line table starts with Date, G and Opponent. Only OfNumberOrDate tables add Player, since
// those rows can belong to different players.
template <class Row> void addKeyColumns(std::vector<RowColumn<Row>>& columns, LineTable table) {
    columns.push_back(
        textColumn<Row>("Date", [](const Row& row) { return formatGameDate(row.line->game_date); }));
    columns.push_back({QStringLiteral("G"),
                       [](const Row& row) { return QString::number(row.line->game_number); }, nullptr,
                       kNumber});
    columns.push_back(textColumn<Row>("Opponent", [](const Row& row) { return row.opponent; }));
    if (table == LineTable::OfNumberOrDate)
        columns.push_back(textColumn<Row>("Player", [](const Row& row) { return row.player; }));
}

// The name of a line's player among the page's players: "Last, First", or "Not found".
QString playerName(const std::vector<PlayerPtr>& players, const QString& playerID) {
    // A linear scan that returns the first player whose ID matches.
    for (const PlayerPtr& player : players) {
        if (player->ID == playerID)
            return player->lastName + QStringLiteral(", ") + player->firstName;
    }
    return QStringLiteral("Not found");
}

// For OfPlayer tables, running must hold at least one value per line, in the same order as lines.
// Other tables never read it.
template <class Row, class Line>
std::vector<Row> lineRows(std::span<const std::shared_ptr<Line>> lines, LineTable table,
                          const LineNames& names, const std::vector<Ratio>& running) {
    std::vector<Row> rows;
    rows.reserve(lines.size());
    for (size_t i = 0; i < lines.size(); ++i) {
        // Fields in order: the line, its opponent's name, an empty player name and no running
        // value.
        Row row{lines[i], opponentText(names.teams, lines[i]->opponentID), QString(), std::nullopt};
        if (table == LineTable::OfNumberOrDate)
            row.player = playerName(names.players, lines[i]->playerID);
        rows.push_back(std::move(row));
    }
    if (table == LineTable::OfPlayer) {
        for (size_t i = 0; i < rows.size(); ++i) {
            // Chosen at compile time. Any row type other than HittingLineRow gets its value in
            // runningEra.
            if constexpr (std::is_same_v<Row, HittingLineRow>)
                rows[i].runningAverage = running[i];
            else
                rows[i].runningEra = running[i];
        }
    }
    return rows;
}

} // namespace

// An opponent ID equal to kUndefined shows "None Selected" instead of being looked up among the
// teams.
QString opponentText(const std::vector<TeamPtr>& teams, const QString& opponentID) {
    return opponentID == kUndefined ? QStringLiteral("None Selected") : teamFullName(teams, opponentID);
}

std::vector<RowColumn<HittingLineRow>> hittingLineColumns(LineTable table) {
    using Row = HittingLineRow;
    std::vector<RowColumn<Row>> columns;
    addKeyColumns(columns, table);
    // The columns appear in this array's order, after the key columns.
    const std::pair<const char*, qint64 HitterGame::*> counts[] = {
        {"AB", &HitterGame::ab},   {"R", &HitterGame::r},     {"H", &HitterGame::h},
        {"RBI", &HitterGame::rbi}, {"2B", &HitterGame::dou},  {"3B", &HitterGame::tri},
        {"HR", &HitterGame::hr},   {"BB", &HitterGame::bb},   {"SO", &HitterGame::so},
        {"E", &HitterGame::e},     {"HBP", &HitterGame::hbp}, {"DP", &HitterGame::dp},
        {"SF", &HitterGame::sf},   {"Sac", &HitterGame::sac}, {"SB", &HitterGame::sb},
        {"CS", &HitterGame::cs},   {"PB", &HitterGame::pb}};
    for (const auto& [title, field] : counts)
        columns.push_back(countColumn<Row>(title, field));
    // A row without a running value shows the text of a default Ratio.
    if (table == LineTable::OfPlayer)
        columns.push_back(
            {QStringLiteral("AVG"),
             [](const Row& row) { return threeDecimalText(row.runningAverage.value_or(Ratio{})); }, nullptr,
             kNumber});
    return columns;
}

std::vector<RowColumn<PitchingLineRow>> pitchingLineColumns(LineTable table) {
    using Row = PitchingLineRow;
    std::vector<RowColumn<Row>> columns;
    addKeyColumns(columns, table);
    columns.push_back(
        {QStringLiteral("IP"), [](const Row& row) { return inningsText(row.line->ip); }, nullptr, kNumber});
    const std::pair<const char*, qint64 PitcherGame::*> counts[] = {
        {"H", &PitcherGame::h},     {"BB", &PitcherGame::bb},   {"SO", &PitcherGame::so},
        {"ER", &PitcherGame::er},   {"R", &PitcherGame::r},     {"HR", &PitcherGame::hr},
        {"WP", &PitcherGame::wp},   {"HBP", &PitcherGame::hbp}, {"E", &PitcherGame::e},
        {"Bk", &PitcherGame::balks}};
    for (const auto& [title, field] : counts)
        columns.push_back(countColumn<Row>(title, field));
    // The marks come after every count column.
    const std::pair<const char*, qint64 PitcherGame::*> marks[] = {
        {"W", &PitcherGame::w},   {"L", &PitcherGame::l},   {"Hld", &PitcherGame::hld},
        {"Sv", &PitcherGame::sv}, {"BS", &PitcherGame::bs}, {"GS", &PitcherGame::gs},
        {"CG", &PitcherGame::cg}, {"Sh", &PitcherGame::sh}, {"QS", &PitcherGame::qs}};
    for (const auto& [title, field] : marks)
        columns.push_back(markColumn(title, field));
    if (table == LineTable::OfPlayer)
        columns.push_back({QStringLiteral("ERA"),
                           [](const Row& row) { return twoDecimalText(row.runningEra.value_or(Ratio{})); },
                           nullptr, kNumber});
    return columns;
}

std::vector<RowColumn<Validation>> findingColumns() {
    using Row = Validation;
    return {textColumn<Row>("Date", [](const Row& f) { return f.dateString; }),
            {QStringLiteral("Game"), [](const Row& f) { return QString::number(f.game_number); }, nullptr,
             kNumber},
            textColumn<Row>("Name", [](const Row& f) { return f.name; }),
            textColumn<Row>("Type", [](const Row& f) { return f.type; }),
            textColumn<Row>("Message", [](const Row& f) { return f.message; })};
}

// Running averages are computed only for OfPlayer tables. Other tables pass an empty vector, which
// lineRows never indexes.
std::vector<HittingLineRow> hittingLineRows(std::span<const HitterGamePtr> lines, LineTable table,
                                            const LineNames& names) {
    return lineRows<HittingLineRow>(lines, table, names,
                                    table == LineTable::OfPlayer ? runningBattingAverages(lines)
                                                                 : std::vector<Ratio>{});
}

// Running ERAs are computed only for OfPlayer tables. Other tables pass an empty vector, which
// lineRows never indexes.
std::vector<PitchingLineRow> pitchingLineRows(std::span<const PitcherGamePtr> lines, LineTable table,
                                              const LineNames& names) {
    return lineRows<PitchingLineRow>(lines, table, names,
                                     table == LineTable::OfPlayer ? runningEarnedRunAverages(lines)
                                                                  : std::vector<Ratio>{});
}
