/*
 * Converts between Team records and stored "Team" rows. Reads fill only the keys a row holds, and
 * writes set all eight keys. Reading a live row first takes it, then follows the same path that
 * taken rows follow on workers. Updates find the row to write through rowForUpdate over
 * loadedTeams and teamsCD.
 */
#include "TeamRows.h"

#include "RowForUpdate.h"

#include <algorithm>

namespace {

void readText(const RowValues& row, const QString& key, QString& field) {
    // A key without a value leaves the field as it was, so a new Team keeps its defaults for the
    // keys the row lacks.
    if (row.hasValue(key))
        field = row.stringValue(key);
}

// A stored text must be present even when empty: a null text would leave the key without value.
QVariant storedText(const QString& text) {
    // A null QString becomes an empty one, so the key gets a value and a later read sets the field
    // to empty rather than leaving its default.
    return text.isNull() ? QVariant(QStringLiteral("")) : QVariant(text);
}

} // namespace

TeamPtr teamFromRow(const ManagedObjectPtr& row) {
    // A null row gives a default Team that remembers no row, never a null pointer.
    if (!row)
        return std::make_shared<Team>();
    return teamFromTakenRow(takeRow(row));
}

TeamPtr teamFromTakenRow(const TakenRow& taken) {
    auto team = std::make_shared<Team>();
    team->row = taken.row;
    const RowValues& row = taken.values;
    readText(row, QStringLiteral("city"), team->city);
    readText(row, QStringLiteral("name"), team->name);
    readText(row, QStringLiteral("league"), team->league);
    readText(row, QStringLiteral("division"), team->division);
    readText(row, QStringLiteral("id"), team->ID);
    readText(row, QStringLiteral("season_id"), team->seasonID);
    readText(row, QStringLiteral("abbr"), team->abbr);
    readText(row, QStringLiteral("stadium"), team->stadium);
    return team;
}

// Writes only the row's values; nothing is saved here.
void writeTeamToRow(const Team& team, ManagedObject& row) {
    row.setValue(QStringLiteral("city"), storedText(team.city));
    row.setValue(QStringLiteral("name"), storedText(team.name));
    row.setValue(QStringLiteral("abbr"), storedText(team.abbr));
    row.setValue(QStringLiteral("stadium"), storedText(team.stadium));
    row.setValue(QStringLiteral("league"), storedText(team.league));
    row.setValue(QStringLiteral("division"), storedText(team.division));
    row.setValue(QStringLiteral("season_id"), storedText(team.seasonID));
    row.setValue(QStringLiteral("id"), storedText(team.ID));
}

ManagedObjectPtr teamRowForUpdate(qsizetype position) {
    return rowForUpdate(loadedTeams, teamsCD, position);
}
