/*
 * Maps a stored "Game" row to a Game record and back. Reading always goes through a taken row, so
 * gameFromRow just takes the row and hands it to gameFromTakenRow. ID keys that are absent read as
 * "Undefined", and numeric keys that are absent keep the record's defaults. Writing sets every key
 * the reader looks at.
 */
#include "GameRows.h"

#include "GameDate.h"

namespace {

// ID keys are optional in older stores: an absent one reads as "Undefined".
QString idOrUndefined(const RowValues& row, const QString& key) {
    // Only an absent key becomes kUndefined. A key that is present keeps its stored text as read,
    // even when that text is empty.
    return row.hasValue(key) ? row.stringValue(key) : kUndefined;
}

} // namespace

GamePtr gameFromRow(const ManagedObjectPtr& row) {
    return gameFromTakenRow(takeRow(row));
}

GamePtr gameFromTakenRow(const TakenRow& taken) {
    auto game = std::make_shared<Game>();
    game->row = taken.row;
    const RowValues& r = taken.values;
    game->ID = idOrUndefined(r, QStringLiteral("id"));
    game->seasonID = idOrUndefined(r, QStringLiteral("season_id"));
    game->homeID = idOrUndefined(r, QStringLiteral("home_id"));
    game->visitorID = idOrUndefined(r, QStringLiteral("visitor_id"));
    game->winnerID = idOrUndefined(r, QStringLiteral("winner_id"));
    game->loserID = idOrUndefined(r, QStringLiteral("loser_id"));
    game->wPitcherID = idOrUndefined(r, QStringLiteral("w_pitcher_id"));
    game->lPitcherID = idOrUndefined(r, QStringLiteral("l_pitcher_id"));
    // The program always writes these; a row that lacks one keeps the record's default.
    game->game_number = r.intValue(QStringLiteral("game_number"), game->game_number);
    if (r.hasValue(QStringLiteral("date")))
        game->date = r.dateValue(QStringLiteral("date"));
    // The date text is formatted only after the date is settled. A row without a date still gets
    // the text of the record's default date.
    game->dateString = formatGameDate(game->date);
    game->home_score = r.intValue(QStringLiteral("home_score"), game->home_score);
    game->visitor_score = r.intValue(QStringLiteral("visitor_score"), game->visitor_score);
    game->winner_score = r.intValue(QStringLiteral("winner_score"), game->winner_score);
    game->loser_score = r.intValue(QStringLiteral("loser_score"), game->loser_score);
    return game;
}

// Sets the same fourteen keys gameFromTakenRow reads. Reading the row back gives these values
// again, with the date text re-derived from the date.
void writeGameToRow(const Game& game, ManagedObject& row) {
    row.setValue(QStringLiteral("id"), game.ID);
    row.setValue(QStringLiteral("season_id"), game.seasonID);
    row.setValue(QStringLiteral("game_number"), game.game_number);
    row.setValue(QStringLiteral("date"), game.date);
    row.setValue(QStringLiteral("home_id"), game.homeID);
    row.setValue(QStringLiteral("visitor_id"), game.visitorID);
    row.setValue(QStringLiteral("home_score"), game.home_score);
    row.setValue(QStringLiteral("visitor_score"), game.visitor_score);
    row.setValue(QStringLiteral("winner_id"), game.winnerID);
    row.setValue(QStringLiteral("loser_id"), game.loserID);
    row.setValue(QStringLiteral("winner_score"), game.winner_score);
    row.setValue(QStringLiteral("loser_score"), game.loser_score);
    row.setValue(QStringLiteral("w_pitcher_id"), game.wPitcherID);
    row.setValue(QStringLiteral("l_pitcher_id"), game.lPitcherID);
}
