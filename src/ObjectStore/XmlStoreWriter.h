#pragma once

#include "ManagedObject.h"
#include "XmlStoreHeader.h"

#include <QByteArray>
#include <functional>
#include <vector>

// Writes a whole store file by hand: far faster than building a document tree for hundreds of
// thousands of rows. Rows are serialised in blocks of about the same number of bytes on several
// threads while the blocks before them go to the file, in a few buffers reused block after block.
class XmlStoreWriter {
public:
    struct Table {
        const EntityDescription* entity;
        const std::vector<ManagedObjectPtr>* rows; // deleted rows are skipped
    };

    // Takes the file's bytes in order; false stops the writing.
    using Sink = std::function<bool(const char* data, qsizetype size)>;

    // About this many bytes of rows go into one block.
    static constexpr qsizetype BlockBytes = 2 * 1024 * 1024;

    // Every row must already have its file id. bytesPerRow (from the last read or write; 0 when
    // unknown) cuts the rows into blocks of about BlockBytes. False when the sink refused some
    // bytes; an exception on any thread (std::bad_alloc above all) is thrown here once every
    // thread has stopped.
    static bool write(const XmlStoreHeader& header, const std::vector<Table>& tables, double bytesPerRow,
                      const Sink& sink);
};
