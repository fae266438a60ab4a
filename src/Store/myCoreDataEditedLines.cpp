#include "ConsoleLine.h"
#include "myCoreData.h"

namespace {

const QString kOperation =
    QStringLiteral("MoveBoxScoreRowsCD(player_id:from_game_id:to_game_id:pitcher_flag:)");

// The player's box-score rows of one kind in one game; nullopt when the fetch failed (it is told).
std::optional<RowList> playerRowsOfGame(const QString& player_id, const QString& game_id,
                                        qint64 pitcher_flag) {
    StoreError error;
    RowList rows = managedContext->fetch(FetchRequest(QStringLiteral("BoxScore"))
                                             .where(keyEquals(QStringLiteral("game_id"), game_id) &&
                                                    keyEquals(QStringLiteral("player_id"), player_id) &&
                                                    keyEquals(QStringLiteral("pitcher"), pitcher_flag)),
                                         &error);
    if (!error.isSet())
        return rows;
    printConsoleLine({kOperation, QStringLiteral(" Could not fetch BoxScores: ") + errorText(error)});
    return std::nullopt;
}

} // namespace

bool myCoreData::MoveBoxScoreRowsCD(const QString& player_id, const QString& from_game_id,
                                    const QString& to_game_id, qint64 pitcher_flag) {
    startTiming();
    const auto leaving = playerRowsOfGame(player_id, from_game_id, pitcher_flag);
    const auto there = playerRowsOfGame(player_id, to_game_id, pitcher_flag);
    // Unless both are known, nothing moves: a row must not end up twice in one game.
    const bool moves = leaving && there && !leaving->empty();
    if (moves) {
        for (const ManagedObjectPtr& row : *leaving) {
            if (there->empty())
                row->setValue(QStringLiteral("game_id"), to_game_id);
            else
                managedContext->deleteObject(row);
        }
    }
    stopTiming(QStringLiteral("MoveBoxScoreRowsCD"));
    return moves;
}

void myCoreData::DeleteGameLineRowCD(const ManagedObjectPtr& row) {
    if (row)
        managedContext->deleteObject(row);
}
