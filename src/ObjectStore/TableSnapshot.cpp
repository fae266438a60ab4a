#include "TableSnapshot.h"

#include "ManagedObjectAccess.h"

#include <algorithm>

namespace {

using RowIterator = std::vector<ManagedObjectPtr>::const_iterator;

RowIterator firstAtOrAfter(const std::vector<ManagedObjectPtr>& rows, quint64 order) {
    return std::lower_bound(rows.begin(), rows.end(), order,
                            [](const ManagedObjectPtr& row, quint64 at) { return row->storeOrder() < at; });
}

} // namespace

const QVariant& TableSnapshot::Row::valueAt(int attributeIndex) const {
    static const QVariant absent;
    return attributeIndex >= 0 && attributeIndex < values.size() ? values[attributeIndex] : absent;
}

TableSnapshot TableSnapshot::whole(const EntityDescription* entity,
                                   const std::vector<ManagedObjectPtr>& rows) {
    TableSnapshot snapshot(entity);
    snapshot.takeRange(rows, 0, nullptr);
    return snapshot;
}

TableSnapshot TableSnapshot::retaken(const std::vector<ManagedObjectPtr>& rows,
                                     std::vector<quint64> changed) const {
    if (m_chunks.empty())
        return whole(m_entity, rows);
    std::sort(changed.begin(), changed.end());
    TableSnapshot snapshot(m_entity);
    auto next = changed.begin();
    for (size_t chunk = 0; chunk < m_chunks.size(); ++chunk) {
        const bool last = chunk + 1 == m_chunks.size();
        const quint64* end = last ? nullptr : &m_firstOrders[chunk + 1];
        // Orders below the first chunk's only come from rows that were never in any chunk.
        const quint64 from = chunk == 0 ? 0 : m_firstOrders[chunk];
        bool touched = false;
        while (next != changed.end() && (!end || *next < *end)) {
            touched = true;
            ++next;
        }
        if (touched)
            snapshot.takeRange(rows, from, end);
        else
            snapshot.shareChunk(*this, chunk);
    }
    return snapshot;
}

void TableSnapshot::shareChunk(const TableSnapshot& other, size_t chunk) {
    m_firstOrders.push_back(other.m_firstOrders[chunk]);
    m_chunks.push_back(other.m_chunks[chunk]);
    m_rowCount += other.m_chunks[chunk]->size();
}

// Takes the live rows from fromOrder up to toOrder (to the end without one) into chunks of about
// ChunkRows: a chunk that grew past twice that, as the last one does with inserts, is cut again.
// The range always keeps at least one chunk, so that its bounds stay for the next save.
void TableSnapshot::takeRange(const std::vector<ManagedObjectPtr>& rows, quint64 fromOrder,
                              const quint64* toOrder) {
    const RowIterator begin = firstAtOrAfter(rows, fromOrder);
    const RowIterator end = toOrder ? firstAtOrAfter(rows, *toOrder) : rows.end();
    const size_t count = size_t(end - begin);
    const size_t pieces = count > 2 * ChunkRows ? count / ChunkRows : 1;
    for (size_t piece = 0; piece < pieces; ++piece) {
        const RowIterator from = begin + ptrdiff_t(count * piece / pieces);
        const RowIterator to = begin + ptrdiff_t(count * (piece + 1) / pieces);
        takeChunk(from, to, piece == 0 ? fromOrder : (*from)->storeOrder());
    }
}

void TableSnapshot::takeChunk(RowIterator from, RowIterator to, quint64 firstOrder) {
    auto chunk = std::make_shared<Chunk>();
    chunk->reserve(size_t(to - from));
    for (RowIterator row = from; row != to; ++row)
        if (!(*row)->isDeleted())
            chunk->push_back({ManagedObjectAccess::fileID(**row), ManagedObjectAccess::values(**row), *row});
    m_rowCount += chunk->size();
    m_takenRows += chunk->size();
    m_firstOrders.push_back(firstOrder);
    m_chunks.push_back(std::move(chunk));
}
