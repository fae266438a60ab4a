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
// strict where the file is not a store (any parse error, text that is not UTF-8 or holds a
// character XML does not allow, another root, an object outside the database element, an
// unknown entity, a value that does not parse as its type, a missing, repeated or out-of-range
// id, a declared entity, metadata nested past all reason).
class XmlStoreReader {
public:
    // How a large file is split into parts parsed side by side. Whatever the split, the reader
    // opens and refuses exactly the files a parse of the whole file would.
    struct Splitting {
        size_t bytesPerPart = 4 * 1024 * 1024;
        size_t maxParts = 0; // 0: one per processor, up to eight
    };

    struct FileBytes {
        std::unique_ptr<char[]> data;
        size_t size = 0;
    };
    // Supplies the file's bytes: once, or a second time when a parse in parallel parts gave up
    // after having changed the first copy in place.
    using FileSource = std::function<bool(FileBytes* bytes, StoreError* error)>;

    XmlStoreReader(const ManagedObjectModel& model, ManagedObjectContext* context);
    XmlStoreReader(const ManagedObjectModel& model, ManagedObjectContext* context, Splitting splitting);

    // Rows come in file order with store orders 0, 1, 2, … Running out of memory anywhere on
    // the way (the source's buffer, the parse, the rows) is reported as ReadFailed.
    bool read(const FileSource& source, XmlStoreHeader* header, std::vector<ManagedObjectPtr>* rows,
              StoreError* error);

private:
    struct Impl;
    bool readBytes(Impl& impl, const FileSource& source, XmlStoreHeader* header,
                   std::vector<ManagedObjectPtr>* rows, StoreError* error);

    const ManagedObjectModel& m_model;
    ManagedObjectContext* m_context;
    Splitting m_splitting;
};
