/*
 * Builds Player records from stored "Player" rows and writes them back. Each record is labelled
 * with its team's abbreviation and league from a TeamsByID lookup, which firstTeamByID builds once
 * per retrieval so that many players share it. Reading keeps a record's defaults for keys the row
 * lacks, and writing stores empty text in place of a null one. playerRowForUpdate hands
 * loadedPlayers and playersCD to rowForUpdate.
 */
#include "PlayerRows.h"

#include "RowForUpdate.h"

#include <algorithm>

namespace {

const QString kUnknownTeamAbbr = QStringLiteral("XXX");
const QString kUnknownLeague = QStringLiteral("XX");

// A key the row lacks leaves the field's default untouched.
void readText(const RowValues& row, const QString& key, QString& field) {
    if (row.hasValue(key))
        field = row.stringValue(key);
}

void readInteger(const RowValues& row, const QString& key, qint64& field) {
    if (row.hasValue(key))
        field = row.intValue(key);
}

// A stored text must be present even when empty: a null text would leave the key without value.
QVariant storedText(const QString& text) {
    // For example, a default-constructed QString is stored as "" rather than as a null variant.
    return text.isNull() ? QVariant(QStringLiteral("")) : QVariant(text);
}

// An ID missing from the lookup, or mapped to a null team, gives "XXX" and "XX". The league is
// capitalised, so "al" becomes "AL".
void labelWithTeam(Player& player, const TeamsByID& teams) {
    const auto found = teams.constFind(player.teamID);
    if (found == teams.cend() || !found.value()) {
        player.teamAbbr = kUnknownTeamAbbr;
        player.league = kUnknownLeague;
        return;
    }
    player.teamAbbr = found.value()->abbr;
    player.league = found.value()->league.toUpper();
}

} // namespace

TeamsByID firstLoadedTeamByID() {
    return firstTeamByID(loadedTeams);
}

// The first team of an ID wins: later teams with that ID are skipped, as are null entries.
TeamsByID firstTeamByID(const std::vector<TeamPtr>& records) {
    TeamsByID teams;
    teams.reserve(static_cast<qsizetype>(records.size()));
    for (const TeamPtr& team : records) {
        if (team && !teams.contains(team->ID))
            teams.insert(team->ID, team);
    }
    return teams;
}

PlayerPtr playerFromRow(const ManagedObjectPtr& row, const TeamsByID& teams) {
    if (row)
        return playerFromTakenRow(takeRow(row), teams);
    auto player = std::make_shared<Player>();
    labelWithTeam(*player, teams);
    return player;
}

PlayerPtr playerFromTakenRow(const TakenRow& taken, const TeamsByID& teams) {
    auto player = std::make_shared<Player>();
    // Set before reading, so the record keeps its row even when every key is absent.
    player->row = taken.row;
    const RowValues& row = taken.values;
    readText(row, QStringLiteral("last_name"), player->lastName);
    readText(row, QStringLiteral("first_name"), player->firstName);
    readInteger(row, QStringLiteral("pitcher"), player->pitcher);
    readInteger(row, QStringLiteral("active"), player->active);
    readText(row, QStringLiteral("id"), player->ID);
    readText(row, QStringLiteral("team_id"), player->teamID);
    readText(row, QStringLiteral("season_id"), player->seasonID);
    labelWithTeam(*player, teams);
    return player;
}

PlayerPtr playerFromRow(const ManagedObjectPtr& row) {
    return playerFromRow(row, firstLoadedTeamByID());
}

void writePlayerToRow(const Player& player, ManagedObject& row) {
    row.setValue(QStringLiteral("first_name"), storedText(player.firstName));
    row.setValue(QStringLiteral("last_name"), storedText(player.lastName));
    // The numbers are written as they stand; only the texts go through storedText.
    row.setValue(QStringLiteral("pitcher"), player.pitcher);
    row.setValue(QStringLiteral("active"), player.active);
    row.setValue(QStringLiteral("team_id"), storedText(player.teamID));
    row.setValue(QStringLiteral("season_id"), storedText(player.seasonID));
    row.setValue(QStringLiteral("id"), storedText(player.ID));
}

ManagedObjectPtr playerRowForUpdate(qsizetype position) {
    return rowForUpdate(loadedPlayers, playersCD, position);
}
