/*
 * Flattens a Predicate tree into a vector of nodes, root at index 0, where each and/or node keeps
 * its children's indexes; matching and equality collection walk that vector recursively from the
 * root.
 */
#include "BoundPredicate.h"

#include "AttributeValues.h"
#include "ManagedObject.h"

BoundPredicate::BoundPredicate(const Predicate& predicate, const EntityDescription& entity) {
    add(predicate, entity);
}

int BoundPredicate::add(const Predicate& predicate, const EntityDescription& entity) {
    const int index = int(m_nodes.size());
    // The node is pushed before its children so its index is fixed; left and right are written
    // back by index afterwards, because the children's pushes may reallocate m_nodes and a held
    // reference would dangle.
    m_nodes.push_back({predicate.op(), -1, QVariant(), -1, -1});
    if (predicate.op() == Predicate::Op::And || predicate.op() == Predicate::Op::Or) {
        const int left = add(predicate.left(), entity);
        const int right = add(predicate.right(), entity);
        m_nodes[size_t(index)].left = left;
        m_nodes[size_t(index)].right = right;
    } else {
        // An unknown key stays -1, so that leaf never matches.
        m_nodes[size_t(index)].attributeIndex = entity.indexOf(predicate.key());
        m_nodes[size_t(index)].operand = predicate.value();
    }
    return index;
}

bool BoundPredicate::matches(const ManagedObject& object) const {
    return matches(0, object);
}

bool BoundPredicate::matches(const TableSnapshot::Row& row) const {
    return matches(0, row);
}

template <typename Row> bool BoundPredicate::matches(int index, const Row& object) const {
    const Node& node = m_nodes[size_t(index)];
    switch (node.op) {
    case Predicate::Op::And:
        // Short-circuits: the right subtree is not tested once the left decides.
        return matches(node.left, object) && matches(node.right, object);
    case Predicate::Op::Or:
        return matches(node.left, object) || matches(node.right, object);
    default:
        break;
    }
    if (node.attributeIndex < 0)
        return false;
    const std::optional<int> order =
        AttributeValues::compare(object.valueAt(node.attributeIndex), node.operand);
    // Absent or incomparable values fail every operator, NotEqual included, so a missing attribute
    // never matches "!= x".
    if (!order)
        return false;
    switch (node.op) {
    case Predicate::Op::Equal:
        return *order == 0;
    case Predicate::Op::NotEqual:
        return *order != 0;
    case Predicate::Op::Less:
        return *order < 0;
    case Predicate::Op::LessOrEqual:
        return *order <= 0;
    case Predicate::Op::Greater:
        return *order > 0;
    case Predicate::Op::GreaterOrEqual:
        return *order >= 0;
    default:
        return false;
    }
}

std::vector<BoundPredicate::Equality> BoundPredicate::requiredEqualities() const {
    std::vector<Equality> equalities;
    collectEqualities(0, &equalities);
    return equalities;
}

// Or branches are skipped because an equality under an or need not hold for every match; e.g. a ==
// 1 and (b == 2 or c == 3) yields only a == 1.
void BoundPredicate::collectEqualities(int index, std::vector<Equality>* out) const {
    const Node& node = m_nodes[size_t(index)];
    if (node.op == Predicate::Op::And) {
        collectEqualities(node.left, out);
        collectEqualities(node.right, out);
    } else if (node.op == Predicate::Op::Equal && node.attributeIndex >= 0) {
        // The pointer aims into m_nodes and stays valid only while this BoundPredicate lives.
        out->push_back({node.attributeIndex, &node.operand});
    }
}
