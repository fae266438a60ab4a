#pragma once

#include "BoundPredicate.h"
#include "ManagedObject.h"
#include "ValueIndex.h"

#include <memory>
#include <vector>

// The rows of one entity in store order, with the indexes built for it. Deleted rows linger
// until purged, so a delete costs no shifting of the rows after it.
class EntityTable {
public:
    explicit EntityTable(std::shared_ptr<const EntityDescription> entity);

    const std::shared_ptr<const EntityDescription>& entity() const { return m_entity; }
    // Every row, deleted ones included until purged.
    const std::vector<ManagedObjectPtr>& rows() const { return m_rows; }
    qint64 liveCount() const { return qint64(m_rows.size() - m_deletedRows); }

    // Appends a row; its store order must come after every row already here.
    void append(ManagedObjectPtr object);
    // The row with this store order, nullptr when it is not here.
    ManagedObjectPtr find(quint64 storeOrder) const;
    void valueChanged(ManagedObject& object, int attributeIndex, const QVariant& oldValue);
    void rowDeleted(const ManagedObject& object);
    // Forgets deleted rows and the index entries that point at them.
    void purgeDeleted();

    // The live rows the predicate selects (all live rows without one), in store order.
    std::vector<ManagedObjectPtr> select(const BoundPredicate* predicate);
    qint64 count(const BoundPredicate* predicate);

    // Builds now the index of a text attribute when it is not built yet, so no lookup has to build it
    // over every row. Only reads the rows: the indexes of different keys, of one table or several, may
    // be built on different threads at once while nothing else touches the tables.
    void buildIndex(const QString& key);

private:
    // The smallest index bucket that holds every match, nullptr when a scan is needed.
    const std::vector<ManagedObjectPtr>* narrowestCandidates(const BoundPredicate& predicate);
    ValueIndex* indexFor(int attributeIndex);
    template <typename Visit> void forEachMatch(const BoundPredicate* predicate, Visit visit);

    std::shared_ptr<const EntityDescription> m_entity;
    std::vector<ManagedObjectPtr> m_rows;
    size_t m_deletedRows = 0;
    std::vector<std::unique_ptr<ValueIndex>> m_indexes; // by attribute, built at the first lookup
};
