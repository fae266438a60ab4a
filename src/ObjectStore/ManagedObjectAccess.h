/*
 * Static functions that, as a friend of ManagedObject, let the store create rows and set their
 * internals. These are the values, file id, change flags, context pointer and the taking in which
 * a change was noted.
 */
#pragma once

#include "ManagedObject.h"

// The store's own access to a row's internals; not for use outside the ObjectStore library.
struct ManagedObjectAccess {
    static ManagedObjectPtr create(const std::shared_ptr<const EntityDescription>& entity,
                                   ManagedObjectContext* context, quint64 storeOrder) {
        // Built with new because the constructor is private, and make_shared could not reach it.
        return ManagedObjectPtr(new ManagedObject(entity, context, storeOrder));
    }
    static QList<QVariant>& values(ManagedObject& object) { return object.m_values; }
    static const QList<QVariant>& values(const ManagedObject& object) { return object.m_values; }
    static qint64 fileID(const ManagedObject& object) { return object.m_fileID; }
    static void setFileID(ManagedObject& object, qint64 id) { object.m_fileID = id; }
    static void setInserted(ManagedObject& object, bool inserted) { object.m_inserted = inserted; }
    static void setUpdated(ManagedObject& object, bool updated) { object.m_updated = updated; }
    static void setDeleted(ManagedObject& object, bool deleted) { object.m_deleted = deleted; }
    // Once detached, the row ignores every write made through setValueAt.
    static void detach(ManagedObject& object) { object.m_context = nullptr; }
    static quint32& changeNotedIn(ManagedObject& object) { return object.m_changeNotedIn; }
};
