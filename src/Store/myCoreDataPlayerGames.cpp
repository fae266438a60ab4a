// The games one player's stored lines belong to, so that removing the player can settle those games.
#include "ConsoleLine.h"
#include "LineRows.h"
#include "myCoreData.h"

QSet<QString> myCoreData::RetrievePlayerGameIDsCD(const QString& player_id) {
    startTiming();
    const QString gameKey = QStringLiteral("game_id");
    QSet<QString> gameIDs;
    // Hitting and pitching lines are searched in turn. A failed fetch of one entity is reported
    // and skipped, so the set can hold only the other entity's games.
    for (const QString& entity : {kHittingGameEntity, kPitchingGameEntity}) {
        StoreError error;
        const RowList rows = managedContext->fetch(
            FetchRequest(entity).where(keyEquals(QStringLiteral("player_id"), player_id)), &error);
        if (error.isSet()) {
            printConsoleLine({QStringLiteral("RetrievePlayerGameIDsCD(player_id:)"),
                              QStringLiteral(" Could not fetch ") + errorText(error)});
            continue;
        }
        // Rows without a game_id are skipped. The set merges duplicates, so two lines of one game
        // give a single ID.
        for (const ManagedObjectPtr& row : rows)
            if (row->hasValue(gameKey))
                gameIDs.insert(row->stringValue(gameKey));
    }
    stopTiming(QStringLiteral("RetrievePlayerGameIDsCD"));
    return gameIDs;
}
