#pragma once

#include "ManagedObjectContext.h"
#include "StoreError.h"
#include "StoreOwner.h"

#include <QString>
#include <memory>

// The store stack, built lazily on the first request for the context and kept for the life of the
// process: the folder "Wembrit-Software.Quorvantell" under the generic data location, the model,
// and the store file "Quorvantell.storedata".
class StoreStack : public StoreOwner {
public:
    StoreStack();
    ~StoreStack() override;

    // The folder that holds the store file.
    QString applicationDocumentsDirectory() const;
    std::shared_ptr<const ManagedObjectModel> managedObjectModel();

    // Builds the stack on first use. When it cannot be built the error is shown to the user and
    // the process ends at once, writing nothing.
    ManagedObjectContext* managedObjectContext() override;

    // The build itself, without the alert and the exit: the context, or nullptr and *error with
    // domain "YOUR_ERROR_DOMAIN", code 9999 and the failure reason under "NSLocalizedFailureReason".
    std::unique_ptr<ManagedObjectContext> buildContext(StoreError* error);

    static QString storeFileName() { return QStringLiteral("Quorvantell.storedata"); }

private:
    std::shared_ptr<const ManagedObjectModel> m_model;
    std::unique_ptr<ManagedObjectContext> m_context;
};

// The metadata key that names the time zone the store's game dates are written in (an IANA name).
inline const QString kGameDateZoneKey = QStringLiteral("QuorvantellGameDateZone");

// Makes the store's game-date zone the process's: the zone its metadata names, or, for a store without
// one, the machine's zone, which the store then records at its next save.
void adoptStoreGameDateZone(ManagedObjectContext& context);

// The data model of the eight stored entities, from the program's resources.
std::shared_ptr<const ManagedObjectModel> loadQuorvantellModel();
