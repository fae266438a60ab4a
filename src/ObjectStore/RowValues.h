#pragma once

#include "EntityDescription.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <QVariant>

class ManagedObject;

// How a held value reads as each attribute type; an absent value gives the fallback.
namespace StoredValue {
inline qint64 asInt(const QVariant& held, qint64 fallback) {
    return held.isValid() ? held.toLongLong() : fallback;
}
inline float asFloat(const QVariant& held, float fallback) {
    return held.isValid() ? held.toFloat() : fallback;
}
inline bool asBool(const QVariant& held, bool fallback) {
    return held.isValid() ? held.toBool() : fallback;
}
inline QDateTime asDate(const QVariant& held) {
    return held.metaType().id() == QMetaType::QDateTime ? held.toDateTime() : QDateTime();
}
inline QString asText(const QVariant& held, const QString& fallback) {
    return held.isValid() ? held.toString() : fallback;
}
} // namespace StoredValue

// A row's values as they stood when taken. The list is shared with the row until the row changes,
// so taking costs no copy, and a worker thread may read it while the main thread goes on changing
// the store.
class RowValues {
public:
    RowValues() = default;
    // Main thread: the row's values now.
    explicit RowValues(const ManagedObject& row);
    // Values already taken (a snapshot's); any thread.
    RowValues(const EntityDescription& entity, const QList<QVariant>& values)
        : m_entity(&entity), m_values(values) {}

    const EntityDescription& entity() const { return *m_entity; }

    const QVariant& valueAt(int attributeIndex) const;
    QVariant value(const QString& key) const { return valueAt(m_entity->indexOf(key)); }
    bool hasValue(const QString& key) const { return value(key).isValid(); }
    qint64 intValue(const QString& key, qint64 fallback = 0) const {
        return StoredValue::asInt(valueAt(m_entity->indexOf(key)), fallback);
    }
    float floatValue(const QString& key, float fallback = 0) const {
        return StoredValue::asFloat(valueAt(m_entity->indexOf(key)), fallback);
    }
    bool boolValue(const QString& key, bool fallback = false) const {
        return StoredValue::asBool(valueAt(m_entity->indexOf(key)), fallback);
    }
    QDateTime dateValue(const QString& key) const {
        return StoredValue::asDate(valueAt(m_entity->indexOf(key)));
    }
    QString stringValue(const QString& key, const QString& fallback = QString()) const {
        return StoredValue::asText(valueAt(m_entity->indexOf(key)), fallback);
    }
    bool hasStringValue(const QString& key) const {
        return valueAt(m_entity->indexOf(key)).metaType().id() == QMetaType::QString;
    }

private:
    const EntityDescription* m_entity = nullptr;
    QList<QVariant> m_values;
};
