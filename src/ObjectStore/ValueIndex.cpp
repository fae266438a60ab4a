/*
 * Keeps, per text value, a vector of rows sorted by storeOrder. add appends or inserts by binary
 * search, and markStale only counts entries that no longer hold. sweep, run from markStale or
 * purge, drops the rows that holds rejects. m_stale totals the bucket counts so purge returns at
 * once when nothing is stale.
 */
#include "ValueIndex.h"

#include "ManagedObjectAccess.h"

#include <algorithm>

namespace {

bool earlierInStore(const ManagedObjectPtr& object, quint64 order) {
    return object->storeOrder() < order;
}

} // namespace

void ValueIndex::add(const ManagedObjectPtr& object, const QString& value) {
    std::vector<ManagedObjectPtr>& objects = m_buckets[value].objects;
    // Rows usually arrive in rising store order, so appending skips the search.
    if (objects.empty() || objects.back()->storeOrder() < object->storeOrder()) {
        objects.push_back(object);
        return;
    }
    // The first row not earlier than object; if object itself is there, it is not added again.
    const auto at = std::lower_bound(objects.begin(), objects.end(), object->storeOrder(), earlierInStore);
    if (at == objects.end() || at->get() != object.get())
        objects.insert(at, object);
}

void ValueIndex::markStale(const QString& value) {
    const auto it = m_buckets.find(value);
    if (it == m_buckets.end())
        return;
    ++it->stale;
    ++m_stale;
    // A bucket of 20 is swept at its 11th mark (11 > 8 and 22 > 20); small buckets wait for purge.
    if (it->stale > 8 && it->stale * 2 > it->objects.size())
        sweep(*it, value);
}

const std::vector<ManagedObjectPtr>* ValueIndex::candidates(const QString& value) const {
    const auto it = m_buckets.constFind(value);
    return it == m_buckets.cend() ? nullptr : &it->objects;
}

void ValueIndex::purge() {
    if (m_stale == 0)
        return;
    for (auto it = m_buckets.begin(); it != m_buckets.end();) {
        if (it->stale > 0)
            sweep(*it, it.key());
        if (it->objects.empty())
            it = m_buckets.erase(it);
        else
            ++it;
    }
    m_stale = 0;
}

bool ValueIndex::holds(const ManagedObject& object, const QString& value) const {
    if (object.isDeleted())
        return false;
    const QVariant& held = object.valueAt(m_attribute);
    // A value of any type other than QString never counts as held.
    return held.metaType().id() == QMetaType::QString &&
           *static_cast<const QString*>(held.constData()) == value;
}

void ValueIndex::sweep(Bucket& bucket, const QString& value) {
    std::erase_if(bucket.objects, [&](const ManagedObjectPtr& object) { return !holds(*object, value); });
    m_stale -= std::min(m_stale, bucket.stale);
    bucket.stale = 0;
}
