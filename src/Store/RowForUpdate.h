#pragma once

#include "AppState.h"

#include <algorithm>
#include <memory>
#include <vector>

// The row an update at `position` writes into: the record's own row. A record that was never stored
// may take the row at that position of the row list (and keeps it from then on), but only when no
// other loaded record owns it and it holds no other record's ID, so a position can never send a
// record into another record's row. Null when there is none.
template <class Record>
ManagedObjectPtr rowForUpdate(const std::vector<std::shared_ptr<Record>>& records, const RowList& rows,
                              qsizetype position) {
    if (position < 0 || position >= static_cast<qsizetype>(records.size()) || !records[position])
        return nullptr;
    const auto& record = records[position];
    if (record->row)
        return record->row;
    if (position >= static_cast<qsizetype>(rows.size()) || !rows[position])
        return nullptr;
    const ManagedObjectPtr& candidate = rows[position];
    const bool owned = std::any_of(records.begin(), records.end(),
                                   [&](const auto& other) { return other && other->row == candidate; });
    const QString id = QStringLiteral("id");
    const bool holdsAnotherID = candidate->hasValue(id) && candidate->stringValue(id) != record->ID;
    if (owned || holdsAnotherID)
        return nullptr;
    record->row = candidate;
    return candidate;
}

// The row an update of a line writes into, or null when there is none or it was deleted: a deleted row
// ignores writes, so writing it would only seem to succeed.
template <class Record>
ManagedObjectPtr writableLineRow(const std::vector<std::shared_ptr<Record>>& records, const RowList& rows,
                                 qsizetype position) {
    ManagedObjectPtr row = rowForUpdate(records, rows, position);
    return row && !row->isDeleted() ? row : nullptr;
}
