/*
 * Serves fetches from a snapshot's frozen tables: a fetch finds the entity's table, binds the
 * predicate to that entity, copies out the matching rows with their values, then sorts them.
 */
#include "ContextSnapshot.h"

#include "BoundPredicate.h"
#include "RowSorter.h"

#include <optional>

ContextSnapshot::ContextSnapshot(std::shared_ptr<const ManagedObjectModel> model,
                                 std::vector<TableSnapshot> tables, quint64 storeSerial, quint64 changeCount)
    : m_model(std::move(model)), m_tables(std::move(tables)), m_storeSerial(storeSerial),
      m_changeCount(changeCount) {}

const TableSnapshot* ContextSnapshot::table(const QString& entityName) const {
    const EntityDescription* entity = m_model->entity(entityName);
    // Tables are matched by the model's EntityDescription pointer, not by name; an unknown name
    // gives a null entity and so no table.
    for (const TableSnapshot& table : m_tables)
        if (entity && table.entity() == entity)
            return &table;
    return nullptr;
}

std::vector<TakenRow> ContextSnapshot::fetch(const FetchRequest& request, StoreError* error) const {
    if (error)
        *error = StoreError();
    const TableSnapshot* taken = table(request.entityName);
    if (!taken) {
        if (error)
            *error = StoreError::make(StoreErrorCode::UnknownEntity,
                                      QStringLiteral("The fetch names no known entity."),
                                      {{QStringLiteral("entity"), request.entityName}});
        return {};
    }
    const EntityDescription& entity = *taken->entity();
    std::optional<BoundPredicate> predicate;
    if (request.predicate)
        predicate.emplace(*request.predicate, entity);
    std::vector<TakenRow> rows;
    if (!predicate)
        rows.reserve(taken->rowCount());
    taken->forEachRow([&](const TableSnapshot::Row& row) {
        if (!predicate || predicate->matches(row))
            rows.push_back(takeRow(row, entity));
    });
    sortRows(&rows, request.sortDescriptors, entity);
    return rows;
}

// Sums over all entity tables.
size_t ContextSnapshot::takenRows() const {
    size_t taken = 0;
    for (const TableSnapshot& table : m_tables)
        taken += table.takenRows();
    return taken;
}
