/*
 * Supplies the cells of one standings table. The constructor builds the column list for its kind
 * through columnsOf; each column is a header, a text function of a Standing row and an alignment.
 * data() handles only a few roles itself and passes everything else to RowTableModel. The name
 * column's tooltip always uses name format 1, whatever the preference. In the wild-card table, a
 * separator row shows no numbers, and the name and GB cells are coloured by the row's marks.
 */
#include "StandingsTableModel.h"

#include "StandingsTexts.h"

#include <QColor>

namespace {

const QColor leaderGreen(0x1e, 0x8e, 0x3e);
const QColor wildCardOrange(0xd9, 0x6c, 0x00);
constexpr Qt::Alignment numberAlignment = Qt::AlignRight | Qt::AlignVCenter;

} // namespace

StandingsTableModel::StandingsTableModel(Kind kind, QObject* parent)
    : RowTableModel<StandingPtr>({}, parent), kind(kind) {
    setColumns(columnsOf(kind));
}

// The Team column captures this, so each data call reads the current teamNameFormat. The column
// order must match nameColumn 0, gamesBackColumn 4 and magicColumn 5. The wild-card table returns
// right after its GB column, so it has five columns and no Magic.
std::vector<RowColumn<StandingPtr>> StandingsTableModel::columnsOf(Kind tableKind) {
    using Column = RowColumn<StandingPtr>;
    std::vector<Column> columns{
        Column{QStringLiteral("Team"),
               [this](const StandingPtr& row) { return standingTeamName(*row, teamNameFormat); },
               {},
               {}},
        Column{QStringLiteral("W"),
               [](const StandingPtr& row) { return QString::number(row->wins); },
               {},
               numberAlignment},
        Column{QStringLiteral("L"),
               [](const StandingPtr& row) { return QString::number(row->losses); },
               {},
               numberAlignment},
        Column{QStringLiteral("Pct"),
               [](const StandingPtr& row) { return standingPctText(*row); },
               {},
               numberAlignment},
    };
    // Only the name column reads from the left; its initializer left the alignment empty.
    columns[nameColumn].alignment = Qt::AlignLeft | Qt::AlignVCenter;
    if (tableKind == Kind::wildCard) {
        columns.push_back(Column{QStringLiteral("GB"),
                                 [](const StandingPtr& row) { return wildCardGamesBackText(*row); },
                                 {},
                                 numberAlignment});
        return columns;
    }
    columns.push_back(Column{QStringLiteral("GB"),
                             [](const StandingPtr& row) { return standingGamesBackText(*row); },
                             {},
                             numberAlignment});
    columns.push_back(Column{QStringLiteral("Magic"),
                             [](const StandingPtr& row) { return row->magic_number; },
                             {},
                             numberAlignment});
    return columns;
}

QVariant StandingsTableModel::data(const QModelIndex& index, int role) const {
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    const Standing& standing = *row(index.row());
    // Format 1 regardless of teamNameFormat, so the tooltip can show a name that the column or the
    // chosen format cuts short.
    if (role == Qt::ToolTipRole && index.column() == nameColumn)
        return standingTeamName(standing, 1);
    // On a separator row the team name stays visible and every number cell is empty.
    if (role == Qt::DisplayRole && kind == Kind::wildCard && index.column() != nameColumn &&
        isWildCardSeparator(standing))
        return QString();
    if (role == Qt::ForegroundRole && kind == Kind::wildCard &&
        (index.column() == nameColumn || index.column() == gamesBackColumn)) {
        // A row with both marks (the separator) takes the wild-card colour, as the later mark wins.
        if (standing.wild_card)
            return wildCardOrange;
        // A row with neither mark, and every row of a division table, gets the base class's
        // foreground.
        if (standing.division_leader)
            return leaderGreen;
    }
    return RowTableModel<StandingPtr>::data(index, role);
}
