#pragma once

#include "EntityDescription.h"
#include "Predicate.h"

#include <QVariant>
#include <vector>

class ManagedObject;

// A predicate with its keys resolved to attribute indexes of one entity, so that testing a row
// costs no lookup by name.
class BoundPredicate {
public:
    BoundPredicate(const Predicate& predicate, const EntityDescription& entity);

    bool matches(const ManagedObject& object) const { return matches(0, object); }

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
    bool matches(int node, const ManagedObject& object) const;
    void collectEqualities(int node, std::vector<Equality>* out) const;

    std::vector<Node> m_nodes;
};
