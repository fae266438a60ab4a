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
    QString applicationDocumentsDirectory() const { return storeFolder(); }
    // The same, before any stack exists (the program locks the store there first).
    static QString storeFolder();
    std::shared_ptr<const ManagedObjectModel> managedObjectModel();

    // Builds the stack on first use. When it cannot be built the error is printed on standard
    // error (setupErrorLine) and shown to the user (setupErrorDetails below the description), and
    // the process ends at once, writing nothing.
    ManagedObjectContext* managedObjectContext() override;

    // The build itself, without the alert and the exit: the context, or nullptr and *error with
    // domain "YOUR_ERROR_DOMAIN", code 9999, the failure reason under "NSLocalizedFailureReason",
    // the file or folder at fault under "path", and the store's own reason with its place in the
    // file under "reason" when the store refused the file.
    std::unique_ptr<ManagedObjectContext> buildContext(StoreError* error);

    static QString storeFileName() { return QStringLiteral("Quorvantell.storedata"); }

private:
    std::shared_ptr<const ManagedObjectModel> m_model;
    std::unique_ptr<ManagedObjectContext> m_context;
};

// What a failed set-up tells below its description: the failure reason, the path at fault and,
// when the store refused the file, its reason and place, one to a line.
QString setupErrorDetails(const StoreError& error);
// The description and the details on one console line.
QString setupErrorLine(const StoreError& error);

// The metadata key that names the time zone the store's game dates are written in (an IANA name).
inline const QString kGameDateZoneKey = QStringLiteral("QuorvantellGameDateZone");

// Makes the store's game-date zone the process's: the zone its metadata names, or, for a store without
// one, the machine's zone, which the store then records at its next save.
void adoptStoreGameDateZone(ManagedObjectContext& context);

// The data model of the eight stored entities, from the program's resources.
std::shared_ptr<const ManagedObjectModel> loadQuorvantellModel();
