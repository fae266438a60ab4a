/*
 * Holds one entity's rows in store order, with value indexes over text attributes built on first
 * use. Deleted rows stay in place, flagged, until a purge; indexes learn of edits through
 * valueChanged and rowDeleted, which mark old texts stale. Selecting and counting scan the
 * smallest index bucket among a predicate's required text equalities, or every row without one,
 * and re-test each candidate against the full predicate.
 */
#include "EntityTable.h"

#include <algorithm>

namespace {

// Only QString values are indexed; any other type gives null.
const QString* heldText(const QVariant& value) {
    return value.metaType().id() == QMetaType::QString ? static_cast<const QString*>(value.constData())
                                                       : nullptr;
}

} // namespace

EntityTable::EntityTable(std::shared_ptr<const EntityDescription> entity)
    : m_entity(std::move(entity)), m_indexes(m_entity->attributes().size()) {}

void EntityTable::append(ManagedObjectPtr object) {
    // Only indexes already built receive the new row.
    for (const std::unique_ptr<ValueIndex>& index : m_indexes)
        if (index)
            if (const QString* text = heldText(object->valueAt(index->attributeIndex())))
                index->add(object, *text);
    // find's binary search relies on rows being appended in increasing storeOrder.
    m_rows.push_back(std::move(object));
}

ManagedObjectPtr EntityTable::find(quint64 storeOrder) const {
    const auto at = std::lower_bound(
        m_rows.begin(), m_rows.end(), storeOrder,
        [](const ManagedObjectPtr& row, quint64 order) { return row->storeOrder() < order; });
    return at != m_rows.end() && (*at)->storeOrder() == storeOrder ? *at : nullptr;
}

void EntityTable::valueChanged(ManagedObject& object, int attributeIndex, const QVariant& oldValue) {
    ValueIndex* index = m_indexes[size_t(attributeIndex)].get();
    if (!index)
        return;
    // The old text is marked stale rather than removed; forEachMatch re-tests candidates, so a
    // stale entry never yields a wrong match.
    if (const QString* old = heldText(oldValue))
        index->markStale(*old);
    if (const QString* now = heldText(object.valueAt(attributeIndex)))
        if (ManagedObjectPtr row = find(object.storeOrder()))
            index->add(row, *now);
}

void EntityTable::rowDeleted(const ManagedObject& object) {
    ++m_deletedRows;
    for (const std::unique_ptr<ValueIndex>& index : m_indexes)
        if (index)
            if (const QString* text = heldText(object.valueAt(index->attributeIndex())))
                index->markStale(*text);
    // Purges once more than 1024 rows are deleted and they exceed half the table; e.g. 2000 rows
    // purge at the 1025th deletion, 4000 rows only after the 2000th.
    if (m_deletedRows > 1024 && m_deletedRows * 2 > m_rows.size())
        purgeDeleted();
}

void EntityTable::purgeDeleted() {
    // Indexes are purged even when no rows are deleted, dropping entries left stale by edits.
    for (const std::unique_ptr<ValueIndex>& index : m_indexes)
        if (index)
            index->purge();
    if (m_deletedRows == 0)
        return;
    std::erase_if(m_rows, [](const ManagedObjectPtr& row) { return row->isDeleted(); });
    m_deletedRows = 0;
}

ValueIndex* EntityTable::indexFor(int attributeIndex) {
    // Only String attributes are indexed; callers then scan rows instead.
    if (m_entity->attributes()[size_t(attributeIndex)].type != AttributeType::String)
        return nullptr;
    std::unique_ptr<ValueIndex>& index = m_indexes[size_t(attributeIndex)];
    if (!index) {
        index = std::make_unique<ValueIndex>(attributeIndex);
        // A new index starts from the current live rows.
        for (const ManagedObjectPtr& row : m_rows)
            if (!row->isDeleted())
                if (const QString* text = heldText(row->valueAt(attributeIndex)))
                    index->add(row, *text);
    }
    return index.get();
}

void EntityTable::buildIndex(const QString& key) {
    const int attributeIndex = m_entity->indexOf(key);
    // An unknown key builds nothing.
    if (attributeIndex >= 0)
        indexFor(attributeIndex);
}

const std::vector<ManagedObjectPtr>* EntityTable::narrowestCandidates(const BoundPredicate& predicate) {
    // A shared empty list stands for a result that is known to be empty.
    static const std::vector<ManagedObjectPtr> none;
    const std::vector<ManagedObjectPtr>* narrowest = nullptr;
    for (const BoundPredicate::Equality& equality : predicate.requiredEqualities()) {
        const QString* text = heldText(*equality.value);
        ValueIndex* index = text ? indexFor(equality.attributeIndex) : nullptr;
        if (!index)
            continue;
        const std::vector<ManagedObjectPtr>* bucket = index->candidates(*text);
        // A null bucket is taken as no row holding that text, so the predicate cannot match and
        // the scan is skipped.
        if (!bucket)
            return &none;
        if (!narrowest || bucket->size() < narrowest->size())
            narrowest = bucket;
    }
    // Null when no required equality had a usable index: the caller scans every row.
    return narrowest;
}

template <typename Visit> void EntityTable::forEachMatch(const BoundPredicate* predicate, Visit visit) {
    const std::vector<ManagedObjectPtr>* candidates = predicate ? narrowestCandidates(*predicate) : nullptr;
    for (const ManagedObjectPtr& row : candidates ? *candidates : m_rows)
        if (!row->isDeleted() && (!predicate || predicate->matches(*row)))
            visit(row);
}

std::vector<ManagedObjectPtr> EntityTable::select(const BoundPredicate* predicate) {
    std::vector<ManagedObjectPtr> matches;
    // Reserves for all live rows only when every one will match.
    if (!predicate)
        matches.reserve(size_t(liveCount()));
    forEachMatch(predicate, [&](const ManagedObjectPtr& row) { matches.push_back(row); });
    return matches;
}

qint64 EntityTable::count(const BoundPredicate* predicate) {
    if (!predicate)
        return liveCount();
    qint64 matches = 0;
    forEachMatch(predicate, [&](const ManagedObjectPtr&) { ++matches; });
    return matches;
}
