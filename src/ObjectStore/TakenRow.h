#pragma once

#include "ManagedObject.h"
#include "RowValues.h"

#include <vector>

// A row and its values as they stood when taken on the main thread. A worker builds records from the
// values; the row itself is only for the main thread to write back into later.
struct TakenRow {
    ManagedObjectPtr row;
    RowValues values;
};

// Main thread: the rows with their values now, costing a shared reference each.
std::vector<TakenRow> takeRows(const std::vector<ManagedObjectPtr>& rows);
inline TakenRow takeRow(const ManagedObjectPtr& row) {
    return {row, RowValues(*row)};
}
