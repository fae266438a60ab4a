#include "XmlStore.h"

#include "FileIDAllocator.h"
#include "FreedMemory.h"
#include "ManagedObjectAccess.h"
#include "ParallelWork.h"
#include "XmlStoreReader.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QUuid>
#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <new>
#include <unistd.h>

XmlStore::XmlStore(QString path) : m_path(std::move(path)) {
    m_header.uuid = QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper();
}

StoreError XmlStore::fileError(qint64 code, const QString& description, const QString& reason) const {
    return StoreError::make(code, description,
                            {{QStringLiteral("path"), m_path}, {QStringLiteral("reason"), reason}});
}

namespace {

constexpr size_t BytesPerReadThread = 16 * 1024 * 1024;

// Copies [from, from + length) of the open file. pread leaves the file position alone, so
// several threads can read their own ranges at once.
bool readRange(int fd, char* into, size_t from, size_t length) {
    while (length > 0) {
        const ssize_t got = ::pread(fd, into, length, off_t(from));
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0)
            return false;
        into += got;
        from += size_t(got);
        length -= size_t(got);
    }
    return true;
}

// Copying a large range out of the page cache is faster on several threads.
bool readInParallel(int fd, char* into, size_t from, size_t length) {
    const size_t threads = std::clamp<size_t>(length / BytesPerReadThread + 1, 1, maxParallelParts());
    if (threads == 1)
        return readRange(fd, into, from, length);
    std::vector<char> succeeded(threads, 0);
    runInParallel(threads, [&](size_t part) {
        const size_t start = length * part / threads;
        succeeded[part] = readRange(fd, into + start, from + start, length * (part + 1) / threads - start);
    });
    return std::find(succeeded.begin(), succeeded.end(), 0) == succeeded.end();
}

// A write that fills the disk is short and sets no error; writing the rest then fails with the
// system's reason ("No space left on device"), which the error reports.
bool writeAll(QSaveFile& file, const char* data, qsizetype length) {
    while (length > 0) {
        const qint64 written = file.write(data, length);
        if (written <= 0)
            return false;
        data += written;
        length -= qsizetype(written);
    }
    return true;
}

// A rename is an entry in the folder, on disk only once the folder is synced; until then a power
// cut may bring the old file back. The system's error number, 0 on success. A file system that
// cannot sync a folder (EINVAL) has nothing more to put on disk.
int syncFolder(const QString& folder, bool injectFailure) {
    if (injectFailure)
        return EIO;
    const int fd = ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return errno;
    int failure = 0;
    while (::fsync(fd) != 0) {
        if (errno != EINTR) {
            failure = errno == EINVAL ? 0 : errno;
            break;
        }
    }
    ::close(fd);
    return failure;
}


} // namespace

bool XmlStore::load(const ManagedObjectModel& model, ManagedObjectContext* context,
                    std::vector<ManagedObjectPtr>* rows, StoreError* error) {
    rows->clear();
    if (!QFileInfo::exists(m_path))
        return true;
    QFile file(m_path);
    const auto readFailed = [&] {
        return fileError(StoreErrorCode::ReadFailed, QStringLiteral("The store file could not be read."),
                         file.errorString());
    };
    if (!file.open(QIODevice::ReadOnly)) {
        *error = readFailed();
        return false;
    }
    XmlStoreReader::FileSource source;
    source.size = size_t(file.size());
    source.read = [&](size_t from, size_t length, char* into, StoreError* readError) {
        if (readInParallel(file.handle(), into, from, length))
            return true;
        *readError = readFailed();
        return false;
    };
    XmlStoreReader reader(model, context);
    const bool read = reader.read(source, &m_header, rows, error);
    // The buffers and parsed documents of the parts were freed, many on threads that have ended.
    returnFreedMemoryInBackground();
    if (!read) {
        error->userInfo.insert(QStringLiteral("path"), m_path);
        return false;
    }
    m_lastSize = qsizetype(source.size);
    m_lastRows = qsizetype(rows->size());
    return true;
}

bool XmlStore::assignFileIDs(const std::vector<ManagedObjectPtr>& newRows,
                             const std::vector<XmlStoreWriter::Table>& tables, StoreError* error) {
    const auto needsID = [](const ManagedObjectPtr& row) {
        return !row->isDeleted() && ManagedObjectAccess::fileID(*row) == 0;
    };
    const qint64 needed = std::count_if(newRows.begin(), newRows.end(), needsID);
    if (needed == 0)
        return true;
    // While the counter lasts the ids are its next numbers; past it, the lowest numbers no row holds.
    std::vector<qint64> used;
    if (needed > XmlStoreHeader::MaxObjectID + 1 - m_header.nextObjectID)
        for (const XmlStoreWriter::Table& table : tables)
            for (const ManagedObjectPtr& row : *table.rows)
                if (const qint64 id = ManagedObjectAccess::fileID(*row))
                    used.push_back(id);
    FileIDAllocator ids(std::move(used), m_header.nextObjectID, XmlStoreHeader::MaxObjectID);
    // An id the reader would refuse is never written: the save fails instead, keeping the file.
    if (!ids.canTake(needed)) {
        *error = fileError(StoreErrorCode::WriteFailed, QStringLiteral("The store file could not be saved."),
                           QStringLiteral("no ids are left for new rows"));
        return false;
    }
    for (const ManagedObjectPtr& row : newRows)
        if (needsID(row))
            ManagedObjectAccess::setFileID(*row, *ids.take());
    m_header.nextObjectID = ids.nextID();
    return true;
}

std::unique_ptr<XmlStoreWriter::Snapshot> XmlStore::snapshot(std::vector<TableSnapshot> tables) const {
    return std::make_unique<XmlStoreWriter::Snapshot>(m_header, std::move(tables));
}

bool XmlStore::write(const XmlStoreWriter::Snapshot& snapshot, StoreError* error, bool failFolderSync) {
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
        return writeAll(file, data, length);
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
    if (const int failure = syncFolder(folder, failFolderSync)) {
        *error = fileError(StoreErrorCode::WriteFailed, QStringLiteral("The store file could not be saved."),
                           QStringLiteral("cannot sync the folder %1: %2")
                               .arg(folder, QString::fromLocal8Bit(std::strerror(failure))));
        return false;
    }
    return true;
}
