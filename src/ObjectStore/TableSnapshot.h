#pragma once

#include "ManagedObject.h"

#include <QList>
#include <QVariant>
#include <memory>
#include <vector>

// The live rows of one entity as a save or a snapshot of the context took them, in chunks of
// neighbours in store order. The next taking takes again only the chunks that hold a row changed,
// inserted or deleted since, and shares the others with this one: its cost follows the changes, not
// the table. Once taken it never changes, so any thread may read it.
class TableSnapshot {
public:
    // One live row: its file id (0 until first saved) and its values, shared with the row until the
    // row changes.
    struct Row {
        qint64 fileID;
        QList<QVariant> values;
        // The row itself, for the context's thread to write into later; never read on another thread.
        ManagedObjectPtr row;

        // Absent when out of range.
        const QVariant& valueAt(int attributeIndex) const;
    };
    using Chunk = std::vector<Row>;

    // About this many rows go into a chunk.
    static constexpr size_t ChunkRows = 1024;

    explicit TableSnapshot(const EntityDescription* entity = nullptr) : m_entity(entity) {}

    // Every live row of rows (in store order, as the table holds them).
    static TableSnapshot whole(const EntityDescription* entity, const std::vector<ManagedObjectPtr>& rows);
    // This snapshot with the chunks that cover the store orders in changed taken again from rows, the
    // others shared. Every row changed since this snapshot was taken must be named, deleted rows included.
    TableSnapshot retaken(const std::vector<ManagedObjectPtr>& rows, std::vector<quint64> changed) const;

    const EntityDescription* entity() const { return m_entity; }
    const std::vector<std::shared_ptr<const Chunk>>& chunks() const { return m_chunks; }
    size_t rowCount() const { return m_rowCount; }
    // The rows copied in taking this snapshot, rather than shared with the one it was retaken from.
    size_t takenRows() const { return m_takenRows; }

    // Calls visit(row) for every row, in store order.
    template <typename Visit> void forEachRow(Visit visit) const {
        for (const std::shared_ptr<const Chunk>& chunk : m_chunks)
            for (const Row& row : *chunk)
                visit(row);
    }

private:
    void takeChunk(std::vector<ManagedObjectPtr>::const_iterator from,
                   std::vector<ManagedObjectPtr>::const_iterator to, quint64 firstOrder);
    void takeRange(const std::vector<ManagedObjectPtr>& rows, quint64 fromOrder, const quint64* toOrder);
    void shareChunk(const TableSnapshot& other, size_t chunk);

    const EntityDescription* m_entity;
    // Chunk i holds the live rows whose store order is at least m_firstOrders[i] and below the
    // next chunk's; the last chunk holds every row from its first order on.
    std::vector<quint64> m_firstOrders;
    std::vector<std::shared_ptr<const Chunk>> m_chunks;
    size_t m_rowCount = 0;
    size_t m_takenRows = 0;
};
