#pragma once

#include "ManagedObject.h"
#include "RowValues.h"
#include "TableSnapshot.h"

#include <vector>

// A row and its values as they stood when taken on the main thread, or as a snapshot holds them. A
// worker builds records from the values; the row itself is only for the main thread to write back
// into later.
struct TakenRow {
    ManagedObjectPtr row;
    RowValues values;
};

// Main thread: the rows with their values now, costing a shared reference each.
std::vector<TakenRow> takeRows(const std::vector<ManagedObjectPtr>& rows);
inline TakenRow takeRow(const ManagedObjectPtr& row) {
    return {row, RowValues(*row)};
}
// Any thread: a row of a snapshot of the entity, with the values the snapshot holds.
inline TakenRow takeRow(const TableSnapshot::Row& row, const EntityDescription& entity) {
    return {row.row, RowValues(entity, row.values)};
}
