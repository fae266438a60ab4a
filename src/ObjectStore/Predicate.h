#pragma once

#include <QString>
#include <QVariant>
#include <memory>

// A small expression tree over a row's values. Built only with the functions below: there is no
// string form, so no value can change what a fetch does. A comparison of an absent value is false;
// numbers compare numerically, dates by time, texts by exact code points.
class Predicate {
public:
    enum class Op { Equal, NotEqual, Less, LessOrEqual, Greater, GreaterOrEqual, And, Or };

    Op op() const { return m_node->op; }
    const QString& key() const { return m_node->key; }
    const QVariant& value() const { return m_node->value; }
    const Predicate& left() const { return *m_node->left; }
    const Predicate& right() const { return *m_node->right; }

    static Predicate compare(Op op, const QString& key, const QVariant& value);
    static Predicate combine(Op op, const Predicate& left, const Predicate& right);

private:
    struct Node {
        Op op;
        QString key;
        QVariant value;
        std::shared_ptr<const Predicate> left;
        std::shared_ptr<const Predicate> right;
    };
    explicit Predicate(std::shared_ptr<const Node> node) : m_node(std::move(node)) {}
    std::shared_ptr<const Node> m_node;
};

Predicate keyEquals(const QString& key, const QVariant& value);
Predicate keyNotEquals(const QString& key, const QVariant& value);
Predicate keyLess(const QString& key, const QVariant& value);
Predicate keyLessOrEqual(const QString& key, const QVariant& value);
Predicate keyGreater(const QString& key, const QVariant& value);
Predicate keyGreaterOrEqual(const QString& key, const QVariant& value);
Predicate operator&&(const Predicate& left, const Predicate& right);
Predicate operator||(const Predicate& left, const Predicate& right);
