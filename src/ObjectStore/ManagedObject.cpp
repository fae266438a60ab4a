/*
 * Keeps one row's values in a list indexed like the entity's attributes, and key calls map the key
 * to an index for valueAt or setValueAt. A write is converted to the attribute's type and dropped
 * when it equals the stored value. Only then is the context told, with the old value.
 */
#include "ManagedObject.h"

#include "AttributeValues.h"
#include "ManagedObjectContext.h"
#include "RowValues.h"

namespace {

// A static absent value, so valueAt can return a reference even for an index out of range.
const QVariant& absentValue() {
    static const QVariant absent;
    return absent;
}

// True only when both are absent, or both hold the same type and AttributeValues::compare gives 0.
bool sameValue(const QVariant& a, const QVariant& b) {
    if (a.isValid() != b.isValid() || a.metaType() != b.metaType())
        return false;
    if (!a.isValid())
        return true;
    // Dates compare by instant and floats bit for bit would both work; one rule keeps it simple.
    return AttributeValues::compare(a, b) == 0;
}

} // namespace

// m_values starts with one absent slot per attribute; m_entity can be read here because it is
// declared, and so set, first.
ManagedObject::ManagedObject(std::shared_ptr<const EntityDescription> entity, ManagedObjectContext* context,
                             quint64 storeOrder)
    : m_entity(std::move(entity)), m_context(context), m_storeOrder(storeOrder),
      m_values(qsizetype(m_entity->attributes().size())) {}

QVariant ManagedObject::value(const QString& key) const {
    return valueAt(m_entity->indexOf(key));
}

const QVariant& ManagedObject::valueAt(int attributeIndex) const {
    if (attributeIndex < 0 || attributeIndex >= m_values.size())
        return absentValue();
    return m_values[attributeIndex];
}

bool ManagedObject::hasValue(const QString& key) const {
    return valueAt(m_entity->indexOf(key)).isValid();
}

void ManagedObject::setValue(const QString& key, const QVariant& value) {
    setValueAt(m_entity->indexOf(key), value);
}

void ManagedObject::setValueAt(int attributeIndex, const QVariant& value) {
    // A deleted row, a row without a context, or an index out of range ignores the write.
    if (m_deleted || !m_context || attributeIndex < 0 || attributeIndex >= m_values.size())
        return;
    std::optional<QVariant> stored =
        AttributeValues::coerce(m_entity->attributes()[size_t(attributeIndex)].type, value);
    QVariant& slot = m_values[attributeIndex];
    // A value that cannot be converted, or that equals the stored one, notes no change, so the row
    // is not marked updated.
    if (!stored || sameValue(slot, *stored))
        return;
    QVariant old = std::exchange(slot, std::move(*stored));
    m_context->objectChanged(*this, attributeIndex, old);
}

qint64 ManagedObject::intValue(const QString& key, qint64 fallback) const {
    return StoredValue::asInt(valueAt(m_entity->indexOf(key)), fallback);
}

float ManagedObject::floatValue(const QString& key, float fallback) const {
    return StoredValue::asFloat(valueAt(m_entity->indexOf(key)), fallback);
}

bool ManagedObject::boolValue(const QString& key, bool fallback) const {
    return StoredValue::asBool(valueAt(m_entity->indexOf(key)), fallback);
}

QDateTime ManagedObject::dateValue(const QString& key) const {
    return StoredValue::asDate(valueAt(m_entity->indexOf(key)));
}

QString ManagedObject::stringValue(const QString& key, const QString& fallback) const {
    return StoredValue::asText(valueAt(m_entity->indexOf(key)), fallback);
}

bool ManagedObject::hasStringValue(const QString& key) const {
    // Checks the type only, so an empty QString counts as text.
    return valueAt(m_entity->indexOf(key)).metaType().id() == QMetaType::QString;
}
