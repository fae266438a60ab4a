#pragma once

#include "HitterGame.h"
#include "PitcherGame.h"
#include "Player.h"
#include "RowTableModel.h"
#include "StatRates.h"
#include "Team.h"
#include "Validation.h"

#include <optional>
#include <span>
#include <vector>

// The rows of the Edit Games page's tables and their columns, described once. A line's row carries the
// texts the page looks up for it and, in a player's table, the running rate through that row, computed
// from the list when the list is shown (never while the cells are drawn).

struct HittingLineRow {
    HitterGamePtr line;
    QString opponent;
    QString player;
    std::optional<Ratio> runningAverage; // a player's table only
};

struct PitchingLineRow {
    PitcherGamePtr line;
    QString opponent;
    QString player;
    std::optional<Ratio> runningEra; // a player's table only
};

using HittingLineModel = RowTableModel<HittingLineRow>;
using PitchingLineModel = RowTableModel<PitchingLineRow>;
// The findings' texts are long beside the line tables: a cell too narrow for its text shows it whole in
// its tooltip.
class FindingModel : public RowTableModel<Validation> {
public:
    using RowTableModel::RowTableModel;
    QVariant data(const QModelIndex& index, int role) const override {
        return RowTableModel::data(index, role == Qt::ToolTipRole ? int(Qt::DisplayRole) : role);
    }
};

// A player's table shows the running rate; a table of a game number or date shows whose line it is.
enum class LineTable { OfPlayer, OfNumberOrDate };

std::vector<RowColumn<HittingLineRow>> hittingLineColumns(LineTable table);
std::vector<RowColumn<PitchingLineRow>> pitchingLineColumns(LineTable table);
std::vector<RowColumn<Validation>> findingColumns();

// The teams and players a page loaded for its season: the names of its lines come from these, never
// from lists another page may have replaced.
struct LineNames {
    const std::vector<TeamPtr>& teams;
    const std::vector<PlayerPtr>& players;
};

// Rows for the lines in the list's order, named from `names`.
std::vector<HittingLineRow> hittingLineRows(std::span<const HitterGamePtr> lines, LineTable table,
                                            const LineNames& names);
std::vector<PitchingLineRow> pitchingLineRows(std::span<const PitcherGamePtr> lines, LineTable table,
                                              const LineNames& names);

// The text of a line's opponent: "None Selected" when none is set, else the city and name of the team
// of `teams` with that ID ("Not Found" when none has it).
QString opponentText(const std::vector<TeamPtr>& teams, const QString& opponentID);
