#pragma once

#include "ManagedObject.h"

#include <QHash>
#include <QString>
#include <vector>

// The rows of one entity by the text value of one attribute, each bucket in store order.
// Entries go stale when a row is deleted or its value changes; lookups must re-check each
// candidate, and stale entries are swept once they make up half a bucket or on purge().
class ValueIndex {
public:
    explicit ValueIndex(int attributeIndex) : m_attribute(attributeIndex) {}

    int attributeIndex() const { return m_attribute; }
    // Adds the row under value, keeping store order; a row already there is not added twice.
    void add(const ManagedObjectPtr& object, const QString& value);
    // The row under value no longer holds it (deleted, or its value changed).
    void markStale(const QString& value);
    // Rows that may hold value, in store order; nullptr when there are none.
    const std::vector<ManagedObjectPtr>* candidates(const QString& value) const;
    // Drops every stale entry.
    void purge();

private:
    struct Bucket {
        std::vector<ManagedObjectPtr> objects;
        size_t stale = 0;
    };
    bool holds(const ManagedObject& object, const QString& value) const;
    void sweep(Bucket& bucket, const QString& value);

    int m_attribute;
    QHash<QString, Bucket> m_buckets;
    size_t m_stale = 0;
};
