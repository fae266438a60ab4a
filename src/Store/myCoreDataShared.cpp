// Routines that several record kinds share: counting and deleting rows by season or by ID, with the
// entity, timing label and console texts supplied by the kind's own operation.
#include "ConsoleLine.h"
#include "myCoreData.h"

namespace {

// One request per call: the entity's rows whose key equals the value, unsorted.
FetchRequest rowsWhere(const QString& entityName, const QString& key, const QString& value) {
    return FetchRequest(entityName).where(keyEquals(key, value));
}

} // namespace

// Not timed, unlike CountRecordsInSeason. A failed count is reported under the given operation
// name and returns 0.
qint64 myCoreData::CountRecordsWith(const QString& entityName, const QString& key, const QString& value,
                                    const QString& operationName) {
    StoreError error;
    const qint64 count = managedContext->count(rowsWhere(entityName, key, value), &error);
    if (!error.isSet())
        return count;
    printConsoleLine({operationName, QStringLiteral(" Could not fetch ") + errorText(error)});
    return 0;
}

// Timed under the caller's label. A failed count is reported and gives 0.
qint64 myCoreData::CountRecordsInSeason(const QString& season_id, const QString& entityName,
                                        const QString& label, const QString& operationName) {
    startTiming();
    StoreError error;
    qint64 count =
        managedContext->count(rowsWhere(entityName, QStringLiteral("season_id"), season_id), &error);
    if (error.isSet()) {
        printConsoleLine({operationName, QStringLiteral(" Could not fetch ") + errorText(error)});
        count = 0;
    }
    stopTiming(label);
    return count;
}

// Only the first row with this ID is deleted. No match, or a failed fetch, deletes nothing.
void myCoreData::DeleteRecordByID(const QString& id, const QString& entityName, const QString& label) {
    startTiming();
    StoreError error;
    const auto rows = managedContext->fetch(rowsWhere(entityName, QStringLiteral("id"), id), &error);
    if (error.isSet())
        printConsoleLine({QStringLiteral("Could not remove ") + errorText(error)});
    else if (!rows.empty())
        managedContext->deleteObject(rows.front());
    stopTiming(label);
}

bool myCoreData::DeleteOwnRow(const RecordRow& record, const QString& entityName, const QString& label) {
    startTiming();
    const ManagedObjectPtr& row = record.row;
    // All four checks must hold: there is a context, a linked row, the row is not already deleted,
    // and its entity is the one named. A record linked to another entity's row is therefore left
    // alone, and the result says whether the row was deleted.
    const bool deletes = managedContext && row && !row->isDeleted() && row->entity().name() == entityName;
    if (deletes)
        managedContext->deleteObject(row);
    stopTiming(label);
    return deletes;
}

// The caller supplies the whole console text. A failed fetch deletes none of the season's rows.
void myCoreData::DeleteRecordsBySeason(const QString& season_id, const QString& entityName,
                                       const QString& label, const QString& consoleText) {
    startTiming();
    StoreError error;
    const auto rows =
        managedContext->fetch(rowsWhere(entityName, QStringLiteral("season_id"), season_id), &error);
    if (error.isSet()) {
        printConsoleLine({consoleText + errorText(error)});
    } else {
        for (const ManagedObjectPtr& row : rows)
            managedContext->deleteObject(row);
    }
    stopTiming(label);
}
