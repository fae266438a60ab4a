#pragma once

#include "ManagedObject.h"
#include "ManagedObjectModel.h"
#include "StoreError.h"
#include "XmlStoreHeader.h"
#include "XmlStoreReader.h"
#include "XmlStoreWriter.h"

#include <QString>
#include <vector>

class ManagedObjectContext;

// The store file on disk: read when the store is opened, written whole on each save.
class XmlStore {
public:
    explicit XmlStore(QString path);

    const QString& path() const { return m_path; }
    const XmlStoreHeader& header() const { return m_header; }

    // Reads the file; a missing file is an empty store with a new UUID. Rows come in file order.
    // On failure nothing is kept and the file is not touched.
    bool load(const ManagedObjectModel& model, ManagedObjectContext* context,
              std::vector<ManagedObjectPtr>* rows, StoreError* error);
    // Gives every row without a file id the next free number, then replaces the file with a
    // complete new one (written beside it, synced, renamed over it). A failure keeps the old file;
    // so does a save whose new rows would need ids past the range the reader accepts.
    bool save(const std::vector<XmlStoreWriter::Table>& tables, StoreError* error);

private:
    bool assignFileIDs(const std::vector<XmlStoreWriter::Table>& tables, StoreError* error);
    StoreError fileError(qint64 code, const QString& description, const QString& reason) const;

    QString m_path;
    XmlStoreHeader m_header;
    qsizetype m_lastSize = 0; // bytes and rows of the file as last read or written
    qsizetype m_lastRows = 0;
};
