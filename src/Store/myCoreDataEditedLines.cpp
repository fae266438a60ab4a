#include "ConsoleLine.h"
#include "myCoreData.h"

#include <QHash>
#include <algorithm>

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

// The number after the highest of one team's rows of one kind in a game (1 when it has none), so a row
// that joins the game stands last in that order rather than sharing a number; nullopt when the fetch
// failed (it is told).
std::optional<qint64> nextOrderInGame(const QString& game_id, const QString& team_id, qint64 pitcher_flag) {
    StoreError error;
    const RowList rows = managedContext->fetch(FetchRequest(QStringLiteral("BoxScore"))
                                                   .where(keyEquals(QStringLiteral("game_id"), game_id) &&
                                                          keyEquals(QStringLiteral("team_id"), team_id) &&
                                                          keyEquals(QStringLiteral("pitcher"), pitcher_flag)),
                                               &error);
    if (error.isSet()) {
        printConsoleLine({kOperation, QStringLiteral(" Could not fetch BoxScores: ") + errorText(error)});
        return std::nullopt;
    }
    qint64 highest = 0;
    for (const ManagedObjectPtr& row : rows)
        highest = std::max(highest, row->intValue(QStringLiteral("order")));
    return highest + 1;
}

// The order number each leaving row takes in its new game, in the order of the rows; nullopt when one
// cannot be known.
std::optional<std::vector<qint64>> ordersInNewGame(const RowList& leaving, const QString& to_game_id,
                                                   qint64 pitcher_flag) {
    std::vector<qint64> orders;
    QHash<QString, qint64> nextByTeam;
    for (const ManagedObjectPtr& row : leaving) {
        const QString team_id = row->stringValue(QStringLiteral("team_id"));
        if (!nextByTeam.contains(team_id)) {
            const auto next = nextOrderInGame(to_game_id, team_id, pitcher_flag);
            if (!next)
                return std::nullopt;
            nextByTeam.insert(team_id, *next);
        }
        orders.push_back(nextByTeam[team_id]++);
    }
    return orders;
}

} // namespace

bool myCoreData::MoveBoxScoreRowsCD(const QString& player_id, const QString& from_game_id,
                                    const QString& to_game_id, qint64 pitcher_flag) {
    startTiming();
    const auto leaving = playerRowsOfGame(player_id, from_game_id, pitcher_flag);
    const auto there = playerRowsOfGame(player_id, to_game_id, pitcher_flag);
    // Unless both are known, nothing moves: a row must not end up twice in one game.
    bool moves = leaving && there && !leaving->empty();
    if (moves && there->empty()) {
        const auto orders = ordersInNewGame(*leaving, to_game_id, pitcher_flag);
        moves = orders.has_value();
        for (size_t i = 0; moves && i < leaving->size(); ++i) {
            (*leaving)[i]->setValue(QStringLiteral("game_id"), to_game_id);
            (*leaving)[i]->setValue(QStringLiteral("order"), (*orders)[i]);
        }
    } else if (moves) {
        for (const ManagedObjectPtr& row : *leaving)
            managedContext->deleteObject(row);
    }
    stopTiming(QStringLiteral("MoveBoxScoreRowsCD"));
    return moves;
}

void myCoreData::DeleteGameLineRowCD(const ManagedObjectPtr& row) {
    if (row)
        managedContext->deleteObject(row);
}
