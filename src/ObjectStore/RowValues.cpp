/*
 * Reads a row's values by attribute index, and takes rows with their values in the given order.
 */
#include "RowValues.h"

#include "ManagedObjectAccess.h"
#include "TakenRow.h"

RowValues::RowValues(const ManagedObject& row)
    : m_entity(&row.entity()), m_values(ManagedObjectAccess::values(row)) {}

const QVariant& RowValues::valueAt(int attributeIndex) const {
    // An index outside the list, such as -1 for an unknown key, gets this invalid value, which
    // outlives the call.
    static const QVariant absent;
    if (attributeIndex < 0 || attributeIndex >= m_values.size())
        return absent;
    return m_values[attributeIndex];
}

std::vector<TakenRow> takeRows(const std::vector<ManagedObjectPtr>& rows) {
    std::vector<TakenRow> taken;
    taken.reserve(rows.size());
    for (const ManagedObjectPtr& row : rows)
        taken.push_back(takeRow(row));
    return taken;
}
