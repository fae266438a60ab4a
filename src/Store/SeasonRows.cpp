/*
 * Reads a Season from its stored row and writes back every key. Names and IDs fall back to the
 * record's defaults when absent. The numbers take whatever intValue gives, and schedule_filename
 * is read only when stored as text.
 */
#include "SeasonRows.h"

SeasonPtr seasonFromRow(const ManagedObjectPtr& row) {
    return seasonFromTakenRow(takeRow(row));
}

SeasonPtr seasonFromTakenRow(const TakenRow& taken) {
    auto season = std::make_shared<Season>();
    season->row = taken.row;
    const RowValues& row = taken.values;
    // The record's own default is the fallback, so an absent name keeps it.
    season->name = row.stringValue(QStringLiteral("name"), season->name);
    // No fallback here: an absent number takes whatever intValue returns, not the record's
    // default.
    season->AL = row.intValue(QStringLiteral("al"));
    season->NL = row.intValue(QStringLiteral("nl"));
    season->Negro = row.intValue(QStringLiteral("negro"));
    season->east = row.intValue(QStringLiteral("east"));
    season->west = row.intValue(QStringLiteral("west"));
    season->central = row.intValue(QStringLiteral("central"));
    season->games_in_season = row.intValue(QStringLiteral("games_in_season"));
    season->teams_in_wild_card = row.intValue(QStringLiteral("teams_in_wild_card"));
    season->wild_card = row.intValue(QStringLiteral("wild_card"));
    // A value of another type leaves the default filename in place.
    if (row.hasStringValue(QStringLiteral("schedule_filename")))
        season->schedule_filename = row.stringValue(QStringLiteral("schedule_filename"));
    season->ID = row.stringValue(QStringLiteral("id"), season->ID);
    return season;
}

void writeSeasonToRow(const Season& season, ManagedObject& row) {
    row.setValue(QStringLiteral("name"), season.name);
    row.setValue(QStringLiteral("al"), season.AL);
    row.setValue(QStringLiteral("nl"), season.NL);
    row.setValue(QStringLiteral("negro"), season.Negro);
    row.setValue(QStringLiteral("east"), season.east);
    row.setValue(QStringLiteral("west"), season.west);
    row.setValue(QStringLiteral("central"), season.central);
    row.setValue(QStringLiteral("games_in_season"), season.games_in_season);
    row.setValue(QStringLiteral("teams_in_wild_card"), season.teams_in_wild_card);
    row.setValue(QStringLiteral("wild_card"), season.wild_card);
    // Written unconditionally, so the default is stored even when the row never held text here.
    row.setValue(QStringLiteral("schedule_filename"), season.schedule_filename);
    row.setValue(QStringLiteral("id"), season.ID);
}
