#pragma once

#include "EntityDescription.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <QVariant>
#include <memory>
#include <vector>

class ManagedObjectContext;

// One stored row. Values are addressed by key; an absent value (a QVariant that is not valid)
// is not the empty text. A deleted object stays valid to hold but ignores writes; so does an
// object whose context is gone.
class ManagedObject {
public:
    const EntityDescription& entity() const { return *m_entity; }

    // Absent (invalid QVariant) when the row has no value or the key is unknown.
    QVariant value(const QString& key) const;
    // The value of the attribute at index in entity().attributes(); absent when out of range.
    const QVariant& valueAt(int attributeIndex) const;
    bool hasValue(const QString& key) const;
    // Converts to the attribute's type (qint64, float, bool, QDateTime in UTC, QString);
    // an invalid QVariant makes the value absent. Unknown keys and deleted objects ignore it,
    // and so does a value that cannot be converted to the attribute's type.
    void setValue(const QString& key, const QVariant& value);
    void setValueAt(int attributeIndex, const QVariant& value);

    // Typed reads: the fallback when the value is absent.
    qint64 intValue(const QString& key, qint64 fallback = 0) const;
    float floatValue(const QString& key, float fallback = 0) const;
    bool boolValue(const QString& key, bool fallback = false) const;
    QDateTime dateValue(const QString& key) const; // null QDateTime when absent
    QString stringValue(const QString& key, const QString& fallback = QString()) const;
    // True only when the value is present and stored as text.
    bool hasStringValue(const QString& key) const;

    bool isInserted() const { return m_inserted; }
    bool isUpdated() const { return m_updated; }
    bool isDeleted() const { return m_deleted; }

    // Position in store order: rows read from the file keep file order, inserts come after.
    quint64 storeOrder() const { return m_storeOrder; }

private:
    friend class ManagedObjectContext;
    friend struct ManagedObjectAccess;
    ManagedObject(std::shared_ptr<const EntityDescription> entity, ManagedObjectContext* context,
                  quint64 storeOrder);

    // Holding the entity keeps entity() valid for as long as someone holds the row.
    std::shared_ptr<const EntityDescription> m_entity;
    ManagedObjectContext* m_context;
    quint64 m_storeOrder;
    qint64 m_fileID = 0; // the number of its "z" id in the file, 0 until first saved
    // Implicitly shared: a save's snapshot holds the values without copying them, and a change
    // made while the save is written copies only the row it changes.
    QList<QVariant> m_values;
    bool m_inserted = false;
    bool m_updated = false;
    bool m_deleted = false;
    // The context's taking in which this row's change was last noted (snapshots retake its chunk).
    quint32 m_changeNotedIn = 0;
};

using ManagedObjectPtr = std::shared_ptr<ManagedObject>;
