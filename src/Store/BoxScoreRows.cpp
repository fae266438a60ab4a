/*
 * Maps stored BoxScore and BoxScoreRuns rows to their records and back. Each ManagedObjectPtr
 * reader takes the row's values with takeRow and hands them to its TakenRow variant, which does
 * the reading. Every read passes the record's current field as the fallback, so a key the row
 * lacks leaves that field as it was. The writers set every mapped key on the row, under the same
 * keys the readers use.
 */
#include "BoxScoreRows.h"

BoxScorePtr boxScoreFromRow(const ManagedObjectPtr& row) {
    return boxScoreFromTakenRow(takeRow(row));
}

BoxScorePtr boxScoreFromTakenRow(const TakenRow& taken) {
    // A new record draws a fresh ID from the system's random source, which costs more than reading the
    // whole row: records start as copies of one blank record, and only a row without an ID draws one.
    static const BoxScore blank;
    auto boxScore = std::make_shared<BoxScore>(blank);
    boxScore->row = taken.row;
    const RowValues& r = taken.values;
    // hasValue decides: a row holding an "id" keeps it, and newRecordID runs only for a row
    // without one, so reading existing rows draws no fresh IDs.
    boxScore->ID = r.hasValue(QStringLiteral("id")) ? r.stringValue(QStringLiteral("id")) : newRecordID();
    boxScore->seasonID = r.stringValue(QStringLiteral("season_id"), boxScore->seasonID);
    boxScore->gameID = r.stringValue(QStringLiteral("game_id"), boxScore->gameID);
    boxScore->teamID = r.stringValue(QStringLiteral("team_id"), boxScore->teamID);
    boxScore->playerID = r.stringValue(QStringLiteral("player_id"), boxScore->playerID);
    boxScore->position = r.stringValue(QStringLiteral("position"), boxScore->position);
    // The row's key is "order", not "order_number"; writeBoxScoreToRow writes the same key.
    boxScore->order_number = r.intValue(QStringLiteral("order"), boxScore->order_number);
    boxScore->pitcher_flag = r.boolValue(QStringLiteral("pitcher"), boxScore->pitcher_flag);
    boxScore->substitute_flag = r.boolValue(QStringLiteral("substitute"), boxScore->substitute_flag);
    return boxScore;
}

void writeBoxScoreToRow(const BoxScore& boxScore, ManagedObject& row) {
    row.setValue(QStringLiteral("id"), boxScore.ID);
    row.setValue(QStringLiteral("season_id"), boxScore.seasonID);
    row.setValue(QStringLiteral("game_id"), boxScore.gameID);
    row.setValue(QStringLiteral("team_id"), boxScore.teamID);
    row.setValue(QStringLiteral("player_id"), boxScore.playerID);
    row.setValue(QStringLiteral("position"), boxScore.position);
    row.setValue(QStringLiteral("order"), boxScore.order_number);
    row.setValue(QStringLiteral("pitcher"), boxScore.pitcher_flag);
    row.setValue(QStringLiteral("substitute"), boxScore.substitute_flag);
}

void readBoxScoreRunsFromRow(const ManagedObjectPtr& row, BoxScoreRuns& runs) {
    readBoxScoreRunsFromTakenRow(takeRow(row), runs);
}

// runs is not reset first: any field whose key the row lacks keeps what runs already held, which
// may come from an earlier row.
void readBoxScoreRunsFromTakenRow(const TakenRow& taken, BoxScoreRuns& runs) {
    runs.row = taken.row;
    const RowValues& r = taken.values;
    runs.ID = r.stringValue(QStringLiteral("id"), runs.ID);
    runs.seasonID = r.stringValue(QStringLiteral("season_id"), runs.seasonID);
    // The record's gameID is kept under the row's "boxscore_id" key, here and in
    // writeBoxScoreRunsToRow.
    runs.gameID = r.stringValue(QStringLiteral("boxscore_id"), runs.gameID);
    runs.home_runs = r.stringValue(QStringLiteral("home_runs"), runs.home_runs);
    runs.visitor_runs = r.stringValue(QStringLiteral("visitor_runs"), runs.visitor_runs);
    runs.innings = r.intValue(QStringLiteral("innings"), runs.innings);
}

BoxScoreRunsPtr boxScoreRunsFromRow(const ManagedObjectPtr& row) {
    // A fresh record, so keys the row lacks leave BoxScoreRuns' own defaults rather than another
    // row's values.
    auto runs = std::make_shared<BoxScoreRuns>();
    readBoxScoreRunsFromRow(row, *runs);
    return runs;
}

void writeBoxScoreRunsToRow(const BoxScoreRuns& runs, ManagedObject& row) {
    row.setValue(QStringLiteral("id"), runs.ID);
    row.setValue(QStringLiteral("season_id"), runs.seasonID);
    row.setValue(QStringLiteral("boxscore_id"), runs.gameID);
    row.setValue(QStringLiteral("home_runs"), runs.home_runs);
    row.setValue(QStringLiteral("visitor_runs"), runs.visitor_runs);
    row.setValue(QStringLiteral("innings"), runs.innings);
}
