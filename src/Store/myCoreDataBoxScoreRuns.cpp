#include "BoxScoreRows.h"
#include "ConsoleLine.h"
#include "myCoreData.h"

#include <algorithm>

namespace {

const QString kBoxScoreRuns = QStringLiteral("BoxScoreRuns");

// Keeps the previous rows when the fetch fails.
void replaceBoxScoreRunsRows(const FetchRequest& request, const QString& operationName) {
    StoreError error;
    auto rows = managedContext->fetch(request, &error);
    if (error.isSet())
        printConsoleLine(
            {operationName, QStringLiteral(" Could not fetch BoxScoreRuns: ") + errorText(error)});
    else
        boxScoreRunsCD = std::move(rows);
}

// The loaded row that belongs to the current runs record: the row it was read from or inserted
// into, else the loaded row holding its ID. Never merely the first loaded row, which may be
// another game's.
ManagedObjectPtr rowOfCurrentBoxScoreRuns() {
    const ManagedObjectPtr& own = currentBoxScoreRuns->row;
    if (own && !own->isDeleted())
        return own;
    const auto byID =
        std::find_if(boxScoreRunsCD.begin(), boxScoreRunsCD.end(), [](const ManagedObjectPtr& row) {
            return row->stringValue(QStringLiteral("id")) == currentBoxScoreRuns->ID;
        });
    return byID == boxScoreRunsCD.end() ? nullptr : *byID;
}

bool isRunsRowOfGame(const ManagedObject& row, const QString& gameID) {
    return row.hasValue(QStringLiteral("boxscore_id")) &&
           row.stringValue(QStringLiteral("boxscore_id")) == gameID;
}

} // namespace

void myCoreData::RetrieveAllBoxScoreRunsCD() {
    startTiming();
    replaceBoxScoreRunsRows(FetchRequest(kBoxScoreRuns), QStringLiteral("RetrieveAllBoxScoreRunsCD()"));
    allBoxScoreRuns.clear();
    allBoxScoreRuns.reserve(boxScoreRunsCD.size());
    for (const ManagedObjectPtr& row : boxScoreRunsCD)
        allBoxScoreRuns.push_back(boxScoreRunsFromRow(row));
    stopTiming(QStringLiteral("RetrieveAllBoxScoreRunsCD"));
}

void myCoreData::RetrieveBoxScoreRunsCD(const QString& boxscore_id) {
    startTiming();
    FetchRequest request(kBoxScoreRuns);
    request.where(keyEquals(QStringLiteral("boxscore_id"), boxscore_id));
    replaceBoxScoreRunsRows(request, QStringLiteral("RetrieveBoxScoreRunsCD(boxscore_id:)"));
    // No row leaves the gameID "Undefined": the page's sign that the game has no runs yet.
    currentBoxScoreRuns = std::make_shared<BoxScoreRuns>();
    currentBoxScoreRuns->gameID = kUndefined;
    for (const ManagedObjectPtr& row : boxScoreRunsCD)
        readBoxScoreRunsFromRow(row, *currentBoxScoreRuns);
    stopTiming(QStringLiteral("RetrieveBoxScoreRunsCD"));
}

void myCoreData::SaveBoxScoreRunsCD(const BoxScoreRunsPtr& runs) {
    startTiming();
    ManagedObjectPtr row = managedContext->insertNewObject(kBoxScoreRuns);
    writeBoxScoreRunsToRow(*runs, *row);
    boxScoreRunsCD.push_back(row);
    runs->row = row;
    stopTiming(QStringLiteral("SaveBoxScoreRunsCD"));
}

void myCoreData::UpdateBoxScoreRunsCD() {
    startTiming();
    if (!boxScoreRunsCD.empty())
        if (const ManagedObjectPtr row = rowOfCurrentBoxScoreRuns())
            writeBoxScoreRunsToRow(*currentBoxScoreRuns, *row);
    stopTiming(QStringLiteral("UpdateBoxScoreRunsCD"));
}

// The game's runs records wherever they are: in the store (found by the game's ID, unsaved ones
// included) and in the loaded lists, which let go of them. One save at the end, only when a row went,
// leaves the file as a save per row would; a failed one is told as every failed save is. A failed
// fetch is told and still takes the loaded ones.
void myCoreData::DeleteBoxScoreRunsCD(const QString& gameID) {
    startTiming();
    FetchRequest request(kBoxScoreRuns);
    request.where(keyEquals(QStringLiteral("boxscore_id"), gameID));
    StoreError error;
    RowList rows = managedContext->fetch(request, &error);
    if (error.isSet())
        printConsoleLine(
            {QStringLiteral("DeleteBoxScoreRunsCD(_:) Could not fetch BoxScoreRuns: ") + errorText(error)});
    for (const ManagedObjectPtr& row : boxScoreRunsCD)
        if (isRunsRowOfGame(*row, gameID) && std::find(rows.begin(), rows.end(), row) == rows.end())
            rows.push_back(row);
    bool deletedAny = false;
    for (const ManagedObjectPtr& row : rows) {
        if (row->isDeleted())
            continue;
        managedContext->deleteObject(row);
        deletedAny = true;
    }
    const auto gone = [&rows](const ManagedObjectPtr& row) {
        return row && std::find(rows.begin(), rows.end(), row) != rows.end();
    };
    std::erase_if(boxScoreRunsCD, gone);
    std::erase_if(allBoxScoreRuns, [&gone](const BoxScoreRunsPtr& runs) { return runs && gone(runs->row); });
    stopTiming(QStringLiteral("DeleteBoxScoreRunsCD"));
    if (deletedAny)
        SaveMyDatabase();
}
