#pragma once

#include "FetchRequest.h"
#include "ManagedObjectModel.h"
#include "StoreError.h"
#include "TableSnapshot.h"
#include "TakenRow.h"

#include <memory>
#include <vector>

// The rows of every entity as a context held them at one moment, its unsaved inserts, changes and
// deletes included. Taking one costs the context's thread the chunks of the rows changed since the
// last snapshot or save, not the store; the rows' values are shared, not copied. Changes made after
// the taking do not reach it. It never changes, so any thread may read it, and it outlives the context.
class ContextSnapshot {
public:
    ContextSnapshot(std::shared_ptr<const ManagedObjectModel> model, std::vector<TableSnapshot> tables,
                    quint64 storeSerial, quint64 changeCount);

    const ManagedObjectModel& model() const { return *m_model; }
    // The context's storeSerial() and changeCount() at the taking.
    quint64 storeSerial() const { return m_storeSerial; }
    quint64 changeCount() const { return m_changeCount; }

    // The entity's live rows in store order; nullptr for an unknown entity.
    const TableSnapshot* table(const QString& entityName) const;
    // What the context's fetch of the request gave at the taking: the rows its predicate selects (all
    // without one), stably sorted by its descriptors, with their values. An unknown entity gives no rows
    // and an error.
    std::vector<TakenRow> fetch(const FetchRequest& request, StoreError* error = nullptr) const;

    // The rows copied in taking this snapshot rather than shared with the snapshot or save before it.
    size_t takenRows() const;

private:
    std::shared_ptr<const ManagedObjectModel> m_model;
    std::vector<TableSnapshot> m_tables; // in the model's entity order
    quint64 m_storeSerial;
    quint64 m_changeCount;
};

using ContextSnapshotPtr = std::shared_ptr<const ContextSnapshot>;
