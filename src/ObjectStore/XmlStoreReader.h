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
    // How a file is split into parts read and parsed side by side, up to maxParts at once. Each
    // part is turned into rows before its buffer and document take another, so neither the whole
    // file nor a document of it is held at once; a file smaller than a part is read whole.
    // Whatever the split, the reader opens and refuses exactly the files a parse of the whole
    // file would.
    struct Splitting {
        size_t bytesPerPart = 1024 * 1024;
        size_t maxParts = 0; // parts in hand at once; 0: one per processor, up to eight
    };

    // The file's bytes, read a range at a time, possibly from several threads at once.
    struct FileSource {
        size_t size = 0;
        // Copies bytes [from, from + length) into `into`; on failure sets the error.
        std::function<bool(size_t from, size_t length, char* into, StoreError* error)> read;
    };

    XmlStoreReader(const ManagedObjectModel& model, ManagedObjectContext* context);
    XmlStoreReader(const ManagedObjectModel& model, ManagedObjectContext* context, Splitting splitting);

    // Rows come in file order with store orders 0, 1, 2, … Running out of memory anywhere on
    // the way (the buffers, the parse, the rows) is reported as ReadFailed.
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
