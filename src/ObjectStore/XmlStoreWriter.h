#pragma once

#include "ManagedObject.h"
#include "XmlStoreHeader.h"

#include <QByteArray>
#include <vector>

// Writes a whole store file by hand into buffers: far faster than building a document tree for
// hundreds of thousands of rows. Large stores are written in parts on several threads.
class XmlStoreWriter {
public:
    struct Table {
        const EntityDescription* entity;
        const std::vector<ManagedObjectPtr>* rows; // deleted rows are skipped
    };

    // The file's bytes, to be written one after the other. Every row must already have its file
    // id. sizeHint (the expected size of the file) presizes the buffers.
    static std::vector<QByteArray> write(const XmlStoreHeader& header, const std::vector<Table>& tables,
                                         qsizetype sizeHint);
};
