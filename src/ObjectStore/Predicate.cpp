/*
 * Builds the immutable nodes of Predicate trees. compare makes a leaf of operator, key and
 * operand, and combine makes an And or Or node over copies of both sides. The free functions and
 * the && and || operators are thin wrappers over these two. Nodes are shared and never changed, so
 * combining copies only the Predicates' pointers.
 */
#include "Predicate.h"

#include "AttributeValues.h"

// Once the assertion is compiled out, a misused And or Or becomes Equal. The operand is stored as
// normalizeOperand returns it, not as the caller gave it.
Predicate Predicate::compare(Op op, const QString& key, const QVariant& value) {
    Q_ASSERT(op != Op::And && op != Op::Or);
    if (op == Op::And || op == Op::Or)
        op = Op::Equal; // a comparison needs a comparison operator; never build a node without children
    return Predicate(
        std::make_shared<const Node>(Node{op, key, AttributeValues::normalizeOperand(value), {}, {}}));
}

// The mirror of compare: a comparison operator falls back to And outside debug builds. Both sides
// are copied into new shared Predicates, so the caller's own objects may go away; key and value
// stay empty.
Predicate Predicate::combine(Op op, const Predicate& left, const Predicate& right) {
    Q_ASSERT(op == Op::And || op == Op::Or);
    if (op != Op::And && op != Op::Or)
        op = Op::And;
    return Predicate(
        std::make_shared<const Node>(Node{op, QString(), QVariant(), std::make_shared<const Predicate>(left),
                                          std::make_shared<const Predicate>(right)}));
}

Predicate keyEquals(const QString& key, const QVariant& value) {
    return Predicate::compare(Predicate::Op::Equal, key, value);
}

Predicate keyNotEquals(const QString& key, const QVariant& value) {
    return Predicate::compare(Predicate::Op::NotEqual, key, value);
}

Predicate keyLess(const QString& key, const QVariant& value) {
    return Predicate::compare(Predicate::Op::Less, key, value);
}

Predicate keyLessOrEqual(const QString& key, const QVariant& value) {
    return Predicate::compare(Predicate::Op::LessOrEqual, key, value);
}

Predicate keyGreater(const QString& key, const QVariant& value) {
    return Predicate::compare(Predicate::Op::Greater, key, value);
}

Predicate keyGreaterOrEqual(const QString& key, const QVariant& value) {
    return Predicate::compare(Predicate::Op::GreaterOrEqual, key, value);
}

// These are plain overloads, so both sides are built before combining, nothing short-circuits, and
// a && b || c groups as (a && b) || c.
Predicate operator&&(const Predicate& left, const Predicate& right) {
    return Predicate::combine(Predicate::Op::And, left, right);
}

Predicate operator||(const Predicate& left, const Predicate& right) {
    return Predicate::combine(Predicate::Op::Or, left, right);
}
