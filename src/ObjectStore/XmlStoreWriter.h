#pragma once

#include "ManagedObject.h"
#include "TableSnapshot.h"
#include "XmlStoreHeader.h"

#include <QByteArray>
#include <functional>
#include <memory>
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
    static constexpr qsizetype BlockBytes = 1024 * 1024;

    // What one save writes, taken in a moment on the thread that owns the rows: the header and
    // each live row's file id and values, which the rows share until one of them changes. It can
    // then be written on any thread while the rows go on changing.
    class Snapshot {
    public:
        // Every live row must already have its file id.
        Snapshot(const XmlStoreHeader& header, const std::vector<Table>& tables);
        // The tables as taken already, in file order.
        Snapshot(const XmlStoreHeader& header, std::vector<TableSnapshot> tables);
        ~Snapshot();
        size_t rowCount() const;
        const XmlStoreHeader& header() const { return m_header; }

        struct Rows; // the writer's own view of the rows

    private:
        friend class XmlStoreWriter;
        XmlStoreHeader m_header;
        std::unique_ptr<Rows> m_rows;
    };

    // bytesPerRow (from the last read or write; 0 when unknown) cuts the rows into blocks of
    // about BlockBytes. False when the sink refused some bytes; an exception on any thread
    // (std::bad_alloc above all) is thrown here once every thread has stopped.
    static bool write(const Snapshot& snapshot, double bytesPerRow, const Sink& sink);
    // The same rows under another header (a recovery file's, which records whose store it holds).
    static bool write(const Snapshot& snapshot, const XmlStoreHeader& header, double bytesPerRow,
                      const Sink& sink);
};
