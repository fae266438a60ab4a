#pragma once

#include "ManagedObject.h"
#include "ManagedObjectModel.h"
#include "StoreError.h"
#include "XmlStoreHeader.h"

#include <functional>
#include <memory>
#include <vector>

class ManagedObjectContext;

// Turns the bytes of a store file into rows of the model. Tolerant where a newer or older model
// may differ (unknown attributes are dropped, missing ones are absent, relationships ignored),
// strict where the file is not a store (any parse error, another root, an unknown entity, a
// value that does not parse as its type, a missing or repeated id, a declared entity).
class XmlStoreReader {
public:
    struct FileBytes {
        std::unique_ptr<char[]> data;
        size_t size = 0;
    };
    // Supplies the file's bytes: once, or a second time when a parse in parallel parts gave up
    // after having changed the first copy in place.
    using FileSource = std::function<bool(FileBytes* bytes, StoreError* error)>;

    XmlStoreReader(const ManagedObjectModel& model, ManagedObjectContext* context);

    // Rows come in file order with store orders 0, 1, 2, …
    bool read(const FileSource& source, XmlStoreHeader* header, std::vector<ManagedObjectPtr>* rows,
              StoreError* error);

private:
    struct Impl;
    const ManagedObjectModel& m_model;
    ManagedObjectContext* m_context;
};
