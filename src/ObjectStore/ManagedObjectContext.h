#pragma once

#include "FetchRequest.h"
#include "ManagedObject.h"
#include "ManagedObjectModel.h"
#include "StoreError.h"

#include <QString>
#include <memory>
#include <vector>

// The rows of one store file, with the unsaved work on top. Fetches and counts see pending
// inserts and changes and leave out pending deletes. Main thread only.
class ManagedObjectContext {
public:
    // Reads the whole file at path (a missing file is an empty store, created at the first save).
    // A file that is not a store gives nullptr and *error; the file is left untouched.
    static std::unique_ptr<ManagedObjectContext> open(std::shared_ptr<const ManagedObjectModel> model,
                                                      const QString& path, StoreError* error);
    ~ManagedObjectContext();

    const ManagedObjectModel& model() const { return *m_model; }
    const QString& storePath() const;

    // A new row of the entity with every value absent; nullptr for an unknown entity.
    ManagedObjectPtr insertNewObject(const QString& entityName);
    void deleteObject(const ManagedObjectPtr& object);

    std::vector<ManagedObjectPtr> fetch(const FetchRequest& request, StoreError* error = nullptr);
    qint64 count(const FetchRequest& request, StoreError* error = nullptr);

    bool hasChanges() const;
    // Writes the whole store atomically when there are changes; with none it writes nothing.
    // A failure keeps the old file and the pending changes.
    bool save(StoreError* error = nullptr);

    // Test seam: make the next n fetches (and counts) or saves fail with an error. A failing
    // save fails whether or not there is anything to write, and keeps the pending changes.
    void failNextFetches(int n);
    void failNextSaves(int n);

private:
    friend class ManagedObject;
    struct Impl;
    explicit ManagedObjectContext(std::unique_ptr<Impl> impl,
                                  std::shared_ptr<const ManagedObjectModel> model);
    void objectChanged(ManagedObject& object, int attributeIndex, const QVariant& oldValue);

    std::unique_ptr<Impl> m_impl;
    std::shared_ptr<const ManagedObjectModel> m_model;
};
