#pragma once

#include "ManagedObject.h"

#include <QString>
#include <QUuid>

// Every stored record remembers the row it was read from or inserted into, so an update always
// writes a record into its own row.
struct RecordRow {
    ManagedObjectPtr row;
};

// A fresh identifier in its standard 36-character upper-case form.
inline QString newRecordID() {
    return QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper();
}

inline const QString kUndefined = QStringLiteral("Undefined");

// A reference names an ID when the ID's text occurs within it; the empty ID is named by nothing.
inline bool referenceNames(const QString& reference, const QString& id) {
    return !id.isEmpty() && reference.contains(id);
}
