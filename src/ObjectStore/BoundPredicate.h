#pragma once

#include "EntityDescription.h"
#include "Predicate.h"
#include "TableSnapshot.h"

#include <QVariant>
#include <vector>

class ManagedObject;

// A predicate with its keys resolved to attribute indexes of one entity, so that testing a row
// costs no lookup by name.
class BoundPredicate {
public:
    BoundPredicate(const Predicate& predicate, const EntityDescription& entity);

    bool matches(const ManagedObject& object) const;
    bool matches(const TableSnapshot::Row& row) const;

    struct Equality {
        int attributeIndex;
        const QVariant* value;
    };
    // The equalities every match must satisfy: the predicate itself, or terms of its ands.
    std::vector<Equality> requiredEqualities() const;

private:
    struct Node {
        Predicate::Op op;
        int attributeIndex; // -1 for an unknown key, whose comparisons are false
        QVariant operand;
        int left = -1;
        int right = -1;
    };
    int add(const Predicate& predicate, const EntityDescription& entity);
    // Row: anything with valueAt(attributeIndex).
    template <typename Row> bool matches(int node, const Row& row) const;
    void collectEqualities(int node, std::vector<Equality>* out) const;

    std::vector<Node> m_nodes;
};
