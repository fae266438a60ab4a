#include "XmlStore.h"

#include "ManagedObjectAccess.h"
#include "ParallelWork.h"
#include "XmlStoreReader.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QUuid>
#include <algorithm>
#include <memory>
#include <new>
#ifdef __GLIBC__
#include <malloc.h>
#endif

XmlStore::XmlStore(QString path) : m_path(std::move(path)) {
    m_header.uuid = QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper();
}

StoreError XmlStore::fileError(qint64 code, const QString& description, const QString& reason) const {
    return StoreError::make(code, description,
                            {{QStringLiteral("path"), m_path}, {QStringLiteral("reason"), reason}});
}

namespace {

constexpr qint64 BytesPerReadThread = 16 * 1024 * 1024;

bool readRange(const QString& path, char* into, qint64 from, qint64 length) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) && file.seek(from) && file.read(into, length) == length;
}

// Copying a large file out of the page cache is faster on several threads.
bool readInParallel(const QString& path, char* into, qint64 size) {
    const qint64 threads = std::clamp<qint64>(size / BytesPerReadThread + 1, 1, qint64(maxParallelParts()));
    std::vector<char> succeeded(size_t(threads), 0);
    runInParallel(size_t(threads), [&](size_t part) {
        const qint64 from = size * qint64(part) / threads;
        succeeded[part] = readRange(path, into + from, from, size * qint64(part + 1) / threads - from);
    });
    return std::find(succeeded.begin(), succeeded.end(), 0) == succeeded.end();
}

// The parsed documents of a large file take several times its size, freed at once after
// reading; without this the process would keep holding that memory.
void returnFreedMemory() {
#ifdef __GLIBC__
    malloc_trim(0);
#endif
}

} // namespace

bool XmlStore::readFile(XmlStoreReader::FileBytes* bytes, StoreError* error) const {
    QFile file(m_path);
    if (file.open(QIODevice::ReadOnly)) {
        const qint64 size = file.size();
        // Uninitialized on purpose: the parser works in this buffer, and zeroing it costs time.
        bytes->data = std::make_unique_for_overwrite<char[]>(size_t(size) + 1);
        bytes->size = size_t(size);
        if (readInParallel(m_path, bytes->data.get(), size))
            return true;
    }
    *error = fileError(StoreErrorCode::ReadFailed, QStringLiteral("The store file could not be read."),
                       file.errorString());
    return false;
}

bool XmlStore::load(const ManagedObjectModel& model, ManagedObjectContext* context,
                    std::vector<ManagedObjectPtr>* rows, StoreError* error) {
    rows->clear();
    if (!QFileInfo::exists(m_path))
        return true;
    qsizetype size = 0;
    const auto source = [&](XmlStoreReader::FileBytes* bytes, StoreError* readError) {
        const bool read = readFile(bytes, readError);
        size = qsizetype(bytes->size);
        return read;
    };
    XmlStoreReader reader(model, context);
    const bool read = reader.read(source, &m_header, rows, error);
    returnFreedMemory();
    if (!read) {
        error->userInfo.insert(QStringLiteral("path"), m_path);
        return false;
    }
    m_lastSize = size;
    m_lastRows = qsizetype(rows->size());
    return true;
}

bool XmlStore::assignFileIDs(const std::vector<XmlStoreWriter::Table>& tables, StoreError* error) {
    const auto needsID = [](const ManagedObjectPtr& row) {
        return !row->isDeleted() && ManagedObjectAccess::fileID(*row) == 0;
    };
    qint64 needed = 0;
    for (const XmlStoreWriter::Table& table : tables)
        needed += std::count_if(table.rows->begin(), table.rows->end(), needsID);
    // An id the reader would refuse is never written: the save fails instead, keeping the file.
    if (needed > XmlStoreHeader::MaxObjectID + 1 - m_header.nextObjectID) {
        *error = fileError(StoreErrorCode::WriteFailed, QStringLiteral("The store file could not be saved."),
                           QStringLiteral("no ids are left for new rows"));
        return false;
    }
    for (const XmlStoreWriter::Table& table : tables)
        for (const ManagedObjectPtr& row : *table.rows)
            if (needsID(row))
                ManagedObjectAccess::setFileID(*row, m_header.nextObjectID++);
    return true;
}

std::unique_ptr<XmlStoreWriter::Snapshot> XmlStore::snapshot(const std::vector<XmlStoreWriter::Table>& tables,
                                                             StoreError* error) {
    if (!assignFileIDs(tables, error))
        return nullptr;
    return std::make_unique<XmlStoreWriter::Snapshot>(m_header, tables);
}

bool XmlStore::write(const XmlStoreWriter::Snapshot& snapshot, StoreError* error) {
    const QString folder = QFileInfo(m_path).absolutePath();
    if (!QDir().mkpath(folder)) {
        *error = fileError(StoreErrorCode::WriteFailed, QStringLiteral("The store file could not be saved."),
                           QStringLiteral("cannot create the folder %1").arg(folder));
        return false;
    }
    QSaveFile file(m_path);
    qsizetype size = 0;
    const auto sink = [&](const char* data, qsizetype length) {
        size += length;
        return file.write(data, length) == length;
    };
    QString reason;
    bool written = file.open(QIODevice::WriteOnly | QIODevice::Unbuffered);
    try {
        written = written && XmlStoreWriter::write(
                                 snapshot, m_lastRows ? double(m_lastSize) / double(m_lastRows) : 0, sink);
    } catch (const std::bad_alloc&) {
        written = false;
        reason = QStringLiteral("out of memory");
    }
    // commit() syncs the new file to disk before it renames it over the old one.
    if (!written || !file.commit()) {
        *error = fileError(StoreErrorCode::WriteFailed, QStringLiteral("The store file could not be saved."),
                           reason.isEmpty() ? file.errorString() : reason);
        file.cancelWriting();
        return false;
    }
    m_lastSize = size;
    m_lastRows = qsizetype(snapshot.rowCount());
    return true;
}
