#include "myCoreData.h"

#include "ConsoleLine.h"
#include "RowForUpdate.h"
#include "SeasonRows.h"

namespace {

void rebuildLoadedSeasons() {
    loadedSeasons.clear();
    loadedSeasons.reserve(seasonsCD.size());
    for (const auto& row : seasonsCD)
        loadedSeasons.push_back(seasonFromRow(row));
}

bool validSeasonPosition(qsizetype position) {
    return position >= 0 && position < qsizetype(loadedSeasons.size());
}

} // namespace

void myCoreData::RetrieveSeasonsCD() {
    startTiming();
    StoreError error;
    auto rows = managedContext->fetch(FetchRequest(QStringLiteral("Season")).sortedBy(QStringLiteral("name")),
                                      &error);
    if (error.isSet())
        printConsoleLine({QStringLiteral("Could not fetch ") + errorText(error)});
    else
        seasonsCD = std::move(rows);
    rebuildLoadedSeasons();
    stopTiming(QStringLiteral("RetrieveSeasonsCD"));
}

void myCoreData::SaveSeasonCD(const SeasonPtr& season) {
    startTiming();
    auto row = managedContext->insertNewObject(QStringLiteral("Season"));
    writeSeasonToRow(*season, *row);
    season->row = row;
    seasonsCD.push_back(row);
    stopTiming(QStringLiteral("SaveSeasonCD"));
}

void myCoreData::UpdateSeasonCD(qsizetype position) {
    startTiming();
    if (const ManagedObjectPtr row = rowForUpdate(loadedSeasons, seasonsCD, position))
        writeSeasonToRow(*loadedSeasons[position], *row);
    stopTiming(QStringLiteral("UpdateSeasonCD"));
}

// Deleting a season takes its teams, players, lines and games with it. The whole cascade is done in
// the context first and saved once, so the file never holds a season's records without the season.
void myCoreData::DeleteSeasonCD(qsizetype position) {
    startTiming();
    if (!validSeasonPosition(position) || position >= qsizetype(seasonsCD.size())) {
        stopTiming(QStringLiteral("DeleteSeasonCD"));
        return;
    }
    const QString seasonID = loadedSeasons[position]->ID;
    for (const auto& row : seasonsCD) {
        if (row && row->stringValue(QStringLiteral("id")) == seasonID)
            managedContext->deleteObject(row);
    }
    seasonsCD.erase(seasonsCD.begin() + position);
    loadedSeasons.erase(loadedSeasons.begin() + position);
    stopTiming(QStringLiteral("DeleteSeasonCD"));

    DeleteTeamsCD(seasonID);
    DeletePlayersCD(seasonID, QStringLiteral("Season"));
    DeleteGamesCD(seasonID);

    // A failed save is told the way every failed save is, and the deletions stay pending.
    SaveMyDatabase();
}
