/*
 * Comparators for the Seasons page's tables. Columns 1 to 6 map to a season flag or to a team's
 * league or division value, and any other column orders by name or city. A flagged season goes
 * before an unflagged one, and a team goes before another only when it has the column's value and
 * the other lacks it.
 */
#include "SeasonsTableOrder.h"

namespace {

qint64 seasonFlag(const Season& season, int column) {
    switch (column) {
    case 1:
        return season.AL;
    case 2:
        return season.NL;
    case 3:
        return season.Negro;
    case 4:
        return season.east;
    case 5:
        return season.central;
    case 6:
        return season.west;
    default:
        return 0;
    }
}

bool isFlagColumn(int column) {
    return column >= 1 && column <= 6;
}

// The league or division value a team column puts first, and whether it reads the league.
struct TeamColumnValue {
    QString value;
    bool league = true;
};

TeamColumnValue teamColumnValue(int column) {
    switch (column) {
    case 1:
        return {QStringLiteral("al"), true};
    case 2:
        return {QStringLiteral("nl"), true};
    case 3:
        return {QStringLiteral("negro"), true};
    case 4:
        return {QStringLiteral("east"), false};
    case 5:
        return {QStringLiteral("central"), false};
    default:
        // Only column 6 reaches this, since teamGoesBefore calls it just for flag columns.
        return {QStringLiteral("west"), false};
    }
}

bool hasColumnValue(const Team& team, const TeamColumnValue& wanted) {
    return (wanted.league ? team.league : team.division) == wanted.value;
}

} // namespace

bool seasonGoesBefore(const Season& a, const Season& b, int column) {
    // Larger flag first: with a's flag 1 and b's 0, 0 < 1 puts a before b.
    if (isFlagColumn(column))
        return seasonFlag(b, column) < seasonFlag(a, column);
    return a.name < b.name;
}

bool teamGoesBefore(const Team& a, const Team& b, int column) {
    if (!isFlagColumn(column))
        return a.city < b.city;
    const TeamColumnValue wanted = teamColumnValue(column);
    // Two teams that both have, or both lack, the value are equivalent, so the sort leaves their
    // order unsettled.
    return hasColumnValue(a, wanted) && !hasColumnValue(b, wanted);
}
